#pragma once

#include "Core/AppDebugLogEntry.h"

#include <QList>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QUuid>

// The diagnostics log as rows of text, newest at the top: each row the entry's time and message in one
// paragraph (a message with line feeds spans several lines of its row), selectable across rows. New entries
// are put in above the others without disturbing the reader: a selection stays on the text it covers, and a
// view scrolled away from the top keeps showing the same rows. A view at the top shows the new rows. The rows
// are in the muted colour of the appearance the view is drawn in.
class DiagnosticsLogView : public QTextEdit {
    Q_OBJECT
public:
    explicit DiagnosticsLogView(QWidget* parent = nullptr);

    // Shows `entries` (newest first), changing only what differs from what is shown.
    void showEntries(const QList<AppDebugLogEntry>& entries);
    // The rows' texts, top to bottom.
    QStringList rowTexts() const;

    static QString rowText(const AppDebugLogEntry& entry);

protected:
    void changeEvent(QEvent* event) override;

private:
    QTextCharFormat rowTextFormat() const;
    void rebuild(const QList<AppDebugLogEntry>& entries);
    void insertAtTop(const QList<AppDebugLogEntry>& newest);
    void removeFromBottom(qsizetype count);

    QList<QUuid> m_shown;
};
