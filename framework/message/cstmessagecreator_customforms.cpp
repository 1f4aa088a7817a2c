/*
 * Adds two warnings chosen by name, whatever the kind; with any other name the base creator
 * decides by kind, so the name check must come first.
 */
#include "framework/message/cstmessagecreator_customforms.h"

#include <new>

#include "framework/message/cstmessages_limits.h"

namespace Qvpf {

CCstMessage* CCstMessageCreator_CustomForms::CreateByKind(int32_t kind, const std::string& name) {
  if (name == "WARNING_99") return new (std::nothrow) CCstMessage_99(m_dataMgr, m_resourceModule, m_owner);
  if (name == "WARNING_100") return new (std::nothrow) CCstMessage_100(m_dataMgr, m_resourceModule, m_owner);
  return CCstMessageCreator::CreateByKind(kind, name);
}

}  // namespace Qvpf
