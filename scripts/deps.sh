#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the sample run
# need. Only packages that are missing are installed; run as root.
#   scripts/deps.sh            the Linux build
#   scripts/deps.sh --windows  the cross build of the DLLs and their tests
#                              under Wine
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config python3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libcups2-dev
  binutils-mingw-w64-x86-64
  ghostscript libxml2-utils
  snmpd snmp libsnmp-dev
  libfreetype-dev libfontconfig-dev libpng-dev fonts-dejavu-core fonts-dejavu-extra
  netpbm
  libsdl2-dev xvfb xdotool x11-apps
)
if [[ "${1:-}" == "--windows" ]]; then
  PACKAGES=(cmake ninja-build python3 binutils-mingw-w64-x86-64 g++-mingw-w64-x86-64-posix
            gcc-mingw-w64-x86-64-posix googletest wine64)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
