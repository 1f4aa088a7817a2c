// The fax tab's tool button: the fax helper's phone book over the per-user
// fax data folder. Without the helper, its entry, a help file or a data
// folder the button does nothing but its own command.
#pragma once

#include <memory>
#include <string>

#include "ui/display/controls/buttons/button_dot.h"

namespace Qvpf {

class CDFaxHandlerProxy;

class CButton_FaxExeTool : public CButton_DOT {
 public:
  CButton_FaxExeTool(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                     const std::string& displayName);
  ~CButton_FaxExeTool() override;

  LRESULT OnCommand(CMsgInfo& message) override;

  CDFaxHandlerProxy* GetProxy() const { return m_proxy.get(); }

 private:
  std::unique_ptr<CDFaxHandlerProxy> m_proxy;
};

}  // namespace Qvpf
