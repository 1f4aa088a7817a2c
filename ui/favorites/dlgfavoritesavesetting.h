// The favorite save dialog of the PCL and QDN drivers
// ("DLG_D058_SaveSetting"): the current settings become a new user
// favorite, named in the name box, with the comment of the comment box.
// OK only accepts; the favorite is written when the dialog ends, and then
// becomes the one the tabs' favorites combo shows.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/dspdlg.h"

namespace Qvpf {

class CUICmd_Favorite;

class CDlgFavoriteSaveSetting : public CDspDlg {
 public:
  using CDspDlg::CDspDlg;
  static CDspBase* Create(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  // The controls' checks; the dialog ends accepted when they pass.
  LRESULT OnOK() override;
  // Saves an accepted favorite, then the base's end.
  LRESULT OnDestroy(CMsgInfo& message) override;

  bool IsAccepted() const { return m_accepted; }

 private:
  bool m_accepted = false;
};

// Saves the current settings as the user favorite `name` with `comment`:
// `name` must be a new name (not stored) that the registry can key. The
// favorite is appended, its comment and the stored features' values that
// differ from their defaults are written, and only then does
// "FavoriteCurrentSelName" name it. When a write fails the half-written
// favorite is deleted again and false is the answer.
bool SaveNewFavorite(IDataMgr* dataMgr, CUICmd_Favorite& store, const WString& name,
                     const WString& comment);

}  // namespace Qvpf
