// The accounting dialog's job owner name ("EDT_D001_JobOwnerName"). Bound
// to "JobOwnerName_LoginName" it shows the Windows login name, read-only,
// cut to the feature's byte limit in the ANSI code page without splitting
// a double-byte character; without a login name, description string
// 13076. Bound to the typed name it is an ordinary job-owner edit.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/dialogs/accounting/editbox_jobownername.h"

namespace Qvpf {

class CEditBox_JobOwnerName_Init : public CEditBox_JobOwnerName {
 public:
  using CEditBox_JobOwnerName::CEditBox_JobOwnerName;

  bool Validate() override;
  LRESULT OnRefresh(CMsgInfo& message) override;
  void RefreshContent(uint32_t flags, bool valueChanged) override;

  const WString& GetLoginName() const { return m_loginName; }
  // The login name as the edit shows it: `name` cut to `limit` bytes of
  // the ANSI code page at a whole character.
  static WString CutLoginName(const WString& name, int32_t limit);

 private:
  bool IsLoginNameBound();

  WString m_loginName;
};

}  // namespace Qvpf
