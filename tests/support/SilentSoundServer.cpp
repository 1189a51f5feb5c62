#include "SilentSoundServer.h"

#include <QtGlobal>

#include <utility>

SilentSoundServer::SilentSoundServer()
{
    if (qEnvironmentVariableIsSet("PULSE_SERVER")) {
        m_formerAddress = qgetenv("PULSE_SERVER");
    }
    const QString path = m_folder.filePath(QStringLiteral("native"));
    if (m_server.listen(path)) {
        qputenv("PULSE_SERVER", QByteArrayLiteral("unix:") + path.toLocal8Bit());
    }
}

SilentSoundServer::~SilentSoundServer()
{
    recover();
}

void SilentSoundServer::recover()
{
    if (std::exchange(m_recovered, true)) {
        return;
    }
    if (m_formerAddress) {
        qputenv("PULSE_SERVER", *m_formerAddress);
    } else {
        qunsetenv("PULSE_SERVER");
    }
}
