#pragma once

#include "Settings/LumoSettingsSection.h"

#include <QObject>
#include <QPointer>

class Application;
class DiagnosticsWindow;
class LumoUpdateModel;
class MainWindow;
class ReinsertOnReturn;
class QWidget;
class SettingsWindow;

// Opens the application's single windows: each is created when it is asked for and does not exist, and
// brought forward (shown, unminimised, raised, activated) while it does. Closing a window deletes it, with
// everything it holds (a dashboard's rows, a guide's pages), so an idle Lumo keeps no window it does not
// show, nor what the style drew for the windows once the last one is closed; it never ends the application. A
// window opens no larger than its screen's free area (without panels and docks), and Ctrl+Q quits from the
// settings and diagnostics windows as from the main one. A model download of those windows that succeeds asks
// the application to reload, which warms the model.
class WindowRouter : public QObject {
    Q_OBJECT
public:
    // The main window's dashboard shows what `updates` finds and asks it to check each time it is shown.
    WindowRouter(Application& app, LumoUpdateModel& updates, QObject* parent = nullptr);
    ~WindowRouter() override;

    void showMainWindow();
    void showDiagnostics();
    void showSettings();
    // The settings window on `section` (the HUD's and the dashboard's "Open Settings"). Asked for on the
    // engine page, it asks again whether to download a missing on-device model.
    void showSettingsSection(LumoSettingsSection section);

    // The reinsert waiting for the user's return to another application: it outlives the window it was
    // asked for in.
    ReinsertOnReturn& reinsert() const { return *m_reinsert; }

    // The windows that exist now (none until first shown).
    QWidget* mainWindow() const;
    QWidget* diagnosticsWindow() const;
    QWidget* settingsWindow() const;

Q_SIGNALS:
    // The user closed the main window; Lumo goes on running.
    void mainWindowClosed();

private:
    static void bringForward(QWidget* window);
    static void fitToScreen(QWidget* window);
    static void offerQuit(QWidget* window);
    void forgetDrawingsWhenGone(QWidget* window);

    Application& m_app;
    LumoUpdateModel& m_updates;
    ReinsertOnReturn* m_reinsert;
    QPointer<MainWindow> m_main;
    QPointer<DiagnosticsWindow> m_diagnostics;
    QPointer<SettingsWindow> m_settings;
};
