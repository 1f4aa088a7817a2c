/*
 * Builds a one-page fax cover sheet as printer data. Generate makes a memory DC matching the
 * printer, and GenerateOnDC draws on it through CGraphics, whose output collects in a spooler
 * buffer. CoverCanvas lays out sender, recipients and comment in screen pixels, scaled to the
 * output resolution, with box.top as the cursor they share. An injection object for PostScript or
 * PCL writes the page's opening and closing around the drawing. The caller receives either the
 * whole page or an empty buffer, or null if even that cannot be allocated.
 */
#include "ui/drawing/faxcoversheet.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/util/spoolerinfo.h"
#include "platform/winspool.h"
#include "ui/drawing/dc.h"
#include "ui/drawing/gdiobjects.h"
#include "ui/drawing/graphics.h"
#include "ui/drawing/gstoken.h"
#include "ui/drawing/xdriver.h"

namespace Qvpf {
namespace {

bool AppendText(ByteBuffer*& buffer, std::string_view text) {
  return ByteBuffer::Append(buffer, text.data(), static_cast<uint32_t>(text.size()));
}

template <class... Args>
bool AppendLine(ByteBuffer*& buffer, const char* format, Args... args) {
  char line[128];
  const int n = std::snprintf(line, sizeof line, format, args...);
  // A line that does not fit is refused rather than cut, so no truncated command enters the page.
  if (n < 0 || static_cast<size_t>(n) >= sizeof line) return false;
  return AppendText(buffer, std::string_view(line, static_cast<size_t>(n))) && AppendText(buffer, "\r\n");
}

bool AppendBytes(ByteBuffer*& buffer, std::initializer_list<uint8_t> bytes) {
  return ByteBuffer::Append(buffer, bytes.begin(), static_cast<uint32_t>(bytes.size()));
}

// A record's string, at most `most` characters.
WString Bounded(const WCHAR* text, size_t most) {
  if (text == nullptr) return {};
  // Counting stops at the limit, so a field without a terminating 0 is not read beyond it.
  size_t n = 0;
  while (n < most && text[n] != 0) ++n;
  return WString(text, n);
}

// The recipient list's strings joined with one blank.
WString JoinedRecipients(const WCHAR* list) {
  WString joined;
  if (list == nullptr) return joined;
  size_t at = 0;
  // Each string ends with a 0 and an empty string ends the list: "A\0BC\0\0" is read at positions
  // 0 and 2, stops at 5 and gives "A BC". The limit covers a list that lacks its final 0.
  while (at < kFaxMostListChars && list[at] != 0) {
    size_t n = 0;
    while (at + n < kFaxMostListChars && list[at + n] != 0) ++n;
    if (!joined.empty()) joined += WCH(' ');
    joined.append(list + at, n);
    at += n + 1;
  }
  return joined;
}

// The height DrawTextW with DT_CALCRECT gives for the text on a screen DC.
int ScreenTextHeight(const WString& text, const RECT& box) {
  HDC screen = GetDC(nullptr);
  // DT_CALCRECT rewrites the rectangle it is given, so the measuring works on a copy and the
  // caller's box stays put.
  RECT rect = box;
  const int height =
      DrawTextW(screen, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &rect, DT_CALCRECT);
  ReleaseDC(nullptr, screen);
  return height;
}

// What the sheet is drawn with.
struct CoverCanvas {
  CGraphics& graphics;
  GDIInfo screen;
  const FaxJobRecord& record;
  IDataMgr* facade;
  LOGFONTW normal{};
  LOGFONTW bold{};
  int lineHeight = 0;
  // The layout area in screen pixels. Its top moves down after each drawn line, and Line sets its
  // bottom afresh each time.
  RECT box{};

  WString Label(UINT id) const {
    WString module, text;
    // The text's module is itself an option of the facade, so it is looked up first; if that fails
    // the label is empty.
    if (!facade->QueryResourceOption("String", module)) return text;
    facade->LoadResourceString(module, id, text);
    return text;
  }

  // Draws the text into the box as filled glyph outlines; the drawn
  // height, 0 when it failed.
  int SectionText(const WString& text, const LOGFONTW& font, UINT format) {
    // The transform is reset on every call, so the scale is applied once for each text and does
    // not build up from line to line.
    graphics.ResetTransform();
    const int32_t* res = graphics.GetOutputResolution();
    // Layout stays in screen pixels and only the transform knows the printer: at 600 dpi output
    // and a 96 dpi screen the factor is 6.25.
    const bool scaled = graphics.Scale(static_cast<float>(res[0]) / static_cast<float>(screen.dpiX),
                                       static_cast<float>(res[1]) / static_cast<float>(screen.dpiY));
    CFont gdiFont(font);
    CPath path;
    int height = 0;
    const bool recorded =
        path.AddText(text.c_str(), static_cast<int>(text.size()), gdiFont, box, format, &height);
    bool filled = true;
    // A path without points needs no fill and does not count as a failure here.
    if (path.PointCount() > 0) {
      CSolidBrush black(0);
      filled = graphics.FillPath(black, path);
    }
    return scaled && recorded && filled ? height : 0;
  }

  // One line: the box's bottom set, drawn, top moved; false when nothing
  // was drawn.
  bool Line(const WString& text, const LOGFONTW& font, UINT format, int boxHeight, int extra) {
    box.bottom = box.top + boxHeight;
    const int height = SectionText(text, font, format);
    // Height 0 is the failure signal of SectionText; the cursor then stays where it was.
    if (height == 0) return false;
    box.top += height + extra;
    return true;
  }

  // A section with nothing to print returns true, as false is kept for a failed drawing and would
  // stop the sections after it.
  bool Sender() {
    const FaxJobRecord& r = record;
    const WString line1 = Bounded(r.senderLine1, kFaxMostStringChars);
    const WString line2 = Bounded(r.senderLine2, kFaxMostStringChars);
    const WString line3 = Bounded(r.senderLine3, kFaxMostStringChars);
    const WString itemA = Bounded(r.senderItemA, kFaxMostStringChars);
    const WString itemB = Bounded(r.senderItemB, kFaxMostStringChars);
    if (r.senderWanted == 0 ||
        (line1.empty() && line2.empty() && line3.empty() && itemA.empty() && itemB.empty()))
      return true;
    if (!Line(Label(kFaxSenderTitle), bold, DT_WORDBREAK, lineHeight, 0)) return false;
    std::vector<WString> lines;
    for (const WString* line : {&line1, &line2, &line3}) {
      if (!line->empty()) lines.push_back(*line);
    }
    // The two labelled items get their prefix only when they have text, so no prefix stands alone
    // on the sheet.
    if (!itemA.empty()) lines.push_back(Label(kFaxSenderItemAPrefix) + itemA);
    if (!itemB.empty()) lines.push_back(Label(kFaxSenderItemBPrefix) + itemB);
    for (const WString& line : lines) {
      if (!Line(line, normal, DT_WORDBREAK, ScreenTextHeight(line, box), 0)) return false;
    }
    box.top += lineHeight / 2;
    return true;
  }

  bool Recipients() {
    const FaxJobRecord& r = record;
    const WString single = Bounded(r.singleRecipient, kFaxMostStringChars);
    const WString list = r.recipientKind == 1 ? JoinedRecipients(r.recipientList) : WString();
    // Kind 2 prints the single recipient and kind 1 the joined list; another kind, or an empty
    // text, skips the title as well.
    if (!((r.recipientKind == 2 && !single.empty()) || (r.recipientKind == 1 && !list.empty()))) return true;
    if (!Line(Label(kFaxRecipientTitle), bold, DT_WORDBREAK, lineHeight, 0)) return false;
    if (r.recipientKind == 2) return Line(single, normal, DT_WORDBREAK | DT_NOCLIP, lineHeight, lineHeight / 2);
    // The list may wrap within 25 line heights, but the cursor moves only by the height that was
    // drawn, plus half a line.
    return Line(list, normal, DT_WORDBREAK, 25 * lineHeight, lineHeight / 2);
  }

  bool Comment() {
    const WString comment = Bounded(record.comment, kFaxMostStringChars);
    if (comment.empty()) return true;
    if (!Line(Label(kFaxCommentTitle), bold, DT_WORDBREAK, lineHeight, 0)) return false;
    int boxHeight = 15 * lineHeight;
    // The box must end above a paper-dependent limit: at 96 dpi that is 1075 for A4 and 1008
    // otherwise. With a line height of 16 and the top at 900 on A4, the 240-pixel box would reach
    // 1140, so it is cut to 175.
    const int limit = static_cast<int>(std::trunc(screen.dpiY * (record.paper == 0 ? 11.2 : 10.5)));
    if (box.top + boxHeight > limit) boxHeight = limit - box.top;
    return Line(comment, normal, DT_WORDBREAK, boxHeight, 0);
  }

  // Sets fonts, line height and box before the sections, which all depend on them, and stops at
  // the first section that fails.
  bool Draw() {
    // 12 points at 96 dpi give -16; the minus sign asks GDI for character height instead of cell
    // height.
    normal.lfHeight = -MulDiv(12, screen.dpiX, 72);
    normal.lfWeight = FW_NORMAL;
    normal.lfCharSet = DEFAULT_CHARSET;
    const WString face = WSTR("MS Shell Dlg");
    // copy() adds no terminator; the zero-initialised LOGFONTW supplies it after the 12
    // characters.
    face.copy(reinterpret_cast<WCHAR*>(normal.lfFaceName), face.size());
    bold = normal;
    bold.lfWeight = FW_BOLD;
    lineHeight = ScreenTextHeight(WSTR(" "), RECT{0, 0, 0, 0});
    // At 96 dpi the box starts at 48, 144 and is 672 pixels wide.
    box.left = static_cast<LONG>(std::trunc(screen.dpiX * 0.5));
    box.top = static_cast<LONG>(std::trunc(screen.dpiY * 1.5));
    box.right = box.left + 7 * screen.dpiX;
    bool result = Sender();
    if (result) result = Recipients();
    if (result) result = Comment();
    return result;
  }
};

// Other paper codes give an empty name, on which GenerateOnDC stops with an empty buffer.
std::string PaperName(uint8_t paper) {
  if (paper == 0) return "A4";
  if (paper == 1) return "Letter";
  return {};
}

// The first two decimal values of "PaperDimension": width and height.
bool PaperSize(CDeviceModelMgr& manager, const std::string& paper, int32_t& width, int32_t& height) {
  std::vector<std::string> values;
  if (manager.GetOptionAttributeList("PaperSize", paper, "PaperDimension", values) != S_OK || values.size() < 2)
    return false;
  char* end = nullptr;
  const long w = std::strtol(values[0].c_str(), &end, 10);
  // strtol leaves end at the start when it finds no digits, which tells a missing number from a
  // real 0.
  if (end == values[0].c_str()) return false;
  const long h = std::strtol(values[1].c_str(), &end, 10);
  // The upper bound makes the casts to 32 bits lossless and also refuses the extreme values strtol
  // returns on overflow.
  if (end == values[1].c_str() || w <= 0 || h <= 0 || w > 10'000'000 || h > 10'000'000) return false;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return true;
}

}  // namespace

// Converts to points of 1/72 inch, rounded to nearest: 210000 gives 595 and 297000 gives 842.
int32_t CDFaxCoverSheetInjection_PS::Points(int32_t micrometres) {
  const float inches = static_cast<float>(micrometres) / 1000.0f / 25.4f;
  return static_cast<int32_t>(std::trunc(static_cast<double>(inches) * 72.0 + 0.5));
}

// Sets up a page whose origin is the top left corner, with y running down and one unit per device
// pixel. The translation moves the origin to the top edge, the negative scale flips y, and the
// last scale turns pixels into points, 0.12 at 600 dpi. The order matters, as each operator acts
// on the result of the one before.
bool CDFaxCoverSheetInjection_PS::Begin(const std::string&, int32_t widthUm, int32_t heightUm, int32_t resX,
                                        int32_t resY, ByteBuffer*& buffer) {
  // Both resolutions are divisors below.
  if (resX <= 0 || resY <= 0) return false;
  const int32_t height = Points(heightUm);
  // This text is not a format string, so both percent signs reach the output. The save is matched
  // by the restore in End.
  return AppendText(buffer, "%%DFax Cover Sheet\r\n") && AppendText(buffer, "save") &&
         AppendText(buffer, "\r\n") &&
         AppendLine(buffer, "<</PageSize [%d %d]>>setpagedevice", Points(widthUm), height) &&
         AppendLine(buffer, "0 %d translate", height) && AppendLine(buffer, "%.2f %.2f scale", 1.0, -1.0) &&
         AppendLine(buffer, "%.2f %.2f scale", 72.0 / resX, 72.0 / resY);
}

bool CDFaxCoverSheetInjection_PS::End(ByteBuffer*& buffer) {
  return AppendText(buffer, "showpage") && AppendText(buffer, "\r\n") && AppendText(buffer, "restore") &&
         AppendText(buffer, "\r\n");
}

// Goes by the paper's name alone; sizes and resolution are unused. An unknown name fails before
// any byte is appended.
bool CDFaxCoverSheetInjection_PCL::Begin(const std::string& paperName, int32_t, int32_t, int32_t, int32_t,
                                         ByteBuffer*& buffer) {
  // Orientation ePortraitOrientation, MediaSize, MediaSource eAutoSelect,
  // BeginPage, PushGS.
  uint8_t media = 0;
  if (paperName == "A4") {
    media = 0x02;
  } else if (paperName != "Letter") {
    return false;
  }
  return AppendBytes(buffer, {0xC0, 0x00, 0xF8, 0x28}) && AppendBytes(buffer, {0xC0, media, 0xF8, 0x25}) &&
         AppendBytes(buffer, {0xC0, 0x01, 0xF8, 0x26}) && AppendBytes(buffer, {0x43}) &&
         AppendBytes(buffer, {0x61});
}

// Closes in the reverse order of Begin: first the pushed graphics state, then the page.
bool CDFaxCoverSheetInjection_PCL::End(ByteBuffer*& buffer) {
  return AppendBytes(buffer, {0x60}) && AppendBytes(buffer, {0x44});
}

template <class TManager>
ByteBuffer* CFaxCoverSheetJobGenerator<TManager>::Generate(ByteBuffer*& out, IDataMgr* facade, HANDLE printer,
                                                           const FaxJobRecord* record, DEVMODEW* devmode) {
  out = nullptr;
  auto* manager = facade != nullptr ? dynamic_cast<TManager*>(facade->GetDeviceModelMgr()) : nullptr;
  PrinterInfoBuffer info;
  info.printer = printer;
  info.level = 2;
  // Missing input or a failed printer query yields an empty buffer, so the caller can read the
  // result without a special case.
  if (manager == nullptr || printer == nullptr || devmode == nullptr || record == nullptr ||
      !LoadPrinterInfo(info)) {
    ByteBuffer::Create(out);
    return out;
  }
  const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info.buffer.get());
  HDC printerDc = CreateDCW(reinterpret_cast<LPCWSTR>(WSTR("WINSPOOL")), printerInfo->pPrinterName, nullptr, devmode);
  // The memory DC takes over the printer's characteristics, so the printer DC can be deleted
  // straight away.
  HDC memoryDc = printerDc != nullptr ? CreateCompatibleDC(printerDc) : nullptr;
  if (printerDc != nullptr) DeleteDC(printerDc);
  if (memoryDc == nullptr) {
    ByteBuffer::Create(out);
    return out;
  }
  GenerateOnDC(out, facade, memoryDc, record, devmode);
  DeleteDC(memoryDc);
  return out;
}

template <class TManager>
ByteBuffer* CFaxCoverSheetJobGenerator<TManager>::GenerateOnDC(ByteBuffer*& out, IDataMgr* facade, HDC memoryDc,
                                                               const FaxJobRecord* record, DEVMODEW* devmode) {
  // The incoming pointer is overwritten without being freed, so the caller must not pass in a
  // buffer it still owns.
  out = nullptr;
  if (!ByteBuffer::Create(out)) return nullptr;
  auto* manager = facade != nullptr ? dynamic_cast<TManager*>(facade->GetDeviceModelMgr()) : nullptr;
  if (manager == nullptr || memoryDc == nullptr || record == nullptr || devmode == nullptr) return out;

  // The paper and the framing: a page without its size is not made.
  const std::string paperName = PaperName(record->paper);
  int32_t width = 0, height = 0;
  if (paperName.empty() || !PaperSize(*manager, paperName, width, height)) return out;
  std::string kind;
  std::unique_ptr<IDFaxCoverSheetInjection> injection;
  if (facade->GetOptionString("PDLKind", kind) == S_OK && kind == "PS") {
    injection = std::make_unique<CDFaxCoverSheetInjection_PS>();
  } else if (kind == "PCL") {
    injection = std::make_unique<CDFaxCoverSheetInjection_PCL>();
  } else {
    return out;
  }

  SetTextColor(memoryDc, 0);
  CPrintDC printDc(memoryDc, manager, devmode);
  CXSpooler spooler;
  // The drivers write into this buffer, so it has to exist before CGraphics is built on the DC.
  if (!ByteBuffer::Create(spooler.buffer)) return out;
  printDc.SetOutput(&spooler);
  // The page is put together here and copied to out only when complete, so a failure halfway sends
  // nothing.
  ByteBuffer* framing = nullptr;
  try {
    CGraphics graphics(printDc);
    // framing is still null at this point, so this return has nothing to free.
    if (!graphics.HasUsableOutput()) return out;
    const int32_t* res = graphics.GetOutputResolution();
    bool complete = ByteBuffer::Create(framing) &&
                    injection->Begin(paperName, width, height, res[0], res[1], framing);
    if (complete) {
      CoverCanvas canvas{graphics, *m_screen, *record, facade};
      // The result is not used: a section that fails ends the drawing, but the page goes out with
      // what was drawn before it.
      canvas.Draw();
      complete = ByteBuffer::Append(framing, spooler.buffer->data, spooler.buffer->used) && injection->End(framing);
    }
    if (complete) ByteBuffer::Append(out, framing->data, framing->used);
  } catch (const MiniGdiNotStarted&) {
    // Nothing is sent for a drawing that could not run.
  }
  // Reached after the catch as well, so the framing buffer is freed when the drawing throws.
  ByteBuffer::Free(framing);
  return out;
}

// The template's bodies are defined in this source file, so each manager type used elsewhere needs
// an instantiation here.
template class CFaxCoverSheetJobGenerator<CDeviceModelMgr>;

}  // namespace Qvpf
