/*
 * Turns paper and zoom options into display text. The composers clear the text first and then
 * append piece by piece, so a failed read returns false with the pieces so far. Percentages come
 * from GetFitScalePercent and, in the two composers, pass through FormatZoomNumber. Combined pages
 * replace the percentage in both composers, while GetAppZoomFitText does not look at them.
 */
#include "ui/tabs/zoom/zoomtext.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/paper/paperinfo.h"
#include "framework/util/strutil.h"
#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {
namespace {

bool ReadOption(IDataMgr* dataMgr, const char* feature, std::string& option) {
  option.clear();
  if (SUCCEEDED(dataMgr->GetOptionString(feature, option))) return true;
  option.clear();
  return false;
}

bool PagesCombined(IDataMgr* dataMgr) {
  std::string multipleUp;
  // The answer is ignored: a failed read leaves an empty string, which differs from "None" and so
  // counts as combined.
  ReadOption(dataMgr, "MultipleUp", multipleUp);
  return multipleUp != "None" || HasCurrentOption(dataMgr, "PageLayout", "Booklet");
}

WString String(IDataMgr* dataMgr, uint32_t id) {
  WString text;
  if (!dataMgr->LoadDescriptionString(id, text)) text.clear();
  return text;
}

WString ShortOptionName(IDataMgr* dataMgr, const char* feature, const std::string& option) {
  WString name;
  if (!dataMgr->GetOptionDisplayNameString(feature, option, name)) name.clear();
  return ShortPaperName(name);
}

WString Decimal(int32_t value) { return Utf8ToWide(std::to_string(value)); }

}  // namespace

WString ShortPaperName(const WString& name) {
  const size_t bracket = name.find(WCH('('));
  if (bracket == WString::npos) return name;
  WString cut = name.substr(0, bracket);
  const size_t last = cut.find_last_not_of(WSTR(" \t"));
  // For "A4 (210 x 297)" the cut is "A4 " and last is 1, so erase(2) leaves "A4". With nothing but
  // blanks before the bracket last is npos and the result is empty.
  cut.erase(last == WString::npos ? 0 : last + 1);
  return cut;
}

WString FormatZoomNumber(const WString& format, int32_t value) {
  WString text;
  bool substituted = false;
  // One pass over the format, so inserted digits are never read as a conversion. "%d%%" with 71
  // gives "71%"; a second "%d", a "%s" or a "%" at the very end drops to the plain copy below.
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == WCH('%') && i + 1 < format.size()) {
      if (format[i + 1] == WCH('%')) {
        text += WCH('%');
        ++i;
        continue;
      }
      if (format[i + 1] == WCH('d') && !substituted) {
        text += Decimal(value);
        substituted = true;
        ++i;
        continue;
      }
    }
    text += format[i];
  }
  // The cut comes after the substitution, so the words around the number count towards the limit
  // too.
  if (text.size() > kZoomNumberLength) text.resize(kZoomNumberLength);
  return text;
}

bool ComposeZoomText(IDataMgr* dataMgr, WString& text) {
  text.clear();
  // Tested before the papers are read, so combined pages get their text even when a paper size is
  // unreadable.
  if (PagesCombined(dataMgr)) {
    text = String(dataMgr, kZoomCombinedPagesString);
    return true;
  }
  std::string input, output;
  if (!ReadOption(dataMgr, "PaperSize", input)) return false;
  // Unless "FitToNewPage" is "On", the output paper is the input paper, whatever "OutputPaperSize"
  // holds.
  const char* outputFeature = HasCurrentOption(dataMgr, "FitToNewPage", "On") ? "OutputPaperSize" : "PaperSize";
  if (!ReadOption(dataMgr, outputFeature, output)) return false;
  const int32_t percent = GetFitScalePercent(dataMgr->GetDeviceModelMgr(), input, output);
  text = FormatZoomNumber(WSTR("%d%%"), percent);
  return true;
}

bool ComposeZoomTextQDN(IDataMgr* dataMgr, WString& text) {
  text.clear();
  std::string input, output;
  // Both papers are read before anything is composed, so a failure here leaves the text empty.
  if (!ReadOption(dataMgr, "PaperSize", input) || !ReadOption(dataMgr, "OutputPaperSize", output)) return false;
  text = ShortOptionName(dataMgr, "PaperSize", input);
  if (output != "SameAsPaperSize")
    text += String(dataMgr, kZoomPaperJoinString) + ShortOptionName(dataMgr, "OutputPaperSize", output);
  if (PagesCombined(dataMgr)) {
    text += String(dataMgr, kZoomCombinedPagesString);
    return true;
  }
  int32_t zoom = 0;
  if (HasCurrentOption(dataMgr, "ApplicationZoom", "On")) {
    // A failure at this point leaves the paper names in the text, without a zoom.
    if (FAILED(dataMgr->GetOptionInt("SpecifyZoomValue", zoom))) return false;
  } else {
    zoom = GetFitScalePercent(dataMgr->GetDeviceModelMgr(), input, output);
  }
  text += FormatZoomNumber(String(dataMgr, kZoomPercentString), zoom);
  return true;
}

bool GetAppZoomFitText(IDataMgr* dataMgr, WString& text) {
  text.clear();
  std::string input, output;
  if (!ReadOption(dataMgr, "PaperSize", input)) return false;
  std::string outputChoice;
  if (!ReadOption(dataMgr, "OutputPaperSize", outputChoice)) return false;
  // "SameAsPaperSize" is replaced by the input paper's name, so both arguments below name a paper.
  output = outputChoice == "SameAsPaperSize" ? input : outputChoice;
  text = Decimal(GetFitScalePercent(dataMgr->GetDeviceModelMgr(), input, output));
  return true;
}

}  // namespace Qvpf
