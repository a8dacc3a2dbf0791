// Arms of a benchmark measured side by side: every round runs each arm once,
// the order turning from round to round, so the load of a shared machine falls
// on every arm alike and the ratio of their times means something.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace jcbench {

// Seconds that f takes.
template <class F>
double timed(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

inline double threadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// CPU seconds of this thread that f takes: on a shared machine the time the
// thread waited for a core does not count against the arm it fell in.
template <class F>
double cpuTimed(F&& f) {
    const double start = threadCpuSeconds();
    f();
    return threadCpuSeconds() - start;
}

class Rounds {
public:
    // An arm runs once and returns the seconds it measured (so that it can leave
    // its own set-up out).
    using Arm = std::function<double()>;

    void add(std::string name, Arm arm) {
        m_names.push_back(std::move(name));
        m_arms.push_back(std::move(arm));
        m_seconds.push_back(0);
    }

    void round() {
        const size_t n = m_arms.size();
        for (size_t k = 0; k < n; ++k) {
            const size_t i = (m_round + k) % n;
            m_seconds[i] += m_arms[i]();
        }
        ++m_round;
    }

    size_t rounds() const { return m_round; }
    double seconds(size_t arm) const { return m_seconds[arm]; }

    // Counters of the mean milliseconds of each arm per round.
    void report(benchmark::State& state) const {
        if (m_round == 0)
            return;
        for (size_t i = 0; i < m_arms.size(); ++i)
            state.counters[m_names[i] + "_ms"] = m_seconds[i] / double(m_round) * 1000.0;
    }

private:
    std::vector<std::string> m_names;
    std::vector<Arm> m_arms;
    std::vector<double> m_seconds;
    size_t m_round = 0;
};

// The minimum and maximum over repetitions beside the mean, median and spread.
inline benchmark::internal::Benchmark* withMinMax(benchmark::internal::Benchmark* b) {
    return b
        ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
        ->ComputeStatistics("max", [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });
}

}  // namespace jcbench
