#!/bin/bash
# The UI plug-in's document sheet shown twice at 96 DPI: through the platform's
# own common property sheets under Wine (tests/windows/sheets/ playing the core
# driver, the cross-built prnui.dll installed as the sample printer's driver in
# a Wine prefix), and through the project's own window system (prnhost ui show).
# Each page's two pictures go to build-windows/sheets/ as wine-N.png and
# linux-N.png, with side-N.png holding both side by side.
#
# Run by hand, never in CI: the Wine display is too slow and too variable for
# a check (fonts, timing of the paint, the frame Wine draws without a window
# manager). It needs wine64, xvfb-run, xwd, netpbm and the mingw-w64 cross
# compiler; the Linux build in build/ gives prnhost and the Linux plug-ins.
#
# The probe plays the PostScript core: the host's core over the sample PPD's
# model (tests/windows/harness/qvc4510.coremodel) is published to the plug-in.
#
# Usage: scripts/windows-sheets.sh [BUILD-DIR]   (default build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-build-windows}
pages=10
printer="QV Color MFP C4510 PS"

for tool in wine xvfb-run xwd xwdtopnm pnmcut pnmtopng pnmcat pngtopnm; do
  command -v "$tool" >/dev/null || { echo "windows-sheets: $tool is missing" >&2; exit 1; }
done
[ -x build/host/prnhost ] || { echo "windows-sheets: build the Linux tree first (build/host/prnhost)" >&2; exit 1; }

# The plug-ins, the probe (tests/windows/sheets/sheets.cpp over the host's
# core) and the core's user-interface DLL, the printer's configuration file,
# cross-built in the host-platform build with its tests.
if [ ! -f "$out/build.ninja" ]; then
  cmake -S . -B "$out" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release \
    -DPRN_BUILD_TESTS=ON -DPRN_BUILD_BENCH=OFF
fi
ninja -C "$out" -j6 prnui prnrender sheets prncoreui
sheetsexe="$out/tests/windows/harness/sheets.exe"

# The stage: the sample model's files with the resource DLL the Linux build
# made, installed from there into the prefix's driver folder.
stage="$out/sheets-stage"
rm -rf "$stage"
mkdir -p "$stage"
cp build/samples/qvc4510/* "$stage/"

export WINEPREFIX="$PWD/$out/wine-sheets"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# A fresh prefix each run: the driver's files are copied once per install,
# and a description cache of an older build must not answer.
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wineserver -w

sheets="$out/sheets"
rm -rf "$sheets"
mkdir -p "$sheets"
talk="$out/sheets-talk"
rm -rf "$talk"
mkdir -p "$talk"

# The Linux pictures: the same sheet (printing preferences) through the
# project's window system, in a system root of its own.
export QV_SYSTEM_ROOT="$PWD/$out/sheets-linux-root"
rm -rf "$QV_SYSTEM_ROOT"
mkdir -p "$QV_SYSTEM_ROOT"
build/host/prnhost install --model build/samples/qvc4510 --plugins build/plugins >/dev/null
for page in $(seq 1 $pages); do
  build/host/prnhost ui show --printer "$printer" --caller preferences --page "$page" --dpi 96 \
    --png "$sheets/linux-$page.png" >/dev/null
done

# The Wine pictures, on a display of their own. The harness announces each
# page in ready.txt (page, window rectangle, client origin and size, tab
# label); the picture of the screen is cut to the window and the harness
# told in taken.txt.
wtalk=$(WINEPREFIX="$WINEPREFIX" winepath -w "$talk")
wstage=$(WINEPREFIX="$WINEPREFIX" winepath -w "$stage")
wplugins=$(WINEPREFIX="$WINEPREFIX" winepath -w "$out/plugins")
wcore=$(WINEPREFIX="$WINEPREFIX" winepath -w "$out/harness/prncoreui.dll")
wmodel=$(WINEPREFIX="$WINEPREFIX" winepath -w tests/windows/harness/qvc4510.coremodel)
# The Wine server that winepath started has no display: it must be gone
# before the programs that show windows start one on the display (with it
# still running, no sheet opens).
wineserver -w
cat >"$talk/run.sh" <<EOF
set -e
wine "$sheetsexe" install '$wstage' '$wplugins' '$wcore'
wine "$sheetsexe" show '$wtalk' $pages '$wmodel' > "$talk/show.log" 2>&1 &
harness=\$!
for page in \$(seq 1 $pages); do
  while [ ! -f "$talk/ready.txt" ]; do
    kill -0 \$harness 2>/dev/null || { cat "$talk/show.log"; exit 1; }
    sleep 0.2
  done
  read -r n x y w h cx cy cw ch label < "$talk/ready.txt"
  rm -f "$talk/ready.txt"
  xwd -root -silent > "$talk/screen.xwd"
  xwdtopnm "$talk/screen.xwd" 2>/dev/null | pnmcut -left \$x -top \$y -width \$w -height \$h | pnmtopng > "$sheets/wine-\$n.png"
  echo "\$n \$label (\${w}x\${h})" >> "$sheets/pages.txt"
  touch "$talk/taken.txt"
done
wait \$harness
cat "$talk/show.log"
EOF
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" bash "$talk/run.sh"
wineserver -k || true

# Side by side: Wine left, the project's window system right.
for page in $(seq 1 $pages); do
  [ -f "$sheets/wine-$page.png" ] && [ -f "$sheets/linux-$page.png" ] || continue
  pnmcat -lr -jtop <(pngtopnm "$sheets/wine-$page.png") <(pngtopnm "$sheets/linux-$page.png") |
    pnmtopng > "$sheets/side-$page.png"
done
echo "windows-sheets: pictures in $sheets"
