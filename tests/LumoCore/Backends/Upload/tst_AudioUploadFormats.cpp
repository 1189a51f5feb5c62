#include "AsyncTest.h"
#include "Backends/Upload/MimeType.h"
#include "Backends/Upload/MultipartFormBody.h"
#include "Backends/Upload/PCM16WAV.h"
#include "Backends/Upload/TemporaryAudioFile.h"
#include "Foundation/FileError.h"
#include "Platform/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {
quint32 u32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

quint16 u16(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Owner, group and other bits only (Qt adds the "user" bits of whoever asks).
QFile::Permissions modeOf(const QString& path)
{
    return QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

QByteArray finishWith(MultipartFormBody& builder, const QString& fileName, const QByteArray& fileBytes)
{
    return builder.finish(fileName, QStringLiteral("audio/wav"), fileBytes.size(),
                          [&fileBytes](char* destination, qsizetype size) {
                              std::copy_n(fileBytes.constData(), size, destination);
                          });
}

QStringList temporaryAudioFiles()
{
    return QDir(PrivateTempFolder::path()).entryList({QStringLiteral("lumo-*")}, QDir::Files);
}
} // namespace

class AudioUploadFormatsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wavHeaderLayout_data()
    {
        QTest::addColumn<int>("sampleBytes");
        QTest::addColumn<int>("sampleRate");
        QTest::newRow("one second at 16 kHz") << 32000 << 16000;
        QTest::newRow("three bytes, no pad byte") << 3 << 16000;
        QTest::newRow("empty at 24 kHz") << 0 << 24000;
    }
    void wavHeaderLayout()
    {
        QFETCH(int, sampleBytes);
        QFETCH(int, sampleRate);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.wav"));
        QByteArray samples(sampleBytes, Qt::Uninitialized);
        for (int i = 0; i < sampleBytes; ++i) {
            samples[i] = char(i * 7);
        }
        PCM16WAV::write(samples, sampleRate, path);

        const QByteArray file = readFile(path);
        QCOMPARE(file.size(), 44 + sampleBytes);
        QCOMPARE(file.left(4), QByteArray("RIFF"));
        QCOMPARE(u32(file, 4), quint32(36 + sampleBytes));
        QCOMPARE(file.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(u32(file, 16), 16u);
        QCOMPARE(u16(file, 20), quint16(1));
        QCOMPARE(u16(file, 22), quint16(1));
        QCOMPARE(u32(file, 24), quint32(sampleRate));
        QCOMPARE(u32(file, 28), quint32(2 * sampleRate));
        QCOMPARE(u16(file, 32), quint16(2));
        QCOMPARE(u16(file, 34), quint16(16));
        QCOMPARE(file.mid(36, 4), QByteArray("data"));
        QCOMPARE(u32(file, 40), quint32(sampleBytes));
        QCOMPARE(file.mid(44), samples);
        QCOMPARE(modeOf(path), QFile::ReadOwner | QFile::WriteOwner);
    }

    void wavWriterReplacesAnExistingFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.wav"));
        PCM16WAV::write(QByteArray(1000, 'a'), 16000, path);
        PCM16WAV::write(QByteArray(2, 'b'), 16000, path);
        QCOMPARE(readFile(path).size(), 46);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("out.wav")});
    }

    void wavLimits_data()
    {
        QTest::addColumn<qint64>("dataSize");
        QTest::addColumn<qint64>("sampleRate");
        QTest::addColumn<bool>("fits");
        QTest::newRow("largest rate") << qint64(0) << qint64(2147483647) << true;
        QTest::newRow("rate whose double overflows") << qint64(0) << qint64(2147483648) << false;
        QTest::newRow("largest data") << qint64(4294967259) << qint64(16000) << true;
        QTest::newRow("one byte more") << qint64(4294967260) << qint64(16000) << false;
        QTest::newRow("negative rate") << qint64(0) << qint64(-1) << false;
    }
    void wavLimits()
    {
        QFETCH(qint64, dataSize);
        QFETCH(qint64, sampleRate);
        QFETCH(bool, fits);
        QCOMPARE(PCM16WAV::fits(dataSize, sampleRate), fits);
    }

    void unwritableWavFailsWithTheFileError()
    {
        QTemporaryDir dir;
        const QString rateTooHigh = dir.filePath(QStringLiteral("rate.wav"));
        QVERIFY_THROWS_EXCEPTION(FileError, PCM16WAV::write(QByteArray(2, 0), qint64(1) << 31, rateTooHigh));
        QVERIFY(!QFile::exists(rateTooHigh));
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 PCM16WAV::write(QByteArray(2, 0), 16000, dir.filePath("missing/x.wav")));
    }

    void temporaryFilesAreNamedPrivateAndRemoved()
    {
        QString path;
        {
            const TemporaryAudioFile file =
                TemporaryAudioFile::write(QStringLiteral("lumo-groq-"), "ab", 16000);
            path = file.path();
            QVERIFY(QFile::exists(path));
            QCOMPARE(QFileInfo(path).absolutePath(), QFileInfo(PrivateTempFolder::path()).absoluteFilePath());
            QVERIFY(QRegularExpression(
                        QStringLiteral("^lumo-groq-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-"
                                       "[0-9A-F]{12}\\.wav$"))
                        .match(QFileInfo(path).fileName())
                        .hasMatch());
            QCOMPARE(modeOf(path), QFile::ReadOwner | QFile::WriteOwner);
            QCOMPARE(modeOf(PrivateTempFolder::path()),
                     QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QCOMPARE(file.url(), QUrl::fromLocalFile(path));
        }
        QVERIFY(!QFile::exists(path));
    }

    void drainingKeepsEveryByteInOrder()
    {
        const auto stream = PcmChunkChannel::create();
        stream->push("\x01\x02");
        stream->push("\x03");
        stream->finish();
        const auto outcome = awaitOutcome(materializePCM16WAV(stream, 16000, QStringLiteral("lumo-openai-")));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        const std::optional<MaterializedAudio>& audio = *outcome.value;
        QVERIFY(audio);
        QCOMPARE(audio->durationSeconds, 1.0 / 16000.0);
        const QByteArray file = readFile(audio->file.path());
        QCOMPARE(u32(file, 40), 3u);
        QCOMPARE(file.mid(44), QByteArray("\x01\x02\x03"));
    }

    void anEmptyStreamWritesNothing()
    {
        const QStringList before = temporaryAudioFiles();
        const auto stream = PcmChunkChannel::create();
        stream->finish();
        const auto outcome = awaitOutcome(materializePCM16WAV(stream, 16000, QStringLiteral("lumo-openai-")));
        QVERIFY(outcome.succeeded());
        QVERIFY(!outcome.value->has_value());
        QCOMPARE(temporaryAudioFiles(), before);
    }

    void contentTypeByExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("contentType");
        QTest::newRow("wav") << "/a/b.wav"
                             << "audio/wav";
        QTest::newRow("WAV") << "/a/b.WAV"
                             << "audio/wav";
        QTest::newRow("Mp3") << "/a/b.Mp3"
                             << "audio/mpeg";
        QTest::newRow("m4a") << "/a/b.m4a"
                             << "audio/mp4";
        QTest::newRow("aac") << "/a/b.aac"
                             << "audio/aac";
        QTest::newRow("flac") << "/a/b.flac"
                              << "audio/flac";
        QTest::newRow("ogg") << "/a/b.ogg"
                             << "audio/ogg";
        QTest::newRow("opus") << "/a/b.opus"
                              << "audio/ogg";
        QTest::newRow("webm") << "/a/b.webm"
                              << "audio/webm";
        QTest::newRow("mp4") << "/a/b.mp4"
                             << "video/mp4";
        QTest::newRow("mov") << "/a/b.mov"
                             << "video/quicktime";
        QTest::newRow("unknown") << "/a/b.txt"
                                 << "application/octet-stream";
        QTest::newRow("no extension") << "/a/wav"
                                      << "application/octet-stream";
        QTest::newRow("extension of the folder only") << "/a.wav/b"
                                                      << "application/octet-stream";
    }
    void contentTypeByExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, contentType);
        QCOMPARE(MimeType::infer(QUrl::fromLocalFile(path)), contentType);
    }

    void multipartBodyByteForByte()
    {
        MultipartFormBody builder;
        const QByteArray boundary = builder.boundary();
        QVERIFY(QRegularExpression(QStringLiteral("^----lumo-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"))
                    .match(QString::fromLatin1(boundary))
                    .hasMatch());
        QCOMPARE(builder.contentType(), "multipart/form-data; boundary=" + boundary);
        builder.addField(QStringLiteral("model"), QStringLiteral("m"));
        builder.addField(QStringLiteral("language"), QStringLiteral("da"));
        const QByteArray fileBytes("RIFF\0\r\n--x", 10);
        const QByteArray body = finishWith(builder, QStringLiteral("a.wav"), fileBytes);

        const QByteArray expected = "--" + boundary +
                                    "\r\n"
                                    "Content-Disposition: form-data; name=\"model\"\r\n"
                                    "\r\n"
                                    "m\r\n"
                                    "--" +
                                    boundary +
                                    "\r\n"
                                    "Content-Disposition: form-data; name=\"language\"\r\n"
                                    "\r\n"
                                    "da\r\n"
                                    "--" +
                                    boundary +
                                    "\r\n"
                                    "Content-Disposition: form-data; name=\"file\"; filename=\"a.wav\"\r\n"
                                    "Content-Type: audio/wav\r\n"
                                    "\r\n" +
                                    fileBytes + "\r\n--" + boundary + "--\r\n";
        QCOMPARE(body, expected);
        QVERIFY(MultipartFormBody().boundary() != boundary);
    }

    void aFinishedBodysMemoryCarriesTheNextBody()
    {
        // A recording's body is megabytes: the next upload writes over the memory of one whose request is
        // over instead of faulting fresh memory in page by page.
        const QByteArray second(200 * 1024, 'b');
        MultipartFormBody builder;
        QByteArray body = finishWith(builder, QStringLiteral("a.wav"), QByteArray(256 * 1024, 'a'));
        const char* memory = body.constData();
        const qsizetype size = body.size();
        body = QByteArray();
        // Memory handed out meanwhile does not take the body's place.
        const QByteArray other(size, Qt::Uninitialized);
        MultipartFormBody next;
        const QByteArray reused = finishWith(next, QStringLiteral("b.wav"), second);
        QCOMPARE(quintptr(reused.constData()), quintptr(memory));
        QVERIFY(reused.endsWith("filename=\"b.wav\"\r\nContent-Type: audio/wav\r\n\r\n" + second + "\r\n--" +
                                next.boundary() + "--\r\n"));
        QVERIFY(!reused.contains(QByteArray(1024, 'a')));
        QVERIFY(other.constData() != memory);
    }

    void aBodyStillHeldIsNeverWrittenOver()
    {
        MultipartFormBody builder;
        const QByteArray first = finishWith(builder, QStringLiteral("a.wav"), QByteArray(256 * 1024, 'a'));
        const QByteArray firstBytes(first.constData(), first.size());
        MultipartFormBody next;
        const QByteArray second = finishWith(next, QStringLiteral("b.wav"), QByteArray(256 * 1024, 'b'));
        QCOMPARE(first, firstBytes);
        QVERIFY(second.constData() != first.constData());
        QVERIFY(second.contains(QByteArray(256 * 1024, 'b')));
    }

    void fileNamesCannotBreakTheBody_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("quote") << QStringLiteral("a\"b.wav") << QByteArray("a%22b.wav");
        QTest::newRow("line breaks") << QStringLiteral("a\r\nContent-Type: x.wav")
                                     << QByteArray("a%0D%0AContent-Type: x.wav");
        QTest::newRow("non-ASCII as UTF-8") << QStringLiteral("ø.wav") << QByteArray("\xc3\xb8.wav");
    }
    void fileNamesCannotBreakTheBody()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, written);
        MultipartFormBody builder;
        const QByteArray body = finishWith(builder, fileName, "x");
        QVERIFY(body.contains("; filename=\"" + written + "\"\r\nContent-Type: audio/wav\r\n\r\nx\r\n"));
    }
};

QTEST_GUILESS_MAIN(AudioUploadFormatsTest)
#include "tst_AudioUploadFormats.moc"
