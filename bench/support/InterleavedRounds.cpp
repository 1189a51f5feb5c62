#include "InterleavedRounds.h"

#include <algorithm>
#include <array>

int InterleavedRounds::countFrom(const QStringList& arguments, int fallback)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("--rounds="))) {
            return std::max(1, argument.mid(9).toInt());
        }
    }
    return fallback;
}

InterleavedRounds::InterleavedRounds(Measurement contestant, Measurement baseline)
    : m_measureContestant(std::move(contestant))
    , m_measureBaseline(std::move(baseline))
{
}

bool InterleavedRounds::run(int rounds, int warmUp)
{
    for (int round = 0; round < warmUp + rounds; ++round) {
        // 0 is the contestant, 1 the baseline, 2 the baseline again.
        std::array<int, 3> order{0, 1, 2};
        std::shuffle(order.begin(), order.end(), m_random);
        std::array<double, 3> times{};
        for (const int run : order) {
            const std::optional<double> time = run == 0 ? m_measureContestant() : m_measureBaseline();
            if (!time) {
                return false;
            }
            times[run] = *time;
        }
        if (round >= warmUp) {
            m_contestant.append(times[0]);
            m_baseline.append(times[1]);
            m_baselineAgain.append(times[2]);
        }
    }
    return true;
}
