#include "SpeechToText/SpeechToTextBackendError.h"
#include "SpeechToText/SpeechToTextRequest.h"

#include <QTest>

namespace {
SpeechToTextRequest requestWith(const QStringList& vocabulary)
{
    return SpeechToTextRequest{SpeechToTextAudio::file(QUrl::fromLocalFile(QStringLiteral("/tmp/a.wav"))),
                               std::nullopt, vocabulary};
}

const QString familyEmoji = QStringLiteral("👨‍👩‍👧"); // one character, five code points
const QString combinedE = QStringLiteral("e\u0301");              // é from two code points
} // namespace

class SpeechToTextContractTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void whisperPrompt_data()
    {
        QTest::addColumn<QStringList>("vocabulary");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("none");
        QTest::newRow("empty") << QStringList{} << 896 << QString() << true;
        QTest::newRow("blanks only") << QStringList{QStringLiteral("  "), QStringLiteral("\n")} << 896
                                     << QString() << true;
        QTest::newRow("trimmed and joined")
            << QStringList{QStringLiteral("  Lumo "), QString(), QStringLiteral("Zizive\n")} << 896
            << QStringLiteral("Lumo, Zizive") << false;
        QTest::newRow("duplicates stay") << QStringList{QStringLiteral("a"), QStringLiteral("a")} << 896
                                         << QStringLiteral("a, a") << false;
        QTest::newRow("cut inside a term") << QStringList{QStringLiteral("abcdef"), QStringLiteral("ghi")}
                                           << 8 << QStringLiteral("abcdef, ") << false;
        QTest::newRow("emoji is one character")
            << QStringList{familyEmoji + familyEmoji + QStringLiteral("x")} << 2 << familyEmoji + familyEmoji
            << false;
        QTest::newRow("combining accent is one character")
            << QStringList{combinedE + combinedE + combinedE} << 2 << combinedE + combinedE << false;
        QTest::newRow("shorter than the limit")
            << QStringList{QStringLiteral("abc")} << 3 << QStringLiteral("abc") << false;
    }

    void whisperPrompt()
    {
        QFETCH(QStringList, vocabulary);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QFETCH(bool, none);
        const auto prompt = requestWith(vocabulary).whisperPrompt(limit);
        QCOMPARE(!prompt.has_value(), none);
        if (prompt) {
            QCOMPARE(*prompt, expected);
        }
    }

    void keyterms()
    {
        const QString twenty = QString(19, QLatin1Char('a')) + familyEmoji;
        const QString twentyOne = QString(21, QLatin1Char('b'));
        QCOMPARE(requestWith({QStringLiteral(" x "), QString(), twenty, twentyOne, QStringLiteral("x")})
                     .elevenLabsKeyterms(),
                 (QStringList{QStringLiteral("x"), twenty, QStringLiteral("x")}));
        QVERIFY(requestWith({QStringLiteral(" ")}).elevenLabsKeyterms().isEmpty());

        QStringList sixty;
        for (int i = 0; i < 60; ++i) {
            sixty.append(QStringLiteral("term%1").arg(i));
        }
        const QStringList kept = requestWith(sixty).elevenLabsKeyterms();
        QCOMPARE(kept.size(), 50);
        QCOMPARE(kept.last(), QStringLiteral("term49"));
    }

    void rawValuesAndProviderParameters()
    {
        QCOMPARE(microphoneProfileFromRaw(QStringLiteral("nearField")), MicrophoneProfile::nearField);
        QCOMPARE(microphoneProfileFromRaw(QStringLiteral("farField")), MicrophoneProfile::farField);
        QVERIFY(!microphoneProfileFromRaw(QStringLiteral("near_field")));
        QCOMPARE(openAINoiseReductionType(MicrophoneProfile::farField), QStringLiteral("far_field"));

        QVERIFY(!openAIDelay(TranscriptionLatency::auto_));
        for (const char* raw : {"minimal", "low", "medium", "high", "xhigh"}) {
            const auto latency = transcriptionLatencyFromRaw(QString::fromLatin1(raw));
            QVERIFY(latency);
            QCOMPARE(openAIDelay(*latency), QString::fromLatin1(raw));
        }
        QCOMPARE(rawValue(TranscriptionLatency::auto_), QStringLiteral("auto"));
        QVERIFY(!transcriptionLatencyFromRaw(QStringLiteral("Auto")));
    }

    void unsupportedAudioDescription()
    {
        const auto error = SpeechToTextBackendError::unsupportedAudio(QStringLiteral("groq-whisper"),
                                                                      QStringLiteral("empty recording"));
        QCOMPARE(error.description(),
                 QStringLiteral("Speech-to-text backend 'groq-whisper' does not support this "
                                "audio request: empty recording"));
        QVERIFY(error == SpeechToTextBackendError::unsupportedAudio(QStringLiteral("groq-whisper"),
                                                                    QStringLiteral("empty recording")));
    }
};

QTEST_GUILESS_MAIN(SpeechToTextContractTest)
#include "tst_SpeechToTextContract.moc"
