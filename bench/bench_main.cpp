// Runs the benchmarks, then prints each data-module figure beside its bare-SQL baseline.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_registry.h"
#include "bench_support.h"
#include "data/database.h"
#include "data_module_bench.h"

namespace {

using namespace zumraqa;

// Console output as usual, and every run's times kept for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    struct Times {
        double wallMs = -1, cpuMs = -1; // negative when the benchmark did not run
    };

    // Prints through the base class first, then files the times under the benchmark's name. One
    // call may bring several runs, and repeated runs add further samples under the same name.
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // A run that ended in an error has no usable times. Skipping it leaves the name
            // without samples, and the summary then omits its comparison.
            if (r.error_occurred) continue;
            // With --benchmark_report_aggregates_only only the aggregates come: keep the median.
            const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if (r.run_type != Run::RT_Iteration && !median) continue;
            // The multiplier is units per second, so this converts any unit to milliseconds:
            // microseconds give 1e3 / 1e6 = 0.001, and 1500 us become 1.5 ms.
            const double toMs = 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            // function_name is the name as registered, without the parts the library appends, such
            // as "/real_time", so it matches the names in the comparisons.
            Samples& s = (median ? m_medians : m_runs)[r.run_name.function_name];
            s.wall.push_back(r.GetAdjustedRealTime() * toMs);
            s.cpu.push_back(r.GetAdjustedCPUTime() * toMs);
            for (const auto& [name, counter] : r.counters) m_counters[r.run_name.function_name][name] = counter.value;
        }
    }

    // Medians over repetitions (--benchmark_repetitions).
    Times times(const std::string& name) const {
        // Single runs come first; the library's own medians serve only when no single run was
        // reported. Wall and CPU medians are taken separately and may come from different
        // repetitions.
        for (const auto* samples : {&m_runs, &m_medians})
            if (auto it = samples->find(name); it != samples->end() && !it->second.wall.empty())
                return {median(it->second.wall), median(it->second.cpu)};
        return {};
    }
    double counter(const std::string& name, const std::string& c) const {
        auto it = m_counters.find(name);
        if (it == m_counters.end() || !it->second.count(c)) return -1;
        return it->second.at(c);
    }

private:
    struct Samples {
        std::vector<double> wall, cpu;
    };
    // Takes a copy because it sorts. The list must not be empty, which times() checks first. {4,
    // 1, 3} gives 3, and {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5.
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }
    std::map<std::string, Samples> m_runs, m_medians;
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
        // The error text replaces the counts, so a failure here doesn't cost the user the summary.
        out = e.what();
    }
    return out;
}

void printSummary(const SummaryReporter& r) {
    std::printf("\nData module against bare SQL on %s\n(%s; medians; the goals are for wall time)\n\n",
                bench::databasePath().c_str(), rowCounts().c_str());
    std::printf("%-54s %9s %9s %7s %7s  %s\n", "", "DM ms", "SQL ms", "ratio", "cpu", "goal");
    // A copy, so that appending the other subsystems' comparisons leaves the shared list as it
    // was.
    std::vector<bench::Comparison> all = bench::comparisons();
    all.insert(all.end(), bench::extraComparisons().begin(), bench::extraComparisons().end());
    for (const auto& c : all) {
        const auto dm = r.times(c.dataset), sql = r.times(c.bareSql);
        // A comparison needs both sides; one left out by --benchmark_filter, for example, drops
        // the line.
        if (dm.wallMs < 0 || sql.wallMs < 0) continue;
        const double ratio = sql.wallMs > 0 ? dm.wallMs / sql.wallMs : 0;
        const double cpuRatio = sql.cpuMs > 0 ? dm.cpuMs / sql.cpuMs : 0;
        // The time must be under its goal, while the ratio may equal its own. With goals 20 and 3,
        // 12 ms against 5 ms is 2.40x and met; 12 ms against 3 ms is 4.00x and missed, though fast
        // enough.
        const bool met = dm.wallMs < c.goalMs && (c.goalRatio == 0 || ratio <= c.goalRatio);
        std::string goal = "< " + std::to_string(static_cast<int>(c.goalMs)) + " ms";
        if (c.goalRatio > 0) {
            char ratioText[16];
            // %g writes 3 as "3", where std::to_string would give "3.000000".
            std::snprintf(ratioText, sizeof ratioText, "%g", c.goalRatio);
            goal += std::string(", <= ") + ratioText + "x";
        }
        std::printf("%-54s %9.3f %9.3f %6.2fx %6.2fx  %s %s\n", c.what, dm.wallMs, sql.wallMs, ratio, cpuRatio,
                    goal.c_str(), met ? "met" : "MISSED");
    }
    const double rss = r.counter(bench::kMemoryBenchmark, "VmRSS_MB");
    if (rss >= 0)
        std::printf("%-54s %9.1f MB %24s  < %d MB %s\n", "Resident memory after DM opens", rss, "",
                    static_cast<int>(bench::kMemoryGoalMb), rss < bench::kMemoryGoalMb ? "met" : "MISSED");
}

// The 19 is the length of "--benchmark_format=", so the second comparison sees only the value.
// Without the flag the output is the console's.
bool consoleOutput(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--benchmark_format=", 19) == 0 && std::strcmp(argv[i] + 19, "console") != 0)
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Must come before Initialize(), which removes the flags it recognises from argv.
    const bool console = consoleOutput(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    try {
        bench::openDatabase(); // a missing file or a wrong key stops here, not inside a benchmark
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    bench::registerDataModuleBenchmarks();
    // After the data module's own, whose memory benchmark has to be registered first to run in a
    // process nothing else has grown.
    for (auto fn : bench::extraRegistrations()) fn();
    if (console) {
        SummaryReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printSummary(reporter);
    } else {
        // For another format the library picks the reporter itself, and no summary is printed that
        // would mix text into that output.
        benchmark::RunSpecifiedBenchmarks();
    }
    benchmark::Shutdown();
    return 0;
}
