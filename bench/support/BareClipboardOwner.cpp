#include "BareClipboardOwner.h"

namespace {
constexpr int limitMs = 60000;
} // namespace

BareClipboardOwner::~BareClipboardOwner()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(limitMs)) {
            m_process.kill();
            m_process.waitForFinished(limitMs);
        }
    }
}

bool BareClipboardOwner::start()
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral(LUMO_BARE_CLIPBOARD), QStringList());
    return m_process.waitForStarted(limitMs);
}

bool BareClipboardOwner::setText(const QString& text)
{
    Q_ASSERT(!text.contains(u'\n'));
    m_process.write(text.toUtf8() + '\n');
    while (!m_process.canReadLine()) {
        if (!m_process.waitForReadyRead(limitMs)) {
            return false;
        }
    }
    return m_process.readLine() == "ok\n";
}
