#include "TestMutter.h"

#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>

#include <unistd.h>

namespace {
const QString socketName = QStringLiteral("wayland-mutter");

// Whether a process of the group still runs (a zombie no longer does: it waits only for its parent, which
// for mutter, once dbus-run-session has gone, is not this test).
bool groupRuns(pid_t group)
{
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly)) {
            continue;
        }
        // "pid (name) state ppid pgrp ...": the name may hold anything, so the fields count from its end.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toLongLong() == group && fields.at(0) != "Z") {
            return true;
        }
    }
    return false;
}
} // namespace

TestMutter::~TestMutter()
{
    const qint64 group = m_process.processId();
    if (group <= 0) {
        return;
    }
    // mutter runs under dbus-run-session in a process group of its own: the group goes, bus included. The
    // group's end is what is waited for: mutter leaves its socket behind when the bus went first.
    ::kill(-pid_t(group), SIGTERM);
    const bool ended = m_process.waitForFinished(TestWait::limitMs()) &&
                       QTest::qWaitFor([group] { return !groupRuns(pid_t(group)); }, TestWait::limitMs());
    if (!ended) {
        ::kill(-pid_t(group), SIGKILL);
        m_process.waitForFinished(TestWait::limitMs());
    }
}

bool TestMutter::start()
{
    if (!m_runtime.isValid()) {
        return false;
    }
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setChildProcessModifier([] { ::setpgid(0, 0); });
    m_process.start(QStringLiteral("dbus-run-session"),
                    {QStringLiteral("--"), QStringLiteral("mutter"), QStringLiteral("--headless"),
                     QStringLiteral("--wayland"), QStringLiteral("--no-x11"),
                     QStringLiteral("--virtual-monitor"), QStringLiteral("1280x720"),
                     QStringLiteral("--wayland-display"), socketName});
    if (!m_process.waitForStarted(TestWait::limitMs())) {
        return false;
    }
    const bool settled =
        QTest::qWaitFor([this] { return m_process.state() != QProcess::Running || QFile::exists(display()); },
                        TestWait::limitMs());
    return settled && m_process.state() == QProcess::Running;
}

QString TestMutter::display() const
{
    return m_runtime.filePath(socketName);
}
