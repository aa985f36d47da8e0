#pragma once

#include <vector>

#include "data_module_bench.h"

namespace zumraqa::bench {

using RegisterFn = void (*)();

// A subsystem's benchmarks join the program from their own file:
//   static const bool registered = zumraqa::bench::addBenchmarks(registerMine, {{...}, ...});
// The function registers them with Google Benchmark; the comparisons join the summary table.
bool addBenchmarks(RegisterFn registerFn, std::vector<Comparison> comparisons);

std::vector<RegisterFn>& extraRegistrations();
std::vector<Comparison>& extraComparisons();

} // namespace zumraqa::bench
