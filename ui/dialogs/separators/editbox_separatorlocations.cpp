/*
 * Checks the separator list when the edit loses the focus or is validated, and stores it only when
 * all of it parses. Both ways lead to CheckAndStore, which either writes the text through the
 * adapter or puts the stored list back, shows the message for the error and returns the focus to
 * the edit. Without an adapter, or while its state is not normal, neither way checks anything.
 */
#include "ui/dialogs/separators/editbox_separatorlocations.h"

#include <memory>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_plain.h"
#include "ui/dialogs/separators/dspinfo_separatorlocations.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

void ShowSeparatorLocationsError(CEditBox* edit, int32_t code) {
  if (edit == nullptr || code == kSeparatorListValid) return;
  IDataMgr* dataMgr = edit->GetDataMgr();
  WString module;
  if (!dataMgr->QueryResourceOption("String", module)) module.clear();
  // Too many entries have a message of their own; all other errors share the one that the dialog's
  // OK shows for an empty list.
  if (code == kSeparatorListTooMany) {
    CCstMessage_70(dataMgr, module, edit->GetDialogWindow()).Show();
    return;
  }
  CCstMessage_68(dataMgr, module, edit->GetDialogWindow()).Show();
}

bool CEditBox_SeparatorLocations::Initialize(CToolTip* toolTip) {
  if (m_adapter != nullptr) return true;
  auto adapter = std::make_unique<CDspInfo_SeparatorLocations>(m_dataMgr, this);
  std::string feature;
  if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
  adapter->SetFeature(feature);
  SetDspInfo(std::move(adapter));
  if (toolTip != nullptr && m_controlWindow != nullptr) toolTip->AddTool(m_controlWindow);
  if (!IsAvailable()) {
    ApplyState(kDspHidden, nullptr);
    return false;
  }
  return true;
}

WString CEditBox_SeparatorLocations::GetText() {
  WString text = CEditBoxSBCS::GetText();
  if (text.size() > kSeparatorTextLimit) text.resize(kSeparatorTextLimit);
  return text;
}

bool CEditBox_SeparatorLocations::CheckAndStore(const WString& text) {
  std::vector<int32_t> numbers;
  const int32_t code = ParseSeparatorLocations(text, numbers);
  if (code == kSeparatorListValid) {
    // The adapter's WriteValue parses the adapter's own text, so the text has to be set first.
    m_adapter->SetText(text);
    m_adapter->WriteValue();
    return true;
  }
  const WString stored = SeparatorLocationsToText(SeparatorLocationFeatures(), m_dataMgr);
  // Adapter and edit are reset together: ReadValue keeps a text the adapter already holds, so a
  // refused one left there could come back.
  m_adapter->SetText(stored);
  SetText(stored);
  // The message takes the focus and gives it back: that must not check
  // the edit again.
  const bool shown = m_errorShown;
  m_errorShown = true;
  ShowSeparatorLocationsError(this, code);
  // Restoring the earlier value instead of false keeps the mark up for an outer call that had
  // already set it.
  m_errorShown = shown;
  SetFocus(m_controlWindow);
  return false;
}

bool CEditBox_SeparatorLocations::Validate() {
  if (m_adapter == nullptr || m_adapter->GetState() != kDspNormal) return true;
  return CheckAndStore(GetText());
}

LRESULT CEditBox_SeparatorLocations::OnKillFocus(CMsgInfo& message) {
  if (m_adapter == nullptr || m_adapter->GetState() != kDspNormal || !ShouldCommit(&message)) return 1;
  // The text comes from the adapter here, while Validate takes it from GetText, which cuts it to
  // the limit. Only a stored list posts a refresh.
  if (CheckAndStore(m_adapter->GetText())) message.PostRefresh();
  return 1;
}

}  // namespace Qvpf
