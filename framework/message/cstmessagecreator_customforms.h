// The message creator of the custom-forms dialog: the constraint actions of
// that dialog name the custom-form limits "WARNING_99" and "WARNING_100",
// which this creator answers whatever the action kind; every other name
// goes to the base creator.
#pragma once

#include <cstdint>
#include <string>

#include "framework/message/cstmessage.h"
#include "platform/win32.h"

namespace Qvpf {

class CCstMessageCreator_CustomForms : public CCstMessageCreator {
 public:
  using CCstMessageCreator::CCstMessageCreator;
  // "WARNING_99" -> CCstMessage_99, "WARNING_100" -> CCstMessage_100 (null
  // when it cannot be allocated), else CCstMessageCreator::CreateByKind.
  CCstMessage* CreateByKind(int32_t kind, const std::string& name) override;
};

}  // namespace Qvpf
