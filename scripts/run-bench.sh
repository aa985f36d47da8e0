#!/usr/bin/env bash
# Runs the benchmarks. Small data by default (what CI does, to prove they run);
#   scripts/run-bench.sh busy   on a busy shop's ten years (generated once, then reused).
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/install-deps.sh"
scale="${1:-small}"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target zumraqa-bench zumraqa-print-bench zumraqa-cli
db="${ZUMRAQA_BENCH_DB:-build/bench-$scale.db}"
if [ ! -f "$db" ]; then
  build/src/cli/zumraqa-cli --database "$db" demo --scale "$scale"
fi
shift || true
ZUMRAQA_BENCH_DB="$db" build/bench/zumraqa-bench "$@"
ZUMRAQA_BENCH_DB="$db" build/bench/zumraqa-print-bench "$@"
