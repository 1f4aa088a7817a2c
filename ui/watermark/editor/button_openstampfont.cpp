/*
 * Lets the user choose the font stored in "wmLogfont". GetLogFont reads the record and scales its
 * sizes from 72 per inch to the screen's resolution, Choose runs the font dialog within the
 * feature's size limits, and SetLogFont scales back and stores. The two conversions must stay each
 * other's inverse, or the size would drift each time the dialog is confirmed.
 */
#include "ui/watermark/editor/button_openstampfont.h"

#include <cstdlib>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "ui/drawing/gdiinfo.h"

namespace Qvpf {
namespace {

// The first value of a "wmLogfont" attribute as a whole decimal number.
bool SizeLimit(IDataMgr* dataMgr, const char* keyword, int32_t& value) {
  std::vector<std::string> values;
  if (FAILED(dataMgr->GetFeatureAttributeList("wmLogfont", keyword, values)) || values.empty()) return false;
  const std::string& text = values.front();
  char* end = nullptr;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // The whole text must be a number, so "12pt" is refused, as are an empty text and a negative
  // value.
  if (text.empty() || end == nullptr || *end != '\0' || parsed < 0 || parsed > 0x7FFF) return false;
  value = static_cast<int32_t>(parsed);
  return true;
}

}  // namespace

CButton_OpenStampFont::CButton_OpenStampFont(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog,
                                             const std::string& name, const std::string& displayName)
    : CButton_WatermarkChooser(owner, dataMgr, dialog, name, displayName), m_screen(std::make_unique<GDIInfo>()) {}

// Defined here because destroying m_screen needs the complete GDIInfo type.
CButton_OpenStampFont::~CButton_OpenStampFont() = default;

bool CButton_OpenStampFont::GetLogFont(LOGFONTW& font) {
  // A value of another size (a damaged devmode or favorite) is no font: it
  // is neither read into the chooser nor written back over.
  DWORD size = 0;
  // The null buffer asks for the size alone. E_OUTOFMEMORY is accepted as an answer too, since the
  // size reported is then checked by itself.
  const HRESULT asked = m_dataMgr->GetValue("wmLogfont", nullptr, &size);
  if ((asked != S_OK && asked != E_OUTOFMEMORY) || size != sizeof(LOGFONTW)) return false;
  if (FAILED(m_dataMgr->GetValue("wmLogfont", reinterpret_cast<BYTE*>(&font), &size)) || size != sizeof(LOGFONTW))
    return false;
  // The stored name may fill the array without a terminator, so the last character is forced to
  // zero.
  font.lfFaceName[LF_FACESIZE - 1] = 0;
  // At 96 dpi a stored height of 36 becomes -48; GDI reads a negative height as the character
  // height without internal leading.
  font.lfHeight = -MulDiv(font.lfHeight, m_screen->dpiY, 72);
  font.lfWidth = -MulDiv(font.lfWidth, m_screen->dpiX, 72);
  return true;
}

void CButton_OpenStampFont::SetLogFont(const LOGFONTW& font) {
  LOGFONTW stored = font;
  stored.lfFaceName[LF_FACESIZE - 1] = 0;
  // The way back: -48 at 96 dpi gives 36 again. MulDiv rounds to the nearest whole number, so a
  // size in between is not kept exactly.
  stored.lfHeight = -MulDiv(font.lfHeight, 72, m_screen->dpiY);
  stored.lfWidth = -MulDiv(font.lfWidth, 72, m_screen->dpiX);
  m_dataMgr->SetValue("wmLogfont", reinterpret_cast<const BYTE*>(&stored), sizeof stored);
}

void CButton_OpenStampFont::Choose() {
  LOGFONTW font{};
  if (!GetLogFont(font)) return;
  int32_t maximum = 0;
  int32_t minimum = 0;
  // A missing limit, or a minimum not below the maximum, means that no dialog opens.
  if (!SizeLimit(m_dataMgr, "*MaxValue:", maximum) || !SizeLimit(m_dataMgr, "*MinValue:", minimum) ||
      minimum >= maximum)
    return;
  CHOOSEFONTW chooser{};
  chooser.lStructSize = sizeof chooser;
  chooser.hwndOwner = m_dialog;
  chooser.lpLogFont = &font;
  // CF_LIMITSIZE makes the two sizes below count, and CF_INITTOLOGFONTSTRUCT starts the dialog at
  // the font read above.
  chooser.Flags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT | CF_LIMITSIZE | CF_TTONLY;
  chooser.nSizeMin = minimum;
  chooser.nSizeMax = maximum;
  // The dialog writes its choice into the same font structure; on cancel nothing is stored.
  if (ChooseFontW(&chooser) == TRUE) SetLogFont(font);
}

}  // namespace Qvpf
