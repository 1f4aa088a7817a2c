/*
 * Works out, for pairs of settings that describe the same thing twice, the one value that agrees
 * with the other side and writes it back by feature name. Each rule reads its inputs, derives the
 * wanted option and stores it through the Dual helpers. Rules hand data to one another only
 * through the stored options, so a later rule sees what an earlier one wrote, and the order inside
 * the three closing sequences matters. Those sequences choose rules by core driver kind and join
 * the results with &=, which does not short-circuit. The lookup of a paper by its code works on
 * the manager alone.
 */
#include "framework/rules/publicdevmode.h"

#include <cstring>
#include <vector>

#include "framework/feature/dmliteaccess.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/storage/storagetypes.h"
#include "framework/util/strutil.h"
#include "platform/wingdi.h"

namespace Qvpf {

namespace {

// The option-list selector the paper rules pass to the manager.
constexpr DWORD kPublicRulePaperListSelector = 23;

// The option text, or empty when it cannot be read (a failed read counts as
// another value).
std::string PublicRuleOptionOrEmpty(CModifyDevmode& context, std::string_view feature) {
  // Only S_OK keeps the text, so anything a failed read left in the string is dropped as well.
  std::string option;
  return GetFeatureValueDual(context, feature, option) == S_OK ? option : std::string();
}

}  // namespace

// When both accesses are present the manager decides alone: its failure is returned as it is and
// the light access is not tried. Text goes through GetOptionMapped on the light access, while the
// integer read below uses GetOption.
HRESULT GetFeatureValueDual(CModifyDevmode& context, std::string_view feature, std::string& option) {
  if (context.Manager() != nullptr) return context.Manager()->GetOptionString(std::string(feature), option);
  if (context.Access() != nullptr) return context.Access()->GetOptionMapped(feature, option);
  return E_FAIL;
}

HRESULT GetFeatureIntDual(CModifyDevmode& context, std::string_view feature, int32_t& value) {
  if (context.Manager() != nullptr) return context.Manager()->GetOptionInt(std::string(feature), value);
  if (context.Access() != nullptr) return context.Access()->GetOption(feature, value);
  return E_FAIL;
}

HRESULT SetFeatureValueDual(CModifyDevmode& context, std::string_view feature, const std::string& option) {
  if (context.Manager() != nullptr) return context.Manager()->SetOptionString(std::string(feature), option);
  if (context.Access() != nullptr) return context.Access()->SetOption(feature, option);
  return E_FAIL;
}

HRESULT SetFeatureIntDual(CModifyDevmode& context, std::string_view feature, int32_t value) {
  if (context.Manager() != nullptr) return context.Manager()->SetOptionInt(std::string(feature), value);
  if (context.Access() != nullptr) return context.Access()->SetOptionInt(feature, value);
  return E_FAIL;
}

// `name` is the side that gets changed and its partner the side that is followed. "TrueTypeFont"
// at "UseTrueTypeFont" turns "TTOption" into "Bitmap", any other value into "SubDev". Any other
// `name` is a failure and writes nothing.
bool NormalizeTrueTypeOption(CModifyDevmode& context, const std::string& name) {
  std::string partner;
  if (name == "TTOption") {
    partner = "TrueTypeFont";
  } else if (name == "TrueTypeFont") {
    partner = "TTOption";
  } else {
    return false;
  }
  std::string current, other;
  if (GetFeatureValueDual(context, name, current) != S_OK) return false;
  if (GetFeatureValueDual(context, partner, other) != S_OK) return false;
  std::string wanted;
  if (name == "TTOption") {
    wanted = other == "UseTrueTypeFont" ? "Bitmap" : "SubDev";
  } else if (other == "Bitmap") {
    wanted = "UseTrueTypeFont";
  } else {
    // Several "TrueTypeFont" options share "SubDev", so the way back is ambiguous. A current
    // "UsePrinterFont" already agrees with it and is kept; otherwise the replacing option is
    // chosen.
    wanted = current == "UsePrinterFont" ? current : "UseTrueTypeFontReplacePrinterFont";
  }
  if (current == wanted) return true;
  return SetFeatureValueDual(context, name, wanted) == S_OK;
}

// Copies the partner's option into `name`, but only while the tray method is "Application"; under
// another method the two may differ and the rule succeeds untouched. An unknown `name` also counts
// as success here, unlike in the TrueType rule.
bool NormalizeDefaultSource(CModifyDevmode& context, const std::string& name) {
  std::string method;
  if (GetFeatureValueDual(context, "PaperTraySelectionMethod", method) != S_OK) return false;
  if (method != "Application") return true;
  std::string partner;
  if (name == "InputBin") {
    partner = "DefaultSource";
  } else if (name == "DefaultSource") {
    partner = "InputBin";
  } else {
    return true;
  }
  std::string current, other;
  if (GetFeatureValueDual(context, name, current) != S_OK) return false;
  if (GetFeatureValueDual(context, partner, other) != S_OK) return false;
  if (current == other) return true;
  // The form source never reaches the input bin.
  if (name == "InputBin" && other == "FormSource") return true;
  return SetFeatureValueDual(context, name, other) == S_OK;
}

bool NormalizeIcmSettings(CModifyDevmode& context) {
  std::string method;
  // The current method only gates the rule: when it cannot be read, nothing is written. Its value
  // plays no part in the choice below.
  if (GetFeatureValueDual(context, "ICMMethod", method) != S_OK) return false;
  std::string wanted;
  if (PublicRuleOptionOrEmpty(context, "PDLKind") == "QDN" &&
      PublicRuleOptionOrEmpty(context, "GraphicsMode") == "General")
    wanted = "None";
  // Empty means the "QDN" with "General" case did not apply. That case comes first, so it yields
  // "None" even when the adjustment mode is "ICMAdjustment".
  if (wanted.empty())
    wanted = PublicRuleOptionOrEmpty(context, "ImageAdjustmentMode") == "ICMAdjustment" ? "System" : "None";
  if (SetFeatureValueDual(context, "ICMMethod", wanted) != S_OK) return false;
  int32_t fields = 0;
  if (GetFeatureIntDual(context, "DMFields", fields) != S_OK) return false;
  // An application or driver honours a DEVMODE member only when its dmFields bit is set, so the
  // method needs DM_ICMMETHOD beside it. The OR keeps the other bits.
  return SetFeatureIntDual(context, "DMFields", fields | static_cast<int32_t>(DM_ICMMETHOD)) == S_OK;
}

// Derives "ColorMode" from the plug-in's colour features. "Mono" needs grey output and, unless the
// application specifies the colour, "HalftonePrint" at "Off" too: "Gray" with halftone "On" and no
// application colour still gives "Color".
bool NormalizeColorSettings(CModifyDevmode& context) {
  std::string wanted = "Color";
  std::string output;
  const bool outputRead = GetFeatureValueDual(context, "OutputColor", output) == S_OK;
  // An unreadable output counts as grey for the "ColorMode" decision, yet it never leads to a
  // write of "OutputColor", because the limit test below also asks for outputRead.
  if (!outputRead) output = "Gray";
  std::string limit;
  const bool limitRead = GetFeatureValueDual(context, "LimitColorMode", limit) == S_OK;
  if (outputRead && limitRead && limit == "On" && output != "Gray") {
    if (SetFeatureValueDual(context, "OutputColor", "Gray") != S_OK) return false;
    output = "Gray";
  }
  std::string appColor;
  if (GetFeatureValueDual(context, "ApplicationSpecifyDmColor", appColor) == S_OK && appColor == "On") {
    if (output == "Gray") wanted = "Mono";
  } else {
    std::string halftone;
    if (GetFeatureValueDual(context, "HalftonePrint", halftone) != S_OK) return false;
    if (output == "Gray" && halftone == "Off") wanted = "Mono";
  }
  return SetFeatureValueDual(context, "ColorMode", wanted) == S_OK;
}

// Works the other way round from NormalizeColorSettings when the application may choose the
// colour: "ColorMode" then drives "OutputColor". With the choice "Off" or unreadable it hands over
// to that rule.
bool SyncColorSettings(CModifyDevmode& context) {
  std::string appColor;
  if (GetFeatureValueDual(context, "ApplicationSpecifyDmColor", appColor) != S_OK)
    return NormalizeColorSettings(context);
  if (PublicRuleOptionOrEmpty(context, "LimitColorMode") == "On") {
    // Must be stored before the call below, which reads the option again. Left at "On", it would
    // make NormalizeColorSettings skip the "HalftonePrint" test.
    if (SetFeatureValueDual(context, "ApplicationSpecifyDmColor", "Off") != S_OK) return false;
    appColor = "Off";
  }
  if (appColor == "Off") return NormalizeColorSettings(context);
  // The application may choose the colour: a monochrome DEVMODE it marked
  // with DM_COLOR turns the output grey.
  int32_t fields = 0;
  std::string output;
  const bool fieldsRead = GetFeatureIntDual(context, "DMFields", fields) == S_OK;
  const bool outputRead = GetFeatureValueDual(context, "OutputColor", output) == S_OK;
  // Nothing to carry over when the output is already grey or DM_COLOR is clear. If either read
  // failed, "ColorMode" alone decides below.
  if (fieldsRead && outputRead && (output == "Gray" || (fields & static_cast<int32_t>(DM_COLOR)) == 0)) return true;
  if (PublicRuleOptionOrEmpty(context, "ColorMode") == "Mono")
    return SetFeatureValueDual(context, "OutputColor", "Gray") == S_OK;
  return true;
}

bool NormalizeApplicationZoom(CModifyDevmode& context) {
  std::string apply;
  if (GetFeatureValueDual(context, "ApplyZoomToApplication", apply) != S_OK) return false;
  // The result tells only whether the switch could be read; a failed write of the 100 percent
  // scale is not reported.
  if (apply == "Off") SetFeatureIntDual(context, "AppZoomValue", 100);
  return true;
}

// Clears the DM_COLLATE bit only when collation is on, metafile spooling is not "True" and both
// disks are missing. The "Collate" option itself stays as it is.
bool NormalizeCollateSettings(CModifyDevmode& context, IPrintCoreHelper* coreHelper) {
  std::string collate;
  if (GetFeatureValueDual(context, "Collate", collate) != S_OK) return false;
  if (collate == "Off") return true;
  std::string spooling;
  if (coreHelper == nullptr) {
    if (GetFeatureValueDual(context, "MetafileSpool", spooling) != S_OK) return false;
  } else {
    const DEVMODEW* devmode = context.Access() != nullptr ? context.Access()->GetPublicDevmode() : nullptr;
    // The driver's private data follows the public part directly, so the size handed to the core
    // covers both. Without a DEVMODE, or when the query fails, `spooling` stays empty and the
    // disks decide.
    const DWORD size = devmode != nullptr ? static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra : 0;
    PCSTR answer = nullptr;
    if (devmode != nullptr && coreHelper->GetOption(devmode, size, "%MetafileSpooling", &answer) == S_OK &&
        answer != nullptr)
      spooling = answer;
  }
  if (spooling == "True") return true;
  // Only a printer without both disks drops the collation, so the RAM disk
  // is read only when the hard disk is missing.
  std::string hardDisk, ramDisk;
  // The defaults differ: an unreadable hard disk counts as present and keeps collation, an
  // unreadable RAM disk counts as absent.
  if (GetFeatureValueDual(context, "HardDisk", hardDisk) != S_OK) hardDisk = "True";
  if (hardDisk != "False") return true;
  if (GetFeatureValueDual(context, "RamDisk", ramDisk) != S_OK) ramDisk = "False";
  if (ramDisk != "False") return true;
  int32_t fields = 0;
  if (GetFeatureIntDual(context, "DMFields", fields) != S_OK) return false;
  // DM_COLLATE is 0x8000, so fields of 0x8103 become 0x0103.
  return SetFeatureIntDual(context, "DMFields", fields & ~static_cast<int32_t>(DM_COLLATE)) == S_OK;
}

// The fields are read before "PaperSize" is written and stored after it, so the earlier bits, plus
// length and width, win over anything the write does to "DMFields". `mask` is non-zero exactly
// when that second store is due.
bool NormalizePaperFields(CModifyDevmode& context) {
  std::string paper;
  if (GetFeatureValueDual(context, "PaperSize", paper) != S_OK) return false;
  int32_t mask = 0;
  int32_t fields = 0;
  if (PublicRuleOptionOrEmpty(context, "ChangePaperInfoHandling") == "On" &&
      GetFeatureIntDual(context, "DMFields", fields) == S_OK)
    mask = fields | static_cast<int32_t>(DM_PAPERLENGTH | DM_PAPERWIDTH);
  if (SetFeatureValueDual(context, "PaperSize", paper) != S_OK) return false;
  if (mask != 0) return SetFeatureIntDual(context, "DMFields", mask) == S_OK;
  return true;
}

bool NormalizePaperSize(CModifyDevmode& context) {
  std::string paper;
  if (GetFeatureValueDual(context, "PaperSize", paper) != S_OK) return false;
  // The value is the one just read, so the effect lies in whatever the setter does besides storing
  // it.
  return SetFeatureValueDual(context, "PaperSize", paper) == S_OK;
}

// Copies the DEVMODE dimensions into the custom page size, only for "SpecifySize" and only when
// both can be read, so that width and length never come from different sources.
bool NormalizeCustomPaperSize(CModifyDevmode& context) {
  int32_t length = 0, width = 0;
  if (PublicRuleOptionOrEmpty(context, "PaperSize") == "SpecifySize" &&
      GetFeatureIntDual(context, "PaperLength", length) == S_OK &&
      GetFeatureIntDual(context, "PaperWidth", width) == S_OK) {
    SetFeatureIntDual(context, "CustomPageWidth", width);
    SetFeatureIntDual(context, "CustomPageLength", length);
  }
  return true;
}

bool NormalizePaperFromDmPaperSize(CModifyDevmode& context) {
  auto* manager = dynamic_cast<CDeviceModelMgr*>(context.Manager());
  if (manager == nullptr) return false;
  int32_t current = 0;
  if (GetFeatureIntDual(context, "dmPaperSize", current) != S_OK) return false;
  int16_t kept = 0;
  int32_t keptSet = 0;
  manager->GetPublicPaperSize(&kept, &keptSet);
  // The public paper size is a 16-bit member, so only the low half is compared: 0x00010009 counts
  // as 9.
  if (static_cast<int16_t>(current & 0xFFFF) == kept) return true;
  std::string option;
  // The manager's kept size wins over the differing current one. When none was set, or no option
  // fits its code and dimensions, "PaperSize" stays unchanged and the rule still succeeds.
  if (keptSet != 0 && MapFormIdToPaper(context, kept, option)) SetFeatureValueDual(context, "PaperSize", option);
  return true;
}

DWORD ParseFormIdValue(const char* text) {
  DWORD value = 0;
  if (text == nullptr || *text == '\0' || !ParseUnsigned(text, value)) return 0;
  return value;
}

// Needs the manager, since the light access is not asked for option lists or attributes here.
// `option` is written only on a match, and the first match in list order wins.
bool MapFormIdToPaper(CModifyDevmode& context, int32_t paperCode, std::string& option) {
  IDeviceModelMgr* manager = context.Manager();
  if (manager == nullptr) return false;
  int32_t length = 0, width = 0;
  if (manager->GetOptionInt("PaperLength", length) != S_OK) return false;
  if (manager->GetOptionInt("PaperWidth", width) != S_OK) return false;
  std::vector<std::string> options;
  if (manager->GetOptionNames("PaperSize", options, kPublicRulePaperListSelector) != S_OK || options.empty())
    return false;
  // Everything is widened to 64 bits so that signed codes and unsigned form ids compare by value:
  // an id of 4294967295 does not equal a code of -1.
  const int64_t code = static_cast<int16_t>(paperCode & 0xFFFF);
  const int64_t wantedLength = static_cast<int16_t>(length & 0xFFFF);
  const int64_t wantedWidth = static_cast<int16_t>(width & 0xFFFF);
  for (const std::string& candidate : options) {
    std::vector<std::string> ids;
    DWORD formId = 0;
    if (manager->GetOptionAttributeList("PaperSize", candidate, "FormID", ids) == S_OK && !ids.empty())
      formId = ParseFormIdValue(ids.front().c_str());
    // An option without a usable "FormID" has id 0, so for code 0 such options pass this test and
    // the dimensions alone decide.
    if (static_cast<int64_t>(formId) != code) continue;
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    if (manager->GetOptionAttribute("PaperSize", candidate.c_str(), "PaperDimension", &type, &data, &size) != S_OK ||
        type != kADT_SIZE || data == nullptr || size < 2 * sizeof(int32_t))
      continue;
    // Copied rather than cast, because a byte pointer promises no alignment for 32-bit integers.
    int32_t pair[2];
    std::memcpy(pair, data, sizeof(pair));
    // The attribute holds width first, then length, in thousandths of a millimetre. A4 is 210000
    // by 297000 and becomes 2100 by 2970; the division drops any remainder.
    if (wantedLength == pair[1] / 100 && wantedWidth == pair[0] / 100) {
      option = candidate;
      return true;
    }
  }
  return false;
}

// The names passed here are the DEVMODE sides, "TTOption" and "DefaultSource", so they follow the
// plug-in's features. Unlike the other rules, a paper rule also runs when neither core is in use.
bool NormalizeCommittedSettings(CModifyDevmode& context) {
  bool ok = true;
  const int32_t kind = GetCoreDriverKind();
  if (kind == kCoreUnidrv) {
    ok &= NormalizeTrueTypeOption(context, "TTOption");
    ok &= NormalizeDefaultSource(context, "DefaultSource");
    ok &= NormalizeIcmSettings(context);
    ok &= NormalizeColorSettings(context);
    ok &= NormalizeApplicationZoom(context);
  } else if (kind == kCorePostScript) {
    ok &= NormalizeApplicationZoom(context);
    ok &= NormalizeCollateSettings(context, nullptr);
  }
  ok &= kind == kCoreUnidrv ? NormalizePaperFields(context) : NormalizePaperSize(context);
  return ok;
}

// Passes the plug-in's names, so the features follow the DEVMODE. The paper is settled from
// dmPaperSize first, because the custom size rule then tests "PaperSize" for "SpecifySize".
bool NormalizeSettingsOnApply(CModifyDevmode& context) {
  bool ok = true;
  if (GetCoreDriverKind() == kCoreUnidrv) {
    ok &= NormalizeTrueTypeOption(context, "TrueTypeFont");
    ok &= NormalizeDefaultSource(context, "InputBin");
  }
  ok &= NormalizePaperFromDmPaperSize(context);
  ok &= NormalizeCustomPaperSize(context);
  ok &= NormalizePaperSize(context);
  return ok;
}

// Colour goes through SyncColorSettings rather than NormalizeColorSettings, so a monochrome choice
// in the merged DEVMODE can still reach "OutputColor". No paper or source rule runs here.
bool NormalizeAfterMerge(CModifyDevmode& context, IPrintCoreHelper* coreHelper) {
  bool ok = true;
  const int32_t kind = GetCoreDriverKind();
  if (kind == kCoreUnidrv) {
    ok &= NormalizeIcmSettings(context);
    ok &= NormalizeApplicationZoom(context);
    ok &= SyncColorSettings(context);
  } else if (kind == kCorePostScript) {
    ok &= NormalizeApplicationZoom(context);
    ok &= NormalizeCollateSettings(context, coreHelper);
  }
  return ok;
}

}  // namespace Qvpf
