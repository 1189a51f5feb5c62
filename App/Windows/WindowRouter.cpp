#include "Windows/WindowRouter.h"

#include "Core/AppCore.h"
#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Core/EngineConfigurator.h"
#include "Diagnostics/DiagnosticsWindow.h"
#include "Settings/LumoKeychainCredentialStore.h"
#include "Settings/SettingsWindow.h"
#include "Windows/MainWindow.h"

WindowRouter::WindowRouter(AppCore& core, LumoUpdateModel& updates, QObject* parent)
    : QObject(parent)
    , m_core(core)
    , m_updates(updates)
{
}

WindowRouter::~WindowRouter()
{
    delete m_main;
    delete m_diagnostics;
    delete m_settings;
}

void WindowRouter::showMainWindow()
{
    if (!m_main) {
        m_main = new MainWindow(m_core, m_updates, *this);
        m_main->setAttribute(Qt::WA_DeleteOnClose);
    }
    bringForward(m_main);
}

void WindowRouter::showDiagnostics()
{
    if (!m_diagnostics) {
        m_diagnostics = new DiagnosticsWindow(m_core.state(), m_core.log());
        m_diagnostics->setAttribute(Qt::WA_DeleteOnClose);
    }
    bringForward(m_diagnostics);
}

void WindowRouter::showSettings()
{
    if (!m_settings) {
        SettingsWindow::Options options = SettingsWindow::Options::standard();
        options.store = LumoSettingsStore();
        // The keyring service the application reads its keys from.
        options.credentialStore =
            std::make_shared<LumoKeychainCredentialStore>(m_core.services().credentialStore.service());
        options.state = &m_core.state();
        options.retryWarmUp = [this] { m_core.engine().retryWhisperKitPrewarm(); };
        m_settings = new SettingsWindow(std::move(options));
        m_settings->setAttribute(Qt::WA_DeleteOnClose);
    }
    bringForward(m_settings);
}

QWidget* WindowRouter::mainWindow() const
{
    return m_main;
}

QWidget* WindowRouter::diagnosticsWindow() const
{
    return m_diagnostics;
}

QWidget* WindowRouter::settingsWindow() const
{
    return m_settings;
}

void WindowRouter::bringForward(QWidget* window)
{
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
