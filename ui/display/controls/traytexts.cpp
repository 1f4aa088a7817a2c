/*
 * Builds the texts that describe a paper tray from the data manager's settings: key number, paper
 * size, feed direction, type and colour. The Get and Format functions clear their output first and
 * return false with it still empty when no text can be made. Sizes arrive either as measurements
 * or as an option name, and types and colours either as a custom paper or as an option name; each
 * form has its own branch.
 */
#include "ui/display/controls/traytexts.h"

#include <cstdio>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/feature/paper/paperfeatureutil.h"
#include "framework/rules/finishingrules.h"
#include "framework/rules/settingsqueries.h"
#include "ui/display/adapters/dspinfo.h"
#include "framework/util/strutil.h"

namespace Qvpf {
namespace {

constexpr char kSizePrefix[] = "*Size:";

// The key's value; false when it cannot be read or is empty.
bool ReadTrayValue(IDataMgr* dataMgr, const std::string& key, std::string& value) {
  value.clear();
  if (dataMgr == nullptr || FAILED(dataMgr->GetOptionString(key, value))) {
    value.clear();
    return false;
  }
  return !value.empty();
}

// Plain decimal digits only: the numbers come from the printer's reply.
bool ParseDimension(const std::string& text, DWORD& value) {
  if (text.empty()) return false;
  return ParseUnsigned(text.c_str(), value);
}

// The display name of `option` of `feature`; false when the look-up fails
// or names the option "unknown" (the device reported a paper the
// description has no name for).
bool KnownDisplayName(IDataMgr* dataMgr, const std::string& feature, const std::string& option,
                      WString& name) {
  if (!dataMgr->GetOptionDisplayNameString(feature, option, name)) return false;
  return name != WSTR("unknown");
}

// A custom paper's name is what the user gave it on the device: a name
// longer than its key's "*MaxLength:" (bytes in the description's code
// page) is cut to it at a whole character.
void LimitCustomName(IDataMgr* dataMgr, const std::string& key, WString& name) {
  std::vector<std::string> limit;
  DWORD maxLength = 0;
  // Without a readable limit the name stays at full length.
  if (FAILED(dataMgr->GetFeatureAttributeList(key, "*MaxLength:", limit)) || limit.empty() ||
      !ParseUnsigned(limit.front().c_str(), maxLength))
    return;
  TruncateWideToByteLimit(name, GetFeatureSetCodePage(dataMgr->GetDeviceModelMgr()), maxLength);
}

// The type and colour texts: a custom paper's own name, else the display
// name of the reported option.
bool PaperNameText(IDataMgr* dataMgr, const std::string& key, const std::string& feature, UINT bracketString,
                   WString& text) {
  text.clear();
  std::string value;
  if (!ReadTrayValue(dataMgr, key, value)) return false;
  // A prefix test: a value "Custom3" leads to the key "Custom3_CustomName". If that name is
  // missing or empty, the code goes on to look the value up as an ordinary option.
  if (value.rfind("Custom", 0) == 0) {
    WString custom;
    const std::string nameKey = value + "_CustomName";
    if (FAILED(dataMgr->GetOptionWide(nameKey, custom)))
      custom.clear();
    else
      LimitCustomName(dataMgr, nameKey, custom);
    if (!custom.empty()) {
      text = custom;
      return true;
    }
  }
  WString name;
  if (!KnownDisplayName(dataMgr, feature, value, name)) return false;
  // 0 means that a bracketed part is kept.
  if (bracketString != 0) StripBracketedText(name, bracketString, dataMgr);
  text = name;
  return true;
}

WString Ascii(const char* text) {
  WString wide;
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a wrong wide
  // character.
  for (const char* c = text; *c != '\0'; ++c) wide.push_back(static_cast<WCHAR>(static_cast<unsigned char>(*c)));
  return wide;
}

}  // namespace

// The first two characters of the loaded string are the opening and closing bracket. With "()",
// "A4 (210x297mm)" has them at 3 and 13 and becomes "A4". The text stays as it is when the string
// cannot be loaded, a bracket is missing or the two are out of order. Both searches run from the
// end, so "A (b) (c)" loses only "(c)".
void StripBracketedText(WString& text, UINT stringId, IDataMgr* dataMgr) {
  WString brackets;
  if (dataMgr == nullptr || !dataMgr->LoadDescriptionString(stringId, brackets) || brackets.size() < 2) return;
  const size_t open = text.rfind(brackets[0]);
  const size_t close = text.rfind(brackets[1]);
  if (open == WString::npos || close == WString::npos || open >= close) return;
  WString before = text.substr(0, open);
  // One blank goes with the brackets, so "A4 (x) R" becomes "A4 R" without a double space.
  if (!before.empty() && before.back() == WCH(' ')) before.pop_back();
  text = before + text.substr(close + 1);
}

bool GetTrayKeyNumber(IDataMgr* dataMgr, CDspInfo* trays, unsigned optionIndex, std::string& number) {
  number.clear();
  if (dataMgr == nullptr || trays == nullptr) return false;
  DWORD index = trays->CountVisibleOptions(optionIndex);
  std::vector<std::string> options;
  // "Auto_Type_Color" takes a place in the list without being a numbered tray, so a count of 3
  // becomes 2. A count of 0 is left alone, because the unsigned value would wrap round.
  if (index > 0 && SUCCEEDED(dataMgr->GetOptionNames("InputBin", options, 0)) && Contains(options, "Auto_Type_Color"))
    --index;
  const DWORD tray = MapTrayNumber(dataMgr, index);
  // Numbers of more than two digits are refused.
  if (tray > 99) return false;
  number = std::to_string(tray);
  return true;
}

// Expects width and length in micrometres between and after the colon and comma.
// "*Size:210000,297000" gives "210x297mm", or 8.2x11.6 with an inch mark when the default unit is
// "Inches".
bool FormatTrayPaperDimension(const std::string& value, WString& text, IDataMgr* dataMgr) {
  text.clear();
  const size_t colon = value.find(':');
  const size_t comma = value.find(',');
  if (colon == std::string::npos || comma == std::string::npos || comma < colon) return false;
  DWORD width = 0, length = 0;
  if (!ParseDimension(value.substr(colon + 1, comma - colon - 1), width) ||
      !ParseDimension(value.substr(comma + 1), length))
    return false;
  std::vector<std::string> units;
  // A failed read of the unit gives no text at all, while an empty list counts as millimetres.
  if (dataMgr == nullptr || FAILED(dataMgr->GetFeatureAttributeList("Units", "DefaultOption", units))) return false;
  char buffer[64] = {};
  if (!units.empty() && units.front() == "Inches") {
    // Thousandths of an inch, then whole inches and one truncated tenth.
    auto inch = [](DWORD micrometres, long& whole, long& tenth) {
      // An inch is 25400 micrometres, so x * 1000 / 25400 shortens to x * 10 / 254: 210000 gives
      // 8267, hence 8 whole and 2 tenths. The product is formed in 64 bits because a large DWORD
      // times 10 would overflow 32.
      const long long thousandths = static_cast<long long>(micrometres) * 10 / 254;
      whole = static_cast<long>(thousandths / 1000);
      tenth = static_cast<long>((thousandths - static_cast<long long>(whole) * 1000) / 100);
    };
    long w = 0, wt = 0, l = 0, lt = 0;
    inch(width, w, wt);
    inch(length, l, lt);
    std::snprintf(buffer, sizeof buffer, "%ld.%ldx%ld.%ld\"", w, wt, l, lt);
  } else {
    // Integer division drops the fraction: 215900 shows as 215, not 216.
    std::snprintf(buffer, sizeof buffer, "%ldx%ldmm", static_cast<long>(width / 1000), static_cast<long>(length / 1000));
  }
  text = Ascii(buffer);
  return true;
}

bool GetTrayPaperSizeText(const std::string& key, WString& text, IDataMgr* dataMgr) {
  text.clear();
  std::string value;
  if (!ReadTrayValue(dataMgr, key, value)) return false;
  // A value with the prefix carries measurements; without it, the value is taken as a "PaperSize"
  // option, whose name is looked up below.
  if (value.rfind(kSizePrefix, 0) == 0) return FormatTrayPaperDimension(value, text, dataMgr);
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  // A successful call may still give no data, so the pointer is tested as well.
  if (FAILED(dataMgr->GetOptionAttribute("PaperSize", value.c_str(), "DisplayNameBase", &type, &data, &size)) ||
      data == nullptr)
    return false;
  WString name = AttributeWideText(type, data, size);
  if (name == WSTR("unknown")) return false;
  StripBracketedText(name, kPaperSizeBracketString, dataMgr);
  text = name;
  return true;
}

bool GetTrayFeedDirectionText(const std::string& key, WString& text, IDataMgr* dataMgr) {
  text.clear();
  std::string value;
  if (!ReadTrayValue(dataMgr, key, value)) return false;
  std::string device;
  // A device setting that cannot be read counts as not "FB".
  const bool fb = SUCCEEDED(dataMgr->GetOptionString("pfsst_FeedDirection", device)) && device == "FB";
  UINT id = 0;
  if (value == "LEF") {
    // "FB" swaps the two strings: "LEF" then gets the text that "SEF" has otherwise, and the
    // reverse.
    id = fb ? kFeedDirectionString2 : kFeedDirectionString1;
  } else if (value == "SEF") {
    id = fb ? kFeedDirectionString1 : kFeedDirectionString2;
  } else {
    return false;
  }
  // The text is emptied again, so that a failed load leaves nothing behind for the caller.
  if (!dataMgr->LoadDescriptionString(id, text)) {
    text.clear();
    return false;
  }
  return true;
}

bool GetTrayPaperTypeText(const std::string& key, WString& text, IDataMgr* dataMgr) {
  return PaperNameText(dataMgr, key, "PaperType", kPaperTypeBracketString, text);
}

bool GetTrayPaperColorText(const std::string& key, WString& text, IDataMgr* dataMgr) {
  // Passing 0 leaves brackets in a colour name, unlike the paper type above.
  return PaperNameText(dataMgr, key, "PaperColor", 0, text);
}

}  // namespace Qvpf
