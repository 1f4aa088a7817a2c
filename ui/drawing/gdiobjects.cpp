/*
 * Turns text, ellipses and rectangles into lists of points by letting GDI record them. A path
 * takes the HDC of the thread's current device context when constructed, puts an ordinary GDI
 * drawing call between BeginPath and EndPath so that it is recorded instead of painted, and
 * appends the recorded points to its own list. Shapes added one after another accumulate, so one
 * path can hold several figures.
 */
#include "ui/drawing/gdiobjects.h"

#include <new>

#include "ui/drawing/dc.h"
#include "ui/drawing/gstoken.h"
#include "ui/drawing/xdriver.h"

namespace Qvpf {

CGDIObject::CGDIObject() { CGSToken::Instance().Check(); }

CFont::CFont(const LOGFONTW& font) {
  m_font.lfHeight = font.lfHeight;
  m_font.lfWidth = font.lfWidth;
  m_font.lfEscapement = font.lfEscapement;
  m_font.lfOrientation = font.lfOrientation;
  m_font.lfWeight = font.lfWeight;
  m_font.lfItalic = font.lfItalic;
  m_font.lfUnderline = font.lfUnderline;
  m_font.lfStrikeOut = font.lfStrikeOut;
  m_font.lfCharSet = font.lfCharSet;
  m_font.lfOutPrecision = font.lfOutPrecision;
  m_font.lfClipPrecision = font.lfClipPrecision;
  m_font.lfQuality = font.lfQuality;
  m_font.lfPitchAndFamily = font.lfPitchAndFamily;
  // Stops after 31 characters, so the last of the 32 places keeps the 0 of the zeroed m_font and
  // the name stays terminated.
  for (int i = 0; i < 31 && font.lfFaceName[i] != 0; ++i) m_font.lfFaceName[i] = font.lfFaceName[i];
}

HFONT CFont::CreateHandle() const { return CreateFontIndirectW(&m_font); }

CPath::CPath() {
  CDC* dc = CGSToken::Instance().Current();
  m_hdc = dc != nullptr ? dc->Hdc() : nullptr;
}

bool CPath::AppendRecorded() {
  // With a size of 0 GetPath only reports the number of points, which sizes both arrays for the
  // second call. An empty path gives 0 and an error gives -1; both end in false.
  const int count = GetPath(m_hdc, nullptr, nullptr, 0);
  if (count < 1) return false;
  std::vector<POINT> points;
  std::vector<BYTE> types;
  try {
    points.resize(static_cast<size_t>(count));
    types.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return true;
  }
  const int read = GetPath(m_hdc, points.data(), types.data(), count);
  if (read < 1) return false;
  for (int i = 0; i < read; ++i) m_points.push_back(PathPoint{points[i].x, points[i].y, types[i], {0, 0, 0}});
  return true;
}

bool CPath::AddString(const WCHAR* text, const CFont& font, POINT origin) {
  const int length = text != nullptr ? static_cast<int>(std::char_traits<WCHAR>::length(text)) : 0;
  HFONT handle = font.CreateHandle();
  HGDIOBJ previous = SelectObject(m_hdc, handle);
  // With an opaque background the character boxes would join the recorded path; transparent mode
  // leaves the glyph outlines alone.
  SetBkMode(m_hdc, TRANSPARENT);
  BeginPath(m_hdc);
  TextOutW(m_hdc, origin.x, origin.y, reinterpret_cast<LPCWSTR>(text), length);
  EndPath(m_hdc);
  const bool result = AppendRecorded();
  // The font must leave the DC before it is deleted.
  SelectObject(m_hdc, previous);
  DeleteObject(handle);
  return result;
}

bool CPath::AddText(const WCHAR* text, int length, const CFont& font, const RECT& box, UINT format, int* height) {
  HFONT handle = font.CreateHandle();
  HGDIOBJ previous = SelectObject(m_hdc, handle);
  SetBkMode(m_hdc, TRANSPARENT);
  RECT rect = box;
  BeginPath(m_hdc);
  const int drawn = DrawTextW(m_hdc, reinterpret_cast<LPCWSTR>(text), length, &rect, format);
  EndPath(m_hdc);
  if (height != nullptr) *height = drawn;
  const bool result = AppendRecorded();
  SelectObject(m_hdc, previous);
  DeleteObject(handle);
  return result;
}

bool CPath::AddEllipse(const RECT& rect) {
  SetBkMode(m_hdc, TRANSPARENT);
  BeginPath(m_hdc);
  Ellipse(m_hdc, rect.left, rect.top, rect.right, rect.bottom);
  EndPath(m_hdc);
  return AppendRecorded();
}

bool CPath::AddRectangle(const RECT& rect) {
  SetBkMode(m_hdc, TRANSPARENT);
  BeginPath(m_hdc);
  Rectangle(m_hdc, rect.left, rect.top, rect.right, rect.bottom);
  EndPath(m_hdc);
  return AppendRecorded();
}

void CPath::Reverse() {
  if (m_points.size() <= 1) return;
  std::vector<PathPoint> reversed(m_points.rbegin(), m_points.rend());
  // Read backwards, the old last point opens the figure and the old first point, a move-to, ends
  // it. A move, B line, C line becomes C move, B line, A line.
  reversed.front().type = kPathMoveTo;
  reversed.back().type = reversed[reversed.size() - 2].type;
  m_points = std::move(reversed);
}

}  // namespace Qvpf
