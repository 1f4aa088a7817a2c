// The message creator of one choice a control hands the constraint
// engine: over the description's string module ("String" resource option)
// and the control's dialog, deleted when the choice is made.
#pragma once

#include <memory>
#include <string>

#include "framework/datamgr/datamgrparts.h"
#include "framework/datamgr/idatamgr.h"
#include "platform/wstring.h"

namespace Qvpf {

class CChoiceMessageCreator {
 public:
  CChoiceMessageCreator(IDataMgr* dataMgr, HWND dialog) {
    WString module;
    if (!dataMgr->QueryResourceOption("String", module)) module.clear();
    m_creator = CreateDefaultMessageCreator(*dataMgr, module, dialog);
  }
  ~CChoiceMessageCreator() {
    if (m_creator != nullptr) DeleteDefaultMessageCreator(m_creator);
  }
  CChoiceMessageCreator(const CChoiceMessageCreator&) = delete;
  CChoiceMessageCreator& operator=(const CChoiceMessageCreator&) = delete;

  CCstMessageCreator* Get() const { return m_creator; }

 private:
  CCstMessageCreator* m_creator = nullptr;
};

}  // namespace Qvpf
