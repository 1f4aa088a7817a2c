/*
 * Supplies the paper sizes, form names and imageable areas of the PostScript variant by asking the
 * core model for attributes of the core option that a plug-in option maps to. AskCore is the
 * common path for these; the hardware margins go through the plug-in's own attribute lookup
 * instead. Areas are kept as left, lower edge, right and upper edge, with the lower and upper
 * edges measured from the top of the sheet. The sheet size must be in place before an area is
 * computed, because edges are derived from it. The area methods assign their results only after
 * the derived edges are known to fit.
 */
#include "framework/feature/paper/papersize_ps.h"

#include <string>

#include "framework/model/devicemodel.h"
#include "framework/paper/formdbaccess.h"
#include "framework/feature/featurenames.h"

namespace Qvpf {

namespace {


// A 64-bit edge as a 32-bit one, or false.
bool Edge(int64_t value, int32_t& out) { return FitsInt32(value, out); }

}  // namespace

CFeature_PaperSize_PS::CFeature_PaperSize_PS(CDeviceModelContainer* models, const char* name,
                                             IDeviceModelMgr* manager, const NodeHandle& node, BYTE needOptionUpdate)
    : CFeature_PaperSize(models, name, manager, node, needOptionUpdate) {}

CFeature_PaperSize_PS::~CFeature_PaperSize_PS() = default;

std::string CFeature_PaperSize_PS::CoreOptionOf(const std::string& option) {
  std::string core;
  MapToCoreOption(option, core);  // the option itself when it has no mapping
  return core;
}

HRESULT CFeature_PaperSize_PS::AskCore(const std::string& option, const char* attribute, DWORD* type,
                                       const BYTE** data, DWORD* size) {
  CDeviceModel* core = Model(kModelCore);
  if (core == nullptr) return E_FAIL;
  // Callers decode the returned bytes at once by type and size and keep no pointer to them.
  return core->GetOptionAttribute(GetCoreKeyword().c_str(), option.c_str(), attribute, type, data, size);
}

HRESULT CFeature_PaperSize_PS::SetCustomSizeInDevmode(DEVMODEW* devmode, DWORD devmodeSize, int32_t width,
                                                      int32_t length, DWORD* result) {
  CDeviceModel* core = Model(kModelCore);
  if (core == nullptr) return E_FAIL;
  // A sheet of 210000 x 297000 thousandths of a millimetre gives "595 842 0 0 ShortEdge". The
  // string must outlive the call below, since the second pair only points into it.
  const std::string text = std::to_string(LengthToPoints(width, 1000, true)) + " " +
                           std::to_string(LengthToPoints(length, 1000, true)) + " 0 0 ShortEdge";
  const PRINT_FEATURE_OPTION pairs[2] = {{"PageSize", "CustomPageSize"}, {"%CustomPageSize", text.c_str()}};
  DWORD written = 0;
  DWORD scratch = 0;
  return core->SetOptionsInDevmode(devmode, devmodeSize, TRUE, pairs, 2, &written,
                                   result != nullptr ? result : &scratch);
}

HRESULT CFeature_PaperSize_PS::GetOptionPaperDimension(const std::string& option, int32_t& width, int32_t& length) {
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (AskCore(CoreOptionOf(option), "PaperDimension", &type, &data, &size) != S_OK) return E_FAIL;
  int32_t values[2] = {};
  // Zero or negative edges count as failure, and the outputs then keep their old values.
  if (!AttributeNumbers(type, data, size, values, 2) || values[0] <= 0 || values[1] <= 0) return E_FAIL;
  width = values[0];
  length = values[1];
  return S_OK;
}

bool CFeature_PaperSize_PS::GetOptionFormName(const std::string& option, WString& name) {
  std::string core;
  // An option without a mapping asks for no core option at all.
  if (!MapToCoreOption(option, core)) core.clear();
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (AskCore(core, "DisplayName", &type, &data, &size) != S_OK || data == nullptr) return false;
  // The name may be empty even though the method returns true, so FindSpoolerForm tests for that
  // itself.
  name = AttributeWideText(type, data, size);
  return true;
}

DWORD CFeature_PaperSize_PS::FindSpoolerForm(const std::string& option, const CSpoolerFormList& forms) {
  // The count doubles as the not-found answer, as valid indexes end one below it. Among forms of
  // the same name the first wins.
  const DWORD count = forms.Count();
  WString name;
  if (!GetOptionFormName(option, name) || name.empty()) return count;
  for (DWORD i = 0; i < count; ++i) {
    const FORM_INFO_1W* form = forms.AtIndex(i);
    if (form != nullptr && CSpoolerFormList::NameOf(*form) == name) return i;
  }
  return count;
}

bool CFeature_PaperSize_PS::LoadFixedImageableArea(FormRecord& record) {
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (AskCore(CoreOptionOf(record.optionName), "ImageableArea", &type, &data, &size) != S_OK) return false;
  // The core measures PostScript coordinates from the lower left corner:
  // left, upper edge, right, lower edge. The record measures both edges
  // from the top of the sheet, so each is taken from the sheet's length and
  // the top and bottom margins keep their sides.
  int32_t area[4] = {};
  if (!AttributeNumbers(type, data, size, area, 4)) return false;
  // With a height of 297000 and core values 4000, 291000, 206000, 5000, the lower edge is 297000 -
  // 5000 = 292000 and the upper edge 297000 - 291000 = 6000.
  int32_t lower = 0;
  int32_t upper = 0;
  if (!Edge(int64_t{record.height} - area[3], lower) || !Edge(int64_t{record.height} - area[1], upper)) return false;
  record.imageableLeft = area[0];
  record.imageableBottom = lower;
  record.imageableRight = area[2];
  record.imageableTop = upper;
  return true;
}

bool CFeature_PaperSize_PS::ReadHardwareMargins(int32_t (&margins)[4]) {
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  // The description's entry when it has one, else the core's through the
  // keyword map.
  if (CFeature_PlugIn::GetOptionAttribute(kSpecifySize, "HWMargins", &type, &data, &size) != S_OK) return false;
  return AttributeNumbers(type, data, size, margins, 4);
}

bool CFeature_PaperSize_PS::ComputeCustomImageableArea() {
  int32_t margins[4] = {};  // left, top, right, bottom
  if (!ReadHardwareMargins(margins)) return false;
  int32_t area[4] = {};
  // Right and bottom margins are distances from the far edges, so they are subtracted from the
  // sheet: 100000 x 150000 with margins 4000, 5000, 4000, 6000 gives 4000, 144000, 96000, 5000.
  if (!Edge(margins[0], area[0]) || !Edge(int64_t{m_customLength} - margins[3], area[1]) ||
      !Edge(int64_t{m_customWidth} - margins[2], area[2]) || !Edge(margins[1], area[3]))
    return false;
  for (int i = 0; i < 4; ++i) m_customArea[i] = area[i];
  return true;
}

bool CFeature_PaperSize_PS::ApplyUserFormMargins(FormRecord& record) {
  int32_t margins[4] = {};  // left, top, right, bottom
  // Without hardware margins the record keeps the area it came with.
  if (!ReadHardwareMargins(margins)) return false;
  int32_t lower = 0;
  int32_t right = 0;
  if (!Edge(int64_t{record.height} - margins[3], lower) || !Edge(int64_t{record.width} - margins[2], right))
    return false;
  record.imageableLeft = margins[0];
  record.imageableBottom = lower;
  record.imageableRight = right;
  record.imageableTop = margins[1];
  return true;
}

// The largest value a signed 16-bit field such as dmPaperSize can hold.
int32_t CFeature_PaperSize_PS::GetCustomPaperId() { return 32767; }

}  // namespace Qvpf
