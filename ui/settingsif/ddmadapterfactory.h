// The factory's plan: which adapter classes a settings manager registers,
// and in which order, for a printer model and a page description language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/manager/idevicemodelmgr.h"
#include "platform/win32.h"

namespace Qvpf {

// The description's "*ModelID:" read as a number (hexadecimal after "0x" or
// "0X", decimal otherwise) with its low four bits cleared; 0 when it is
// missing or not a number.
DWORD DdmModelCode(IDeviceModelMgr& manager);

// The adapter classes whose condition holds for `modelCode` and the
// "PDLKind" option `pdl`, in registration order, whether their class is
// built or not (only those that are built when `builtOnly`). A class with a
// registration test of its own is listed when its condition holds; the test
// decides when the adapter is made.
std::vector<std::string_view> DdmAdapterPlan(DWORD modelCode, const std::string& pdl, bool builtOnly = false);

}  // namespace Qvpf
