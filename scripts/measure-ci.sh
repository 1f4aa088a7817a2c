#!/usr/bin/env bash
# Times a CI run as CI makes it: a clean clone of HEAD, the steps of `.ci/run`
# on two cores.
#   scripts/measure-ci.sh          with an empty compiler cache (cold)
#   scripts/measure-ci.sh --warm   with the user's compiler cache, as it is
# Prints the wall and CPU time of each step, then the total; each step's output is
# kept in $PRN_MEASURE_LOGS (default /tmp/prnci-logs) to see where it went.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/prnci-XXXXXX)
trap 'rm -rf "$work"' EXIT
logs=${PRN_MEASURE_LOGS:-/tmp/prnci-logs}
mkdir -p "$logs"
git clone -q "$top" "$work/src"
if [[ "${1:-}" != "--warm" ]]; then
  export CCACHE_DIR="$work/ccache"
fi
cd "$work/src"
step() {
  local label=$1 start=$SECONDS log="$logs/$(echo "$1" | tr -c 'a-z0-9\n' '-').log"
  shift
  # Wall time, and the CPU time of the step's processes (user + system),
  # which says more than the wall time when the other cores are busy.
  /usr/bin/time -f "%U %S" -o "$log.cpu" taskset -c 0,1 "$@" > "$log" 2>&1 || { tail -40 "$log"; exit 1; }
  printf '%-44s %5d s  %6.0f CPU-s\n' "$label" $((SECONDS - start)) "$(awk '{print $1 + $2}' "$log.cpu")"
}
begin=$SECONDS
# The steps of .ci/run.
step "sample run (sanitized build)" bash scripts/run-sample.sh --sanitize
step "sanitized tests" bash scripts/test.sh --sanitize
printf '%-44s %5d s\n' "total (.ci/run)" $((SECONDS - begin))
