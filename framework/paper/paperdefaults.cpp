// The regional paper table, the default data folders and the set-up of a
// printer-information request.
#include <iterator>

#include "framework/description/resourcehandler.h"
#include "framework/paper/paperinfo.h"
#include "framework/util/strutil.h"
#include "platform/wstring.h"

namespace Qvpf {

namespace {

constexpr const char* kInch = "Inch";
constexpr const char* kLegal13 = "Legal13";
constexpr const char* kLegal = "Legal";
constexpr const char* kKai = "Kai";
constexpr const char* kMm = "Mm";
constexpr const char* kTaiwan = "Taiwan";
constexpr const char* kVkr = "VKR";

// One row per country code, in ascending order. The search runs from the top and takes the first
// match, so a code entered twice would hide its second row. The codes 86 and 852 are the two with
// kVkr.
constexpr RegionalPaperEntry kRegionalPaperTable[] = {
    {1, kInch, kTaiwan},      {2, kInch, kTaiwan},      {7, kLegal13, kTaiwan},   {20, kLegal13, kTaiwan},
    {27, kLegal13, kTaiwan},  {30, kLegal13, kTaiwan},  {31, kLegal13, kTaiwan},  {32, kLegal13, kTaiwan},
    {33, kLegal13, kTaiwan},  {34, kLegal13, kTaiwan},  {36, kLegal13, kTaiwan},  {39, kLegal13, kTaiwan},
    {40, kLegal13, kTaiwan},  {41, kLegal13, kTaiwan},  {43, kLegal13, kTaiwan},  {44, kLegal13, kTaiwan},
    {45, kLegal13, kTaiwan},  {46, kLegal13, kTaiwan},  {47, kLegal13, kTaiwan},  {48, kLegal13, kTaiwan},
    {49, kLegal13, kTaiwan},  {51, kLegal, kTaiwan},    {52, kLegal, kTaiwan},    {54, kLegal, kTaiwan},
    {55, kLegal, kTaiwan},    {56, kLegal, kTaiwan},    {57, kLegal, kTaiwan},    {58, kLegal, kTaiwan},
    {60, kKai, kTaiwan},      {61, kLegal13, kTaiwan},  {62, kKai, kTaiwan},      {63, kKai, kTaiwan},
    {64, kLegal13, kTaiwan},  {65, kKai, kTaiwan},      {66, kKai, kTaiwan},      {81, kMm, kTaiwan},
    {82, kKai, kTaiwan},      {84, kKai, kTaiwan},      {86, kKai, kVkr},         {90, kLegal13, kTaiwan},
    {91, kLegal13, kTaiwan},  {92, kLegal13, kTaiwan},  {212, kLegal13, kTaiwan}, {213, kLegal13, kTaiwan},
    {216, kLegal13, kTaiwan}, {254, kLegal13, kTaiwan}, {263, kLegal13, kTaiwan}, {351, kLegal13, kTaiwan},
    {353, kLegal13, kTaiwan}, {358, kLegal13, kTaiwan}, {359, kLegal13, kTaiwan}, {420, kLegal13, kTaiwan},
    {421, kLegal13, kTaiwan}, {593, kLegal, kTaiwan},   {852, kKai, kVkr},        {886, kKai, kTaiwan},
    {961, kLegal13, kTaiwan}, {962, kLegal13, kTaiwan}, {963, kLegal13, kTaiwan}, {965, kLegal13, kTaiwan},
    {966, kLegal13, kTaiwan}, {967, kLegal13, kTaiwan}, {968, kLegal13, kTaiwan}, {971, kLegal13, kTaiwan},
    {972, kLegal13, kTaiwan}, {973, kLegal13, kTaiwan}, {974, kLegal13, kTaiwan}, {981, kLegal13, kTaiwan},
};
// Stops the build when a row is added or lost without the count being adjusted.
static_assert(std::size(kRegionalPaperTable) == 68);

WString ShellFolder(int csidl) {
  WCHAR path[MAX_PATH] = {};
  // Anything but S_OK gives an empty path, and that includes S_FALSE, which reports a folder that
  // does not exist.
  if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path) != S_OK) return WString();
  path[MAX_PATH - 1] = WCH('\0');
  return WString(path);
}


}  // namespace

// The table is static, so the pointer stays valid for the life of the process and is not to be
// freed.
const RegionalPaperEntry* RegionalPaperTable(size_t& count) {
  count = std::size(kRegionalPaperTable);
  return kRegionalPaperTable;
}

const RegionalPaperEntry* FindRegionalPaperEntry(int32_t countryCode) {
  for (const RegionalPaperEntry& entry : kRegionalPaperTable)
    if (entry.countryCode == countryCode) return &entry;
  return nullptr;
}

// Takes the country code from the regional settings of the current user and looks it up. Null
// means either that the setting could not be read or that the table has no row for it.
const RegionalPaperEntry* FindRegionalPaperEntry() {
  WCHAR text[16] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) <= 0) return nullptr;
  text[15] = WCH('\0');
  DWORD code = 0;
  // The upper limit keeps the cast from producing a negative code.
  if (!ParseUnsigned(WideToUtf8(text).c_str(), code) || code > 0x7FFFFFFFu) return nullptr;
  return FindRegionalPaperEntry(static_cast<int32_t>(code));
}

WString GetCommonDocumentsFolder() { return ShellFolder(CSIDL_COMMON_DOCUMENTS); }

// The path is overwritten even on failure, so a previous value does not survive; it is then empty.
void GetPersonalFolder(WString& path) { path = ShellFolder(CSIDL_PERSONAL); }

// Prepares the request without asking the spooler for anything. Data held from an earlier request
// is released first, because it may belong to another printer or another level.
void InitPrinterInfo5(PrinterInfoBuffer& record, HANDLE printer) {
  record.buffer.reset();
  record.printer = printer;
  record.level = 5;
}

}  // namespace Qvpf
