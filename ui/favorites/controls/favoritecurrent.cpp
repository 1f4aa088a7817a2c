/*
 * Answers what the favorites controls ask about the current favorite: its name, whether the
 * settings have moved away from it, its marked text and its icon. RefreshFavoriteChanged stores
 * the outcome of the comparison as "True" or "False", and MarkedFavoriteName later reads that
 * option rather than comparing again, so the marker is only as fresh as the last refresh. Names
 * are cut by their encoded byte count, not by their number of characters.
 */
#include "ui/favorites/controls/favoritecurrent.h"

#include <cstdlib>
#include <string_view>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/rules/settingsqueries.h"
#include "framework/util/strutil.h"
#include "platform/wingdi.h"
#include "platform/winuser.h"
#include "platform/winstring.h"
#include "ui/favorites/uicmd_favorite.h"

namespace Qvpf {
namespace {

// Settings that change without the user changing the favorite's choices:
// the trays and forms the device reports, the thresholds and methods the
// core sets, and the shown favorite itself.
constexpr std::string_view kUncomparedKeys[] = {
    "FavoriteCurrentSelName", "OutputBin",         "PJLOutputBin",           "DocPropFileName",
    "SelectedOutputFormCRC",  "SelectedFormName",  "SelectedFormType",       "ICMMethod",
    "PrinterPreference",      "MixPageSize_RM",    "ResConversionThreshold", "FontThreshold",
    "DefaultSource",          "SelectedLocalFormWidth", "SelectedLocalFormLength", "Resolution",
    "TTOption",               "ColorMode",
};

bool IsUncompared(const std::string& key) {
  for (std::string_view skipped : kUncomparedKeys)
    if (key == skipped) return true;
  return false;
}

// The first unit of a UTF-16 pair; it means nothing without the low unit that follows it.
bool IsHighSurrogate(WCHAR unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

WString ReadCurrentFavoriteName(IDataMgr* dataMgr) {
  WString name;
  if (dataMgr == nullptr) return name;
  if (dataMgr->GetOptionWide(kCurrentFavoriteKey, name) < 0) name.clear();
  if (!name.empty()) return name;
  std::vector<std::string> values;
  if (dataMgr->GetFeatureAttributeList("FavoriteDefaultList", "DefaultOption", values) < 0 || values.empty())
    return name;
  if (!dataMgr->GetOptionDisplayNameString("FavoriteDefaultList", values.front(), name)) name.clear();
  // Only a name that was found is stored; after a failed lookup the option stays as it was and the
  // next call tries the default again.
  if (!name.empty()) dataMgr->SetOptionWide(kCurrentFavoriteKey, name);
  return name;
}

bool IsFavoriteChangedFromCurrent(IDataMgr* dataMgr, CUICmd_Favorite& store, const WString& name,
                                  std::string* differing) {
  std::string pdl;
  const bool pcl = dataMgr->GetOptionString("PDLKind", pdl) >= 0 && pdl == "PCL";
  // The default face is loaded at most once, and only when an empty stored "HFFont" makes it
  // necessary.
  WString defaultFace;
  bool faceRead = false;
  // Every stored feature is read from one favorite: its sub-key is looked
  // up and opened once for all of them.
  CUICmd_Favorite::ValueReader favorite(store, name);
  for (const std::string& key : store.GetStoredFeatureKeys()) {
    if (IsUncompared(key) || (pcl && key == "WarningDisplaying")) continue;
    // A setting that cannot be read is not saved with a favorite either, so
    // it cannot make the favorite differ.
    WString current;
    if (dataMgr->GetOptionWide(key, current) < 0) continue;
    WString stored;
    bool fromDefault = true;
    favorite.Read(key, stored, fromDefault);
    if (current == stored) continue;
    if (key == "HFFont" && stored.empty()) {
      if (!faceRead && !dataMgr->LoadDescriptionString(kDefaultHeaderFooterFaceString, defaultFace))
        defaultFace.clear();
      faceRead = true;
      if (current == defaultFace) continue;
    }
    if (differing != nullptr) *differing = key;
    return true;
  }
  return false;
}

bool RefreshFavoriteChanged(IDataMgr* dataMgr, CUICmd_Favorite& store) {
  // The flag is lowered before the comparison and raised only on a difference, so no earlier
  // "True" survives a match.
  dataMgr->SetOptionString(kFavoriteChangedKey, "False");
  WString name;
  if (dataMgr->GetOptionWide(kCurrentFavoriteKey, name) < 0) name.clear();
  const bool changed = IsFavoriteChangedFromCurrent(dataMgr, store, name);
  if (changed) dataMgr->SetOptionString(kFavoriteChangedKey, "True");
  return changed;
}

bool CutToByteLimit(WString& text, UINT codePage, DWORD limit) {
  bool dropped = false;
  // Each round measures the whole remaining text. With a limit of 5, three characters of two bytes
  // each measure 6, one is dropped, and the remaining 4 bytes fit. A conversion that yields 0
  // bytes counts as not fitting, and a limit of 0 empties the text.
  while (!text.empty()) {
    const int bytes = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    if (bytes > 0 && static_cast<DWORD>(bytes) <= limit) break;
    text.pop_back();
    // The unit just removed was the low half of a pair when a high half is now last, so that half
    // goes too.
    if (!text.empty() && IsHighSurrogate(text.back())) text.pop_back();
    dropped = true;
  }
  return dropped;
}

WString MarkedFavoriteName(IDataMgr* dataMgr, const WString& name) {
  WString text = name;
  std::string changed;
  if (dataMgr->GetOptionString(kFavoriteChangedKey, changed) < 0 || changed != "True") return text;
  WString marker;
  // The marker is appended before the cut, so a name that fills the limit loses the marker first
  // and its own end only after that.
  if (dataMgr->LoadDescriptionString(kFavoriteChangedString, marker)) text += marker;
  std::vector<std::string> limits;
  if (dataMgr->GetFeatureAttributeList(kCurrentFavoriteKey, "*MaxLength:", limits) < 0 || limits.empty())
    return text;
  const long limit = std::strtol(limits.front().c_str(), nullptr, 10);
  if (limit > 0) CutToByteLimit(text, GetFeatureSetCodePage(dataMgr->GetDeviceModelMgr()), static_cast<DWORD>(limit));
  return text;
}

int32_t FavoriteIconId(IDataMgr* dataMgr, CUICmd_Favorite& store, const WString& name) {
  if (!store.IsBuiltIn(name)) return kUserFavoriteIcon;
  std::string option;
  std::vector<std::string> values;
  DWORD id = 0;
  // The attribute must have exactly two parts, the second being the number. It has to fit in 16
  // bits because MAKEINTRESOURCEW carries no more.
  if (!store.FindBuiltInOption(name, option) ||
      FAILED(dataMgr->GetOptionAttributeList("FavoriteDefaultList", option, "*Bitmap:", values)) ||
      values.size() != 2 || !ParseUnsigned(values[1].c_str(), id) || id == 0 || id > 0xFFFF)
    return 0;
  return static_cast<int32_t>(id);
}

void DrawFavoriteIcon(IDataMgr* dataMgr, int32_t id, HDC dc, int x, int y) {
  if (id == 0) return;
  WString layout;
  if (!dataMgr->QueryResourceOption("Layout", layout)) return;
  HMODULE module = dataMgr->FindResourceModule(layout, kFavoriteIconProbe, RT_GROUP_ICON);
  if (module == nullptr) return;
  const int cx = GetSystemMetrics(SM_CXICON);
  const int cy = GetSystemMetrics(SM_CYICON);
  auto icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_ICON, cx, cy, 0));
  if (icon == nullptr) return;
  DrawIconEx(dc, x, y, icon, cx, cy, 0, nullptr, DI_NORMAL);
  // The icon was loaded without LR_SHARED, so this function owns it; leaving it out would leak a
  // handle on each draw.
  DestroyIcon(icon);
}

}  // namespace Qvpf
