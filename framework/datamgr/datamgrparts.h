// The message creator the facade makes for ChangeOptionWithMessages: the
// standard one, or what an installed factory makes (for the plug-in's
// start-up and for tests).
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

class CCstMessageCreator;
class IDataMgr;

// The default message creator over the facade, the string resource module
// and the owner window; null when it cannot be allocated. Deleted with
// DeleteDefaultMessageCreator.
CCstMessageCreator* CreateDefaultMessageCreator(IDataMgr& dataMgr, const WString& stringModule, HWND owner);
void DeleteDefaultMessageCreator(CCstMessageCreator* creator);

// How the default creator is made and deleted, replaceable for the
// plug-in's start-up and for tests. Both functions must be set.
struct MessageCreatorFactory {
  CCstMessageCreator* (*create)(IDataMgr& dataMgr, const WString& stringModule, HWND owner) = nullptr;
  void (*destroy)(CCstMessageCreator* creator) = nullptr;
};
// Installs `factory` (an empty one restores the library's own) and returns
// the previous one.
MessageCreatorFactory SetDefaultMessageCreatorFactory(MessageCreatorFactory factory);

}  // namespace Qvpf
