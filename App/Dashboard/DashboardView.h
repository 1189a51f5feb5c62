#pragma once

#include "Settings/LumoSettingsSection.h"

#include <QWidget>

#include <functional>

class Application;
class DashboardHeader;
class LumoUpdateModel;
class ModePicker;
class PermissionWarnings;
class QScrollArea;
class QVBoxLayout;
class Scratchpad;
class StatisticsRow;
class UpdateBanner;

// The main window's content once the guide is done: one scrolling column, at most 760 wide and centred, of
// the header, the update banner, the warnings, the modes, the statistics, the scratchpad and the history.
// A section that has nothing to show takes no room. Everything comes from AppState and the update model;
// the view keeps only what is its own (the scratchpad's text, whether keyboard access was found).
//
// Each time it is shown (the window opens, or the dashboard replaces the guide) it checks keyboard access
// and asks for a quiet update check, once; the window coming back from the task bar is not a new showing.
//
// By keyboard: the scratchpad has it first; Tab goes from the header's menu through the banner, the
// warnings, the mode row (one stop), the scratchpad and its Clear, to the history's search, its trash and
// its entries as they stand; the column scrolls to whatever takes the keyboard.
class DashboardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 760;

    struct Options {
        // Whether the dictation key can work on this desktop (no prompt); the application's check by default.
        std::function<bool()> accessibilityCheck;
        // Brings the Diagnostics window up (the warnings' last error offers it).
        std::function<void()> openDiagnostics;
    };

    // `openSettings` opens the settings window on a section (the way to what a mode or the engine needs).
    DashboardView(Application& app, LumoUpdateModel& updates,
                  std::function<void(LumoSettingsSection)> openSettings, QWidget* parent = nullptr);
    DashboardView(Application& app, LumoUpdateModel& updates,
                  std::function<void(LumoSettingsSection)> openSettings, Options options,
                  QWidget* parent = nullptr);
    ~DashboardView() override;

    // Puts the history section at the end of the column, below the scratchpad.
    void addHistorySection(QWidget* section);

    DashboardHeader* header() const { return m_header; }
    UpdateBanner* banner() const { return m_banner; }
    PermissionWarnings* warnings() const { return m_warnings; }
    ModePicker* modePicker() const { return m_modes; }
    StatisticsRow* statistics() const { return m_statistics; }
    Scratchpad* scratchpad() const { return m_scratchpad; }
    QScrollArea* scrollArea() const { return m_scroll; }
    // The column of sections (without its padding, the content is 712 wide at most).
    QWidget* column() const { return m_column; }

protected:
    void showEvent(QShowEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void onAppear();

    Application& m_app;
    LumoUpdateModel& m_updates;
    bool m_appeared = false;
    QScrollArea* m_scroll;
    QWidget* m_column;
    QVBoxLayout* m_sections;
    DashboardHeader* m_header;
    UpdateBanner* m_banner;
    PermissionWarnings* m_warnings;
    ModePicker* m_modes;
    StatisticsRow* m_statistics;
    Scratchpad* m_scratchpad;
    QWidget* m_history = nullptr;
};
