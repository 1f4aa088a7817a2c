#!/usr/bin/env bash
# Builds the host-platform build with its tests in build-windows/ and runs
# them under wine64, in a Wine prefix of their own inside the build folder
# (no display needed). Installs the cross toolchain, Wine and GoogleTest's
# source when they are missing (as root, as scripts/deps.sh does).
#   scripts/test-windows.sh [ctest arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 googletest)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if ((EUID != 0)); then
    echo "Missing packages (install them as root): ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

BUILD=build-windows
JOBS=${PRN_JOBS:-$(($(nproc) < 6 ? $(nproc) : 6))}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DPRN_BUILD_TESTS=ON -DPRN_BUILD_BENCH=OFF
ninja -C "$BUILD" -j"$JOBS"

# The prefix, made once: no Gecko or Mono installer is asked for.
export WINEPREFIX=$PWD/$BUILD/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [[ ! -f $WINEPREFIX/system.reg ]]; then
  wineboot -i
  wineserver -w
fi

ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS" "$@"
