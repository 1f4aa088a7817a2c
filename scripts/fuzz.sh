#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/, and runs each for a given time
# over its seeds (fuzz/seeds/ and the build's resource DLLs).
#   scripts/fuzz.sh [SECONDS] [TARGET...]   60 s each and every target by default
#   FUZZ_BUILD=0 scripts/fuzz.sh ...         without configuring and building
# Each target's corpus grows in build-fuzz/corpus/TARGET; a fault leaves its
# input in build-fuzz/findings/ and the script goes on with the next target,
# exiting 1 at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
builddir=build-fuzz
# Every library a target links carries libFuzzer's coverage counters and
# comparison hooks (-fsanitize=fuzzer-no-link), not the harness alone; the
# targets themselves link libFuzzer (-fsanitize=fuzzer, fuzz/CMakeLists.txt).
flags=(-DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DPRN_SANITIZE=ON -DPRN_SANITIZE_GLOBALS=ON
       -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
       -DPRN_BUILD_BENCH=OFF -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
if [[ ! -f "$builddir/CMakeCache.txt" ]] && command -v ninja > /dev/null; then
  flags+=(-G Ninja)
fi
# FUZZ_BUILD=0 runs what is built (several runs side by side share one build).
if [[ "${FUZZ_BUILD:-1}" != 0 ]]; then
  cmake -S . -B "$builddir" "${flags[@]}" > /dev/null
fi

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
  [lmstatus_fuzzer]="fuzz/seeds/lmstatus_*.bin"
  [toolrecord_fuzzer]="fuzz/seeds/toolrecord_*.bin"
  [coremodel_fuzzer]="fuzz/seeds/coremodel_*.bin samples/qvp4510/qvp4510.gpd samples/qvc4510/qvc4510.ppd"
  [inifile_fuzzer]="fuzz/seeds/inifile_*.bin"
  [formfile_fuzzer]="fuzz/seeds/formfile_*.bin"
  [iccprofile_fuzzer]="fuzz/seeds/iccprofile_*.bin"
  [snmpvalue_fuzzer]="fuzz/seeds/snmpvalue_*.bin"
  [favorites_fuzzer]="fuzz/seeds/favorites_*.bin"
  [printerdata_fuzzer]="fuzz/seeds/printerdata_*.bin"
  [docevent_fuzzer]="fuzz/seeds/docevent_*.bin"
  [regcache_fuzzer]="fuzz/seeds/regcache_*.bin"
  [adc_fuzzer]="fuzz/seeds/adc_*.bin"
  [onetimefax_fuzzer]="fuzz/seeds/onetimefax_*.bin"
)
# Shorter inputs than the default where each run reads its input many times
# over: every profile call reads and decodes the whole file again.
declare -A max_lens=([inifile_fuzzer]=1024)
targets=("$@")
if ((${#targets[@]} == 0)); then
  mapfile -t targets < <(printf '%s\n' "${!seeds[@]}" | sort)
fi
# The seed files are build products for some targets (the resource DLLs).
if [[ "${FUZZ_BUILD:-1}" != 0 ]]; then
  cmake --build "$builddir" -j "${FUZZ_JOBS:-4}" --target "${targets[@]}" qvmodres qvc4510_model qvc4510_resources
fi

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# System libraries' own leaks, by name (fuzz/lsan.supp); the check stays on.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan.supp:print_suppressions=0"
# The targets that write their input as a file write it into a system root
# under the temporary folder: in memory where the machine has one.
if [[ -d /dev/shm ]]; then export TMPDIR=/dev/shm; fi
stamp() {
  local line
  while IFS= read -r line; do printf '%d %s\n' "$SECONDS" "$line"; done
}
mkdir -p "$builddir/findings"
failed=()
for target in "${targets[@]}"; do
  corpus="$builddir/corpus/$target"
  mkdir -p "$corpus"
  # shellcheck disable=SC2086  # the seed patterns are globbed here
  set -- ${seeds[$target]}
  cp -f "$@" "$corpus/" 2> /dev/null || true
  # Inputs as long as the longest seed (the sample's resource module is
  # some 7 MB, past libFuzzer's default bound of 1 MiB), at least 4 KiB.
  max_len=$(find "$corpus" -type f -printf '%s\n' | sort -n | tail -1)
  max_len=$((${max_len:-0} > 4096 ? ${max_len:-0} : 4096))
  max_len=${max_lens[$target]:-$max_len}
  echo "== $target: ${seconds} s over $(ls "$corpus" | wc -l) inputs, at most $max_len bytes each"
  # Each line of the log starts with the seconds since the target started,
  # so that one long run also gives the figures after 60 s.
  SECONDS=0
  if ! "$builddir/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=2048 -timeout=10 \
      -artifact_prefix="$builddir/findings/$target-" -print_final_stats=1 "$corpus" 2>&1 |
      stamp > "$builddir/findings/$target.log"; then
    failed+=("$target")
    tail -40 "$builddir/findings/$target.log"
  fi
  # The last status line within the first minute, and the last of all.
  awk '$2 ~ /^#[0-9]+$/ && $1 < 60 { early = $0 } $2 ~ /^#[0-9]+$/ { last = $0 }
       END { if (early != "") print "60 s: " early; if (last != "") print "end:  " last }' \
      "$builddir/findings/$target.log"
done
if ((${#failed[@]})); then
  echo "Faults found by: ${failed[*]} (inputs in $builddir/findings/)"
  exit 1
fi
echo "No fault found."
