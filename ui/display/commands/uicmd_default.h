// The defaults button of a display: puts the features of the display, and
// of the dialogs below it in the layout, back to their defaults through the
// constraints, in at most two passes (the second catches features that the
// first pass's constraint resolution moved away from their defaults).
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "ui/display/commands/uicmd_defaultbase.h"

namespace Qvpf {

class CUICmd_Default : public CUICmd_DefaultBase {
 public:
  // `display` is the display that holds the button.
  CUICmd_Default(IDataMgr* dataMgr, int32_t sheetKind, std::string display);

  // Returns 1.
  int32_t Execute() override;
  // The display itself; unless "PDLKind" reads "QDN", for a tab of the two
  // hierarchies also every display below it, and for the add-inserts and
  // add-exceptions dialogs their paper dialog.
  virtual void CollectDisplays(const std::string& display, std::list<std::string>& displays);
  // Every feature the display's controls may bind, in document order
  // (menus and trees walked into), then the display's extra features; each
  // once. A display the layout lacks adds only its extra features.
  virtual void CollectDisplayFeatures(const std::string& display, std::vector<std::string>& features);
  // The features with a default whose current option can be read and
  // differs from it; their count.
  virtual size_t SelectChangedFeatures(const std::vector<std::string>& features, std::vector<std::string>& changed);
  // The features of every collected display, kept for the sheet's kind,
  // without those that hold no data and without the header and footer
  // while they are locked. The plain command keeps its walk for the
  // process per identified description, display, sheet kind and whether
  // "PDLKind" reads "QDN".
  virtual void PrepareFeatures(std::vector<std::string>& features);

  const std::string& GetDisplayName() const { return m_display; }

  // The tabs of the DOCPROP and DEVPROP hierarchies, in that order. Kept
  // for the process per description (a second printer model in the process
  // has tabs of its own); a description that its loader did not identify
  // is asked afresh each time.
  std::vector<std::string> HierarchyTabs();

 private:
  void WalkLayout(const std::string& node, std::vector<std::string>& features);
  // PrepareFeatures up to the header and footer lock.
  void WalkDisplays(std::vector<std::string>& features);

  std::string m_display;
};

// The print-position page's defaults: the position picture has no default
// of its own to go back to.
class CUICmd_Default_PrintPosition : public CUICmd_Default {
 public:
  using CUICmd_Default::CUICmd_Default;
  void PrepareFeatures(std::vector<std::string>& features) override;
};

// Defaults that leave the settings kept outside the driver ("*OEMDataType:"
// "EXTERNAL") alone.
class CUICmd_Default_FuncID1646 : public CUICmd_Default {
 public:
  using CUICmd_Default::CUICmd_Default;
  void PrepareFeatures(std::vector<std::string>& features) override;
};

}  // namespace Qvpf
