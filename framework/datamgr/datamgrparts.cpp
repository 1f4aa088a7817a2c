// Where the message creator and the customization-lock rules join the data
// manager. Until the constraint messages are part of the library there is
// no default creator: an action then shows no message. Until the lock rules
// are, a resolution is the handler's own, which is the whole answer on a
// driver that is not customized.
#include "framework/datamgr/datamgrparts.h"

#include "framework/datamgr/cstinterface.h"

namespace Qvpf {
namespace {

MessageCreatorFactory& InstalledFactory() {
  static MessageCreatorFactory factory;
  return factory;
}

}  // namespace

CCstMessageCreator* CreateDefaultMessageCreator(IDataMgr& dataMgr, const std::u16string& stringModule, HWND owner) {
  const MessageCreatorFactory& factory = InstalledFactory();
  if (factory.create && factory.destroy) return factory.create(dataMgr, stringModule, owner);
  return nullptr;
}

void DeleteDefaultMessageCreator(CCstMessageCreator* creator) {
  if (creator == nullptr) return;
  const MessageCreatorFactory& factory = InstalledFactory();
  if (factory.destroy) factory.destroy(creator);
}

MessageCreatorFactory SetDefaultMessageCreatorFactory(MessageCreatorFactory factory) {
  MessageCreatorFactory previous = InstalledFactory();
  InstalledFactory() = (factory.create && factory.destroy) ? factory : MessageCreatorFactory{};
  return previous;
}

bool ResolveChangeUnderLayoutRules(ICstHandler* handler, const void* reserved, int32_t reservedValue,
                                   const std::string& feature, const std::string& option,
                                   CFinalSolutionsInfo& solutions) {
  if (handler == nullptr) return false;
  return handler->ResolveChange(reserved, reservedValue, feature, option, solutions);
}

}  // namespace Qvpf
