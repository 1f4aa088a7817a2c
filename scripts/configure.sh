# Sourced by run-sample.sh and test.sh, so that both use one configuration of
# build/ and the second builds only what the first did not.
#   prn_configure              the normal build in build/: optimised, with line
#                              tables only (enough for stack traces)
#   prn_configure --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer in
#                              build-asan/, unoptimised (the quickest to
#                              compile) with line tables for the reports
# Sets `builddir` and `jobs`.
prn_configure() {
  builddir=build
  local flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
  if [[ "${1:-}" == "--sanitize" ]]; then
    builddir=build-asan
    flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1" -DPRN_SANITIZE=ON -DPRN_BUILD_BENCH=OFF)
  fi
  # Ninja starts a target's compilations before the libraries it links are
  # done, so both cores stay busy; a folder made with another generator keeps it.
  if [[ ! -f "$builddir/CMakeCache.txt" ]] && command -v ninja > /dev/null; then
    flags+=(-G Ninja)
  fi
  jobs=$(nproc)
  cmake -S . -B "$builddir" "${flags[@]}"
}
