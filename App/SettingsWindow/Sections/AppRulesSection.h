#pragma once

#include "SettingsWindow/Sections/SettingsForm.h"

#include "Platform/DesktopApplications.h"
#include "Platform/DesktopWording.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

class LumoSettingsDraftHolder;
struct AppModeRule;
class QComboBox;
class QPushButton;

// The per-application mode rules: one row per rule (the application's name as it was when the rule was
// made, the mode's current title, a delete button) and an add line that offers the applications running
// now and every mode. An application is known by the same identity the dictation reads for the window the
// user dictates into, so a rule made here matches there. Only the draft's rule list is written.
class AppRulesSection : public SettingsFormSection {
    Q_OBJECT
public:
    struct RunningAppChoice {
        QString bundleID;
        QString name;

        friend bool operator==(const RunningAppChoice&, const RunningAppChoice&) = default;
    };

    // `wording`: the desktop's texts, which say whether a digit typed while dictating overrides a rule.
    AppRulesSection(LumoSettingsDraftHolder& draft, DesktopApplications& applications,
                    const DesktopWording& wording, QWidget* parent = nullptr);

    // The applications offered, read from the desktop on every call.
    QList<RunningAppChoice> runningAppChoices() const;
    // Leaves out this program's own windows and nameless entries, keeps the first of each identity, and
    // sorts by name in the user's locale with letter case ignored (equal names keep the desktop's order).
    static QList<RunningAppChoice> choicesFrom(const QList<DesktopApplication>& running);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showRules();
    QWidget* makeRuleRow(const AppModeRule& rule);
    void showChoices();
    void showAddEnabled();
    void addRule();

    LumoSettingsDraftHolder& m_draft;
    DesktopApplications& m_applications;
    QList<QWidget*> m_ruleRows;
    QComboBox* m_appPicker;
    QComboBox* m_modePicker;
    QPushButton* m_addButton;
    std::optional<QString> m_newRuleBundleID;
    std::optional<QUuid> m_newRuleModeID;
};
