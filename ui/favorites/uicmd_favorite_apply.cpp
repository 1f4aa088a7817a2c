// The application of a stored favorite to the current settings and the
// header and footer check that runs with it.
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_plain.h"
#include "framework/message/cstmessages_settings.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/rules/settingsqueries.h"
#include "framework/storage/valuerules.h"
#include "framework/util/strutil.h"
#include "platform/wstring.h"
#include "ui/favorites/favoritefromreg.h"
#include "ui/favorites/uicmd_favorite.h"

namespace Qvpf {

namespace {

// A print switch and the position that goes with it. CheckHeaderFooterValues compares the position
// only once the switch itself agrees.
struct HeaderFooterPair {
  const char* printSwitch;
  const char* position;
};
constexpr HeaderFooterPair kHeaderFooterPairs[] = {
    {"HFUserNameToPrint", "HFUserNamePosition"},     {"HFUserIDToPrint", "HFUserIDPosition"},
    {"HFDocNameToPrint", "HFDocNamePosition"},       {"HFPageNumberToPrint", "HFPageNumberPosition"},
    {"HFDateToPrint", "HFDatePosition"},             {"HFTimeToPrint", "HFTimePosition"},
};
// Unlike the pairs above, these are compared one by one, so a single differing font feature is
// replaced without touching the others.
constexpr const char* kHeaderFooterFonts[] = {"HFFont", "HFFontSize", "HFFontBold", "HFFontItalic",
                                              "HFFontColor"};
// The face shown for an empty "HFFont".
constexpr UINT kDefaultHeaderFooterFace = 20540;

// Solutions of the open rules that every application of settings brings and
// that do not make a favorite differ from what was applied.
bool IsRoutineSolution(const std::string& feature) {
  // Matching solutions are still set by ApplyFavorite; they only don't raise its `changed` flag,
  // so on their own they bring up no message.
  return feature == "DocProp" || feature == "PrintPositionBitmap" || feature == "PJLOutputBin" ||
         feature == "OpenAdvancedPaperSelection";
}

// A failed read gives an empty text, so the comparisons below treat an unreadable feature like one
// with an empty value.
WString Current(IDataMgr* data, const std::string& feature) {
  WString value;
  if (data->GetOptionWide(feature, value) < 0) value.clear();
  return value;
}

// Why the settings refuse a favorite's value whatever the other settings;
// empty when no rule refuses it.
std::string RefusalOf(IDataMgr* data, const std::string& feature, const WString& value) {
  IDeviceModelMgr* manager = data->GetDeviceModelMgr();
  return StoredValueRefusal(manager != nullptr ? manager->GetDeviceDescription() : nullptr, feature.c_str(),
                            WideToUtf8(value).c_str());
}

}  // namespace

// Only collects: the caller sets the added solutions and, if the user agrees, deletes the removals
// from the favorite. Nothing is touched unless the header and footer are locked.
void CUICmd_Favorite::CheckHeaderFooterValues(IFavoriteInterfaceForCstMsg& favorite,
                                              CFinalSolutionsInfo& solutions, std::vector<std::string>& removals,
                                              bool& changed) {
  if (!IsHeaderFooterLocked()) return;
  IDataMgr* data = GetDataMgr();
  for (const HeaderFooterPair& pair : kHeaderFooterPairs) {
    WString stored;
    // A favorite without the switch's value has no say over the pair, so its position is not
    // looked at either.
    if (!favorite.GetValue(pair.printSwitch, stored)) continue;
    WString storedPosition;
    const bool hasPosition = favorite.GetValue(pair.position, storedPosition);
    const WString position = Current(data, pair.position);
    if (stored != Current(data, pair.printSwitch)) {
      solutions.AddSolution(pair.position, std::string());
      removals.push_back(pair.printSwitch);
      // Only a position the favorite really holds is listed for deletion.
      if (hasPosition) removals.push_back(pair.position);
      changed = true;
    } else if (hasPosition) {
      // The switch agrees but the position does not. Both values are removed, so the favorite is
      // not left with half a pair.
      if (storedPosition != position) {
        solutions.AddSolution(pair.position, WideToUtf8(position));
        removals.push_back(pair.printSwitch);
        removals.push_back(pair.position);
        changed = true;
      }
    } else if (position != GetDefaultValue(pair.position)) {
      // A favorite that holds no position stands for the default one. With default "A" and current
      // "B" the pair differs and "B" is kept; with current "A" nothing is reported.
      solutions.AddSolution(pair.position, WideToUtf8(position));
      removals.push_back(pair.printSwitch);
      changed = true;
    }
  }
  for (const char* font : kHeaderFooterFonts) {
    WString stored;
    if (!favorite.GetValue(font, stored)) continue;
    WString current = Current(data, font);
    // An empty current face is compared as the description's default face name, so a favorite that
    // stores that name does not count as different.
    if (current.empty() && std::string(font) == "HFFont") data->LoadDescriptionString(kDefaultHeaderFooterFace, current);
    if (stored == current) continue;
    solutions.AddSolution(font, WideToUtf8(current));
    removals.push_back(font);
    changed = true;
  }
}

// Sets the values first, then lets the layout rules correct them, then reports. Once the name is
// known to be stored the result is true, even when values were refused or the user declines the
// update.
bool CUICmd_Favorite::ApplyFavorite(const WString& name, const std::string& comboFeature, HWND owner) {
  if (!IsStored(name)) return false;
  IDataMgr* data = GetDataMgr();
  // A copy, because the header and footer features are taken out of it while the description's
  // list is shared by every store.
  std::vector<std::string> keys = GetStoredFeatureKeys();
  RemoveHeaderFooterFeatures(keys);
  bool notApplied = false;
  // Starts the list afresh, so that afterwards it tells of this application alone.
  ClearDroppedValues();
  for (const std::string& key : keys) {
    WString value;
    bool fromDefault = true;
    // ReadValue reports a dropped secret only by lengthening this list. A count of 0 before and 1
    // after means that this key's value was dropped and must not be set.
    const size_t dropped = DroppedValues().size();
    // The result is ignored on purpose: a feature the favorite does not hold comes back as its
    // default and is set to that, rather than keeping the current value.
    ReadValue(name, key, value, fromDefault);
    // A dropped secret leaves the current one, and the user is told.
    if (DroppedValues().size() != dropped)
      notApplied = true;
    else if (!IsChangeAllowedByCustomization(data, key, WideToUtf8(value)))
      notApplied = true;
    else if (std::string why = RefusalOf(data, key, value); !why.empty()) {
      // The settings would refuse the value and keep the current one: the
      // user is told why, as for a dropped secret.
      notApplied = true;
      m_droppedValues.emplace_back(key, std::move(why));
    } else {
      data->SetOptionWide(key, value);
    }
  }

  std::string resolution;
  // The resolution is resolved against its own current value, which makes the rules answer for the
  // values just set in the loop.
  if (data->GetOptionString("DriverResolution", resolution) >= 0) {
    CFinalSolutionsInfo solved;
    data->ResolveChangeWithLayoutRules(nullptr, 0, "DriverResolution", resolution, solved);
    for (const ConstraintSolution& s : solved.GetSolutions()) data->SetOptionString(s.feature, s.option);
  }
  CFinalSolutionsInfo opened;
  data->ResolveChangeWithLayoutRules(nullptr, 0, "DocProp", "OPEN", opened);
  // Taken before the header and footer check adds its solutions. Those keep the current settings
  // and must not be written into the favorite, where the matching values are deleted instead.
  const std::vector<ConstraintSolution> snapshot = opened.GetSolutions();

  CFavoriteFromReg favorite(name, data, this);
  std::vector<std::string> removals;
  bool changed = false;
  CheckHeaderFooterValues(favorite, opened, removals, changed);
  // Routine solutions are applied as well; `changed` may already be set by the header and footer
  // check and is never lowered here.
  for (const ConstraintSolution& s : opened.GetSolutions()) {
    data->SetOptionString(s.feature, s.option);
    if (!IsRoutineSolution(s.feature)) changed = true;
  }

  WString module;
  data->QueryResourceOption("String", module);
  // Comes before the other two messages and returns, so a favorite whose values were only partly
  // applied is not rewritten from the result.
  if (notApplied) {
    CCstMessage_112(data, module, owner).Show();
    return true;
  }
  if (!changed) return true;
  // A built-in favorite is only reported on; no write to the store follows.
  if (IsBuiltIn(name)) {
    CCstMessage_60(data, module, owner, comboFeature, name).ShowList(opened.GetSolutions());
    return true;
  }
  // Declining leaves the stored favorite as it was, while the settings applied above stay in
  // force.
  if (!CCstMessage_59(data, module, owner, comboFeature, name).ShowList(opened.GetSolutions())) return true;
  // Confirmed: the stored favorite takes what was applied.
  for (const std::string& feature : removals) favorite.DeleteValue(feature);
  // Runs after the deletions, so a feature found in both lists ends with the value written here.
  for (const ConstraintSolution& s : snapshot) {
    // "DocProp" is the change that started the rules, not a setting for the favorite to keep.
    if (s.feature == "DocProp") continue;
    const WString option = Utf8ToWide(s.option);
    if (s.feature == "PaperSize") WritePaperSizeValue(name, s.feature, option);
    WriteValue(name, s.feature, option);
  }
  return true;
}

}  // namespace Qvpf
