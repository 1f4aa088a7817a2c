// The custom-size dialogs: the job's custom paper size
// ("DLG_D034_SpecifyPaperSize") and a special page's, for the first side
// ("DLG_D040_SPSpecifyPaperSize") and the back cover
// ("DLG_D040_SPSpecifyPaperSize2nd"). They differ only in their features:
// on OK the controls are validated first (which commits the typed sizes;
// a refused validation writes nothing), then a width above the length is
// reported and the two exchanged, then the pair is copied to the other
// cover while "CoverOptions" is "Both", or "PaperSize" becomes
// "SpecifySize" for the job's size.
#pragma once

#include <string>

#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDlgCustomSize : public CDspDlg {
 public:
  struct Features {
    const char* width;
    const char* length;
    // The other cover's pair, copied to while "CoverOptions" is "Both";
    // null for the job's size, which sets "PaperSize" instead.
    const char* otherWidth;
    const char* otherLength;
  };

  CDlgCustomSize(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission, Features features)
      : CDspDlg(owner, dataMgr, std::move(name), permission), m_features(features) {}

  LRESULT OnOK() override;

 private:
  Features m_features;
};

class CDlgSpecifyPaperSize : public CDlgCustomSize {
 public:
  CDlgSpecifyPaperSize(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CDlgCustomSize(owner, dataMgr, std::move(name), permission,
                       {"CustomPageWidth", "CustomPageLength", nullptr, nullptr}) {}
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
};

class CDlgSPSpecifyPaperSize : public CDlgCustomSize {
 public:
  CDlgSPSpecifyPaperSize(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CDlgCustomSize(owner, dataMgr, std::move(name), permission,
                       {"SPCustomPageWidth", "SPCustomPageLength", "SPCustomPageWidth2nd", "SPCustomPageLength2nd"}) {}
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
};

class CDlgSPSpecifyPaperSize2nd : public CDlgCustomSize {
 public:
  CDlgSPSpecifyPaperSize2nd(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CDlgCustomSize(owner, dataMgr, std::move(name), permission,
                       {"SPCustomPageWidth2nd", "SPCustomPageLength2nd", "SPCustomPageWidth", "SPCustomPageLength"}) {}
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
};

}  // namespace Qvpf
