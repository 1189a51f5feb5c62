#include "AsyncTest.h"
#include "Backends/OnDevice/WhisperModelStore.h"
#include "Backends/WhisperKitBackend.h"
#include "CoarseTimerTrap.h"
#include "Foundation/FileError.h"
#include "HttpTestServer.h"
#include "TemporaryHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
QByteArray modelBytes(int size)
{
    QByteArray bytes = QByteArrayLiteral("lmgg");
    while (bytes.size() < size) {
        bytes.append(char(bytes.size() * 31 % 251));
    }
    return bytes;
}

WhisperModelFile pinned(const QByteArray& bytes)
{
    return WhisperModelFile{QStringLiteral("tiny"),
                            QStringLiteral("owner/models"),
                            QStringLiteral("ggml-tiny.bin"),
                            QStringLiteral("abc123"),
                            bytes.size(),
                            QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()};
}

const QString modelPath = QStringLiteral("/owner/models/resolve/abc123/ggml-tiny.bin");

struct Drained {
    QList<double> fractions;
    std::exception_ptr error;
};

Drained drain(const std::shared_ptr<ModelDownloadProgress>& progress, CancellationToken token = {})
{
    Drained result;
    for (;;) {
        auto next = awaitOutcome(progress->next(token));
        if (!next.succeeded()) {
            result.error = next.error;
            return result;
        }
        if (!*next.value) {
            return result;
        }
        result.fractions.append(**next.value);
    }
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}
} // namespace

class WhisperModelDownloadsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void downloadsVerifiesAndInstalls_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("redirect");
        const QByteArray bytes = modelBytes(300000);
        ScriptedResponse plain{200, {}, bytes};
        ScriptedResponse drip = plain;
        drip.dripBytes = 20000;
        drip.dripIntervalMs = 5;
        ScriptedResponse noLength = plain;
        noLength.omitContentLength = true;
        ScriptedResponse chunked = plain;
        chunked.chunked = true;
        QTest::newRow("plain") << plain << QString();
        QTest::newRow("redirected") << plain << "same host";
        // The hub hands its files over to a content network elsewhere.
        QTest::newRow("redirected to another host") << plain << "another host";
        QTest::newRow("slow drip") << drip << QString();
        QTest::newRow("no Content-Length") << noLength << QString();
        QTest::newRow("chunked") << chunked << QString();
    }

    void downloadsVerifiesAndInstalls()
    {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, redirect);
        QTemporaryDir base;
        HttpTestServer hub;
        HttpTestServer elsewhere;
        HttpTestServer& blobs = redirect == QLatin1String("another host") ? elsewhere : hub;
        const WhisperModelFile file = pinned(response.body);
        if (!redirect.isEmpty()) {
            hub.enqueue(
                ScriptedResponse{302, {{"Location", blobs.baseUrl().toString().toUtf8() + "/cdn/blob"}}, {}});
        }
        blobs.enqueue(response);

        const Drained result = drain(WhisperModelDownloads::start(file, base.path(), hub.baseUrl()));
        QVERIFY2(!result.error, qPrintable(describeError(result.error)));
        QCOMPARE(hub.requests().constFirst().path, modelPath);
        if (!redirect.isEmpty()) {
            QCOMPARE(blobs.requests().constLast().path, QStringLiteral("/cdn/blob"));
        }
        QVERIFY(result.fractions.size() >= 2);
        QCOMPARE(result.fractions.constLast(), 1.0);
        QCOMPARE(result.fractions.at(result.fractions.size() - 2),
                 1.0); // a final 1.0 even after the last byte's
        QVERIFY(std::is_sorted(result.fractions.cbegin(), result.fractions.cend()));
        QVERIFY(WhisperModelStore::isInstalled(base.path(), file));
        const QString folder = WhisperModelStore::modelFolder(base.path(), file.modelID);
        QCOMPARE(entries(folder),
                 (QStringList{QStringLiteral("ggml-tiny.bin"), QStringLiteral("manifest.json")}));
    }

    void failuresLeaveNothingBehind_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        QTest::addColumn<QString>("description");
        const QByteArray bytes = modelBytes(50000);
        QByteArray tampered = bytes;
        tampered[1000] = char(tampered[1000] ^ 1);
        QTest::newRow("404") << ScriptedResponse::json(404, "{\"error\":\"nope\"}")
                             << "The model download failed with HTTP status 404.";
        QTest::newRow("wrong hash")
            << ScriptedResponse{200, {}, tampered}
            << "The downloaded model does not match its pinned SHA-256 checksum; it was "
               "discarded.";
        QTest::newRow("too long")
            << ScriptedResponse{200, {}, bytes + "extra"}
            << "The downloaded model has 50005 bytes instead of 50000; it was discarded.";
        QTest::newRow("too short")
            << ScriptedResponse{200, {}, bytes.left(40000)}
            << "The downloaded model has 40000 bytes instead of 50000; it was discarded.";
        ScriptedResponse cut{200, {}, bytes};
        cut.closeMidBody = true;
        QTest::newRow("connection closed") << cut << QString();
    }

    void failuresLeaveNothingBehind()
    {
        QFETCH(ScriptedResponse, response);
        QFETCH(QString, description);
        QTemporaryDir base;
        HttpTestServer hub;
        hub.enqueue(response);
        const WhisperModelFile file = pinned(modelBytes(50000));

        const Drained result = drain(WhisperModelDownloads::start(file, base.path(), hub.baseUrl()));
        QVERIFY(result.error);
        if (!description.isEmpty()) {
            QCOMPARE(describeError(result.error), description);
        }
        QVERIFY(!WhisperModelStore::isInstalled(base.path(), file));
        QCOMPARE(entries(WhisperModelStore::modelFolder(base.path(), file.modelID)), QStringList());
    }

    // A stalled transfer fails at its limit, and never before: Qt's default timers may fire up to 5 % early.
    void stalledTransferFails_data()
    {
        QTest::addColumn<ScriptedResponse>("response");
        ScriptedResponse silent;
        silent.stall = true;
        // The headers and then nothing: the first piece of the body would come an hour later.
        ScriptedResponse stopped{200, {}, modelBytes(50000)};
        stopped.dripBytes = 1000;
        stopped.dripIntervalMs = 3600 * 1000;
        QTest::newRow("no answer") << silent;
        QTest::newRow("headers, then nothing") << stopped;
    }

    void stalledTransferFails()
    {
        QFETCH(ScriptedResponse, response);
        QTemporaryDir base;
        HttpTestServer hub;
        hub.enqueue(response);
        const WhisperModelFile file = pinned(modelBytes(50000));

        const QElapsedTimer clock = CoarseTimerTrap::startJustAfterAWholeSecond();
        const Drained result =
            drain(WhisperModelDownloads::start(file, base.path(), hub.baseUrl(), std::chrono::seconds(3)));
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(describeError(result.error),
                 QStringLiteral("The model download failed: nothing arrived from the server for 3 seconds"));
        QVERIFY2(elapsed >= 3000, qPrintable(QStringLiteral("a 3 s limit ended after %1 ms").arg(elapsed)));
        QVERIFY(!WhisperModelStore::isInstalled(base.path(), file));
        QCOMPARE(entries(WhisperModelStore::modelFolder(base.path(), file.modelID)), QStringList());
        QTRY_COMPARE(hub.openConnections(), 0); // the connection was given up, not left open
    }

    void twoCallersShareOneTransfer()
    {
        QTemporaryDir base;
        HttpTestServer hub;
        ScriptedResponse response{200, {}, modelBytes(200000)};
        response.dripBytes = 10000;
        response.dripIntervalMs = 5;
        hub.enqueue(response);
        const WhisperModelFile file = pinned(response.body);

        const auto first = WhisperModelDownloads::start(file, base.path(), hub.baseUrl());
        const auto second = WhisperModelDownloads::start(file, base.path(), hub.baseUrl());
        const Drained one = drain(first);
        const Drained two = drain(second);
        QVERIFY(!one.error && !two.error);
        QCOMPARE(one.fractions.constLast(), 1.0);
        QCOMPARE(two.fractions.constLast(), 1.0);
        QCOMPARE(hub.requests().size(), 1);
        QVERIFY(WhisperModelStore::isInstalled(base.path(), file));
    }

    void cancellingTheLastListenerAbortsTheTransfer()
    {
        QTemporaryDir base;
        HttpTestServer hub;
        ScriptedResponse response{200, {}, modelBytes(400000)};
        response.dripBytes = 1000;
        response.dripIntervalMs = 20;
        hub.enqueue(response);
        const WhisperModelFile file = pinned(response.body);
        const QString folder = WhisperModelStore::modelFolder(base.path(), file.modelID);

        auto watcher = WhisperModelDownloads::start(file, base.path(), hub.baseUrl());
        auto listener = WhisperModelDownloads::start(file, base.path(), hub.baseUrl());
        QVERIFY(hub.waitForRequests(1));
        QTRY_COMPARE(entries(folder).size(), 1); // the partial file
        watcher.reset();                         // one listener leaves; the transfer goes on for the other

        CancellationToken token;
        QTimer::singleShot(100, [token] { token.cancel(); });
        const Drained result = drain(listener, token);
        QVERIFY(!result.error); // the stream ends normally
        QVERIFY(result.fractions.isEmpty() || result.fractions.constLast() < 1.0);
        QCOMPARE(entries(folder), QStringList());
        QVERIFY(!WhisperModelStore::isInstalled(base.path(), file));

        // The abandoned transfer is gone: the next download starts afresh.
        hub.enqueue(ScriptedResponse{200, {}, response.body});
        const Drained again = drain(WhisperModelDownloads::start(file, base.path(), hub.baseUrl()));
        QVERIFY(!again.error);
        QCOMPARE(hub.requests().size(), 2);
        QVERIFY(WhisperModelStore::isInstalled(base.path(), file));
    }

    void presenceTest_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("installed");
        QTest::newRow("complete") << QString() << true;
        QTest::newRow("no manifest") << "manifest" << false;
        QTest::newRow("other revision in manifest") << "revision" << false;
        QTest::newRow("wrong size") << "size" << false;
        QTest::newRow("not a ggml file") << "magic" << false;
        QTest::newRow("no model file") << "file" << false;
    }

    void presenceTest()
    {
        QFETCH(QString, damage);
        QFETCH(bool, installed);
        QTemporaryDir base;
        const QByteArray bytes = modelBytes(1000);
        const WhisperModelFile file = pinned(bytes);
        QDir().mkpath(WhisperModelStore::modelFolder(base.path(), file.modelID));
        QFile model(WhisperModelStore::modelFilePath(base.path(), file));
        QVERIFY(model.open(QIODevice::WriteOnly));
        model.write(damage == QStringLiteral("magic")  ? QByteArray(1000, 'x')
                    : damage == QStringLiteral("size") ? bytes + "x"
                                                       : bytes);
        model.close();
        WhisperModelFile recorded = file;
        if (damage == QStringLiteral("revision")) {
            recorded.revision = QStringLiteral("def456");
        }
        WhisperModelStore::writeManifest(base.path(), recorded);
        if (damage == QStringLiteral("manifest")) {
            QFile::remove(WhisperModelStore::manifestPath(base.path(), file.modelID));
        }
        if (damage == QStringLiteral("file")) {
            QFile::remove(model.fileName());
        }
        QCOMPARE(WhisperModelStore::isInstalled(base.path(), file), installed);
    }

    void publicOperationsUseTheCatalogAndTheHubEndpoint()
    {
        TemporaryHome home;
        QCOMPARE(WhisperKitBackend::availableModelIDs(),
                 (QStringList{QStringLiteral("large-v3-v20240930_turbo"), QStringLiteral("small")}));
        QCOMPARE(WhisperKitBackend::downloadBaseURL().toLocalFile(),
                 home.path() + QStringLiteral("/.local/share/lumo/models/whisperkit"));
        QVERIFY(!WhisperKitBackend::isModelDownloaded(QStringLiteral("small")));

        // A file of the pinned size (sparse) with the ggml magic and a manifest counts as downloaded.
        const WhisperModelFile small = *WhisperModelCatalog::file(QStringLiteral("small"));
        const QString base = WhisperKitBackend::downloadBaseURL().toLocalFile();
        QDir().mkpath(WhisperModelStore::modelFolder(base, small.modelID));
        QFile model(WhisperModelStore::modelFilePath(base, small));
        QVERIFY(model.open(QIODevice::WriteOnly));
        model.write("lmgg");
        QVERIFY(model.resize(small.byteSize));
        model.close();
        WhisperModelStore::writeManifest(base, small);
        QVERIFY(WhisperKitBackend::isModelDownloaded(QStringLiteral("small")));
        QVERIFY(!WhisperKitBackend::isModelDownloaded(QStringLiteral("large-v3-v20240930_turbo")));

        HttpTestServer hub;
        hub.setDefaultResponse(ScriptedResponse::json(404, "{}"));
        qputenv("HF_ENDPOINT", hub.baseUrl().toString().toUtf8());
        const Drained result =
            drain(WhisperKitBackend::downloadModel(QStringLiteral("large-v3-v20240930_626MB")));
        qunsetenv("HF_ENDPOINT");
        QCOMPARE(describeError(result.error),
                 QStringLiteral("The model download failed with HTTP status 404."));
        QCOMPARE(hub.requests().constFirst().path,
                 QStringLiteral("/ggerganov/whisper.cpp/resolve/5359861c739e955e79d9a303bcbc70fb988958b1/"
                                "ggml-large-v3-turbo-q5_0.bin"));

        const Drained unknown = drain(WhisperKitBackend::downloadModel(QStringLiteral("medium")));
        QCOMPARE(describeError(unknown.error), QStringLiteral("Unknown on-device model 'medium'."));
    }
};

QTEST_GUILESS_MAIN(WhisperModelDownloadsTest)
#include "tst_WhisperModelDownloads.moc"
