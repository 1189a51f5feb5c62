#include "Onboarding/OnboardingStepMachine.h"

#include "Intelligence/DictationMode.h"

#include <QTest>

using Step = OnboardingStep;
using Engine = LumoSpeechBackendChoice;
using OptionalStep = std::optional<OnboardingStep>;

Q_DECLARE_METATYPE(OnboardingStep)
Q_DECLARE_METATYPE(LumoSpeechBackendChoice)
Q_DECLARE_METATYPE(std::optional<OnboardingStep>)

class TestOnboardingStepMachine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every step with both kinds of mode and the three kinds of engine the route tells apart.
    void route_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<bool>("raw");
        QTest::addColumn<Engine>("engine");
        QTest::addColumn<Step>("next");
        QTest::addColumn<Step>("previous");
        QTest::addColumn<QString>("title");
        QTest::addColumn<OptionalStep>("gate");
        QTest::addColumn<double>("fill");

        struct Row {
            Step step;
            Step nextWithAI, nextWithoutAI, previousWithAI, previousWithoutAI;
            QString title;
            OptionalStep gate;
            double fill;
        };
        const QList<Row> rows{
            {Step::welcome, Step::permissions, Step::permissions, Step::welcome, Step::welcome, "Begin",
             std::nullopt, 6},
            {Step::permissions, Step::engine, Step::engine, Step::welcome, Step::welcome, "Continue",
             Step::permissions, 160.0 / 7},
            {Step::engine, Step::setup, Step::setup, Step::permissions, Step::permissions, "Set up",
             std::nullopt, 160.0 * 2 / 7},
            {Step::setup, Step::mode, Step::mode, Step::engine, Step::engine, "Continue", Step::setup,
             160.0 * 3 / 7},
            {Step::mode, Step::ai, Step::ready, Step::setup, Step::setup, "Continue", std::nullopt,
             160.0 * 4 / 7},
            {Step::ai, Step::ready, Step::ready, Step::mode, Step::mode, "Continue", Step::ai, 160.0 * 5 / 7},
            {Step::ready, Step::tryIt, Step::tryIt, Step::ai, Step::mode, "Try it", Step::setup,
             160.0 * 6 / 7},
            {Step::tryIt, Step::tryIt, Step::tryIt, Step::ready, Step::ready, "Done", Step::setup, 160},
        };
        const QList<std::pair<const char*, Engine>> engines{
            {"local", Engine::localWhisperKit},
            {"elevenLabs", Engine::elevenLabsScribe},
            {"groq", Engine::groqWhisper},
        };
        for (const Row& row : rows) {
            for (const bool raw : {true, false}) {
                for (const auto& [engineName, engine] : engines) {
                    const bool ai = !raw && engine != Engine::groqWhisper;
                    QTest::addRow("%d-%s-%s", static_cast<int>(row.step), raw ? "raw" : "clean", engineName)
                        << row.step << raw << engine << (ai ? row.nextWithAI : row.nextWithoutAI)
                        << (ai ? row.previousWithAI : row.previousWithoutAI) << row.title << row.gate
                        << row.fill;
                }
            }
        }
    }
    void route()
    {
        QFETCH(Step, step);
        QFETCH(bool, raw);
        QFETCH(Engine, engine);
        const OnboardingStepMachine::Choices choices{
            raw ? DictationMode::rawModeID() : DictationMode::cleanModeID(), engine};
        QTEST(OnboardingStepMachine::nextStep(step, choices), "next");
        QTEST(OnboardingStepMachine::previousStep(step, choices), "previous");
        QTEST(OnboardingStepMachine::primaryButtonTitle(step), "title");
        QTEST(OnboardingStepMachine::gatingStep(step), "gate");
        QFETCH(double, fill);
        QCOMPARE(OnboardingStepMachine::railFillWidth(step, 160), fill);
        QCOMPARE(OnboardingStepMachine::showsBack(step), step != Step::welcome);
        QCOMPARE(OnboardingStepMachine::primaryCompletes(step), step == Step::tryIt);
    }
};

QTEST_GUILESS_MAIN(TestOnboardingStepMachine)
#include "tst_OnboardingStepMachine.moc"
