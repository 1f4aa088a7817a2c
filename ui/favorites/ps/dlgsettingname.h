// The PostScript driver's save and load setting dialogs
// ("DLG_D018_SaveSetting", "DLG_D019_LoadSetting"): a named setting of the
// printer (settings occasion 5, stored under the printer's "Favorite" key
// by the name in "SettingName") is saved from or loaded into the current
// settings. Both hand their controls a CDspFavoriteInfo as the creator
// context. A save or load that fails keeps the dialog open.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

class CDspFavoriteInfo;

class CDlgSettingName : public CDspDlg {
 public:
  // `nameBox`: the layout name of the dialog's name box.
  CDlgSettingName(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission,
                  const std::string& nameBox);
  ~CDlgSettingName() override;

  // Deletes the creator context.
  virtual void ReleaseCreatorContext();

 protected:
  CDspFavoriteInfo* Info();
  HANDLE Printer();
  // Back to the name box.
  void FocusNameBox();
  WString SettingName();
  WString m_resourceModule;
};

class CDlgSaveSetting : public CDlgSettingName {
 public:
  CDlgSaveSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  // A name is needed; a stored one is replaced only when the user agrees
  // (message 30), a new one only while there is room (message 29).
  LRESULT OnOK() override;
};

class CDlgLoadSetting : public CDlgSettingName {
 public:
  CDlgLoadSetting(CSystemUIInfo* owner, IDataMgr* dataMgr, std::string name, bool permission);
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  // Loads the stored setting twice (the second load sees the first one's
  // settings), resets what the customization locks (message 112), applies
  // the open rules and reports their changes (message 59); a confirmed
  // report saves the resolved setting under its name.
  LRESULT OnOK() override;
};

}  // namespace Qvpf
