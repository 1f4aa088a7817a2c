#!/usr/bin/env bash
# Times a CI run as CI makes it: a clean clone of HEAD, `.ci/run` on two cores.
#   scripts/measure-ci.sh          with an empty compiler cache (cold)
#   scripts/measure-ci.sh --warm   with the user's compiler cache, as it is
# Prints the wall time of each step, then the total.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/prnci-XXXXXX)
trap 'rm -rf "$work"' EXIT
git clone -q "$top" "$work/src"
if [[ "${1:-}" != "--warm" ]]; then
  export CCACHE_DIR="$work/ccache"
fi
cd "$work/src"
step() {
  local start=$SECONDS
  taskset -c 0,1 "$@" > "$work/step.log" 2>&1 || { tail -40 "$work/step.log"; exit 1; }
  printf '%-32s %4d s\n' "$*" $((SECONDS - start))
}
begin=$SECONDS
step bash scripts/test.sh
step bash scripts/test.sh --sanitize
printf '%-32s %4d s\n' "total (.ci/run)" $((SECONDS - begin))
