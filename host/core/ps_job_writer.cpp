#include "host/core/ps_job_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace prnhost::core {

namespace {

LONG PsPixels(double points, int resolution) { return static_cast<LONG>(std::lround(points * resolution / 72.0)); }

// An affine map as PostScript writes it: x' = a x + c y + tx,
// y' = b x + d y + ty.
struct PsAffine {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  // This map after `first`.
  PsAffine After(const PsAffine& first) const {
    return {a * first.a + c * first.b, b * first.a + d * first.b, a * first.c + c * first.d,
            b * first.c + d * first.d, a * first.tx + c * first.ty + tx, b * first.tx + d * first.ty + ty};
  }
};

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
         "/cellframe{userdict /mysetup get matrix invertmatrix\n"
         " matrix currentmatrix matrix concatmatrix setmatrix}bind def\n"
         "/colspRefresh{}bind def\n"
         "/qvreencode{findfont dup length dict begin{1 index /FID ne{def}{pop pop}ifelse}forall\n"
         " /Encoding ISOLatin1Encoding def currentdict end definefont pop}bind def\n"
         "/qvfont{/qvsize exch def findfont[qvsize 0 0 qvsize neg 0 0]makefont setfont}bind def\n"
         "/qvtext{3 1 roll moveto show}bind def\n"
         "end\n"
         "%%EndResource\n";
}

std::string SetupMatrix(const PsPageSettings& page) {
  const double s = 72.0 / page.resolution * page.scale / 100.0;
  if (!page.landscape) return PsMatrix(s, 0, 0, -s, page.imageable[0], page.imageable[3]);
  if (!page.rotated) return PsMatrix(0, s, s, 0, page.imageable[0], page.imageable[1]);
  return PsMatrix(0, -s, -s, 0, page.imageable[2], page.imageable[3]);
}

std::string CellMatrix(const PsPageSettings& page, const PsDocumentSettings& document, int cell) {
  const int perSheet = document.booklet ? 2 : document.pagesPerSheet;
  int large = 1, small = 1;
  switch (perSheet) {
    case 2: large = 2; break;
    case 4: large = small = 2; break;
    case 6: large = 3, small = 2; break;
    case 9: large = small = 3; break;
    case 16: large = small = 4; break;
    default: return PsMatrix(1, 0, 0, 1, 0, 0);
  }
  const double w = page.paperWidth, h = page.paperHeight;
  // The logical page upright, from the paper mysetup draws it on (the
  // paper's coordinates): a landscape page lies with its top along the
  // paper's left edge (turned clockwise, along the right edge).
  PsAffine upright;
  if (page.landscape && !page.rotated) upright = {0, -1, 1, 0, 0, w};
  if (page.rotated) upright = {0, 1, -1, 0, h, 0};
  const double pageWidth = page.landscape ? h : w, pageHeight = page.landscape ? w : h;
  // The sheet is read as the frame of its cells: 2 and 6 pages a sheet read
  // it across the pages' own shape (landscape for portrait pages, portrait
  // for landscape pages), 4, 9 and 16 as the pages lie; a turned frame
  // has its top where the landscape page's top is.
  // A booklet's side is read landscape whatever its pages are, so that it
  // folds down the middle between its two pages.
  const bool turned = document.booklet ? h > w : (perSheet == 2 || perSheet == 6) != page.landscape;
  // The cells share the sheet's printable area, so that no page of the
  // sheet reaches into the margins the printer cannot print (a booklet's
  // side keeps the whole sheet: it folds down the paper's middle).
  double left = 0, bottom = 0, right = w, top = h;
  if (!document.booklet && page.imageable[0] >= 0 && page.imageable[1] >= 0 && page.imageable[2] <= w &&
      page.imageable[3] <= h && page.imageable[2] > page.imageable[0] && page.imageable[3] > page.imageable[1]) {
    left = page.imageable[0], bottom = page.imageable[1], right = page.imageable[2], top = page.imageable[3];
  }
  const double areaWidth = right - left, areaHeight = top - bottom;
  const double frameWidth = turned ? areaHeight : areaWidth, frameHeight = turned ? areaWidth : areaHeight;
  const bool wide = document.booklet || frameWidth > frameHeight;
  const int columns = wide ? large : small, rows = wide ? small : large;
  PsAffine frame{1, 0, 0, 1, left, bottom};
  if (turned)
    frame = page.rotated ? PsAffine{0, -1, 1, 0, left, top} : PsAffine{0, 1, -1, 0, right, bottom};
  // The cell of the page in the order chosen: across then down, or down
  // then across, from the left or from the right. With a single column the
  // converse orders run from the bottom up, so that they still differ.
  const int n = cell % (columns * rows);
  int column, row;
  if (document.booklet) {
    column = n, row = 0;
  } else if (document.order == 1 || document.order == 3) {
    row = n % rows, column = n / rows;
  } else {
    column = n % columns, row = n / columns;
  }
  const bool converse = !document.booklet && (document.order == 2 || document.order == 3);
  if (converse && columns > 1) column = columns - 1 - column;
  if (converse && columns == 1) row = rows - 1 - row;
  const double cw = frameWidth / columns, ch = frameHeight / rows;
  const double k = std::min(cw / pageWidth, ch / pageHeight);
  const double cx = column * cw + (cw - k * pageWidth) / 2;
  const double cy = frameHeight - (row + 1) * ch + (ch - k * pageHeight) / 2;
  const PsAffine m = frame.After(PsAffine{k, 0, 0, k, cx, cy}.After(upright));
  return PsMatrix(m.a, m.b, m.c, m.d, m.tx, m.ty);
}

std::string PageOpen(const PsDocumentSettings& document, const PsPageSettings& page, int cell) {
  std::string text = "userdict /mysetup " + SetupMatrix(page) + " put\n";
  // A poster page's sheets each set their own matrix before it.
  if (!document.Poster()) text += "userdict /nupmatrix " + CellMatrix(page, document, cell) + " put\n";
  // The sheet's own graphics state: what a plug-in sets up beneath the page
  // state of the sheet's first page (a turn of the whole sheet) holds for
  // every page of the sheet.
  if (cell == 0 && !document.Kept()) text += "gsave\n";
  text += "startpage\n";
  text += document.Portability() ? "gsave userdict begin /pagesave save def end mysetup concat colspRefresh\n"
                                 : "gsave mysetup concat colspRefresh\n";
  return text;
}

std::string PageClose(const PsDocumentSettings& document, bool lastCell) {
  std::string text = document.Portability() ? "userdict /pagesave get restore\ngrestore\ngrestore\n"
                                            : "grestore\ngrestore\n";
  if (lastCell && !document.Kept()) text += SheetClose();
  return text;
}

std::string SheetClose() { return "grestore\n"; }

std::string PosterMatrix(const PsPageSettings& page, const PsDocumentSettings& document, int tile) {
  const int columns = std::max(document.posterColumns, 1), rows = std::max(document.posterRows, 1);
  const double w = page.paperWidth, h = page.paperHeight;
  // An overlap is at most half a sheet, so that each sheet still shows a
  // part of its own.
  const double overlap = std::clamp(document.posterOverlap, 0.0, std::min(w, h) / 2);
  auto grid = [&](double across, double down) {
    return std::pair{columns * across - (columns - 1) * overlap, rows * down - (rows - 1) * overlap};
  };
  const auto [uprightWidth, uprightHeight] = grid(w, h);
  const auto [turnedWidth, turnedHeight] = grid(h, w);
  const double upright = std::min(uprightWidth / w, uprightHeight / h);
  const double turnedScale = std::min(turnedWidth / w, turnedHeight / h);
  const bool turned = turnedScale > upright + 1e-9;
  const double s = turned ? turnedScale : upright;
  const double gridWidth = turned ? turnedWidth : uprightWidth, gridHeight = turned ? turnedHeight : uprightHeight;
  const double sheetWidth = turned ? h : w, sheetHeight = turned ? w : h;
  const int column = tile % columns, row = (tile / columns) % rows;
  // The paper enlarged and centred on the grid, then the grid moved so
  // that this sheet's part lies on the sheet (rows count from the top).
  const PsAffine enlarge{s, 0, 0, s, (gridWidth - s * w) / 2 - column * (sheetWidth - overlap),
                         (gridHeight - s * h) / 2 - (rows - 1 - row) * (sheetHeight - overlap)};
  // A turned sheet is read landscape: its left edge is the paper's bottom.
  const PsAffine sheet = turned ? PsAffine{0, 1, -1, 0, w, 0} : PsAffine{};
  const PsAffine m = sheet.After(enlarge);
  return PsMatrix(m.a, m.b, m.c, m.d, m.tx, m.ty);
}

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
