#pragma once

#include <vector>

namespace zumraqa::bench {

// A benchmark of the data module paired with the same reads done by bare SQL.
struct Comparison {
    const char* what;
    const char* dataset; // benchmark names
    const char* bareSql;
    double goalMs;
    double goalRatio; // 0: no goal for the ratio
};

inline constexpr const char* kMemoryBenchmark = "MemoryAfterOpeningDM";
inline constexpr double kMemoryGoalMb = 150;

const std::vector<Comparison>& comparisons();
void registerDataModuleBenchmarks();

} // namespace zumraqa::bench
