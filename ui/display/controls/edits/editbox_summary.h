// The common behaviour of the read-only summary boxes (paper, finishing,
// image shift, watermark, special pages): a box never takes the caret. A
// click moves the focus on to the next control and opens the box's menu
// below it; the right mouse button does nothing; the box is drawn as an
// open field although it is read-only.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/controls/edits/editbox.h"
#include "ui/display/controls/subclassbase.h"

namespace Qvpf {

// Every "\n" of the text becomes "\r\n", as a multi-line edit box shows
// line breaks.
WString ToEditLineBreaks(const WString& text);

class CEditBox_Summary : public CEditBox {
 public:
  // Swallows the right mouse button and the context menu of the box.
  class CSubClass_Summary : public CSubClassBase {
   public:
    ~CSubClass_Summary() override = default;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  };

  using CEditBox::CEditBox;

  LRESULT OnPageActivate(CMsgInfo& message) override;
  // EN_SETFOCUS: the focus moves on and the menu opens; every other
  // notification as a text box.
  LRESULT OnCommand(CMsgInfo& message) override;
  LRESULT OnCtlColorStatic(CMsgInfo& message) override;

  // The menu of that layout name below the box; false for an empty name.
  virtual bool OpenMenu(const std::string& menuName);
  // The name of the box's menu; each concrete box supplies its own.
  virtual std::string GetMenuName();

 private:
  // Builds the menu node through the control factory and shows it under
  // the box.
  void TrackMenuBelow(const std::string& menuName);

  CSubClass_Summary m_summaryClass;
};

}  // namespace Qvpf
