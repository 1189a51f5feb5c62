#pragma once

#include <QWidget>

class AppState;
class DiagnosticsLog;
class DiagnosticsLogView;
class ElidedLabel;
class QPushButton;
class QStackedWidget;

// The diagnostics log, live: a header with Copy and Clear, where the log file lives, and every line in
// memory with its time, newest first ("No events yet" while there are none).
class DiagnosticsWindow : public QWidget {
    Q_OBJECT
public:
    DiagnosticsWindow(const AppState& state, DiagnosticsLog& log, QWidget* parent = nullptr);

    DiagnosticsLogView* logView() const { return m_log; }
    ElidedLabel* pathLabel() const { return m_path; }
    QPushButton* copyButton() const { return m_copy; }
    QPushButton* clearButton() const { return m_clear; }
    bool showsPlaceholder() const;

protected:
    // Return on a focused button presses it, as Space does.
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makePlaceholder();
    void showEntries();
    void applyColors();

    const AppState& m_state;
    DiagnosticsLog& m_diagnostics;
    DiagnosticsLogView* m_log;
    ElidedLabel* m_path;
    QPushButton* m_copy = nullptr;
    QPushButton* m_clear = nullptr;
    QStackedWidget* m_pages;
};
