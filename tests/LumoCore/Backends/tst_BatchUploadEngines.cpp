#include "AnswerLimits.h"
#include "AnswerTooLargeError.h"
#include "AsyncTest.h"
#include "Backends/GroqWhisperBackend.h"
#include "Backends/OpenAIAudioTranscriptionBackend.h"
#include "Backends/ScribeV2Backend.h"
#include "FinishedStream.h"
#include "Foundation/FileError.h"
#include "Foundation/Json.h"
#include "HttpTestServer.h"
#include "Platform/PrivateTempFolder.h"
#include "SpeechToText/SpeechToTextBackendError.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
// One part of a recorded multipart body.
struct Part {
    QByteArray name;
    std::optional<QByteArray> fileName;
    QByteArray contentType;
    QByteArray data;
};

QByteArray headerParameter(const QByteArray& header, const QByteArray& key)
{
    const QByteArray marker = key + "=\"";
    const qsizetype start = header.indexOf(marker);
    if (start < 0) {
        return {};
    }
    const qsizetype valueStart = start + marker.size();
    return header.mid(valueStart, header.indexOf('"', valueStart) - valueStart);
}

// Splits a body that must follow the layout exactly; anything else gives no parts.
QList<Part> multipartParts(const RecordedRequest& request)
{
    const QByteArray contentType = request.header("content-type");
    const QByteArray prefix = "multipart/form-data; boundary=";
    if (!contentType.startsWith(prefix)) {
        return {};
    }
    const QByteArray boundary = contentType.mid(prefix.size());
    const QByteArray delimiter = "--" + boundary + "\r\n";
    const QByteArray closing = "\r\n--" + boundary + "--\r\n";
    QByteArray body = request.body;
    if (!body.startsWith(delimiter) || !body.endsWith(closing)) {
        return {};
    }
    body.chop(closing.size());
    QList<Part> parts;
    qsizetype position = delimiter.size();
    while (position <= body.size()) {
        qsizetype next = body.indexOf(delimiter, position);
        const bool last = next < 0;
        QByteArray piece = body.mid(position, last ? -1 : next - position);
        const qsizetype headerEnd = piece.indexOf("\r\n\r\n");
        const QList<QByteArray> lines = piece.left(headerEnd).split('\n');
        Part part;
        part.name = headerParameter(lines.value(0), "name");
        if (lines.value(0).contains("; filename=\"")) {
            part.fileName = headerParameter(lines.value(0), "filename");
            part.contentType = lines.value(1).trimmed().mid(QByteArray("Content-Type: ").size());
        }
        part.data = piece.mid(headerEnd + 4);
        if (!last) {
            part.data.chop(2); // the CR LF that ends a text field
        }
        parts.append(part);
        position = last ? body.size() + 1 : next + delimiter.size();
    }
    return parts;
}

QStringList textFields(const QList<Part>& parts)
{
    QStringList fields;
    for (const Part& part : parts) {
        if (!part.fileName) {
            fields.append(QString::fromUtf8(part.name + '=' + part.data));
        }
    }
    return fields;
}

SharedSpeechToTextBackend makeEngine(const QString& kind, const QUrl& base)
{
    QUrl groqBase = base;
    groqBase.setPath(QStringLiteral("/openai"));
    if (kind == QLatin1String("groq")) {
        return std::make_shared<GroqWhisperBackend>("gk-1", groqBase, "whisper-large-v3", 0.0);
    }
    if (kind == QLatin1String("groq 0.5")) {
        return std::make_shared<GroqWhisperBackend>("gk-1", groqBase, "whisper-large-v3", 0.5);
    }
    if (kind == QLatin1String("openai")) {
        return std::make_shared<OpenAIAudioTranscriptionBackend>("ok-1", base, "gpt-4o-transcribe",
                                                                 "OpenAI GPT-4o Transcribe");
    }
    if (kind == QLatin1String("scribe")) {
        return std::make_shared<ScribeV2Backend>("ek-1", base, "scribe_v2", false, false, false);
    }
    return std::make_shared<ScribeV2Backend>("ek-1", base, "scribe_v2", true, true, true);
}

SpeechToTextRequest fileRequest(const QString& path, std::optional<QString> language = {},
                                QStringList vocabulary = {})
{
    return SpeechToTextRequest{SpeechToTextAudio::file(QUrl::fromLocalFile(path)), std::move(language),
                               std::move(vocabulary)};
}

SpeechToTextRequest streamRequest(std::shared_ptr<PcmChunkChannel> stream, qint64 sampleRate)
{
    return SpeechToTextRequest{
        SpeechToTextAudio::pcm16Stream(std::move(stream), sampleRate), std::nullopt, {}};
}

QStringList leftoverAudioFiles()
{
    return QDir(PrivateTempFolder::path()).entryList({QStringLiteral("lumo-*")}, QDir::Files);
}

const QString kGroqReply = QStringLiteral(R"({"text":"  hej  ","language":"danish","duration":9.5,"x":[1]})");
} // namespace

class BatchUploadEnginesTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QString m_wav;
    QByteArray m_wavBytes;

private Q_SLOTS:
    void initTestCase()
    {
        m_wav = m_dir.filePath(QStringLiteral("clip.WAV"));
        m_wavBytes = QByteArray("RIFF....WAVE") + QByteArray(100, '\x7f');
        QFile file(m_wav);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(m_wavBytes);
    }

    void describesItself_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("shortName");
        QTest::addColumn<QStringList>("credentialKeys");
        QTest::addColumn<bool>("timestamps");
        QTest::addColumn<QList<qint64>>("rates");
        QTest::newRow("groq") << "groq"
                              << "groq-whisper-large-v3"
                              << "Groq Whisper Large v3"
                              << "Groq Whisper" << QStringList{"GROQ_API_KEY"} << true
                              << QList<qint64>{16000};
        QTest::newRow("openai") << "openai"
                                << "openai-gpt-4o-transcribe"
                                << "OpenAI GPT-4o Transcribe"
                                << "OpenAI 4o" << QStringList{"OPENAI_API_KEY"} << false
                                << QList<qint64>{16000};
        QTest::newRow("scribe") << "scribe"
                                << "scribe-v2"
                                << "ElevenLabs Scribe v2"
                                << "ElevenLabs Scribe" << QStringList{"ELEVENLABS_API_KEY"} << true
                                << QList<qint64>{};
    }
    void describesItself()
    {
        QFETCH(QString, kind);
        QFETCH(QString, id);
        QFETCH(QString, displayName);
        QFETCH(QString, shortName);
        QFETCH(QStringList, credentialKeys);
        QFETCH(bool, timestamps);
        QFETCH(QList<qint64>, rates);
        const auto engine = makeEngine(kind, QUrl(QStringLiteral("http://127.0.0.1:1")));
        QCOMPARE(engine->id(), id);
        QCOMPARE(engine->displayName(), displayName);
        QCOMPARE(engine->shortName(), shortName);
        const SpeechToTextBackendCapabilities expected{true,  false, true,           timestamps,
                                                       false, true,  credentialKeys, rates};
        QVERIFY(engine->capabilities() == expected);
    }

    void openAINamesFollowTheModel_data()
    {
        QTest::addColumn<QString>("modelID");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("mini") << "gpt-4o-mini-transcribe-2025-12-15"
                              << "openai-gpt-4o-mini-transcribe-2025-12-15"
                              << "OpenAI 4o-mini";
        QTest::newRow("full") << "gpt-4o-transcribe"
                              << "openai-gpt-4o-transcribe"
                              << "OpenAI 4o";
        QTest::newRow("MINI in capitals") << "GPT-MINI"
                                          << "openai-GPT-MINI"
                                          << "OpenAI 4o-mini";
    }
    void openAINamesFollowTheModel()
    {
        QFETCH(QString, modelID);
        QFETCH(QString, id);
        QFETCH(QString, shortName);
        const OpenAIAudioTranscriptionBackend engine("k", QUrl(), modelID, "d");
        QCOMPARE(engine.id(), id);
        QCOMPARE(engine.shortName(), shortName);
    }

    void uploadsCarryTheEngineFields_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("language");
        QTest::addColumn<QStringList>("vocabulary");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("credentialHeader");
        QTest::addColumn<QByteArray>("credential");

        const QString longTerm = QString(600, QLatin1Char('w'));
        const QString cutPrompt = (longTerm + QStringLiteral(", ") + longTerm).left(896);
        const QStringList groqBase{"model=whisper-large-v3", "temperature=0", "response_format=verbose_json"};
        QTest::newRow("groq bare") << "groq" << QVariant() << QStringList{} << groqBase
                                   << "/openai/v1/audio/transcriptions" << QByteArray("authorization")
                                   << QByteArray("Bearer gk-1");
        QTest::newRow("groq temperature 0.5, language, vocabulary")
            << "groq 0.5" << QVariant("da") << QStringList{" Lumo ", "", "Kø\n"}
            << QStringList{"model=whisper-large-v3", "temperature=0.5", "response_format=verbose_json",
                           "language=da", "prompt=Lumo, Kø"}
            << "/openai/v1/audio/transcriptions" << QByteArray("authorization") << QByteArray("Bearer gk-1");
        QTest::newRow("groq empty language, blank vocabulary")
            << "groq" << QVariant("") << QStringList{"  ", "\n"} << (groqBase + QStringList{"language="})
            << "/openai/v1/audio/transcriptions" << QByteArray("authorization") << QByteArray("Bearer gk-1");
        QTest::newRow("groq prompt cut to 896")
            << "groq" << QVariant() << QStringList{longTerm, longTerm}
            << (groqBase + QStringList{"prompt=" + cutPrompt}) << "/openai/v1/audio/transcriptions"
            << QByteArray("authorization") << QByteArray("Bearer gk-1");
        QTest::newRow("openai bare") << "openai" << QVariant() << QStringList{}
                                     << QStringList{"model=gpt-4o-transcribe", "response_format=json"}
                                     << "/v1/audio/transcriptions" << QByteArray("authorization")
                                     << QByteArray("Bearer ok-1");
        QTest::newRow("openai language and vocabulary")
            << "openai" << QVariant("da") << QStringList{"Lumo"}
            << QStringList{"model=gpt-4o-transcribe", "response_format=json", "language=da", "prompt=Lumo"}
            << "/v1/audio/transcriptions" << QByteArray("authorization") << QByteArray("Bearer ok-1");
        QTest::newRow("scribe switches off, no language")
            << "scribe" << QVariant() << QStringList{"ignored"}
            << QStringList{"model_id=scribe_v2", "tag_audio_events=false", "timestamps_granularity=word"}
            << "/v1/speech-to-text" << QByteArray("xi-api-key") << QByteArray("ek-1");
        QTest::newRow("scribe switches on, language")
            << "scribe all" << QVariant("da") << QStringList{}
            << QStringList{"model_id=scribe_v2",          "language_code=da", "tag_audio_events=true",
                           "timestamps_granularity=word", "diarize=true",     "no_verbatim=true"}
            << "/v1/speech-to-text" << QByteArray("xi-api-key") << QByteArray("ek-1");
    }
    void uploadsCarryTheEngineFields()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, language);
        QFETCH(QStringList, vocabulary);
        QFETCH(QStringList, fields);
        QFETCH(QString, path);
        QFETCH(QByteArray, credentialHeader);
        QFETCH(QByteArray, credential);
        HttpTestServer server;
        server.enqueue(ScriptedResponse::json(200, R"({"text":"ok"})"));
        const auto engine = makeEngine(kind, server.baseUrl());
        const std::optional<QString> languageCode =
            language.isValid() ? std::optional<QString>(language.toString()) : std::nullopt;

        const auto outcome = awaitOutcome(engine->transcribe(fileRequest(m_wav, languageCode, vocabulary)));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest& request = server.requests().at(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, path);
        QCOMPARE(request.header(credentialHeader), credential);
        const QList<Part> parts = multipartParts(request);
        QVERIFY(!parts.isEmpty());
        QCOMPARE(textFields(parts), fields);
        const Part& file = parts.last();
        QCOMPARE(file.name, QByteArray("file"));
        QCOMPARE(file.fileName.value_or("none"), QByteArray("clip.WAV"));
        QCOMPARE(file.contentType, QByteArray("audio/wav"));
        QCOMPARE(file.data, m_wavBytes);
        QVERIFY(QFile::exists(m_wav));
    }

    void repliesByStatus_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("description"); // empty: success

        const QList<std::pair<QString, QString>> engines = {{"groq", "Groq Whisper HTTP "},
                                                            {"openai", "OpenAI transcription HTTP "},
                                                            {"scribe", "Scribe HTTP "}};
        const QByteArray jsonError = R"({"error":{"message":"Invalid API Key","code":"invalid_api_key"}})";
        for (const auto& [kind, prefix] : engines) {
            const QByteArray ok = R"({"text":"hi"})";
            QTest::addRow("%s 200", qPrintable(kind)) << kind << 200 << ok << QString();
            QTest::addRow("%s 299", qPrintable(kind)) << kind << 299 << ok << QString();
            QTest::addRow("%s 300", qPrintable(kind))
                << kind << 300 << QByteArray("moved") << prefix + "300: moved";
            QTest::addRow("%s 401 json", qPrintable(kind))
                << kind << 401 << jsonError << prefix + "401: " + QString::fromUtf8(jsonError);
            QTest::addRow("%s 422", qPrintable(kind)) << kind << 422 << QByteArray() << prefix + "422: ";
            QTest::addRow("%s 500 not utf-8", qPrintable(kind))
                << kind << 500 << QByteArray("\xff\xfe\xfd\xfc\xfb\xfa\x80\x81\x82\x83\x84\x85", 12)
                << prefix + "500: <12 bytes>";
        }
    }
    void repliesByStatus()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, description);
        HttpTestServer server;
        server.enqueue(ScriptedResponse::json(status, body));
        const auto outcome = awaitOutcome(makeEngine(kind, server.baseUrl())->transcribe(fileRequest(m_wav)));
        if (description.isEmpty()) {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
            QCOMPARE(outcome.value->text, QStringLiteral("hi"));
        } else {
            QCOMPARE(outcome.errorText(), description);
        }
    }

    void successfulRepliesAreReadAsReceived_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QVariant>("language");
        QTest::addColumn<QVariant>("confidence");
        QTest::addColumn<QVariant>("duration");
        QTest::newRow("groq full") << "groq" << kGroqReply.toUtf8() << QVariant("danish") << QVariant()
                                   << QVariant(9.5);
        QTest::newRow("groq text only")
            << "groq" << QByteArray(R"({"text":"  hej  "})") << QVariant() << QVariant() << QVariant();
        QTest::newRow("openai full") << "openai" << kGroqReply.toUtf8() << QVariant("danish") << QVariant()
                                     << QVariant(9.5);
        QTest::newRow("scribe full")
            << "scribe"
            << QByteArray(R"({"text":"  hej  ","language_code":"dan","language_probability":0.93,)"
                          R"("audio_duration_secs":3.25,"words":[]})")
            << QVariant("dan") << QVariant(0.93) << QVariant(3.25);
        QTest::newRow("scribe text only")
            << "scribe" << QByteArray(R"({"text":"  hej  "})") << QVariant() << QVariant() << QVariant();
    }
    void successfulRepliesAreReadAsReceived()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(QVariant, language);
        QFETCH(QVariant, confidence);
        QFETCH(QVariant, duration);
        HttpTestServer server;
        server.enqueue(ScriptedResponse::json(200, body));
        const auto engine = makeEngine(kind, server.baseUrl());
        const auto outcome = awaitOutcome(engine->transcribe(fileRequest(m_wav)));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        const TranscriptionResult& result = *outcome.value;
        QCOMPARE(result.text, QStringLiteral("  hej  "));
        QCOMPARE(result.detectedLanguage.has_value(), language.isValid());
        QCOMPARE(result.detectedLanguage.value_or(QString()), language.toString());
        QCOMPARE(result.languageConfidence.has_value(), confidence.isValid());
        QCOMPARE(result.languageConfidence.value_or(0), confidence.toDouble());
        QCOMPARE(result.audioDurationSeconds.has_value(), duration.isValid());
        QCOMPARE(result.audioDurationSeconds.value_or(0), duration.toDouble());
        QCOMPARE(result.backend, engine->id());
        QCOMPARE(result.rawJSON.value_or(QByteArray()), body);
        QVERIFY(result.elapsedSeconds > 0);
    }

    void undecodableSuccessFailsWithTheDecoderError_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        for (const char* kind : {"groq", "openai", "scribe"}) {
            QTest::addRow("%s not JSON", kind) << kind << QByteArray("<html>busy</html>");
            QTest::addRow("%s without text", kind) << kind << QByteArray(R"({"language":"da"})");
            QTest::addRow("%s text of another type", kind) << kind << QByteArray(R"({"text":42})");
            QTest::addRow("%s empty body", kind) << kind << QByteArray();
        }
    }
    void undecodableSuccessFailsWithTheDecoderError()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        HttpTestServer server;
        server.enqueue(ScriptedResponse::json(200, body));
        const auto outcome = awaitOutcome(makeEngine(kind, server.baseUrl())->transcribe(fileRequest(m_wav)));
        QVERIFY2(outcome.errorAs<JsonError>(), qPrintable(outcome.errorText()));
    }

    // An answer past the limits fails like any engine failure: a transcript one character too long, or a body
    // that never ends (cut off as it arrives).
    void answersPastTheLimitFail_data()
    {
        const QString longText(AnswerLimits::textLength + 1, QLatin1Char('a'));
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<AnswerTooLargeError::Kind>("failure");
        for (const char* kind : {"groq", "openai", "scribe"}) {
            QTest::addRow("%s transcript one character too long", kind)
                << kind << Json::serialize(QJsonObject{{QStringLiteral("text"), longText}}) << false
                << AnswerTooLargeError::Kind::transcript;
            QTest::addRow("%s body without end", kind)
                << kind << QByteArray(65536, ' ') << true << AnswerTooLargeError::Kind::httpBody;
        }
    }
    void answersPastTheLimitFail()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(bool, endless);
        QFETCH(AnswerTooLargeError::Kind, failure);
        HttpTestServer server;
        ScriptedResponse answer = ScriptedResponse::json(200, body);
        answer.chunked = endless;
        answer.endless = endless;
        server.enqueue(answer);
        const auto outcome = awaitOutcome(makeEngine(kind, server.baseUrl())->transcribe(fileRequest(m_wav)));
        const auto error = outcome.errorAs<AnswerTooLargeError>();
        QVERIFY2(error, qPrintable(outcome.errorText()));
        QCOMPARE(error->kind(), failure);
    }

    void streamsAtAnotherRateAreRefusedUnread_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("rate");
        QTest::addColumn<QString>("description");
        QTest::newRow("groq 24 kHz")
            << "groq" << qint64(24000)
            << "Speech-to-text backend 'groq-whisper-large-v3' does not support this audio "
               "request: Groq Whisper expects PCM s16le mono at 16000 Hz; received 24000 Hz.";
        QTest::newRow("openai 24 kHz")
            << "openai" << qint64(24000)
            << "Speech-to-text backend 'openai-gpt-4o-transcribe' does not support this "
               "audio request: OpenAI transcription expects PCM s16le mono at 16000 Hz; "
               "received 24000 Hz.";
        QTest::newRow("scribe any stream")
            << "scribe" << qint64(16000)
            << "Speech-to-text backend 'scribe-v2' does not support this audio "
               "request: Scribe v2 batch transcription accepts file audio only.";
    }
    void streamsAtAnotherRateAreRefusedUnread()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, rate);
        QFETCH(QString, description);
        HttpTestServer server;
        const QStringList before = leftoverAudioFiles();
        const auto stream = finishedStream({"abcd"});
        const auto outcome =
            awaitOutcome(makeEngine(kind, server.baseUrl())->transcribe(streamRequest(stream, rate)));
        QVERIFY(outcome.errorAs<SpeechToTextBackendError>());
        QCOMPARE(outcome.errorText(), description);
        QCOMPARE(awaitOutcome(stream->readAll()).value.value_or(QByteArray()), QByteArray("abcd"));
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(leftoverAudioFiles(), before);
    }

    void anEmptyStreamSendsNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("description");
        QTest::newRow("groq") << "groq"
                              << "Groq Whisper cannot transcribe this audio: recorded audio is empty";
        QTest::newRow("openai") << "openai"
                                << "OpenAI transcription cannot process this audio: recorded audio is empty";
    }
    void anEmptyStreamSendsNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, description);
        HttpTestServer server;
        const QStringList before = leftoverAudioFiles();
        const auto outcome = awaitOutcome(
            makeEngine(kind, server.baseUrl())->transcribe(streamRequest(finishedStream({}), 16000)));
        QCOMPARE(outcome.errorText(), description);
        QCOMPARE(server.requests().size(), 0);
        QCOMPARE(leftoverAudioFiles(), before);
    }

    void streamsAreUploadedAsWavWithoutAFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("ending"); // success, failure, cancel
        for (const auto& [kind, prefix] :
             {std::pair{"groq", "lumo-groq-"}, std::pair{"openai", "lumo-openai-"}}) {
            for (const char* ending : {"success", "failure", "cancel"}) {
                QTest::addRow("%s %s", kind, ending) << kind << prefix << ending;
            }
        }
    }
    void streamsAreUploadedAsWavWithoutAFile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, prefix);
        QFETCH(QString, ending);
        HttpTestServer server;
        ScriptedResponse response = ScriptedResponse::json(200, kGroqReply.toUtf8());
        if (ending == QLatin1String("failure")) {
            response = ScriptedResponse::json(500, "down");
        }
        response.stall = ending == QLatin1String("cancel");
        server.enqueue(response);
        CancellationToken token;
        QStringList filesDuringUpload;
        connect(&server, &HttpTestServer::requestReceived, this, [&] {
            filesDuringUpload = leftoverAudioFiles();
            if (ending == QLatin1String("cancel")) {
                token.cancel();
            }
        });
        const QStringList before = leftoverAudioFiles();
        // 32001 bytes: one second and one odd byte, sent as three chunks.
        const QByteArray pcm = QByteArray(16000, '\x01') + QByteArray(16000, '\x02') + QByteArray(1, '\x03');
        const auto stream = finishedStream({pcm.left(10), pcm.mid(10, 20000), pcm.mid(20010)});

        const auto outcome =
            awaitOutcome(makeEngine(kind, server.baseUrl())->transcribe(streamRequest(stream, 16000), token));
        QCOMPARE(server.requests().size(), 1);
        const QList<Part> parts = multipartParts(server.requests().at(0));
        QVERIFY(!parts.isEmpty());
        const Part& file = parts.last();
        QVERIFY(QRegularExpression("^" + prefix + "[0-9A-F-]{36}\\.wav$")
                    .match(QString::fromUtf8(*file.fileName))
                    .hasMatch());
        QCOMPARE(file.contentType, QByteArray("audio/wav"));
        QCOMPARE(file.data.size(), 44 + pcm.size());
        QCOMPARE(file.data.mid(44), pcm);
        // The WAV file is built in the request body: the recording never touches the disk.
        QCOMPARE(filesDuringUpload, before);
        QCOMPARE(leftoverAudioFiles(), before);

        if (ending == QLatin1String("success")) {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
            QCOMPARE(outcome.value->audioDurationSeconds, std::optional<double>(1.0));
            QCOMPARE(outcome.value->text, QStringLiteral("  hej  "));
            QCOMPARE(outcome.value->detectedLanguage, std::optional<QString>("danish"));
        } else if (ending == QLatin1String("failure")) {
            QVERIFY(outcome.errorText().endsWith(QStringLiteral("HTTP 500: down")));
        } else {
            QVERIFY(outcome.errorAs<CancellationError>());
        }
    }

    // A provider closes its kept connection when it likes, also as the next upload arrives, before a word of
    // the answer: the upload then goes again, once, on a new connection, and the dictation gets its text.
    void anUploadOnAKeptConnectionClosedAsItArrivesIsSentAgain()
    {
        HttpTestServer server;
        ScriptedResponse kept = ScriptedResponse::json(200, kGroqReply.toUtf8());
        kept.keepConnection = true;
        ScriptedResponse closed;
        closed.closeAfterRequest = true;
        server.enqueue(kept);
        server.enqueue(closed);
        server.setDefaultResponse(kept);
        const auto engine = makeEngine("groq", server.baseUrl());
        for (int dictation = 0; dictation < 2; ++dictation) {
            const auto stream = finishedStream({QByteArray(16000, '\x01'), QByteArray(16000, '\x02')});
            const auto outcome = awaitOutcome(engine->transcribe(streamRequest(stream, 16000)));
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
            QCOMPARE(outcome.value->text, QStringLiteral("  hej  "));
        }
        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(server.acceptedConnections(), 2);
        QCOMPARE(server.requests().at(2).body, server.requests().at(1).body);
    }

    void anUnreadableFileSendsNothing()
    {
        HttpTestServer server;
        const auto outcome = awaitOutcome(
            makeEngine("openai", server.baseUrl())->transcribe(fileRequest(m_dir.filePath("missing.wav"))));
        QVERIFY(outcome.errorAs<FileError>());
        QCOMPARE(server.requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(BatchUploadEnginesTest)
#include "tst_BatchUploadEngines.moc"
