// prnhost ui caps: a device-capability query as an application's
// DeviceCapabilities reaches the plug-in through the core driver: the count
// call without a buffer, then for the list codes the list call with a
// buffer of count entries.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "framework/util/strutil.h"
#include "host/prnhost/session.h"
#include "host/prnhost/ui/ui_command.h"

namespace prnhost {

namespace {

// Asks the plug-in for one device capability and prints the answer, first as a count and then, for
// codes that have a list, entry by entry. A table row drives the whole run: its entry size decides
// whether there is a second call, how large the buffer is and how far PrintCapsEntries steps.
// RunUiCaps has to start the driver and bring the devmode into line before it begins the UI
// session, because both plug-in calls use that session's object, the public devmode and the
// private section within it.
struct CapsCode {
  const char* name;
  WORD code;
  DWORD entrySize;  // 0: a single value
};

// The sizes are bytes per entry in the caller's buffer: a WORD for paper and bin numbers, two
// LONGs for sizes and resolutions, 24 UTF-16 characters (48 bytes) for a bin name and 64 (128
// bytes) for a paper name. A wrong size would shift each entry after the first.
constexpr CapsCode kCapsCodes[] = {
    {"DC_PAPERS", DC_PAPERS, 2},         {"DC_PAPERSIZE", DC_PAPERSIZE, 8},
    {"DC_MINEXTENT", DC_MINEXTENT, 0},   {"DC_MAXEXTENT", DC_MAXEXTENT, 0},
    {"DC_BINS", DC_BINS, 2},             {"DC_DUPLEX", DC_DUPLEX, 0},
    {"DC_BINNAMES", DC_BINNAMES, 48},    {"DC_ENUMRESOLUTIONS", DC_ENUMRESOLUTIONS, 8},
    {"DC_TRUETYPE", DC_TRUETYPE, 0},     {"DC_PAPERNAMES", DC_PAPERNAMES, 128},
    {"DC_ORIENTATION", DC_ORIENTATION, 0}, {"DC_COLLATE", DC_COLLATE, 0},
    {"DC_STAPLE", DC_STAPLE, 0},         {"DC_COLORDEVICE", DC_COLORDEVICE, 0},
    {"DC_NUP", DC_NUP, 4},
};

// Names are compared exactly, case included, before the text is tried as a number. A number that
// matches a row gets that row, so "2" behaves like DC_PAPERS and is listed; another number up to
// 65535 gets a null name and entry size 0, which means the count call only.
CapsCode FindCapsCode(const std::string& text) {
  for (const CapsCode& code : kCapsCodes)
    if (text == code.name) return code;
  DWORD number = 0;
  if (!Qvpf::ParseUnsigned(text.c_str(), number) || number > 0xFFFF)
    throw UsageError{"unknown capability '" + text + "'"};
  for (const CapsCode& code : kCapsCodes)
    if (code.code == number) return code;
  return {nullptr, static_cast<WORD>(number), 0};
}

// A name that fills its slot has no terminating null, so the loop is bounded by the slot's length
// as well. The characters are copied out because a byte buffer promises no alignment for char16_t.
std::string SlotText(const BYTE* slot, size_t chars) {
  std::u16string name;
  for (size_t i = 0; i < chars; ++i) {
    char16_t c;
    std::memcpy(&c, slot + i * sizeof(c), sizeof(c));
    if (c == 0) break;
    name.push_back(c);
  }
  return Qvpf::WideToUtf8(name);
}

void PrintCapsEntries(const CapsCode& code, const std::vector<BYTE>& buffer, DWORD count) {
  // The second condition stops before an entry that would run past the buffer: with 8-byte entries
  // in 24 bytes, i = 2 still passes (3 * 8 = 24) and i = 3 does not.
  for (DWORD i = 0; i < count && (i + 1) * code.entrySize <= buffer.size(); ++i) {
    const BYTE* at = buffer.data() + i * code.entrySize;
    if (code.code == DC_PAPERS || code.code == DC_BINS) {
      WORD value;
      std::memcpy(&value, at, sizeof(value));
      std::printf("%u\n", static_cast<unsigned>(value));
    } else if (code.code == DC_PAPERSIZE || code.code == DC_ENUMRESOLUTIONS) {
      LONG first, second;
      std::memcpy(&first, at, sizeof(first));
      std::memcpy(&second, at + sizeof(first), sizeof(second));
      std::printf("%d %d\n", static_cast<int>(first), static_cast<int>(second));
    } else if (code.code == DC_PAPERNAMES || code.code == DC_BINNAMES) {
      // The slot length is given in characters, half the entry's bytes: 48 becomes 24 and 128
      // becomes 64.
      std::printf("\"%s\"\n", Printable(SlotText(at, code.entrySize / 2)).c_str());
    } else {
      DWORD value;
      std::memcpy(&value, at, sizeof(value));
      std::printf("%u\n", static_cast<unsigned>(value));
    }
  }
}

int RunUiCaps(const Args& args) {
  const std::vector<std::string> codes = args.Positional({"--printer", "--in", "--raw"});
  if (codes.size() != 1) throw UsageError{"name one capability (a DC_ name or a number)"};
  const CapsCode code = FindCapsCode(codes.front());
  // A code without a row has no name, so the output shows the number as the user typed it.
  const std::string label = code.name != nullptr ? code.name : codes.front();
  UiDriver driver(args.Require("--printer"));
  const auto inPath = args.Option("--in");
  const auto rawPath = args.Option("--raw");
  std::vector<BYTE> devmode = inPath ? ReadDevmodeFile(*inPath) : driver.StoredDevmode(args.Flag("--user"));
  driver.Start();
  core::CoreDriver& core = driver.Core();
  core::UiPlugin& plugin = driver.Plugin();
  DWORD size = 0;
  plugin.RequestSize(core, driver.Printer(), size);
  // The vector itself is handed over here, so the raw pointers into it are taken only afterwards;
  // a change of its size would leave earlier ones dangling.
  if (FAILED(plugin.BringIntoLine(core, driver.Printer(), driver.Name(), devmode)))
    throw CommandError{"the devmode cannot be brought into line"};
  auto* publicDevmode = reinterpret_cast<PDEVMODEW>(devmode.data());
  PVOID section = core::UiPlugin::SectionOf(core, devmode, core.PluginPrivateSize());
  // A local copy gives both calls a writable, null-terminated name that lasts until the end of the
  // function.
  std::u16string name = driver.Name();
  POEMUIOBJ uiObject = core.BeginUISession(publicDevmode, static_cast<DWORD>(devmode.size()));
  DWORD result = 0;
  // The null output buffer makes this the count call; for a list code the result is the number of
  // entries.
  HRESULT hr = plugin.Object()->DeviceCapabilities(uiObject, driver.Printer(), name.data(), code.code, nullptr,
                                                   publicDevmode, section, 0, &result);
  std::printf("DeviceCapabilities %s count: %s result %u\n", label.c_str(), HresultText(hr).c_str(),
              static_cast<unsigned>(result));
  // DC_NUP has an entry size in the table but is handled as a single value: its result is printed
  // directly in the last branch and no second call is made.
  const bool list = code.entrySize != 0 && code.code != DC_NUP;
  // Only this exact success code leads to the list call. Any other answer, S_OK included, ends
  // after the count line.
  if (list && !args.Flag("--count-only") && hr == static_cast<HRESULT>(0x0004DC01)) {
    // The count is saved because result is reset and then overwritten by the list call.
    const DWORD count = result;
    std::vector<BYTE> buffer(static_cast<size_t>(count) * code.entrySize);
    result = 0;
    hr = plugin.Object()->DeviceCapabilities(uiObject, driver.Printer(), name.data(), code.code,
                                             buffer.empty() ? nullptr : buffer.data(), publicDevmode, section, 0,
                                             &result);
    std::printf("DeviceCapabilities %s list: %s result %u\n", label.c_str(), HresultText(hr).c_str(),
                static_cast<unsigned>(result));
    // The smaller number wins, so entries the buffer has no room for are not read: a count of 5
    // and a later result of 7 print 5 entries, a result of 3 prints 3.
    if (SUCCEEDED(hr)) PrintCapsEntries(code, buffer, result < count ? result : count);
    // The file gets the whole buffer of count entries, not just the printed ones; bytes the
    // plug-in did not write are still the zeros the vector was filled with.
    if (rawPath) {
      std::ofstream out(*rawPath, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
      if (!out) throw CommandError{"cannot write " + *rawPath};
    }
  } else if (code.code == DC_NUP && SUCCEEDED(hr)) {
    std::printf("%u\n", static_cast<unsigned>(result));
  }
  core.EndUISession();
  // A failing HRESULT from the plug-in does not change the exit code; it shows only in the printed
  // lines.
  return 0;
}

const RegisterUiSubcommand kRegisterUiCaps{
    {"caps", "--printer NAME [--user] [--in FILE] [--count-only] [--raw FILE] CODE", RunUiCaps,
     "      Asks the plug-in one device capability (a DC_ name or a number) as an application's\n"
     "      DeviceCapabilities reaches it: the count call, then for a list the call with a\n"
     "      buffer of that many entries (not with --count-only), each entry printed; --raw\n"
     "      writes the list's bytes. The devmode is --in's or the printer's (the user's with\n"
     "      --user)."}};

}  // namespace
}  // namespace prnhost
