/*
 * Holds the one test that decides which defaults apply, so that a button and a command maker can
 * share it.
 */
#include "ui/tabs/layout/layoutdefaults.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

bool UsesFuncId1646Defaults(IDataMgr* dataMgr) {
  return HasCurrentOption(dataMgr, "PDLKind", "PS") || HasCurrentOption(dataMgr, "PDLKind", "PCL");
}

std::unique_ptr<CUICmd_Default> MakeLayoutDefaultsCommand(IDataMgr* dataMgr, int32_t sheetKind,
                                                          const std::string& display) {
  // The special command is returned as its base type, so callers handle both kinds alike.
  if (UsesFuncId1646Defaults(dataMgr)) return std::make_unique<CUICmd_Default_FuncID1646>(dataMgr, sheetKind, display);
  return std::make_unique<CUICmd_Default>(dataMgr, sheetKind, display);
}

}  // namespace Qvpf
