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
if [[ "${1:-}" == "--sanitize" ]]; then
  # Allocation stacks of 10 frames rather than 30: every allocation records
  # its stack, and a start of the host tool took about a tenth less CPU time.
  # A report keeps the whole stack of the bad access and 10 frames of where
  # the block was made and freed; the leak check and every check stay on.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:malloc_context_size=10
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cmake --build "$builddir" -j "$jobs"
ctest --test-dir "$builddir" -j "$jobs" --output-on-failure
