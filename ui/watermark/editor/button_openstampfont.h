// The font chooser of the watermark editor ("BTN_D026_wmOpenStampFont"):
// "wmLogfont" keeps its height and width in points, the chooser works in
// screen units, so the font is converted at the screen's resolution on the
// way in and out. The chooser offers the sizes of "wmLogfont"'s
// "*MinValue:" to "*MaxValue:"; without a sound range, or with a stored
// font that is not a whole LOGFONTW, it does not open.
#pragma once

#include <memory>

#include "platform/win32.h"
#include "ui/watermark/editor/button_watermarkchooser.h"

namespace Qvpf {

class GDIInfo;

class CButton_OpenStampFont : public CButton_WatermarkChooser {
 public:
  CButton_OpenStampFont(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                        const std::string& displayName);
  ~CButton_OpenStampFont() override;

  void Choose() override;
  // The stored font in screen units; false when it cannot be read as a
  // whole LOGFONTW. Its face ends within its field.
  virtual bool GetLogFont(LOGFONTW& font);
  // Stores a font given in screen units, in points.
  virtual void SetLogFont(const LOGFONTW& font);

 private:
  std::unique_ptr<GDIInfo> m_screen;
};

}  // namespace Qvpf
