/*
 * Builds the PostScript for individual print options, one class for each effect. The server fills
 * in the context and calls an event slot; the method reads its options, returns early when its
 * effect is not wanted, and otherwise appends code to the text it was given. Some effects span two
 * slots: the vertical rotation defines its procedure at the end of the prolog and calls it in the
 * page setup, and the booklet fit registers its name before the document setup stores a matrix.
 * Nothing here writes to the printer itself.
 */
#include "ps/main/functions/psinvocations.h"

#include <cstdio>
#include <cstdlib>

#include "ps/main/oempdev.h"

namespace Qvpf {

namespace {

// After the half turn the sheet lies at negative coordinates, so the sums of the clip box's
// opposite edges give the shift back. A sheet of 612 by 792 has the box -612 -792 0 0 and is moved
// by -612 -792. This variant also restores the page's save and takes a new one, so that the later
// restore still finds a valid pagesave.
constexpr char kNupRotationPortability[] =
    "userdict pagesave restore\r\ngrestore\r\ngrestore\r\n180 rotate\r\nclippath pathbbox exch 4 -1 roll add 3 1 "
    "roll add translate\r\nstartpage\r\ngsave userdict begin /pagesave save def end mysetup concat colspRefresh\r\n";
constexpr char kNupRotationOther[] =
    "grestore\r\ngrestore\r\n180 rotate\r\nclippath pathbbox exch 4 -1 roll add 3 1 roll add "
    "translate\r\nstartpage\r\ngsave mysetup concat colspRefresh\r\n";

// Expects x and then y on the stack. It takes mysetup out of the current matrix and puts in a copy
// turned by 180 degrees, whose origin is x and y.
constexpr char kVerticalRotationBody[] =
    "/VerticalRotation{2 dict begin/OrgY exch def/OrgX exch def mysetup 180 matrix\r\nrotate matrix concatmatrix "
    "dup 4 OrgX put dup 5 OrgY put mysetup matrix\r\ninvertmatrix concat concat end}bind def";

// Refreshes OrgMx with the current matrix, but only where the dictionary and that key already
// exist; the pop removes the spare dictionary otherwise.
constexpr char kExcelRotateText[] =
    "featurebegin {\r\n userdict /Pscript_WinNT_Incr known {\r\n  userdict /Pscript_WinNT_Incr get dup /OrgMx "
    "known {\r\n   begin\r\n   /OrgMx matrix currentmatrix d\r\n   end\r\n  }{\r\n   pop\r\n  }ifelse\r\n } "
    "if\r\n} featurecleanup\r\n";

// The eight numbers are filled in by position: select and shift for top-bottom, then for
// left-right, first for the front and then for the back.
constexpr char kShiftDictionary[] =
    "5 dict begin \r\n/TBSelectFront %d def\r\n/TBShiftFront %d def\r\n/LRSelectFront %d def\r\n/LRShiftFront %d "
    "def\r\n/TBSelectBack %d def\r\n/TBShiftBack %d def\r\n/LRSelectBack %d def\r\n/LRShiftBack %d "
    "def\r\n/Symmetric false def\r\ncurrentdict end ";

// The separator list takes page numbers only: a value stored in the
// devmode becomes PostScript code here.
bool IsSeparatorPageNumber(const std::string& value) {
  // An empty value would pass the digit loop, so it is refused here. Nine digits keep the number
  // within a 32-bit integer.
  if (value.empty() || value.size() > 9) return false;
  for (char c : value)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::string MicronsToPointText(uint32_t microns) {
  // Counts in hundred-thousandths of a point with integers, so the text has a point as its
  // separator in any locale. 210000 microns give 59527559, printed as "595.27559". The product
  // needs 64 bits, and the fraction is cut off, not rounded.
  const uint32_t p = static_cast<uint32_t>(static_cast<uint64_t>(microns) * 7200000u / 25400u);
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), "%u.%05u", p / 100000u, p % 100000u);
  return buffer;
}

void CNupRotation::OnPageChangedEnd(std::string& text) {
  std::string format;
  if (!m_nupRotation || !GetOptionString("%OutputFormat", format)) return;
  std::string rotation = format == "Portability" ? kNupRotationPortability : kNupRotationOther;
  if (IsOption("FitToNewPage", "On") && !IsOption("OutputPaperSize", "SameAsPaperSize")) {
    // Fitted to a new sheet, the clipping path is that sheet's, while the
    // page is still laid out on the document's paper: the turn goes about
    // the document paper's centre (the size the fit-to-page procedures
    // keep), or the cells land partly off the sheet.
    const std::string aboutClip = "clippath pathbbox exch 4 -1 roll add 3 1 roll add translate";
    // The search text must match the wording in both rotation constants. If one is changed alone,
    // nothing is replaced and the turn stays about the clipping path.
    const size_t at = rotation.find(aboutClip);
    if (at != std::string::npos)
      rotation.replace(at, aboutClip.size(),
                       "userdict/OEMPluginDict known{OEMPluginDict/OrigX known}{false}ifelse\r\n"
                       "{OEMPluginDict/OrigX get neg OEMPluginDict/OrigY get neg translate}\r\n"
                       "{" + aboutClip + "}ifelse");
  }
  text += rotation;
}

void CVerticalRotation::OnEndProlog(std::string& text) {
  // The condition is wider than the one in OnEndPageSetup, so the procedure is defined whenever a
  // page may call it.
  if (IsNotOption("ImageRotation", "Off")) text += MakeResource("OEMVerticalRotation 1.0 0", kVerticalRotationBody);
}

void CVerticalRotation::OnEndPageSetup(std::string& text) {
  std::string rotation;
  if (!GetOptionString("ImageRotation", rotation) || rotation == "Off") return;
  // Portrait and Landscape turn just the pages of that orientation, judged by m_landscape; the
  // corner below is chosen by the Orientation option instead.
  const bool due =
      rotation == "All" || (rotation == "Portrait" && !m_landscape) || (rotation == "Landscape" && m_landscape);
  if (!due) return;
  std::string orientation;
  GetOptionString("Orientation", orientation);
  const RECTL& area = m_imageableArea;
  LONG x = area.left, y = area.top;
  // Mirroring swaps left and right in all three cases. Portrait, for example, uses the right and
  // top edges normally and the left and top edges when mirrored.
  if (IsOption("MirroringImage", "True")) {
    if (orientation == "Portrait") {
      x = area.left, y = area.top;
    } else if (orientation == "Landscape") {
      x = area.left, y = area.bottom;
    } else {
      x = area.right, y = area.top;
    }
  } else if (orientation == "Portrait") {
    x = area.right, y = area.top;
  } else if (orientation == "Landscape") {
    x = area.right, y = area.bottom;
  }
  text += MicronsToPointText(static_cast<uint32_t>(x));
  text += ' ';
  text += MicronsToPointText(static_cast<uint32_t>(y));
  text += " OEMPluginDict /VerticalRotation get exec\r\n";
}

void CDisableFrameNup::OnEndSetup(std::string& text) {
  int32_t perSheet = 0;
  // Leaves the frame alone when outlines are wanted, when there is one page per sheet, or when the
  // number cannot be read.
  if (IsOption("DrawOutlines", "On") || !GetOptionInt("%PagePerSheet", perSheet) || perSheet == 1) return;
  text += MakeNonPPDFeature("FrameNup", "False", "/framenup where {pop /framenup false store} if");
}

void CImageShift::OnEndSetup(std::string& text) {
  std::string position;
  if (!GetOptionString("MarginShiftPosition", position) || position == "NoShift") return;
  // The second side gets the code of the opposite edge, so Left gives 3 and 4 while Right gives 4
  // and 3. A position not listed keeps 0 for both.
  int first = 0, second = 0;
  if (position == "Portrait_Top" || position == "Landscape_Top") {
    first = 1, second = 2;
  } else if (position == "Portrait_Bottom" || position == "Landscape_Bottom") {
    first = 2, second = 1;
  } else if (position == "Portrait_Left" || position == "Landscape_Left") {
    first = 3, second = 4;
  } else if (position == "Portrait_Right" || position == "Landscape_Right") {
    first = 4, second = 3;
  }
  int32_t side1 = 0, side2 = 0;
  GetOptionInt("MarginShiftSide1", side1);
  GetOptionInt("MarginShiftSide2", side2);
  // The sides are tenths of a millimetre: the millimetres keep their
  // fraction.
  char operands[96];
  // Left with sides of 50 and 30 gives "3 5.000 4 3.000". A side that cannot be read counts as 0,
  // because GetOptionInt clears it.
  std::snprintf(operands, sizeof(operands), "%d %.3f %d %.3f", first, side1 / 10.0, second, side2 / 10.0);
  text += MakeProcSetCall("ImageShift", "setimageshift", operands);
}

void CSignatureImageShift::OnEndSetup(std::string& text) {
  if (!IsNotOption("CenterMargin", "Off")) return;
  int32_t width = 0;
  GetOptionInt("CenterMarginWidth", width);
  char operands[64];
  // Tenths of a millimetre become millimetres and are doubled: a width of 55 gives "11.000".
  std::snprintf(operands, sizeof(operands), "%.3f", width / 10.0 * 2);
  text += MakeProcSetCall("SignatureImageShift", "setsignatureimageshift", operands);
}

void CPaperOrientation::OnPageChangedBegin(std::string& text) {
  int32_t perSheet = 0;
  const bool readable = GetOptionInt("%PagePerSheet", perSheet);
  // With 2 or 6 pages per sheet the sheet's orientation follows the n-up rotation; in other
  // layouts, or if the number cannot be read, it follows the page. The call is written in either
  // case.
  const bool rotatingNup = readable && (perSheet == 2 || perSheet == 6);
  const int operand = rotatingNup ? (m_nupRotation ? 1 : 0) : (m_landscape ? 1 : 0);
  text += MakeProcSetCall("PaperOrientation", "setpaperorientation", std::to_string(operand));
}

void CSetImageShiftmmper10::OnPageChangedBegin(std::string& text) {
  if (!IsNotOption("PrintPosition", "NotAdjust")) return;
  int32_t upDown = 0, leftRight = 0;
  GetOptionInt("UpDownShift", upDown);
  GetOptionInt("LeftRightShift", leftRight);
  // The sign becomes a selector and the amount is passed without it. The two axes number their
  // directions in opposite ways: -30 up-down gives 2 and 30, while 20 left-right gives 2 and 20.
  const int tb = upDown > 0 ? 1 : upDown < 0 ? 2 : 0;
  const int lr = leftRight > 0 ? 2 : leftRight < 0 ? 1 : 0;
  const int u = std::abs(upDown), r = std::abs(leftRight);
  char operands[512];
  // The same four values go to the front and the back.
  std::snprintf(operands, sizeof(operands), kShiftDictionary, tb, u, lr, r, tb, u, lr, r);
  char option[64];
  std::snprintf(option, sizeof(option), "%d %d %d %d", tb, u, lr, r);
  text += MakeProcSetCallIfKnown("setimageshiftmmper10", "setimageshiftmmper10", operands, option);
}

void CColorBalance::OnBeginSetup(std::string& text) {
  if (!IsOption("AdjustColorBalance", "On")) return;
  static const char* const kColours[] = {"Cyan", "Magenta", "Yellow", "Black"};
  static const char* const kLevels[] = {"High", "Middle", "Low"};
  const bool mono = IsOption("ColorSwitch", "Mono");
  // Index 3 is Black, so a mono job sends the three black levels alone.
  for (size_t c = mono ? 3 : 0; c < 4; ++c) {
    for (const char* level : kLevels) {
      const std::string feature = std::string(level) + "Density_" + kColours[c];
      int32_t density = 0;
      // A level that cannot be read is skipped, but 0 is a valid density and is sent.
      // HighDensity_Cyan at 2 becomes "/Cyan/High 2".
      if (!GetOptionInt(feature.c_str(), density)) continue;
      char operands[64];
      std::snprintf(operands, sizeof(operands), "/%s/%s %d", kColours[c], level, density);
      text += MakeProcSetCall("ColorDensity", "setcolorbalance", operands);
    }
  }
}

void CStapleForAFinisher::OnEndSetup(std::string& text) {
  if (!IsOption("EnableMixSizePrint", "True") || !IsOption("Finisher", "AFinisher")) return;
  std::string paper, orientation;
  GetOptionString("PaperSize", paper);
  GetOptionString("%Orientation", orientation);
  const bool large =
      paper == "A3" || paper == "B4" || paper == "Tabloid" || paper == "QV8-KAI" || paper == "QV8-KAI-VKR";
  // Switches stapling off for large paper in portrait and for other paper in landscape. A paper
  // name that cannot be read counts as not large, and a missing orientation matches neither case.
  if ((large && orientation == "Portrait") || (!large && orientation == "Landscape"))
    text += MakeDeviceFeature("QVStaple", "None");
}

void CExcelRotate::OnEndSetup(std::string& text) {
  if (IsOption("LineCorrection", "On")) text += kExcelRotateText;
}

void CDeviceBookletFrame::OnEndSetup(std::string& text) {
  if (IsOption("DrawOutlines", "On") && IsNotOption("BookletLayout", "Off") && IsOption("MultipleUp", "None"))
    text += MakeDeviceFeature("QVSigDrawOutline", "True");
}

void CSeparatorLocations::OnEndSetup(std::string& text) {
  std::string sheet;
  if (!GetOptionString("QVIntSheet", sheet) || sheet == "None") return;
  std::string pages;
  for (int n = 1; n <= 20; ++n) {
    char feature[32];
    // The names run from SeparatorLocation01 to SeparatorLocation20, with two digits.
    std::snprintf(feature, sizeof(feature), "SeparatorLocation%02d", n);
    std::string value;
    // Unreadable values, "0" and text that is not a number are passed over, so gaps between
    // locations do no harm.
    if (!GetOptionString(feature, value) || value == "0" || !IsSeparatorPageNumber(value)) continue;
    if (!pages.empty()) pages += ' ';
    pages += value;
  }
  // The array is written even when no location was usable; it is then empty.
  const std::string code =
      "1 dict dup/SeparatorPages[" + pages + "]put\r\n/Custom/ProcSet findresource/setcoverseparator get exec";
  text += MakeNonPPDFeature("IntSheet", sheet, code);
}

void CSignatureAutoFit::OnEndProlog(std::string&) {
  // No resource text: the name alone makes the server open the plug-in's
  // dictionary, where the primary matrix is kept.
  if (IsOption("BookletLayout", "On") && IsNotOption("CenterMargin", "Off") && m_procSets != nullptr)
    m_procSets->push_back("OEMSignatureAutoFit");
}

void CSignatureAutoFit::OnEndSetup(std::string& text) {
  std::string booklet;
  // A readable value other than "On" ends the work here, while an option that cannot be read lets
  // it go on to the margin test.
  if (GetOptionString("BookletLayout", booklet) && booklet != "On") return;
  std::string margin;
  if (!GetOptionString("CenterMargin", margin) || (margin != "Auto" && margin != "On")) return;
  const bool automatic = margin == "Auto";
  const char* value = automatic ? "true" : "false";
  // If the procedure exists it is fetched, and the exchange puts the flag beneath it as its
  // operand. If not, the two pops remove the dictionary and the key that "2 copy" left behind.
  const std::string code = std::string("/Custom/ProcSet findresource/setsignatureautoscale 2 copy known\r\n{get ") +
                           value + " exch exec}{pop pop} ifelse";
  text += MakeNonPPDFeature("SignatureAutoFit", value, code);
  // Must follow the feature text, so that the matrix is taken after the scaling call; the
  // automatic mode alone stores it.
  if (automatic) text += "OEMPluginDict/PrimaryMatrix matrix currentmatrix put\r\n";
}

// The three snippets are prepared elsewhere and kept in the device data; each slot appends its
// own, and none is added without that data.
void CWaterMark::OnEndSetup(std::string& text) {
  if (m_oemPdev != nullptr) text += m_oemPdev->m_endSetupSnippet;
}

void CWaterMark::OnEndPageSetup(std::string& text) {
  if (m_oemPdev != nullptr) text += m_oemPdev->m_endPageSetupSnippet;
}

void CWaterMark::OnShowPage(std::string& text) {
  if (m_oemPdev != nullptr) text += m_oemPdev->m_showPageSnippet;
}

}  // namespace Qvpf
