#pragma once

#include <QList>
#include <QStringList>

#include <functional>
#include <optional>
#include <random>

// Times a contestant beside its bare baseline in interleaved rounds: each round runs the contestant once and
// the baseline twice, in a fresh random order, so a machine that slows down meanwhile weighs on all three and
// none always runs first. The second baseline run is the noise floor: what the machine alone makes of the
// same measurement. The three lists feed GoalReport.
class InterleavedRounds {
public:
    // One timed run; none when it failed.
    using Measurement = std::function<std::optional<double>()>;

    // The round count asked for with --rounds=N among `arguments` (at least 1), else `fallback`.
    static int countFrom(const QStringList& arguments, int fallback);

    InterleavedRounds(Measurement contestant, Measurement baseline);

    // Runs `warmUp` rounds whose times are dropped (connections, caches and libraries warm up in them), then
    // `rounds` kept ones. False as soon as a run failed; the rounds kept until then stay.
    bool run(int rounds, int warmUp = 0);

    const QList<double>& contestant() const { return m_contestant; }
    const QList<double>& baseline() const { return m_baseline; }
    const QList<double>& baselineAgain() const { return m_baselineAgain; }

private:
    Measurement m_measureContestant;
    Measurement m_measureBaseline;
    std::mt19937 m_random{std::random_device{}()};
    QList<double> m_contestant;
    QList<double> m_baseline;
    QList<double> m_baselineAgain;
};
