#include "Platform/PasteChord.h"

#include <QTest>

class PasteChordTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void terminalsPasteWithShift_data()
    {
        QTest::addColumn<QString>("application");
        QTest::addColumn<PasteChord>("chord");
        // Stock xterm and rxvt paste only the primary selection, with Shift+Insert.
        QTest::newRow("xterm's class") << "XTerm" << PasteChord::shiftInsert;
        QTest::newRow("uxterm's class") << "UXTerm" << PasteChord::shiftInsert;
        QTest::newRow("urxvt's class") << "URxvt" << PasteChord::shiftInsert;
        QTest::newRow("GNOME Terminal's class") << "Gnome-terminal" << PasteChord::controlShiftV;
        // The same programs name themselves differently as Wayland clients.
        QTest::newRow("GNOME Terminal's app_id") << "org.gnome.Terminal" << PasteChord::controlShiftV;
        QTest::newRow("Konsole's app_id") << "org.kde.konsole" << PasteChord::controlShiftV;
        QTest::newRow("foot") << "foot" << PasteChord::controlShiftV;
        QTest::newRow("Alacritty") << "Alacritty" << PasteChord::controlShiftV;
        QTest::newRow("an editor") << "org.gnome.TextEditor" << PasteChord::controlV;
        QTest::newRow("unknown application") << "" << PasteChord::controlV;
    }

    void terminalsPasteWithShift()
    {
        QFETCH(QString, application);
        QFETCH(PasteChord, chord);
        QCOMPARE(pasteChordForWindowClass(application), chord);
    }
};

QTEST_GUILESS_MAIN(PasteChordTest)
#include "tst_PasteChord.moc"
