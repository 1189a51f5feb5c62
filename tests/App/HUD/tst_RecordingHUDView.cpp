#include "HUD/HUDParts.h"
#include "HUD/RecordingHUDState.h"
#include "HUD/RecordingHUDView.h"
#include "HUD/WaveformView.h"
#include "TestWait.h"
#include "Theme/EmberGlow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <limits>

using Phase = RecordingHUDState::Phase;
using Prepare = std::function<void(RecordingHUDState&)>;
Q_DECLARE_METATYPE(Prepare)

namespace {

const QColor emberOutline = QColor::fromRgbF(0xCA / 255.f, 0x8A / 255.f, 0x04 / 255.f, 0.45f);
const QColor tealOutline = QColor::fromRgbF(0x36 / 255.f, 0x63 / 255.f, 0x6B / 255.f, 0.4f);

void startRecording(RecordingHUDState& state)
{
    state.setModeTitle(QStringLiteral("Clean text"));
    state.setModeSymbol(QStringLiteral("sparkles"));
    state.setEngineName(QStringLiteral("Groq"));
    state.beginRecording(QDateTime::currentDateTimeUtc());
}

template <typename T> T* part(const RecordingHUDView& view, const char* name)
{
    T* found = view.findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        qFatal("no part %s", name);
    }
    return found;
}

bool shows(const RecordingHUDView& view, const char* name)
{
    return part<QWidget>(view, name)->isVisibleTo(&view);
}

} // namespace

class RecordingHUDViewTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The worked example: three levels on a 284 x 24 canvas. The bar height is the square root of the level
    // times 1.9, times the height.
    void waveformBars()
    {
        const QList<WaveformView::Bar> bars = WaveformView::bars({0.0, 0.25, 1.0}, QSizeF(284, 24));
        QCOMPARE(bars.size(), 3);
        const double slot = 284.0 / 48;
        const double expectedX[] = {266.25, 284 - 2 * slot, 284 - slot};
        const double expectedHeight[] = {2.5, 22.8, 24};
        const double expectedOpacity[] = {0.35 + 0.65 / 3, 0.35 + 0.65 * 2 / 3, 1.0};
        for (int index = 0; index < 3; ++index) {
            const WaveformView::Bar& bar = bars.at(index);
            QVERIFY(qFuzzyCompare(bar.rect.x(), expectedX[index]));
            QVERIFY(qFuzzyCompare(bar.rect.width(), slot - 2));
            QVERIFY(qFuzzyCompare(bar.rect.height(), expectedHeight[index]));
            QVERIFY(qFuzzyCompare(bar.rect.center().y(), 12.0));
            QVERIFY(qFuzzyCompare(bar.opacity, expectedOpacity[index]));
        }
        QCOMPARE(QString::number(bars.at(1).rect.x(), 'f', 2), QStringLiteral("272.17"));
        QCOMPARE(QString::number(bars.at(2).rect.x(), 'f', 2), QStringLiteral("278.08"));
    }

    void waveformEdgeLevels_data()
    {
        QTest::addColumn<double>("level");
        QTest::addColumn<double>("height");
        QTest::newRow("silence is a stub") << 0.0 << 2.5;
        QTest::newRow("0.2770 fills the height") << 0.2771 << 24.0;
        QTest::newRow("negative draws full") << -0.1 << 24.0;
        QTest::newRow("minus infinity draws full") << -std::numeric_limits<double>::infinity() << 24.0;
        QTest::newRow("not a number draws full") << std::numeric_limits<double>::quiet_NaN() << 24.0;
        QTest::newRow("overload") << 4.0 << 24.0;
    }

    void waveformEdgeLevels()
    {
        QFETCH(double, level);
        QFETCH(double, height);
        QCOMPARE(WaveformView::bars({level}, QSizeF(284, 24)).constFirst().rect.height(), height);
    }

    void waveformNarrowCanvasKeepsTwoPointBars()
    {
        QVERIFY(WaveformView::bars({}, QSizeF(284, 24)).isEmpty());
        QCOMPARE(WaveformView::bars({0.1}, QSizeF(96, 24)).constFirst().rect.width(), 2.0);
        // 48 levels fill the width from the left edge.
        QCOMPARE(WaveformView::bars(QList<double>(48, 0.1), QSizeF(96, 24)).constFirst().rect.x(), 0.0);
    }

    void elapsedText_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("just started") << qint64(0) << "0:00";
        QTest::newRow("under a second") << qint64(999) << "0:00";
        QTest::newRow("seven seconds") << qint64(7'400) << "0:07";
        QTest::newRow("65 seconds") << qint64(65'000) << "1:05";
        QTest::newRow("minutes are not limited") << qint64(3'700'000) << "61:40";
        QTest::newRow("start in the future") << qint64(-5'000) << "0:00";
    }

    void elapsedText()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(QString, text);
        const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        QCOMPARE(RecordingHUDView::elapsedText(start, start.addMSecs(milliseconds)), text);
    }

    void phases_data()
    {
        QTest::addColumn<Prepare>("prepare");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("chips");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("timeAndClose");
        QTest::addColumn<QColor>("outline");

        QTest::newRow("recording") << Prepare(startRecording) << "Lumo is listening …"
                                   << "dot"
                                   << "waveform"
                                   << "" << true << "Release · Esc · 1–9" << true << emberOutline;
        QTest::newRow("forging") << Prepare([](RecordingHUDState& state) {
            startRecording(state);
            state.setPhase(Phase::forging());
        }) << "Lumo is forging the text …"
                                 << "hammer.fill"
                                 << "forgingRow"
                                 << "" << true << "Esc · cancel" << false << emberOutline;
        QTest::newRow("forging, preparing the model") << Prepare([](RecordingHUDState& state) {
            startRecording(state);
            state.setPhase(Phase::forging());
            state.setForgePreparingModel(true);
        }) << "Preparing the model (one-time) …"
                                                      << "hammer.fill"
                                                      << "forgingRow"
                                                      << "" << true << "Esc · cancel" << false
                                                      << emberOutline;
        QTest::newRow("inserted") << Prepare([](RecordingHUDState& state) {
            startRecording(state);
            state.setTranscriptPreview(QStringLiteral("Hello there"));
            state.setPhase(Phase::inserted(12));
        }) << "12 words inserted"
                                  << "checkmark.circle.fill"
                                  << "message"
                                  << "Hello there" << true << "" << false << tealOutline;
        QTest::newRow("not pasted") << Prepare([](RecordingHUDState& state) {
            startRecording(state);
            state.setTranscriptPreview(QStringLiteral("Hello there"));
            state.setPhase(Phase::notPasted());
        }) << "Not pasted — it is in the history"
                                    << "clock.arrow.circlepath"
                                    << "message"
                                    << "Hello there" << false << "" << false << tealOutline;
        QTest::newRow("heard nothing") << Prepare([](RecordingHUDState& state) {
            startRecording(state);
            state.setPhase(Phase::heardNothing());
        }) << "Lumo heard nothing"
                                       << "moon.zzz.fill"
                                       << "message"
                                       << "Hold the key while you speak, then let go." << false << "" << false
                                       << tealOutline;
        QTest::newRow("cancelled") << Prepare([](RecordingHUDState& state) {
            startRecording(state);
            state.setPhase(Phase::cancelled());
        }) << "Cancelled"
                                   << "moon.zzz.fill"
                                   << "message"
                                   << "Nothing was inserted." << false << "" << false << tealOutline;
        QTest::newRow("cancelled keeps a preview") << Prepare([](RecordingHUDState& state) {
            state.setTranscriptPreview(QStringLiteral("Earlier text"));
            state.setPhase(Phase::cancelled());
        }) << "Cancelled"
                                                   << "moon.zzz.fill"
                                                   << "message"
                                                   << "Earlier text" << false << "" << false << tealOutline;
        QTest::newRow("error") << Prepare([](RecordingHUDState& state) {
            startRecording(state);
            state.setPhase(Phase::error(QStringLiteral("The API key was rejected.")));
        }) << "Lumo hit a snag"
                               << "exclamationmark.triangle.fill"
                               << "message"
                               << "The API key was rejected." << false << "" << false << tealOutline;
        QTest::newRow("hidden") << Prepare([](RecordingHUDState&) {}) << ""
                                << ""
                                << "emptyMiddle"
                                << "" << false << "" << false << tealOutline;
    }

    void phases()
    {
        QFETCH(Prepare, prepare);
        QFETCH(QString, title);
        QFETCH(QString, glyph);
        QFETCH(QString, middle);
        QFETCH(QString, message);
        QFETCH(bool, chips);
        QFETCH(QString, hint);
        QFETCH(bool, timeAndClose);
        QFETCH(QColor, outline);

        RecordingHUDState state;
        RecordingHUDView view(&state, {});
        prepare(state);

        QCOMPARE(view.size(), QSize(312, 96));
        QCOMPARE(part<HUDText>(view, "title")->text(), title);
        QCOMPARE(shows(view, "pulsingDot"), glyph == QLatin1String("dot"));
        QCOMPARE(shows(view, "statusSymbol"), !glyph.isEmpty() && glyph != QLatin1String("dot"));
        if (shows(view, "statusSymbol")) {
            QCOMPARE(part<HUDSymbol>(view, "statusSymbol")->name(), glyph);
        }
        for (const char* row : {"waveform", "forgingRow", "message", "emptyMiddle"}) {
            QCOMPARE(shows(view, row), middle == QLatin1String(row));
        }
        if (middle == QLatin1String("message")) {
            QCOMPARE(part<HUDText>(view, "message")->text(), message);
        }
        if (middle == QLatin1String("forgingRow")) {
            QVERIFY(shows(view, "progress"));
            QCOMPARE(part<WaveformView>(view, "forgingWaveform")->isAnimated(), false);
        }
        QCOMPARE(shows(view, "modeChip"), chips);
        QCOMPARE(shows(view, "engineChip"), chips);
        QCOMPARE(shows(view, "keyHint"), !hint.isEmpty());
        QCOMPARE(part<HUDText>(view, "keyHint")->text(), hint);
        QCOMPARE(shows(view, "closeButton"), timeAndClose || middle == QLatin1String("forgingRow"));
        QCOMPARE(shows(view, "elapsed"), timeAndClose);
        if (timeAndClose) {
            QCOMPARE(part<HUDText>(view, "elapsed")->text(), QStringLiteral("0:00"));
        }
        QCOMPARE(view.outlineColour(), outline);
        QCOMPARE(EmberGlow::of(part<QWidget>(view, "card"))->isActive(), middle == QLatin1String("waveform"));
    }

    // An error reads to its end in the card: the kept recording's line is not cut off. One that a settings
    // page mends offers "Open Settings", which asks for that page.
    void errorsReadToTheirEndAndOfferTheirSettings()
    {
        RecordingHUDState state;
        std::optional<LumoSettingsSection> asked;
        RecordingHUDView view(&state, {});
        view.setOnOpenSettings([&asked](LumoSettingsSection section) { asked = section; });
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, TestWait::limitMs()));

        const QString kept =
            QStringLiteral("No connection to the transcription service. Check your internet and "
                           "try again. Your recording was kept: the Diagnostics window shows "
                           "where.");
        state.setPhase(Phase::error(kept));
        QApplication::processEvents();
        auto* message = part<HUDText>(view, "message");
        QVERIFY2(message->visibleLines().join(u' ').endsWith(QStringLiteral("shows where.")),
                 qPrintable(message->visibleLines().join(u'|')));
        QVERIFY(message->geometry().bottom() <= view.height());
        QVERIFY(!shows(view, "openSettingsButton"));

        state.setPhase(
            Phase::error(QStringLiteral("Add a Groq API key in Settings"), LumoSettingsSection::engine));
        QApplication::processEvents();
        QVERIFY(shows(view, "openSettingsButton"));
        auto* button = part<QAbstractButton>(view, "openSettingsButton");
        QVERIFY(button->geometry().bottom() <= view.height());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(asked, std::optional(LumoSettingsSection::engine));
    }

    // A text that did not reach the cursor is offered for copying, and only then; "Copy" puts all of it on
    // the clipboard, however much of it the card shows.
    void aTextThatWasNotPastedOffersItsCopy()
    {
        RecordingHUDState state;
        RecordingHUDView view(&state, {});
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, TestWait::limitMs()));
        const QString text =
            QStringLiteral("A sentence long enough to run past the two lines the card has room "
                           "for, so that the card shows only its beginning and the rest is cut.");
        state.setTranscriptPreview(text);
        state.setPhase(Phase::inserted(20));
        QApplication::processEvents();
        QVERIFY(!shows(view, "copyButton"));

        state.setPhase(Phase::notPasted());
        QApplication::processEvents();
        QVERIFY(shows(view, "copyButton"));
        auto* copy = part<QAbstractButton>(view, "copyButton");
        QVERIFY(copy->geometry().bottom() <= view.height());
        QTest::mouseClick(copy, Qt::LeftButton);
        QCOMPARE(QApplication::clipboard()->text(), text);
        QCOMPARE(copy->text(), QStringLiteral("Copied"));
    }

    void levelsReachTheWaveform()
    {
        RecordingHUDState state;
        RecordingHUDView view(&state, {});
        startRecording(state);
        state.pushLevel(0.1);
        state.pushLevel(0.3);
        QCOMPARE(part<WaveformView>(view, "waveform")->levels(), (QList<double>{0.1, 0.3}));
        // Releasing the key keeps the last waveform, dimmed and still, beside the spinner.
        state.setPhase(Phase::forging());
        QCOMPARE(part<WaveformView>(view, "forgingWaveform")->levels(), (QList<double>{0.1, 0.3}));
    }

    void chips()
    {
        RecordingHUDState state;
        RecordingHUDView view(&state, {});
        startRecording(state);
        auto* engine = part<HUDChip>(view, "engineChip");
        QCOMPARE(engine->symbol(), QStringLiteral("cloud"));
        state.setEngineRunsLocally(true);
        QCOMPARE(engine->symbol(), QStringLiteral("laptopcomputer"));

        state.setEngineName(QStringLiteral("A very long engine name that cannot fit in the chip at all"));
        QVERIFY(engine->shownText().endsWith(QChar(0x2026)));
        QVERIFY(engine->sizeHint().width() <= 7 + 9 + 4 + 116 + 7 + 1);

        state.setEngineName(QString());
        QVERIFY(!shows(view, "engineChip"));
        state.setModeTitle(QString());
        QVERIFY(!shows(view, "modeChip"));
        QCOMPARE(part<HUDChip>(view, "modeChip")->symbol(), QStringLiteral("sparkles"));
    }

    // The chips sit at the left edge, 6 apart, in every phase that shows them; a hint ends at the right edge.
    void bottomRowKeepsTheChipsAtTheLeft_data()
    {
        QTest::addColumn<Prepare>("prepare");
        QTest::addColumn<bool>("hint");
        QTest::newRow("recording") << Prepare(startRecording) << true;
        QTest::newRow("forging") << Prepare([](RecordingHUDState& state) {
            startRecording(state);
            state.setPhase(Phase::forging());
        }) << true;
        QTest::newRow("inserted") << Prepare([](RecordingHUDState& state) {
            startRecording(state);
            state.setPhase(Phase::inserted(3));
        }) << false;
    }

    void bottomRowKeepsTheChipsAtTheLeft()
    {
        QFETCH(Prepare, prepare);
        QFETCH(bool, hint);
        RecordingHUDState state;
        RecordingHUDView view(&state, {});
        prepare(state);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, TestWait::limitMs()));
        const QRect mode = part<QWidget>(view, "modeChip")->geometry();
        const QRect engine = part<QWidget>(view, "engineChip")->geometry();
        QCOMPARE(mode.left(), 14);
        QCOMPARE(engine.left(), mode.right() + 1 + 6);
        if (hint) {
            auto* keyHint = part<HUDText>(view, "keyHint");
            QCOMPARE(keyHint->geometry().right() + 1, 312 - 14);
            QCOMPARE(keyHint->visibleLines(), QStringList(keyHint->text()));
        }
    }

    // From ten minutes on the time has a digit more than when the row was laid out; it still shows whole.
    void elapsedTimeGrowsWithItsText()
    {
        RecordingHUDState state;
        RecordingHUDView view(&state, {});
        startRecording(state);
        state.setRecordingStartedAt(QDateTime::currentDateTimeUtc().addMSecs(-599'000));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, TestWait::limitMs()));
        auto* elapsed = part<HUDText>(view, "elapsed");
        QTRY_COMPARE(elapsed->text(), QStringLiteral("10:00"));
        QTRY_COMPARE(elapsed->visibleLines(), QStringList(QStringLiteral("10:00")));
    }

    // An inserted text's preview shares the card with the chips: two lines at most.
    void messageKeepsTwoLines()
    {
        RecordingHUDState state;
        RecordingHUDView view(&state, {});
        state.setTranscriptPreview(QString(30, QChar('x')).append(QStringLiteral(" word")).repeated(8));
        state.setPhase(Phase::inserted(8));
        auto* message = part<HUDText>(view, "message");
        message->resize(284, 30);
        const QStringList lines = message->visibleLines();
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.constLast().endsWith(QChar(0x2026)));
    }

    void closeButtonRunsOnCancel()
    {
        RecordingHUDState state;
        int cancels = 0;
        RecordingHUDView view(&state, [&cancels] { ++cancels; });
        startRecording(state);
        auto* close = part<HUDCloseButton>(view, "closeButton");
        QCOMPARE(close->accessibleName(), QStringLiteral("Cancel"));
        close->click();
        QCOMPARE(cancels, 1);

        RecordingHUDView withoutAction(&state, {});
        part<HUDCloseButton>(withoutAction, "closeButton")->click();
        QCOMPARE(cancels, 1);
    }
};

QTEST_MAIN(RecordingHUDViewTest)
#include "tst_RecordingHUDView.moc"
