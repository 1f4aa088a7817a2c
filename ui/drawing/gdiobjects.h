// The drawing objects: font, pen, brushes and the recorded path. Each is
// made only while a drawing context exists on the thread (CGSToken); a
// path records on the HDC of that context's device-context wrapper.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32.h"
#include "platform/wingdi.h"
#include "ui/drawing/drawingtypes.h"

namespace Qvpf {

class CGDIObject {
 public:
  // Throws MiniGdiNotStarted outside a drawing pass.
  CGDIObject();
  virtual ~CGDIObject() = default;
  CGDIObject(const CGDIObject&) = delete;
  CGDIObject& operator=(const CGDIObject&) = delete;
};

class CFont : public CGDIObject {
 public:
  explicit CFont(const LOGFONTW& font);
  const LOGFONTW& LogFont() const { return m_font; }
  // A new GDI font of this description (the caller deletes it).
  HFONT CreateHandle() const;

 private:
  LOGFONTW m_font{};
};

class CPen : public CGDIObject {
 public:
  CPen() = default;
  int32_t kind = 0;  // 0 solid, 1 hatch
  int32_t width = 1;
  COLORREF colour = 0;
  int32_t hatchStyle = -1;
};

class CBrush : public CGDIObject {
 public:
  virtual int32_t GetKind() const { return -1; }
  virtual void Describe(BrushDescriptor& out) const = 0;
};

class CSolidBrush : public CBrush {
 public:
  explicit CSolidBrush(COLORREF colour) : m_colour(colour) {}
  int32_t GetKind() const override { return 0; }
  void Describe(BrushDescriptor& out) const override { out = {0, m_colour, -1}; }

 private:
  COLORREF m_colour;
};

class CHatchBrush : public CBrush {
 public:
  CHatchBrush(int32_t hatchStyle, COLORREF colour) : m_colour(colour), m_hatchStyle(hatchStyle) {}
  int32_t GetKind() const override { return 1; }
  void Describe(BrushDescriptor& out) const override { out = {1, m_colour, m_hatchStyle}; }

 private:
  COLORREF m_colour;
  int32_t m_hatchStyle;
};

class CPath : public CGDIObject {
 public:
  CPath();

  // TextOutW of the text at the origin, recorded as glyph outlines.
  bool AddString(const WCHAR* text, const CFont& font, POINT origin);
  // DrawTextW of `length` characters into the box with the format,
  // recorded as glyph outlines; *height receives DrawTextW's result.
  bool AddText(const WCHAR* text, int length, const CFont& font, const RECT& box, UINT format, int* height);
  bool AddEllipse(const RECT& rect);
  bool AddRectangle(const RECT& rect);
  // Reverses the point order (to cut one shape out of another): the first
  // point becomes a move-to, the last takes the type of the one before it.
  void Reverse();
  void CopyPointsTo(std::vector<PathPoint>& target) const { target = m_points; }
  size_t PointCount() const { return m_points.size(); }
  const std::vector<PathPoint>& Points() const { return m_points; }
  HDC Hdc() const { return m_hdc; }

 private:
  // Reads the HDC's closed path bracket and appends its points.
  bool AppendRecorded();

  [[maybe_unused]] int32_t m_flag = 1;
  std::vector<PathPoint> m_points;
  HDC m_hdc = nullptr;
};

}  // namespace Qvpf
