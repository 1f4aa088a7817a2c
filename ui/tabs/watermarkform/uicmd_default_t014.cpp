/*
 * Collects a display and its whole hierarchy for the defaults command.
 */
#include "ui/tabs/watermarkform/uicmd_default_t014.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

void CUICmd_Default_T014::CollectDisplays(const std::string& display, std::list<std::string>& displays) {
  displays.push_back(display);
  std::list<std::string> below;
  GetDataMgr()->EnumHierarchy(display, below, false);
  // The splice moves the entries without copying and keeps the display itself first.
  displays.splice(displays.end(), below);
}

}  // namespace Qvpf
