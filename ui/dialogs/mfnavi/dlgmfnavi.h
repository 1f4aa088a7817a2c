// The multifunction navigation wizard ("DLG_D091_MFNavi"): three steps
// ("page1" to "page3" of "MFNaviStatus") through what is printed on, its
// size, paper type and tray, and a guidance for the choice. The wizard
// works on its own features; the document's paper and tray are read when
// it opens and written only by OK. Its tool tips are always on.
#pragma once

#include <string>

#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDlgMFNavi : public CDspDlg {
 public:
  using CDspDlg::CDspDlg;
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  bool UseToolTips() override { return true; }
  // The wizard's features from the document, "page1", then the base.
  LRESULT OnInitDialog(CMsgInfo& message) override;
  // The document's tray, paper type and size from the wizard, "page3"
  // ends as "page0", then the base OK.
  LRESULT OnOK() override;
  // "page0", then the base cancel; no document feature is touched.
  LRESULT OnCancel() override;

  // The steps of OnInitDialog before the base, and of OnOK before the
  // base, over any data manager.
  static void LoadFromDocument(IDataMgr* dataMgr);
  static void WriteToDocument(IDataMgr* dataMgr);
  // Next and Back: the status one step on or back ("page2" on to "page3"
  // picks the guidance); any other status stays.
  static void StepForward(IDataMgr* dataMgr);
  static void StepBack(IDataMgr* dataMgr);
};

}  // namespace Qvpf
