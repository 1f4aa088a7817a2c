#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, and runs each for a given time
# over its seeds (fuzz/seeds/ and the build's resource DLLs).
#   scripts/fuzz.sh [SECONDS] [TARGET...]   60 s each and every target by default
# Each target's corpus grows in build-fuzz/corpus/TARGET; a fault leaves its
# input in build-fuzz/findings/ and the script goes on with the next target,
# exiting 1 at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
builddir=build-fuzz
flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DPRN_SANITIZE=ON -DPRN_SANITIZE_GLOBALS=ON
       -DPRN_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
if [[ ! -f "$builddir/CMakeCache.txt" ]] && command -v ninja > /dev/null; then
  flags+=(-G Ninja)
fi
cmake -S . -B "$builddir" "${flags[@]}" > /dev/null

# Each libFuzzer target and the seeds it starts from.
declare -A seeds=(
  [pe_reader_fuzzer]="fuzz/seeds/pe_*.bin $builddir/tests/fixtures/qvmodres.dll $builddir/samples/qvc4510/QVC4510R.DLL"
  [kwl_parser_fuzzer]="samples/qvc4510/*.kwlt samples/qvc4510/*.kwi samples/qvc4510-src/*.kwl"
  [kwl_compiled_fuzzer]="samples/qvc4510/qvc4510.kwlb"
  [special_pages_fuzzer]="fuzz/seeds/special_pages_*.bin"
  [bmp_reader_fuzzer]="tests/ui/fixtures/*.bmp tests/platform/*.bmp"
  [renderdata_fuzzer]="fuzz/seeds/renderdata_*.bin"
  [escape_fuzzer]="fuzz/seeds/escape_*.bin"
  [faxrecord_fuzzer]="fuzz/seeds/faxrecord_*.bin"
  [accountinganswer_fuzzer]="fuzz/seeds/accounting_*.bin"
  [faxexchange_fuzzer]="fuzz/seeds/faxexchange_*.bin"
  [pjlreply_fuzzer]="fuzz/seeds/pjlreply_*.bin"
  [devmode_fuzzer]="fuzz/seeds/devmode_*.bin"
  [ddmrecord_fuzzer]="fuzz/seeds/ddmrecord_*.bin"
  [jobinfo_fuzzer]="fuzz/seeds/jobinfo_*.bin"
  [snmpanswer_fuzzer]="fuzz/seeds/snmpanswer_*.bin"
)
targets=("$@")
if ((${#targets[@]} == 0)); then
  mapfile -t targets < <(printf '%s\n' "${!seeds[@]}" | sort)
fi
# The seed files are build products for some targets (the resource DLLs).
cmake --build "$builddir" -j "${FUZZ_JOBS:-4}" --target "${targets[@]}" qvmodres qvc4510_model qvc4510_resources

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$builddir/findings"
failed=()
for target in "${targets[@]}"; do
  corpus="$builddir/corpus/$target"
  mkdir -p "$corpus"
  # shellcheck disable=SC2086  # the seed patterns are globbed here
  set -- ${seeds[$target]}
  cp -f "$@" "$corpus/" 2> /dev/null || true
  echo "== $target: ${seconds} s over $(ls "$corpus" | wc -l) inputs"
  if ! "$builddir/fuzz/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$builddir/findings/$target-" -print_final_stats=1 "$corpus" \
      > "$builddir/findings/$target.log" 2>&1; then
    failed+=("$target")
    tail -40 "$builddir/findings/$target.log"
  fi
  grep -E "^stat::number_of_executed_units|^#[0-9]+.*DONE" "$builddir/findings/$target.log" | tail -2 || true
done
if ((${#failed[@]})); then
  echo "Faults found by: ${failed[*]} (inputs in $builddir/findings/)"
  exit 1
fi
echo "No fault found."
