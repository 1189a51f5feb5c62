// The About page: the version of the build, Lumo's licence, and the notices of what is built into it, read
// from the copyright file that the package installs (the program carries the same file).
#include "SettingsWindow/Sections/AboutPage.h"
#include "SettingsWindow/Sections/LicenceNotices.h"

#include "RequiredChild.h"
#include "TestWait.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

class AboutPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A file shaped like the package's: a header, file paragraphs (one with its licence's text inline,
    // continued over lines with "." for an empty one), and a stand-alone licence paragraph. A licence's
    // paragraphs come out unwrapped, for the window to flow.
    void readsTheCopyrightFile()
    {
        const LicenceNotices notices = LicenceNotices::parse(
            QStringLiteral("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
                           "Upstream-Name: Lumo\n"
                           "Comment: a comment\n"
                           " over two lines\n"
                           "\n"
                           "Files: whisper.cpp/*\n"
                           "Copyright: 2023-2026 The ggml authors\n"
                           "License: MIT\n"
                           "\n"
                           "Files: *\n"
                           "Copyright: 2026 The Lumo developers\n"
                           "License: MIT\n"
                           "\n"
                           "Files: other/part/*\n"
                           "Copyright: 2020 Someone\n"
                           "License: Custom\n"
                           " First line.\n"
                           " .\n"
                           " Second paragraph.\n"
                           "\n"
                           "License: MIT\n"
                           " Permission is hereby\n"
                           " granted.\n"
                           " .\n"
                           " THE SOFTWARE IS PROVIDED \"AS IS\".\n"));
        QCOMPARE(notices.program().name, QStringLiteral("Lumo"));
        QCOMPARE(notices.program().copyright, QStringLiteral("2026 The Lumo developers"));
        QCOMPARE(notices.program().licence, QStringLiteral("MIT"));
        QCOMPARE(notices.program().licenceText,
                 QStringLiteral("Permission is hereby granted.\n\nTHE SOFTWARE IS PROVIDED \"AS IS\"."));
        QCOMPARE(notices.parts().size(), 2);
        QCOMPARE(notices.parts().at(0).name, QStringLiteral("whisper.cpp"));
        QCOMPARE(notices.parts().at(0).copyright, QStringLiteral("2023-2026 The ggml authors"));
        QCOMPARE(notices.parts().at(0).licenceText, notices.program().licenceText);
        QCOMPARE(notices.parts().at(1).name, QStringLiteral("other"));
        QCOMPARE(notices.parts().at(1).licence, QStringLiteral("Custom"));
        QCOMPARE(notices.parts().at(1).licenceText, QStringLiteral("First line.\n\nSecond paragraph."));
    }

    // The page shows the build's version, the MIT licence with its text, and whisper.cpp's notice, as the
    // package's copyright file has them.
    void showsVersionLicenceAndCredits()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
        AboutPage page;
        page.resize(600, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, TestWait::limitMs()));
        QCOMPARE(child<QLabel>(page, QStringLiteral("aboutVersion"))->text(), QStringLiteral("1.2.3"));
        QCOMPARE(child<QLabel>(page, QStringLiteral("aboutLicence"))->text(), QStringLiteral("MIT"));
        const QString ownText =
            child<QLabel>(page, QStringLiteral("aboutNotice.program.licenceText"))->text();
        QVERIFY(ownText.startsWith(QStringLiteral("Permission is hereby granted, free of charge")));
        QVERIFY(ownText.contains(QStringLiteral("THE SOFTWARE IS PROVIDED \"AS IS\"")));
        QVERIFY(child<QLabel>(page, QStringLiteral("aboutNotice.program.copyright"))
                    ->text()
                    .contains(QStringLiteral("The Lumo developers")));
        QCOMPARE(child<QLabel>(page, QStringLiteral("aboutNotice.whisper.cpp.copyright"))->text(),
                 QStringLiteral("Copyright 2023-2026 The ggml authors · MIT licence"));
        QCOMPARE(child<QLabel>(page, QStringLiteral("aboutNotice.whisper.cpp.licenceText"))->text(), ownText);
        QVERIFY(child<QLabel>(page, QStringLiteral("aboutMadeWith"))
                    ->text()
                    .contains(QString::fromLatin1(qVersion())));
    }
};

QTEST_MAIN(AboutPageTest)
#include "tst_AboutPage.moc"
