// The custom forms dialog's controls keep the process's form registry from
// their construction (bound to the data manager's device model); null when
// the data manager has none.
#pragma once

#include "framework/datamgr/idatamgr.h"
#include "framework/paper/form.h"
#include "ui/display/controls/keptobject.h"

namespace Qvpf {

class CKeptFormRegistry : public CKeptObject {
 public:
  explicit CKeptFormRegistry(IDataMgr* dataMgr)
      : m_formRegistry(dataMgr != nullptr && dataMgr->GetDeviceModelMgr() != nullptr
                           ? GetFormRegistry(dataMgr->GetDeviceModelMgr())
                           : nullptr) {}
  const void* GetKeptObject() const override { return m_formRegistry; }

 protected:
  CForm* m_formRegistry;  // not owned
};

}  // namespace Qvpf
