// The favorites combo of the Paper/Output and Basic tabs
// ("CMB_T003_SelectFavoriteName", "CMB_T013_SelectFavoriteName"): the
// printer's favorites in their stored order, each drawn with its picture;
// the selection field marks the shown favorite as changed while the
// settings no longer match it. Picking a favorite applies it. The tip shows
// the shown favorite's comment, whatever the device's tip switches say.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/combos/combobox.h"
#include "ui/favorites/uicmd_favorite.h"

namespace Qvpf {

class CComboBox_SelectFavoriteName : public CComboBox {
 public:
  // Builds the control's own store over the sheet's data manager (which
  // creates or upgrades the printer's store).
  CComboBox_SelectFavoriteName(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);

  // The favorites adapter, the no-finisher shift of the Paper/Output tab,
  // the comment tip; hidden and false without the bound feature.
  bool Initialize(CToolTip* toolTip) override;
  // The changed marker is recomputed before the base update redraws.
  LRESULT OnRefresh(CMsgInfo& message) override;
  // The page's first showing computes the marker too: the base combo's
  // activation refreshes without this control's own refresh.
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // No tip from the option names.
  LRESULT OnToolTipText(CMsgInfo& message) override;
  bool UseToolTip() override { return true; }
  // Applies the picked favorite and shows it.
  LRESULT OnSelEndOk(CMsgInfo& message) override;
  void DrawItemDecoration(DRAWITEMSTRUCT& item) override;
  void DrawItemText(DRAWITEMSTRUCT& item) override;
  void AttachToolTip(CToolTip* toolTip) override;
  void UpdateToolTipText() override { SetupExtension(); }

  // The shown favorite's comment into the tip (kept when none reads).
  virtual void SetupExtension();
  virtual void AddCommentToolTip();
  // The icon of a favorite: 20642 for a user's, the "*Bitmap:" id of its
  // "FavoriteDefaultList" option for a built-in one (0: none).
  virtual int32_t FavoriteIconId(const WString& name);

  CUICmd_Favorite& Store() { return m_store; }
  const WString& Comment() const { return m_comment; }

 private:
  // The name of the favorite at a list position.
  WString NameAt(UINT visible);
  bool ReadShownComment();

  WString m_comment;
  CUICmd_Favorite m_store;
};

}  // namespace Qvpf
