/*
 * Confirms a custom paper size. OnOK validates, reads the pair named by m_features, puts the
 * smaller measure into the width and passes the result on to the job's paper size or to the other
 * cover; the derived classes supply the feature names.
 */
#include "platform/wstring.h"
#include "ui/specialpages/dlgcustomsize.h"

#include <utility>

#include "framework/datamgr/idatamgr.h"
#include "framework/message/cstmessages_plain.h"

namespace Qvpf {
namespace {

int32_t ReadSize(IDataMgr* dataMgr, const char* feature) {
  int32_t value = 0;
  // A size that cannot be read counts as 0.
  if (FAILED(dataMgr->GetOptionInt(feature, value))) value = 0;
  return value;
}

}  // namespace

LRESULT CDlgCustomSize::OnOK() {
  if (!Validate()) return 0;
  if (m_dataMgr != nullptr) {
    int32_t width = ReadSize(m_dataMgr, m_features.width);
    int32_t length = ReadSize(m_dataMgr, m_features.length);
    // Width 11 with length 8 is reported, then stored as 8 by 11; equal sides stay as they are.
    // The dialog still closes afterwards.
    if (width > length) {
      WString module;
      if (!m_dataMgr->QueryResourceOption("String", module)) module.clear();
      CCstMessage_87(m_dataMgr, module, GetParentWindow()).Show();
      std::swap(width, length);
      m_dataMgr->SetOptionInt(m_features.width, width);
      m_dataMgr->SetOptionInt(m_features.length, length);
    }
    // A null otherWidth marks the job's own size. For a cover, the local values are copied, so the
    // other side receives the pair after the exchange.
    if (m_features.otherWidth == nullptr) {
      m_dataMgr->SetOptionString("PaperSize", "SpecifySize");
    } else if (std::string covers; SUCCEEDED(m_dataMgr->GetOptionString("CoverOptions", covers)) && covers == "Both") {
      m_dataMgr->SetOptionInt(m_features.otherWidth, width);
      m_dataMgr->SetOptionInt(m_features.otherLength, length);
    }
  }
  EndDialog(m_window, IDOK);
  return 1;
}

CDspBase* CDlgSpecifyPaperSize::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                       const std::string& name) {
  return new CDlgSpecifyPaperSize(owner, dataMgr, name, permission);
}

CDspBase* CDlgSPSpecifyPaperSize::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                         const std::string& name) {
  return new CDlgSPSpecifyPaperSize(owner, dataMgr, name, permission);
}

CDspBase* CDlgSPSpecifyPaperSize2nd::Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                            const std::string& name) {
  return new CDlgSPSpecifyPaperSize2nd(owner, dataMgr, name, permission);
}

}  // namespace Qvpf
