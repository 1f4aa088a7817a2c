/*
 * Writes PostScript that scales and centres each page on another sheet. The pieces depend on each
 * other in document order: the procedures at the prolog's end, the sizes at the start of setup,
 * then a size line and a fitting call around each page's setup. m_defined and m_initialised carry
 * that chain, so a later piece is left out when an earlier one was not written.
 */
#include "ps/main/functions/fittopage.h"

#include <cstring>

#include "framework/model/devicemodel.h"
#include "framework/rules/finishingrules.h"

namespace Qvpf {

// FitToPageInit pops its operands from last to first, so the order in which OnBeginSetup and
// GetNewSheet supply them must change together with it. The setpagedevice wrapper swaps in the new
// PageSize when the request also holds ImagingBBox. FitToPage scales by the smaller ratio of the
// areas inside the margins, so both directions fit: from 595 x 842 to 842 x 1191 with margins of
// 18, the ratios are 806/559 = 1.442 and 1155/806 = 1.433, and 1.433 is used.
const char CFitToPage::kProcSet[] =
    "/FitToPageInit\r\n"
    "      {OEMPluginDict\r\n"
    "            dup/MgBY 4 -1 roll put\r\n"
    "            dup/MgTY 4 -1 roll put\r\n"
    "            dup/MgRX 4 -1 roll put\r\n"
    "            dup/MgLX 4 -1 roll put\r\n"
    "            dup/NewY 4 -1 roll put\r\n"
    "            dup/NewX 4 -1 roll put\r\n"
    "            dup/OrigY 4 -1 roll put\r\n"
    "            dup/OrigX 4 -1 roll put\r\n"
    "            dup/ChangeSize true put\r\n"
    "               /setPrimaryMatrix true put\r\n"
    "      }bind def\r\n"
    "userdict/setpagedevice\r\n"
    "      {dup/PageSize known exch\r\n"
    "       dup/ImagingBBox known 3 -1 roll and OEMPluginDict/ChangeSize get and\r\n"
    "             {dup/PageSize OEMPluginDict/NewX get OEMPluginDict/NewY get 2 array astore put}if\r\n"
    "      OEMPluginDict/setPrimaryMatrix get\r\n"
    "             {OEMPluginDict/PrimaryMatrix matrix currentmatrix put}if\r\n"
    "      systemdict/setpagedevice get exec\r\n"
    "      }bind put\r\n"
    "/FitToPageSet\r\n"
    "      {OEMPluginDict\r\n"
    "            dup/OrigY 4 -1 roll put\r\n"
    "            /OrigX 3 -1 roll put\r\n"
    "      }bind def\r\n"
    "/FitToPage\r\n"
    "      {OEMPluginDict\r\n"
    "            dup/setPrimaryMatrix false put\r\n"
    "            dup/PrimaryMatrix get matrix currentmatrix exch matrix invertmatrix matrix "
    "concatmatrix/TransformMatrix exch def\r\n"
    "            dup/PrimaryMatrix get setmatrix\r\n"
    "            dup/OrigX get exch\r\n"
    "            dup/MgLX get exch\r\n"
    "            dup/MgRX get exch 4 2 roll sub 3 -1 roll sub/ImageOrigX exch def\r\n"
    "            dup/OrigY get exch\r\n"
    "            dup/MgTY get exch\r\n"
    "            dup/MgBY get exch 4 2 roll sub 3 -1 roll sub/ImageOrigY exch def\r\n"
    "            dup/NewX get exch\r\n"
    "            dup/MgLX get exch\r\n"
    "            dup/MgRX get exch 4 2 roll sub 3 -1 roll sub/ImageNewX exch def\r\n"
    "            dup/NewY get exch\r\n"
    "            dup/MgTY get exch\r\n"
    "            dup/MgBY get exch 4 2 roll sub 3 -1 roll sub/ImageNewY exch def\r\n"
    "            /ScaleX ImageNewX ImageOrigX div def\r\n"
    "            /ScaleY ImageNewY ImageOrigY div def\r\n"
    "            ScaleX ScaleY lt/Scale exch{ScaleX}{ScaleY}ifelse def\r\n"
    "            dup/NewX get 2 div exch\r\n"
    "            dup/NewY get 2 div 3 -1 roll exch translate\r\n"
    "            Scale dup scale\r\n"
    "            dup/OrigX get 2 div neg exch/OrigY get 2 div neg translate\r\n"
    "            TransformMatrix concat\r\n"
    "      }bind def";

// Goes through hundred-thousandths of an inch: 210000 microns give 826771, and 826771 * 72 /
// 100000 rounds to 595 points. The first product needs 64 bits, as it is already 210000000000
// here.
uint32_t MicronsToPoints(int32_t microns) {
  const int32_t h = static_cast<int32_t>(static_cast<int64_t>(microns) * 1000000 / 254000);
  return ((static_cast<uint32_t>(h) * 720u + 500000u) / 10u) / 100000u;
}

namespace {

void AppendFitNumber(std::string& text, uint32_t value) {
  text += std::to_string(value);
  text += ' ';
}

// Width and length come in tenths of a millimetre, hence the factor 100: 2100 by 2970 becomes "595
// 842 ".
void AppendFitPageSize(std::string& text, int16_t width, int16_t length) {
  AppendFitNumber(text, MicronsToPoints(width * 100));
  AppendFitNumber(text, MicronsToPoints(length * 100));
}

}  // namespace

// With the booklet on, only MultipleUp decides and the fit-to-new-page options are not looked at.
bool CFitToPage::IsActive() {
  if (IsOption("BookletLayout", "On")) return IsOption("MultipleUp", "None");
  if (!IsOption("FitToNewPage", "On")) return false;
  // An output size that cannot be read counts as a different size.
  return !IsOption("OutputPaperSize", "SameAsPaperSize");
}

// Finds the sheet's name first, then asks the device model for its dimensions and imageable area
// under PaperSize. The numbers are still in microns when they leave here; OnBeginSetup converts
// them.
bool CFitToPage::GetNewSheet(int32_t numbers[6]) {
  if (m_deviceModel == nullptr) return false;
  std::string sheet;
  if (IsOption("BookletLayout", "On")) {
    std::string output, paper;
    if (!GetOptionString("BookletOutputPaperSize", output) || !GetOptionString("PaperSize", paper) ||
        !GetBookletSheetSize(m_deviceModel, paper, output, sheet))
      return false;
  } else {
    // While the switch is on, a custom output size answers with its form's
    // own option, whose dimensions can be asked for.
    SetOption("OutputPaperSizeGetOptionCustomSize", "True");
    const bool read = GetOptionString("OutputPaperSize", sheet);
    // Switched back before the result is looked at, so that a failed read does not leave the
    // switch on for other callers.
    SetOption("OutputPaperSizeGetOptionCustomSize", "False");
    if (!read) return false;
  }
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  int32_t dimension[2] = {};
  if (m_deviceModel->GetOptionAttribute("PaperSize", sheet.c_str(), "PaperDimension", &type, &data, &size) != S_OK ||
      type != kAttributeSize || data == nullptr || size < sizeof(dimension))
    return false;
  // Copied only after type and length have been checked, since the attribute arrives as untyped
  // bytes.
  std::memcpy(dimension, data, sizeof(dimension));
  int32_t area[4] = {};
  if (m_deviceModel->GetOptionAttribute("PaperSize", sheet.c_str(), "ImageableArea", &type, &data, &size) != S_OK ||
      type != kAttributeRect || data == nullptr || size < sizeof(area))
    return false;
  std::memcpy(area, data, sizeof(area));
  const int32_t cx = dimension[0], cy = dimension[1];
  const int32_t left = area[0], top = area[1], right = area[2], bottom = area[3];
  // The area holds edge positions, so the far edges are turned into distances: a width of 210000
  // with its right edge at 205000 leaves 5000.
  numbers[0] = cx;
  numbers[1] = cy;
  numbers[2] = cy - top;
  numbers[3] = bottom;
  numbers[4] = left;
  numbers[5] = cx - right;
  return true;
}

// Without the new sheet's sizes the initialisation could not run, and the
// procedures and page lines would fail at the printer: then nothing of
// this invocation is written for the document.
void CFitToPage::OnEndProlog(std::string& text) {
  int32_t numbers[6];
  if (!IsActive() || !GetNewSheet(numbers)) return;
  text += MakeResource("OEMFitToPage 2.0 0", kProcSet);
  m_defined = true;
}

void CFitToPage::OnBeginSetup(std::string& text) {
  int32_t numbers[6];
  if (!m_defined || !IsActive() || !GetNewSheet(numbers)) return;
  // The document's own size goes first, the new sheet's numbers after it, and the call last,
  // because PostScript takes its operands from the stack.
  AppendFitPageSize(text, m_paperWidth, m_paperLength);
  for (int32_t number : numbers) AppendFitNumber(text, MicronsToPoints(number));
  text += "OEMPluginDict /FitToPageInit get exec\r\n";
  m_initialised = true;
}

// Sends the size again for each page, so the fit is worked out from the current paper rather than
// the one known at setup.
void CFitToPage::OnBeginPageSetup(std::string& text) {
  if (!m_initialised || !IsActive()) return;
  AppendFitPageSize(text, m_paperWidth, m_paperLength);
  text += "OEMPluginDict /FitToPageSet get exec\r\n";
}

// Comes after the page's own setup because FitToPage replaces the matrix, building on what that
// setup changed.
void CFitToPage::OnEndPageSetup(std::string& text) {
  if (m_initialised && IsActive()) text += "OEMPluginDict /FitToPage get exec\r\n";
}

}  // namespace Qvpf
