#include "Platform/DesktopSession.h"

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
};

QTEST_GUILESS_MAIN(DesktopSessionTest)
#include "tst_DesktopSession.moc"
