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
  ReadOption(dataMgr, "MultipleUp", multipleUp);
  return multipleUp != "None" || HasCurrentOption(dataMgr, "PageLayout", "Booklet");
}

std::u16string String(IDataMgr* dataMgr, uint32_t id) {
  std::u16string text;
  if (!dataMgr->LoadDescriptionString(id, text)) text.clear();
  return text;
}

std::u16string ShortOptionName(IDataMgr* dataMgr, const char* feature, const std::string& option) {
  std::u16string name;
  if (!dataMgr->GetOptionDisplayNameString(feature, option, name)) name.clear();
  return ShortPaperName(name);
}

std::u16string Decimal(int32_t value) { return Utf8ToWide(std::to_string(value)); }

}  // namespace

std::u16string ShortPaperName(const std::u16string& name) {
  const size_t bracket = name.find(u'(');
  if (bracket == std::u16string::npos) return name;
  std::u16string cut = name.substr(0, bracket);
  const size_t last = cut.find_last_not_of(u" \t");
  cut.erase(last == std::u16string::npos ? 0 : last + 1);
  return cut;
}

std::u16string FormatZoomNumber(const std::u16string& format, int32_t value) {
  std::u16string text;
  bool substituted = false;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == u'%' && i + 1 < format.size()) {
      if (format[i + 1] == u'%') {
        text += u'%';
        ++i;
        continue;
      }
      if (format[i + 1] == u'd' && !substituted) {
        text += Decimal(value);
        substituted = true;
        ++i;
        continue;
      }
    }
    text += format[i];
  }
  if (text.size() > kZoomNumberLength) text.resize(kZoomNumberLength);
  return text;
}

bool ComposeZoomText(IDataMgr* dataMgr, std::u16string& text) {
  text.clear();
  if (PagesCombined(dataMgr)) {
    text = String(dataMgr, kZoomCombinedPagesString);
    return true;
  }
  std::string input, output;
  if (!ReadOption(dataMgr, "PaperSize", input)) return false;
  const char* outputFeature = HasCurrentOption(dataMgr, "FitToNewPage", "On") ? "OutputPaperSize" : "PaperSize";
  if (!ReadOption(dataMgr, outputFeature, output)) return false;
  const int32_t percent = GetFitScalePercent(dataMgr->GetDeviceModelMgr(), input, output);
  text = FormatZoomNumber(u"%d%%", percent);
  return true;
}

bool ComposeZoomTextQDN(IDataMgr* dataMgr, std::u16string& text) {
  text.clear();
  std::string input, output;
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
    if (FAILED(dataMgr->GetOptionInt("SpecifyZoomValue", zoom))) return false;
  } else {
    zoom = GetFitScalePercent(dataMgr->GetDeviceModelMgr(), input, output);
  }
  text += FormatZoomNumber(String(dataMgr, kZoomPercentString), zoom);
  return true;
}

bool GetAppZoomFitText(IDataMgr* dataMgr, std::u16string& text) {
  text.clear();
  std::string input, output;
  if (!ReadOption(dataMgr, "PaperSize", input)) return false;
  std::string outputChoice;
  if (!ReadOption(dataMgr, "OutputPaperSize", outputChoice)) return false;
  output = outputChoice == "SameAsPaperSize" ? input : outputChoice;
  text = Decimal(GetFitScalePercent(dataMgr->GetDeviceModelMgr(), input, output));
  return true;
}

}  // namespace Qvpf
