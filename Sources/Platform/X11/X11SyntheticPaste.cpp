#include "Platform/X11/X11SyntheticPaste.h"

#include "Platform/PasteChord.h"
#include "Platform/X11/QtX11Connection.h"
#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Windows.h"

#include "Foundation/Timeout.h"

#include <QCoreApplication>
#include <QList>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {
using namespace std::chrono_literals;

constexpr xcb_keysym_t keysymV = 0x0076;
constexpr xcb_keysym_t keysymInsert = 0xff63;
constexpr int shiftRow = 0;
constexpr int controlRow = 2;
// X key codes are evdev codes shifted by 8.
constexpr int evdevOffset = 8;
// A display that does not answer within this is not waited for: the claim goes ahead with the time Qt has.
constexpr auto serverTimeLimit = 2s;

// The key that carries `keysym`, preferring its place in the first group's first level, then any place.
xcb_keycode_t keyFor(xcb_connection_t* connection, xcb_keysym_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    XcbReply<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr));
    if (!mapping || mapping->keysyms_per_keycode == 0) {
        return 0;
    }
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKey = mapping->keysyms_per_keycode;
    for (int column = 0; column < perKey; ++column) {
        for (int index = 0; index < count; ++index) {
            if (symbols[index * perKey + column] == keysym) {
                return static_cast<xcb_keycode_t>(setup->min_keycode + index);
            }
        }
    }
    return 0;
}

// The keys bound to each of the eight modifiers (Shift, Lock, Control, Mod1-5), row by row.
QList<QList<xcb_keycode_t>> modifierKeys(xcb_connection_t* connection)
{
    XcbReply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr));
    QList<QList<xcb_keycode_t>> rows(8);
    if (!mapping) {
        return rows;
    }
    const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(mapping.get());
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < mapping->keycodes_per_modifier; ++column) {
            if (const xcb_keycode_t key = keys[row * mapping->keycodes_per_modifier + column]) {
                rows[row].append(key);
            }
        }
    }
    return rows;
}

void sendKey(xcb_connection_t* connection, xcb_window_t root, xcb_keycode_t key, bool pressed)
{
    xcb_test_fake_input(connection, pressed ? XCB_KEY_PRESS : XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, root, 0,
                        0, 0);
}

// Lets go of every modifier key the server holds down, whoever pressed it, except the kept ones: a held
// Super or Alt would turn the chord into another shortcut. They are not pressed again; the user's own
// release of such a key later is a release of a key that is already up, which the server ignores. A kept
// key (the dictation key) stays down: its release would be seen by every listener, ours included.
void releaseHeldModifiers(xcb_connection_t* connection, xcb_window_t root,
                          const QList<QList<xcb_keycode_t>>& modifiers, const QSet<quint8>& kept)
{
    XcbReply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
    if (!keymap) {
        return;
    }
    for (const QList<xcb_keycode_t>& row : modifiers) {
        for (const xcb_keycode_t key : row) {
            if ((keymap->keys[key / 8] & (1 << (key % 8))) && !kept.contains(key)) {
                sendKey(connection, root, key, false);
            }
        }
    }
}
} // namespace

X11SyntheticPaste::X11SyntheticPaste(QObject* parent)
    : SyntheticPaste(parent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

X11SyntheticPaste::~X11SyntheticPaste()
{
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->removeNativeEventFilter(this);
    }
}

X11Connection* X11SyntheticPaste::display()
{
    if (!m_display || !m_display->isOpen()) {
        m_display = std::make_unique<X11Connection>();
    }
    return m_display->isOpen() ? m_display.get() : nullptr;
}

QCoro::Task<void> X11SyntheticPaste::catchUp()
{
    const std::optional<QtX11Connection> qt = QtX11Connection::get();
    if (!qt) {
        co_return;
    }
    if (!m_timeWindow) {
        m_timeWindow = std::make_unique<QWindow>();
        m_timeWindow->create();
        const QByteArray name = QByteArrayLiteral("_LUMO_SERVER_TIME");
        XcbReply<xcb_intern_atom_reply_t> atom(xcb_intern_atom_reply(
            qt->connection, xcb_intern_atom(qt->connection, 0, uint16_t(name.size()), name.constData()),
            nullptr));
        m_timeAtom = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    if (m_timeAtom == XCB_ATOM_NONE) {
        co_return;
    }
    // Appending nothing changes no value but is announced all the same.
    const Completion<bool> notice;
    m_timeNotices.append(notice);
    xcb_change_property(qt->connection, XCB_PROP_MODE_APPEND, xcb_window_t(m_timeWindow->winId()), m_timeAtom,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    xcb_flush(qt->connection);
    co_await waitForServerTime(notice);
}

QCoro::Task<bool> X11SyntheticPaste::waitForServerTime(Completion<bool> notice)
{
    auto wait = [notice](CancellationToken token) { return notice.wait(token); };
    const std::optional<bool> arrived = co_await raceWithTimeout<bool>(serverTimeLimit, std::move(wait));
    co_return arrived.value_or(false);
}

PasteTarget X11SyntheticPaste::focusedTarget()
{
    X11Connection* x = display();
    if (!x) {
        return {};
    }
    // The keys go to the input focus; its application's window names the application.
    const quint32 focus = X11Windows::inputFocus(*x);
    const quint32 topLevel = focus ? X11Windows::topLevel(*x, focus) : X11Windows::frontmostWindow(*x);
    const std::optional<X11Windows::WindowClass> windowClass = X11Windows::windowClass(*x, topLevel);
    return PasteTarget{focus ? focus : topLevel, topLevel,
                       pasteChordForWindowClass(windowClass ? windowClass->className : QString())};
}

bool X11SyntheticPaste::postPasteChord(const PasteTarget& target)
{
    m_awaiting = Awaiting::nothing;
    X11Connection* x = display();
    if (!x) {
        return false;
    }
    xcb_connection_t* connection = x->get();
    const QList<QList<xcb_keycode_t>> modifiers = modifierKeys(connection);
    const bool withControl = target.chord != PasteChord::shiftInsert;
    const bool withShift = target.chord != PasteChord::controlV;
    const xcb_keycode_t letterKey = keyFor(connection, withControl ? keysymV : keysymInsert);
    if (!letterKey || (withControl && modifiers[controlRow].isEmpty()) ||
        (withShift && modifiers[shiftRow].isEmpty())) {
        return false;
    }
    watchTarget(*x, target, letterKey);

    const xcb_window_t root = x->rootWindow();
    releaseHeldModifiers(connection, root, modifiers, m_keptKeys);
    QList<xcb_keycode_t> chordKeys;
    if (withControl) {
        chordKeys.append(modifiers[controlRow].first());
    }
    if (withShift) {
        chordKeys.append(modifiers[shiftRow].first());
    }
    chordKeys.append(letterKey);
    for (const xcb_keycode_t key : chordKeys) {
        sendKey(connection, root, key, true);
    }
    std::for_each(chordKeys.crbegin(), chordKeys.crend(),
                  [&](xcb_keycode_t key) { sendKey(connection, root, key, false); });
    // A round trip: the server has taken every key before this returns.
    XcbReply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return sync != nullptr;
}

void X11SyntheticPaste::keepKeysHeld(const QSet<quint16>& evdevCodes)
{
    m_keptKeys.clear();
    for (const quint16 code : evdevCodes) {
        if (code + evdevOffset <= 255) {
            m_keptKeys.insert(quint8(code + evdevOffset));
        }
    }
}

void X11SyntheticPaste::watchTarget(X11Connection& x, const PasteTarget& target, quint8 letterKey)
{
    if (target.topLevel && X11Windows::belongsToThisProcess(x, target.topLevel)) {
        m_awaiting = Awaiting::ownKeyRelease;
    } else if (target.window) {
        m_awaiting = Awaiting::clipboardRequest;
    }
    // Everything the event filter compares against, so that it needs no round trip of its own.
    m_clientMask = ~x.resourceIdMask();
    m_targetClient = target.window & m_clientMask;
    m_letterKey = letterKey;
    m_clipboardAtom = x.atom("CLIPBOARD");
    m_targetsAtom = x.atom("TARGETS");
    m_timestampAtom = x.atom("TIMESTAMP");
}

bool X11SyntheticPaste::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    if (eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type == XCB_PROPERTY_NOTIFY && !m_timeNotices.isEmpty()) {
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if (notify->atom == m_timeAtom && m_timeWindow &&
            notify->window == xcb_window_t(m_timeWindow->winId())) {
            // Notices come in the order of the changes. The waiter resumes from the event loop, after Qt has
            // taken the time from this notice.
            m_timeNotices.takeFirst().resolve(true);
        }
    } else if (m_awaiting == Awaiting::ownKeyRelease && type == XCB_KEY_RELEASE) {
        if (reinterpret_cast<const xcb_key_release_event_t*>(event)->detail == m_letterKey) {
            reportTaken();
        }
    } else if (m_awaiting == Awaiting::clipboardRequest && type == XCB_SELECTION_REQUEST) {
        const auto* request = reinterpret_cast<const xcb_selection_request_event_t*>(event);
        // Asking which formats there are, or since when, takes nothing yet.
        const bool asksForData = request->target != m_targetsAtom && request->target != m_timestampAtom;
        const bool pastedSelection =
            request->selection == m_clipboardAtom || request->selection == XCB_ATOM_PRIMARY;
        if (pastedSelection && asksForData && (request->requestor & m_clientMask) == m_targetClient) {
            reportTaken();
        }
    }
    // Qt handles every event as usual: it serves the request right after this returns.
    return false;
}

void X11SyntheticPaste::reportTaken()
{
    m_awaiting = Awaiting::nothing;
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT targetTookClipboard(); }, Qt::QueuedConnection);
}
