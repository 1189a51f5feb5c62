// lumo-test-resource: keyboard
// The HUD panel on the real X server with the accessibility bus: a text field in another process has the
// keyboard focus, the panel appears beside its caret, and typing still reaches the text field.
#include "HUD/RecordingHUDPanel.h"
#include "HUD/RecordingHUDState.h"
#include "HUD/RecordingHUDWindowController.h"
#include "Platform/AtspiTextCaretLocator.h"
#include "Platform/X11/X11Compositor.h"
#include "TestWait.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <QTest>
#include <QTextStream>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

#include <unistd.h>

namespace {

// The helper: a window with a text field holding "hello", caret at the end. It prints the caret's rectangle
// on the screen whenever the field gains the focus, and every change of its text. A line "refocus" on its
// input moves the focus away and back, so an accessibility client that connected late sees a focus event.
int runTextField()
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Lumo test text field"));
    window.setGeometry(300, 400, 400, 80);
    auto* field = new QLineEdit(QStringLiteral("hello"), &window);
    field->setGeometry(0, 0, 400, 40);
    auto* other = new QPushButton(QStringLiteral("Other"), &window);
    other->setGeometry(0, 40, 400, 40);
    QTextStream out(stdout);
    QObject::connect(field, &QLineEdit::textChanged,
                     [&out](const QString& text) { out << "text " << text << Qt::endl; });
    QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
        if (now != field) {
            return;
        }
        const QRect caret = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QRect global(field->mapToGlobal(caret.topLeft()), caret.size());
        out << "caret " << global.x() << ' ' << global.y() << ' ' << global.width() << ' ' << global.height()
            << Qt::endl;
    });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QFile in;
    in.open(STDIN_FILENO, QIODevice::ReadOnly);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        if (in.readLine().trimmed() != "refocus") {
            QApplication::quit();
            return;
        }
        other->setFocus();
        field->setFocus();
    });
    window.show();
    window.activateWindow();
    field->setFocus();
    return QApplication::exec();
}

// Types one Latin letter through XTest, by finding a key code that produces it.
bool typeLetter(xcb_connection_t* connection, char letter)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
    if (!mapping) {
        return false;
    }
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    xcb_keycode_t code = 0;
    for (int index = 0; index < count && !code; ++index) {
        if (symbols[index * mapping->keysyms_per_keycode] == xcb_keysym_t(letter)) {
            code = xcb_keycode_t(setup->min_keycode + index);
        }
    }
    std::free(mapping);
    if (!code) {
        return false;
    }
    xcb_test_fake_input(connection, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
    return true;
}

} // namespace

class RecordingHUDPanelOnX11Test : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void panelSitsBesideTheCaretWithoutTakingTheFocus()
    {
        // The test field answers as fast as the machine lets it: only a key press would count on 150 ms.
        AtspiTextCaretLocator locator(TestWait::limitMs());
        locator.start();
        QVERIFY2(locator.isConnected(), "no accessibility bus");

        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        helper.setProcessEnvironment(environment);
        helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        helper.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--text-field")});
        QVERIFY(helper.waitForStarted(TestWait::limitMs()));
        auto stopHelper = qScopeGuard([&helper] {
            helper.kill();
            helper.waitForFinished(TestWait::limitMs());
        });
        QTRY_VERIFY_WITH_TIMEOUT(helper.canReadLine(), TestWait::limitMs());
        const QList<QByteArray> words = helper.readLine().trimmed().split(' ');
        QCOMPARE(words.size(), 5);
        QCOMPARE(words.at(0), QByteArray("caret"));
        const QRect fieldCaret(words.at(1).toInt(), words.at(2).toInt(), words.at(3).toInt(),
                               words.at(4).toInt());

        // The field may have taken the focus before its accessibility bridge was up: move the focus until
        // the focus event reaches the locator.
        for (int attempt = 0; attempt < 40 && !locator.hasFocusedObject(); ++attempt) {
            helper.write("refocus\n");
            QTest::qWait(250);
        }
        QVERIFY(locator.hasFocusedObject());
        helper.readAll();
        const std::optional<QRectF> caret = locator.caretRect();
        QVERIFY(caret);

        RecordingHUDState state;
        RecordingHUDWindowController controller(&state, {}, &locator, nullptr, &X11Compositor::isRunning);
        state.beginRecording(QDateTime::currentDateTimeUtc());
        controller.show();
        RecordingHUDPanel* panel = controller.panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel, TestWait::limitMs()));
        // No compositor runs under the test's X server: the card is opaque and cut to its rounded shape.
        QVERIFY(!panel->isTranslucent());
        QVERIFY(!panel->mask().isEmpty());

        // 10 pixels right of the caret bar (2 wide), centred on it; the bar stands where the field draws
        // its caret, give or take the field's own rounding.
        QVERIFY2(
            qAbs(panel->x() - (fieldCaret.x() + 2 + 10)) <= 2,
            qPrintable(QStringLiteral("panel at %1, field caret at %2").arg(panel->x()).arg(fieldCaret.x())));
        QCOMPARE(panel->x(), qRound(caret->x() + 2 + 10));
        QCOMPARE(panel->y(), qRound(caret->center().y() - 48));
        // Vertically the toolkit reports its character box, which overlaps the caret it draws.
        QVERIFY(caret->top() <= fieldCaret.bottom() && caret->bottom() >= fieldCaret.top());

        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(connection));
        auto closeConnection = qScopeGuard([connection] { xcb_disconnect(connection); });
        QVERIFY(typeLetter(connection, 'a'));
        QVERIFY(typeLetter(connection, 'b'));
        QByteArray last;
        QTRY_VERIFY_WITH_TIMEOUT((last += helper.readAll(), last.contains("text helloab")),
                                 TestWait::limitMs());
        QVERIFY(panel->isVisible());
        QVERIFY(!panel->isActiveWindow());
    }

    // A compositor that starts or stops while the application runs is noticed the next time the panel shows:
    // this test stands in for one by owning the display's compositing-manager selection, which is what
    // compositors announce themselves by.
    void panelFollowsTheCompositorAtEachShow()
    {
        RecordingHUDState state;
        RecordingHUDWindowController controller(&state, {}, nullptr, nullptr, &X11Compositor::isRunning);
        controller.show();
        RecordingHUDPanel* panel = controller.panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel, TestWait::limitMs()));
        QVERIFY(!panel->isTranslucent());
        QVERIFY(!panel->mask().isEmpty());
        // The window has a visual with alpha from the start, so it can turn translucent without being made
        // anew.
        QCOMPARE(depthOf(panel->winId()), 32);

        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(connection));
        auto closeConnection = qScopeGuard([connection] { xcb_disconnect(connection); });
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        const xcb_window_t owner = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t selection = internAtom(connection, "_NET_WM_CM_S0");
        QVERIFY(selection != XCB_ATOM_NONE);

        QVERIFY(hideAndWait(controller));
        xcb_set_selection_owner(connection, owner, selection, XCB_CURRENT_TIME);
        QCOMPARE(selectionOwner(connection, selection), owner);
        controller.show();
        QVERIFY(panel->isTranslucent());
        QVERIFY(panel->mask().isEmpty());

        QVERIFY(hideAndWait(controller));
        xcb_set_selection_owner(connection, XCB_WINDOW_NONE, selection, XCB_CURRENT_TIME);
        QCOMPARE(selectionOwner(connection, selection), xcb_window_t(XCB_WINDOW_NONE));
        controller.show();
        QVERIFY(!panel->isTranslucent());
        QVERIFY(!panel->mask().isEmpty());
    }

private:
    static bool hideAndWait(RecordingHUDWindowController& controller)
    {
        QSignalSpy fadedOut(controller.panel(), &RecordingHUDPanel::fadedOut);
        controller.hide();
        return fadedOut.wait(TestWait::limitMs());
    }

    static xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, qstrlen(name), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    // Also makes sure the server has carried out every request sent before.
    static xcb_window_t selectionOwner(xcb_connection_t* connection, xcb_atom_t selection)
    {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, selection), nullptr);
        const xcb_window_t owner = reply ? reply->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(reply);
        return owner;
    }

    static int depthOf(WId window)
    {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        auto closeConnection = qScopeGuard([connection] { xcb_disconnect(connection); });
        xcb_get_geometry_reply_t* reply =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, xcb_drawable_t(window)), nullptr);
        const int depth = reply ? reply->depth : 0;
        std::free(reply);
        return depth;
    }
};

int main(int argc, char** argv)
{
    // The X server of the test run, never the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--text-field") == 0) {
        return runTextField();
    }
    RecordingHUDPanelOnX11Test test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_RecordingHUDPanelOnX11.moc"
