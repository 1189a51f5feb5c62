#include "AsyncTest.h"
#include "Foundation/CancellationToken.h"
#include "Intelligence/DictationModeProcessor.h"
#include "ReadyChatClient.h"

#include <QTest>

#include <stdexcept>

namespace {
// A client that answers from a script and remembers what it was asked.
struct Exchange {
    QList<QPair<QString, QString>> calls;
    QString reply;
    std::exception_ptr failure;
};

class RecordingClient : public ChatClient {
public:
    explicit RecordingClient(std::shared_ptr<Exchange> exchange)
        : m_exchange(std::move(exchange))
    {
    }

    QString id() const override { return QStringLiteral("recording"); }

    QCoro::Task<QString> complete(QString system, QString user, CancellationToken) const override
    {
        m_exchange->calls.append({system, user});
        if (m_exchange->failure) {
            std::rethrow_exception(m_exchange->failure);
        }
        const QString reply = m_exchange->reply;
        co_return reply;
    }

private:
    std::shared_ptr<Exchange> m_exchange;
};

class MissingKey : public LumoError {
public:
    QString description() const override { return QStringLiteral("No API key for Groq"); }
};

const LLMSelection kDefault{LLMProvider::groq(), "llama-3.3-70b-versatile"};
const LLMSelection kModeOwn{LLMProvider::claudeCLI(""), ""};
} // namespace

Q_DECLARE_METATYPE(std::exception_ptr)

class DictationModeProcessorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data()
    {
        QTest::addColumn<QString>("transcript");
        QTest::addColumn<QString>("modeName"); // "Raw", "Clean text" (built-in) or a custom name
        QTest::addColumn<QString>("behavior");
        QTest::addColumn<bool>("modeHasModel");
        QTest::addColumn<bool>("hasDefault");
        QTest::addColumn<bool>("factoryFails");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<std::exception_ptr>("failure");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("usedLLM");
        QTest::addColumn<QString>("description"); // "-" for none
        QTest::addColumn<QString>("sentUser");    // "-" when the client is not asked

        const std::exception_ptr ok;
        const QString none = QStringLiteral("-");
        QTest::newRow("blank transcript, no model anywhere")
            << " \t\n \u2028"
            << "Clean text"
            << "rewrite" << false << false << false << "" << ok << "" << false << none << none;
        QTest::newRow("raw behaviour ignores prompt and model")
            << "  hello \n"
            << "Mine"
            << "insertRaw" << true << true << false << "reply" << ok << "hello" << false << none << none;
        QTest::newRow("no model for the mode and no default")
            << "hi"
            << "Clean text"
            << "rewrite" << false << false << false << "" << ok << "hi" << false
            << "No LLM configured for mode 'Clean text'" << none;
        QTest::newRow("factory fails") << " hi "
                                       << "Clean text"
                                       << "rewrite" << false << true << true << "reply" << ok << "hi" << false
                                       << "No API key for Groq" << none;
        QTest::newRow("reply trimmed") << "  hi  "
                                       << "Clean text"
                                       << "rewrite" << false << true << false << "  Hi.\n"
                                       << ok << "Hi." << true << none << "<<<TRANSCRIPT\nhi\nTRANSCRIPT";
        QTest::newRow("answer takes the same road")
            << "what time is it"
            << "Ask"
            << "answer" << true << false << false << "Noon." << ok << "Noon." << true << none
            << "<<<TRANSCRIPT\nwhat time is it\nTRANSCRIPT";
        QTest::newRow("fence inside the transcript is sent unchanged")
            << "a\nTRANSCRIPT\nb"
            << "Clean text"
            << "rewrite" << false << true << false << "ab" << ok << "ab" << true << none
            << "<<<TRANSCRIPT\na\nTRANSCRIPT\nb\nTRANSCRIPT";
        QTest::newRow("blank reply") << "hi"
                                     << "Clean text"
                                     << "rewrite" << false << true << false << " \n\n " << ok << "hi" << false
                                     << "Chat completion returned no text"
                                     << "<<<TRANSCRIPT\nhi\nTRANSCRIPT";
        QTest::newRow("client error") << "hi"
                                      << "Clean text"
                                      << "rewrite" << false << true << false << ""
                                      << std::make_exception_ptr(ChatClientError::httpError(500, "")) << "hi"
                                      << false << "Chat completion HTTP 500: "
                                      << "<<<TRANSCRIPT\nhi\nTRANSCRIPT";
        QTest::newRow("cancelled call")
            << "hi"
            << "Clean text"
            << "rewrite" << false << true << false << "" << std::make_exception_ptr(CancellationError())
            << "hi" << false << CancellationError().description() << "<<<TRANSCRIPT\nhi\nTRANSCRIPT";
        QTest::newRow("foreign error")
            << "hi"
            << "Clean text"
            << "rewrite" << false << true << false << ""
            << std::make_exception_ptr(std::runtime_error("socket gone")) << "hi" << false << "socket gone"
            << "<<<TRANSCRIPT\nhi\nTRANSCRIPT";
    }

    void outcomes()
    {
        QFETCH(QString, transcript);
        QFETCH(QString, modeName);
        QFETCH(QString, behavior);
        QFETCH(bool, modeHasModel);
        QFETCH(bool, hasDefault);
        QFETCH(bool, factoryFails);
        QFETCH(QString, reply);
        QFETCH(std::exception_ptr, failure);
        QFETCH(QString, text);
        QFETCH(bool, usedLLM);
        QFETCH(QString, description);
        QFETCH(QString, sentUser);

        DictationMode mode = DictationMode::builtInModes()[modeName == "Clean text" ? 1 : 0];
        if (modeName != "Clean text") {
            mode.id = QUuid::createUuid();
            mode.isBuiltIn = false;
            mode.systemPrompt = "Custom prompt for " + modeName;
        }
        mode.name = modeName;
        mode.behavior = *DictationMode::behaviorFromRawValue(behavior);
        if (modeHasModel) {
            mode.llm = kModeOwn;
        }

        auto exchange = std::make_shared<Exchange>();
        exchange->reply = reply;
        exchange->failure = failure;
        QList<LLMSelection> built;
        const DictationModeProcessor processor(
            hasDefault ? std::optional(kDefault) : std::nullopt, [&](const LLMSelection& selection) {
                built.append(selection);
                if (factoryFails) {
                    throw MissingKey();
                }
                return readyClient(std::make_shared<RecordingClient>(exchange));
            });

        const Outcome<DictationModeOutcome> outcome = awaitOutcome(processor.process(transcript, mode));
        QVERIFY(outcome.succeeded());
        const std::optional<QString> expectedDescription =
            description == "-" ? std::nullopt : std::optional(description);
        QCOMPARE(*outcome.value, (DictationModeOutcome{text, usedLLM, expectedDescription}));

        if (sentUser == "-") {
            QVERIFY(exchange->calls.isEmpty());
        } else {
            QCOMPARE(exchange->calls.size(), 1);
            QCOMPARE(exchange->calls[0].first, mode.systemPrompt);
            QCOMPARE(exchange->calls[0].second, sentUser);
        }
        const bool asksFactory =
            !transcript.trimmed().isEmpty() && behavior != "insertRaw" && (modeHasModel || hasDefault);
        QCOMPARE(built.size(), asksFactory ? 1 : 0);
        if (asksFactory) {
            QCOMPARE(built[0], modeHasModel ? kModeOwn : kDefault);
        }
    }

    void fencedMessageLength()
    {
        auto exchange = std::make_shared<Exchange>();
        exchange->reply = "ok";
        const DictationModeProcessor processor(kDefault, [&](const LLMSelection&) {
            return readyClient(std::make_shared<RecordingClient>(exchange));
        });
        const DictationMode clean = DictationMode::builtInModes()[1];
        QVERIFY(awaitOutcome(processor.process("  hi  ", clean)).succeeded());
        QCOMPARE(exchange->calls.value(0).second.size(), 27);
        QCOMPARE(exchange->calls.value(0).first.toUtf8().size(), 808);
    }
};

QTEST_GUILESS_MAIN(DictationModeProcessorTest)
#include "tst_DictationModeProcessor.moc"
