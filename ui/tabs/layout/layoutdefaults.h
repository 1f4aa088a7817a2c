// The defaults rule of the Layout tab's Defaults button (the Advanced
// tab's takes the same): for the PostScript and PCL page description
// languages the defaults leave the settings kept outside the driver alone;
// for any other they are the plain defaults.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/display/commands/uicmd_default.h"

namespace Qvpf {

class IDataMgr;

// True when the current "PDLKind" is "PS" or "PCL".
bool UsesFuncId1646Defaults(IDataMgr* dataMgr);
// The defaults command of `display` that the rule chooses.
std::unique_ptr<CUICmd_Default> MakeLayoutDefaultsCommand(IDataMgr* dataMgr, int32_t sheetKind,
                                                          const std::string& display);

}  // namespace Qvpf
