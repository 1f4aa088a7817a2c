/*
 * Makes the menu text of an input tray from its display name and, for a numbered tray, the
 * reported paper. GetOptionText tests the adapter before it calls BuildTrayItemText, which uses
 * m_adapter without a test of its own.
 */
#include "ui/tabs/paperoutput/menuitems_inputbin.h"

#include "ui/display/controls/traytexts.h"

namespace Qvpf {

WString CMenuItems_InputBin::GetOptionText(unsigned optionIndex) {
  if (m_adapter == nullptr) return {};
  const std::string tray = m_adapter->GetOptionName(optionIndex);
  // The trays without a number of their own report nothing.
  if (tray == "Auto" || tray == "Auto_Type_Color" || tray == "Bypass") return m_adapter->GetOptionDisplayName(optionIndex);
  WString text;
  BuildTrayItemText(optionIndex, text);
  return text;
}

void CMenuItems_InputBin::BuildTrayItemText(unsigned optionIndex, WString& text) {
  text = FormatText(m_adapter->GetOptionDisplayName(optionIndex));
  std::string number;
  // Without a key number the text stays the display name alone.
  if (!GetTrayKeyNumber(m_dataMgr, m_adapter.get(), optionIndex, number)) return;
  WString pieces, piece;
  auto join = [&](bool made) {
    if (!made || piece.empty()) return;
    if (!pieces.empty()) pieces += WSTR(", ");
    pieces += piece;
  };
  join(GetTrayPaperSizeText("PaperSize_Tray" + number, piece, m_dataMgr));
  join(GetTrayFeedDirectionText("PaperDirection_Tray" + number, piece, m_dataMgr));
  join(GetTrayPaperTypeText("PaperType_Tray" + number, piece, m_dataMgr));
  join(GetTrayPaperColorText("PaperColor_Tray" + number, piece, m_dataMgr));
  // The dash is added only when a piece was made, so a tray without reports ends at its name.
  if (!pieces.empty()) text += WSTR(" - ") + pieces;
}

}  // namespace Qvpf
