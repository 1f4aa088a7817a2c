#include "ui/favorites/controls/editcombobox_favoriate_pclqdn.h"

#include <memory>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_limits.h"
#include "framework/rules/settingsqueries.h"
#include "platform/commctrl.h"
#include "ui/display/controls/blanktext.h"
#include "ui/display/msginfo.h"
#include "ui/favorites/controls/dspinfo_savesettings_editcombobox.h"
#include "ui/favorites/controls/favoritecurrent.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

// The feature whose display name the save's messages show, and the one
// whose number of options is the number of user favorites the store takes.
constexpr char kFavoritesFeature[] = "Favorites";
constexpr char kCapacityFeature[] = "SelectFavoriteName";

}  // namespace

CEditComboBox_Favoriate_PCLQDN::CEditComboBox_Favoriate_PCLQDN(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                               const std::string& name)
    : CEditComboBox_Favorite(owner, dataMgr, dialog, name), m_store(dataMgr) {}

bool CEditComboBox_Favoriate_PCLQDN::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  if (!m_dataMgr->QueryResourceOption("String", m_resourceModule)) m_resourceModule.clear();
  auto adapter = std::make_unique<CDspInfo_SaveSettings_EditComboBox>(m_dataMgr, &m_store);
  // The first refresh binds the feature and fills the list.
  adapter->SetText(WString());
  SetDspInfo(std::move(adapter));
  AttachToolTip(toolTip);
  if (!IsAvailable()) {
    ApplyState(kDspHidden, nullptr);
    return false;
  }
  return true;
}

DWORD CEditComboBox_Favoriate_PCLQDN::GetNameByteLimit() {
  const int32_t limit = m_adapter != nullptr ? m_adapter->GetMaxLength() : 0;
  return limit > 0 ? static_cast<DWORD>(limit) : 0;
}

DWORD CEditComboBox_Favoriate_PCLQDN::GetNameMinLength() {
  const int32_t limit = m_adapter != nullptr ? m_adapter->GetMinLength() : 0;
  return limit > 0 ? static_cast<DWORD>(limit) : 0;
}

void CEditComboBox_Favoriate_PCLQDN::RefreshContent(uint32_t, bool) { SetupInput(GetFeatureName()); }

bool CEditComboBox_Favoriate_PCLQDN::CutName(WString& text) {
  const DWORD limit = GetNameByteLimit();
  return limit > 0 && CutToByteLimit(text, GetFeatureSetCodePage(m_dataMgr->GetDeviceModelMgr()), limit);
}

bool CEditComboBox_Favoriate_PCLQDN::CheckNewName(const WString& text) {
  m_flags |= kEditComboShowingMessage;
  bool accepted = false;
  if (IsUnicodeBlankText(text) || !IsValidName(text, false)) {
    // A name of blanks is no name; any other refusal is the name's length,
    // whose limits are those of the box's feature.
    if (IsUnicodeBlankText(text))
      CCstMessage_96_forBlankName(m_dataMgr, m_resourceModule, m_dialog, kFavoritesFeature).Show();
    else
      CCstMessage_24(m_dataMgr, m_resourceModule, m_dialog, GetFeatureName()).Show();
    SetEditText(m_lastGood);
    if (m_adapter != nullptr) m_adapter->SetText(m_lastGood);
  } else if (m_store.IsBuiltIn(text)) {
    CCstMessage_24_forReservedName(m_dataMgr, m_resourceModule, m_dialog, kFavoritesFeature, text).Show();
  } else if (m_store.IsStored(text)) {
    // A favorite is never overwritten from this dialog.
    CCstMessage_57(m_dataMgr, m_resourceModule, m_dialog, kFavoritesFeature, text).Show();
  } else {
    std::vector<std::string> options;
    const size_t capacity =
        m_dataMgr->GetOptionNames(kCapacityFeature, options, 0) >= 0 ? options.size() : 0;
    if (m_store.GetUserNames().size() >= capacity) {
      CCstMessage_29(m_dataMgr, m_resourceModule, m_dialog, kFavoritesFeature, static_cast<int32_t>(capacity)).Show();
    } else {
      accepted = true;
    }
  }
  m_flags &= static_cast<uint8_t>(~kEditComboShowingMessage);
  if (!accepted && m_controlWindow != nullptr) SetFocus(m_controlWindow);
  return accepted;
}

bool CEditComboBox_Favoriate_PCLQDN::Validate() {
  if ((m_owner != nullptr && !m_owner->MayChangeSettings()) || m_adapter == nullptr ||
      m_adapter->GetState() != kDspNormal)
    return true;
  const WString text = GetEditText();
  if (!CheckNewName(text)) return false;
  // OK by the keyboard leaves the box without its end of editing: the
  // checked name is the one the dialog saves.
  m_adapter->SetText(text);
  m_adapter->WriteValue();
  m_lastGood = text;
  return true;
}

LRESULT CEditComboBox_Favoriate_PCLQDN::OnPageActivate(CMsgInfo& message) {
  const LRESULT result = CEditComboBox_Favorite::OnPageActivate(message);
  if (m_adapter == nullptr) return result;
  WString shown;
  if (m_dataMgr->GetOptionWide(kCurrentFavoriteKey, shown) < 0 || m_store.IsBuiltIn(shown)) shown.clear();
  CutName(shown);
  m_adapter->SetText(shown);
  m_adapter->WriteValue();
  m_lastGood = shown;
  SetEditText(shown);
  // The proposed name is selected, as a proposal is: typing replaces it.
  // (The edit part may not be subclassed yet: the combo passes it on.)
  if (m_controlWindow != nullptr) SendMessageW(m_controlWindow, CB_SETEDITSEL, 0, MAKELPARAM(0, -1));
  return result;
}

LRESULT CEditComboBox_Favoriate_PCLQDN::OnSelEndOk(CMsgInfo& message) {
  if (m_adapter == nullptr) return 1;
  const LRESULT visible = SendMessageW(m_controlWindow, CB_GETCURSEL, 0, 0);
  if (visible >= 0) {
    // The options are names, not options of the text feature: the choice
    // only fills the name.
    const unsigned option = m_adapter->GetOptionIndexOfVisible(static_cast<unsigned>(visible));
    m_adapter->SetCurrentIndex(option);
    m_adapter->SetText(m_adapter->GetOptionDisplayName(option));
    m_adapter->WriteValue();
    m_lastGood = m_adapter->GetText();
  }
  message.PostRefresh();
  return 1;
}

LRESULT CEditComboBox_Favoriate_PCLQDN::OnEditUpdate(CMsgInfo&) {
  if (m_adapter == nullptr) return 1;
  WString text = GetEditText();
  if (CutName(text)) SetEditText(text);
  m_adapter->SetText(text);
  return 1;
}

LRESULT CEditComboBox_Favoriate_PCLQDN::OnEditKillFocus(CMsgInfo& message) {
  if (m_adapter == nullptr || !ShouldCommit(&message)) return 1;
  const WString text = m_adapter->GetText();
  if (!text.empty()) {
    if (!IsValidName(text, false)) {
      m_flags |= kEditComboShowingMessage;
      CCstMessage_24(m_dataMgr, m_resourceModule, m_dialog, GetFeatureName()).Show();
      m_flags &= static_cast<uint8_t>(~kEditComboShowingMessage);
      m_adapter->SetText(m_lastGood);
      SetEditText(m_lastGood);
      if (m_controlWindow != nullptr) SetFocus(m_controlWindow);
    } else {
      m_adapter->WriteValue();
      m_lastGood = text;
      message.PostRefresh();
    }
  }
  if (m_editWindow != nullptr) SendMessageW(m_editWindow, EM_EMPTYUNDOBUFFER, 0, 0);
  return 1;
}

}  // namespace Qvpf
