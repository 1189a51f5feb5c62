// lumo-test-resource: lumo-instance
// lumo-test-resource: keyboard
// lumo-test-resource: clipboard
// lumo-test-resource: former-keyring
// The real application's dashboard on the test's X display: a dictation in the history is reinserted from
// its row, and the text lands in the application the user goes back to (the test target), not in the
// dashboard. The row and its button are found through the accessibility bus and clicked with the pointer,
// as a user would.
#include "AccessibleWidgets.h"
#include "AsyncTest.h"
#include "LumoProcess.h"
#include "TargetApplication.h"
#include "TemporaryHome.h"
#include "X11Windows.h"
#include "Xdotool.h"

#include "DictationHistory/DictationHistoryStore.h"
#include "Settings/LumoDefaultsKeys.h"

#include "Platform/UserDefaults.h"

#include <QTest>

namespace {
constexpr int limitMs = 60000;
const QString application = QStringLiteral("lumo");
const QString raw = QStringLiteral("please reinsert me");
const QString cleaned = QStringLiteral("Please reinsert me.");

bool pointAt(const QRect& rect)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(rect.center().x()),
                    QString::number(rect.center().y())});
}
} // namespace

class DashboardHistoryOnX11Test : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<LumoProcess> m_lumo;
    X11Windows m_windows;

    std::optional<QRect> showing(const QString& name)
    {
        std::optional<QRect> found;
        // Not showing within the limit answers no rectangle, which the caller checks.
        static_cast<void>(QTest::qWaitFor(
            [&] { return (found = AccessibleWidgets::showing(application, name)).has_value(); }, limitMs));
        return found;
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        qputenv("GROQ_API_KEY", "gsk_dashboard-history-key-0123456789");
        // Lumo tells the accessibility bus about its widgets, so the test can find the row.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
    }

    void cleanup()
    {
        if (m_lumo) {
            QVERIFY(m_lumo->terminate());
            m_lumo.reset();
        }
        qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
        m_home.reset();
    }

    void reinsertLandsInTheApplicationTheUserGoesBackTo()
    {
        const DictationHistoryStore store(DictationHistoryStore::defaultFilePath(), 200);
        QVERIFY(awaitOutcome(store.add(raw, cleaned, QStringLiteral("groq"), QStringLiteral("Clean text"),
                                       QStringLiteral("LumoTestTarget"), std::nullopt, std::nullopt, 2.0, 1.0,
                                       DictationInsertionStatus::inserted))
                    .succeeded());
        TargetApplication target;
        QVERIFY(target.start());

        // Without a tray, Lumo opens its main window at start: the dashboard, with the history.
        m_lumo = std::make_unique<LumoProcess>(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(m_lumo->start());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History loaded. itemCount=1")));
        QList<quint32> windows;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !(windows = m_windows.viewableWindows(application, QStringLiteral("Lumo"))).isEmpty();
            },
            limitMs));
        const QString window = QString::number(windows.constFirst());
        // Tall enough for the whole column, history included.
        QVERIFY(
            xdotool({QStringLiteral("windowsize"), window, QStringLiteral("860"), QStringLiteral("1040")}));
        QVERIFY(xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window}));

        const std::optional<QRect> row = showing(cleaned);
        QVERIFY(row);
        QVERIFY(pointAt(*row));
        const std::optional<QRect> reinsert = showing(QStringLiteral("Reinsert"));
        QVERIFY(reinsert);
        QVERIFY(pointAt(*reinsert));
        QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
        // Nothing is pasted while the dashboard has the keyboard.
        QTest::qWait(500);
        QCOMPARE(target.text(), QString());

        QVERIFY(target.activate());
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), cleaned, limitMs);
    }
};

QTEST_MAIN(DashboardHistoryOnX11Test)
#include "tst_DashboardHistoryOnX11.moc"
