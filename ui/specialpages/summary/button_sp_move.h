// The summary's move buttons ("BTN_T010_IncreasePageOrder" direction 0,
// towards the top; "BTN_T010_DecreasePageOrder" direction 1, towards the
// bottom; and their D045 twins). A move shifts the selected inserts one
// place among the inserts at the same page and stores the list. The button
// face carries the picture of its feature's "*Bitmap:" (resource modules,
// picture number), drawn over the face after each paint, magenta
// transparent and centred; a button that cannot move shows 54448 (up) or
// 54449 (down) disabled. When a move brings the selection to the end of its
// run, the keyboard focus passes to the other move button.
#pragma once

#include <cstdint>
#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/buttons/button.h"

namespace Qvpf {

class CButton_SP_Move : public CButton {
 public:
  CButton_SP_Move(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                  const std::string& displayName, int32_t direction);

  void UpdateState() override;
  // 1 when it redrew (the binding, state or value changed), else 0.
  LRESULT OnRefresh(CMsgInfo& message) override;
  LRESULT OnCommand(CMsgInfo& message) override;
  void InstallSubclass() override;
  LRESULT SubclassProc(CMsgInfo& message) override;

  // E_FAIL while no previous procedure is known.
  virtual LRESULT CallPrevious(CMsgInfo& message);
  // Draws the picture: 0 (nothing drawn) without a usable "*Bitmap:".
  virtual LRESULT RepaintPicture();
  virtual void Redraw();
  virtual bool CanMove();
  virtual bool Move();

  int32_t GetDirection() const { return m_direction; }
  // The picture number the face shows now; 0 for none.
  int32_t GetShownPicture() const { return m_shownPicture; }
  // The flag both move buttons share.
  static bool IsMoveFocusPending();
  static void SetMoveFocusPending(bool pending);

 private:
  // The "*Bitmap:" modules and number; false when missing or malformed.
  bool ReadBitmap(WString& modules, int32_t& number);
  void DrawPicture(const WString& modules, int32_t number);

  int32_t m_direction;
  int32_t m_shownPicture = 0;
};

}  // namespace Qvpf
