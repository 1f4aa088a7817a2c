/*
 * Computes default options from the printer's pre-configuration and the user's locale settings.
 * Each attribute override lets other attributes go to the base class, fills its own m_default
 * while that is empty, and hands out a pointer into it through a shared helper. The kept text is
 * not recomputed, so a later change of locale or configuration does not show in an object that has
 * already answered. The paper features share one base class and differ by a flag.
 */
#include "framework/feature/derived/regionaldefaults.h"
#include "platform/wstring.h"

#include <cstring>

#include "framework/description/preconfig.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/paper/paperinfo.h"
#include "framework/util/strutil.h"
#include "framework/feature/featurenames.h"

namespace Qvpf {

namespace {


bool IsDefaultOption(const char* attribute) {
  return attribute != nullptr && std::strcmp(attribute, kDefaultOption) == 0;
}

// Returns a pointer into `text` without copying it, so the string must outlive the caller's use
// and stay unchanged meanwhile. The callers pass their m_default member for this reason, never a
// local. The size counts the terminator: "Inches" gives 7.
HRESULT AnswerText(const std::string& text, DWORD* type, const BYTE** data, DWORD* size) {
  if (type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
  *type = kAttributeAscii;
  *data = reinterpret_cast<const BYTE*>(text.c_str());
  *size = static_cast<DWORD>(text.size() + 1);
  return S_OK;
}

// The pre-configured default of `feature`, else its enforced option, both
// read afresh from the printer's configuration file; false when neither
// is set.
bool PreConfiguredOption(IDeviceModelMgr* manager, const std::string& feature, std::string& option) {
  if (manager == nullptr) return false;
  CPreConfigInfo preConfig(manager->GetPrinterHandle(), nullptr);
  // The order sets the priority: the enforced option is looked up only when no default is found.
  return preConfig.GetDefaultOption(feature, option) || preConfig.GetEnforcedOption(feature, option);
}

}  // namespace

// Goes through text because the locale call delivers the number as digits. `country` is written
// only on success, so a caller's initial value survives a failure.
bool GetUserCountryCode(int32_t& country) {
  WCHAR text[16] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) <= 0) return false;
  text[15] = WCH('\0');
  DWORD code = 0;
  // The parse result is unsigned; the upper bound keeps the cast to int32_t from turning a large
  // number negative.
  if (!ParseUnsigned(WideToUtf8(text).c_str(), code) || code > 0x7FFFFFFFu) return false;
  country = static_cast<int32_t>(code);
  return true;
}

// ---------------------------------------------------------------------------
// TTOption / TrueTypeFont

CFeature_TrueTypeFont::CFeature_TrueTypeFont(CDeviceModelContainer* models, const char* name,
                                             IDeviceModelMgr* manager, const NodeHandle& node,
                                             BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {}

CFeature_TrueTypeFont::~CFeature_TrueTypeFont() = default;

// The same country decision is expressed in two vocabularies, chosen by the feature's name.
// Example: country 7 gives "Bitmap" for "TTOption" and "UseTrueTypeFont" for another name; country
// 49 gives "SubDev" and "UseTrueTypeFontReplacePrinterFont". A null name is treated as not
// "TTOption".
std::string CFeature_TrueTypeFont::GetLocaleDefaultOption() {
  const bool ttOption = m_name != nullptr && std::strcmp(m_name, "TTOption") == 0;
  int32_t country = 0;
  // The && means that an unreadable country is never compared and falls to the substituting
  // options.
  const bool download = GetUserCountryCode(country) && (country == 7 || country == 30 || country == 359);
  if (download) return ttOption ? "Bitmap" : "UseTrueTypeFont";
  return ttOption ? "SubDev" : "UseTrueTypeFontReplacePrinterFont";
}

HRESULT CFeature_TrueTypeFont::GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data,
                                                DWORD* size) {
  if (!IsDefaultOption(attribute)) return CFeature_PlugIn::GetAttributeImpl(attribute, type, data, size);
  std::string pdl;
  // This test comes before the cached text is used, so m_default is handed out only under "PCL".
  // It survives a switch to another language and serves again after switching back.
  if (Manager() == nullptr || Manager()->GetOptionString("PDLKind", pdl) != S_OK || pdl != "PCL")
    return CFeature_PlugIn::GetAttributeImpl(attribute, type, data, size);
  if (m_default.empty()) {
    // Both features follow the configuration's "TrueTypeFont".
    if (!PreConfiguredOption(Manager(), "TrueTypeFont", m_default) || m_default.empty())
      m_default = GetLocaleDefaultOption();
  }
  return AnswerText(m_default, type, data, size);
}

// ---------------------------------------------------------------------------
// Units

CFeature_Units::CFeature_Units(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                               const NodeHandle& node, BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {}

CFeature_Units::~CFeature_Units() = default;

// The measurement system is read once; any answer other than the metric one, a failed call
// included, gives "Inches".
HRESULT CFeature_Units::GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) {
  if (!IsDefaultOption(attribute)) return CFeature_PlugIn::GetAttributeImpl(attribute, type, data, size);
  if (m_default.empty()) {
    // Room for one digit and the terminator. LOCALE_IMEASURE is "0" for metric and "1" for the
    // U.S. system.
    WCHAR measure[2] = {};
    const bool metric = GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 2) > 0 &&
                        measure[0] == WCH('0') && measure[1] == WCH('\0');
    m_default = metric ? "Millimeter" : "Inches";
  }
  return AnswerText(m_default, type, data, size);
}

// ---------------------------------------------------------------------------
// RegionalPaperSetting / SwitchPaperSize

CFeature_RegionalPaperDefault::CFeature_RegionalPaperDefault(CDeviceModelContainer* models, const char* name,
                                                             IDeviceModelMgr* manager, const NodeHandle& node,
                                                             BYTE needOptionUpdate, bool switchPaperSize)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate), m_switchPaperSize(switchPaperSize) {}

CFeature_RegionalPaperDefault::~CFeature_RegionalPaperDefault() = default;

// Works through its sources in order and stops at the first text that is not empty. The last step
// is a fixed word, so m_default is filled after the first question and the lookups are not
// repeated.
HRESULT CFeature_RegionalPaperDefault::GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data,
                                                        DWORD* size) {
  if (!IsDefaultOption(attribute)) return CFeature_PlugIn::GetAttributeImpl(attribute, type, data, size);
  if (m_default.empty()) {
    // The configuration is searched under the feature's own name, unlike the font features, which
    // share one entry. An entry that is found but empty counts as not set.
    if (!PreConfiguredOption(Manager(), m_name != nullptr ? m_name : "", m_default) || m_default.empty()) {
      const RegionalPaperEntry* row = FindRegionalPaperEntry();
      // The flag picks the column of the row. A missing row and a null or empty column end the
      // same way: with m_switchPaperSize set the answer is "Taiwan", otherwise "Legal13".
      const char* regional = row != nullptr ? (m_switchPaperSize ? row->switchPaperSize : row->regionalPaperSetting)
                                            : nullptr;
      if (regional != nullptr && *regional != '\0')
        m_default = regional;
      else
        m_default = m_switchPaperSize ? "Taiwan" : "Legal13";
    }
  }
  return AnswerText(m_default, type, data, size);
}

// This class and the next add nothing but the flag they pass: false reads the regionalPaperSetting
// column, true the switchPaperSize column.
CFeature_RegionalPaperSetting::CFeature_RegionalPaperSetting(CDeviceModelContainer* models, const char* name,
                                                             IDeviceModelMgr* manager, const NodeHandle& node,
                                                             BYTE needOptionUpdate)
    : CFeature_RegionalPaperDefault(models, name, manager, node, needOptionUpdate, false) {}

CFeature_SwitchPaperSize::CFeature_SwitchPaperSize(CDeviceModelContainer* models, const char* name,
                                                   IDeviceModelMgr* manager, const NodeHandle& node,
                                                   BYTE needOptionUpdate)
    : CFeature_RegionalPaperDefault(models, name, manager, node, needOptionUpdate, true) {}

}  // namespace Qvpf
