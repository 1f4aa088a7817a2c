// The texts of the About box: the model's name, the version, the comment
// and the copyright lines, each fixed when the dialog is built and drawn in
// a font of its own (made at the first refresh, freed with the control).
// With the device setting "pfsst_NewCI" "On" they are drawn over the logo
// in its text colour, and their sizes are taken at 96 dots per inch.
#pragma once

#include <string>

#include "platform/wingdi.h"
#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

class CStaticText_VersionInfo : public CStaticText {
 public:
  CStaticText_VersionInfo(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                          const std::string& displayName, int32_t titleStringId = 0);
  ~CStaticText_VersionInfo() override;

  // The font (made once) and the text when a change flag is set, then
  // the state; 1.
  LRESULT OnRefresh(CMsgInfo& message) override;
  // Transparent, in the logo's text colour, with "pfsst_NewCI" "On".
  LRESULT OnCtlColorStatic(CMsgInfo& message) override;
  // The adapter's state alone: the texts are shown whatever the sheet's
  // permission.
  DisplayState GetState() override;

  const WString& GetText() const { return m_text; }
  const LOGFONTW& GetFontDescription() const { return m_font; }
  HFONT GetFont() const { return m_fontHandle; }

 private:
  WString m_text;
  LOGFONTW m_font{};
  HFONT m_fontHandle = nullptr;
};

// "pfsst_NewCI" reads "On".
bool IsNewCorporateIdentity(IDataMgr* dataMgr);

}  // namespace Qvpf
