// lumo-test-resource: keyboard
// Application rules made from the windows on the test's X server: the running test target is offered by its
// desktop entry's name and stored under its window class, the same identity the dictation reads for the
// window it pastes into; this program's own windows are never offered.
#include "LinuxWording.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/AppRulesSection.h"

#include "CountingDraft.h"
#include "RequiredChild.h"
#include "TargetApplication.h"
#include "TemporaryHome.h"

#include "Platform/X11/X11DesktopApplications.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
constexpr int waitMs = 30'000;
const QString probeClass = QStringLiteral("LumoRuleProbe");

void choose(QComboBox* picker, const QString& text)
{
    const int index = picker->findText(text);
    QVERIFY2(index >= 0, qPrintable(text));
    picker->setCurrentIndex(index);
    Q_EMIT picker->activated(index);
}

QStringList describe(const QList<AppModeRule>& rules)
{
    QStringList described;
    for (const AppModeRule& rule : rules) {
        described.append(QStringLiteral("%1|%2|%3").arg(rule.bundleID, rule.appName, rule.modeID.toString()));
    }
    return described;
}
} // namespace

class AppRulesOnX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rulesForRunningApplications()
    {
        TemporaryHome home;
        home.writeFile(QStringLiteral(".local/share/applications/org.example.RuleProbe.desktop"),
                       "[Desktop Entry]\nType=Application\nName=Rule Probe\nExec=probe\n"
                       "StartupWMClass=LumoRuleProbe\n");
        auto target = std::make_unique<TargetApplication>(TargetApplication::Options{probeClass});
        QVERIFY(target->start());
        X11DesktopApplications applications;
        // What a dictation into that window would match rules against.
        QTRY_COMPARE_WITH_TIMEOUT(applications.frontmost().value_or(DesktopApplication{}).bundleID,
                                  probeClass, waitMs);

        const AppModeRule other{QUuid::createUuid(), QStringLiteral("OtherApp"), QStringLiteral("Other"),
                                DictationMode::cleanModeID()};
        const AppModeRule oldProbe{QUuid::createUuid(), probeClass, QStringLiteral("Old name"),
                                   DictationMode::rawModeID()};
        LumoSettingsDraft start;
        start.appModeRules = {oldProbe, other};
        CountingDraft draft(start);
        AppRulesSection section(draft, applications, LinuxWording::x11Desktop());
        section.resize(640, 300);
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section, waitMs));
        // This program's window is on the desktop now, and never offered.
        QTRY_VERIFY_WITH_TIMEOUT(
            std::ranges::any_of(applications.running(), &DesktopApplication::isThisProcess), waitMs);
        const QList<AppRulesSection::RunningAppChoice> choices = section.runningAppChoices();
        for (const DesktopApplication& ours : applications.running()) {
            if (ours.isThisProcess) {
                QVERIFY(std::ranges::find(choices, ours.bundleID,
                                          &AppRulesSection::RunningAppChoice::bundleID) == choices.cend());
            }
        }

        auto* appPicker = child<QComboBox>(section, QStringLiteral("ruleAppPicker"));
        auto* modePicker = child<QComboBox>(section, QStringLiteral("ruleModePicker"));
        auto* add = child<QPushButton>(section, QStringLiteral("addRuleButton"));
        QVERIFY(!add->isEnabled());
        choose(appPicker, QStringLiteral("Rule Probe"));
        QVERIFY(!add->isEnabled());
        choose(modePicker, QStringLiteral("Professional"));
        QVERIFY(add->isEnabled());
        add->click();

        // The application's earlier rule is replaced by the new one at the end.
        const QList<AppModeRule> rules = draft.draft().appModeRules;
        QCOMPARE(rules.size(), 2);
        QCOMPARE(rules.first(), other);
        QCOMPARE(describe({rules.last()}),
                 describe({AppModeRule{
                     {}, probeClass, QStringLiteral("Rule Probe"), DictationMode::professionalModeID()}}));
        QCOMPARE(appPicker->currentText(), QStringLiteral("Choose app"));
        QCOMPARE(modePicker->currentText(), QStringLiteral("Choose mode"));
        QVERIFY(!add->isEnabled());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QWidget*> rows = section.findChildren<QWidget*>(QStringLiteral("appRuleRow"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(child<QLabel>(*rows.last(), QStringLiteral("appRuleApp"))->text(),
                 QStringLiteral("Rule Probe"));
        QCOMPARE(child<QLabel>(*rows.last(), QStringLiteral("appRuleMode"))->text(),
                 QStringLiteral("Professional"));

        // A rule whose mode is gone shows a dash and stays until deleted.
        draft.edit([](LumoSettingsDraft& edited) {
            edited.modes.removeIf(
                [](const DictationMode& mode) { return mode.id == DictationMode::cleanModeID(); });
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QWidget* otherRow = section.findChildren<QWidget*>(QStringLiteral("appRuleRow")).first();
        QCOMPARE(child<QLabel>(*otherRow, QStringLiteral("appRuleMode"))->text(), QStringLiteral("—"));
        child<QAbstractButton>(*otherRow, QStringLiteral("deleteRuleButton"))->click();
        QCOMPARE(draft.draft().appModeRules.size(), 1);
        QCOMPARE(draft.draft().appModeRules.first().bundleID, probeClass);

        // Chosen, then quit before "Add rule": nothing changes and both choices stay.
        choose(appPicker, QStringLiteral("Rule Probe"));
        choose(modePicker, QStringLiteral("Ask AI"));
        target.reset();
        const auto probeRunning = [&applications] {
            const QList<DesktopApplication> running = applications.running();
            return std::ranges::find(running, probeClass, &DesktopApplication::bundleID) != running.cend();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!probeRunning(), waitMs);
        const QList<AppModeRule> before = draft.draft().appModeRules;
        add->click();
        QCOMPARE(draft.draft().appModeRules, before);
        QVERIFY(add->isEnabled());
        QCOMPARE(modePicker->currentText(), QStringLiteral("Ask AI"));
    }
};

int main(int argc, char** argv)
{
    // The X server of the test run, never the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    AppRulesOnX11Test test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_AppRulesOnX11.moc"
