#include "SettingsWindow/Sections/AppRulesSection.h"

#include "DisplayTexts.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "Theme/KMSymbols.h"
#include "Theme/SymbolLabel.h"

#include <QCollator>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace {
// A menu picker that reads its items again each time it opens, so an application started since the
// section was drawn is there to choose.
class RefreshingComboBox : public QComboBox {
public:
    explicit RefreshingComboBox(std::function<void()> refresh)
        : m_refresh(std::move(refresh))
    {
    }

    void showPopup() override
    {
        m_refresh();
        QComboBox::showPopup();
    }

private:
    std::function<void()> m_refresh;
};

QString modeTitle(const LumoSettingsDraft& draft, const QUuid& modeID)
{
    const auto mode = std::ranges::find(draft.modes, modeID, &DictationMode::id);
    return mode == draft.modes.cend() ? QStringLiteral("—") : DisplayTexts::displayTitle(*mode);
}
} // namespace

AppRulesSection::AppRulesSection(LumoSettingsDraftHolder& draft, DesktopApplications& applications,
                                 const DesktopWording& wording, QWidget* parent)
    : SettingsFormSection(
          //: Settings section header
          tr("Automatic modes per app"), wording.appRulesFooter(), parent)
    , m_draft(draft)
    , m_applications(applications)
    , m_appPicker(new RefreshingComboBox([this] { showChoices(); }))
    , m_modePicker(new QComboBox)
    //: Adds the chosen application and mode as a rule
    , m_addButton(new QPushButton(tr("Add rule")))
{
    m_appPicker->setObjectName(QStringLiteral("ruleAppPicker"));
    //: Accessible name of the application picker of a new rule
    m_appPicker->setAccessibleName(tr("App"));
    m_appPicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_modePicker->setObjectName(QStringLiteral("ruleModePicker"));
    //: Accessible name of the mode picker of a new rule
    m_modePicker->setAccessibleName(tr("Mode"));
    m_modePicker->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_addButton->setObjectName(QStringLiteral("addRuleButton"));

    auto* addLine = new QWidget;
    auto* layout = new QHBoxLayout(addLine);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_appPicker);
    layout->addWidget(m_modePicker);
    layout->addStretch(1);
    layout->addWidget(m_addButton);
    addRow(addLine);

    connect(m_appPicker, &QComboBox::activated, this, [this](int index) {
        const QString bundleID = m_appPicker->itemData(index).toString();
        m_newRuleBundleID = bundleID.isEmpty() ? std::nullopt : std::optional(bundleID);
        showChoices();
    });
    connect(m_modePicker, &QComboBox::activated, this, [this](int index) {
        const QUuid modeID = m_modePicker->itemData(index).toUuid();
        m_newRuleModeID = modeID.isNull() ? std::nullopt : std::optional(modeID);
        showChoices();
    });
    connect(m_addButton, &QPushButton::clicked, this, &AppRulesSection::addRule);
    connect(&m_draft, &LumoSettingsDraftHolder::draftChanged, this, [this] {
        showRules();
        showChoices();
    });
    showRules();
    showChoices();
}

QList<AppRulesSection::RunningAppChoice> AppRulesSection::runningAppChoices() const
{
    return choicesFrom(m_applications.running());
}

QList<AppRulesSection::RunningAppChoice>
AppRulesSection::choicesFrom(const QList<DesktopApplication>& running)
{
    QList<RunningAppChoice> choices;
    QSet<QString> seen;
    for (const DesktopApplication& application : running) {
        if (application.isThisProcess || application.bundleID.isEmpty() || application.name.isEmpty() ||
            seen.contains(application.bundleID)) {
            continue;
        }
        seen.insert(application.bundleID);
        choices.append({application.bundleID, application.name});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::ranges::stable_sort(choices,
                             [&collator](const RunningAppChoice& left, const RunningAppChoice& right) {
                                 return collator.compare(left.name, right.name) < 0;
                             });
    return choices;
}

void AppRulesSection::showEvent(QShowEvent* event)
{
    SettingsFormSection::showEvent(event);
    showChoices();
}

void AppRulesSection::showRules()
{
    // The old rows go once the event that changed the draft is over: one of them may be its sender.
    for (QWidget* row : std::as_const(m_ruleRows)) {
        row->hide();
        row->deleteLater();
    }
    m_ruleRows.clear();
    for (const AppModeRule& rule : m_draft.draft().appModeRules) {
        QWidget* row = makeRuleRow(rule);
        insertRow(int(m_ruleRows.size()), row);
        m_ruleRows.append(row);
    }
}

QWidget* AppRulesSection::makeRuleRow(const AppModeRule& rule)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("appRuleRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* application = new QLabel(rule.appName, row);
    application->setObjectName(QStringLiteral("appRuleApp"));
    application->setTextFormat(Qt::PlainText);
    application->setFont(SettingsFormPage::bodyFont());
    auto* arrow = new SymbolLabel(QStringLiteral("arrow.right"), QString(), KMTheme::textMuted,
                                  SettingsFormPage::captionFont(), row);
    auto* mode = new TintedLabel(modeTitle(m_draft.draft(), rule.modeID), KMTheme::teal,
                                 SettingsFormPage::bodyFont(), row);
    mode->setObjectName(QStringLiteral("appRuleMode"));
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("deleteRuleButton"));
    remove->setAutoRaise(true);
    remove->setIcon(KMSymbols::icon(QStringLiteral("trash"), KMTheme::textMuted.resolved(this)));
    remove->setIconSize(QSize(15, 15));
    //: Tooltip of the button that deletes an application rule
    remove->setToolTip(tr("Delete rule"));
    connect(remove, &QToolButton::clicked, this, [this, id = rule.id] {
        m_draft.edit([id](LumoSettingsDraft& draft) {
            draft.appModeRules.removeIf([id](const AppModeRule& entry) { return entry.id == id; });
        });
    });
    layout->addWidget(application);
    layout->addWidget(arrow);
    layout->addWidget(mode);
    layout->addStretch(1);
    layout->addWidget(remove);
    return row;
}

void AppRulesSection::showChoices()
{
    const QSignalBlocker appBlocker(m_appPicker);
    m_appPicker->clear();
    //: First item of the application picker: no application chosen
    m_appPicker->addItem(tr("Choose app"), QString());
    for (const RunningAppChoice& choice : runningAppChoices()) {
        m_appPicker->addItem(choice.name, choice.bundleID);
    }
    // A chosen application that has quit stays chosen, but has no item to show.
    m_appPicker->setCurrentIndex(m_newRuleBundleID ? m_appPicker->findData(*m_newRuleBundleID) : 0);

    const QSignalBlocker modeBlocker(m_modePicker);
    m_modePicker->clear();
    //: First item of the mode picker: no mode chosen
    m_modePicker->addItem(tr("Choose mode"), QUuid());
    for (const DictationMode& mode : m_draft.draft().modes) {
        m_modePicker->addItem(DisplayTexts::displayTitle(mode), mode.id);
    }
    m_modePicker->setCurrentIndex(m_newRuleModeID ? m_modePicker->findData(*m_newRuleModeID) : 0);
    showAddEnabled();
}

void AppRulesSection::showAddEnabled()
{
    m_addButton->setEnabled(m_newRuleBundleID && m_newRuleModeID);
}

void AppRulesSection::addRule()
{
    if (!m_newRuleBundleID || !m_newRuleModeID) {
        return;
    }
    const QList<RunningAppChoice> choices = runningAppChoices();
    const auto chosen = std::ranges::find(choices, *m_newRuleBundleID, &RunningAppChoice::bundleID);
    if (chosen == choices.cend()) {
        // The application has quit since it was chosen: nothing to name the rule after.
        return;
    }
    const AppModeRule rule{QUuid::createUuid(), chosen->bundleID, chosen->name, *m_newRuleModeID};
    m_newRuleBundleID.reset();
    m_newRuleModeID.reset();
    // The pickers show no selection again when the changed draft is drawn.
    m_draft.edit([&rule](LumoSettingsDraft& draft) {
        draft.appModeRules.removeIf(
            [&rule](const AppModeRule& entry) { return entry.bundleID == rule.bundleID; });
        draft.appModeRules.append(rule);
    });
}
