// The texts of the PostScript core's job: DSC-3.0 comments, the core's
// prolog procedures, the placement of logical pages on sheets, and the
// drawing operators. Lengths: paper in points (PostScript coordinates from
// the lower left corner), drawing in device pixels at the job's resolution
// from the top left corner of the printable area.
#pragma once

#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace prnhost::core {

// The settings the core reads from a PDEV's devmode.
struct PsPageSettings {
  std::string pageSize;        // the PageSize option
  double paperWidth = 595;     // points, portrait
  double paperHeight = 842;
  double imageable[4] = {0, 0, 595, 842};  // llx lly urx ury, points
  int resolution = 600;        // dots per inch
  bool landscape = false;      // %Orientation Landscape or RotatedLandscape
  bool rotated = false;        // RotatedLandscape
  int scale = 100;             // the application's zoom, percent (dmScale)

  // Device units of the logical page (as the application sees it).
  LONG PhysicalWidth() const;
  LONG PhysicalHeight() const;
  LONG OffsetX() const;
  LONG OffsetY() const;
  LONG HorzRes() const;
  LONG VertRes() const;
  // The imageable area in microns from the paper's top left corner (left,
  // top, right, bottom), as PDEV_ADJUST_PAPER_MARGIN carries it.
  RECTL ImageableMicrons() const;
};

struct PsDocumentSettings {
  int pagesPerSheet = 1;       // 1 2 4 6 9 16
  // "%PagePerSheet" Booklet (not for EPS): the pages go two to a side in
  // booklet order (host/core/ps_booklet.h); pagesPerSheet stays 1.
  bool booklet = false;
  // "%PosterSheets" CxR (not for EPS): each page enlarged over C sheets
  // across and R down, a sheet for each part (0 0: no poster); the poster's
  // sheets overlap by `posterOverlap` points, so that they can be pasted.
  int posterColumns = 0, posterRows = 0;
  double posterOverlap = 0;
  bool Poster() const { return posterColumns > 0 && posterRows > 0; }
  // The page's PostScript is kept and written when its sheets are known.
  bool Kept() const { return booklet || Poster(); }
  // The order of the pages on a sheet ("%PagePerSheetOrder"): 0 right then
  // down, 1 down then right, 2 left then down, 3 down then left.
  int order = 0;
  std::string outputFormat = "Speed";
  bool ctrlDAfter = false;
  bool ctrlDBefore = false;
  bool Eps() const { return outputFormat == "EPS"; }
  bool Portability() const { return outputFormat == "Portability"; }
};

namespace psjob {

// The core's procedure set, as one DSC resource (defined in userdict).
std::string Prolog();
// The resource name the prolog supplies ("procset QVCoreProcs 1.0 0").
inline constexpr std::string_view kProcSet = "procset QVCoreProcs 1.0 0";

// "[a b c d tx ty]" mapping device pixels to the logical page's paper
// coordinates (mysetup).
std::string SetupMatrix(const PsPageSettings& page);
// "[a b c d tx ty]" placing the logical paper in cell `cell` of a sheet of
// the document's pages per sheet (identity for 1): the logical page upright
// in the frame the sheet is read as, its cell in the document's order. A
// booklet's side is read landscape, cell 0 on the left and 1 on the right.
std::string CellMatrix(const PsPageSettings& page, const PsDocumentSettings& document, int cell);
// The page's opening after ENDPAGESETUP's text is due, and its closing
// before showpage (matching graphics-state levels). The first cell of a
// sheet also opens the sheet's graphics state, which the last cell's
// closing (or SheetClose, for a sheet the document leaves unfilled) ends.
// A booklet's page opens and closes only its own state: its side, written
// when the document ends, holds the sheet's.
std::string PageOpen(const PsDocumentSettings& document, const PsPageSettings& page, int cell);
// "[a b c d tx ty]" placing the logical paper on poster sheet `tile` (0 the
// top left, across then down): the page enlarged as far as the grid of
// sheets takes it whole, centred on it, the sheets upright or turned
// (read landscape, top along the paper's left edge), whichever enlarges
// more; neighbouring sheets share `posterOverlap` points.
std::string PosterMatrix(const PsPageSettings& page, const PsDocumentSettings& document, int tile);
std::string PageClose(const PsDocumentSettings& document, bool lastCell);
std::string SheetClose();

// A PostScript string literal of a text (Latin-1; other characters '?').
std::string StringLiteral(std::u16string_view text);
// A DSC text value (parentheses when it has blanks or specials).
std::string DscText(std::string_view text);
// A number with at most four decimals, without trailing zeros.
std::string Number(double value);

}  // namespace psjob
}  // namespace prnhost::core
