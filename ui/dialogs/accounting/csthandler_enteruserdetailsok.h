// The user-details pop-up's OK rule: an entry dialog's OK whose entry is
// the ID the accounting requires, greyed (DIMOUT) while it is empty: the
// job owner name when the job owner is required and no account ID
// identifies the account, the billing ID when the billing ID is required;
// no entry otherwise.
#pragma once

#include <string>

#include "ui/display/controls/buttons/csthandler_entryok.h"

namespace Qvpf {

class CCstHandler_EnterUserDetailsOk : public CCstHandler_EntryOk {
 public:
  CCstHandler_EnterUserDetailsOk(IDataMgr* dataMgr, std::string button);

  int32_t GetFeatureConstraintKind(const std::string& feature) override;

 private:
  IDataMgr* m_popupDataMgr;
};

}  // namespace Qvpf
