// lumo-test-target: a stand-in for the application a user dictates into, for tests that drive the real X
// server. One window whose WM_CLASS is given on the command line, with one text field that has the keyboard
// focus and writes its whole text to a file on every change, and the moment of the change (the monotonic
// clock's nanoseconds) to the same path with ".changed-ns" appended. It pastes as the application it pretends
// to be: Ctrl+V, or with --terminal Ctrl+Shift+V while a plain Ctrl+V types "^V" as a terminal sends it on.
// --fetch-delay-ms N makes it take the clipboard N milliseconds after the paste key, like a busy program.
// --wayland makes it a Wayland client (of WAYLAND_DISPLAY) whose app_id is the given class; it cannot make
// itself the focused window there, so "activate" only waits until the compositor has focused it.
//
// Commands arrive as one JSON object per line on standard input and each is answered by one line:
//   {"command":"copy","formats":{"text/plain":"a","text/html":"<b>a</b>"}} -> {"copied":true}
//     (with --wayland first {"waitingForKey":true}: the copy is made on the next key that comes in)
//     (owns the clipboard with every format at once, which xclip cannot do; "application/x-qt-image" holds
//     a picture file in base64, offered as Qt offers a copied image: in every image format it can write)
//   {"command":"clipboard"} -> {"formats":{...}}  (what the clipboard holds now, every MIME format as text)
//   Both take "selection":true to work on the primary selection instead of the clipboard.
//   {"command":"activate"}  -> {"active":true}    (once the window is active again with the field focused)
//   {"command":"focusLosses"} -> {"focusLosses":N} (how often the window lost the keyboard since it was
//   ready)
// The first line it prints is {"ready":true,"window":ID} once the field has the keyboard focus.
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>

#include <unistd.h>

namespace {

struct Options {
    QString windowClass;
    QString textFile;
    bool terminal = false;
    int fetchDelayMs = 0;
    bool wayland = false;
};

void reply(const QJsonObject& object)
{
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
    std::fflush(stdout);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
        file.commit();
    }
}

// The moment first, taken before anything is written: a benchmark reads how long a paste took to land.
void writeText(const QString& path, const QString& text)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const qint64 nanoseconds = qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    writeFile(path, text.toUtf8());
    writeFile(path + QStringLiteral(".changed-ns"), QByteArray::number(nanoseconds));
}

// WM_CLASS exactly as given, for both of its names: Qt would capitalise the class it derives itself.
void setWindowClass(QWidget& window, const QString& windowClass)
{
    QNativeInterface::QX11Application* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    const QByteArray name = windowClass.toLocal8Bit();
    const QByteArray value = name + '\0' + name + '\0';
    xcb_change_property(x11->connection(), XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()),
                        XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, value.size(), value.constData());
    xcb_flush(x11->connection());
}

// A copy made on a command rather than on an input event would carry the time of the last event this program
// saw, and the X server ignores a claim on the clipboard older than the current owner's. Touching a property
// of our own window brings a fresh server time back first, as the key press of a real copy would.
class ServerTimeRefresh : public QAbstractNativeEventFilter {
public:
    explicit ServerTimeRefresh(QWidget& window)
        : m_connection(qApp->nativeInterface<QNativeInterface::QX11Application>()->connection())
        , m_window(xcb_window_t(window.winId()))
    {
        const QByteArray name = QByteArrayLiteral("_LUMO_TEST_TARGET_TIME");
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, name.size(), name.constData()), nullptr);
        m_atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
    }

    void run()
    {
        m_arrived = false;
        qApp->installNativeEventFilter(this);
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_atom, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(m_connection);
        while (!m_arrived) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        qApp->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray&, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
            m_arrived = m_arrived || (notify->window == m_window && notify->atom == m_atom);
        }
        return false;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window;
    xcb_atom_t m_atom = XCB_ATOM_NONE;
    bool m_arrived = false;
};

// Decides what each paste key does, as the pretended application would.
class PasteKeys : public QObject {
public:
    PasteKeys(QLineEdit* field, const Options& options)
        : QObject(field)
        , m_field(field)
        , m_options(options)
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress) {
            return false;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_V) {
            return false;
        }
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        const Qt::KeyboardModifiers pasteModifiers =
            m_options.terminal ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
        if (modifiers == pasteModifiers) {
            QTimer::singleShot(m_options.fetchDelayMs, m_field, &QLineEdit::paste);
            return true;
        }
        if (m_options.terminal && modifiers == Qt::ControlModifier) {
            m_field->insert(QStringLiteral("^V"));
            return true;
        }
        return false;
    }

private:
    QLineEdit* m_field;
    Options m_options;
};

// Takes the clipboard (or the primary selection) once the next key has come in, then answers the copy
// command and goes.
// Counts the times the window stops being the active one: the keyboard went elsewhere.
class FocusLosses : public QObject {
public:
    using QObject::QObject;
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowDeactivate) {
            ++count;
        }
        return false;
    }
};

class CopyOnNextKey : public QObject {
public:
    CopyOnNextKey(QMimeData* data, QClipboard::Mode mode)
        : QObject(qApp)
        , m_data(data)
        , m_mode(mode)
    {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyRelease && m_data) {
            QGuiApplication::clipboard()->setMimeData(std::exchange(m_data, nullptr), m_mode);
            reply({{QStringLiteral("copied"), true}});
            deleteLater();
        }
        return false;
    }

private:
    QMimeData* m_data;
    QClipboard::Mode m_mode;
};

QJsonObject clipboardFormats(QClipboard::Mode mode)
{
    QJsonObject formats;
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode)) {
        for (const QString& format : data->formats()) {
            if (format.contains(u'/')) {
                formats.insert(format, QString::fromUtf8(data->data(format)));
            }
        }
    }
    return formats;
}

} // namespace

int main(int argc, char** argv)
{
    const bool wayland = std::any_of(
        argv + 1, argv + argc, [](const char* argument) { return qstrcmp(argument, "--wayland") == 0; });
    qputenv("QT_QPA_PLATFORM", wayland ? "wayland" : "xcb");
    QApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("class"), QStringLiteral("WM_CLASS of the window"), QStringLiteral("class")},
         {QStringLiteral("text-file"), QStringLiteral("file the text goes to"), QStringLiteral("path")},
         {QStringLiteral("terminal"), QStringLiteral("paste with Ctrl+Shift+V")},
         {QStringLiteral("fetch-delay-ms"), QStringLiteral("delay before taking the clipboard"),
          QStringLiteral("ms")},
         {QStringLiteral("wayland"), QStringLiteral("a Wayland client whose app_id is the class")}});
    parser.process(application);
    const Options options{parser.value(QStringLiteral("class")), parser.value(QStringLiteral("text-file")),
                          parser.isSet(QStringLiteral("terminal")),
                          parser.value(QStringLiteral("fetch-delay-ms")).toInt(), wayland};
    if (wayland) {
        // Qt's Wayland plugin names the window's application after the desktop file.
        QGuiApplication::setDesktopFileName(options.windowClass);
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Lumo test target"));
    window.resize(480, 80);
    auto* field = new QLineEdit(&window);
    (new QVBoxLayout(&window))->addWidget(field);
    field->installEventFilter(new PasteKeys(field, options));
    writeText(options.textFile, QString());
    QObject::connect(field, &QLineEdit::textChanged,
                     [&options](const QString& text) { writeText(options.textFile, text); });
    window.winId();
    if (!options.wayland) {
        setWindowClass(window, options.windowClass);
    }
    window.show();

    // Calls `then` once the window is active with the field focused, asking for that until it is.
    auto whenFocused = [&window, field](const std::function<void()>& then) {
        auto* poll = new QTimer(&window);
        QObject::connect(poll, &QTimer::timeout, [&window, field, poll, then] {
            if (window.isActiveWindow() && field->hasFocus()) {
                poll->deleteLater();
                then();
                return;
            }
            window.activateWindow();
            field->setFocus();
        });
        poll->start(50);
    };
    auto* losses = new FocusLosses(&window);
    whenFocused([&window, losses] {
        window.installEventFilter(losses);
        reply({{QStringLiteral("ready"), true}, {QStringLiteral("window"), qint64(window.winId())}});
    });

    QFile input;
    input.open(STDIN_FILENO, QIODevice::ReadOnly);
    QSocketNotifier commands(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&commands, &QSocketNotifier::activated, [&] {
        const QByteArray line = input.readLine();
        if (line.isEmpty()) {
            QApplication::quit();
            return;
        }
        const QJsonObject command = QJsonDocument::fromJson(line).object();
        const QString name = command.value(QStringLiteral("command")).toString();
        const QClipboard::Mode mode = command.value(QStringLiteral("selection")).toBool()
                                          ? QClipboard::Selection
                                          : QClipboard::Clipboard;
        if (name == QLatin1String("copy")) {
            auto* data = new QMimeData;
            const QJsonObject formats = command.value(QStringLiteral("formats")).toObject();
            for (auto format = formats.begin(); format != formats.end(); ++format) {
                if (format.key() == QLatin1String("application/x-qt-image")) {
                    data->setImageData(
                        QImage::fromData(QByteArray::fromBase64(format.value().toString().toLatin1())));
                } else {
                    data->setData(format.key(), format.value().toString().toUtf8());
                }
            }
            if (!options.wayland) {
                ServerTimeRefresh(window).run();
                QGuiApplication::clipboard()->setMimeData(data, mode);
                reply({{QStringLiteral("copied"), true}});
            } else {
                // The compositor takes a copy only just after an input event: it waits for the key the
                // test types next, as a user's copy key.
                new CopyOnNextKey(data, mode);
                reply({{QStringLiteral("waitingForKey"), true}});
            }
        } else if (name == QLatin1String("clipboard")) {
            // The owner may have changed just before the command came, and Qt reads the formats it had seen
            // listed: the round trip brings every announcement of a new owner in before the read.
            if (!options.wayland) {
                ServerTimeRefresh(window).run();
            }
            reply({{QStringLiteral("formats"), clipboardFormats(mode)}});
        } else if (name == QLatin1String("focusLosses")) {
            reply({{QStringLiteral("focusLosses"), losses->count}});
        } else if (name == QLatin1String("activate")) {
            whenFocused([] { reply({{QStringLiteral("active"), true}}); });
        }
    });
    return QApplication::exec();
}
