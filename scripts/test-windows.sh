#!/usr/bin/env bash
# Builds the host-platform build with its tests (scripts/build-windows.sh)
# and runs them under wine64, in a Wine prefix of their own inside the build
# folder (no display needed).
#   scripts/test-windows.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build-windows.sh
BUILD=build-windows

# The prefix, made once: no Gecko or Mono installer is asked for.
export WINEPREFIX=$PWD/$BUILD/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  wineboot -i
  wineserver -w
fi

ctest --test-dir "$BUILD" --output-on-failure -j"$(nproc)" "$@"
