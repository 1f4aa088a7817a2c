/*
 * Creates a font on page activation if there is none yet and keeps it until destruction, since the
 * window uses it without owning it.
 */
#include "ui/tabs/headerfooter/checkbox_hffontbolditalic.h"

#include "framework/datamgr/idatamgr.h"
#include "platform/wingdi.h"

namespace Qvpf {

CCheckBox_HFFontBoldItalic::~CCheckBox_HFFontBoldItalic() {
  if (m_font != nullptr) DeleteObject(m_font);
}

LRESULT CCheckBox_HFFontBoldItalic::OnPageActivate(CMsgInfo& message) {
  if (m_font == nullptr && m_controlWindow != nullptr) {
    HDC dc = GetDC(m_controlWindow);
    const int resolution = dc != nullptr ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    if (dc != nullptr) ReleaseDC(m_controlWindow, dc);
    LOGFONTW font{};
    // A negative height asks for character height rather than cell height: at 96 dpi, 96 * 10 / 72
    // gives 13 pixels.
    font.lfHeight = -(resolution * 10 / 72);
    font.lfWeight = FW_BOLD;
    std::string feature;
    if (!m_dataMgr->GetFeature(m_name, feature)) feature.clear();
    font.lfItalic = feature == "HFFontItalic" ? TRUE : FALSE;
    WString face;
    if (m_dataMgr->LoadDescriptionString(kHFStyleFaceString, face)) {
      // At most 31 characters are copied, so the zeroed structure keeps its terminating NUL.
      const size_t n = face.size() < LF_FACESIZE - 1 ? face.size() : LF_FACESIZE - 1;
      for (size_t i = 0; i < n; ++i) font.lfFaceName[i] = face[i];
    }
    m_font = CreateFontIndirectW(&font);
    if (m_font != nullptr) SendMessageW(m_controlWindow, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), TRUE);
  }
  return CCheckBox::OnPageActivate(message);
}

}  // namespace Qvpf
