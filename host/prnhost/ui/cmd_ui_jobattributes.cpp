// prnhost ui job-attributes: QueryJobAttributes at level 1, as the spooler's
// print processor asks it.
#include <cstdio>
#include <string>
#include <vector>

#include "host/prnhost/session.h"
#include "host/prnhost/ui/ui_command.h"

namespace prnhost {

namespace {

// Asks the plug-in once for an ATTRIBUTE_INFO_1 and prints the HRESULT with the copy count. The
// count is preset to this marker: if it is still there after the call, the line says untouched, so
// that 0 or 1 can be told apart as real answers.
constexpr DWORD kUiCopiesPreset = 0xFFFFFFFFu;

int RunUiJobAttributes(const Args& args) {
  UiDriver driver(args.Require("--printer"));
  const auto inPath = args.Option("--in");
  // A file given with --in takes the place of the stored devmode, which is then not asked for.
  std::vector<BYTE> devmode = inPath ? ReadDevmodeFile(*inPath) : driver.StoredDevmode(false);
  driver.Start();
  ATTRIBUTE_INFO_1 attributes{};
  attributes.dwDrvNumberOfCopies = kUiCopiesPreset;
  const HRESULT hr = driver.Plugin().Object()->QueryJobAttributes(
      driver.Printer(), reinterpret_cast<DEVMODEW*>(devmode.data()), 1, reinterpret_cast<LPBYTE>(&attributes));
  if (attributes.dwDrvNumberOfCopies == kUiCopiesPreset)
    std::printf("QueryJobAttributes: %s dwDrvNumberOfCopies untouched\n", HresultText(hr).c_str());
  else
    std::printf("QueryJobAttributes: %s dwDrvNumberOfCopies %u\n", HresultText(hr).c_str(),
                static_cast<unsigned>(attributes.dwDrvNumberOfCopies));
  // The exit code is 0 even when the query failed; the printed HRESULT carries the failure.
  return 0;
}

const RegisterUiSubcommand kRegisterUiJobAttributes{
    {"job-attributes", "--printer NAME [--in FILE]", RunUiJobAttributes,
     "      Asks the plug-in for the job's attributes at level 1 (QueryJobAttributes), as the\n"
     "      print processor does, with the devmode of --in or the printer's stored one, and\n"
     "      prints its answer and the number of copies the driver makes itself.",
     std::vector<std::string>{"--printer=", "--in="}}};

}  // namespace
}  // namespace prnhost
