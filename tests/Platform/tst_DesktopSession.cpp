#include "Platform/DesktopSession.h"
#include "Platform/Wayland/WaylandCompositor.h"

#include <QTest>

class DesktopSessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void picksTheSessionsDesktop_data()
    {
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("display");
        QTest::addColumn<DesktopSession>("expected");

        QTest::newRow("X11 only") << "x11"
                                  << ""
                                  << ":0" << DesktopSession::x11;
        QTest::newRow("Wayland with Xwayland") << "wayland"
                                               << "wayland-0"
                                               << ":0" << DesktopSession::wayland;
        QTest::newRow("Wayland without Xwayland") << "wayland"
                                                  << "wayland-0"
                                                  << "" << DesktopSession::wayland;
        QTest::newRow("neither") << ""
                                 << ""
                                 << "" << DesktopSession::none;
        // Its Xwayland display must not be taken for an X11 session.
        QTest::newRow("Wayland session whose compositor is out of reach") << "wayland"
                                                                          << ""
                                                                          << ":0" << DesktopSession::none;
        // A compositor started inside an X11 session for testing does not make the session a Wayland one.
        QTest::newRow("X11 session with a nested compositor") << "x11"
                                                              << "wayland-1"
                                                              << ":0" << DesktopSession::x11;
        QTest::newRow("X11 session without its display") << "x11"
                                                         << ""
                                                         << "" << DesktopSession::none;
        QTest::newRow("undeclared, both displays") << ""
                                                   << "wayland-0"
                                                   << ":0" << DesktopSession::wayland;
        QTest::newRow("undeclared, X display only") << "tty"
                                                    << ""
                                                    << ":10" << DesktopSession::x11;
        QTest::newRow("declared in capitals") << "Wayland"
                                              << "wayland-0"
                                              << ":0" << DesktopSession::wayland;
    }

    void picksTheSessionsDesktop()
    {
        QFETCH(QString, sessionType);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, display);
        QFETCH(DesktopSession, expected);
        QCOMPARE(desktopSessionOf({sessionType, waylandDisplay, display}), expected);
    }

    // What Lumo says before it ends when its session's display is not there: the display it would run on,
    // never the other one (a Wayland session's Xwayland display may well answer while its compositor does
    // not). Only the session's own display is asked.
    void saysWhichDisplayIsMissing_data()
    {
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<QString>("waylandDisplay");
        QTest::addColumn<QString>("display");
        QTest::addColumn<bool>("x11Answers");
        QTest::addColumn<bool>("waylandAnswers");
        QTest::addColumn<QString>("missing");

        const QString needs = QStringLiteral("Lumo needs an X11 or Wayland session, and ");
        QTest::newRow("X11, answers") << "x11"
                                      << ""
                                      << ":0" << true << false << QString();
        QTest::newRow("X11, out of reach")
            << "x11"
            << ""
            << ":0" << false << false << needs + "the X display :0 cannot be reached.";
        QTest::newRow("Wayland with Xwayland, answers") << "wayland"
                                                        << "wayland-0"
                                                        << ":0" << false << true << QString();
        QTest::newRow("Wayland with Xwayland, compositor out of reach")
            << "wayland"
            << "wayland-0"
            << ":0" << true << false << needs + "the Wayland display wayland-0 cannot be reached.";
        QTest::newRow("Wayland without Xwayland, out of reach")
            << "wayland"
            << "wayland-0"
            << "" << false << false << needs + "the Wayland display wayland-0 cannot be reached.";
        QTest::newRow("undeclared, both displays, compositor out of reach")
            << ""
            << "wayland-1"
            << ":0" << true << false << needs + "the Wayland display wayland-1 cannot be reached.";
        QTest::newRow("Wayland session without its display")
            << "wayland"
            << ""
            << ":0" << true << true
            << needs + "this Wayland session does not name its display (WAYLAND_DISPLAY is not set).";
        QTest::newRow("X11 session without its display")
            << "x11"
            << "wayland-1"
            << "" << true << true
            << needs + "this X11 session does not name its display (DISPLAY is not set).";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "" << true << true
                                 << needs + "neither DISPLAY nor WAYLAND_DISPLAY is set.";
    }

    void saysWhichDisplayIsMissing()
    {
        QFETCH(QString, sessionType);
        QFETCH(QString, waylandDisplay);
        QFETCH(QString, display);
        QFETCH(bool, x11Answers);
        QFETCH(bool, waylandAnswers);
        QFETCH(QString, missing);
        const DesktopSessionEnvironment environment{sessionType, waylandDisplay, display};
        const DesktopSession session = desktopSessionOf(environment);
        QStringList asked;
        const DisplayReach reach{[&] {
                                     asked << QStringLiteral("x11");
                                     return x11Answers;
                                 },
                                 [&] {
                                     asked << QStringLiteral("wayland");
                                     return waylandAnswers;
                                 }};
        QCOMPARE(missingDisplay(environment, reach).value_or(QString()), missing);
        const QStringList expectedAsked = session == DesktopSession::x11 ? QStringList{QStringLiteral("x11")}
                                          : session == DesktopSession::wayland
                                              ? QStringList{QStringLiteral("wayland")}
                                              : QStringList();
        QCOMPARE(asked, expectedAsked);
    }

    // The compositor tells which interface knows its windows and whether its bindings see a key's release.
    void namesTheCompositor_data()
    {
        QTest::addColumn<QString>("swaySocket");
        QTest::addColumn<QString>("hyprlandInstance");
        QTest::addColumn<QString>("currentDesktop");
        QTest::addColumn<WaylandCompositor>("expected");
        QTest::addColumn<bool>("pressAndRelease");

        QTest::newRow("sway") << "/run/user/1000/sway-ipc.1000.42.sock"
                              << ""
                              << "sway" << WaylandCompositor::sway << true;
        QTest::newRow("Hyprland") << ""
                                  << "v0.45_1700000000_abcd"
                                  << "Hyprland" << WaylandCompositor::hyprland << true;
        QTest::newRow("KDE Plasma") << ""
                                    << ""
                                    << "KDE" << WaylandCompositor::kwin << false;
        QTest::newRow("KDE among others, lower case") << ""
                                                      << ""
                                                      << "X-Custom:kde" << WaylandCompositor::kwin << false;
        QTest::newRow("GNOME") << ""
                               << ""
                               << "ubuntu:GNOME" << WaylandCompositor::other << false;
        QTest::newRow("unnamed") << ""
                                 << ""
                                 << "" << WaylandCompositor::other << false;
        // A name that merely contains the word is another desktop.
        QTest::newRow("not KDE") << ""
                                 << ""
                                 << "KDEish" << WaylandCompositor::other << false;
    }

    void namesTheCompositor()
    {
        QFETCH(QString, swaySocket);
        QFETCH(QString, hyprlandInstance);
        QFETCH(QString, currentDesktop);
        QFETCH(WaylandCompositor, expected);
        QFETCH(bool, pressAndRelease);
        const WaylandCompositor compositor =
            waylandCompositorOf({swaySocket, hyprlandInstance, currentDesktop});
        QCOMPARE(compositor, expected);
        QCOMPARE(bindsPressAndRelease(compositor), pressAndRelease);
    }
};

QTEST_GUILESS_MAIN(DesktopSessionTest)
#include "tst_DesktopSession.moc"
