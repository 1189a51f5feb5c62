#include "Core/AppStateTimeout.h"
#include "Flow/DictationTranscriptionFailure.h"

#include "AnswerTooLargeError.h"
#include "Backends/GroqWhisperError.h"
#include "Network/TransportError.h"

#include <QTest>

namespace {
const QString kept = QStringLiteral("/home/user/.local/share/lumo/recovered-audio/dictation-x.wav");
const QString keptNote = QStringLiteral(" Your recording was kept: the Diagnostics window shows where.");
const QString genericLost = QStringLiteral("Transcription failed. Please try again.");
const QString genericKept = genericLost + keptNote;

template <typename E> std::exception_ptr error(E value)
{
    return std::make_exception_ptr(std::move(value));
}
} // namespace

Q_DECLARE_METATYPE(std::exception_ptr)

class DictationTranscriptionFailureTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void userTextPerFailure_data()
    {
        QTest::addColumn<std::exception_ptr>("underlying");
        QTest::addColumn<bool>("recovered");
        QTest::addColumn<QString>("text");
        QTest::newRow("401") << error(GroqWhisperError::httpError(401, "bad key")) << true
                             << "Your API key was rejected. Check it under Settings › Engine." + keptNote;
        QTest::newRow("429 quota")
            << error(GroqWhisperError::httpError(429, R"({"error":"insufficient_quota"})")) << true
            << "Your account is out of credit. Add billing with your provider, then try "
               "again." +
                   keptNote;
        QTest::newRow("429") << error(GroqWhisperError::httpError(429, "slow down")) << true
                             << "Too many requests right now. Wait a moment and try again." + keptNote;
        QTest::newRow("403")
            << error(GroqWhisperError::httpError(403, "forbidden")) << true
            << "Your account can't use this engine's model. Pick another engine under Settings "
               "› Engine." +
                   keptNote;
        QTest::newRow("no connection")
            << error(TransportError(TransportError::Kind::cannotConnectToHost)) << true
            << "No connection to the transcription service. Check your internet and "
               "try again." +
                   keptNote;
        QTest::newRow("malformed answer")
            << error(TransportError(TransportError::Kind::badServerResponse)) << true
            << "The transcription service's answer was malformed or too large. Try again in a moment." +
                   keptNote;
        QTest::newRow("refused certificate")
            << error(TransportError(TransportError::Kind::secureConnectionFailed,
                                    "SSL certificate problem: self-signed certificate"))
            << true
            << "A secure connection to the server could not be made. (SSL certificate problem: self-signed "
               "certificate)" +
                   keptNote;
        const QString server =
            QStringLiteral("The transcription service had a problem. Try again in a moment.");
        QTest::newRow("500, audio kept")
            << error(GroqWhisperError::httpError(500, "secret body")) << true << server + keptNote;
        QTest::newRow("500, nothing kept")
            << error(GroqWhisperError::httpError(500, "secret body")) << false << server;
        QTest::newRow("418, audio kept")
            << error(GroqWhisperError::httpError(418, "teapot")) << true << genericKept;
        QTest::newRow("418, nothing kept")
            << error(GroqWhisperError::httpError(418, "teapot")) << false << genericLost;
        const QString tooLarge =
            QStringLiteral("The transcription was too large to use, so nothing was pasted.");
        QTest::newRow("transcript too long, audio kept")
            << error(AnswerTooLargeError(AnswerTooLargeError::Kind::transcript, 100)) << true
            << tooLarge + keptNote;
        QTest::newRow("answer without end, audio kept")
            << error(AnswerTooLargeError(AnswerTooLargeError::Kind::httpBody, 100)) << true
            << tooLarge + keptNote;
        QTest::newRow("transcript too long, nothing kept")
            << error(AnswerTooLargeError(AnswerTooLargeError::Kind::transcript, 100)) << false << tooLarge;
        QTest::newRow("time-out, audio kept") << error(AppStateTimeoutError(30)) << true << genericKept;
        QTest::newRow("time-out, nothing kept") << error(AppStateTimeoutError(30)) << false << genericLost;
    }

    void userTextPerFailure()
    {
        QFETCH(std::exception_ptr, underlying);
        QFETCH(bool, recovered);
        QFETCH(QString, text);
        const DictationTranscriptionFailure failure(underlying,
                                                    recovered ? std::optional(kept) : std::nullopt);
        QCOMPARE(failure.description(), text);
        // The path itself is the log's business, never the user text's: the text only says where to look.
        QVERIFY(!failure.description().contains(kept));
    }
};

QTEST_GUILESS_MAIN(DictationTranscriptionFailureTest)
#include "tst_DictationTranscriptionFailure.moc"
