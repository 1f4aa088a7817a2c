// The logo of the About box, with the About comment written over it. When
// the page shows, the logo becomes the picture of its item and the dialog
// is laid out around it: the dialog grows (or shrinks) to the logo, the
// text items below it move and grow with it, and the buttons follow its
// right and bottom edges. All of it is in the dialog's own pixels, and the
// logo is drawn at the screen's resolution, so the layout keeps its
// proportions at every screen resolution.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/pictures/bitmapctrl.h"

namespace Qvpf {

// The About template's items that the layout moves.
inline constexpr int kAboutLineItem = 30081;
inline constexpr int kAboutModelNameItem = 3802;
inline constexpr int kAboutWebSiteItem = 3803;
inline constexpr int kAboutCopyrightItem = 3805;
inline constexpr int kAboutCommentItem = 3807;

class CBitmapCtrl_CorporationLogo : public CBitmapCtrl {
 public:
  CBitmapCtrl_CorporationLogo(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name);
  ~CBitmapCtrl_CorporationLogo() override;

  // The picture's activation, then the logo shown and the dialog laid
  // out; the picture's answer.
  LRESULT OnPageActivate(CMsgInfo& message) override;
  // Logo and comment.
  LRESULT RebuildPicture() override;

  // 93-96: the item's window rectangle in the dialog's client coordinates
  // (false when the dialog lacks it); an item moved, or resized keeping its
  // top left corner, neither repainted.
  virtual bool GetItemRectInParent(int itemId, RECT& rect);
  virtual void MoveItem(int itemId, int dx, int dy);
  virtual void ResizeItem(int itemId, int dWidth, int dHeight);
  virtual void DrawLogo(HDC dc);

  const WString& GetComment() const { return m_comment; }
  HBITMAP GetLogo() const { return m_logo; }

 private:
  void LayOutDialog();

  WString m_comment;
  HBITMAP m_logo = nullptr;
  int32_t m_logoWidth = 0;
  int32_t m_logoHeight = 0;
};

}  // namespace Qvpf
