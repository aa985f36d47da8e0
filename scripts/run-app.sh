#!/usr/bin/env bash
# Builds and starts the desktop program. On the first run it creates a small demo database
# in ~/.local/share/zumraqa/DBdr.db and shows the demo users' passwords once.
# Any arguments go to the program (--database PATH, --key-file FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
"$(dirname "$0")/install-deps.sh"
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target zumraqa zumraqa-cli
exec build/src/app/zumraqa "$@"
