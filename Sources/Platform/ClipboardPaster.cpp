#include "Platform/ClipboardPaster.h"

#include "Foundation/PlainText.h"

#include <QMimeData>
#include <QRegularExpression>

ClipboardPaster::ClipboardPaster(QClipboard* clipboard, SyntheticPaste* keys, int giveUpAfterMs,
                                 QObject* parent)
    : TextPaster(parent)
    , m_clipboard(clipboard)
    , m_keys(keys)
{
    m_minimumDelay.setSingleShot(true);
    m_minimumDelay.setInterval(minimumRestoreDelayMs);
    m_giveUp.setSingleShot(true);
    m_giveUp.setInterval(giveUpAfterMs);
    m_linger.setSingleShot(true);
    m_linger.setInterval(lingerMs);
    connect(&m_minimumDelay, &QTimer::timeout, this, &ClipboardPaster::restoreIfDue);
    connect(&m_giveUp, &QTimer::timeout, this, &ClipboardPaster::giveUp);
    connect(&m_linger, &QTimer::timeout, this, &ClipboardPaster::restore);
    connect(m_clipboard, &QClipboard::changed, this, &ClipboardPaster::handleClipboardChanged);
    connect(m_keys, &SyntheticPaste::targetTookClipboard, this, &ClipboardPaster::handleTargetTookClipboard);
}

ClipboardPaster::~ClipboardPaster()
{
    if (m_pending) {
        restore();
    }
}

void ClipboardPaster::saveClipboard()
{
    // While a paste's text is on the clipboard, the paste keeps what it replaced; that is what comes back.
    if (m_pending) {
        m_saved.reset();
        return;
    }
    m_saved = Saved{snapshotOf(m_clipboard->mimeData(QClipboard::Clipboard)), m_clipboardChanges};
}

QCoro::Task<PasteOutcome> ClipboardPaster::pasteAtCursor(QString text)
{
    return paste(this, std::move(text));
}

QCoro::Task<PasteOutcome> ClipboardPaster::paste(QPointer<ClipboardPaster> self, QString text)
{
    // Afterwards our claim on the clipboard is not refused as older than the present owner's, and a copy
    // the user made just now has been counted.
    co_await self->m_keys->catchUp();
    if (!self) {
        co_return PasteOutcome::notTaken;
    }
    const Completion<PasteOutcome> outcome = self->start(text);
    co_return co_await outcome.wait();
}

Completion<PasteOutcome> ClipboardPaster::start(const QString& text)
{
    const PasteTarget target = m_keys->focusedTarget();
    const bool writesSelection = pastesPrimarySelection(target.chord);
    // A newer paste replaces an earlier one still waiting: a late fetch would get the newer text.
    std::optional<PendingRestore> earlier = std::exchange(m_pending, std::nullopt);
    m_minimumDelay.stop();
    m_giveUp.stop();
    m_linger.stop();
    if (earlier) {
        settle(*earlier, PasteOutcome::notTaken);
    }

    PendingRestore pending;
    pending.clipboard = savedClipboard(earlier);
    pending.selection = savedSelection(earlier, writesSelection);
    pending.pasted = writesSelection ? QClipboard::Selection : QClipboard::Clipboard;
    m_saved.reset();

    const QString pastable = pastableText(text, target.chord);
    write(QClipboard::Clipboard, pastable);
    pending.clipboard.changeCount = m_clipboardChanges;
    if (writesSelection) {
        write(QClipboard::Selection, pastable);
        pending.selection->changeCount = m_selectionChanges;
    }
    const Completion<PasteOutcome> outcome = pending.outcome;
    m_pending = std::move(pending);

    if (!m_keys->postPasteChord(target)) {
        // Nobody will fetch the text: only the minimum delay is left to wait.
        m_pending->targetTookText = true;
        settle(*m_pending, PasteOutcome::noChord);
    }
    m_minimumDelay.start();
    m_giveUp.start();
    return outcome;
}

// While an earlier paste's text is still on the clipboard, what it replaced is what the user wants back.
// Otherwise the contents saved ahead serve, unless the clipboard has changed since; only then are they read
// from the clipboard's owner now.
ClipboardPaster::Saved ClipboardPaster::savedClipboard(const std::optional<PendingRestore>& earlier)
{
    if (earlier && earlier->clipboard.changeCount == m_clipboardChanges) {
        return earlier->clipboard;
    }
    if (m_saved && m_saved->changeCount == m_clipboardChanges) {
        return *m_saved;
    }
    return Saved{snapshotOf(m_clipboard->mimeData(QClipboard::Clipboard)), m_clipboardChanges};
}

// The primary selection is saved only by a paste that writes it, or kept from an earlier one whose text
// is still there.
std::optional<ClipboardPaster::Saved>
ClipboardPaster::savedSelection(const std::optional<PendingRestore>& earlier, bool writesSelection)
{
    if (earlier && earlier->selection && earlier->selection->changeCount == m_selectionChanges) {
        return earlier->selection;
    }
    if (!writesSelection) {
        return std::nullopt;
    }
    return Saved{snapshotOf(m_clipboard->mimeData(QClipboard::Selection)), m_selectionChanges};
}

QString ClipboardPaster::pastableText(const QString& text, PasteChord chord)
{
    QString pastable = PlainText::withoutControlCharacters(text);
    if (pastesIntoTerminal(chord)) {
        static const QRegularExpression lineBreaks(QStringLiteral("[ \\t]*\\n[ \\t\\n]*"));
        pastable.replace(lineBreaks, QStringLiteral(" "));
    }
    return pastable;
}

// Every format the clipboard offers data for, in its order. Only MIME types are data: the X selection's
// own targets (TARGETS, TIMESTAMP, MULTIPLE, ...) describe the transfer, and Qt's image alias is made up
// from the real image formats, which are saved themselves.
ClipboardPaster::Snapshot ClipboardPaster::snapshotOf(const QMimeData* data)
{
    Snapshot snapshot;
    if (!data) {
        return snapshot;
    }
    for (const QString& format : data->formats()) {
        if (!format.contains(u'/') || format == QLatin1String("application/x-qt-image")) {
            continue;
        }
        const QByteArray bytes = data->data(format);
        if (!bytes.isEmpty()) {
            snapshot.append({format, bytes});
        }
    }
    return snapshot;
}

void ClipboardPaster::write(QClipboard::Mode mode, const QString& text)
{
    auto* data = new QMimeData;
    data->setText(text);
    m_clipboard->setMimeData(data, mode);
}

void ClipboardPaster::putBack(QClipboard::Mode mode, const Saved& saved)
{
    if (saved.snapshot.isEmpty()) {
        m_clipboard->clear(mode);
        return;
    }
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : saved.snapshot) {
        data->setData(format, bytes);
    }
    m_clipboard->setMimeData(data, mode);
}

quint64& ClipboardPaster::changeCount(QClipboard::Mode mode)
{
    return mode == QClipboard::Selection ? m_selectionChanges : m_clipboardChanges;
}

void ClipboardPaster::handleClipboardChanged(QClipboard::Mode mode)
{
    if (mode != QClipboard::Clipboard && mode != QClipboard::Selection) {
        return;
    }
    const quint64 count = ++changeCount(mode);
    if (!m_pending || mode != m_pending->pasted) {
        return;
    }
    // Someone else took the selection the target pastes from after our text went there: the text will not
    // come, and their copy stays.
    const Saved& pasted = mode == QClipboard::Selection ? *m_pending->selection : m_pending->clipboard;
    if (pasted.changeCount != count) {
        restore();
    }
}

void ClipboardPaster::settle(const PendingRestore& pending, PasteOutcome outcome)
{
    if (pending.outcome.resolve(outcome)) {
        Q_EMIT targetSettled();
    }
}

// Also a fetch after the paste was given up: the target has the dictated text now, and the user's
// clipboard may come back.
void ClipboardPaster::handleTargetTookClipboard()
{
    if (m_pending) {
        m_pending->targetTookText = true;
        settle(*m_pending, PasteOutcome::taken);
        restoreIfDue();
    }
}

// The target did not ask in time: the paste was not taken. Its text stays on the clipboard for a while
// (see above); only then do the user's contents come back.
void ClipboardPaster::giveUp()
{
    if (m_pending && !m_pending->targetTookText) {
        settle(*m_pending, PasteOutcome::notTaken);
        m_linger.start();
    }
}

void ClipboardPaster::restoreIfDue()
{
    if (m_pending && m_pending->targetTookText && !m_minimumDelay.isActive()) {
        restore();
    }
}

// Puts back each saved selection that still holds our text; one that someone else has changed since is
// left as it is.
void ClipboardPaster::restore()
{
    if (!m_pending) {
        return;
    }
    // Forget the restore first: the writes below are changes of their own.
    const PendingRestore pending = std::move(*m_pending);
    m_pending.reset();
    m_minimumDelay.stop();
    m_giveUp.stop();
    m_linger.stop();
    if (pending.clipboard.changeCount == m_clipboardChanges) {
        putBack(QClipboard::Clipboard, pending.clipboard);
    }
    if (pending.selection && pending.selection->changeCount == m_selectionChanges) {
        putBack(QClipboard::Selection, *pending.selection);
    }
    settle(pending, PasteOutcome::notTaken);
    Q_EMIT restoreSettled();
}
