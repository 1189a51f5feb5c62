#include "Platform/AtspiTextCaretLocator.h"

#include "Platform/NativePixels.h"
#include "Platform/SharedLibrary.h"

#include <QDeadlineTimer>

#include <atspi/atspi.h>

#include <cmath>

namespace {

// libatspi's functions, and the GObject ones it brings along, looked up when the locator is made rather
// than linked: the library and its chain would otherwise be loaded before every start.
struct AtspiFunctions {
    bool loaded = false;
    decltype(&atspi_init) init = nullptr;
    decltype(&atspi_set_timeout) setTimeout = nullptr;
    decltype(&atspi_event_listener_new) listenerNew = nullptr;
    decltype(&atspi_event_listener_register) listenerRegister = nullptr;
    decltype(&atspi_event_listener_deregister) listenerDeregister = nullptr;
    decltype(&atspi_event_get_type) eventType = nullptr;
    decltype(&atspi_accessible_get_text_iface) textInterface = nullptr;
    decltype(&atspi_text_get_caret_offset) caretOffset = nullptr;
    decltype(&atspi_text_get_n_selections) selectionCount = nullptr;
    decltype(&atspi_text_get_selection) selection = nullptr;
    decltype(&atspi_text_get_range_extents) rangeExtents = nullptr;
    decltype(&g_object_ref) objectRef = nullptr;
    decltype(&g_object_unref) objectUnref = nullptr;
    decltype(&g_boxed_free) boxedFree = nullptr;
};

const AtspiFunctions& atspiFunctions()
{
    static const AtspiFunctions functions = [] {
        static SharedLibrary library("libatspi.so.0", "the text caret lookup");
        AtspiFunctions found;
        found.loaded = library.resolve(found.init, "atspi_init") &&
                       library.resolve(found.setTimeout, "atspi_set_timeout") &&
                       library.resolve(found.listenerNew, "atspi_event_listener_new") &&
                       library.resolve(found.listenerRegister, "atspi_event_listener_register") &&
                       library.resolve(found.listenerDeregister, "atspi_event_listener_deregister") &&
                       library.resolve(found.eventType, "atspi_event_get_type") &&
                       library.resolve(found.textInterface, "atspi_accessible_get_text_iface") &&
                       library.resolve(found.caretOffset, "atspi_text_get_caret_offset") &&
                       library.resolve(found.selectionCount, "atspi_text_get_n_selections") &&
                       library.resolve(found.selection, "atspi_text_get_selection") &&
                       library.resolve(found.rangeExtents, "atspi_text_get_range_extents") &&
                       library.resolve(found.objectRef, "g_object_ref") &&
                       library.resolve(found.objectUnref, "g_object_unref") &&
                       library.resolve(found.boxedFree, "g_boxed_free");
        return found;
    }();
    return functions;
}

// The lookup runs on the key-down path, so all of its calls together (up to seven) get lookupLimitMs; D-Bus's
// default of 25 s per call would freeze the application.
constexpr qreal minimumCaretWidth = 2;
constexpr qreal minimumCaretHeight = 18;

// Gives the next call what is left of the lookup's time as its time-out; false when nothing is left. The
// allowance libatspi gives applications that started a moment ago is switched off: it would stretch the
// lookup far beyond its limit.
bool allowCall(const QDeadlineTimer& deadline)
{
    const qint64 left = deadline.remainingTime();
    if (left <= 0) {
        return false;
    }
    atspiFunctions().setTimeout(int(left), 0);
    return true;
}

// Asks a text for the extents of [start, end) on the screen, in device pixels; nothing on any error.
std::optional<QRectF> rangeExtents(AtspiText* text, int start, int end, const QDeadlineTimer& deadline)
{
    if (!allowCall(deadline)) {
        return std::nullopt;
    }
    GError* error = nullptr;
    AtspiRect* rect = atspiFunctions().rangeExtents(text, start, end, ATSPI_COORD_TYPE_SCREEN, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    if (!rect) {
        return std::nullopt;
    }
    const QRectF result(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    return result;
}

struct Selection {
    int location;
    int length;
};

std::optional<Selection> selectionOf(AtspiText* text, const QDeadlineTimer& deadline)
{
    if (!allowCall(deadline)) {
        return std::nullopt;
    }
    GError* error = nullptr;
    const gint selections = atspiFunctions().selectionCount(text, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    if (selections > 0) {
        if (!allowCall(deadline)) {
            return std::nullopt;
        }
        AtspiRange* range = atspiFunctions().selection(text, 0, &error);
        if (error) {
            g_error_free(error);
            return std::nullopt;
        }
        if (range) {
            const Selection selection{range->start_offset, range->end_offset - range->start_offset};
            g_free(range);
            if (selection.length > 0) {
                return selection;
            }
        }
    }
    if (!allowCall(deadline)) {
        return std::nullopt;
    }
    const gint caret = atspiFunctions().caretOffset(text, &error);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    if (caret < 0) {
        return std::nullopt;
    }
    return Selection{caret, 0};
}

} // namespace

struct AtspiTextCaretLocator::Private {
    int limitMs = lookupLimitMs;
    bool started = false;
    bool connected = false;
    AtspiEventListener* listener = nullptr;
    AtspiAccessible* focused = nullptr;

    void setFocused(AtspiAccessible* accessible)
    {
        if (accessible) {
            atspiFunctions().objectRef(accessible);
        }
        if (focused) {
            atspiFunctions().objectUnref(focused);
        }
        focused = accessible;
    }

    static void onEvent(AtspiEvent* event, void* data)
    {
        auto* self = static_cast<Private*>(data);
        if (event->source) {
            if (event->detail1 != 0) {
                self->setFocused(event->source);
            } else if (event->source == self->focused) {
                self->setFocused(nullptr);
            }
        }
        atspiFunctions().boxedFree(atspiFunctions().eventType(), event);
    }
};

AtspiTextCaretLocator::AtspiTextCaretLocator(int limitMs)
    : d(std::make_unique<Private>())
{
    d->limitMs = limitMs;
}

void AtspiTextCaretLocator::start()
{
    if (d->started) {
        return;
    }
    d->started = true;
    if (!atspiFunctions().loaded) {
        return;
    }
    // 0: connected now; 1: someone in this process connected already.
    const int status = atspiFunctions().init();
    if (status != 0 && status != 1) {
        return;
    }
    atspiFunctions().setTimeout(d->limitMs, 0);
    d->listener = atspiFunctions().listenerNew(&Private::onEvent, d.get(), nullptr);
    GError* error = nullptr;
    d->connected = atspiFunctions().listenerRegister(d->listener, "object:state-changed:focused", &error);
    if (error) {
        g_error_free(error);
        d->connected = false;
    }
}

AtspiTextCaretLocator::~AtspiTextCaretLocator()
{
    if (d->listener) {
        atspiFunctions().listenerDeregister(d->listener, "object:state-changed:focused", nullptr);
        atspiFunctions().objectUnref(d->listener);
    }
    d->setFocused(nullptr);
}

bool AtspiTextCaretLocator::isConnected() const
{
    return d->connected;
}

bool AtspiTextCaretLocator::hasFocusedObject() const
{
    return d->focused != nullptr;
}

std::optional<QRectF> AtspiTextCaretLocator::candidateRect(const QRectF& reported,
                                                           const QList<QRectF>& screens)
{
    const bool finite = std::isfinite(reported.x()) && std::isfinite(reported.y()) &&
                        std::isfinite(reported.width()) && std::isfinite(reported.height());
    if (!finite || reported.width() < 0 || reported.height() < 0 ||
        (reported.width() == 0 && reported.height() == 0)) {
        return std::nullopt;
    }
    const QRectF widened(reported.x(), reported.y(), qMax(minimumCaretWidth, reported.width()),
                         qMax(minimumCaretHeight, reported.height()));
    for (const QRectF& screen : screens) {
        if (screen.intersects(widened)) {
            return widened;
        }
    }
    return std::nullopt;
}

QRectF AtspiTextCaretLocator::caretBar(const QRectF& character, bool characterIsBeforeCaret)
{
    const qreal x = characterIsBeforeCaret ? character.right() : character.left();
    return QRectF(x, character.y(), minimumCaretWidth, character.height());
}

std::optional<QRectF> AtspiTextCaretLocator::caretRect()
{
    if (!d->connected || !d->focused) {
        return std::nullopt;
    }
    const QDeadlineTimer deadline(d->limitMs);
    // Finding the text interface may ask the application too.
    allowCall(deadline);
    AtspiText* text = atspiFunctions().textInterface(d->focused);
    if (!text) {
        return std::nullopt;
    }
    std::optional<QRectF> result;
    const QList<NativePixels::Screen> scaledScreens = NativePixels::screens();
    QList<QRectF> screens;
    for (const NativePixels::Screen& screen : scaledScreens) {
        screens.append(QRectF(screen.geometry));
    }
    if (const std::optional<Selection> selection = selectionOf(text, deadline)) {
        const int location = selection->location;
        struct Candidate {
            int start;
            int length;
        };
        QList<Candidate> candidates{{location, selection->length}};
        if (selection->length < 1) {
            candidates.append({location, 1});
            if (location >= 1) {
                candidates.append({location - 1, 1});
            }
        }
        for (const Candidate& candidate : std::as_const(candidates)) {
            const std::optional<QRectF> reported =
                rangeExtents(text, candidate.start, candidate.start + candidate.length, deadline);
            const std::optional<QRectF> rect =
                reported ? candidateRect(NativePixels::toLogical(*reported, scaledScreens), screens)
                         : std::nullopt;
            if (!rect) {
                continue;
            }
            result = selection->length == 0 ? caretBar(*rect, candidate.start < location) : *rect;
            break;
        }
    }
    atspiFunctions().objectUnref(text);
    return result;
}
