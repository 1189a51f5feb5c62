// The dashboard's first showing (built, laid out and painted once) with the largest history the settings
// allow, beside the dashboard over an empty history: rounds of one full between two empty ones in random
// order (the second empty one is the noise floor). The ratio is what a full history adds to opening the
// dashboard (goal: at most 1.2x).
#include "AppCore.h"
#include "Core/AppState.h"
#include "Dashboard/DashboardView.h"
#include "Dashboard/History/HistorySection.h"
#include "Dashboard/History/ReinsertOnReturn.h"
#include "Desktop/X11Desktop.h"
#include "Updates/LumoUpdateModel.h"

#include "AppCoreInternals.h"
#include "GoalReport.h"
#include "InterleavedRounds.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>
#include <optional>

namespace {
constexpr int fullHistory = 200;
constexpr int rounds = 20;

const QString transcript = QStringLiteral(
    "Could you send me the revised figures for the third quarter before Friday, and include the notes from "
    "Tuesday's meeting so that everyone can review them ahead of the call?");

struct Fixture {
    AppCore core{X11Desktop::make(), AppCoreOptions{QStringLiteral("dk.tesk.lumo.bench.credentials")}};
    ReinsertOnReturn reinsert{core};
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
        AppCoreInternals::state(core).setHistoryItems(items);
    }
};

// Builds the window, shows it off screen and paints it once; returns the time that took, none when it did
// not paint.
std::optional<double> firstShow(const std::function<QWidget*()>& build)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<QWidget> window(build());
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(860, 620);
    window->show();
    QApplication::processEvents();
    const QPixmap painted = window->grab();
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    window.reset();
    QApplication::processEvents();
    return painted.isNull() ? std::nullopt : std::optional(elapsed);
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Fixture fixture;
    const auto dashboard = [&fixture](int historyItems) {
        fixture.setHistory(historyItems);
        return firstShow([&fixture] {
            auto* view = new DashboardView(fixture.core, fixture.updates, [](LumoSettingsSection) {});
            view->addHistorySection(new HistorySection(fixture.core, fixture.reinsert));
            return view;
        });
    };
    // Fonts, symbols and styles are loaded once per process: not by whichever window happens to come first.
    dashboard(fullHistory);
    dashboard(0);

    InterleavedRounds shows([&] { return dashboard(fullHistory); }, [&] { return dashboard(0); });
    const bool painted = shows.run(rounds);
    fixture.core.shutdown();
    if (!painted) {
        std::fprintf(stderr, "bench_DashboardView: the dashboard did not paint\n");
        return 1;
    }
    GoalReport::ratio(QStringLiteral("dashboard first show with %1 history items against an empty history")
                          .arg(fullHistory),
                      shows.contestant(), shows.baseline(), shows.baselineAgain(), 1.2, QStringLiteral("ms"));
    return 0;
}
