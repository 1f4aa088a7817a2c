# Sourced by run-sample.sh and test.sh, so that both use one configuration of
# build/ and the second builds only what the first did not.
#   prn_configure              the normal build in build/: optimised, with line
#                              tables only (enough for stack traces)
#   prn_configure --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer in
#                              build-asan/, at -O1: the lightest optimisation
#                              that keeps the reports' stacks whole
# Sets `builddir` and `jobs`.
prn_configure() {
  builddir=build
  local flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
  if [[ "${1:-}" == "--sanitize" ]]; then
    builddir=build-asan
    flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DPRN_SANITIZE=ON -DPRN_BUILD_BENCH=OFF)
  fi
  jobs=$(nproc)
  cmake -S . -B "$builddir" "${flags[@]}"
}
