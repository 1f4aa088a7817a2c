# Sourced by run-sample.sh and test.sh, so that both use one configuration of
# build/ and the second builds only what the first did not.
#   prn_configure              the normal build in build/: optimised, with line
#                              tables only (enough for stack traces)
#   prn_configure --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer in
#                              build-asan/, unoptimised (the quickest to
#                              compile) with line tables for the reports,
#                              and the sanitizers' run-time options exported
# Sets `builddir` and `jobs`.
prn_configure() {
  builddir=build
  local flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
  if [[ "${1:-}" == "--sanitize" ]]; then
    builddir=build-asan
    flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1" -DPRN_SANITIZE=ON)
    # Allocation stacks of 10 frames rather than 30: every allocation records
    # its stack, and a start of the host tool took about a tenth less CPU time.
    # A report keeps the whole stack of the bad access and 10 frames of where
    # the block was made and freed; the leak check and every check stay on.
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:malloc_context_size=10
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  fi
  # Ninja starts a target's compilations before the libraries it links are
  # done, so both cores stay busy; a folder made with another generator keeps it.
  if [[ ! -f "$builddir/CMakeCache.txt" ]] && command -v ninja > /dev/null; then
    flags+=(-G Ninja)
  fi
  jobs=$(nproc)
  cmake -S . -B "$builddir" "${flags[@]}"
}
