#include "platform/wstring.h"
#include "ui/dialogs/jobtype/combobox_jobtype.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_plain.h"
#include "ui/display/msginfo.h"

namespace Qvpf {

LRESULT CComboBox_JobType::OnSelEndOk(CMsgInfo& message) {
  if (m_adapter == nullptr) return CComboBox::OnSelEndOk(message);
  const LRESULT visible = SendMessageW(m_controlWindow, CB_GETCURSEL, 0, 0);
  if (visible < 0) return CComboBox::OnSelEndOk(message);
  const unsigned option = m_adapter->GetOptionIndexOfVisible(static_cast<unsigned>(visible));
  std::string copies;
  if (FAILED(m_dataMgr->GetOptionString("Copies", copies))) copies.clear();
  if (m_adapter->GetOptionName(option) != "SamplePrint" || copies != "1") return CComboBox::OnSelEndOk(message);
  // Refused: nothing is written, and the refresh shows the job type that
  // is still current. The adapter keeps that option too: holding the
  // refused one would make the list's next confirmation look like a
  // repeated choice of the current option, which runs its dialog.
  m_adapter->ReadValue();
  WString module;
  if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
  CCstMessage_106(m_dataMgr, module, m_dialog).Show();
  message.PostRefresh();
  return 1;
}

}  // namespace Qvpf
