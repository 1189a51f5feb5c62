// lumo-test-resource: keyboard
// The desktop's applications on the test's X server: the frontmost one by its window class and desktop entry
// name, and the running ones from the window manager's client list.
#include "Platform/X11/X11DesktopApplications.h"

#include "TargetApplication.h"
#include "TemporaryHome.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

namespace {
constexpr int waitMs = 30'000;

// "bundle id | name | this process", for readable comparisons.
QString describe(const std::optional<DesktopApplication>& application)
{
    return application
               ? QStringLiteral("%1 | %2 | %3")
                     .arg(application->bundleID, application->name,
                          application->isThisProcess ? QStringLiteral("ours") : QStringLiteral("theirs"))
               : QStringLiteral("none");
}

QStringList bundleIDs(const QList<DesktopApplication>& applications)
{
    QStringList ids;
    for (const DesktopApplication& application : applications) {
        ids.append(application.bundleID);
    }
    return ids;
}
} // namespace

class DesktopApplicationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void frontmost_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("name");
        QTest::newRow("desktop entry by StartupWMClass") << "LumoProbeEditor"
                                                         << "Probe Editor";
        QTest::newRow("desktop entry by file name") << "lumo-probe-notes"
                                                    << "Probe Notes";
        QTest::newRow("no desktop entry") << "LumoProbeUnknown"
                                          << "LumoProbeUnknown";
    }

    void frontmost()
    {
        QFETCH(QString, windowClass);
        QFETCH(QString, name);
        TemporaryHome home;
        home.writeFile(QStringLiteral(".local/share/applications/org.example.ProbeEditor.desktop"),
                       "[Desktop Entry]\nType=Application\nName=Probe Editor\nExec=probe\n"
                       "StartupWMClass=LumoProbeEditor\n");
        home.writeFile(QStringLiteral(".local/share/applications/Lumo-Probe-Notes.desktop"),
                       "[Desktop Entry]\nType=Application\nName=Probe Notes\nExec=notes\n");
        TargetApplication target({windowClass});
        QVERIFY(target.start());

        X11DesktopApplications applications;
        QTRY_COMPARE_WITH_TIMEOUT(describe(applications.frontmost()),
                                  describe(DesktopApplication{windowClass, name, false}), waitMs);
    }

    void ownWindowIsMarked()
    {
        QWidget window;
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, waitMs));
        X11DesktopApplications applications;
        QTRY_VERIFY_WITH_TIMEOUT(applications.frontmost() && applications.frontmost()->isThisProcess, waitMs);
    }

    // One entry per application however many windows it has, oldest first.
    void running()
    {
        TargetApplication first({QStringLiteral("LumoProbeFirst")});
        QVERIFY(first.start());
        TargetApplication second({QStringLiteral("LumoProbeSecond")});
        QVERIFY(second.start());
        TargetApplication secondAgain({QStringLiteral("LumoProbeSecond")});
        QVERIFY(secondAgain.start());

        X11DesktopApplications applications;
        const QStringList ids = bundleIDs(applications.running());
        QCOMPARE(ids.count(QStringLiteral("LumoProbeFirst")), 1);
        QCOMPARE(ids.count(QStringLiteral("LumoProbeSecond")), 1);
        QVERIFY(ids.indexOf(QStringLiteral("LumoProbeFirst")) <
                ids.indexOf(QStringLiteral("LumoProbeSecond")));
        for (const DesktopApplication& application : applications.running()) {
            QVERIFY(!application.isThisProcess);
        }
    }
};

int main(int argc, char** argv)
{
    // The X server of the test run, never the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    DesktopApplicationsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_DesktopApplications.moc"
