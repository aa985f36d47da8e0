// Runs the benchmarks, then prints each data-module figure beside its bare-SQL baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "data/database.h"
#include "data_module_bench.h"

namespace {

using namespace zumraqa;

// Console output as usual, and every run's wall time kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const double ms = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e3;
            m_ms[r.run_name.function_name].push_back(ms);
            for (const auto& [name, counter] : r.counters) m_counters[r.run_name.function_name][name] = counter.value;
        }
    }

    // Median over repetitions (--benchmark_repetitions); negative when the benchmark did not run.
    double ms(const std::string& name) const {
        auto it = m_ms.find(name);
        if (it == m_ms.end() || it->second.empty()) return -1;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    double counter(const std::string& name, const std::string& c) const {
        auto it = m_counters.find(name);
        if (it == m_counters.end() || !it->second.count(c)) return -1;
        return it->second.at(c);
    }

private:
    std::map<std::string, std::vector<double>> m_ms;
    std::map<std::string, std::map<std::string, double>> m_counters;
};

std::string rowCounts() {
    std::string out;
    try {
        auto c = bench::openDatabase();
        for (const char* t : {"Looksys", "d_z", "ITEMS", "STUDENT"})
            out += std::string(out.empty() ? "" : ", ") + t + " " +
                   data::queryScalar(*c, std::string("SELECT count(*) FROM ") + t).toString();
    } catch (const std::exception& e) {
        out = e.what();
    }
    return out;
}

void printSummary(const SummaryReporter& r) {
    std::printf("\nData module against bare SQL on %s\n(%s; medians of wall time)\n\n",
                bench::databasePath().c_str(), rowCounts().c_str());
    std::printf("%-54s %10s %10s %7s  %s\n", "", "DM ms", "SQL ms", "ratio", "goal");
    for (const auto& c : bench::comparisons()) {
        const double dm = r.ms(c.dataset), sql = r.ms(c.bareSql);
        if (dm < 0 || sql < 0) continue;
        const double ratio = sql > 0 ? dm / sql : 0;
        const bool met = dm < c.goalMs && (c.goalRatio == 0 || ratio <= c.goalRatio);
        std::string goal = "< " + std::to_string(static_cast<int>(c.goalMs)) + " ms";
        if (c.goalRatio > 0) goal += ", <= " + std::to_string(static_cast<int>(c.goalRatio)) + "x";
        std::printf("%-54s %10.3f %10.3f %6.2fx  %s %s\n", c.what, dm, sql, ratio, goal.c_str(),
                    met ? "met" : "MISSED");
    }
    const double rss = r.counter(bench::kMemoryBenchmark, "VmRSS_MB");
    if (rss >= 0)
        std::printf("%-54s %10.1f MB %17s  < %d MB %s\n", "Resident memory after DM opens", rss, "",
                    static_cast<int>(bench::kMemoryGoalMb), rss < bench::kMemoryGoalMb ? "met" : "MISSED");
}

bool consoleOutput(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 && std::strcmp(argv[i] + 19, "console") != 0)
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const bool console = consoleOutput(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    try {
        bench::databasePath();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    bench::registerDataModuleBenchmarks();
    if (console) {
        SummaryReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printSummary(reporter);
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
