// A keystroke in the dashboard history's search field with the largest history the settings allow (200
// items in three applications): the section filters, regroups, lays out and paints again. Beside it, in the
// same run, the same keystrokes into a bare window of a line edit over 200 plain labels that it shows or
// hides by the same test, laid out and painted the same way. The ratio says what the section costs over the
// simplest filtered list Qt can make on this machine.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Dashboard/History/HistoryGroups.h"
#include "Dashboard/History/HistorySearchField.h"
#include "Dashboard/History/HistorySection.h"
#include "Desktop/X11Desktop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>

namespace {
constexpr int fullHistory = 200;

// What a user types, a letter at a time, and then deletes again.
const QStringList keystrokes{QStringLiteral("f"),       QStringLiteral("fi"),
                             QStringLiteral("fig"),     QStringLiteral("figu"),
                             QStringLiteral("figur"),   QStringLiteral("figure"),
                             QStringLiteral("figures"), QStringLiteral("figure"),
                             QStringLiteral("figur"),   QStringLiteral("figu"),
                             QStringLiteral("fig"),     QStringLiteral("fi"),
                             QStringLiteral("f"),       QString()};

QMap<QString, double> meanMilliseconds;

QList<DictationHistoryItem> fullHistoryItems()
{
    const QStringList texts{
        QStringLiteral(
            "Could you send me the revised figures for the third quarter before Friday, and include "
            "the notes from Tuesday's meeting so that everyone can review them ahead of the call?"),
        QStringLiteral("Remind me to book the train tickets for the conference next month."),
        QStringLiteral("git rebase the feature branch onto main and rerun the integration tests")};
    const QStringList apps{QStringLiteral("Thunderbird"), QStringLiteral("Firefox"),
                           QStringLiteral("Konsole")};
    QList<DictationHistoryItem> items;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int index = 0; index < fullHistory; ++index) {
        DictationHistoryItem item;
        item.id = QUuid::createUuid();
        item.rawTranscript = texts.at(index % 3) + QStringLiteral(" #%1").arg(index);
        item.cleanedTranscript = item.rawTranscript.toUpper();
        item.backend = QStringLiteral("openai-realtime");
        item.modeName = QStringLiteral("Clean text");
        item.targetAppName = apps.at(index % 7 % 3);
        item.audioDurationSeconds = 12.5;
        item.createdAt = now.addSecs(-90 * index);
        items.append(item);
    }
    return items;
}

// A window the size of the dashboard whose column scrolls.
std::unique_ptr<QWidget> scrollingWindow(QWidget* content)
{
    auto window = std::make_unique<QWidget>();
    auto* scroll = new QScrollArea(window.get());
    scroll->setWidget(content);
    scroll->setWidgetResizable(true);
    (new QVBoxLayout(window.get()))->addWidget(scroll);
    window->setAttribute(Qt::WA_DontShowOnScreen);
    window->resize(860, 620);
    window->show();
    QApplication::processEvents();
    return window;
}

// Types every keystroke into `field`, each one laid out and painted; the mean time of one.
void measure(benchmark::State& state, const QString& name, QWidget& window, QLineEdit& field)
{
    double total = 0;
    qint64 count = 0;
    for (auto _ : state) {
        double elapsed = 0;
        for (const QString& text : keystrokes) {
            QElapsedTimer timer;
            timer.start();
            field.setText(text);
            QApplication::processEvents();
            const QPixmap painted = window.grab();
            benchmark::DoNotOptimize(painted.cacheKey());
            elapsed += double(timer.nsecsElapsed()) / 1e6;
        }
        total += elapsed;
        count += keystrokes.size();
        state.SetIterationTime(elapsed / 1e3);
    }
    meanMilliseconds.insert(name, total / double(count));
}

void BM_BareFilteredListKeystroke(benchmark::State& state)
{
    const QList<DictationHistoryItem> items = fullHistoryItems();
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* field = new QLineEdit;
    column->addWidget(field);
    QList<QLabel*> labels;
    for (const DictationHistoryItem& item : items) {
        auto* label = new QLabel(HistoryGroups::shownText(item));
        label->setWordWrap(true);
        labels.append(label);
        column->addWidget(label);
    }
    QObject::connect(field, &QLineEdit::textChanged, [&items, labels](const QString& text) {
        for (qsizetype index = 0; index < items.size(); ++index) {
            labels.at(index)->setVisible(items.at(index).rawTranscript.contains(text, Qt::CaseInsensitive));
        }
    });
    const std::unique_ptr<QWidget> window = scrollingWindow(content);
    measure(state, QStringLiteral("bare"), *window, *field);
}

void BM_HistorySearchKeystroke(benchmark::State& state)
{
    AppCore core(X11Desktop::make(), AppCoreOptions{QStringLiteral("dk.tesk.lumo.bench.credentials")});
    core.state().setHistoryItems(fullHistoryItems());
    auto* section = new HistorySection(core);
    const std::unique_ptr<QWidget> window = scrollingWindow(section);
    measure(state, QStringLiteral("history"), *window, *section->searchField()->lineEdit());
    core.shutdown();
}

BENCHMARK(BM_BareFilteredListKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_HistorySearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double bare = meanMilliseconds.value(QStringLiteral("bare"));
    const double history = meanMilliseconds.value(QStringLiteral("history"));
    if (bare > 0 && history > 0) {
        std::printf(
            "history search keystroke with %d items: %.1f ms, %.2f x a bare filtered list's %.1f ms\n",
            fullHistory, history, history / bare, bare);
    }
    return 0;
}
