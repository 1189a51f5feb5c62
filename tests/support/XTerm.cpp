#include "XTerm.h"

#include "TestWait.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTest>

namespace {
QByteArray xdotoolOutput(const QProcessEnvironment& environment, const QStringList& arguments)
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(environment);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    return xdotool.waitForFinished(TestWait::limitMs()) ? xdotool.readAllStandardOutput().trimmed()
                                                        : QByteArray();
}
} // namespace

XTerm::XTerm(bool bracketedPaste, const QString& display)
    : m_bracketedPaste(bracketedPaste)
    , m_environment(QProcessEnvironment::systemEnvironment())
{
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    // A UTF-8 locale, as on any desktop: xterm then asks for the selection's text as UTF-8.
    m_environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    if (!display.isEmpty()) {
        m_environment.insert(QStringLiteral("DISPLAY"), display);
    }
    m_process.setProcessEnvironment(m_environment);
}

XTerm::~XTerm()
{
    m_process.kill();
    m_process.waitForFinished(TestWait::limitMs());
}

bool XTerm::start()
{
    // The window file appears once the terminal is raw and the bracketed paste mode is set: what is typed
    // from then on waits in the terminal for `cat`.
    const QString received = m_folder.filePath(QStringLiteral("received"));
    const QString window = m_folder.filePath(QStringLiteral("window"));
    const QString recorder =
        QStringLiteral(
            ": > '%1'; stty raw -echo; %2 printf '%s' \"$WINDOWID\" > '%3.new' && mv '%3.new' '%3'; "
            "exec cat >> '%1'")
            .arg(received, m_bracketedPaste ? QStringLiteral("printf '\\033[?2004h';") : QString(), window);
    m_process.start(QStringLiteral("xterm"),
                    {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"), recorder});
    const bool running = QTest::qWaitFor([&window] { return QFile::exists(window); }, TestWait::limitMs());
    QFile windowFile(window);
    if (!running || !windowFile.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray id = windowFile.readAll().trimmed();
    return QTest::qWaitFor(
        [this, &id] {
            if (xdotoolOutput(m_environment, {QStringLiteral("getwindowfocus")}) == id) {
                return true;
            }
            xdotoolOutput(m_environment, {QStringLiteral("windowactivate"), QString::fromLatin1(id)});
            QTest::qWait(100);
            return false;
        },
        TestWait::limitMs());
}

QByteArray XTerm::received() const
{
    QFile file(m_folder.filePath(QStringLiteral("received")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
