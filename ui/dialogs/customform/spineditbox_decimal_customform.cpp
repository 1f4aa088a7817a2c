/*
 * Runs the width and length edits of the custom form. Their bounds are read afresh through Range
 * whenever they are asked for, and values reach the adapter from the spin buttons and from
 * Validate. m_lastText holds the text seen at the last refresh: a different text in a focused edit
 * counts as typing, which holds back the redraw and enables saving. Losing the focus with invalid
 * text is handled here, and valid text goes to the base class.
 */
#include "ui/dialogs/customform/spineditbox_decimal_customform.h"

#include "framework/message/cstmessages_limits.h"
#include "ui/dialogs/customform/customformkeys.h"
#include "ui/dialogs/customform/deletekeyeditproc.h"
#include "ui/dialogs/customform/formrange.h"

namespace Qvpf {

CSpinEditBox_Decimal_CustomForm::CSpinEditBox_Decimal_CustomForm(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                                 const std::string& name)
    : CWithCustomFormHandler(owner, dataMgr, dialog, name, 1, 10, true) {}

FormSizeRange CSpinEditBox_Decimal_CustomForm::Range() {
  // The adapter binds its feature at the first refresh; before it the
  // layout names it.
  std::string feature = GetFeatureName();
  if (feature.empty() && !m_dataMgr->GetFeature(m_name, feature)) feature.clear();
  // Only "CustomFormLength" asks for the length; any other name, an empty one included, is read as
  // the width.
  return ReadFormSizeRange(m_dataMgr, feature, feature != "CustomFormLength");
}

bool CSpinEditBox_Decimal_CustomForm::Initialize(CToolTip* toolTip) {
  const bool ok = CWithCustomFormHandler::Initialize(toolTip);
  if (ok && Range().valid) return true;
  // Without its feature or its range the edit and its title are hidden.
  ApplyState(kDspHidden, nullptr);
  return false;
}

// Falls back to the base class's bound when the range cannot be read, as GetMaximum does.
int32_t CSpinEditBox_Decimal_CustomForm::GetMinimum() {
  const FormSizeRange range = Range();
  return range.valid ? range.minimum : CSpinEditBox_Decimal::GetMinimum();
}

int32_t CSpinEditBox_Decimal_CustomForm::GetMaximum() {
  const FormSizeRange range = Range();
  return range.valid ? range.maximum : CSpinEditBox_Decimal::GetMaximum();
}

bool CSpinEditBox_Decimal_CustomForm::HasFocus() { return m_controlWindow != nullptr && GetFocus() == m_controlWindow; }

LRESULT CSpinEditBox_Decimal_CustomForm::OnRefresh(CMsgInfo& message) {
  const WString text = GetText();
  // Compared before m_lastText takes the new text; the other way round the two would always be
  // equal and the base refresh would run over the typing.
  const bool typing = HasFocus() && text != m_lastText;
  m_lastText = text;
  // The user's typing stays while the edit has the focus.
  if (typing) return 0;
  const LRESULT result = CSpinEditBox_Decimal::OnRefresh(message);
  // Read again because the base refresh may have rewritten the edit; the old text would make that
  // look like typing.
  m_lastText = GetText();
  return result;
}

LRESULT CSpinEditBox_Decimal_CustomForm::OnCommand(CMsgInfo& message) {
  switch (HIWORD(message.wParam)) {
    case EN_KILLFOCUS: return OnKillFocus(message);
    case EN_CHANGE: {
      const WString text = GetText();
      // A change made without the focus, or one that ends at the last seen text, is not the user's
      // and neither enables saving nor posts a refresh.
      if (!HasFocus() || text == m_lastText) return 0;
      // Only "Disable" is turned into "Enable"; any other value stays as it is.
      if (HasCurrentOption(m_dataMgr, "SaveCustomForm", "Disable"))
        m_dataMgr->SetOptionString("SaveCustomForm", "Enable");
      message.PostRefresh();
      return 1;
    }
    default: return CSpinEditBox_Decimal::OnCommand(message);
  }
}

LRESULT CSpinEditBox_Decimal_CustomForm::OnDeltaPos(CMsgInfo& message) {
  if (message.lParam == 0 || m_adapter == nullptr) return 0;
  m_value = ComputeDeltaPos(message);
  // The adapter gets the value by way of StoredInRange, while the edit shows the computed one.
  m_adapter->SetValue(StoredInRange(m_value));
  SetValue(m_value);
  return 1;
}

LRESULT CSpinEditBox_Decimal_CustomForm::OnKillFocus(CMsgInfo& message) {
  // Showing a message takes the focus away and can bring a second kill focus while the first still
  // runs; the flag ends that one here.
  if (m_messageShown || m_adapter == nullptr) return 1;
  WString text = GetText();
  if (!IsInvalidText(text)) return CSpinEditBox_Decimal::OnKillFocus(message);
  if (!ShouldCommit(&message)) return 1;
  const WString entered = text;
  const int32_t committed = m_adapter->GetValue();
  // The adapter's value replaces the typed text, which lives on in `entered` for the message. The
  // checks below judge this committed value, no longer the typing.
  SetDlgItemTextW(m_dialog, m_itemId, FormatValue(ToDisplay(committed)).c_str());
  const WString shown = GetText();
  int32_t minimum = 0, maximum = 0;
  // GetRange takes the maximum first.
  GetRange(maximum, minimum);
  m_messageShown = true;
  int32_t parsed = 0;
  if (shown.empty() || !ParseDecimal(shown, parsed, GetScale(), GetDecimals(), m_separator, false)) {
    SendMessageW(m_controlWindow, EM_UNDO, 0, 0);
    ShowRangeError();
    SetFocus(m_controlWindow);
    m_messageShown = false;
    return 1;
  }
  const int32_t stored = ToDisplay(committed);
  // A committed value within the range means that only the typing was wrong, so the restored value
  // stays.
  if (stored >= minimum && stored <= maximum) {
    ShowRangeError();
    SetFocus(m_controlWindow);
  } else {
    // With a minimum of 900 a stored 700 becomes 900; with a maximum of 3000 a stored 4000 becomes
    // 3000.
    const int32_t bound = stored < minimum ? minimum : maximum;
    CCstMessage_86(m_dataMgr, StringModule(m_dataMgr), m_dialog)
        .ShowWithArgs(GetFeatureName(), entered, FormatValue(bound));
    SetDlgItemTextW(m_dialog, m_itemId, FormatValue(bound).c_str());
    SetFocus(m_controlWindow);
    m_dataMgr->SetOptionString("SaveCustomForm", "Enable");
  }
  m_messageShown = false;
  // By now the edit shows the committed value or a bound, so the base handler meets that instead
  // of the rejected text.
  return CSpinEditBox_Decimal::OnKillFocus(message);
}

bool CSpinEditBox_Decimal_CustomForm::Validate() {
  if (m_adapter == nullptr) return true;
  WString text = GetText();
  // Invalid text stops validation unless "DisplayOversizedPaper" is "On"; then m_value is what
  // gets written, not the text.
  if (IsInvalidText(text) && !HasCurrentOption(m_dataMgr, "DisplayOversizedPaper", "On")) return false;
  // An untouched size keeps its stored value, not the rounding shown.
  if (IsUntouched()) return true;
  m_adapter->SetValue(StoredInRange(m_value));
  m_adapter->WriteValue();
  return true;
}

LRESULT CSpinEditBox_Decimal_CustomForm::SubclassProc(CMsgInfo& message) {
  return DeleteKeyEditProc(this, m_dataMgr, m_controlWindow, m_dialog, m_subclass.GetPrevious(), message);
}

}  // namespace Qvpf
