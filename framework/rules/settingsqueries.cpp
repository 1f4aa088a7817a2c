/*
 * Answers separate questions about the current settings, the device description and the running
 * process, and offers a few text helpers beside them. The functions keep no state between calls,
 * and most turn a failed read into a plain default such as false, 0 or the system code page. Two
 * take several steps: the customization check goes from the cheapest test to a full constraint
 * resolution, and the byte-limit cut counts characters first and then measures the whole prefix.
 * The process helpers build on each other, from command line to image name to the splwow64 test.
 */
#include "framework/rules/settingsqueries.h"

#include <array>
#include <cstring>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/feature/customizeinfo.h"
#include "framework/rules/ruleread.h"
#include "framework/util/strutil.h"
#include "platform/textcut.h"

namespace Qvpf {

using rules::OptionOf;
using rules::ReadOption;

namespace {

// The leading decimal digits of a text; false when there are none or they
// overflow 32 bits.
bool LeadingDigits(const char* text, size_t length, DWORD& value) {
  // The sum is checked after every digit, so the 64-bit value never exceeds ten times the 32-bit
  // maximum plus nine and cannot wrap. Text after the digits is ignored, and `value` stays
  // untouched on false.
  uint64_t v = 0;
  size_t i = 0;
  for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + static_cast<uint64_t>(text[i] - '0');
    if (v > 0xFFFFFFFFull) return false;
  }
  if (i == 0) return false;
  value = static_cast<DWORD>(v);
  return true;
}

// Searching backwards from position 0 can only match at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// Folds A to Z only, so the comparison does not depend on the user's locale, where a dotted or
// dotless i could change the result.
WCHAR Lower(WCHAR c) { return (c >= WCH('A') && c <= WCH('Z')) ? static_cast<WCHAR>(c - WCH('A') + WCH('a')) : c; }

bool EqualsNoCase(const WString& a, const WString& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// Whether any pair but the requested feature's own is a locked feature at its
// customized default (the requested feature was judged before).
bool IsLockedDefault(CCustomizeInfo& customize, const std::vector<ConstraintSolution>& pairs,
                     const std::string& requested) {
  for (const ConstraintSolution& pair : pairs) {
    if (pair.feature == requested) continue;
    if (customize.IsLockedToOption(pair.feature, pair.option)) return true;
  }
  return false;
}

}  // namespace

// Takes the first "*CodePage:" value of the current feature set, for example 932 from "932". Every
// failure on the way falls back to the system's ANSI code page.
UINT GetFeatureSetCodePage(IDeviceModelMgr* manager) {
  std::string option;
  if (!ReadOption(manager, "pfsst_FeatureSet", option)) return GetACP();
  std::vector<std::string> values;
  if (manager->GetOptionAttributeList("pfsst_FeatureSet", option, "*CodePage:", values) != S_OK || values.empty()) {
    return GetACP();
  }
  DWORD codePage = 0;
  if (!LeadingDigits(values.front().c_str(), values.front().size(), codePage)) return GetACP();
  return codePage;
}

// The block is a run of zero-terminated texts, feature then option, ended by an empty feature or
// by the block's end. "Duplex", "None" and a closing zero take 13 bytes: the option starts at
// offset 7 and the empty feature at 12.
void ApplyFeatureOptionPairs(IDeviceModelMgr* manager, DWORD size, const BYTE* bytes) {
  if (manager == nullptr || bytes == nullptr) return;
  const char* text = reinterpret_cast<const char*>(bytes);
  DWORD offset = 0;
  while (offset < size) {
    // Each text must end inside the block; a block cut short ends the list.
    const void* featureEnd = std::memchr(text + offset, 0, size - offset);
    // Checked before the string is built, because that constructor reads up to the next zero and
    // would run past the block without one.
    if (featureEnd == nullptr) return;
    const std::string feature(text + offset);
    if (feature.empty()) return;
    offset += static_cast<DWORD>(feature.size()) + 1;
    // A feature with no option after it sets nothing; the pairs before it stay set.
    if (offset >= size) return;
    const void* optionEnd = std::memchr(text + offset, 0, size - offset);
    if (optionEnd == nullptr) return;
    const std::string option(text + offset);
    offset += static_cast<DWORD>(option.size()) + 1;
    // The result is not looked at, so a refused pair does not stop the ones after it.
    manager->SetOptionString(feature, option);
  }
}

bool GetUserTempDirectory(WString& path) {
  // The Windows folder is not a fallback: it is shared by every user and
  // not theirs to write temporary files into.
  static const std::array<const WCHAR*, 2> kCandidates{WSTR("%TMP%\\"), WSTR("%TEMP%\\")};
  for (const WCHAR* candidate : kCandidates) {
    // `path` is written before the expansion, so on a false result it holds the last unexpanded
    // candidate and must not be used.
    path = candidate;
    std::array<WCHAR, MAX_PATH> buffer{};
    if (!ExpandEnvironmentStringsForUserW(nullptr, candidate, buffer.data(), static_cast<DWORD>(buffer.size()))) {
      continue;
    }
    buffer.back() = 0;
    const WString expanded(buffer.data());
    // Expansion leaves an undefined variable in the text as it stands, so an unchanged text means
    // the variable does not exist and the next candidate is tried.
    if (expanded != candidate) {
      path = expanded;
      return true;
    }
  }
  return false;
}

// The size is the unit of the leading type name times the count in parentheses, 1 without them:
// "WORD(4)" gives 8, "DWORD" 4. Unknown types, names over 63 characters, parentheses without
// leading digits and totals beyond 32 bits all give 0.
DWORD GetDataTypeByteSize(const std::string& dataType) {
  if (dataType.size() > 63) return 0;
  DWORD count = 1;
  const size_t open = dataType.find('(');
  if (open != std::string::npos) {
    const size_t close = dataType.find(')', open + 1);
    // A missing closing parenthesis lets the count run to the end of the text, so "BYTE(16" still
    // gives 16.
    const size_t end = close == std::string::npos ? dataType.size() : close;
    if (!LeadingDigits(dataType.c_str() + open + 1, end - open - 1, count)) count = 0;
  }
  DWORD unit = 0;
  if (StartsWith(dataType, "BOOL") || StartsWith(dataType, "BYTE"))
    unit = 1;
  else if (StartsWith(dataType, "WORD"))
    unit = 2;
  else if (StartsWith(dataType, "DWORD"))
    unit = 4;
  else if (StartsWith(dataType, "CHAR"))
    unit = 1;
  else if (StartsWith(dataType, "SHORT"))
    unit = 2;
  else if (StartsWith(dataType, "LONG") || StartsWith(dataType, "FLOAT"))
    unit = 4;
  else if (StartsWith(dataType, "DOUBLE"))
    unit = 8;
  else if (StartsWith(dataType, "STR"))
    unit = 2;
  // Multiplied in 64 bits, since a large count of 8-byte units would wrap in 32.
  const uint64_t total = static_cast<uint64_t>(count) * unit;
  return total > 0xFFFFFFFFull ? 0 : static_cast<DWORD>(total);
}

bool HasWatermarkName(IDeviceModelMgr* manager) {
  if (manager == nullptr) return false;
  WString name;
  return manager->GetOptionWide("wmName", name) == S_OK && !name.empty();
}

bool IsHeaderFooterEnabled(IDeviceModelMgr* manager) {
  static const std::array<const char*, 6> kItems{"HFUserNameToPrint",   "HFUserIDToPrint", "HFDocNameToPrint",
                                                 "HFPageNumberToPrint", "HFDateToPrint",   "HFTimeToPrint"};
  for (const char* item : kItems) {
    // One item at "On" is enough; an unreadable item reads as empty and counts as off.
    if (OptionOf(manager, item) == "On") return true;
  }
  return false;
}

bool IsGlobalAttributeTrue(IDeviceModelMgr* manager, const std::string& keyword) {
  if (manager == nullptr) return false;
  std::string value;
  return manager->GetGlobalAttributeString(keyword, value) == S_OK && value == "True";
}

bool MatchesCurrentOption(IDataMgr* data, const std::string& feature, const std::string& option) {
  std::string current;
  // The read must succeed first, so an unreadable feature does not match even an empty `option`.
  return ReadOption(data, feature, current) && current == option;
}

// Only three feature sets have a name here; for any other, or when the set cannot be read, the
// result is E_FAIL and `name` is left alone.
HRESULT GetBidiFeatureName(IDataMgr* data, std::string& name) {
  std::string featureSet;
  if (!ReadOption(data, "pfsst_FeatureSet", featureSet)) return E_FAIL;
  if (featureSet == "QV" || featureSet == "YRT") {
    name = "GetTrayInfomation";
    return S_OK;
  }
  if (featureSet == "KD") {
    name = "BiDirectionalCommunication";
    return S_OK;
  }
  return E_FAIL;
}

bool IsWarningDisplayEnabled(IDeviceModelMgr* manager) { return OptionOf(manager, "WarningDisplaying") == "Show"; }

bool ImageNameFromCommandLine(const WString& commandLine, WString& name) {
  // The program name is split as the shell splits it: a quoted name runs to
  // the next quote, any other to the first blank; backslashes are plain
  // characters.
  size_t i = 0;
  while (i < commandLine.size() && (commandLine[i] == WCH(' ') || commandLine[i] == WCH('\t'))) ++i;
  WString first;
  if (i < commandLine.size() && commandLine[i] == WCH('"')) {
    const size_t close = commandLine.find(WCH('"'), i + 1);
    // An unclosed quote takes the rest of the line. For a quoted "C:\Program Files\app.exe" the
    // blank inside stays in the name, and the cut at the last backslash leaves app.exe.
    first = commandLine.substr(i + 1, close == WString::npos ? WString::npos : close - i - 1);
  } else {
    size_t end = i;
    while (end < commandLine.size() && commandLine[end] != WCH(' ') && commandLine[end] != WCH('\t')) ++end;
    first = commandLine.substr(i, end - i);
  }
  // A blank line or an empty pair of quotes has no program name, and `name` keeps its old value.
  if (first.empty()) return false;
  const size_t slash = first.rfind(WCH('\\'));
  name = slash == WString::npos ? first : first.substr(slash + 1);
  return true;
}

bool IsSplwow64ImageName(const WString& name) {
  return EqualsNoCase(name, WSTR("splwow64")) || EqualsNoCase(name, WSTR("splwow64.exe"));
}

bool GetProcessImageName(WString& name) {
  const LPCWSTR commandLine = GetCommandLineW();
  if (commandLine == nullptr) return false;
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(commandLine, &count);
  if (args == nullptr) return false;
  // Copied before LocalFree, because the argument pointers lie inside the single block that call
  // releases.
  const WString first = count > 0 && args[0] != nullptr ? WString(args[0]) : WString();
  LocalFree(args);
  if (count <= 0) return false;
  const size_t slash = first.rfind(WCH('\\'));
  name = slash == WString::npos ? first : first.substr(slash + 1);
  return true;
}

bool IsRunningInSplwow64() {
  WString name;
  return GetProcessImageName(name) && IsSplwow64ImageName(name);
}

bool GetWinlogonDefaultUserName(WString& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, WSTR("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon\\"), 0, KEY_READ,
                    &key) != ERROR_SUCCESS) {
    return false;
  }
  bool ok = false;
  DWORD type = 0;
  DWORD size = 0;
  // The first query asks only for the size in bytes. Empty values and those over 256 bytes, which
  // is 128 UTF-16 units, are refused before anything is allocated.
  if (RegQueryValueExW(key, WSTR("DefaultUserName"), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size >= 1 &&
      size <= 256) {
    // Twice the reported size, zero-filled: the text is terminated even
    // when the stored value is not.
    std::vector<BYTE> buffer(static_cast<size_t>(size) * 2, 0);
    DWORD got = size;
    // The value may have changed since the size was asked: a longer one no longer fits the stated
    // size, the query fails and the result is false.
    if (RegQueryValueExW(key, WSTR("DefaultUserName"), nullptr, &type, buffer.data(), &got) == ERROR_SUCCESS &&
        got <= size) {
      const auto* text = reinterpret_cast<const WCHAR*>(buffer.data());
      const size_t units = buffer.size() / 2;
      size_t length = 0;
      while (length < units && text[length] != 0) ++length;
      name.assign(text, length);
      ok = true;
    }
  }
  RegCloseKey(key);
  return ok;
}

// Refuses a change that would touch a locked feature. The tests run from cheap to costly: no data
// manager or a driver without customization allows everything, then come the feature's own lock,
// the constraints against the option and last the changes needed to resolve it.
bool IsChangeAllowedByCustomization(IDataMgr* data, const std::string& feature, const std::string& option) {
  if (data == nullptr) return true;
  IDeviceModelMgr* manager = data->GetDeviceModelMgr();
  CDriverCustomizeInfo driver(manager, nullptr, data->GetPrinterHandle());
  if (!driver.IsCustomizedDriver()) return true;
  // Choosing the option already in force changes nothing, so it is allowed even for a locked
  // feature.
  if (MatchesCurrentOption(data, feature, option)) return true;

  CCustomizeInfo customize(manager, nullptr);
  // A locked feature may still be set to the very option it is locked to.
  if (customize.IsLocked(feature) && !customize.IsLockedToOption(feature, option)) return false;

  CWhyCstInfo why;
  data->EvaluateOption(nullptr, 0, feature, option, why);
  const int32_t kind = why.GetKind();
  // A constraint alone does not refuse the change; it does so only when one of its causes is
  // another feature locked to the option named there. Otherwise the resolution below decides.
  if ((kind == kCstNotAllow || kind == kCstDimout || kind == kCstHide) && IsLockedDefault(customize, why.GetCauses(), feature)) {
    return false;
  }

  CFinalSolutionsInfo solutions;
  data->ResolveChangeWithLayoutRules(nullptr, 0, feature, option, solutions);
  return !IsLockedDefault(customize, solutions.GetSolutions(), feature);
}

uint16_t GetModelId(CDeviceDescription_PlugIn* description) {
  if (description == nullptr) return 0;
  const char* value = nullptr;
  DWORD size = 0;
  if (description->GetNthValue(nullptr, &value, &size, "*ModelID:", 0) != S_OK || value == nullptr) return 0;
  // The value comes with a size and need not be terminated, so strnlen keeps the read within it.
  const DWORD id = ParseNumberAutoBase(std::string(value, strnlen(value, size)));
  // Clears the lowest four bits and keeps 16 in all, so 0x7B3 becomes 0x7B0. 0 also stands for a
  // missing description or id.
  return static_cast<uint16_t>(id & 0xFFF0);
}

// Expects an id already masked by GetModelId: the table entries all end in a zero digit, so a raw
// 0x7B3 would not match.
bool IsSpecialDdmModel(uint16_t modelId) {
  static const std::array<uint16_t, 10> kModels{0x7B0, 0x7C0, 0x7D0, 0x800, 0x810,
                                                0x820, 0x830, 0x840, 0x850, 0x860};
  for (uint16_t model : kModels) {
    if (model == modelId) return true;
  }
  return false;
}

namespace {

// The UTF-16 units of the character at `i`: a surrogate pair is one
// character.
size_t CharacterUnits(const WString& text, size_t i) {
  const WCHAR c = text[i];
  // Both halves must be there; a lone surrogate counts as one unit, so a walk through damaged text
  // still moves forward.
  if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) return 2;
  return 1;
}

int ConvertedBytes(UINT codePage, const WCHAR* text, size_t units) {
  // The API treats a length of zero as an error, so empty text is answered here. A 0 for non-empty
  // text therefore means the conversion failed.
  if (units == 0) return 0;
  return WideCharToMultiByte(codePage, 0, text, static_cast<int>(units), nullptr, 0, nullptr, nullptr);
}

}  // namespace

// The length is passed explicitly, so no terminator is counted. 0 means empty text or a failed
// conversion.
int WideByteLength(const WString& text, UINT codePage) {
  return ConvertedBytes(codePage, text.data(), text.size());
}

// True means the text was shortened. With code page 932 and a limit of 5, three two-byte
// characters need 6 bytes: the first two make 4, the third would pass the limit, and two remain.
bool TruncateWideToByteLimit(WString& text, UINT codePage, DWORD limit) {
  if (text.empty()) return false;
  const int whole = ConvertedBytes(codePage, text.data(), text.size());
  if (whole > 0 && static_cast<DWORD>(whole) <= limit) return false;
  // The longest prefix of whole characters whose bytes fit, counted
  // character by character from the front: a pasted text costs about one
  // conversion, and a surrogate pair is never split into a lone half.
  size_t keep = 0;
  DWORD bytes = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t units = CharacterUnits(text, i);
    const int size = ConvertedBytes(codePage, text.data() + i, units);
    // A character that cannot be converted counts as too long.
    if (size <= 0 || bytes + static_cast<DWORD>(size) > limit) break;
    // `keep` moves only after a whole character fits, so it never points between the halves of a
    // surrogate pair.
    bytes += static_cast<DWORD>(size);
    i += units;
    keep = i;
  }
  text.resize(keep);
  // Code pages with shift states spend bytes between characters that the
  // count above misses: the prefix is measured whole, and shortened by
  // whole characters while it does not fit.
  while (!text.empty()) {
    const int size = ConvertedBytes(codePage, text.data(), text.size());
    // A prefix that cannot be converted is shortened like one that is too long, down to empty text
    // if need be.
    if (size > 0 && static_cast<DWORD>(size) <= limit) break;
    text.resize(qvplat::WholeCharacterCut(text, text.size() - 1));
  }
  return true;
}

}  // namespace Qvpf
