/*
 * Converts between the numbers applications use and the option texts in the devmode, with a
 * separate rule for each adapter. Reading folds one or more options into a number, and writing
 * picks the text for a number and stores it. The adapters add no fields of their own, so what one
 * call leaves for the next lies in the devmode or behind the manager. Some also ask the manager
 * for the value of another identifier, and their answer then depends on that one. Several codings
 * are many-to-one, so a number read back need not be the number written.
 */
#include "ui/settingsif/ddmadpt_optioncoding.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <iterator>

#include "framework/rules/finishingrules.h"
#include "framework/util/strutil.h"
#include "ui/settingsif/ddmadpt_options.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

constexpr WORD kNupTypeId = 264;
constexpr WORD kOutputPaperSizeId = 262;
constexpr WORD kJobTypeId = 334;
constexpr WORD kFormOverlayId = 336;
constexpr WORD kPunchHoleId = 445;
constexpr WORD kTabPaperId = 1360;
constexpr WORD kMixStapleId = 342;
constexpr WORD kMixPunchId = 343;
constexpr WORD kAdjustObjectId = 273;
constexpr WORD kAdjustPerObjectId = 1314;
constexpr WORD kDefaultFontSizeId = 385;
constexpr WORD kHeaderFontSizeId = 359;
constexpr WORD kStampNameListId = 298;
constexpr WORD kStampNameId = 297;
constexpr WORD kStampColorId = 301;
constexpr WORD kStampColorTargetId = 1855;

// 267: the output paper is the paper size itself; 311 and 312 name the two
// long output papers.
constexpr int32_t kSameAsPaperSize = 267;
constexpr int32_t kLongPaperA = 311;
constexpr int32_t kLongPaperB = 312;

// False means either that the switch is not "True" or that it could not be read; `hr` tells the
// two apart. The punch adapter passes the failure on, while the staple adapter treats both cases
// as no staple.
bool IsMixSizePrint(CDeviceModelMgrDdm& manager, DEVMODEW* devmode, DWORD devmodeSize, HRESULT* hr) {
  std::string option;
  *hr = ReadDevmodeOption(manager, devmode, devmodeSize, "EnableMixSizePrint", option);
  return SUCCEEDED(*hr) && option == "True";
}

}  // namespace

// ---------------------------------------------------------------------------
// N-up order

HRESULT CDdmAdpt_NupType::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  std::string pages;
  std::string order;
  if (FAILED(ReadDevmodeOption(*Manager(), devmode, devmodeSize, "MultipleUp", pages)) ||
      FAILED(ReadDevmodeOption(*Manager(), devmode, devmodeSize, "ImageOrder", order)))
    return E_FAIL;
  // The page count is tested first because the order alone is ambiguous: "Regular_Horz" is 0 with
  // "None", 1 with "2Up" and 3 with any other count. With "2Up", any order but "Converse_Horz"
  // reads as 1. With larger counts, an order not named here reads as 6.
  if (pages == "None")
    *value = 0;
  else if (pages == "2Up")
    *value = order == "Converse_Horz" ? 2 : 1;
  else if (order == "Regular_Horz")
    *value = 3;
  else if (order == "Regular_Vert")
    *value = 4;
  else if (order == "Converse_Horz")
    *value = 5;
  else
    *value = 6;
  return S_OK;
}

// Since the page count is left alone, it decides what a written value reads back as: 2 stores
// "Converse_Horz", which GetInt reports as 2 under "2Up" but as 5 under a larger count.
HRESULT CDdmAdpt_NupType::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  // By value 0 to 6: two pages share the horizontal orders with the rest.
  static constexpr const char* kOrders[] = {"Regular_Horz",  "Regular_Horz", "Converse_Horz", "Regular_Horz",
                                            "Regular_Vert",  "Converse_Horz", "Converse_Vert"};
  // The bound comes from the table, so the index below cannot pass its end when entries are added
  // or removed.
  if (value < 0 || value >= static_cast<int32_t>(std::size(kOrders))) return E_FAIL;
  WriteDevmodeOption(*Manager(), devmode, devmodeSize, "ImageOrder", kOrders[value]);
  return S_OK;
}

// No devmode is passed here, so the PDL kind and the OS type are asked of the manager. If the PDL
// kind cannot be read, nothing is reported.
void CDdmAdpt_NupType::GetFeatureIds(std::vector<uint16_t>& ids) {
  const char* pdl = nullptr;
  if (Manager()->GetOption("PDLKind", &pdl) != S_OK || pdl == nullptr) return;
  if (std::strcmp(pdl, "PS") != 0) {
    ids.push_back(kNupTypeId);
    return;
  }
  const char* os = nullptr;
  if (Manager()->GetOption("OSType", &os) == S_OK && os != nullptr && std::strcmp(os, "WindowsVista") == 0)
    ids.push_back(kNupTypeId);
}

bool CDdmAdpt_NupType::EnumValues(WORD, std::vector<int32_t>& values) {
  values.insert(values.end(), {0, 1, 2, 3, 4, 5, 6});
  return true;
}

// ---------------------------------------------------------------------------
// Output paper size

int32_t CDdmAdpt_OutputPaperSize::PaperCode(const std::string& option) {
  // The code is stored as text under the option name. GetInt and SetInt both go through this
  // lookup, so SetInt compares a value with codes made the same way.
  return static_cast<int32_t>(ParseNumberAutoBase(GetDdmMapValue(Manager(), option)));
}

HRESULT CDdmAdpt_OutputPaperSize::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  std::string pdl;
  std::string fit;
  // Without fitting to a new page the output is the paper itself, whatever
  // output size is still selected; the QDN models have no such switch.
  if (SUCCEEDED(ReadDevmodeOption(*Manager(), devmode, devmodeSize, "PDLKind", pdl)) && pdl != "QDN" &&
      SUCCEEDED(ReadDevmodeOption(*Manager(), devmode, devmodeSize, "FitToNewPage", fit)) && fit == "Off") {
    *value = kSameAsPaperSize;
    return S_OK;
  }
  // Reached for QDN, with fitting on, and also when the PDL kind or the switch could not be read:
  // those failures are not returned, and the selected output size decides.
  std::string output;
  if (FAILED(ReadDevmodeOption(*Manager(), devmode, devmodeSize, "OutputPaperSize", output))) return E_FAIL;
  *value = output == "SameAsPaperSize" ? kSameAsPaperSize : PaperCode(output);
  return S_OK;
}

HRESULT CDdmAdpt_OutputPaperSize::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  CDeviceModelMgrDdm& manager = *Manager();
  // 267 is stored in one of two ways depending on the PDL kind, so a failure to read the kind ends
  // the call before anything is written.
  if (value == kSameAsPaperSize) {
    std::string pdl;
    const HRESULT hr = ReadDevmodeOption(manager, devmode, devmodeSize, "PDLKind", pdl);
    if (FAILED(hr)) return hr;
    // The switch alone is enough, because GetInt tests it before it looks at "OutputPaperSize";
    // the size selected earlier stays stored.
    if (pdl != "QDN") return WriteDevmodeOption(manager, devmode, devmodeSize, "FitToNewPage", "Off");
    return WriteDevmodeOption(manager, devmode, devmodeSize, "OutputPaperSize", "SameAsPaperSize");
  }
  std::vector<std::string> papers;
  HRESULT hr = manager.GetOptionNames("PaperSize", papers, 0);
  if (FAILED(hr)) return hr;
  hr = S_OK;
  for (const std::string& paper : papers) {
    // There is no lookup from code to name, so the papers are tried in list order and the first
    // with the wanted code is taken.
    if (PaperCode(paper) != value) continue;
    // Fitting has to be on for the new size to count: with the switch "Off", GetInt would still
    // answer 267. The result of this write is ignored, and `hr` reports the size write alone.
    WriteDevmodeOption(manager, devmode, devmodeSize, "FitToNewPage", "On");
    hr = WriteDevmodeOption(manager, devmode, devmodeSize, "OutputPaperSize", paper.c_str());
    break;
  }
  // The long papers have fixed option names and need no entry in "PaperSize". Coming after the
  // loop, this also replaces the size of a listed paper that has the same code.
  if (value == kLongPaperA || value == kLongPaperB) {
    WriteDevmodeOption(manager, devmode, devmodeSize, "FitToNewPage", "On");
    hr = WriteDevmodeOption(manager, devmode, devmodeSize, "OutputPaperSize",
                            value == kLongPaperA ? "LONG_A" : "LONG_B");
  }
  return hr;
}

void CDdmAdpt_OutputPaperSize::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kOutputPaperSizeId); }

bool CDdmAdpt_OutputPaperSize::EnumValues(WORD, std::vector<int32_t>& values) {
  // 267 is listed even when the output sizes cannot be read, so the result is true in either case.
  values.push_back(kSameAsPaperSize);
  std::vector<std::string> outputs;
  if (Manager()->GetOptionNames("OutputPaperSize", outputs, 0) != S_OK) return true;
  for (const std::string& output : outputs) {
    // Already listed as 267 above, so it is skipped here to keep it from appearing twice.
    if (output == "SameAsPaperSize") continue;
    std::vector<std::string> codes;
    // The codes are attributes of the "PaperSize" options, so an output size is looked up there by
    // its name. A size without a code is left out, and of several codes the first is used.
    if (Manager()->GetOptionAttributeList("PaperSize", output, "*DdmMap:", codes) == S_OK && !codes.empty())
      values.push_back(static_cast<int32_t>(ParseNumberAutoBase(codes.front())));
  }
  return true;
}

// ---------------------------------------------------------------------------
// Job type and form overlay

namespace {

// One option answers both identifiers: "Form" is job type 0 with overlay 1, while the other
// options have overlay 0. "NormalPrint" has to stay ahead of "Form", as both carry job type 0 and
// SetInt takes the first match.
struct JobTypeRow {
  const char* option;
  int32_t jobType;      // 334
  int32_t formOverlay;  // 336
};

// 6 is a job type that this device model does not offer.
constexpr JobTypeRow kJobTypes[] = {
    {"NormalPrint", 0, 0},    {"SecurePrint", 1, 0},   {"SamplePrint", 2, 0},
    {"SaveToMailBox", 3, 0},  {"DelayedPrint", 4, 0},  {"Fax", 5, 0},
    {"PrivateMailBox", 7, 0}, {"PublicMailBox", 8, 0}, {"Form", 0, 1},
};

}  // namespace

HRESULT CDdmAdpt_PrintType::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) {
  if (value == nullptr || (id != kJobTypeId && id != kFormOverlayId)) return E_FAIL;
  std::string option;
  if (FAILED(ReadDevmodeOption(*Manager(), devmode, devmodeSize, "JobType", option)) || option.empty())
    return E_FAIL;
  // An option missing from the table fails instead of passing for a normal print. "Form" answers 0
  // under 334 and 1 under 336.
  for (const JobTypeRow& row : kJobTypes) {
    if (option != row.option) continue;
    *value = id == kJobTypeId ? row.jobType : row.formOverlay;
    return S_OK;
  }
  return E_FAIL;
}

HRESULT CDdmAdpt_PrintType::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  const char* option = nullptr;
  if (id == kJobTypeId) {
    for (const JobTypeRow& row : kJobTypes) {
      // 0 stops at "NormalPrint" and never gets to "Form"; 6 matches no row and ends in E_FAIL.
      if (row.jobType == value) {
        option = row.option;
        break;
      }
    }
  } else if (id == kFormOverlayId) {
    // Accepted without a write: both identifiers share "JobType", so storing anything here would
    // replace a job type such as "SecurePrint" that was set through 334.
    if (value == 0) return S_OK;
    if (value == 1) option = "Form";
  }
  if (option == nullptr) return E_FAIL;
  WriteDevmodeOption(*Manager(), devmode, devmodeSize, "JobType", option);
  return S_OK;
}

void CDdmAdpt_PrintType::GetFeatureIds(std::vector<uint16_t>& ids) {
  ids.push_back(kJobTypeId);
  ids.push_back(kFormOverlayId);
}

bool CDdmAdpt_PrintType::EnumValues(WORD id, std::vector<int32_t>& values) {
  if (id == kJobTypeId) {
    values.insert(values.end(), {0, 1, 2, 3, 4});
    // Fax is listed only where the device model offers it. The mailbox types 7 and 8 are not
    // listed, though GetInt and SetInt both handle them.
    if (IsOptionAvailable("JobType", "Fax")) values.push_back(5);
  } else if (id == kFormOverlayId) {
    values.insert(values.end(), {0, 1});
  }
  return true;
}

// ---------------------------------------------------------------------------
// Punch holes

HRESULT CDdmAdpt_PunchHoleSetting::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  std::string option;
  if (FAILED(ReadDevmodeOption(*Manager(), devmode, devmodeSize, "PunchHoleInMenu", option))) return E_FAIL;
  // Two options fold into 0 and two into 3, so the number does not identify the option. SetInt
  // turns 0 into "2Hole" and never writes "None".
  if (option == "None" || option == "2Hole")
    *value = 0;
  else if (option == "4Hole")
    *value = 1;
  else if (option == "3Hole")
    *value = 2;
  else if (option == "CoilPunch" || option == "CoilPunchTab")
    *value = 3;
  else
    return E_FAIL;
  return S_OK;
}

HRESULT CDdmAdpt_PunchHoleSetting::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  const char* option = nullptr;
  switch (value) {
    case 0:
      option = "2Hole";
      break;
    case 1:
      option = "4Hole";
      break;
    case 2:
      option = "3Hole";
      break;
    case 3: {
      // The tab-paper value is read from the same devmode at the time of writing, so 1360 has to
      // be set before 3 is. A value of 0 gives "CoilPunch" and any other "CoilPunchTab"; if it
      // cannot be read, nothing is written.
      int32_t tabPaper = 0;
      if (FAILED(Manager()->GetDdmInt(devmode, devmodeSize, kTabPaperId, &tabPaper))) return E_FAIL;
      option = tabPaper != 0 ? "CoilPunchTab" : "CoilPunch";
      break;
    }
    default:
      return E_FAIL;
  }
  WriteDevmodeOption(*Manager(), devmode, devmodeSize, "PunchHoleInMenu", option);
  return S_OK;
}

void CDdmAdpt_PunchHoleSetting::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kPunchHoleId); }

bool CDdmAdpt_PunchHoleSetting::EnumValues(WORD id, std::vector<int32_t>& values) {
  if (id != kPunchHoleId) return false;
  // Listed by number of holes: two, three, then four.
  values.insert(values.end(), {0, 2, 1});
  return true;
}

// ---------------------------------------------------------------------------
// Staple and punch under mixed paper sizes

HRESULT CDdmAdpt_MixStaple::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  int32_t staple = 0;
  HRESULT hr = S_OK;
  std::string option;
  // The staple counts only while mixed sizes are on. With the switch off, or with either option
  // unreadable, the answer is 0 with S_OK. An option that is neither "Staple1" nor "Off", such as
  // "Staple2", gives 2.
  if (IsMixSizePrint(*Manager(), devmode, devmodeSize, &hr) &&
      SUCCEEDED(ReadDevmodeOption(*Manager(), devmode, devmodeSize, "StapleInMenu", option)) && !option.empty())
    staple = option == "Staple1" ? 1 : option == "Off" ? 0 : 2;
  *value = staple;
  return S_OK;
}

// Any value but 1 and 2 is stored as "Off". The mixed-size switch is not touched, so a staple
// written while it is off still reads back as 0.
HRESULT CDdmAdpt_MixStaple::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  WriteDevmodeOption(*Manager(), devmode, devmodeSize, "StapleInMenu",
                     value == 1 ? "Staple1" : value == 2 ? "Staple2" : "Off");
  return S_OK;
}

void CDdmAdpt_MixStaple::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kMixStapleId); }

bool CDdmAdpt_MixStaple::EnumValues(WORD, std::vector<int32_t>& values) {
  values.insert(values.end(), {0, 1, 2});
  return true;
}

HRESULT CDdmAdpt_MixPunch::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  HRESULT hr = S_OK;
  if (!IsMixSizePrint(*Manager(), devmode, devmodeSize, &hr)) {
    // Here a switch that cannot be read is an error and not a 0, so the caller can tell "no
    // punching" from "unknown".
    if (FAILED(hr)) return hr;
    *value = 0;
    return S_OK;
  }
  // Which punch is selected does not matter: "2Hole" and "CoilPunch" both give 1, while "None" and
  // an empty option give 0.
  std::string option;
  hr = ReadDevmodeOption(*Manager(), devmode, devmodeSize, "PunchHoleInMenu", option);
  if (FAILED(hr)) return hr;
  *value = !option.empty() && option != "None" ? 1 : 0;
  return S_OK;
}

// A write is accepted and dropped: the caller gets S_OK and the devmode stays as it was.
HRESULT CDdmAdpt_MixPunch::SetInt(DEVMODEW*, DWORD, WORD, int32_t) { return S_OK; }

void CDdmAdpt_MixPunch::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kMixPunchId); }

bool CDdmAdpt_MixPunch::EnumValues(WORD, std::vector<int32_t>& values) {
  values.insert(values.end(), {0, 1});
  return true;
}

// ---------------------------------------------------------------------------
// Object adjustment

HRESULT CDdmAdpt_AdjustObject::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  // Three identifiers to look at, and the bits to set when at least one of them is not 0.
  struct Group {
    WORD ids[3];
    int32_t bits;
  };
  // Adjusted per object (1314 = 1): text, graphics and images each have a
  // group of their own; otherwise one group stands for all three.
  static constexpr Group kPerObject[] = {{{275, 279, 283}, 1}, {{276, 280, 284}, 2}, {{277, 281, 285}, 4}};
  // 7 is 1 + 2 + 4, so a common adjustment marks all three kinds of object at once.
  static constexpr Group kAllObjects[] = {{{274, 278, 282}, 7}};
  int32_t perObject = 0;
  if (FAILED(Manager()->GetDdmInt(devmode, devmodeSize, kAdjustPerObjectId, &perObject))) return E_FAIL;
  // Exactly 1 selects the separate groups; any other value uses the common one.
  const Group* first = perObject == 1 ? std::begin(kPerObject) : std::begin(kAllObjects);
  const Group* last = perObject == 1 ? std::end(kPerObject) : std::end(kAllObjects);
  int32_t mask = 0;
  for (const Group* group = first; group != last; ++group) {
    for (WORD id : group->ids) {
      int32_t adjustment = 0;
      // One failed read fails the whole call, so a partial mask is never handed out.
      if (FAILED(Manager()->GetDdmInt(devmode, devmodeSize, id, &adjustment))) return E_FAIL;
      // One nonzero identifier settles its group, so the rest of the group is not read. With 1314
      // = 1, 279 = 5, 277 = 3 and the others 0, the first group adds 1 and the third adds 4, which
      // makes 5.
      if (adjustment != 0) {
        mask |= group->bits;
        break;
      }
    }
  }
  *value = mask;
  return S_OK;
}

// The mask is derived from other identifiers, so a write has nothing to store; it is dropped with
// S_OK.
HRESULT CDdmAdpt_AdjustObject::SetInt(DEVMODEW*, DWORD, WORD, int32_t) { return S_OK; }

void CDdmAdpt_AdjustObject::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kAdjustObjectId); }

bool CDdmAdpt_AdjustObject::EnumValues(WORD, std::vector<int32_t>& values) {
  values.insert(values.end(), {0, 1, 2});
  return true;
}

// ---------------------------------------------------------------------------
// Font sizes

int32_t DecimalTextToTenths(const char* text) {
  if (text == nullptr) return 0;
  while (*text == ' ' || *text == '\t') ++text;
  bool negative = false;
  if (*text == '-' || *text == '+') negative = *text++ == '-';
  // One more than INT32_MAX, so that a negative number can still reach INT32_MIN. Capping after
  // each digit also keeps the 64-bit product from overflowing, however long the text is.
  constexpr int64_t kLimit = int64_t{INT32_MAX} + 1;
  int64_t tenths = 0;
  for (; *text >= '0' && *text <= '9'; ++text) tenths = std::min(tenths * 10 + (*text - '0'), kLimit);
  tenths = std::min(tenths * 10, kLimit);
  // Only the first decimal digit counts: "10.57" gives 10, then 100, then 105. No digit is needed
  // before the point, so ".5" gives 5, and a point without a digit after it is ignored.
  if (*text == '.' && text[1] >= '0' && text[1] <= '9') tenths = std::min(tenths + (text[1] - '0'), kLimit);
  // The sign is applied last, so digits are dropped toward 0 on both sides: "-10.57" gives -105.
  if (negative) tenths = -tenths;
  // Only the positive side can still be one too high here; the negative limit fits exactly.
  return tenths > INT32_MAX ? INT32_MAX : static_cast<int32_t>(tenths);
}

std::string TenthsToDecimalText(int32_t tenths) {
  // std::to_chars formats as the C locale does, whatever setlocale the
  // hosting application has made; a float's one-decimal form needs at most
  // 41 characters.
  char buffer[64];
  // Single precision keeps about seven significant digits, so very large sizes are rounded; 105
  // becomes 10.5 exactly.
  const float points = static_cast<float>(tenths / 10.0);
  // One decimal is written even for whole sizes, so 120 becomes "12.0".
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, points, std::chars_format::fixed, 1);
  // to_chars adds no terminator, so the string is built from the range it returns.
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

HRESULT CDdmAdpt_DefaultFontSize::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  std::string option;
  if (SUCCEEDED(ReadDevmodeOption(*Manager(), devmode, devmodeSize, "FontSetupNotAppFontSize", option)))
    *value = DecimalTextToTenths(option.c_str());
  return S_OK;
}

// 105 is stored as "10.5", which GetInt turns back into 105.
HRESULT CDdmAdpt_DefaultFontSize::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  return WriteDevmodeOption(*Manager(), devmode, devmodeSize, "FontSetupNotAppFontSize",
                            TenthsToDecimalText(value).c_str());
}

void CDdmAdpt_DefaultFontSize::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kDefaultFontSizeId); }

HRESULT CDdmAdpt_HeaderLFHeight::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  std::string option;
  if (FAILED(ReadDevmodeOption(*Manager(), devmode, devmodeSize, "HFFontSize", option))) return E_FAIL;
  *value = LeadingDecimalNumber(option.c_str());
  return S_OK;
}

HRESULT CDdmAdpt_HeaderLFHeight::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  // Tested before the write, so a size outside the feature's range leaves the devmode unchanged.
  if (!InFeatureRange("HFFontSize", value)) return E_FAIL;
  return WriteDevmodeOption(*Manager(), devmode, devmodeSize, "HFFontSize", IntToString(value).c_str());
}

void CDdmAdpt_HeaderLFHeight::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kHeaderFontSizeId); }

// ---------------------------------------------------------------------------
// Forwarders

HRESULT CDdmAdpt_StampNameList::GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD, WString& text) {
  const WCHAR* name = nullptr;
  const HRESULT hr = Manager()->GetDdmTextW(devmode, devmodeSize, kStampNameId, &name);
  // The caller's text is replaced only when a name came back; after a failure or a null name it
  // keeps what it held.
  if (SUCCEEDED(hr) && name != nullptr) text = name;
  return hr;
}

HRESULT CDdmAdpt_StampNameList::SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD, const WString& text) {
  const std::string ansi = WideToAnsi(text);
  // The length passed is that of the converted text, without the terminator, and not the count of
  // wide characters.
  return Manager()->SetDdmTextA(devmode, devmodeSize, kStampNameId, ansi.c_str(), static_cast<DWORD>(ansi.size()));
}

// Reports 298, although the text itself is read and written under 297.
void CDdmAdpt_StampNameList::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kStampNameListId); }

// Value and result come straight from 1855, as they do in SetInt, so 301 has no stored value of
// its own that could differ.
HRESULT CDdmAdpt_StampColor::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  return Manager()->GetDdmInt(devmode, devmodeSize, kStampColorTargetId, value);
}

HRESULT CDdmAdpt_StampColor::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  return Manager()->SetDdmInt(devmode, devmodeSize, kStampColorTargetId, value);
}

void CDdmAdpt_StampColor::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kStampColorId); }

}  // namespace Qvpf
