#include "TargetApplication.h"
#include "TestWait.h"

#include "Platform/Wayland/WaylandVirtualKeyboard.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

namespace {
// Generous: a loaded machine starts a Qt program slowly; waits end as soon as the answer is there.
constexpr int answerTimeoutMs = 30'000;

// The formats as the target's copy command carries them: text as it stands, a picture in base64.
QJsonObject copyFormats(const QMap<QString, QByteArray>& formats)
{
    QJsonObject data;
    for (auto format = formats.begin(); format != formats.end(); ++format) {
        data.insert(format.key(), format.key() == QLatin1String("application/x-qt-image")
                                      ? QString::fromLatin1(format.value().toBase64())
                                      : QString::fromUtf8(format.value()));
    }
    return data;
}
} // namespace

TargetApplication::TargetApplication(Options options)
    : m_options(std::move(options))
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

TargetApplication::TargetApplication()
    : TargetApplication(Options{})
{
}

TargetApplication::~TargetApplication()
{
    m_process.kill();
    m_process.waitForFinished(TestWait::limitMs());
}

bool TargetApplication::start()
{
    QStringList arguments{QStringLiteral("--class"), m_options.windowClass, QStringLiteral("--text-file"),
                          m_folder.filePath(QStringLiteral("text"))};
    if (m_options.terminal) {
        arguments << QStringLiteral("--terminal");
    }
    if (m_options.fetchDelayMs > 0) {
        arguments << QStringLiteral("--fetch-delay-ms") << QString::number(m_options.fetchDelayMs);
    }
    if (!m_options.waylandDisplay.isEmpty()) {
        // The test's sway has no keyboard of its own. A seat without one tells its clients of a keyboard only
        // when a program makes a virtual one, and the keys that program types at once pass before a client
        // has taken hold of the new keyboard: they are lost. With a keyboard on the seat before the target
        // starts, as a user's is, the target holds its keyboard from the start and every key typed later
        // reaches it, whoever types it.
        if (m_options.seatKeyboard) {
            m_seatKeyboard = std::make_unique<WaylandVirtualKeyboard>(m_options.waylandDisplay);
            if (!m_seatKeyboard->isAvailable()) {
                return false;
            }
        }
        arguments << QStringLiteral("--wayland");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_options.waylandDisplay);
        m_process.setProcessEnvironment(environment);
    }
    m_process.start(QStringLiteral(LUMO_TEST_TARGET_PATH), arguments);
    if (!m_process.waitForStarted(answerTimeoutMs)) {
        return false;
    }
    const std::optional<QJsonObject> ready = readAnswer(QStringLiteral("ready"));
    if (!ready) {
        return false;
    }
    m_window = quint32(ready->value(QStringLiteral("window")).toInteger());
    return true;
}

bool TargetApplication::activate()
{
    return request({{QStringLiteral("command"), QStringLiteral("activate")}}, QStringLiteral("active"))
        .has_value();
}

std::optional<int> TargetApplication::focusLosses()
{
    const std::optional<QJsonObject> answer =
        request({{QStringLiteral("command"), QStringLiteral("focusLosses")}}, QStringLiteral("focusLosses"));
    return answer ? std::optional(answer->value(QStringLiteral("focusLosses")).toInt()) : std::nullopt;
}

QString TargetApplication::text() const
{
    QFile file(m_folder.filePath(QStringLiteral("text")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

qint64 TargetApplication::textChangedAt() const
{
    QFile file(m_folder.filePath(QStringLiteral("text.changed-ns")));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toLongLong() : 0;
}

bool TargetApplication::typeShiftOnWayland()
{
    QProcess wtype;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_options.waylandDisplay);
    wtype.setProcessEnvironment(environment);
    wtype.start(QStringLiteral("wtype"), {QStringLiteral("-k"), QStringLiteral("Shift_L")});
    return QTest::qWaitFor([&wtype] { return wtype.state() == QProcess::NotRunning; }, answerTimeoutMs) &&
           wtype.exitStatus() == QProcess::NormalExit && wtype.exitCode() == 0;
}

bool TargetApplication::copy(const QMap<QString, QByteArray>& formats, QClipboard::Mode mode)
{
    const QJsonObject data = copyFormats(formats);
    // A test process on the same X server sees the new owner before the copy counts as made, as an
    // application sees a user's copy before the user goes on: its next claim on the clipboard then carries
    // a later server time.
    const bool sameDisplay = QGuiApplication::platformName() == QLatin1String("xcb");
    QSignalSpy changed(QGuiApplication::clipboard(), &QClipboard::changed);
    const auto changedMode = [&changed, mode] {
        return std::any_of(changed.cbegin(), changed.cend(), [mode](const QList<QVariant>& arguments) {
            return arguments.at(0).value<QClipboard::Mode>() == mode;
        });
    };
    m_process.write(QJsonDocument(QJsonObject{{QStringLiteral("command"), QStringLiteral("copy")},
                                              {QStringLiteral("formats"), data},
                                              {QStringLiteral("selection"), mode == QClipboard::Selection}})
                        .toJson(QJsonDocument::Compact)
                        .append('\n'));
    // A Wayland compositor lets a program take the clipboard only just after an input event it got: the
    // target copies on a key typed after the command, as on a user's copy key.
    if (!m_options.waylandDisplay.isEmpty() &&
        (!readAnswer(QStringLiteral("waitingForKey")) || !typeShiftOnWayland())) {
        return false;
    }
    return readAnswer(QStringLiteral("copied")).has_value() &&
           (!sameDisplay || QTest::qWaitFor(changedMode, answerTimeoutMs));
}

bool TargetApplication::copyUnnoticed(const QMap<QString, QByteArray>& formats)
{
    const QJsonObject data = copyFormats(formats);
    m_process.write(QJsonDocument(QJsonObject{{QStringLiteral("command"), QStringLiteral("copy")},
                                              {QStringLiteral("formats"), data}})
                        .toJson(QJsonDocument::Compact)
                        .append('\n'));
    // Waits without an event loop, so that this process handles none of the display's events meanwhile.
    return m_process.waitForReadyRead(TestWait::limitMs()) && m_process.canReadLine() &&
           QJsonDocument::fromJson(m_process.readLine()).object().contains(QStringLiteral("copied"));
}

std::optional<QMap<QString, QByteArray>> TargetApplication::clipboard(QClipboard::Mode mode)
{
    const std::optional<QJsonObject> answer =
        request({{QStringLiteral("command"), QStringLiteral("clipboard")},
                 {QStringLiteral("selection"), mode == QClipboard::Selection}},
                QStringLiteral("formats"));
    if (!answer) {
        return std::nullopt;
    }
    QMap<QString, QByteArray> formats;
    const QJsonObject data = answer->value(QStringLiteral("formats")).toObject();
    for (auto format = data.begin(); format != data.end(); ++format) {
        formats.insert(format.key(), format.value().toString().toUtf8());
    }
    return formats;
}

std::optional<QJsonObject> TargetApplication::request(const QJsonObject& command, const QString& answerKey)
{
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact).append('\n'));
    return readAnswer(answerKey);
}

std::optional<QJsonObject> TargetApplication::readAnswer(const QString& key)
{
    if (!QTest::qWaitFor(
            [this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; },
            answerTimeoutMs) ||
        !m_process.canReadLine()) {
        return std::nullopt;
    }
    const QJsonObject answer = QJsonDocument::fromJson(m_process.readLine()).object();
    return answer.contains(key) ? std::optional(answer) : std::nullopt;
}
