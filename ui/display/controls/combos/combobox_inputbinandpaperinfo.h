// The paper-tray combo box: each tray's row shows, in columns, the tray's
// name, the paper size and feed direction loaded in it (with a picture of
// the direction), the paper type and the paper colour, as the printer
// reported them per tray. The trays are counted in the device's order
// ("@CM_InputBin_ADCSequence" without the trays a constraint hides), which
// the control keeps in "ValidTray" for the other tray controls. The
// control brings its own tool tip, whose text is the current tray's whole
// row when the row does not fit.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/wstring.h"
#include "ui/display/controls/combos/combobox.h"
#include "ui/display/controls/combos/trayinfo.h"
#include "ui/display/controls/texts/tooltip.h"

namespace Qvpf {

class CComboBox_InputBinAndPaperInfo : public CComboBox {
 public:
  // `showAutoDetails`: the "Auto" row shows the current paper type and
  // colour.
  CComboBox_InputBinAndPaperInfo(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                                 bool showAutoDetails);
  ~CComboBox_InputBinAndPaperInfo() override;

  // Binds with the control's own tip (the display's is not used), then
  // stores and reads the valid trays whatever the binding gave.
  bool Initialize(CToolTip* toolTip) override;
  // The refresh, then the control repainted at once.
  LRESULT OnRefresh(CMsgInfo& message) override;
  void Update(uint32_t flags, bool valueChanged) override;
  void DrawItemDecoration(DRAWITEMSTRUCT& item) override;
  void DrawItemText(DRAWITEMSTRUCT& item) override;
  // Makes the own tip's window (a child of the combo box, tips wrapped
  // only at line breaks), then registers the control with it.
  void AttachToolTip(CToolTip* toolTip) override;
  // The current tray's row, each column padded with blanks to its width.
  void GetFeatureText(WString& text) override;

  // The table of rows and the column widths, from the current reports.
  void BuildTrayInfo();
  // The tray index of list item n (1-based, in the device's order); -1
  // for an option that is not a valid tray.
  int GetTrayIndex(unsigned visibleItem);
  // "ValidTray": the device's tray order without the hidden trays, each
  // keyword followed by '#'.
  void StoreValidTrays();
  void ReadValidTrays();
  bool HasTrayColor(int trayIndex);
  // The picture of a feed direction ("SEF", "LEF"); null for any other.
  HICON GetFeedDirectionIcon(const std::string& direction);
  // `text` followed by as many blanks as fill `width` pixels.
  WString PadToWidth(const WString& text, int width);

  const std::vector<std::string>& GetValidTrays() const { return m_validTrays; }
  const CTrayInfo* FindTrayInfo(const std::string& keyword) const;
  int GetRowWidth() const { return m_rowWidth; }
  bool ShowsAutoDetails() const { return m_showAutoDetails; }

 private:
  // The number of the per-tray data keys of a tray index, in decimal.
  std::string TrayNumber(int trayIndex);
  WString AutoPaperType();
  WString AutoPaperColor();
  WString BypassPaperType();
  WString TrayPaperSize(const std::string& number);
  WString TrayPaperType(const std::string& number);
  WString TrayPaperColor(const std::string& number);
  // The display name of "OHPPaperTypeDisplayName" for "OHP".
  WString OhpName();
  // Pixels of `units` horizontal dialog units of the dialog.
  int DialogUnitsX(int units);
  int ScaleX(double pixelsAt96);

  std::vector<std::string> m_validTrays;
  bool m_showAutoDetails;
  std::map<std::string, std::unique_ptr<CTrayInfo>> m_trayTable;
  int m_nameColumn = 0;
  int m_paperTypeColumn = 0;
  int m_paperSizeColumn = 0;
  int m_paperColorColumn = 0;
  int m_rowWidth = 0;
  CToolTip m_ownToolTip;
};

}  // namespace Qvpf
