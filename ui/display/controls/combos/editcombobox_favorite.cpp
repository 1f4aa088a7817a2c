/*
 * Tells a name picked from the list from one typed into the edit part, and checks names against
 * the device's rules. OnCommand keeps m_selectionMade up to date from the combo box's
 * notifications, and OnCloseUp reads it. SetupInput must run before the checks, since it makes the
 * checker they use.
 */
#include "ui/display/controls/combos/editcombobox_favorite.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/rules/settingsqueries.h"
#include "platform/commctrl.h"
#include "platform/winstring.h"
#include "ui/display/controls/blanktext.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

CEditComboBox_Favorite::CEditComboBox_Favorite(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                               const std::string& name)
    : CEditComboBox(owner, dataMgr, dialog, name) {}

CEditComboBox_Favorite::~CEditComboBox_Favorite() = default;

LRESULT CEditComboBox_Favorite::OnCommand(CMsgInfo& message) {
  if (message.message != WM_COMMAND) return CEditComboBox::OnCommand(message);
  LRESULT result = 0;
  switch (HIWORD(message.wParam)) {
    case CBN_EDITUPDATE:
      result = OnEditUpdate(message);
      m_selectionMade = false;
      return result;
    case CBN_CLOSEUP:
      // OnCloseUp has to see the choice made by CBN_SELENDOK, so the flag is cleared after the
      // call.
      result = OnCloseUp(message);
      m_selectionMade = false;
      return result;
    case CBN_SELENDOK:
      result = OnSelEndOk(message);
      m_selectionMade = true;
      return result;
    // A cancelled list leaves no choice, so the close-up goes to OnEditUpdate.
    case CBN_SELENDCANCEL: m_selectionMade = false; return 0;
    default: return CEditComboBox::OnCommand(message);
  }
}

LRESULT CEditComboBox_Favorite::OnCloseUp(CMsgInfo& message) {
  if (m_selectionMade) return CCtrlBase::OnRefresh(message);
  return OnEditUpdate(message);
}

bool CEditComboBox_Favorite::FitsByteLimit(const WString& text) {
  if (m_checker == nullptr || !m_checker->CheckString(text, false)) return false;
  // Accepted ahead of the count, since WideCharToMultiByte returns 0 for a length of 0 and that
  // would read as a failure below.
  if (text.empty()) return true;
  IDeviceModelMgr* manager = m_dataMgr->GetDeviceModelMgr();
  // Without an output buffer the call just counts. Five characters of two bytes each give 10,
  // which fits a limit of 10 but not one of 9.
  const int bytes = WideCharToMultiByte(GetFeatureSetCodePage(manager), 0, text.c_str(),
                                        static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  // A text the code page cannot take (0) does not fit.
  return bytes > 0 && static_cast<DWORD>(bytes) <= GetNameByteLimit();
}

bool CEditComboBox_Favorite::IsValidName(const WString& text, bool rejectBlank) {
  if (rejectBlank && IsBlankText(text)) return false;
  const size_t n = text.size();
  // An empty name passes FitsByteLimit, so it is the minimum length that refuses it when that is 1
  // or more.
  return FitsByteLimit(text) && n >= GetNameMinLength() && n <= GetNameByteLimit();
}

void CEditComboBox_Favorite::SetupInput(const std::string& feature) {
  SetTitleText();
  // The control counts characters, not bytes, so a typed name can still exceed the byte limit;
  // FitsByteLimit catches that.
  SendMessageW(m_controlWindow, CB_LIMITTEXT, GetNameByteLimit(), 0);
  m_checker = std::make_unique<CCheckStringCode>(m_dataMgr->GetDeviceModelMgr(), feature);
}

void CEditComboBox_Favorite::TruncateToLimit(WString& text) {
  // Takes the code page and limit of FitsByteLimit, so that the cut and the check count alike.
  TruncateWideToByteLimit(text, GetFeatureSetCodePage(m_dataMgr->GetDeviceModelMgr()), GetNameByteLimit());
}

}  // namespace Qvpf
