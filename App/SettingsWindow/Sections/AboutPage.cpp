#include "SettingsWindow/Sections/AboutPage.h"

#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoNotificationNames.h"
#include "Settings/LumoSettingsSection.h"
#include "SettingsWindow/Sections/LicenceNotices.h"

#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A block of the page's small print: notices people may want to copy, so the text can be selected.
QLabel* smallPrint(const QString& text, const QString& name)
{
    auto* label = new TintedLabel(text, KMTheme::textMuted, SettingsFormPage::captionFont());
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The notice of one part: its name, who holds the copyright under which licence, and the licence's text.
QWidget* noticeRow(const LicenceNotice& notice, const QString& name)
{
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QFont titleFont = SettingsFormPage::bodyFont();
    titleFont.setWeight(QFont::DemiBold);
    layout->addWidget(new TintedLabel(notice.name, KMTheme::textPrimary, titleFont));
    //: About page: who holds the copyright of a part of Lumo, and its licence; %1 the holders, %2 the licence
    layout->addWidget(
        smallPrint(AboutPage::tr("Copyright %1 · %2 licence").arg(notice.copyright, notice.licence),
                   name + QStringLiteral(".copyright")));
    if (!notice.licenceText.isEmpty()) {
        layout->addWidget(smallPrint(notice.licenceText, name + QStringLiteral(".licenceText")));
    }
    return row;
}
} // namespace

AboutPage::AboutPage(QWidget* parent)
    : SettingsFormPage(title(LumoSettingsSection::about), parent)
    , m_version(new TintedLabel(QString(), KMTheme::textMuted, bodyFont()))
{
    SettingsFormSection* section = addSection(QStringLiteral("Lumo"));
    m_version->setObjectName(QStringLiteral("aboutVersion"));
    m_version->setText(versionText());
    //: About page row label
    section->addLabeledRow(tr("Version"), m_version);
    const LicenceNotices notices = LicenceNotices::builtIn();
    auto* licence = new TintedLabel(notices.program().licence, KMTheme::textMuted, bodyFont());
    licence->setObjectName(QStringLiteral("aboutLicence"));
    //: About page row label: the licence Lumo is given under
    section->addLabeledRow(tr("Licence"), licence);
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

    //: About page section header: Lumo's own licence notice
    addSection(tr("Licence"))->addRow(noticeRow(notices.program(), QStringLiteral("aboutNotice.program")));
    //: About page section header: what is built into Lumo and what it is made with
    SettingsFormSection* credits = addSection(tr("Credits"));
    for (const LicenceNotice& part : notices.parts()) {
        credits->addRow(noticeRow(part, QStringLiteral("aboutNotice.") + part.name));
    }
    //: About page: the libraries Lumo is made with; %1 is Qt's version
    credits->addRow(smallPrint(tr("Made with Qt %1 and QCoro.").arg(QString::fromLatin1(qVersion())),
                               QStringLiteral("aboutMadeWith")));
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
