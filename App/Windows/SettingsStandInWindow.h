#pragma once

#include <QWidget>

class AppState;
class QLabel;

// Stands in for the settings window until it exists: shows the settings in force and where they are stored,
// and follows their changes. It edits nothing.
class SettingsStandInWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsStandInWindow(const AppState& state, QWidget* parent = nullptr);

private:
    void showSettings();

    const AppState& m_state;
    QLabel* m_summary;
};
