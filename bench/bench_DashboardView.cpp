// The dashboard's first showing (built, laid out and painted once) with the largest history the settings
// allow, beside a bare window of a scroll area, a few labels and a text editor built and shown the same way
// in the same run, and beside the dashboard over an empty history. The ratios say what the dashboard costs
// over what any Qt window of its kind costs on this machine, and what a full history adds to it.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Dashboard/DashboardView.h"
#include "Dashboard/History/HistorySection.h"
#include "Desktop/X11Desktop.h"
#include "Updates/LumoUpdateModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {
constexpr int fullHistory = 200;

QMap<QString, double> meanMilliseconds;

const QString transcript = QStringLiteral(
    "Could you send me the revised figures for the third quarter before Friday, and include the notes from "
    "Tuesday's meeting so that everyone can review them ahead of the call?");

struct Fixture {
    AppCore core{X11Desktop::make(), AppCoreOptions{QStringLiteral("dk.tesk.lumo.bench.credentials")}};
    LumoUpdateModel updates{QUrl(), QVersionNumber(1, 0)};

    void setHistory(int count)
    {
        QList<DictationHistoryItem> items;
        const QDateTime now = QDateTime::currentDateTimeUtc();
        for (int index = 0; index < count; ++index) {
            DictationHistoryItem item;
            item.id = QUuid::createUuid();
            item.rawTranscript = transcript;
            item.cleanedTranscript = transcript.toUpper();
            item.backend = QStringLiteral("openai-realtime");
            item.modeName = QStringLiteral("Clean text");
            item.targetAppName = index % 3 == 0 ? QStringLiteral("Text Editor") : QStringLiteral("Firefox");
            item.audioDurationSeconds = 12.5;
            item.elapsedTranscriptionSeconds = 1.25;
            item.createdAt = now.addSecs(-90 * index);
            items.append(item);
        }
        core.state().setHistoryItems(items);
    }
};

// Made by main(), inside the application's lifetime.
Fixture* theFixture = nullptr;

// Builds the window, shows it off screen and paints it once; returns the time that took.
double firstShow(const std::function<QWidget*()>& build)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QWidget> window(build());
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(860, 620);
    window->show();
    QApplication::processEvents();
    const QPixmap painted = window->grab();
    benchmark::DoNotOptimize(painted.cacheKey());
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    window.reset();
    QApplication::processEvents();
    return elapsed;
}

void measure(benchmark::State& state, const QString& name, const std::function<QWidget*()>& build)
{
    double total = 0;
    for (auto _ : state) {
        const double elapsed = firstShow(build);
        total += elapsed;
        state.SetIterationTime(elapsed / 1e3);
    }
    meanMilliseconds.insert(name, total / double(state.iterations()));
}

QWidget* bareWindow()
{
    auto* window = new QWidget;
    auto* scroll = new QScrollArea(window);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    for (int index = 0; index < 8; ++index) {
        column->addWidget(new QLabel(QStringLiteral("Section %1").arg(index)));
    }
    column->addWidget(new QPlainTextEdit);
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    (new QVBoxLayout(window))->addWidget(scroll);
    return window;
}

void BM_BareWindowFirstShow(benchmark::State& state)
{
    measure(state, QStringLiteral("bare"), &bareWindow);
}

void dashboardFirstShow(benchmark::State& state, const QString& name, int historyItems)
{
    Fixture& f = *theFixture;
    f.setHistory(historyItems);
    measure(state, name, [&f] {
        auto* view = new DashboardView(f.core, f.updates, [] {});
        view->addHistorySection(new HistorySection(f.core));
        return view;
    });
}

void BM_DashboardFirstShowEmptyHistory(benchmark::State& state)
{
    dashboardFirstShow(state, QStringLiteral("empty"), 0);
}

void BM_DashboardFirstShowFullHistory(benchmark::State& state)
{
    dashboardFirstShow(state, QStringLiteral("full"), fullHistory);
}

BENCHMARK(BM_BareWindowFirstShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_DashboardFirstShowEmptyHistory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_DashboardFirstShowFullHistory)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Fixture fixture;
    theFixture = &fixture;
    // Fonts, symbols and styles are loaded once per process: not by whichever window happens to come first.
    firstShow(&bareWindow);
    firstShow([&fixture] { return new DashboardView(fixture.core, fixture.updates, [] {}); });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double bare = meanMilliseconds.value(QStringLiteral("bare"));
    const double empty = meanMilliseconds.value(QStringLiteral("empty"));
    const double full = meanMilliseconds.value(QStringLiteral("full"));
    if (bare > 0 && empty > 0 && full > 0) {
        std::printf("dashboard first show with %d history items: %.1f ms, %.2f x a bare window's %.1f ms, "
                    "%.2f x the dashboard over an empty history (%.1f ms)\n",
                    fullHistory, full, full / bare, bare, full / empty, empty);
    }
    fixture.core.shutdown();
    return 0;
}
