// prnhost printers: the printers of the system root's spooler, with their
// driver, port and attributes. Also the spooler error texts that the other
// printer commands share.
#include <cstdio>
#include <string>
#include <vector>

#include "host/prnhost/command.h"
#include "host/prnhost/errortext.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

// A spooler error code as a sentence for the user.
std::string SpoolerErrorText(DWORD error) {
  // Pairs a code with the words shown for it; the number itself is added when the text is built.
  struct Entry {
    DWORD code;
    const char* text;
  };
  // Holds the codes that deserve plainer words for printer commands. Two codes share "already
  // exists", and the number printed after the text tells them apart. The first match wins, so a
  // code should stand here once.
  static const Entry kTexts[] = {
      {ERROR_FILE_NOT_FOUND, "not found"},
      {ERROR_ACCESS_DENIED, "access denied (administrator rights are needed)"},
      {ERROR_INVALID_HANDLE, "invalid handle"},
      {ERROR_INVALID_PARAMETER, "invalid parameter"},
      {ERROR_INSUFFICIENT_BUFFER, "buffer too small"},
      {ERROR_INVALID_NAME, "invalid name"},
      {ERROR_INVALID_LEVEL, "invalid level"},
      {ERROR_ALREADY_EXISTS, "already exists"},
      {ERROR_FILE_EXISTS, "already exists"},
      {ERROR_BUSY, "in use"},
      {ERROR_MORE_DATA, "more data"},
      {ERROR_UNKNOWN_PORT, "unknown port"},
      {ERROR_UNKNOWN_PRINTER_DRIVER, "unknown printer driver"},
      {ERROR_UNKNOWN_PRINTPROCESSOR, "unknown print processor"},
      {ERROR_INVALID_PRINTER_NAME, "no such printer"},
      {ERROR_PRINTER_ALREADY_EXISTS, "the printer already exists"},
      {ERROR_INVALID_ENVIRONMENT, "invalid environment"},
      {ERROR_INVALID_FORM_NAME, "invalid form name"},
      {ERROR_INVALID_FORM_SIZE, "invalid form size"},
      {ERROR_PRINTER_DRIVER_IN_USE, "the driver is in use"},
  };
  // ERROR_ACCESS_DENIED, which is 5, becomes "access denied (administrator rights are needed)
  // (error 5)".
  for (const auto& entry : kTexts)
    if (entry.code == error) return std::string(entry.text) + " (error " + std::to_string(error) + ")";
  // Codes outside the table get the general system error text.
  return SystemErrorText(error);
}

namespace {

// A null pointer gives an empty string; building a std::u16string from null would be undefined.
std::string Utf8Of(const WCHAR* text) { return qvplat::ToUtf8(text ? std::u16string(text) : std::u16string()); }

// Joins the names of the set bits with commas, in table order whatever the bits' values: 0x9 is
// queued (0x1) and shared (0x8) and gives "queued,shared". Bits without a name here are left out,
// and the caller prints the hexadecimal value beside the names so they can still be seen.
std::string AttributeNames(DWORD attributes) {
  static const std::pair<DWORD, const char*> kNames[] = {
      {PRINTER_ATTRIBUTE_QUEUED, "queued"},
      {PRINTER_ATTRIBUTE_DIRECT, "direct"},
      {PRINTER_ATTRIBUTE_DEFAULT, "default"},
      {PRINTER_ATTRIBUTE_SHARED, "shared"},
      {PRINTER_ATTRIBUTE_NETWORK, "network"},
      {PRINTER_ATTRIBUTE_HIDDEN, "hidden"},
      {PRINTER_ATTRIBUTE_LOCAL, "local"},
      {PRINTER_ATTRIBUTE_ENABLE_DEVQ, "devq"},
      {PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS, "keep-printed-jobs"},
      {PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST, "complete-first"},
      {PRINTER_ATTRIBUTE_WORK_OFFLINE, "offline"},
      {PRINTER_ATTRIBUTE_ENABLE_BIDI, "bidi"},
      {PRINTER_ATTRIBUTE_RAW_ONLY, "raw-only"},
      {PRINTER_ATTRIBUTE_PUBLISHED, "published"},
  };
  std::string out;
  for (const auto& [bit, name] : kNames) {
    if (!(attributes & bit)) continue;
    if (!out.empty()) out += ",";
    out += name;
  }
  return out;
}

int RunPrinters(const Args& args) {
  if (!args.Positional({}).empty()) throw UsageError{"printers takes no arguments"};
  DWORD needed = 0, count = 0;
  // This call only asks for the size, so ERROR_INSUFFICIENT_BUFFER is the expected answer when
  // there are printers. Any other failure is a real one.
  if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count) &&
      GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    throw CommandError{"cannot list the printers: " + SpoolerErrorText(GetLastError())};
  std::vector<BYTE> buffer(needed);
  // With no bytes needed the second call is skipped and `count` stays as the first call left it.
  if (needed && !EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count))
    throw CommandError{"cannot list the printers: " + SpoolerErrorText(GetLastError())};
  if (count == 0) {
    // Names the system root because the list depends on it, and an empty list may just mean
    // another root was expected. Having no printers counts as success.
    std::printf("No printers (system root %s).\n", qvplat::SystemRoot().c_str());
    return 0;
  }
  // The strings of each entry lie in `buffer` as well, so it must stay alive and unchanged until
  // the loop is done.
  const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i) {
    const PRINTER_INFO_2W& p = printers[i];
    std::printf("%s\n", Utf8Of(p.pPrinterName).c_str());
    std::printf("  driver      %s\n", Utf8Of(p.pDriverName).c_str());
    std::printf("  port        %s\n", Utf8Of(p.pPortName).c_str());
    std::printf("  attributes  0x%08X %s\n", p.Attributes, AttributeNames(p.Attributes).c_str());
    std::printf("  jobs        %u\n", p.cJobs);
    // The comment line is left out when the text is null or empty, while the lines above it are
    // printed for every printer.
    if (p.pComment && *p.pComment) std::printf("  comment     %s\n", Utf8Of(p.pComment).c_str());
  }
  return 0;
}

const RegisterCommand kPrinters({"printers", "list the installed printers",
                                 "\n\nLists the printers of the system root's spooler: each printer's name, its\n"
                                 "driver, its port, its attributes (hexadecimal and by name) and the number of\n"
                                 "jobs it holds.",
                                 RunPrinters, std::vector<std::string>{}, true});

}  // namespace
}  // namespace prnhost
