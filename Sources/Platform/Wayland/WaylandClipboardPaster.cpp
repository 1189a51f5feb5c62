#include "Platform/Wayland/WaylandClipboardPaster.h"

#include "Platform/ClipboardPaster.h"
#include "Platform/SyntheticPaste.h"

namespace {
// The names programs ask plain text by: MIME types, and the X11 names Xwayland and older toolkits use.
WaylandDataControl::Formats plainText(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return {{QStringLiteral("text/plain;charset=utf-8"), utf8},
            {QStringLiteral("text/plain"), utf8},
            {QStringLiteral("UTF8_STRING"), utf8}};
}
} // namespace

WaylandClipboardPaster::WaylandClipboardPaster(WaylandDataControl& clipboard, SyntheticPaste& keys,
                                               WaylandDataControl* primary, QObject* parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_keys(keys)
    , m_primary(primary)
{
    m_minimumDelay.setSingleShot(true);
    m_minimumDelay.setInterval(ClipboardPaster::minimumRestoreDelayMs);
    m_giveUp.setSingleShot(true);
    m_giveUp.setInterval(ClipboardPaster::giveUpMs);
    m_linger.setSingleShot(true);
    m_linger.setInterval(ClipboardPaster::lingerMs);
    connect(&m_minimumDelay, &QTimer::timeout, this, &WaylandClipboardPaster::restoreIfDue);
    connect(&m_giveUp, &QTimer::timeout, this, &WaylandClipboardPaster::giveUp);
    connect(&m_linger, &QTimer::timeout, this, &WaylandClipboardPaster::restore);
    connect(&m_clipboard, &WaylandDataControl::ownershipLost, this,
            &WaylandClipboardPaster::handleOwnershipLost);
    connect(&m_clipboard, &WaylandDataControl::selectionChanged, this,
            &WaylandClipboardPaster::handleClipboardChanged);
    connect(&m_keys, &SyntheticPaste::targetTookClipboard, this,
            &WaylandClipboardPaster::handleTargetTookClipboard);
    if (m_primary) {
        // Someone selected something after our text went there: their selection stays.
        connect(m_primary, &WaylandDataControl::ownershipLost, this, [this] {
            if (m_pending) {
                m_pending->primary.reset();
            }
        });
    }
}

WaylandClipboardPaster::~WaylandClipboardPaster()
{
    if (m_pending) {
        restore();
    }
}

void WaylandClipboardPaster::saveClipboard()
{
    // While a paste's text is on the clipboard, the paste keeps what it replaced; that is what comes back.
    if (m_pending) {
        m_saved.reset();
        return;
    }
    // A copy made just before the key is known to the compositor: it counts.
    m_clipboard.catchUp();
    m_saved = std::make_unique<WaylandClipboardSnapshot>(m_clipboard);
}

WaylandClipboardPaster::Outcome WaylandClipboardPaster::pasteAtCursor(const QString& text)
{
    if (!m_clipboard.isAvailable()) {
        return Outcome::failed;
    }
    const PasteTarget target = m_keys.focusedTarget();
    const bool viaPrimary = pastesPrimarySelection(target.chord) && m_primary && m_primary->isAvailable();
    std::unique_ptr<WaylandClipboardSnapshot> snapshot = snapshotForPaste();
    std::unique_ptr<WaylandClipboardSnapshot> primary = viaPrimary ? primarySnapshotForPaste() : nullptr;
    m_pending.reset();
    m_minimumDelay.stop();
    m_giveUp.stop();
    m_linger.stop();
    const WaylandDataControl::Formats pasted = plainText(ClipboardPaster::pastableText(text, target.chord));
    if (!m_clipboard.set(pasted) || (primary && !m_primary->set(pasted))) {
        return Outcome::failed;
    }
    if (!m_keys.postPasteChord(target)) {
        // The user pastes it: putting the old contents back would take the text away from under them.
        return Outcome::copiedOnly;
    }
    for (WaylandClipboardSnapshot* saved : {snapshot.get(), primary.get()}) {
        if (saved) {
            connect(saved, &WaylandClipboardSnapshot::completed, this, &WaylandClipboardPaster::restoreIfDue,
                    Qt::UniqueConnection);
        }
    }
    m_pending = PendingRestore{std::move(snapshot), std::move(primary), false, false};
    m_minimumDelay.start();
    m_giveUp.start();
    return Outcome::pasted;
}

// While our earlier text is still on the clipboard, what it replaced is what the user wants back. Otherwise
// what was saved when the recording started serves, unless the clipboard changed since; only then is it
// read now.
std::unique_ptr<WaylandClipboardSnapshot> WaylandClipboardPaster::snapshotForPaste()
{
    if (m_pending) {
        m_saved.reset();
        return std::move(m_pending->snapshot);
    }
    // A copy made during the recording, which the compositor may tell of only now, drops the saved contents.
    m_clipboard.catchUp();
    if (m_saved) {
        return std::exchange(m_saved, nullptr);
    }
    return std::make_unique<WaylandClipboardSnapshot>(m_clipboard);
}

// What the primary selection holds now, or what an earlier paste's text replaced there.
std::unique_ptr<WaylandClipboardSnapshot> WaylandClipboardPaster::primarySnapshotForPaste()
{
    if (m_pending && m_pending->primary) {
        return std::move(m_pending->primary);
    }
    m_primary->catchUp();
    return std::make_unique<WaylandClipboardSnapshot>(*m_primary);
}

void WaylandClipboardPaster::handleClipboardChanged()
{
    // Someone else's copy made after the save is what the user has now: the paste saves that instead.
    if (m_saved && !m_clipboard.ownFormats()) {
        m_saved.reset();
    }
}

void WaylandClipboardPaster::handleOwnershipLost()
{
    m_saved.reset();
    // Someone copied after our text went on the clipboard: their copy stays, nothing is put back.
    if (m_pending) {
        settle();
    }
}

void WaylandClipboardPaster::handleTargetTookClipboard()
{
    if (m_pending) {
        m_pending->targetTookText = true;
        Q_EMIT textTaken();
        restoreIfDue();
    }
}

// The target did not ask in time: its text stays on the clipboard a while longer, for a late fetch. One
// that did ask has waited this long only for the saved contents' owner: what it delivered comes back now.
void WaylandClipboardPaster::giveUp()
{
    if (!m_pending) {
        return;
    }
    if (m_pending->targetTookText) {
        restore();
        return;
    }
    m_pending->givenUp = true;
    m_linger.start();
    Q_EMIT givenUp();
}

// A target that fetched after it was given up sets the restore off too; the saved contents then come back
// as far as their owner delivered them.
void WaylandClipboardPaster::restoreIfDue()
{
    if (m_pending && m_pending->targetTookText && !m_minimumDelay.isActive() &&
        ((m_pending->snapshot->isComplete() && (!m_pending->primary || m_pending->primary->isComplete())) ||
         m_pending->givenUp)) {
        restore();
    }
}

void WaylandClipboardPaster::restore()
{
    if (!m_pending) {
        return;
    }
    // Forget the restore first: the writes below replace our own text, which is no one else's copy.
    const PendingRestore pending = std::exchange(m_pending, std::nullopt).value();
    putBack(m_clipboard, *pending.snapshot);
    if (pending.primary) {
        putBack(*m_primary, *pending.primary);
    }
    settle();
}

void WaylandClipboardPaster::putBack(WaylandDataControl& selection, const WaylandClipboardSnapshot& snapshot)
{
    if (!selection.ownsClipboard()) {
        return;
    }
    const WaylandDataControl::Formats formats = snapshot.formats();
    if (formats.isEmpty()) {
        selection.clearOwn();
    } else {
        selection.set(formats);
    }
}

void WaylandClipboardPaster::settle()
{
    m_pending.reset();
    m_minimumDelay.stop();
    m_giveUp.stop();
    m_linger.stop();
    Q_EMIT restoreSettled();
}
