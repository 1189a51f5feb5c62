#pragma once

#include "Settings/LumoSettingsSection.h"

#include "DictationHistory/DictationHistoryItem.h"

#include <QWidget>

#include <optional>

class Application;
class BorderlessButton;
class ElidedLabel;
class LineClampLabel;
class MenuHistoryRow;
class ModeButton;
class ModeChoices;
class ProminentButton;
class QHBoxLayout;
class QVBoxLayout;
class UpdateChecker;
class WindowRouter;

// What the tray popup shows, top to bottom: the status (a dot that glows while recording, "Lumo", the status
// message), one button per dictation mode with the active mode's title, Start/Stop dictation, the latest
// transcript, the three newest history items with Copy and Reinsert, the last error, and the ways to the
// windows, the update check and Quit. It keeps no state of its own: it follows AppState and asks the
// application.
//
// Every text from outside (transcripts, errors, mode names) is plain text. Nothing in it takes the keyboard
// focus, so what it does (a paste, the end of a dictation) reaches the application the user was in.
class MenuBarContent : public QWidget {
    Q_OBJECT
public:
    // The popup's width: the design's, grown with the text where the desktop's font is larger.
    static int contentWidth();

    MenuBarContent(Application& app, WindowRouter& router, UpdateChecker& updater, QWidget* parent = nullptr);
    ~MenuBarContent() override;

    // Takes the modes' readiness again: the popup calls it each time it opens.
    void refreshModes();

    // The status dot's colour: recording, else transcribing, else idle.
    QColor statusTint() const;
    bool statusGlows() const;
    LineClampLabel* statusLabel() const { return m_status; }
    QList<ModeButton*> modeButtons() const;
    LineClampLabel* activeModeLabel() const { return m_activeMode; }
    ProminentButton* toggleButton() const { return m_toggle; }
    QWidget* latestSection() const { return m_latest; }
    LineClampLabel* latestLabel() const { return m_latestText; }
    BorderlessButton* latestCopyButton() const { return m_latestCopy; }
    QWidget* recentSection() const { return m_recent; }
    QList<MenuHistoryRow*> historyRows() const;
    LineClampLabel* lastErrorLabel() const { return m_lastError; }
    // Under a failed dictation's error: where its recording was kept, and the way to its folder.
    QWidget* keptRecordingRow() const { return m_keptRecordingRow; }
    ElidedLabel* keptRecordingLabel() const { return m_keptRecording; }
    BorderlessButton* showRecordingButton() const { return m_showRecording; }
    QList<BorderlessButton*> footerButtons() const;

Q_SIGNALS:
    // An action opened one of the application's windows.
    void windowOpened();
    // A history row's Reinsert: paste the item's text (cleaned, else raw) at the cursor of the application
    // the user works in.
    void reinsertRequested(const DictationHistoryItem& item);

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeModeRow();
    QWidget* makeLatest();
    QWidget* makeRecent();
    QWidget* makeFooter();
    void condenseFooterToFit(int spacing);
    void showDictationState();
    void showModes();
    void showActiveMode();
    void showLatest();
    void showRecent();
    void showLastError();
    // The settings window, on `section` when one is given.
    void openSettings(std::optional<LumoSettingsSection> section);

    Application& m_app;
    WindowRouter& m_router;
    UpdateChecker& m_updater;
    ModeChoices* m_modes;
    QWidget* m_dot = nullptr;
    LineClampLabel* m_status = nullptr;
    QHBoxLayout* m_modeButtons = nullptr;
    LineClampLabel* m_activeMode = nullptr;
    ProminentButton* m_toggle = nullptr;
    QWidget* m_latest = nullptr;
    LineClampLabel* m_latestText = nullptr;
    BorderlessButton* m_latestCopy = nullptr;
    QWidget* m_recent = nullptr;
    QVBoxLayout* m_recentRows = nullptr;
    LineClampLabel* m_lastError = nullptr;
    QWidget* m_keptRecordingRow = nullptr;
    ElidedLabel* m_keptRecording = nullptr;
    BorderlessButton* m_showRecording = nullptr;
    QList<BorderlessButton*> m_footer;
};
