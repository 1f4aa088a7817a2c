/*
 * Works out the check marks of three paper menu items. Each GetMenuState takes the state of the
 * base class and passes it to Checked, which adds the mark when AnyReads finds one of the listed
 * features at one of the listed options.
 */
#include "ui/tabs/paperoutput/menuaction_paperdialogs.h"

#include <initializer_list>

#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {
namespace {

// Whether any of the features reads exactly one of the options.
bool AnyReads(IDataMgr* dataMgr, std::initializer_list<const char*> features,
              std::initializer_list<const char*> options) {
  for (const char* feature : features)
    for (const char* option : options)
      if (HasCurrentOption(dataMgr, feature, option)) return true;
  return false;
}

// The flag is added to the others, so a disabled item stays disabled when checked.
UINT Checked(UINT state, bool inUse) { return inUse ? state | MFS_CHECKED : state; }

}  // namespace

UINT CMenuAction_MixedSizeSettings::GetMenuState() {
  return Checked(CMenuAction::GetMenuState(), AnyReads(m_dataMgr, {"EnableMixSizePrint"}, {"True"}));
}

UINT CMenuAction_SeparatorsCovers::GetMenuState() {
  return Checked(CMenuAction::GetMenuState(),
                 AnyReads(m_dataMgr, {"AddFrontCover", "AddBackCover", "InsertSeparators"}, {"On"}));
}

UINT CMenuAction_TransparencySeparators::GetMenuState() {
  return Checked(CMenuAction::GetMenuState(), AnyReads(m_dataMgr, {"SeparatorOptions"}, {"Blank", "Printed"}));
}

}  // namespace Qvpf
