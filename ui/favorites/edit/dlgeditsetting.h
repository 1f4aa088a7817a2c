// The favorites edit dialog ("DLG_D048_EditSetting"): the printer's
// favorites listed, moved, renamed, commented, deleted, imported from and
// exported to favorites files, with the selected one's settings as a tree.
// The controls edit one working copy, the dialog's creator context; only
// OK writes it to the store (CommitFavorites), except a confirmed delete,
// which the store makes at once.
#pragma once

#include <memory>
#include <string>

#include "ui/display/dspdlg.h"

namespace Qvpf {

class CFavoriteDataCache;

class CDlgEditSetting : public CDspDlg {
 public:
  CDlgEditSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  ~CDlgEditSetting() override;
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  // Commits an accepted working copy, then the base's end.
  LRESULT OnDestroy(CMsgInfo& message) override;
  // The controls' checks; the dialog ends accepted when they pass.
  LRESULT OnOK() override;

  CFavoriteDataCache* WorkingCopy() { return m_cache.get(); }
  bool IsAccepted() const { return m_accepted; }

 private:
  std::unique_ptr<CFavoriteDataCache> m_cache;
  bool m_accepted = false;
};

}  // namespace Qvpf
