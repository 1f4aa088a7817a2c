/*
 * Builds the About box's strings from the data manager's description strings and attributes, the
 * plug-in's version resource and the printer driver's file. A version resource is first copied
 * into a byte vector; QueryInside bounds each lookup in that copy, and QueryProductVersion and
 * QueryVersionString decode what it finds. The text functions then join the pieces, and a piece
 * that cannot be read becomes empty or zero instead of stopping the whole text. Nothing is cached
 * here.
 */
#include "ui/tabs/about/abouttexts.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "platform/textcut.h"
#include "platform/winmodule.h"
#include "platform/winspool.h"
#include "ui/system/modulehandle.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

// The length the block claims in its first word; 0 when that is more than
// the copy holds, so that the version reader never walks past it.
size_t UsableBlockLength(const std::vector<BYTE>& block) {
  // The first word is little-endian: bytes 5C 03 claim 0x035C = 860 bytes, accepted only when the
  // copy holds at least 860.
  if (block.size() < 6) return 0;
  const size_t claimed = static_cast<size_t>(block[0] | (block[1] << 8));
  return claimed <= block.size() ? claimed : 0;
}

// The value at `path`, checked to lie inside the usable block; its start
// and its size in bytes.
bool QueryInside(const std::vector<BYTE>& block, const WString& path, const BYTE*& value, size_t& bytes,
                 UINT& length) {
  const size_t usable = UsableBlockLength(block);
  if (usable == 0) return false;
  LPVOID found = nullptr;
  length = 0;
  if (!VerQueryValueW(block.data(), path.c_str(), &found, &length) || found == nullptr) return false;
  value = static_cast<const BYTE*>(found);
  // VerQueryValueW is given no buffer size, so its answer is compared with the block's limits
  // here. A value exactly at the end passes with `bytes` 0, so callers must test `bytes` too.
  if (value < block.data() || value > block.data() + usable) return false;
  // This is the distance to the end of the usable block, an upper bound for reading; `length` is
  // what the resource itself reports.
  bytes = static_cast<size_t>(block.data() + usable - value);
  return true;
}

// Digits are filled from the right, so leading zeros stay: 0x0409 gives "0409". The string table's
// path needs this fixed width.
WString HexWord(unsigned value) {
  static constexpr WCHAR kDigits[] = WSTR("0123456789abcdef");
  WString text(4, WCH('0'));
  for (int i = 3; i >= 0; --i) {
    text[static_cast<size_t>(i)] = kDigits[value & 0xF];
    value >>= 4;
  }
  return text;
}

WString Decimal(int64_t value) { return Utf8ToWide(std::to_string(value)); }

// A failed load gives an empty text, so the pieces can be joined without a check.
WString LoadString(IDataMgr* dataMgr, UINT id) {
  WString text;
  if (!dataMgr->LoadDescriptionString(id, text)) text.clear();
  return text;
}

// A failed read and an empty attribute look the same to the caller.
std::string GlobalValue(IDataMgr* dataMgr, const char* keyword) {
  std::string value;
  if (FAILED(dataMgr->GetGlobalAttributeString(keyword, value))) value.clear();
  return value;
}

bool HasProductId(IDataMgr* dataMgr) { return !GlobalValue(dataMgr, "*PDCTID:").empty(); }

// The printer driver's configuration file, from the spooler's level-2
// driver information of the facade's printer.
WString DriverConfigFile(IDataMgr* dataMgr) {
  HANDLE printer = dataMgr->GetPrinterHandle();
  if (printer == nullptr) return {};
  DWORD needed = 0;
  // This call has no buffer and only serves to learn the size. The strings lie behind the
  // structure in the same buffer, so pConfigFile points into it and must be copied before the
  // buffer goes.
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  if (needed < sizeof(DRIVER_INFO_2W)) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
  return info->pConfigFile != nullptr ? WString(info->pConfigFile) : WString();
}

}  // namespace

std::vector<BYTE> ReadModuleVersionBlock(HMODULE module) {
  if (module == nullptr) return {};
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(VS_VERSION_INFO), RT_VERSION);
  if (resource == nullptr) return {};
  const DWORD size = SizeofResource(module, resource);
  // LockResource passes a null from a failed LoadResource on, so the one test below covers both.
  const void* data = LockResource(LoadResource(module, resource));
  if (data == nullptr || size == 0) return {};
  std::vector<BYTE> block(size);
  std::memcpy(block.data(), data, size);
  return block;
}

std::vector<BYTE> ReadFileVersionBlock(const WString& path) {
  if (path.empty()) return {};
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  if (size == 0) return {};
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(path.c_str(), 0, size, block.data())) return {};
  return block;
}

bool QueryProductVersion(const std::vector<BYTE>& block, DWORD& mostSignificant, DWORD& leastSignificant) {
  mostSignificant = 0;
  leastSignificant = 0;
  const BYTE* value = nullptr;
  size_t bytes = 0;
  UINT length = 0;
  if (!QueryInside(block, WSTR("\\"), value, bytes, length)) return false;
  if (length < sizeof(VS_FIXEDFILEINFO) || bytes < sizeof(VS_FIXEDFILEINFO)) return false;
  VS_FIXEDFILEINFO fixed{};
  // Copied out, because a pointer into a byte vector need not be aligned for the structure.
  std::memcpy(&fixed, value, sizeof fixed);
  mostSignificant = fixed.dwProductVersionMS;
  leastSignificant = fixed.dwProductVersionLS;
  return true;
}

WString QueryVersionString(const std::vector<BYTE>& block, const WString& name) {
  const BYTE* value = nullptr;
  size_t bytes = 0;
  UINT length = 0;
  // One translation takes four bytes, a language word and a code page word; later translations are
  // ignored.
  if (!QueryInside(block, WSTR("\\VarFileInfo\\Translation"), value, bytes, length) || length < 4 || bytes < 4)
    return {};
  const unsigned language = static_cast<unsigned>(value[0] | (value[1] << 8));
  const unsigned codePage = static_cast<unsigned>(value[2] | (value[3] << 8));
  // Bytes 09 04 B0 04 give language 0x0409 and code page 0x04B0, hence the path
  // "\StringFileInfo\040904b0\" followed by the name.
  const WString path = WSTR("\\StringFileInfo\\") + HexWord(language) + HexWord(codePage) + WSTR("\\") + name;
  if (!QueryInside(block, path, value, bytes, length)) return {};
  // The reported length counts characters (or, from some writers, bytes):
  // never more than the block still holds.
  const size_t characters = std::min<size_t>(length, bytes / 2);
  WString text;
  for (size_t i = 0; i < characters; ++i) {
    // Joining two bytes avoids an unaligned read. With 7 bytes left at most 3 characters are
    // taken, so the last index is 5.
    const WCHAR c = static_cast<WCHAR>(value[2 * i] | (value[2 * i + 1] << 8));
    if (c == 0) break;
    text += c;
  }
  // A surrogate pair is kept whole or left out.
  text.resize(qvplat::WholeCharacterCut(text, kVersionValueLimit));
  return text;
}

// `next` advances only when a conversion matches, so a mismatch uses up no argument. For version
// words 3, 2, 1, 0 the format "V%d.%d %s %d" gives "V3.2 %s 1": the "%s" meets a number and stays,
// and the last "%d" then takes that number.
WString FormatVersionText(const WString& format, DWORD mostSignificant, DWORD leastSignificant,
                                 const WString& label, int32_t callerKind) {
  struct Argument {
    bool isText;
    int64_t number;
  };
  // Each DWORD packs two version words, high word first: 0x00030002 supplies 3 and then 2. The
  // label is the fifth argument, so "%s" matches only after four numbers have been taken.
  const Argument args[] = {{false, HIWORD(mostSignificant)}, {false, LOWORD(mostSignificant)},
                           {false, HIWORD(leastSignificant)}, {false, LOWORD(leastSignificant)},
                           {true, 0}, {false, callerKind}};
  const size_t limit = kVersionTextCapacity - 1;
  WString out;
  size_t next = 0;
  for (size_t i = 0; i < format.size() && out.size() < limit; ++i) {
    const WCHAR c = format[i];
    // A "%" at the very end has no following character and is copied as it is.
    if (c == WCH('%') && i + 1 < format.size()) {
      const WCHAR d = format[i + 1];
      if (d == WCH('%')) {
        out += WCH('%');
        ++i;
        continue;
      }
      const bool fits = next < std::size(args) && ((d == WCH('d') && !args[next].isText) || (d == WCH('s') && args[next].isText));
      if (fits) {
        out += args[next].isText ? label : Decimal(args[next].number);
        ++next;
        ++i;
        continue;
      }
    }
    out += c;
  }
  // The loop tests the length only between steps, so one long label can pass the limit; this cuts
  // the result back to 127.
  if (out.size() > limit) out.resize(limit);
  return out;
}

WString GetAboutModelName(IDataMgr* dataMgr) { return Utf8ToWide(GlobalValue(dataMgr, "*ModelName:")); }

WString GetAboutVersionText(IDataMgr* dataMgr, CSystemUIInfo* owner, HWND dialog,
                                   const std::vector<BYTE>& ownVersion) {
  DWORD most = 0, least = 0;
  // The result can be ignored: on failure both values are 0 and the text shows zeros.
  QueryProductVersion(ownVersion, most, least);
  // The first such call settles the sheet's kind, so when nobody has asked before, it is
  // classified with this dialog's window.
  const int32_t caller = owner != nullptr ? static_cast<int32_t>(owner->GetCallerKind(dialog)) : 0;
  WString text = LoadString(dataMgr, kAboutDriverLabelString) + WSTR("\n") +
                        FormatVersionText(LoadString(dataMgr, kAboutVersionFormatString), most, least,
                                          LoadString(dataMgr, kAboutBuildLabelString), caller) +
                        WSTR(" ") + LoadString(dataMgr, kAboutVersionSuffixString);
  if (HasProductId(dataMgr)) text += WSTR(" ") + LoadString(dataMgr, kAboutProductIdString);
  return text;
}

WString GetAboutCommentText(IDataMgr* dataMgr) {
  // Without a product id the additional comment is not shown either.
  if (!HasProductId(dataMgr)) return {};
  WString text = LoadString(dataMgr, kAboutCommentString);
  std::string additional;
  if (SUCCEEDED(dataMgr->GetGlobalAttributeString("*AdditionalVersionComment:", additional))) {
    // A static text would take "&" for the mark of the next letter.
    std::string doubled;
    // "A&B" becomes "A&&B", which is displayed as "A&B". Working on bytes is sound in UTF-8, where
    // "&" never occurs inside a longer character.
    for (char c : additional) {
      doubled += c;
      if (c == '&') doubled += '&';
    }
    text += Utf8ToWide(doubled);
  }
  return text;
}

WString GetAboutCopyrightText(IDataMgr* dataMgr, const std::vector<BYTE>& ownVersion) {
  const WString own = QueryVersionString(ownVersion, WSTR("LegalCopyRight"));
  std::string pdl;
  if (FAILED(dataMgr->GetOptionString("PDLKind", pdl)) || pdl != "PS") return WSTR("\n\n") + own;
  WString driver;
  const std::vector<BYTE> driverBlock = ReadFileVersionBlock(DriverConfigFile(dataMgr));
  if (!driverBlock.empty())
    driver = LoadString(dataMgr, kAboutCoreDriverString) + QueryVersionString(driverBlock, WSTR("ProductVersion")) + WSTR("\n") +
             QueryVersionString(driverBlock, WSTR("LegalCopyRight"));
  return own + WSTR("\n") + driver;
}

COLORREF GetLogoTextColor(IDataMgr* dataMgr) {
  // Only the first value of the list counts, and its case must match.
  std::vector<std::string> values;
  if (SUCCEEDED(dataMgr->GetFeatureAttributeList("CorporateLogo", "*FontColor:", values)) && !values.empty() &&
      values.front() == "Black")
    return RGB(0, 0, 0);
  return RGB(255, 255, 255);
}

std::vector<BYTE> OwnVersionBlock() { return ReadModuleVersionBlock(prnui::ModuleHandle()); }

}  // namespace Qvpf
