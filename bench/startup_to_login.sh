#!/usr/bin/env bash
# Start of the desktop program to the first paint of the login dialog, on the database
# given (default: the busy benchmark database). Prints each run and the median.
#   bench/startup_to_login.sh [DATABASE] [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
db="${1:-build/bench-busy.db}"
runs="${2:-5}"
app="${ZUMRAQA_APP:-build/src/app/zumraqa}"
[ -x "$app" ] || { echo "build the program first ($app)"; exit 2; }
times=()
for _ in $(seq "$runs"); do
  ms=$(ZUMRAQA_STARTUP_PROBE=1 QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$app" --database "$db" 2>&1 |
       sed -n 's/^login shown after \([0-9]*\) ms$/\1/p')
  echo "run: ${ms} ms"
  times+=("$ms")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print "median: " a[int((NR+1)/2)] " ms"}'
