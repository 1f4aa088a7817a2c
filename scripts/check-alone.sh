#!/usr/bin/env bash
# Compiles every source of the plug-ins and the framework on its own (syntax
# only), as the unity build would hide a missing include: each file must
# include what it uses. Prints the files that fail and exits non-zero if any
# does. Not part of CI (it compiles each of about 700 files apart); run it
# before a change that moves code between files.
#   scripts/check-alone.sh            with the host's compiler
#   scripts/check-alone.sh --windows  with the cross compiler, against the
#                                     platform's own headers
set -euo pipefail
cd "$(dirname "$0")/.."

compiler=(g++ -std=c++20 -I. -isystem /usr/include/freetype2)
if [[ "${1:-}" == "--windows" ]]; then
  compiler=(x86_64-w64-mingw32-g++-posix -std=c++20 -Iplatform/win/include -I. -Wno-cast-function-type)
fi
export CHECK_COMPILER="${compiler[*]}"
failed=$(git ls-files framework jobheader ui ps langmon | grep '\.cpp$' | grep -v '^framework/description/tools/' |
  xargs -P "$(nproc)" -I{} sh -c '$CHECK_COMPILER -Wall -Wextra -Werror -Wno-restrict -fsyntax-only {} > /dev/null 2>&1 || echo {}' |
  sort)
if [[ -n "$failed" ]]; then
  echo "$failed"
  exit 1
fi
echo "every source compiles on its own"
