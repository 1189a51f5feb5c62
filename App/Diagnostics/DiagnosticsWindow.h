#pragma once

#include <QWidget>

class AppCore;
class QPlainTextEdit;

// The diagnostics log, live: every in-memory line with its time (newest first), the log file's path, and
// buttons that copy and clear the log.
class DiagnosticsWindow : public QWidget {
    Q_OBJECT
public:
    explicit DiagnosticsWindow(AppCore& core, QWidget* parent = nullptr);

    QString shownText() const;

private:
    void showEntries();

    AppCore& m_core;
    QPlainTextEdit* m_lines;
};
