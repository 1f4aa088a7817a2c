/*
 * Carries a form between the dialog's keys and the form registry. SetCustomFormKeys and
 * BuildCustomFormRecord are the two directions, and the factor 100 between key and record units is
 * applied there. SaveCustomForm chains the size check, the record and the name lookup, then adds
 * or overwrites; the selection keys change only once the store has accepted the form.
 * DeleteSelectedForm likewise clears the keys only after the store has deleted.
 */
#include "ui/dialogs/customform/customformkeys.h"

#include <utility>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/feature/paper/paperfeatureutil.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/message/cstmessages_plain.h"
#include "framework/paper/form.h"
#include "platform/winwindow.h"
#include "ui/checks/margins.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

constexpr UINT kNewFormNameString = 20504;
// In tenths of a millimetre, so a new form starts as an A4 sheet of 210 x 297 mm.
constexpr int32_t kDefaultWidth = 2100;
constexpr int32_t kDefaultLength = 2970;

bool ReadInt(IDataMgr* dataMgr, const char* feature, int32_t& value) {
  return SUCCEEDED(dataMgr->GetOptionInt(feature, value));
}

bool IsOn(IDataMgr* dataMgr, const char* feature) {
  std::string value;
  return SUCCEEDED(dataMgr->GetOptionString(feature, value)) && value == "On";
}

// The device model's wide setter takes no empty text: an empty one goes
// through the narrow setter.
void SetWide(IDataMgr* dataMgr, const char* feature, const WString& text) {
  if (text.empty()) dataMgr->SetOptionString(feature, "");
  else dataMgr->SetOptionWide(feature, text);
}

// A display name without the part from the character before its last "("
// on ("Form 1 (210 x 297 mm)" -> "Form 1"); one without "(" whole.
WString WithoutSize(const WString& name) {
  // The search runs from the end, so "Form (a) (210 x 297 mm)" keeps its first parentheses and
  // gives "Form (a)". The test for 0 below keeps open - 1 from wrapping round when the name starts
  // with "(".
  const size_t open = name.rfind(WCH('('));
  if (open == WString::npos) return name;
  return name.substr(0, open == 0 ? 0 : open - 1);
}

// Asks before a stored form is replaced; true when it was.
bool OverwriteForm(IDataMgr* dataMgr, CForm* forms, HWND owner, int32_t uiKind, const FormRecord& record) {
  const WString module = StringModule(dataMgr);
  // Permission is settled before the question, so the user is not asked about a form that could
  // not be replaced anyway. The focus then goes to the name, where another one can be entered.
  if (!forms->CanChangeForm(record, forms->CanWriteFormsDatabase())) {
    CCstMessage_98(dataMgr, module, owner).ShowWithArgs(record.formName);
    if (HWND name = GetDlgItem(owner, kFormNameItem)) SetFocus(name);
    return false;
  }
  if (CCstMessage_97(dataMgr, module, owner).ShowWithArgs(4075, 4076, record.formName) != IDYES) return false;
  std::string pdl;
  // The margins are compared only outside device property sheets and when the PDL kind is not
  // "PS"; a kind that cannot be read counts as not "PS", so the check runs.
  const bool checkMargins =
      uiKind != kUiKindDevice && !(SUCCEEDED(dataMgr->GetOptionString("PDLKind", pdl)) && pdl == "PS");
  if (checkMargins) {
    // The result doubles as a dialog item number, so the edit to correct has the focus when
    // message 51 appears.
    if (const int item = FindMarginsConflict(dataMgr, record); item != 0) {
      if (HWND edit = GetDlgItem(owner, item)) SetFocus(edit);
      CCstMessage_51(dataMgr, module, owner).Show();
      return false;
    }
  }
  return forms->UpdateForm(record);
}

}  // namespace

// A failed query yields an empty module name, which the callers pass on as it is.
WString StringModule(IDataMgr* dataMgr) {
  WString module;
  if (!dataMgr->QueryResourceOption("String", module)) module.clear();
  return module;
}

WString ResourceString(IDataMgr* dataMgr, UINT id) {
  WString text;
  if (!dataMgr->LoadResourceString(StringModule(dataMgr), id, text)) text.clear();
  return text;
}

WString NewFormName(IDataMgr* dataMgr) { return ResourceString(dataMgr, kNewFormNameString); }

void SetCustomFormKeys(IDataMgr* dataMgr, const FormRecord& form) {
  SetWide(dataMgr, "CustomFormName", form.formName);
  // Record sizes are a hundred times finer than the keys: 215900 becomes 2159, and a remainder
  // below 100 is dropped.
  dataMgr->SetOptionInt("CustomFormWidth", form.width / 100);
  dataMgr->SetOptionInt("CustomFormLength", form.height / 100);
  dataMgr->SetOptionString("ShareCustomForm", form.formType == kFormTypeCommon ? "On" : "Off");
  dataMgr->SetOptionString("CustomFormListView", form.optionName);
  SetWide(dataMgr, "CustomFormSizeInfo", form.displayName);
  // The keys now equal the stored form, so there is nothing to save until an edit enables it
  // again.
  dataMgr->SetOptionString("SaveCustomForm", "Disable");
  dataMgr->SetOptionString("AddCustomForm", "Off");
}

void ClearCustomFormKeys(IDataMgr* dataMgr) {
  SetWide(dataMgr, "CustomFormName", NewFormName(dataMgr));
  dataMgr->SetOptionInt("CustomFormWidth", kDefaultWidth);
  dataMgr->SetOptionInt("CustomFormLength", kDefaultLength);
  dataMgr->SetOptionString("ShareCustomForm", "On");
  dataMgr->SetOptionString("CustomFormListView", "None");
  SetWide(dataMgr, "CustomFormSizeInfo", WSTR(""));
  dataMgr->SetOptionString("SaveCustomForm", "Disable");
}

// An entry of 2970 x 2100 leaves 2100 x 2970 in the keys and still returns false, so the user sees
// the swap before anything is stored; the next attempt passes.
bool CheckCustomFormWidthLength(IDataMgr* dataMgr, HWND owner) {
  int32_t width = 0, length = 0;
  if (!ReadInt(dataMgr, "CustomFormWidth", width) || !ReadInt(dataMgr, "CustomFormLength", length)) return false;
  if (width <= length) return true;
  CCstMessage_87(dataMgr, StringModule(dataMgr), owner).Show();
  dataMgr->SetOptionInt("CustomFormWidth", length);
  dataMgr->SetOptionInt("CustomFormLength", width);
  return false;
}

FormRecord BuildCustomFormRecord(IDataMgr* dataMgr) {
  FormRecord record;
  int32_t width = 0, length = 0;
  // A size that cannot be read stays 0 here. SaveCustomForm runs CheckCustomFormWidthLength first,
  // which already stops on such a failure.
  ReadInt(dataMgr, "CustomFormWidth", width);
  ReadInt(dataMgr, "CustomFormLength", length);
  record.width = width * 100;
  record.height = length * 100;
  record.SetWholeSheetImageable();
  record.formType = IsOn(dataMgr, "ShareCustomForm") ? kFormTypeCommon : kFormTypeLocal;
  if (FAILED(dataMgr->GetOptionWide("CustomFormName", record.formName))) record.formName.clear();
  return record;
}

// Entries are tried from 1 upwards and the first paper with the form's name wins; without a match
// the general entry remains.
int FindMarginsConflict(IDataMgr* dataMgr, const FormRecord& form) {
  const CMargins margins(dataMgr);
  int32_t entry = kGeneralMarginsEntry;
  for (int32_t index = 1; index <= kMarginEntryCount; ++index) {
    std::string paper;
    if (!margins.GetPaperSize(index, paper) || paper.empty() || paper == "NotDefined") continue;
    WString name;
    if (!dataMgr->GetOptionDisplayNameString("PaperSize", paper, name)) continue;
    if (WithoutSize(name) == form.formName) {
      entry = index;
      break;
    }
  }
  int32_t left = 0, top = 0, right = 0, bottom = 0;
  margins.GetMargins(entry, left, top, right, bottom);
  // Margins that use up the whole side count as a conflict: 1000 left and 1100 right on a width of
  // 210000 compare as 2100 >= 2100. The width is tested first, so it is the one reported when both
  // sides conflict.
  if (left + right >= form.width / 100) return kFormWidthItem;
  if (top + bottom >= form.height / 100) return kFormLengthItem;
  return 0;
}

bool SaveCustomForm(IDataMgr* dataMgr, CForm* forms, HWND owner, int32_t uiKind) {
  if (forms == nullptr) return false;
  if (!CheckCustomFormWidthLength(dataMgr, owner)) return false;
  FormRecord record = BuildCustomFormRecord(dataMgr);
  const bool adding = IsOn(dataMgr, "AddCustomForm");
  DWORD flags = 0;
  bool stored = false;
  if (forms->FormNameExists(record.formName, record.formType, flags)) {
    // The built record carries flags 0; the flags of the existing form must be in it before
    // OverwriteForm asks CanChangeForm.
    record.flags = flags;
    stored = OverwriteForm(dataMgr, forms, owner, uiKind, record);
  } else {
    stored = forms->AddForm(record);
  }
  if (!stored) return false;
  FormRecord saved;
  std::string option;
  // The built record has no option name, so the form is looked up again to learn the one it is
  // stored under. If that fails the save still succeeds, with "None" selected.
  if (forms->FindFormByFormName(record.formName, record.formType, saved)) option = saved.optionName;
  std::vector<std::string> papers;
  dataMgr->GetOptionNames("PaperSize", papers, 0);  // the paper list learns the new form
  if (adding) dataMgr->SetOptionString("AddCustomForm", "Off");
  dataMgr->SetOptionString("CustomFormListView", option.empty() ? std::string("None") : option);
  dataMgr->SetOptionString("SaveCustomForm", "Disable");
  return true;
}

bool DeleteSelectedForm(IDataMgr* dataMgr, CForm* forms) {
  std::string selected;
  if (forms == nullptr || FAILED(dataMgr->GetOptionString("CustomFormListView", selected)) || selected == "None")
    return false;
  FormRecord form;
  if (!forms->FindFormByOptionName(selected, form)) return false;
  // A refused deletion returns before the keys are cleared, so the form stays selected and shown.
  if (!forms->DeleteForm(form)) return false;
  ClearCustomFormKeys(dataMgr);
  return true;
}

}  // namespace Qvpf
