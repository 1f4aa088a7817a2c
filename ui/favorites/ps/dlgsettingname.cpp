/*
 * Runs the save and load dialogs for named PostScript settings. The constructor attaches a
 * CDspFavoriteInfo as creator context, through which the dialog and its controls share the stored
 * names and the name box's limits. The name travels in "SettingName": Validate has the name box
 * commit its text there, then OnOK reads it back, checks it against the store and saves or loads
 * the setting of that name. A refusal returns 0 and leaves the dialog open.
 */
#include "ui/favorites/ps/dlgsettingname.h"

#include <list>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"
#include "framework/feature/customizeinfo.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/message/cstmessages_plain.h"
#include "framework/message/cstmessages_settings.h"
#include "framework/storage/userregistry.h"
#include "ui/display/controls/blanktext.h"
#include "ui/favorites/ps/dspfavoriteinfo.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

constexpr char kFavoritesFeature[] = "Favorites";

// Turns the name box's layout name into its control id; 0 when there is no data manager or no
// resource for it.
int32_t NameBoxItem(IDataMgr* dataMgr, const std::string& nameBox) {
  WString module;
  UINT id = 0;
  if (dataMgr == nullptr || !dataMgr->GetResource(nameBox, "Resource", module, id)) return 0;
  return static_cast<int32_t>(id);
}

// Solutions of the open rules that every load brings and that do not
// change the setting as the user sees it.
bool IsRoutineSolution(const std::string& feature) {
  // A load that changed only these raises no message 59, though the changes are still applied.
  return feature == "DocProp" || feature == "PrintPositionBitmap" || feature == "PJLOutputBin" ||
         feature == "OpenAdvancedPaperSelection";
}

}  // namespace

CDlgSettingName::CDlgSettingName(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission,
                                 const std::string& nameBox)
    : CDspDlg(owner, dataMgr, std::move(name), permission) {
  if (dataMgr != nullptr && !dataMgr->QueryResourceOption("String", m_resourceModule)) m_resourceModule.clear();
  SetCreatorContext(new CDspFavoriteInfo(dataMgr, Printer(), NameBoxItem(dataMgr, nameBox)));
}

// During destruction the virtual call reaches this class's version, so an override in a derived
// class would not run here.
CDlgSettingName::~CDlgSettingName() { ReleaseCreatorContext(); }

void CDlgSettingName::ReleaseCreatorContext() {
  delete static_cast<CDspFavoriteInfo*>(m_creatorContext);
  // The null makes a second release, such as the destructor's after an explicit one, do nothing,
  // and lets Info() report that the context is gone.
  m_creatorContext = nullptr;
}

CDspFavoriteInfo* CDlgSettingName::Info() { return static_cast<CDspFavoriteInfo*>(m_creatorContext); }

// The owner's printer handle comes first and the data manager's is the fallback; callers get null
// when neither has one.
HANDLE CDlgSettingName::Printer() {
  if (m_owner != nullptr && m_owner->GetPrinter() != nullptr) return m_owner->GetPrinter();
  return m_dataMgr != nullptr ? m_dataMgr->GetPrinterHandle() : nullptr;
}

void CDlgSettingName::FocusNameBox() {
  if (Info() == nullptr || m_window == nullptr) return;
  if (HWND box = GetDlgItem(m_window, Info()->UI()->GetNameItemId())) SetFocus(box);
}

WString CDlgSettingName::SettingName() {
  WString name;
  if (m_dataMgr->GetOptionWide(kSettingNameKey, name) < 0) name.clear();
  return name;
}

CDlgSaveSetting::CDlgSaveSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDlgSettingName(owner, dataMgr, std::move(name), permission, "CMB_D018_SaveSettingName") {}

CDspBase* CDlgSaveSetting::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CDlgSaveSetting(owner, dataMgr, name, permission);
}

LRESULT CDlgSaveSetting::OnOK() {
  // Validate has to run before "SettingName" is read, because it moves the text of the box there.
  if (!Validate() || Info() == nullptr) return 0;
  const WString name = SettingName();
  // A name of blanks is no name.
  if (name.empty() || IsUnicodeBlankText(name)) {
    CCstMessage_96_forBlankName(m_dataMgr, m_resourceModule, m_window, kFavoritesFeature).Show();
    FocusNameBox();
    return 0;
  }
  CFavoriteRegInfo* names = Info()->Reg();
  size_t index = 0;
  // Room matters only for a new name, since replacing a stored one adds no entry. With a maximum
  // of 10 and 10 names stored, an eleventh is refused, while any of the ten can still be
  // overwritten.
  if (names->FindIndex(name, index)) {
    if (CCstMessage_30(m_dataMgr, m_resourceModule, m_window, kFavoritesFeature, name).Show() != IDOK) {
      FocusNameBox();
      return 0;
    }
  } else if (names->GetCount() >= Info()->UI()->GetMaxCount()) {
    CCstMessage_29(m_dataMgr, m_resourceModule, m_window, kFavoritesFeature,
                   static_cast<int32_t>(Info()->UI()->GetMaxCount()))
        .Show();
    FocusNameBox();
    return 0;
  }
  // A setting that could not be stored is no saved setting: the dialog
  // stays, so the user can try again or cancel.
  if (!m_dataMgr->SaveSettings(Printer(), kFavoriteOccasion)) {
    FocusNameBox();
    return 0;
  }
  EndDialog(m_window, IDOK);
  return 1;
}

CDlgLoadSetting::CDlgLoadSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
    : CDlgSettingName(owner, dataMgr, std::move(name), permission, "CMB_D019_LoadSettingName") {}

CDspBase* CDlgLoadSetting::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return new CDlgLoadSetting(owner, dataMgr, name, permission);
}

LRESULT CDlgLoadSetting::OnOK() {
  if (!Validate() || Info() == nullptr) return 0;
  const WString name = SettingName();
  size_t index = 0;
  // Only a stored setting can be loaded: the load would otherwise leave the
  // current settings as they are and end as if it had loaded.
  if (name.empty() || !Info()->Reg()->FindIndex(name, index)) {
    if (name.empty())
      CCstMessage_96_forBlankName(m_dataMgr, m_resourceModule, m_window, kFavoritesFeature).Show();
    else
      CCstMessage_24_forUnknownName(m_dataMgr, m_resourceModule, m_window, kFavoritesFeature, name).Show();
    FocusNameBox();
    return 0;
  }
  m_dataMgr->LoadSettings(Printer(), kFavoriteOccasion, true);
  m_dataMgr->LoadSettings(Printer(), kFavoriteOccasion, true);

  // What the driver's customization locks goes back to its default.
  bool reset = false;
  std::list<std::string> features;
  m_dataMgr->GetFeatureNameList(features);
  CCustomizeInfo customize(m_dataMgr->GetDeviceModelMgr(), nullptr);
  // A feature with a "*Featuretype:" other than DOC_PROPERTY is left alone; one without the
  // attribute is treated like a document property. A locked feature that has no default option or
  // already stands at it is passed over, so message 112 appears only when the loop set something.
  for (const std::string& feature : features) {
    std::vector<std::string> values;
    if (m_dataMgr->GetFeatureAttributeList(feature, "*Featuretype:", values) >= 0 && !values.empty() &&
        values.front() != "DOC_PROPERTY")
      continue;
    if (!customize.IsLocked(feature)) continue;
    // Drops the feature type read above, so that front() below can only be the default option.
    values.clear();
    if (m_dataMgr->GetFeatureAttributeList(feature, "DefaultOption", values) < 0 || values.empty()) continue;
    std::string current;
    if (m_dataMgr->GetOptionString(feature, current) >= 0 && current == values.front()) continue;
    m_dataMgr->SetOptionString(feature, values.front());
    reset = true;
  }
  if (reset) CCstMessage_112(m_dataMgr, m_resourceModule, m_window).Show();

  CFinalSolutionsInfo opened;
  // The open rules run after the resets and so work on the defaults just put back. Every solution
  // is applied, but only one that is not routine and has a display name other than "unknown" is
  // worth a report.
  m_dataMgr->ResolveChangeWithLayoutRules(nullptr, 0, "DocProp", "OPEN", opened);
  bool report = false;
  for (const ConstraintSolution& s : opened.GetSolutions()) {
    m_dataMgr->SetOptionString(s.feature, s.option);
    if (IsRoutineSolution(s.feature)) continue;
    WString display;
    if (m_dataMgr->GetFeatureDisplayNameString(s.feature, display) && !display.empty() && display != WSTR("unknown"))
      report = true;
  }
  // SaveSettings stores under "SettingName", so the chosen name is set again: a save below then
  // goes to the loaded setting whatever the steps above did to that value.
  m_dataMgr->SetOptionWide(kSettingNameKey, name);
  // The list is shown only when there is something to report. Declining it keeps the resolved
  // values in the current settings and leaves the stored setting as it was; the dialog closes
  // either way.
  if (report &&
      CCstMessage_59(m_dataMgr, m_resourceModule, m_window, kFavoritesFeature, name).ShowList(opened.GetSolutions()))
    m_dataMgr->SaveSettings(Printer(), kFavoriteOccasion);
  EndDialog(m_window, IDOK);
  return 1;
}

}  // namespace Qvpf
