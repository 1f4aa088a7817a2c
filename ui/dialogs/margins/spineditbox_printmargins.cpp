/*
 * Checks a margin against its opposite and the entry's paper when focus leaves, when an arrow is
 * pressed and when the dialog validates. Stored margins and the comparison are in tenths of a
 * millimetre, so display values pass through FromDisplay and ToDisplay. The side shown comes from
 * the adapter, which may have rotated it, and both the opposite side and the paper's axis must
 * follow that rotation. Messages are shown under a flag, because they take the focus and would
 * start the focus check again.
 */
#include "platform/wstring.h"
#include "ui/dialogs/margins/spineditbox_printmargins.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_plain.h"
#include "ui/dialogs/margins/dspinfo_margins.h"

namespace Qvpf {
namespace {

// Thousandths of a millimetre as tenths, halves up.
int32_t ToTenths(int32_t thousandths) { return (thousandths + 50) / 100; }

// The length test comes first, as the subtraction would wrap around for a text shorter than the
// tail.
bool EndsWith(const std::string& text, const char* tail) {
  const std::string end(tail);
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The side named at the end of a margin feature, swapped for the other
// side of its axis.
std::string AcrossFrom(const std::string& feature) {
  static constexpr struct {
    const char* side;
    const char* across;
  } kPairs[] = {{"Left", "Right"}, {"Right", "Left"}, {"Top", "Bottom"}, {"Bottom", "Top"}};
  for (const auto& pair : kPairs) {
    if (EndsWith(feature, pair.side))
      return feature.substr(0, feature.size() - std::string(pair.side).size()) + pair.across;
  }
  return {};
}

}  // namespace

CSpinEditBox_PrintMargins::CSpinEditBox_PrintMargins(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                     const std::string& name, MarginSide side)
    : CSpinEditBox_Decimal(owner, dataMgr, dialog, name, 1, 10, true), m_side(side) {}

const char* CSpinEditBox_PrintMargins::KeptOrientation() const {
  return m_side == MarginSide::kLeft || m_side == MarginSide::kRight ? "Portrait" : "Landscape";
}

// An adapter that is already set is kept. When the base fails, the state is still updated before
// false is returned.
bool CSpinEditBox_PrintMargins::Initialize(CToolTip* toolTip) {
  if (m_adapter == nullptr) m_adapter = std::make_unique<CDspInfo_Margins>(m_dataMgr, nullptr);
  if (!CSpinEditBox_Decimal::Initialize(toolTip)) {
    UpdateState();
    return false;
  }
  return true;
}

bool CSpinEditBox_PrintMargins::SpecifyMargins() { return !HasCurrentOption(m_dataMgr, "SpecifyMargins", "Off"); }

DisplayState CSpinEditBox_PrintMargins::GetState() {
  const DisplayState state = CSpinEditBox_Decimal::GetState();
  // Without user margins the edits show the printer's margins, which the
  // user cannot change.
  if (!SpecifyMargins()) return kDspDisabled;
  return state;
}

std::string CSpinEditBox_PrintMargins::ShownFeature() { return m_adapter != nullptr ? m_adapter->GetFeatureName() : ""; }

// The side is swapped on the layout's name and then rotated. In landscape an edit laid out as
// "_Left" shows "_Bottom"; its opposite "_Right" becomes "_Top", the other end of the same axis.
// Another kind of adapter has no layout name and gives an empty one.
std::string CSpinEditBox_PrintMargins::OppositeFeature() {
  auto* adapter = dynamic_cast<CDspInfo_Margins*>(m_adapter.get());
  if (adapter == nullptr) return {};
  std::string orientation;
  if (FAILED(m_dataMgr->GetOptionString("Orientation", orientation))) orientation.clear();
  return RotateMarginFeature(AcrossFrom(adapter->GetLayoutFeature()), orientation);
}

// Null means that there is no paper to check against, so ExceedsPaper accepts the value and
// GetUnspecifiedValue falls back on the stored margin.
std::unique_ptr<CPaperInfo> CSpinEditBox_PrintMargins::GetEntryPaperInfo() {
  std::string entry;
  if (FAILED(m_dataMgr->GetOptionString("MarginsEntryList", entry)) || entry == "MarginsEntry_OtherSize") return nullptr;
  std::string paper;
  if (FAILED(m_dataMgr->GetOptionString(entry, paper)) || paper.empty() || paper == "NotDefined") return nullptr;
  std::unique_ptr<CPaperInfo> info = CreatePaperInfo(m_dataMgr->GetDeviceModelMgr(), paper);
  // A paper whose size cannot be read gives nothing to compare with.
  if (info != nullptr && !info->m_hasDimension) return nullptr;
  return info;
}

int32_t CSpinEditBox_PrintMargins::GetStoredValue() {
  int32_t value = 0;
  if (FAILED(m_dataMgr->GetOptionInt(ShownFeature(), value))) value = 0;
  return value;
}

// An opposite margin that cannot be read counts as 0, so `value` is then checked alone.
int32_t CSpinEditBox_PrintMargins::GetAxisMarginSum(int32_t value) {
  int32_t across = 0;
  if (FAILED(m_dataMgr->GetOptionInt(OppositeFeature(), across))) across = 0;
  return value + across;
}

// The axis follows the side shown, not the side the edit was made for: left and right use the
// width, the others the length. A width of 210000 thousandths gives 2100 tenths.
int32_t CSpinEditBox_PrintMargins::GetAxisPaperExtent(const CPaperInfo& paper) {
  const std::string shown = ShownFeature();
  const bool across = EndsWith(shown, "Left") || EndsWith(shown, "Right");
  return ToTenths(across ? paper.m_width : paper.m_length);
}

bool CSpinEditBox_PrintMargins::ExceedsPaper(int32_t value) {
  const std::unique_ptr<CPaperInfo> paper = GetEntryPaperInfo();
  if (paper == nullptr) return false;
  // Equality is refused too, since it leaves nothing between the margins. On a width of 2100, 1000
  // and 1100 are refused, while 1000 and 1099 pass.
  return GetAxisMarginSum(value) >= GetAxisPaperExtent(*paper);
}

int32_t CSpinEditBox_PrintMargins::GetUnspecifiedValue() {
  const std::unique_ptr<CPaperInfo> paper = GetEntryPaperInfo();
  if (paper == nullptr) return ToDisplay(GetStoredValue());
  const std::string shown = ShownFeature();
  // Top is the starting value, so it also serves a name that ends in none of the sides.
  int32_t margin = paper->m_topMargin;
  if (EndsWith(shown, "Left")) margin = paper->m_leftMargin;
  else if (EndsWith(shown, "Right")) margin = paper->m_rightMargin;
  else if (EndsWith(shown, "Bottom")) margin = paper->m_bottomMargin;
  return ToDisplay(ToTenths(margin));
}

void CSpinEditBox_PrintMargins::SetValue(int32_t display) {
  // The given value is dropped while the margins are not the user's, so callers may pass the
  // stored one in either mode.
  if (!SpecifyMargins()) display = HasCurrentOption(m_dataMgr, "Margins", "None") ? 0 : GetUnspecifiedValue();
  CSpinEditBox_Decimal::SetValue(display);
  if (m_controlWindow != nullptr) SendMessageW(m_controlWindow, EM_SETSEL, static_cast<WPARAM>(-1), -1);
}

void CSpinEditBox_PrintMargins::ShowPaperMessage() {
  WString module;
  if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
  // Set before the message opens, because its window takes the focus and OnKillFocus must then
  // return at once.
  m_messageShown = true;
  CCstMessage_50(m_dataMgr, module, m_dialog).Show();
  m_messageShown = false;
}

// Writes the stored margin over whatever text the edit holds.
void CSpinEditBox_PrintMargins::ShowCommitted() {
  SetDlgItemTextW(m_dialog, m_itemId, FormatValue(StoredDisplayValue()).c_str());
}

// Order of the tests: a message in progress, margins not in use, text that is no valid value, and
// a value too large for the paper. What passes them goes to the base class. When ShouldCommit
// declines, invalid text stays as typed without a message, and the paper check is passed over.
LRESULT CSpinEditBox_PrintMargins::OnKillFocus(CMsgInfo& message) {
  if (m_messageShown || m_adapter == nullptr) return 1;
  if (!SpecifyMargins()) return 0;
  WString text = GetText();
  const bool invalid = IsInvalidText(text);
  if (invalid) {
    if (ShouldCommit(&message)) {
      m_dataMgr->SetOptionString("IsDeltaPosActive", "False");
      m_messageShown = true;
      ShowRangeErrorGuarded();
      m_messageShown = false;
      ShowCommitted();
      // Focus returns after the message has closed and the text is restored, so the user can type
      // again at once.
      SetFocus(m_controlWindow);
    }
    return 1;
  }
  // m_value is in display units, and the paper comparison needs tenths of a millimetre.
  if (ExceedsPaper(FromDisplay(m_value)) && ShouldCommit(&message)) {
    // The typing is undone: the committed margin comes back.
    ShowCommitted();
    ShowPaperMessage();
    SetFocus(m_controlWindow);
    return 1;
  }
  return CSpinEditBox_Decimal::OnKillFocus(message);
}

LRESULT CSpinEditBox_PrintMargins::OnDeltaPos(CMsgInfo& message) {
  const LRESULT result = CSpinEditBox_Decimal::OnDeltaPos(message);
  // The base runs first, so the adapter already holds the stepped value, in tenths and without
  // conversion. The message does not change the result or take the step back.
  if (result != 0 && m_adapter != nullptr && ExceedsPaper(m_adapter->GetValue())) ShowPaperMessage();
  return result;
}

bool CSpinEditBox_PrintMargins::Validate() {
  if (m_adapter == nullptr) return true;
  const DisplayState state = GetState();
  // GetState reports disabled while "SpecifyMargins" is "Off", so the printer's margins shown then
  // are neither checked nor written.
  if (state == kDspChecked || state == kDspDisabled || state == kDspHidden) return true;
  WString text = GetText();
  const bool invalid = IsInvalidText(text);
  if (invalid || ExceedsPaper(FromDisplay(m_value))) {
    // Stays set while either message is open; ShowPaperMessage adds its own guard for the kill
    // focus.
    m_errorShown = true;
    if (invalid) ShowRangeError();
    else ShowPaperMessage();
    m_errorShown = false;
    // The refused text is replaced by the stored margin before focus returns, and false reports
    // the failure to the caller.
    ShowCommitted();
    SetFocus(m_controlWindow);
    return false;
  }
  if (IsUntouched()) return true;
  // The adapter must hold the value before WriteValue stores it; StoredInRange turns the edit's
  // value into the stored form.
  m_adapter->SetValue(StoredInRange(m_value));
  if (SpecifyMargins()) m_adapter->WriteValue();
  return true;
}

}  // namespace Qvpf
