#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

class WaylandVirtualKeyboard;

// The test target application (tests/targetapp) in its own process on the test's X display, or on the test's
// Wayland compositor: a window with the given WM_CLASS (app_id) whose focused text field reports its text.
// Every wait here keeps this process's event loop running, so that this process can serve the clipboard while
// the target asks for it.
class TargetApplication {
public:
    struct Options {
        QString windowClass = QStringLiteral("LumoTestTarget");
        // Pastes with Ctrl+Shift+V; Ctrl+V types "^V".
        bool terminal = false;
        // Takes the clipboard this long after the paste key.
        int fetchDelayMs = 0;
        // A Wayland client of this compositor (a socket path) instead of an X11 one; its app_id is the class.
        QString waylandDisplay{};
        // On Wayland, gives the seat a keyboard before the target starts (see start()); off for a compositor
        // whose seat has a keyboard of its own and offers programs no virtual one (KWin).
        bool seatKeyboard = true;
    };

    explicit TargetApplication(Options options);
    TargetApplication();
    // Ends the process.
    ~TargetApplication();
    TargetApplication(const TargetApplication&) = delete;
    TargetApplication& operator=(const TargetApplication&) = delete;

    // Starts the process and waits until its field has the keyboard focus; false when it did not get there.
    bool start();
    // Makes its window the active one again, with the field focused.
    bool activate();
    quint32 window() const { return m_window; }
    // The field's text as the target last wrote it.
    QString text() const;
    // How often the window lost the keyboard focus since start() returned; none when it did not answer.
    std::optional<int> focusLosses();
    // When the text last changed, in nanoseconds of the monotonic clock (the clock QElapsedTimer reads).
    qint64 textChangedAt() const;

    // Makes the target the owner of the clipboard (or of the primary selection), offering each format with
    // its data; "application/x-qt-image" is a picture file, offered in every image format Qt can write, as
    // an application that copied a picture offers it.
    bool copy(const QMap<QString, QByteArray>& formats, QClipboard::Mode mode = QClipboard::Clipboard);
    // Makes the target the clipboard's owner and returns as soon as it has answered, before this process has
    // had a chance to see the new owner: as an application whose event loop has not turned since the copy.
    bool copyUnnoticed(const QMap<QString, QByteArray>& formats);
    // What the clipboard (or the primary selection) holds, as the target reads it from its owner; none when
    // the target did not answer.
    std::optional<QMap<QString, QByteArray>> clipboard(QClipboard::Mode mode = QClipboard::Clipboard);
    qint64 processId() const { return m_process.processId(); }

private:
    std::optional<QJsonObject> request(const QJsonObject& command, const QString& answerKey);
    bool typeShiftOnWayland();
    std::optional<QJsonObject> readAnswer(const QString& key);

    Options m_options;
    QTemporaryDir m_folder;
    // On Wayland, the keyboard the seat has for as long as the target runs.
    std::unique_ptr<WaylandVirtualKeyboard> m_seatKeyboard;
    QProcess m_process;
    quint32 m_window = 0;
};
