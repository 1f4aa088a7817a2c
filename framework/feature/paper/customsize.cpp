/*
 * Answers the lower and upper limit of a custom paper side as text, and sets the custom paper
 * again after a side has changed. A limit query first picks its source by core kind and
 * description version, then lets one of two loaders fill the member strings, and finally hands out
 * a pointer into one of them. Both loaders write only to a string that is still empty, so the
 * first value found for a limit stays.
 */
#include "framework/feature/paper/customsize.h"

#include <cstring>

#include "framework/feature/paper/paperfeatureutil.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/model/devicemodel.h"
#include "framework/model/devicemodelcontainer.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

constexpr char kMaxValue[] = "*MaxValue:";
constexpr char kMinValue[] = "*MinValue:";
// One CUSTOMSIZEPARAM: order, minimum, maximum.
constexpr size_t kParamSize = 3 * sizeof(LONG);


// A version text "<digits>[.<digits>]" as a number; false without digits.
bool ParseVersion(const std::string& text, double& version) {
  // Leading blanks and quotes are skipped and text after the number is ignored: "1.25 beta" gives
  // 1.25 and ".5" gives 0.5. Without a digit `version` keeps its old value.
  size_t pos = 0;
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '"')) ++pos;
  double value = 0;
  bool digits = false;
  for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
    value = value * 10 + (text[pos] - '0');
    digits = true;
  }
  if (pos < text.size() && text[pos] == '.') {
    double scale = 0.1;
    for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
      value += (text[pos] - '0') * scale;
      scale /= 10;
      digits = true;
    }
  }
  if (!digits) return false;
  version = value;
  return true;
}

}  // namespace

CFeature_CustomSize::CFeature_CustomSize(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                                         const NodeHandle& node, BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {}

CFeature_CustomSize::~CFeature_CustomSize() = default;

HRESULT CFeature_CustomSize::SetOptionImpl(const char* option, DWORD* result) {
  const HRESULT hr = CFeature_PlugIn::SetOptionImpl(option, result);
  IDeviceModelMgr* manager = Manager();
  std::string paper;
  // The side must be stored before the paper is set again. The result of that second step is
  // dropped: the caller learns only how the change of the side itself went.
  if (hr == S_OK && manager != nullptr && manager->GetOptionString("PaperSize", paper) == S_OK &&
      paper == "SpecifySize")
    manager->SetOptionString("PaperSize", "SpecifySize");
  return hr;
}

HRESULT CFeature_CustomSize::LoadCustomLimitsFromDescription() {
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  // The qualified call goes past this class's own GetAttributeImpl, which would lead back into
  // this loader. A limit found alone is kept although the call fails.
  if (m_maximum.empty() && CFeature_PlugIn::GetAttributeImpl(kMaxValue, &type, &data, &size) == S_OK)
    m_maximum = AttributeText(type, data, size);
  if (m_minimum.empty() && CFeature_PlugIn::GetAttributeImpl(kMinValue, &type, &data, &size) == S_OK)
    m_minimum = AttributeText(type, data, size);
  return m_maximum.empty() || m_minimum.empty() ? E_FAIL : S_OK;
}

HRESULT CFeature_CustomSize::LoadCustomLimitsFromCore() {
  CDeviceModel* core = Model(kModelCore);
  if (core == nullptr) return E_FAIL;
  // The position of the side in the core's parameter array: width first, length second.
  size_t entry = 0;
  if (SameText(m_name, "CustomPageWidth"))
    entry = 0;
  else if (SameText(m_name, "CustomPageLength"))
    entry = 1;
  else
    return E_FAIL;
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  // The block must reach to the end of the wanted entry: with a 4-byte LONG, 12 bytes for the
  // width and 24 for the length.
  if (core->GetOptionAttribute("PageSize", "CustomPageSize", "ParamCustomPageSize", &type, &data, &size) != S_OK ||
      data == nullptr || size < (entry + 1) * kParamSize)
    return E_FAIL;
  LONG minimum = 0;
  LONG maximum = 0;
  std::memcpy(&minimum, data + entry * kParamSize + sizeof(LONG), sizeof(LONG));
  std::memcpy(&maximum, data + entry * kParamSize + 2 * sizeof(LONG), sizeof(LONG));
  // Thousandths of a millimetre to tenths.
  if (m_minimum.empty()) m_minimum = IntToString(minimum / 100);
  // Integer division drops the remainder: 215900 becomes "2159" and 90050 becomes "900".
  if (m_maximum.empty()) m_maximum = IntToString(maximum / 100);
  return S_OK;
}

HRESULT CFeature_CustomSize::GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) {
  const bool maximum = SameText(attribute, kMaxValue);
  if (!maximum && !SameText(attribute, kMinValue)) return CFeature_PlugIn::GetAttributeImpl(attribute, type, data, size);
  if (type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;

  HRESULT hr = E_FAIL;
  if (Models() != nullptr && Models()->IsUnidrvCore()) {
    hr = LoadCustomLimitsFromDescription();
  } else {
    // Descriptions from version 1.2 on carry limits of their own; older ones
    // take the core's.
    std::string text;
    double version = 0;
    // An unreadable version counts as an old one. The small tolerance absorbs rounding in the
    // parsed fraction: "1.2" and "1.3" use the description, while "1.1" leaves a difference of
    // about 0.1 and uses the core.
    if (Manager() == nullptr || Manager()->GetGlobalAttributeString("*KWLSpecVersion:", text) != S_OK ||
        !ParseVersion(text, version))
      hr = LoadCustomLimitsFromCore();
    else if (1.2 - version < 0.0005)
      hr = LoadCustomLimitsFromDescription();
    else
      hr = LoadCustomLimitsFromCore();
  }
  if (hr != S_OK) return hr;
  // The pointer handed out stays valid because a filled limit is not assigned again.
  const std::string& text = maximum ? m_maximum : m_minimum;
  *type = kAttributeAscii;
  *data = reinterpret_cast<const BYTE*>(text.c_str());
  *size = static_cast<DWORD>(text.size() + 1);
  return S_OK;
}

}  // namespace Qvpf
