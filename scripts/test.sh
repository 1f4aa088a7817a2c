#!/usr/bin/env bash
# Builds the project and runs every test.
#   scripts/test.sh             the normal build, in build/
#   scripts/test.sh --sanitize  an AddressSanitizer + UndefinedBehaviorSanitizer build, in build-asan/
#                               (each test program runs as four shards there)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
source scripts/configure.sh
prn_configure "${1:-}"
cmake --build "$builddir" -j "$jobs"
ctest --test-dir "$builddir" -j "$jobs" --output-on-failure
