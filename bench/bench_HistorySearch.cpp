// A keystroke in the dashboard history's search field with the largest history the settings allow (200
// items in three applications): the section filters, regroups, lays out and paints again (goal: at most
// 16 ms, one frame, at the median). Beside it, in the same rounds and in random order, twice (the second is
// the noise floor), the same keystrokes into a bare window of a line edit over 200 plain labels that it
// shows or hides by the same test, laid out and painted the same way: the simplest filtered list Qt can make
// on this machine.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Dashboard/History/HistoryGroups.h"
#include "Dashboard/History/HistorySearchField.h"
#include "Dashboard/History/HistorySection.h"
#include "Dashboard/History/ReinsertOnReturn.h"
#include "Desktop/X11Desktop.h"

#include "AppCoreInternals.h"
#include "GoalReport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <random>

namespace {
constexpr int fullHistory = 200;
constexpr int rounds = 10;

// What a user types, a letter at a time, and then deletes again.
const QStringList keystrokes{QStringLiteral("f"),       QStringLiteral("fi"),
                             QStringLiteral("fig"),     QStringLiteral("figu"),
                             QStringLiteral("figur"),   QStringLiteral("figure"),
                             QStringLiteral("figures"), QStringLiteral("figure"),
                             QStringLiteral("figur"),   QStringLiteral("figu"),
                             QStringLiteral("fig"),     QStringLiteral("fi"),
                             QStringLiteral("f"),       QString()};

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

// Types every keystroke into `field`, each one laid out and painted; the time of each, in milliseconds.
QList<double> typeAll(QWidget& window, QLineEdit& field)
{
    QList<double> times;
    for (const QString& text : keystrokes) {
        QElapsedTimer timer;
        timer.start();
        field.setText(text);
        QApplication::processEvents();
        const QPixmap painted = window.grab();
        times.append(painted.isNull() ? -1 : double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

// The bare list: a line edit over one word-wrapped label per item, shown or hidden by the same test.
struct BareList {
    QList<DictationHistoryItem> items = fullHistoryItems();
    QLineEdit* field = new QLineEdit;
    std::unique_ptr<QWidget> window;

    BareList()
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->addWidget(field);
        QList<QLabel*> labels;
        for (const DictationHistoryItem& item : items) {
            auto* label = new QLabel(HistoryGroups::shownText(item));
            label->setWordWrap(true);
            labels.append(label);
            column->addWidget(label);
        }
        QObject::connect(field, &QLineEdit::textChanged, [this, labels](const QString& text) {
            for (qsizetype index = 0; index < items.size(); ++index) {
                labels.at(index)->setVisible(
                    items.at(index).rawTranscript.contains(text, Qt::CaseInsensitive));
            }
        });
        window = scrollingWindow(content);
    }
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    AppCore core(X11Desktop::make(), AppCoreOptions{QStringLiteral("dk.tesk.lumo.bench.credentials")});
    ReinsertOnReturn reinsert(core);
    AppCoreInternals::state(core).setHistoryItems(fullHistoryItems());
    auto* section = new HistorySection(core, reinsert);
    const std::unique_ptr<QWidget> historyWindow = scrollingWindow(section);
    BareList bare;
    BareList bareAgain;

    QList<double> history;
    QList<double> bareTimes;
    QList<double> bareAgainTimes;
    std::mt19937 random(std::random_device{}());
    for (int round = 0; round < rounds; ++round) {
        QList<int> order{0, 1, 2};
        std::shuffle(order.begin(), order.end(), random);
        for (const int contestant : order) {
            switch (contestant) {
            case 0:
                history += typeAll(*historyWindow, *section->searchField()->lineEdit());
                break;
            case 1:
                bareTimes += typeAll(*bare.window, *bare.field);
                break;
            default:
                bareAgainTimes += typeAll(*bareAgain.window, *bareAgain.field);
                break;
            }
        }
    }
    GoalReport::absolute(QStringLiteral("history search keystroke with %1 items").arg(fullHistory), history,
                         bareTimes, bareAgainTimes, 0.5, 16, QStringLiteral("ms"));
    core.shutdown();
    return 0;
}
