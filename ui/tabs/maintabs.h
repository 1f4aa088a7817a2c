// The main tabs of the printing preferences (Basic, General, Paper/Output):
// opening one refreshes the installed options from a device that can
// report them; leaving or applying one checks that the job type's entries
// are complete; applying one keeps the settings as the favorite
// "Previous". The Basic and General tabs, and the Tray/Output tab, show
// their tool tips whatever "pfsst_UseToolTip" says.
#pragma once

#include <string>

#include "ui/display/dsptab.h"
#include "ui/tabs/bidiadcinitializer.h"

namespace Qvpf {

class CMainTab : public CDspTab, public CBidiADCInitializer {
 public:
  CMainTab(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission)
      : CDspTab(owner, dataMgr, std::move(name), permission), CBidiADCInitializer(dataMgr) {}
  ~CMainTab() override = default;

  // The tab's set-up and controls, then, with bidirectional communication
  // on and a "KD" device, the installed options refreshed; answers 1.
  LRESULT OnInitDialog(CMsgInfo& message) override;
  // The controls' checks, then the job type's: a gap found there posts
  // one refresh of the page, so that the controls show what its dialog
  // changed.
  bool Validate() override;
  // The favorite "Previous", then the tab's apply.
  LRESULT OnApply() override;
};

class CTabBasic : public CMainTab {
 public:
  using CMainTab::CMainTab;
  bool UseToolTips() override { return true; }
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
};

class CTabGeneral : public CMainTab {
 public:
  using CMainTab::CMainTab;
  bool UseToolTips() override { return true; }
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
};

class CTabPaperOutput : public CMainTab {
 public:
  using CMainTab::CMainTab;
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
};

class CTabTrayOutput : public CDspTab {
 public:
  using CDspTab::CDspTab;
  bool UseToolTips() override { return true; }
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
};

}  // namespace Qvpf
