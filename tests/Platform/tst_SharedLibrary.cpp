// Libraries opened on first use: a library that is installed hands out its functions; a missing library or
// function is logged once and leaves the feature on its failure path instead of ending the process.
#include "Platform/SharedLibrary.h"

#include <QRegularExpression>
#include <QTest>

class SharedLibraryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolve_data()
    {
        QTest::addColumn<QByteArray>("soname");
        QTest::addColumn<QByteArray>("function");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<bool>("resolved");
        QTest::addColumn<QString>("warning");

        QTest::newRow("installed") << QByteArray("libcanberra.so.0") << QByteArray("ca_context_create")
                                   << true << true << QString();
        // What libsecret pulls in is searched too: the keyring's GIO calls are found through it.
        QTest::newRow("function of a library it pulls in")
            << QByteArray("libsecret-1.so.0") << QByteArray("g_cancellable_new") << true << true << QString();
        QTest::newRow("missing function")
            << QByteArray("libsoxr.so.0") << QByteArray("soxr_no_such_function") << true << false
            << QStringLiteral("^libsoxr.so.0 has no function soxr_no_such_function .*: tests unavailable$");
        QTest::newRow("missing library")
            << QByteArray("liblumo-not-installed.so.7") << QByteArray("anything") << false << false
            << QStringLiteral("^Cannot load liblumo-not-installed.so.7 .*: tests unavailable$");
    }

    void resolve()
    {
        QFETCH(QByteArray, soname);
        QFETCH(QByteArray, function);
        QFETCH(bool, loaded);
        QFETCH(bool, resolved);
        QFETCH(QString, warning);

        if (!warning.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        }
        SharedLibrary library(soname.constData(), "tests");
        QCOMPARE(library.isLoaded(), loaded);
        void (*address)() = nullptr;
        QCOMPARE(library.resolve(address, function.constData()), resolved);
        QCOMPARE(address != nullptr, resolved);
    }
};

QTEST_GUILESS_MAIN(SharedLibraryTest)
#include "tst_SharedLibrary.moc"
