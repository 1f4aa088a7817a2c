/*
 * Writes customized defaults into the DEVMODE behind a CDMLiteAccess, with the core driver kind
 * deciding keyword names and which features take part. ApplyCustomizedDefaultsToDevmode runs a
 * list of features through ApplyCustomizedFeature, which tries the core helper first and for some
 * features falls back to the access itself. Resolution follows the lists because its step reads
 * the option then in effect, not the customized default. Functions here that return bool for an
 * apply step also return true when there was nothing to apply, so false means a value that was due
 * could not be set.
 */
#include "framework/devmode/customizeddefaults.h"

#include <vector>

#include "framework/feature/customizeinfo.h"
#include "framework/feature/dmliteaccess.h"
#include "framework/rules/publicdevmode.h"
#include "framework/storage/storagetypes.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

// Tried in array order. On PostScript, Orientation is also in kPostScriptFeatures, so a first
// merge applies it twice, the second time without the SetOption fallback.
const char* const kFirstMergeFeatures[] = {"PaperSize", "PaperType", "Resolution", "Duplex",  "Collate",
                                           "Orientation", "ColorMode", "InputBin", "AppZoomValue", "TTOption",
                                           "Copies", "ICMMethod", "ICMIntent"};
const char* const kLaterMergeFeatures[] = {"InputBin", "ColorMode", "TTOption", "PaperType"};
const char* const kPostScriptFeatures[] = {"MetafileSpool",  "MirroringImage", "NegativeImage", "Orientation",
                                           "OutputPSFormat", "OutputPSLevel",  "PageOrder",     "MultipleUp",
                                           "PSErrorHandler", "TTDownloadFormat", "ImageOrder"};

// A failed query and an empty list both give an empty string, so callers test only for empty.
std::string FirstKeywordValue(CDMLiteAccess& access, const std::string& feature, const char* keyword) {
  std::vector<std::string> values;
  if (access.GetFeatureKeywordValues(feature, keyword, values) != S_OK || values.empty()) return std::string();
  return values.front();
}

std::string FirstOptionKeywordValue(CDMLiteAccess& access, const std::string& feature, const std::string& option,
                                    const char* keyword) {
  std::vector<std::string> values;
  if (access.GetOptionKeywordList(feature, option, keyword, values) != S_OK || values.empty()) return std::string();
  return values.front();
}

// The core helper's SetOptions of one pair on the access's public DEVMODE,
// conflicts resolved.
bool SetCoreOptionOnDevmode(CDMLiteAccess& access, IPrintCoreHelper* coreHelper, const std::string& keyword,
                            const std::string& option) {
  // The size passed on spans the public part and the driver's private data behind it: dmSize 220
  // with dmDriverExtra 1000 gives 1220. The pair only borrows the two strings' buffers, which
  // outlive the call.
  DEVMODEW* devmode = access.GetPublicDevmode();
  if (coreHelper == nullptr || devmode == nullptr) return false;
  const PRINT_FEATURE_OPTION pair{keyword.c_str(), option.c_str()};
  DWORD written = 0, result = 0;
  return coreHelper->SetOptions(devmode, static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra, TRUE, &pair,
                                1, &written, &result) == S_OK;
}

}  // namespace

// A first merge takes every feature with a customized default; a later one takes only locked
// features, so values changed since then survive unless locked.
bool IsFeatureCustomized(CDMLiteAccess& access, const std::string& feature, bool firstMerge) {
  CCustomizeInfo info(nullptr, &access);
  return firstMerge ? info.HasCustomizedDefault(feature) : info.IsLocked(feature);
}

bool ApplyCustomizedFeature(CDMLiteAccess& access, IPrintCoreHelper* coreHelper, const std::string& requested,
                            bool firstMerge, bool postScriptList) {
  const bool unidrv = GetCoreDriverKind() == kCoreUnidrv;
  const bool postScript = GetCoreDriverKind() == kCorePostScript;
  // From here on the customization, the keyword maps and the fallback all use the renamed feature,
  // not the requested one.
  const std::string feature = unidrv && requested == "InputBin" ? std::string("DefaultSource") : requested;
  if (!IsFeatureCustomized(access, feature, firstMerge)) return true;
  CCustomizeInfo info(nullptr, &access);
  std::string customized;
  if (!info.GetCustomizedDefault(feature, customized)) return false;

  const char* mapName = unidrv ? "*GPDKeywordMap:" : "*PPDKeywordMap:";
  std::string keyword = FirstKeywordValue(access, feature, mapName);
  std::string option = FirstOptionKeywordValue(access, feature, customized, mapName);
  if (postScript && feature == "MultipleUp") {
    keyword = "%PagePerSheet";
    const std::string number = FirstOptionKeywordValue(access, feature, customized, "*DdmMap:");
    // Rewritten as plain decimal text, so a map value that parses to 4 is passed as "4". Without a
    // map value the option found above stays.
    if (!number.empty()) option = std::to_string(ParseNumberAutoBase(number));
  } else if (postScript && feature == "InputBin") {
    keyword = "InputSlot";
  }
  // Only PostScript falls back to the option's own name; on Unidrv an unmapped option goes to the
  // helper as an empty string.
  if (option.empty() && postScript) option = customized;
  if (SetCoreOptionOnDevmode(access, coreHelper, keyword, option)) return true;

  // Reached only after the helper failed. The test is on the mapped keyword, since on Unidrv the
  // feature itself is DefaultSource by now; the access is then given the number instead of the
  // option name.
  if (keyword == "InputBin") {
    const std::string number = FirstOptionKeywordValue(access, feature, customized, "*DdmMap:");
    if (!number.empty()) customized = std::to_string(ParseNumberAutoBase(number));
  }
  // These cases have no fallback, so the helper's failure is the final result.
  if (feature == "PaperType" || keyword == "InputSlot" || postScriptList) return false;
  return access.SetOption(feature, customized) >= 0;
}

bool ApplyDriverResolution(CDMLiteAccess& access, bool firstMerge) {
  const bool unidrv = GetCoreDriverKind() == kCoreUnidrv;
  const std::string feature = unidrv ? "DriverResolution" : "Resolution";
  if (!IsFeatureCustomized(access, feature, firstMerge)) return true;
  std::string option;
  if (access.GetOptionMapped(feature, option) != S_OK) return true;
  // Zero marks an option name that is not recognized and ends in false. Names are matched with
  // exact case: "dpi600" counts only on Unidrv, "DPI600" only otherwise, and both give 600.
  int32_t dpi = 0;
  if (unidrv) {
    if (option == "Auto") return true;
    if (option == "dpi200") dpi = 200;
    else if (option == "dpi300") dpi = 300;
    else if (option == "dpi600") dpi = 600;
    else if (option == "dpi1200") dpi = 1200;
  } else if (option == "DPI600") {
    dpi = 600;
  } else if (option == "DPI1200") {
    dpi = 1200;
  }
  if (dpi == 0) return false;
  // Both fields are written before the results are combined, so a failure of the first does not
  // skip the second.
  const bool quality = access.SetOptionInt("PrintQuality", dpi) == S_OK;
  const bool yResolution = access.SetOptionInt("YResolution", dpi) == S_OK;
  return quality && yResolution;
}

bool ApplyTraySelectionMethod(CDMLiteAccess& access, IPrintCoreHelper* coreHelper, bool firstMerge) {
  if (GetCoreDriverKind() != kCoreUnidrv) return true;
  std::string method;
  if (access.GetOptionMapped("PaperTraySelectionMethod", method) != S_OK || method != "Application") return true;
  CCustomizeInfo info(nullptr, &access);
  CCustomizeState state;
  if (!info.GetCustomizeState("InputBin", state)) return true;
  // Wider than IsFeatureCustomized: a locked tray also counts at a first merge, even if the state
  // reports no customized default.
  if (!((firstMerge && state.HasCustomizedDefault()) || state.IsLocked())) return true;
  std::string customized;
  if (!info.GetCustomizedDefault("InputBin", customized)) return true;
  if (SetCoreOptionOnDevmode(access, coreHelper, "InputBin", customized)) return true;
  const std::string number = FirstOptionKeywordValue(access, "InputBin", customized, "*DdmMap:");
  return access.SetOptionInt("InputBin", static_cast<int32_t>(ParseNumberAutoBase(number))) >= 0;
}

bool ApplyCustomizedDefaultsToDevmode(CDMLiteAccess& access, IPrintCoreHelper* coreHelper, bool firstMerge) {
  // The &= on bool does not short-circuit, so one failed feature lowers the result but the
  // remaining ones are still applied.
  bool ok = true;
  if (firstMerge) {
    for (const char* feature : kFirstMergeFeatures) ok &= ApplyCustomizedFeature(access, coreHelper, feature, true, false);
  } else {
    for (const char* feature : kLaterMergeFeatures) ok &= ApplyCustomizedFeature(access, coreHelper, feature, false, false);
  }
  const int32_t kind = GetCoreDriverKind();
  if (kind == kCoreUnidrv) {
    ok &= ApplyDriverResolution(access, firstMerge);
    if (IsFeatureCustomized(access, "TrueTypeFont", firstMerge)) {
      CModifyDevmode context(nullptr, &access);
      ok &= NormalizeTrueTypeOption(context, "TTOption");
    }
  } else if (kind == kCorePostScript) {
    for (const char* feature : kPostScriptFeatures) ok &= ApplyCustomizedFeature(access, coreHelper, feature, firstMerge, true);
    ok &= ApplyDriverResolution(access, firstMerge);
  }
  return ok;
}

}  // namespace Qvpf
