#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class Application;
class DiagnosticsWindow;
class LumoUpdateModel;
class MainWindow;
class QWidget;
class SettingsWindow;

// Opens the application's single windows: each is created the first time it is asked for, and brought
// forward (shown, unminimised, raised, activated) every time after that. Closing a window only hides or
// deletes it; it never ends the application.
class WindowRouter : public QObject {
    Q_OBJECT
public:
    // The main window's dashboard shows what `updates` finds and asks it to check each time it is shown.
    WindowRouter(Application& app, LumoUpdateModel& updates, QObject* parent = nullptr);
    ~WindowRouter() override;

    void showMainWindow();
    void showDiagnostics();
    void showSettings();

    // The windows that exist now (none until first shown).
    QWidget* mainWindow() const;
    QWidget* diagnosticsWindow() const;
    QWidget* settingsWindow() const;

private:
    static void bringForward(QWidget* window);

    Application& m_app;
    LumoUpdateModel& m_updates;
    std::unique_ptr<MainWindow> m_main;
    QPointer<DiagnosticsWindow> m_diagnostics;
    QPointer<SettingsWindow> m_settings;
};
