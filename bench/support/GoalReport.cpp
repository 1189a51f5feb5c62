#include "GoalReport.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// A figure closer to its goal than the machine's own noise could be either side of it on another run: only a
// figure that clears the goal by more than the noise floor's spread is judged.
QString verdict(double figure, double goal, double spread, double margin, const QString& unit)
{
    if (!(spread < margin)) {
        return QStringLiteral("no verdict: the noise floor spreads %1%3, not inside the goal's margin %2%3")
            .arg(spread, 0, 'f', 2)
            .arg(margin, 0, 'f', 2)
            .arg(unit);
    }
    if (std::abs(figure - goal) <= spread) {
        return QStringLiteral("no verdict: the figure lies within the noise floor (±%1%2) of the goal")
            .arg(spread, 0, 'f', 2)
            .arg(unit);
    }
    return figure <= goal ? QStringLiteral("met") : QStringLiteral("missed");
}

QString quantileName(double q)
{
    return q == 0.5 ? QStringLiteral("median") : QStringLiteral("p%1").arg(qRound(q * 100));
}

void print(const QString& line)
{
    std::printf("GOAL %s\n", qPrintable(line));
    std::fflush(stdout);
}

// The ratios' median and the noise floor's spread of rounds of contestant and baseline.
struct Ratios {
    double figure;
    double spread;
};

Ratios ratios(const QList<double>& contestant, const QList<double>& baseline,
              const QList<double>& baselineAgain)
{
    QList<double> ratios;
    QList<double> noise;
    for (qsizetype round = 0; round < contestant.size(); ++round) {
        ratios.append(contestant.at(round) / baseline.at(round));
        noise.append(baselineAgain.at(round) / baseline.at(round));
    }
    return {GoalReport::quantile(ratios, 0.5), std::max(std::abs(GoalReport::quantile(noise, 0.25) - 1),
                                                        std::abs(GoalReport::quantile(noise, 0.75) - 1))};
}

// "name: 1.05x (a unit beside the bare b unit, medians; <goal>); noise floor ±Nx over K rounds, load L ->
// <verdict>"
void printRatio(const QString& name, const QList<double>& contestant, const QList<double>& baseline,
                const Ratios& figures, const QString& goal, const QString& verdict, const QString& unit)
{
    print(
        QStringLiteral("%1: %2x (%3 %4 beside the bare %5 %4, medians; %6); noise floor ±%7x over %8 rounds, "
                       "load %9 -> %10")
            .arg(name)
            .arg(figures.figure, 0, 'f', 2)
            .arg(GoalReport::quantile(contestant, 0.5), 0, 'f', 2)
            .arg(unit)
            .arg(GoalReport::quantile(baseline, 0.5), 0, 'f', 2)
            .arg(goal)
            .arg(figures.spread, 0, 'f', 2)
            .arg(contestant.size())
            .arg(GoalReport::loadAverage(), 0, 'f', 1)
            .arg(verdict));
}
} // namespace

namespace GoalReport {

double quantile(QList<double> values, double q)
{
    if (values.isEmpty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    return values.at(qsizetype(std::lround(q * double(values.size() - 1))));
}

void ratio(const QString& name, const QList<double>& contestant, const QList<double>& baseline,
           const QList<double>& baselineAgain, double goal, const QString& unit)
{
    const Ratios figures = ratios(contestant, baseline, baselineAgain);
    printRatio(name, contestant, baseline, figures, QStringLiteral("goal at most %1x").arg(goal, 0, 'f', 2),
               verdict(figures.figure, goal, figures.spread, goal - 1, QStringLiteral("x")), unit);
}

void comparison(const QString& name, const QList<double>& contestant, const QList<double>& baseline,
                const QList<double>& baselineAgain, const QString& unit)
{
    printRatio(name, contestant, baseline, ratios(contestant, baseline, baselineAgain),
               QStringLiteral("no goal"), QStringLiteral("figure only"), unit);
}

void excess(const QString& name, const QList<double>& contestant, const QList<double>& baseline,
            const QList<double>& baselineAgain, double q, double goal, const QString& unit)
{
    QList<double> own;
    QList<double> noise;
    for (qsizetype round = 0; round < contestant.size(); ++round) {
        own.append(contestant.at(round) - baseline.at(round));
        noise.append(std::abs(baselineAgain.at(round) - baseline.at(round)));
    }
    const double figure = quantile(own, q);
    const double spread = quantile(noise, q);
    print(QStringLiteral("%1: %2 %3 at the %4 (%5 %3 in all beside the bare %6 %3); goal at most %7 %3; "
                         "noise floor ±%8 %3 over %9 rounds, load %10 -> %11")
              .arg(name)
              .arg(figure, 0, 'f', 2)
              .arg(unit)
              .arg(quantileName(q))
              .arg(quantile(contestant, q), 0, 'f', 2)
              .arg(quantile(baseline, q), 0, 'f', 2)
              .arg(goal, 0, 'f', 2)
              .arg(spread, 0, 'f', 2)
              .arg(contestant.size())
              .arg(loadAverage(), 0, 'f', 1)
              .arg(verdict(figure, goal, spread, goal, QStringLiteral(" ") + unit)));
}

void absolute(const QString& name, const QList<double>& contestant, const QList<double>& baseline,
              const QList<double>& baselineAgain, double q, double goal, const QString& unit)
{
    QList<double> noise;
    for (qsizetype round = 0; round < baseline.size(); ++round) {
        noise.append(std::abs(baselineAgain.at(round) - baseline.at(round)));
    }
    const double figure = quantile(contestant, q);
    const double spread = quantile(noise, q);
    print(QStringLiteral("%1: %2 %3 at the %4 (median %5 %3) beside the bare %6 %3 (median %7 %3); goal at "
                         "most %8 %3; noise floor ±%9 %3 over %10 rounds, load %11 -> %12")
              .arg(name)
              .arg(figure, 0, 'f', 2)
              .arg(unit)
              .arg(quantileName(q))
              .arg(quantile(contestant, 0.5), 0, 'f', 2)
              .arg(quantile(baseline, q), 0, 'f', 2)
              .arg(quantile(baseline, 0.5), 0, 'f', 2)
              .arg(goal, 0, 'f', 2)
              .arg(spread, 0, 'f', 2)
              .arg(contestant.size())
              .arg(loadAverage(), 0, 'f', 1)
              .arg(verdict(figure, goal, spread, goal, QStringLiteral(" ") + unit)));
}

double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().split(' ').value(0).toDouble() : 0;
}

} // namespace GoalReport
