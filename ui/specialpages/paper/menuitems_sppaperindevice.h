// The trays' loaded paper as items of a special page's select-paper menu:
// choosing a tray gives the special page (both covers while they are
// alike) that tray's paper and ends "no change" and the inserter tray. A
// tray holding a custom size gives the special page's own custom size,
// not the job's.
#pragma once

#include "ui/display/controls/menus/menuitems_paperindevice.h"

namespace Qvpf {

class CMenuItems_SPPaperInDevice : public CMenuItems_PaperInDevice {
 public:
  using CMenuItems_PaperInDevice::CMenuItems_PaperInDevice;

  // "MI_SPPaperInDevice2nd" works on the second side.
  void SetFeatureNames() override;
  // Never current while any paper feature is left unchanged.
  bool IsCurrentTray(const TrayPaperRecord& record) override;
  bool ApplyTrayPaper(const TrayPaperRecord& record) override;

 private:
  bool IsSecondSide() const { return m_name == "MI_SPPaperInDevice2nd"; }
  void UseSide(bool second);
  bool ApplyToCurrentSide(const TrayPaperRecord& record);
  std::string m_widthFeature = "SPCustomPageWidth";
  std::string m_lengthFeature = "SPCustomPageLength";
};

}  // namespace Qvpf
