#include "SettingsWindow/Sections/AboutPage.h"

#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoNotificationNames.h"
#include "Settings/LumoSettingsSection.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>

AboutPage::AboutPage(QWidget* parent)
    : SettingsFormPage(title(LumoSettingsSection::about), parent)
    , m_version(new TintedLabel(QString(), KMTheme::textMuted, bodyFont()))
{
    SettingsFormSection* section = addSection(QStringLiteral("Lumo"));
    m_version->setObjectName(QStringLiteral("aboutVersion"));
    m_version->setText(versionText());
    //: About page row label
    section->addLabeledRow(tr("Version"), m_version);
    //: About page button
    auto* again = new QPushButton(tr("Show welcome guide again"));
    again->setObjectName(QStringLiteral("showWelcomeGuideButton"));
    connect(again, &QPushButton::clicked, this, &AboutPage::showWelcomeGuideAgain);
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(again);
    layout->addStretch(1);
    section->addRow(row);
}

QString AboutPage::versionText()
{
    const QString version = QCoreApplication::applicationVersion();
    return version.isEmpty() ? QStringLiteral("–") : version;
}

void AboutPage::showWelcomeGuideAgain()
{
    UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), false);
    NotificationCenter::instance().post(lumoSettingsDidChange());
}

void AboutPage::showEvent(QShowEvent* event)
{
    SettingsFormPage::showEvent(event);
    m_version->setText(versionText());
}
