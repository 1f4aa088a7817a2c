#!/usr/bin/env bash
# Builds the project and runs every test.
#   scripts/test.sh             the normal build, in build/
#   scripts/test.sh --sanitize  an AddressSanitizer + UndefinedBehaviorSanitizer build, in build-asan/
#                               (each test program runs as one process there)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
source scripts/configure.sh
prn_configure "${1:-}"
if [[ "${1:-}" == "--sanitize" ]]; then
  # intercept_tls_get_addr=0: GCC 12's sanitizer runtime takes a dynamic TLS
  # block whose address happens to lie 16 bytes into a page for one with an
  # old glibc header and reads garbage bounds from before it; the leak
  # check's tracer then dies with signal 11 at exit, reporting no leak.
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
cmake --build "$builddir" -j "$jobs"
ctest --test-dir "$builddir" -j "$jobs" --output-on-failure
