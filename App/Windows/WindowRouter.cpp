#include "Windows/WindowRouter.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Dashboard/History/ReinsertOnReturn.h"
#include "Diagnostics/DiagnosticsWindow.h"
#include "SettingsWindow/SettingsWindow.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "Windows/MainWindow.h"
#include "Windows/MainWindowMenu.h"

#include <QAction>
#include <QApplication>
#include <QPixmapCache>
#include <QScreen>
#include <QTimer>

#include <malloc.h>

WindowRouter::WindowRouter(Application& app, LumoUpdateModel& updates, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_updates(updates)
    , m_reinsert(new ReinsertOnReturn(app, ReinsertOnReturn::defaultExpiry, this))
{
    // A download that ends after the settings window or the guide has gone still counts; one of the model
    // that is chosen already changes no setting, so the reload is asked for here: it sets the on-device
    // engine up with its model and warms it.
    connect(&WhisperKitModelDownloads::shared(), &WhisperKitModelDownloads::succeeded, this,
            [this] { m_app.requestReload(); });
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
        m_main = new MainWindow(m_app, m_updates, *this);
        m_main->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_main, &MainWindow::closed, this, &WindowRouter::mainWindowClosed);
        forgetDrawingsWhenGone(m_main);
        fitToScreen(m_main);
    }
    bringForward(m_main);
}

void WindowRouter::showDiagnostics()
{
    if (!m_diagnostics) {
        m_diagnostics = new DiagnosticsWindow(m_app.state(), m_app.log());
        m_diagnostics->setAttribute(Qt::WA_DeleteOnClose);
        offerQuit(m_diagnostics);
        forgetDrawingsWhenGone(m_diagnostics);
        fitToScreen(m_diagnostics);
    }
    bringForward(m_diagnostics);
}

void WindowRouter::showSettings()
{
    if (!m_settings) {
        SettingsWindow::Options options = SettingsWindow::Options::standard();
        options.app = &m_app;
        options.accessibilityCheck = [this] { return m_app.keyboardAccess(); };
        options.accessRequest = [this] { m_app.grantKeyboardAccess(); };
        options.wording = m_app.wording();
        options.applications = m_app.applications();
        options.state = &m_app.state();
        options.retryWarmUp = [this] { m_app.retryModelPreparation(); };
        m_settings = new SettingsWindow(std::move(options));
        m_settings->setAttribute(Qt::WA_DeleteOnClose);
        offerQuit(m_settings);
        forgetDrawingsWhenGone(m_settings);
        fitToScreen(m_settings);
    }
    bringForward(m_settings);
}

void WindowRouter::showSettingsSection(LumoSettingsSection section)
{
    // The engine page asked for from elsewhere (the way to a missing model's download) offers the model
    // again, whatever the user answered before.
    if (section == LumoSettingsSection::engine) {
        WhisperKitModelDownloads::shared().forgetAnswers();
    }
    showSettings();
    m_settings->setSelectedSection(section);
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

void WindowRouter::fitToScreen(QWidget* window)
{
    const QScreen* screen = window->screen();
    if (screen == nullptr) {
        return;
    }
    // The size of the frame the window manager adds is not known before the first showing: the window's own
    // area is what is bounded here, and the window manager fits its frame into the free area.
    const QSize available = screen->availableGeometry().size();
    window->resize(window->size().boundedTo(available).expandedTo(window->minimumSize()));
}

void WindowRouter::forgetDrawingsWhenGone(QWidget* window)
{
    // The style keeps the controls it has drawn in the process's pixmap cache, keyed by the palette they
    // were drawn with, and every window made anew has palettes of its own: once the last window is gone its
    // drawings can never be used again, and each window opened and closed would leave its own behind (up to
    // the cache's limit of several megabytes). What the windows held then goes back to the system, which the
    // allocator would otherwise keep for the next window.
    connect(window, &QObject::destroyed, this, [this] {
        // Looked at on the next turn: while a widget says it is destroyed, the pointers to it still hold it,
        // as a plain QWidget that none of them may be read as any more.
        QTimer::singleShot(0, this, [this] {
            if (m_main.isNull() && m_diagnostics.isNull() && m_settings.isNull()) {
                QPixmapCache::clear();
                malloc_trim(0);
            }
        });
    });
}

void WindowRouter::offerQuit(QWidget* window)
{
    auto* quit = new QAction(window);
    quit->setShortcut(MainWindowMenu::quitShortcut());
    quit->setShortcutContext(Qt::WindowShortcut);
    connect(quit, &QAction::triggered, qApp, &QApplication::quit);
    window->addAction(quit);
}
