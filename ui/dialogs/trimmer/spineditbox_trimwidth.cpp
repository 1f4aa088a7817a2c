/*
 * Gives the decimal spin box an adapter that speaks in shown trim widths, so that its range, text
 * limit and range message all follow the current long edge.
 */
#include "ui/dialogs/trimmer/spineditbox_trimwidth.h"

#include <algorithm>
#include <memory>

#include "framework/message/cstmessages_limits.h"
#include "framework/util/strutil.h"
#include "platform/winwindow.h"
#include "ui/dialogs/trimmer/dspinfo_trimwidth.h"
#include "ui/display/controls/texts/tooltip.h"
#include "ui/display/textformat.h"

namespace Qvpf {

bool CSpinEditBox_TrimWidth::Initialize(CToolTip* toolTip) {
  // The adapter marks the box as set up, so a second call neither binds nor adds a tool again.
  if (m_adapter != nullptr) return true;
  m_adapter = std::make_unique<CDspInfo_TrimWidth>(m_dataMgr);
  if (toolTip != nullptr && m_controlWindow != nullptr) toolTip->AddTool(m_controlWindow);
  // The base finds the adapter made and sees to the up-down alone.
  if (CSpinEditBox_Decimal::Initialize(nullptr)) return true;
  ApplyState(kDspHidden, nullptr);
  return false;
}

void CSpinEditBox_TrimWidth::RefreshContent(uint32_t flags, bool valueChanged) {
  // The base goes first, so that the limit sent below is the one left in the control.
  CSpinEditBox_Decimal::RefreshContent(flags, valueChanged);
  int32_t maximum = 0;
  int32_t minimum = 0;
  GetRange(maximum, minimum);
  // Both ends are measured, since the longer text need not belong to the maximum.
  const size_t limit = std::max(FormatValue(maximum).size(), FormatValue(minimum).size());
  if (m_controlWindow != nullptr) SendMessageW(m_controlWindow, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0);
}

void CSpinEditBox_TrimWidth::ShowRangeError() {
  if (m_adapter == nullptr) return;
  WString name = StripAccelerator(FormatText(m_adapter->GetFeatureDisplayName()));
  // A mark that is absent gives npos, the largest value, so the smaller position is the first cut;
  // with neither mark the whole name stays.
  name = name.substr(0, std::min(name.find(WSTR("%s")), name.find_first_of(WSTR("\r\n"))));
  int32_t maximum = 0;
  int32_t minimum = 0;
  GetRange(maximum, minimum);
  CCstMessage_01 message(m_dataMgr, MessageModule(), m_dialog);
  // The message takes the minimum first, although GetRange hands out the maximum first.
  message.ShowWithArgs(name, FormatValue(minimum), FormatValue(maximum));
}

}  // namespace Qvpf
