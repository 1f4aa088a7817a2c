#!/usr/bin/env bash
# Builds the project and runs every test.
#   scripts/test.sh             the normal build, in build/
#   scripts/test.sh --sanitize  an AddressSanitizer + UndefinedBehaviorSanitizer build, in build-asan/
#                               (each test program runs as one process there)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

# Line tables only (-g1): enough for stack traces and the sanitizers'
# reports, and much less for the compiler to write.
builddir=build
flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
if [[ "${1:-}" == "--sanitize" ]]; then
  builddir=build-asan
  flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1" -DPRN_SANITIZE=ON -DPRN_BUILD_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

jobs=$(nproc)
cmake -S . -B "$builddir" "${flags[@]}"
cmake --build "$builddir" -j "$jobs"
ctest --test-dir "$builddir" -j "$jobs" --output-on-failure
