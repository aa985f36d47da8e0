#!/usr/bin/env bash
# Builds everything and runs every test.
#   scripts/run-tests.sh             the normal build (build/)
#   scripts/run-tests.sh --sanitize  AddressSanitizer + UBSan build (build-asan/)
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/install-deps.sh"

dir=build
extra=()
targets=()
labels=()
if [ "${1:-}" = "--sanitize" ]; then
  # The sanitizers run over the core and rendering suites and one screen suite (the sales
  # screen, the busiest); the other screen suites run in the normal build.
  dir=build-asan
  extra=(-DZUMRAQA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DZUMRAQA_BUILD_BENCH=OFF)
  suites=(common_tests data_tests shell_tests demo_tests cli_tests stock_tests sales_tests
          sales_print_tests accounts_tests accounts_data_tests accounts_cli_tests
          accounts_reports_tests peripherals_tests reports_tests sales_ui_tests)
  targets=(--target zumraqa-cli "${suites[@]}")
  labels=(-L "^($(IFS='|'; echo "${suites[*]}"))\$")
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
cd "$dir"
ctest --output-on-failure -j "$(nproc)" "${labels[@]}"
