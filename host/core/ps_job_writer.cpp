#include "host/core/ps_job_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace prnhost::core {

namespace {

LONG PsPixels(double points, int resolution) { return static_cast<LONG>(std::lround(points * resolution / 72.0)); }

struct PsGrid {
  int columns = 1, rows = 1;
  bool turned = false;  // the sheet is read turned by 90 degrees
};

PsGrid PsGridOf(int perSheet) {
  switch (perSheet) {
    case 2: return {2, 1, true};
    case 4: return {2, 2, false};
    case 6: return {3, 2, true};
    case 9: return {3, 3, false};
    case 16: return {4, 4, false};
    default: return {};
  }
}

std::string PsMatrix(double a, double b, double c, double d, double tx, double ty) {
  return "[" + psjob::Number(a) + " " + psjob::Number(b) + " " + psjob::Number(c) + " " + psjob::Number(d) + " " +
         psjob::Number(tx) + " " + psjob::Number(ty) + "]";
}

}  // namespace

LONG PsPageSettings::PhysicalWidth() const {
  return PsPixels(landscape ? paperHeight : paperWidth, resolution);
}
LONG PsPageSettings::PhysicalHeight() const {
  return PsPixels(landscape ? paperWidth : paperHeight, resolution);
}
LONG PsPageSettings::OffsetX() const {
  if (!landscape) return PsPixels(imageable[0], resolution);
  return rotated ? PsPixels(paperHeight - imageable[3], resolution) : PsPixels(imageable[1], resolution);
}
LONG PsPageSettings::OffsetY() const {
  if (!landscape) return PsPixels(paperHeight - imageable[3], resolution);
  return rotated ? PsPixels(paperWidth - imageable[2], resolution) : PsPixels(imageable[0], resolution);
}
LONG PsPageSettings::HorzRes() const {
  return PsPixels(landscape ? imageable[3] - imageable[1] : imageable[2] - imageable[0], resolution);
}
LONG PsPageSettings::VertRes() const {
  return PsPixels(landscape ? imageable[2] - imageable[0] : imageable[3] - imageable[1], resolution);
}
RECTL PsPageSettings::ImageableMicrons() const {
  auto microns = [](double points) { return static_cast<LONG>(std::lround(points * 25400.0 / 72.0)); };
  RECTL r{};
  r.left = microns(imageable[0]);
  r.top = microns(paperHeight - imageable[3]);
  r.right = microns(imageable[2]);
  r.bottom = microns(paperHeight - imageable[1]);
  return r;
}

namespace psjob {

std::string Number(double value) {
  if (std::fabs(value) < 0.00005) return "0";
  char text[48];
  std::snprintf(text, sizeof(text), "%.4f", value);
  std::string s = text;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string Prolog() {
  return "%%BeginResource: " + std::string(kProcSet) +
         "\n"
         "userdict begin\n"
         "/featurebegin{countdictstack mark}bind def\n"
         "/featurecleanup{stopped{$error /newerror false put}if cleartomark\n"
         " countdictstack exch sub dup 0 gt{{end}repeat}{pop}ifelse}bind def\n"
         "/mysetup matrix def\n"
         "/nupmatrix matrix def\n"
         "/startpage{gsave nupmatrix concat}bind def\n"
         "/colspRefresh{}bind def\n"
         "/qvreencode{findfont dup length dict begin{1 index /FID ne{def}{pop pop}ifelse}forall\n"
         " /Encoding ISOLatin1Encoding def currentdict end definefont pop}bind def\n"
         "/qvfont{/qvsize exch def findfont[qvsize 0 0 qvsize neg 0 0]makefont setfont}bind def\n"
         "/qvtext{3 1 roll moveto show}bind def\n"
         "end\n"
         "%%EndResource\n";
}

std::string SetupMatrix(const PsPageSettings& page) {
  const double s = 72.0 / page.resolution;
  if (!page.landscape) return PsMatrix(s, 0, 0, -s, page.imageable[0], page.imageable[3]);
  if (!page.rotated) return PsMatrix(0, s, s, 0, page.imageable[0], page.imageable[1]);
  return PsMatrix(0, -s, -s, 0, page.imageable[2], page.imageable[3]);
}

std::string CellMatrix(const PsPageSettings& page, int perSheet, int cell) {
  const PsGrid grid = PsGridOf(perSheet);
  if (grid.columns * grid.rows <= 1) return PsMatrix(1, 0, 0, 1, 0, 0);
  const double w = page.paperWidth, h = page.paperHeight;
  const double frameWidth = grid.turned ? h : w, frameHeight = grid.turned ? w : h;
  const double cw = frameWidth / grid.columns, ch = frameHeight / grid.rows;
  const double k = std::min(cw / w, ch / h);
  const int column = cell % grid.columns, row = (cell / grid.columns) % grid.rows;
  const double cx = column * cw + (cw - k * w) / 2;
  const double cy = frameHeight - (row + 1) * ch + (ch - k * h) / 2;
  if (!grid.turned) return PsMatrix(k, 0, 0, k, cx, cy);
  // The frame is read with its top along the paper's left edge.
  return PsMatrix(0, k, -k, 0, w - cy, cx);
}

std::string PageOpen(const PsDocumentSettings& document, const PsPageSettings& page, int cell) {
  std::string text = "userdict /mysetup " + SetupMatrix(page) + " put\n";
  text += "userdict /nupmatrix " + CellMatrix(page, document.pagesPerSheet, cell) + " put\n";
  // The sheet's own graphics state: what a plug-in sets up beneath the page
  // state of the sheet's first page (a turn of the whole sheet) holds for
  // every page of the sheet.
  if (cell == 0) text += "gsave\n";
  text += "startpage\n";
  text += document.Portability() ? "gsave userdict begin /pagesave save def end mysetup concat colspRefresh\n"
                                 : "gsave mysetup concat colspRefresh\n";
  return text;
}

std::string PageClose(const PsDocumentSettings& document, bool lastCell) {
  std::string text = document.Portability() ? "userdict /pagesave get restore\ngrestore\ngrestore\n"
                                            : "grestore\ngrestore\n";
  if (lastCell) text += SheetClose();
  return text;
}

std::string SheetClose() { return "grestore\n"; }

std::string StringLiteral(std::u16string_view text) {
  std::string out = "(";
  for (char16_t c : text) {
    if (c == u'(' || c == u')' || c == u'\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c >= 0xA0 && c <= 0xFF) {
      char octal[8];
      std::snprintf(octal, sizeof(octal), "\\%03o", static_cast<unsigned>(c));
      out += octal;
    } else {
      out += '?';
    }
  }
  return out + ")";
}

std::string DscText(std::string_view text) {
  bool plain = !text.empty();
  for (unsigned char c : text)
    if (c <= 0x20 || c >= 0x7F || c == '(' || c == ')' || c == '\\') plain = false;
  if (plain) return std::string(text);
  std::string out = "(";
  for (unsigned char c : text) {
    if (c == '(' || c == ')' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      out += '?';
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + ")";
}

}  // namespace psjob
}  // namespace prnhost::core
