// The data manager's default message creator: the standard
// CCstMessageCreator unless a factory is installed.
#include "framework/datamgr/datamgrparts.h"

#include <new>

#include "framework/datamgr/cstinterface.h"
#include "framework/message/cstmessage.h"

namespace Qvpf {
namespace {

// Makes and deletes message creators through one record shared by the whole program, built at its
// first use. Creation and deletion each read that record when called, so a creator must be deleted
// while the factory that made it is still installed.
MessageCreatorFactory& InstalledFactory() {
  static MessageCreatorFactory factory;
  return factory;
}

}  // namespace

CCstMessageCreator* CreateDefaultMessageCreator(IDataMgr& dataMgr, const WString& stringModule, HWND owner) {
  const MessageCreatorFactory& factory = InstalledFactory();
  if (factory.create && factory.destroy) return factory.create(dataMgr, stringModule, owner);
  return new (std::nothrow) CCstMessageCreator(&dataMgr, stringModule, owner);
}

void DeleteDefaultMessageCreator(CCstMessageCreator* creator) {
  if (creator == nullptr) return;
  const MessageCreatorFactory& factory = InstalledFactory();
  if (factory.destroy) {
    factory.destroy(creator);
  } else {
    delete creator;
  }
}

// A factory with just one of its two functions is stored as an empty one, so creation and deletion
// go to the same maker.
MessageCreatorFactory SetDefaultMessageCreatorFactory(MessageCreatorFactory factory) {
  MessageCreatorFactory previous = InstalledFactory();
  InstalledFactory() = (factory.create && factory.destroy) ? factory : MessageCreatorFactory{};
  return previous;
}

}  // namespace Qvpf
