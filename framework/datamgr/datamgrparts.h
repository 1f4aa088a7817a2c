// Where the areas the data manager depends on join it, each through one
// function here, so that the facade is complete before they are in the
// library:
// - the message creator of the constraint messages (the creator the facade
//   makes for ChangeOptionWithMessages);
// - the customization-lock rules that follow a resolution on a customized
//   driver.
// Until an area has joined, its function answers what the facade can do
// without it (no creator; the handler's plain resolution).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

class CCstMessageCreator;
class CFinalSolutionsInfo;
class ICstHandler;
class IDataMgr;

// The default message creator over the facade, the string resource module
// and the owner window; null while no creator can be made. Deleted with
// DeleteDefaultMessageCreator.
CCstMessageCreator* CreateDefaultMessageCreator(IDataMgr& dataMgr, const std::u16string& stringModule, HWND owner);
void DeleteDefaultMessageCreator(CCstMessageCreator* creator);

// How the default creator is made and deleted, replaceable for the
// plug-in's start-up and for tests. Both functions must be set.
struct MessageCreatorFactory {
  CCstMessageCreator* (*create)(IDataMgr& dataMgr, const std::u16string& stringModule, HWND owner) = nullptr;
  void (*destroy)(CCstMessageCreator* creator) = nullptr;
};
// Installs `factory` (an empty one restores the library's own) and returns
// the previous one.
MessageCreatorFactory SetDefaultMessageCreatorFactory(MessageCreatorFactory factory);

// The handler's resolution of the change followed, on a customized driver,
// by the customization-lock rules. False without a handler.
bool ResolveChangeUnderLayoutRules(ICstHandler* handler, const void* reserved, int32_t reservedValue,
                                   const std::string& feature, const std::string& option,
                                   CFinalSolutionsInfo& solutions);

}  // namespace Qvpf
