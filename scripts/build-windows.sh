#!/usr/bin/env bash
# Cross-builds the three plug-ins as 64-bit DLLs of the host platform into
# build-windows/plugins/ (prnui.dll, prnrender.dll, prnlangmon.dll), with the
# tests that run them under Wine (scripts/test-windows.sh runs those).
# Installs the cross toolchain and Wine first, as scripts/deps.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh --windows
builddir=build-windows
flags=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release -DPRN_BUILD_TESTS=ON
       -DPRN_BUILD_BENCH=OFF)
if [[ ! -f "$builddir/CMakeCache.txt" ]]; then
  flags+=(-G Ninja)
fi
cmake -S . -B "$builddir" "${flags[@]}"
cmake --build "$builddir" -j "$(nproc)"
ls -l "$builddir"/plugins/*.dll
