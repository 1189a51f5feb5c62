#pragma once

#include <QList>
#include <QString>

// How a benchmark states a goal's figure. Every figure comes from interleaved rounds (each round measures the
// contestant and its bare baseline back to back, so a machine that slows down weighs on both), and a second
// bare run in each round gives the noise floor: what the machine alone makes of the same measurement. A
// verdict is given only when the noise floor's spread lies inside the goal's margin and the figure is farther
// from the goal than that spread; otherwise the line says that this machine cannot tell. Each goal is one
// line beginning "GOAL " and ending in its verdict, which scripts/bench.sh gathers and counts.
namespace GoalReport {

// The q-quantile (0..1) of `values`, nearest rank; 0 for none.
double quantile(QList<double> values, double q);

// A goal on the ratio contestant / baseline per round ("at most 1.2x the bare POST"): the figure is the
// ratios' median; the noise floor is the ratio of the second bare run to the first, and its spread the
// larger distance of its middle half from 1. The margin is goal - 1.
void ratio(const QString& name, const QList<double>& contestant, const QList<double>& baseline,
           const QList<double>& baselineAgain, double goal, const QString& unit);

// A goal on the contestant's own time, contestant - baseline per round ("our share at most 30 ms at the
// median"), at quantile `q`: the noise floor is second bare run - first bare run, and its spread that
// difference's distance from 0 at the same quantile. The margin is the goal itself.
void excess(const QString& name, const QList<double>& contestant, const QList<double>& baseline,
            const QList<double>& baselineAgain, double q, double goal, const QString& unit);

// A goal on the contestant's own figure at quantile `q` ("at most 20 ms at the 95th percentile"), with a
// bare baseline measured in the same rounds shown beside it: the noise floor is how far the second bare run
// lies from the first, at the same quantile. The margin is the goal itself.
void absolute(const QString& name, const QList<double>& contestant, const QList<double>& baseline,
              const QList<double>& baselineAgain, double q, double goal, const QString& unit);

// A figure with no goal set, on the ratio contestant / baseline per round: the line shows the ratios' median
// and the noise floor as ratio() does, and says it is a figure only.
void comparison(const QString& name, const QList<double>& contestant, const QList<double>& baseline,
                const QList<double>& baselineAgain, const QString& unit);

// The machine's load average over the last minute, for the report.
double loadAverage();

} // namespace GoalReport
