/*
 * Gives the About box's text controls their content and font, both chosen by the control's name in
 * the constructor. The font stays a description in points until OnRefresh makes the real one and
 * hands it to the window with the text. In the new look OnCtlColorStatic lets the logo show
 * through behind the letters.
 */
#include "ui/tabs/about/statictext_versioninfo.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/display/msginfo.h"
#include "ui/tabs/about/abouttexts.h"

namespace Qvpf {
namespace {

// A face name is cut to LF_FACESIZE - 1 characters, and the closing zero also ends a shorter name
// written over a longer one.
void SetFace(LOGFONTW& font, const WCHAR* face) {
  size_t i = 0;
  for (; face[i] != 0 && i + 1 < LF_FACESIZE; ++i) font.lfFaceName[i] = face[i];
  font.lfFaceName[i] = 0;
}

}  // namespace

bool IsNewCorporateIdentity(IDataMgr* dataMgr) { return HasCurrentOption(dataMgr, "pfsst_NewCI", "On"); }

CStaticText_VersionInfo::CStaticText_VersionInfo(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                                 const std::string& name, const std::string& displayName,
                                                 int32_t titleStringId)
    : CStaticText(owner, dataMgr, dialog, name, displayName, titleStringId) {
  // Points until the font is made.
  m_font.lfHeight = 10;
  m_font.lfWeight = FW_NORMAL;
  SetFace(m_font, WSTR("Arial"));
  // A name that matches no branch keeps an empty text and 10 point Arial.
  if (name == "TXT_D029_AboutModelName") {
    m_text = GetAboutModelName(dataMgr);
    m_font.lfHeight = 18;
    m_font.lfWeight = FW_BOLD;
  } else if (name == "TXT_D029_VersionInfo") {
    m_text = GetAboutVersionText(dataMgr, owner, dialog, OwnVersionBlock());
  } else if (name == "TXT_D029_CommentInfo") {
    m_text = GetAboutCommentText(dataMgr);
    SetFace(m_font, WSTR("MS Shell Dlg"));
  } else if (name == "TXT_D029_CopyRightInfo") {
    m_text = GetAboutCopyrightText(dataMgr, OwnVersionBlock());
  }
}

CStaticText_VersionInfo::~CStaticText_VersionInfo() {
  if (m_fontHandle != nullptr) DeleteObject(m_fontHandle);
}

LRESULT CStaticText_VersionInfo::OnRefresh(CMsgInfo&) {
  if (GetChangeFlags() != 0) {
    if (m_fontHandle == nullptr) {
      HDC dc = GetDC(m_dialog);
      const int resolution = IsNewCorporateIdentity(m_dataMgr) || dc == nullptr ? 96 : GetDeviceCaps(dc, LOGPIXELSY);
      if (dc != nullptr) ReleaseDC(m_dialog, dc);
      LOGFONTW made = m_font;
      // A negative height asks for the character height without internal leading. 10 points give
      // -13 at 96 dots per inch and -20 at 144; m_font itself stays in points.
      made.lfHeight = -MulDiv(m_font.lfHeight, resolution, 72);
      m_fontHandle = CreateFontIndirectW(&made);
    }
    if (m_controlWindow != nullptr) {
      // WM_SETFONT does not pass ownership, so the handle stays with this object.
      if (m_fontHandle != nullptr) SendMessageW(m_controlWindow, WM_SETFONT, reinterpret_cast<WPARAM>(m_fontHandle), TRUE);
      SetWindowTextW(m_controlWindow, m_text.c_str());
    }
  }
  UpdateState();
  return 1;
}

LRESULT CStaticText_VersionInfo::OnCtlColorStatic(CMsgInfo& message) {
  if (!IsNewCorporateIdentity(m_dataMgr)) return 0;
  HDC dc = reinterpret_cast<HDC>(message.wParam);
  SetTextColor(dc, GetLogoTextColor(m_dataMgr));
  SetBkMode(dc, TRANSPARENT);
  // The hollow brush paints no background, and as a stock object it needs no deleting.
  return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
}

DisplayState CStaticText_VersionInfo::GetState() { return GetDspState(); }

}  // namespace Qvpf
