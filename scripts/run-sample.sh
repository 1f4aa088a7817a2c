#!/usr/bin/env bash
# Installs what is needed, builds the project and runs the main job on the
# bundled sample printer, in a system root of its own.
#   scripts/run-sample.sh             in the optimised build, build/
#   scripts/run-sample.sh --sanitize  in the sanitized build of the tests,
#                                     build-asan/ (what CI runs)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
source scripts/configure.sh
prn_configure "${1:-}"
# What the run below needs; scripts/test.sh adds the tests to the same build.
cmake --build "$builddir" -j "$jobs" --target prnsample

export QV_SYSTEM_ROOT="${QV_SYSTEM_ROOT:-$PWD/$builddir/sample-root}"
echo "System root: $QV_SYSTEM_ROOT"
prnhost=$builddir/host/prnhost
printer="QV Color MFP C4510 PS"

$prnhost info
echo
$prnhost install --model $builddir/samples/qvc4510 --plugins $builddir/plugins
echo
$prnhost printers
echo
$prnhost forms --printer "$printer" | sed -n 1,12p
echo
$prnhost describe --printer "$printer" --feature PaperSize
echo
$prnhost printer-data --printer "$printer" list
echo
$prnhost layout --printer "$printer" | sed -n 1,16p
echo
$prnhost options --printer "$printer" | sed -n 1,24p
echo
$prnhost set --printer "$printer" JobType=SecurePrint Units=Inches
$prnhost get --printer "$printer" JobType Units Duplex
echo
# Changes under the constraints: two-sided printing turns transparencies
# back to plain paper (with a message), and transparencies ask before they
# turn two-sided printing off (answered Yes here).
$prnhost set --printer "$printer" --yes Duplex=DuplexLongEdge MediaType=Transparency
$prnhost why --printer "$printer" JobType=Fax
$prnhost print-check --printer "$printer"
echo
$prnhost settings --printer "$printer" save --occasion 2 --set JobOwnerName=alice
$prnhost settings --printer "$printer" load --occasion 2 --get JobOwnerName --get Units
echo
$prnhost registry --root HKCU "Software\\QV" | sed -n 1,20p
echo
$prnhost registry --root HKLM "SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\$printer\\PrinterDriverData\\DriverSettings" | sed -n 1,20p
echo
# The plug-in as the core driver reaches it: its COM entry, then a default
# devmode and its first merge.
$prnhost ui info --printer "$printer"
$prnhost ui devmode --printer "$printer" merge | grep -v '^core '
echo
# One job with the job header around the sample document, as the document
# events and the rendering plug-in write it; Ghostscript ignores the PJL and
# prints the document's line.
$prnhost job-header --printer "$printer" --document Report --set JobType=SecurePrint \
  --set SecurePrintUserID=ann --body samples/documents/hello.ps --out $builddir/sample-job.prn
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite -sOutputFile=- $builddir/sample-job.prn
echo
# The document events of one print: what the user-interface plug-in is told,
# and the private escapes it sends the rendering plug-in. (The printer keeps
# the secure job type set above, which the print-time checks refuse without
# a user ID and a passcode: these prints are normal ones.)
$prnhost print --printer "$printer" --set JobType=NormalPrint --trace events,escapes
echo
# As in the 32-bit application print host with the job rendered later: the
# render data goes through the job-information file, which the renderer
# reads and deletes.
$prnhost print --printer "$printer" --set JobType=NormalPrint --host32 --deferred --trace files,jobs
echo
# The escapes answered by the rendering plug-in: the support query, a
# refused start-of-document notice, a query of the wrong size and the
# devmode's size.
$prnhost escape --printer "$printer" 8:6F525A4B 8:34120000 0x4B5A526C:0200000000000000 \
  0x4B5A526D:020000000000000000000000 0x4B5A526D:0400000000000000
echo
# What the printer would print: the main job once more, kept in a file, and
# each of its sheets drawn by Ghostscript into a PNG file of its own
# (Ghostscript skips the job header's PJL as the printer's interpreter does).
$prnhost print --printer "$printer" --set JobType=NormalPrint --out "$PWD/$builddir/sample-print.prn"
rm -f "$builddir"/sample-print-*.png
gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile="$builddir/sample-print-%d.png" \
  "$builddir/sample-print.prn"
echo "The printed sheets, as Ghostscript draws them:"
ls -1 "$PWD/$builddir"/sample-print-*.png
