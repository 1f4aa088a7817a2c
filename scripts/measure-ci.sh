#!/usr/bin/env bash
# Times a CI run as CI makes it: a clean clone of HEAD, `.ci/run` on two cores.
#   scripts/measure-ci.sh          with an empty compiler cache (cold)
#   scripts/measure-ci.sh --warm   with the user's compiler cache, as it is
# Prints the wall time of each step, then the total; each step's output is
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
  local start=$SECONDS log="$logs/$(echo "$*" | tr -c 'a-z0-9\n' '-').log"
  taskset -c 0,1 "$@" > "$log" 2>&1 || { tail -40 "$log"; exit 1; }
  printf '%-32s %4d s\n' "$*" $((SECONDS - start))
}
begin=$SECONDS
step bash scripts/run-sample.sh
step bash scripts/test.sh
step bash scripts/test.sh --sanitize
printf '%-32s %4d s\n' "total (.ci/run)" $((SECONDS - begin))
