#include "ui/settingsif/ddmadpt_outputpapersize_ps.h"

#include "framework/util/strutil.h"
#include "ui/settingsif/devicemodelmgrddm.h"

namespace Qvpf {

namespace {

constexpr WORD kPsOutputSizeId = 262;
constexpr int32_t kPsNoOutputSize = 267;
constexpr int32_t kPsUnknownOutputSize = 256;
constexpr const char* kPsSameAsPaperSize = "SameAsPaperSize";

}  // namespace

bool CDdmAdpt_OutputPaperSize_PS::BookletLayoutOn(DEVMODEW* devmode, DWORD devmodeSize) {
  // Booklet fitting is on by default, also while no booklet is printed: were
  // it read on its own, every code would go to the booklet sizes, which lack
  // most paper sizes, and the plain output size would never be written. A
  // model without the booklet switch keeps booklet fitting as it reads.
  std::string layout;
  return FAILED(ReadOption(devmode, devmodeSize, "BookletLayout", layout)) || layout == "On";
}

bool CDdmAdpt_OutputPaperSize_PS::OptionCode(const char* feature, const std::string& option, int32_t* code) {
  std::vector<std::string> entries;
  if (FAILED(Manager()->GetOptionAttributeList(feature, option, "*DdmMap:", entries)) || entries.empty())
    return false;
  *code = static_cast<int32_t>(ParseNumberAutoBase(entries.front()));
  return true;
}

HRESULT CDdmAdpt_OutputPaperSize_PS::GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t* value) {
  if (value == nullptr) return E_FAIL;
  *value = kPsNoOutputSize;
  std::string option;
  if (SUCCEEDED(ReadOption(devmode, devmodeSize, "BookletFitToNewPage", option)) && option == "On" &&
      BookletLayoutOn(devmode, devmodeSize) &&
      SUCCEEDED(ReadOption(devmode, devmodeSize, "BookletOutputPaperSize", option)) &&
      OptionCode("BookletOutputPaperSize", option, value))
    return S_OK;
  if (FAILED(ReadOption(devmode, devmodeSize, "FitToNewPage", option)) || option != "On") return S_OK;
  if (FAILED(ReadOption(devmode, devmodeSize, "OutputPaperSize", option)) || option == kPsSameAsPaperSize)
    return S_OK;
  // The plain output sizes share their names with the paper sizes, which
  // carry the codes.
  if (!OptionCode("PaperSize", option, value)) *value = kPsUnknownOutputSize;
  return S_OK;
}

HRESULT CDdmAdpt_OutputPaperSize_PS::WriteByCode(DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                                 int32_t code, bool fitPlain) {
  std::vector<std::string> options;
  const HRESULT listed = Manager()->GetOptionNames(feature, options, 0);
  if (FAILED(listed)) return listed;
  for (const std::string& option : options) {
    // "SameAsPaperSize" answers every attribute with the current paper
    // size's, its code too: taken for the size of that code, it would undo
    // an output size equal to the paper size. Its own code is 267.
    if (option == kPsSameAsPaperSize) continue;
    int32_t optionCode = 0;
    if (!OptionCode(feature, option, &optionCode) || optionCode != code) continue;
    if (fitPlain) Manager()->SetOptionInDevmode(devmode, devmodeSize, "FitToNewPage", "On");
    return Manager()->SetOptionInDevmode(devmode, devmodeSize, feature, option.c_str());
  }
  // No size carries the code: nothing is written, whatever the order of
  // the options and whichever of them had a code.
  return S_OK;
}

HRESULT CDdmAdpt_OutputPaperSize_PS::SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD, int32_t value) {
  std::string booklet;
  const HRESULT read = ReadOption(devmode, devmodeSize, "BookletFitToNewPage", booklet);
  if (FAILED(read)) return read;
  const bool bookletFitting = booklet != "Off" && BookletLayoutOn(devmode, devmodeSize);
  if (value == kPsNoOutputSize) {
    if (bookletFitting) return Manager()->SetOptionInDevmode(devmode, devmodeSize, "BookletFitToNewPage", "Off");
    // A model whose output size switches fitting on by itself would undo
    // fitting off while an output size stays chosen; "SameAsPaperSize" is no
    // output size (a model without it keeps its option).
    Manager()->SetOptionInDevmode(devmode, devmodeSize, "OutputPaperSize", kPsSameAsPaperSize);
    return Manager()->SetOptionInDevmode(devmode, devmodeSize, "FitToNewPage", "Off");
  }
  if (bookletFitting) return WriteByCode(devmode, devmodeSize, "BookletOutputPaperSize", value, false);
  return WriteByCode(devmode, devmodeSize, "OutputPaperSize", value, true);
}

void CDdmAdpt_OutputPaperSize_PS::GetFeatureIds(std::vector<uint16_t>& ids) { ids.push_back(kPsOutputSizeId); }

bool CDdmAdpt_OutputPaperSize_PS::EnumValues(WORD, std::vector<int32_t>& values) {
  std::vector<std::string> options;
  if (FAILED(Manager()->GetOptionNames("OutputPaperSize", options, 0))) return true;
  for (const std::string& option : options) {
    int32_t code = 0;
    if (option != kPsSameAsPaperSize && OptionCode("PaperSize", option, &code)) values.push_back(code);
  }
  return true;
}

}  // namespace Qvpf
