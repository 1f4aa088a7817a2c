// The output paper size of PostScript models (identifier 262): the size to
// which pages are fitted, as the paper-size code of the description's
// "*DdmMap:" entries, with booklet fitting taking precedence while a booklet
// is printed. 267 means no output size (fitting off); 256 an output size
// without a code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

class CDdmAdpt_OutputPaperSize_PS : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;

  // Never fails: what cannot be read reads 267 (or 256, see above).
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  // 267 switches fitting off (the plain output size, too, becomes the
  // paper's); another code selects the first output size,
  // in list order, whose own "*DdmMap:" carries it and switches fitting on.
  // A code that no size carries writes nothing and answers S_OK.
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  // The codes of the plain output sizes, 267 left out.
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;

 private:
  // Whether booklet fitting applies: the booklet layout is on, or the model
  // has no booklet layout to read.
  bool BookletLayoutOn(DEVMODEW* devmode, DWORD devmodeSize);
  // The first "*DdmMap:" entry of the option, parsed; false when the
  // lookup fails or gives no entry.
  bool OptionCode(const char* feature, const std::string& option, int32_t* code);
  // Writes the first option of `feature` whose code is `code`: the listing's
  // failure, S_OK when no option matches, or the write's result.
  HRESULT WriteByCode(DEVMODEW* devmode, DWORD devmodeSize, const char* feature, int32_t code, bool fitPlain);
};

}  // namespace Qvpf
