#include "SettingsWindow/SettingsWindow.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Settings/ApiRoots.h"
#include "Settings/CompositorBindingLines.h"
#include "SettingsWindow/ApiKeyFields.h"
#include "SettingsWindow/AutoSavingSettingsDraft.h"
#include "SettingsWindow/Sections/AboutPage.h"
#include "SettingsWindow/Sections/AdvancedPage.h"
#include "SettingsWindow/Sections/DictationPage.h"
#include "SettingsWindow/Sections/EnginePage.h"
#include "SettingsWindow/Sections/IntelligencePage.h"
#include "SettingsWindow/Sections/PrivacyPage.h"
#include "SettingsWindow/Sections/SettingsSidebar.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "Theme/KMAccessibility.h"
#include "Theme/KeyboardNavigation.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStandardPaths>

namespace {
constexpr QSize minimumWindowSize(640, 480);
constexpr QSize idealWindowSize(780, 560);
constexpr int sidebarMinimumWidth = 160;
constexpr int sidebarMaximumWidth = 220;
} // namespace

SettingsWindow::Options SettingsWindow::Options::standard()
{
    Options options;
    options.keyCheckEndpoints = ApiRoots::keyCheckEndpoints();
    options.autostartExecutable = QCoreApplication::applicationFilePath();
    options.lumoCommand =
        CompositorBindingLines::lumoCommand(!QStandardPaths::findExecutable(QStringLiteral("lumo")).isEmpty(),
                                            QCoreApplication::applicationFilePath());
    return options;
}

SettingsWindow::SettingsWindow(Options options, QWidget* parent)
    : QWidget(parent)
    , m_draft(new AutoSavingSettingsDraft(std::move(options.draft), options.app, this))
    , m_keys(new ApiKeyFields(options.app, std::move(options.keyCheckEndpoints), this))
    , m_view(
          new SettingsViewState(std::move(options.accessibilityCheck), std::move(options.lumoCommand), this))
    , m_autostart(std::move(options.autostartExecutable))
    , m_modelDownloads(options.modelDownloads ? *options.modelDownloads : WhisperKitModelDownloads::shared())
    , m_applications(std::move(options.applications))
    , m_state(options.state)
    , m_retryWarmUp(std::move(options.retryWarmUp))
    , m_sidebar(new SettingsSidebar(this))
    , m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("settingsWindow"));
    m_view->setWording(options.wording);
    m_view->setAccessRequest(std::move(options.accessRequest));
    if (Application* app = options.app) {
        m_view->setReloadRequest([app] { app->requestReload(); });
    }
    // A window to a screen reader, named by its title, not an unnamed part of one.
    KMAccessibility::setRole(this, QAccessible::Window);
    KeyboardNavigation::closeOnEscape(this);
    setMinimumSize(minimumWindowSize);
    resize(idealWindowSize);
    m_sidebar->setObjectName(QStringLiteral("settingsSidebar"));
    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
    m_sidebar->setMaximumWidth(sidebarMaximumWidth);
    m_pages->setObjectName(QStringLiteral("settingsPages"));
    for (const LumoSettingsSection section : allSettingsSections()) {
        QWidget* page = makePage(section);
        page->setObjectName(QStringLiteral("settingsPage.") + rawValue(section));
        m_pages->addWidget(page);
    }
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_sidebar);
    layout->addWidget(m_pages, 1);

    connect(m_sidebar, &SettingsSidebar::sectionChosen, this, &SettingsWindow::setSelectedSection);
    if (m_state) {
        connect(m_state, &AppState::keyboardAccessChanged, m_view, &SettingsViewState::reloadKeyboardAccess);
    }
    setSelectedSection(LumoSettingsSection::dictation);
}

// A model download still running selects its model in the stored settings when it ends, through this
// window's draft and its saving rule; the download owner keeps the draft until then.
SettingsWindow::~SettingsWindow()
{
    m_modelDownloads.keepUntilFinished(*m_draft);
}

LumoSettingsDraftHolder& SettingsWindow::draft() const
{
    return *m_draft;
}

void SettingsWindow::setSelectedSection(LumoSettingsSection section)
{
    m_selectedSection = section;
    m_sidebar->setSection(section);
    m_pages->setCurrentIndex(int(allSettingsSections().indexOf(section)));
    setWindowTitle(title(section));
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show is the desktop restoring the window: what the user typed stays.
    if (event->spontaneous()) {
        return;
    }
    m_keys->loadCredentials();
    m_view->refreshInstalledCLITools();
    m_view->refreshAccessibility();
}

QWidget* SettingsWindow::makePage(LumoSettingsSection section)
{
    const SettingsPageContext context{*m_draft, *m_keys, *m_view};
    switch (section) {
    case LumoSettingsSection::dictation:
        return new DictationPage(context, m_autostart);
    case LumoSettingsSection::engine:
        return new EnginePage(context, m_modelDownloads, m_state, m_retryWarmUp);
    case LumoSettingsSection::intelligence:
        return new IntelligencePage(context, *m_applications);
    case LumoSettingsSection::advanced:
        return new AdvancedPage(context.draft);
    case LumoSettingsSection::privacy:
        return new PrivacyPage(context);
    case LumoSettingsSection::about:
        return new AboutPage;
    }
    Q_UNREACHABLE();
}

// Tab goes through the sidebar, then through the page's controls as they read: the rows a page makes again
// when the draft changes (modes, rules, endpoints) come where they are shown, not after every control made
// before them.
bool SettingsWindow::focusNextPrevChild(bool next)
{
    QList<QWidget*> order = KeyboardNavigation::readingOrder(m_pages->currentWidget());
    if (KeyboardNavigation::reachable(m_sidebar)) {
        order.prepend(m_sidebar);
    }
    return KeyboardNavigation::moveFocus(order, next) != nullptr;
}

void SettingsWindow::keyPressEvent(QKeyEvent* event)
{
    if (KeyboardNavigation::pressFocusedButton(this, event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
