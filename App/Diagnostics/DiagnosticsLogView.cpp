#include "Diagnostics/DiagnosticsLogView.h"

#include "Core/DiagnosticsLog.h"
#include "Theme/KMTheme.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>

namespace {
constexpr qreal diagnosticsLogViewRowSpacing = 5;
constexpr qreal bottomPadding = 8;

QTextBlockFormat rowFormat()
{
    QTextBlockFormat format;
    format.setBottomMargin(diagnosticsLogViewRowSpacing);
    return format;
}
} // namespace

DiagnosticsLogView::DiagnosticsLogView(QWidget* parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Selectable with the mouse for copying, but without a caret: a log is read, not edited, and the keys
    // scroll it.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    document()->setDefaultFont(KMTheme::monospacedDigitFont(10, QFont::Normal));
    document()->setDocumentMargin(0);
    QTextFrameFormat frame = document()->rootFrame()->frameFormat();
    frame.setBottomMargin(bottomPadding);
    document()->rootFrame()->setFrameFormat(frame);
    viewport()->setAutoFillBackground(false);
}

void DiagnosticsLogView::changeEvent(QEvent* event)
{
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        all.mergeCharFormat(rowTextFormat());
    }
}

// The colour goes with the text rather than with a palette of the view's own: the style keeps what it draws
// of the view's scroll bars under the palette they are drawn with, and a palette of the view's own would be
// new with every window.
QTextCharFormat DiagnosticsLogView::rowTextFormat() const
{
    QTextCharFormat format;
    format.setForeground(KMTheme::textMuted.resolved(this));
    return format;
}

QString DiagnosticsLogView::rowText(const AppDebugLogEntry& entry)
{
    QString message = entry.message;
    // A line feed would start a new row; a line separator keeps the message in its own.
    message.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return DiagnosticsLog::formatTimestamp(entry.createdAt) + QLatin1Char(' ') + message;
}

QStringList DiagnosticsLogView::rowTexts() const
{
    QStringList rows;
    if (m_shown.isEmpty()) {
        return rows;
    }
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        rows.append(block.text());
    }
    return rows;
}

void DiagnosticsLogView::showEntries(const QList<AppDebugLogEntry>& entries)
{
    // The usual change: new entries in front, the oldest dropped at the end. Anything else (the log was
    // cleared) is shown afresh.
    const qsizetype newCount =
        m_shown.isEmpty()
            ? -1
            : std::find_if(entries.cbegin(), entries.cend(), [&](const AppDebugLogEntry& entry) {
                  return entry.id == m_shown.first();
              }) - entries.cbegin();
    const qsizetype keptCount = entries.size() - newCount;
    const bool continues =
        newCount >= 0 && newCount < entries.size() && keptCount <= m_shown.size() &&
        std::equal(entries.cbegin() + newCount, entries.cend(), m_shown.cbegin(),
                   [](const AppDebugLogEntry& entry, const QUuid& id) { return entry.id == id; });
    if (!continues) {
        rebuild(entries);
        return;
    }
    removeFromBottom(m_shown.size() - keptCount);
    insertAtTop(entries.first(newCount));
}

void DiagnosticsLogView::rebuild(const QList<AppDebugLogEntry>& entries)
{
    // Not clear(): that would also reset the document's margins.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    m_shown.clear();
    if (entries.isEmpty()) {
        return;
    }
    QTextCursor cursor(document());
    cursor.setBlockFormat(rowFormat());
    for (qsizetype index = 0; index < entries.size(); ++index) {
        if (index > 0) {
            cursor.insertBlock(rowFormat());
        }
        cursor.insertText(rowText(entries.at(index)), rowTextFormat());
        m_shown.append(entries.at(index).id);
    }
    // The view's own cursor was pushed along to the oldest row by the inserts; the first showing scrolls to
    // it, so it goes back to the newest.
    setTextCursor(QTextCursor(document()));
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

void DiagnosticsLogView::insertAtTop(const QList<AppDebugLogEntry>& newest)
{
    if (newest.isEmpty()) {
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    const bool atTop = bar->value() == bar->minimum();
    const int value = bar->value();
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const qreal oldTop = layout->blockBoundingRect(document()->begin()).top();

    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    cursor.beginEditBlock();
    for (const AppDebugLogEntry& entry : newest) {
        cursor.insertText(rowText(entry), rowTextFormat());
        cursor.insertBlock(rowFormat());
    }
    cursor.endEditBlock();
    m_shown = [&] {
        QList<QUuid> ids;
        for (const AppDebugLogEntry& entry : newest) {
            ids.append(entry.id);
        }
        return ids + m_shown;
    }();

    // The row that was first now starts lower by the height of the new rows; scroll by as much, so the
    // reader keeps looking at the same rows.
    document()->size(); // lays the document out, so the places read below are current
    const QTextBlock formerFirst = document()->findBlockByNumber(int(newest.size()));
    const qreal shift = layout->blockBoundingRect(formerFirst).top() - oldTop;
    bar->setValue(atTop ? bar->minimum() : value + qRound(shift));
}

void DiagnosticsLogView::removeFromBottom(qsizetype count)
{
    if (count <= 0) {
        return;
    }
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::PreviousBlock, QTextCursor::KeepAnchor, int(count));
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    m_shown.resize(m_shown.size() - count);
}
