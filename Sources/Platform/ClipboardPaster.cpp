#include "Platform/ClipboardPaster.h"

#include "Platform/SyntheticPaste.h"

#include <QMimeData>

ClipboardPaster::ClipboardPaster(QClipboard* clipboard, SyntheticPaste* keys, QObject* parent)
    : QObject(parent)
    , m_clipboard(clipboard)
    , m_keys(keys)
{
    m_minimumDelay.setSingleShot(true);
    m_minimumDelay.setInterval(minimumRestoreDelayMs);
    m_cap.setSingleShot(true);
    m_cap.setInterval(restoreCapMs);
    connect(&m_minimumDelay, &QTimer::timeout, this, &ClipboardPaster::restoreIfDue);
    connect(&m_cap, &QTimer::timeout, this, &ClipboardPaster::restore);
    connect(m_clipboard, &QClipboard::changed, this, &ClipboardPaster::handleClipboardChanged);
    connect(m_keys, &SyntheticPaste::targetTookClipboard, this, &ClipboardPaster::handleTargetTookClipboard);
}

ClipboardPaster::~ClipboardPaster()
{
    if (m_pending) {
        restore();
    }
}

bool ClipboardPaster::pasteAtCursor(const QString& text)
{
    // While our earlier text is still on the clipboard, what it replaced is what the user wants back.
    Snapshot snapshot = m_pending ? m_pending->snapshot : snapshotOf(m_clipboard->mimeData());
    m_pending.reset();
    m_minimumDelay.stop();
    m_cap.stop();

    auto* data = new QMimeData;
    data->setText(text);
    m_clipboard->setMimeData(data);
    m_pending = PendingRestore{std::move(snapshot), m_changeCount, false};

    const bool posted = m_keys->postPasteChord();
    // Without a chord nobody will fetch the text: only the minimum delay is left to wait.
    m_pending->targetTookText = !posted;
    m_minimumDelay.start();
    m_cap.start();
    return posted;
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

void ClipboardPaster::handleClipboardChanged(QClipboard::Mode mode)
{
    if (mode != QClipboard::Clipboard) {
        return;
    }
    ++m_changeCount;
    // Someone copied after our text went on the clipboard: their copy stays, nothing is put back.
    if (m_pending && m_pending->changeCount != m_changeCount) {
        settle();
    }
}

void ClipboardPaster::handleTargetTookClipboard()
{
    if (m_pending) {
        m_pending->targetTookText = true;
        restoreIfDue();
    }
}

void ClipboardPaster::restoreIfDue()
{
    if (m_pending && m_pending->targetTookText && !m_minimumDelay.isActive()) {
        restore();
    }
}

void ClipboardPaster::restore()
{
    if (!m_pending) {
        return;
    }
    const Snapshot snapshot = std::move(m_pending->snapshot);
    const bool unchanged = m_pending->changeCount == m_changeCount;
    // Forget the restore first: the write below is a clipboard change of its own.
    m_pending.reset();
    if (unchanged) {
        if (snapshot.isEmpty()) {
            m_clipboard->clear();
        } else {
            auto* data = new QMimeData;
            for (const auto& [format, bytes] : snapshot) {
                data->setData(format, bytes);
            }
            m_clipboard->setMimeData(data);
        }
    }
    settle();
}

void ClipboardPaster::settle()
{
    m_pending.reset();
    m_minimumDelay.stop();
    m_cap.stop();
    Q_EMIT restoreSettled();
}
