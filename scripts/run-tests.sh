#!/usr/bin/env bash
# Builds everything and runs every test.
#   scripts/run-tests.sh             the normal build (build/)
#   scripts/run-tests.sh --sanitize  AddressSanitizer + UBSan build (build-asan/)
#   scripts/run-tests.sh --wm-only   only the window-manager stage, on the normal build
# The normal run ends with the window-manager stage: the counter's keyboard tests and the
# window-fit test on an X server (Xvfb, 1366 x 768) with a window manager (openbox), on Qt's
# xcb platform, where focus and stacking are the desktop's own.
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/install-deps.sh"

dir=build
mode="${1:-}"
extra=()
targets=()
labels=()
if [ "$mode" = "--sanitize" ]; then
  # The sanitizers run over the core and rendering suites and one screen suite (the sales
  # screen, the busiest); the other screen suites run in the normal build.
  dir=build-asan
  extra=(-DZUMRAQA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DZUMRAQA_BUILD_BENCH=OFF)
  suites=(common_tests data_tests shell_tests demo_tests cli_tests stock_tests sales_tests
          sales_print_tests accounts_tests accounts_data_tests accounts_cli_tests
          accounts_reports_tests payroll_tests payroll_reports_tests
          peripherals_tests reports_tests sales_ui_tests)
  targets=(--target zumraqa-cli "${suites[@]}")
  labels=(-L "^($(IFS='|'; echo "${suites[*]}"))\$")
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
if [ "$mode" = "--wm-only" ]; then
  targets=(--target counter_wm_tests app_tests)
fi
cmake -S . -B "$dir" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
if [ "$mode" != "--wm-only" ]; then
  (cd "$dir" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)" "${labels[@]}")
fi
[ "$mode" = "--sanitize" ] && exit 0

# --- the window-manager stage ---
wm_dir=$(mktemp -d)
xvfb_pid=""
wm_pid=""
stop_desktop() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$wm_dir"
}
trap stop_desktop EXIT
# Xvfb picks a free display number and writes it once it accepts clients.
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$wm_dir/display" 2>"$wm_dir/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$wm_dir/display" ] && break; sleep 0.1; done
[ -s "$wm_dir/display" ] || { echo "Xvfb did not start:"; cat "$wm_dir/xvfb.log"; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$wm_dir/display")"
# openbox runs its start-up command once it manages the screen.
openbox --sm-disable --startup "touch $wm_dir/wm-up" 2>"$wm_dir/openbox.log" &
wm_pid=$!
for _ in $(seq 100); do [ -e "$wm_dir/wm-up" ] && break; sleep 0.1; done
[ -e "$wm_dir/wm-up" ] || { echo "openbox did not start:"; cat "$wm_dir/openbox.log"; exit 1; }
echo "Window-manager stage on display $DISPLAY (grabs in /tmp/wm-grabs)"
status=0
# A window left waiting for a user would hold the stage: each run is bounded.
QT_QPA_PLATFORM=xcb timeout 300 "$dir/tests/sales/counter_wm_tests" || status=1
QT_QPA_PLATFORM=xcb timeout 300 "$dir/tests/app/app_tests" --gtest_filter='ScreensFit*' || status=1
exit $status
