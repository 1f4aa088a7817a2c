// The PostScript core's font substitution: the core keeps the table; the
// device fonts are those the printer's information context reports.
#include <algorithm>
#include <list>

#include "framework/util/spoolerinfo.h"
#include "platform/wstring.h"
#include "ui/dialogs/fontsubstitute.h"

namespace Qvpf {
namespace {

constexpr DWORD kPrinterPropertyKind = 2;
constexpr DWORD kPsOpenTypeFont = 0x20000;  // NTM_PS_OPENTYPE

// Called once per family, hence the face name. The nonzero result keeps the enumeration going, for
// skipped fonts as well.
int CALLBACK AddScreenFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM context) {
  if ((type & TRUETYPE_FONTTYPE) != 0)
    reinterpret_cast<CFontSubstitutePS*>(context)->AddTrueTypeFont(font->lfFaceName);
  return 1;
}

// Keeps a font only if the device supplies it and it is neither TrueType nor PostScript OpenType;
// the outline fonts are collected from the screen instead.
int CALLBACK AddPrinterFamily(const LOGFONTW* font, const TEXTMETRICW* metrics, DWORD type, LPARAM context) {
  const auto* full = reinterpret_cast<const ENUMLOGFONTEXW*>(font);
  const auto* ntm = reinterpret_cast<const NEWTEXTMETRICW*>(metrics);
  if ((type & TRUETYPE_FONTTYPE) == 0 && (ntm->ntmFlags & kPsOpenTypeFont) == 0 && (type & DEVICE_FONTTYPE) != 0)
    reinterpret_cast<CFontSubstitutePS*>(context)->AddDeviceFont(full->elfFullName);
  return 1;
}

void SortUnique(std::vector<WString>& names) {
  std::stable_sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
}

}  // namespace

// Gets the printer's name from its level 4 record and opens an information context on it, which is
// enough for queries and cannot draw. If a step fails, m_infoContext stays null and the object
// remains usable, but with no device fonts to offer.
CFontSubstitutePS::CFontSubstitutePS(IDataMgr* dataMgr, HANDLE printer) : CFontSubstitute(dataMgr, printer) {
  PrinterInfoBuffer info{nullptr, printer, 4};
  if (!LoadPrinterInfo(info)) return;
  const auto* record = reinterpret_cast<const PRINTER_INFO_4W*>(info.buffer.get());
  if (record->pPrinterName == nullptr) return;
  m_infoContext = CreateICW(nullptr, record->pPrinterName, nullptr, nullptr);
  if (m_infoContext != nullptr) SetGraphicsMode(m_infoContext, GM_ADVANCED);
}

CFontSubstitutePS::~CFontSubstitutePS() {
  if (m_infoContext != nullptr) DeleteDC(m_infoContext);
}

void CFontSubstitutePS::AddDeviceFont(const WString& name) { m_deviceFonts.push_back(name); }

// Outline fonts come from the screen and device fonts from the printer. Both lists are appended to
// and then stripped of duplicates, so a second call does not double the entries.
void CFontSubstitutePS::EnumerateFonts() {
  if (m_screen != nullptr) EnumFontFamiliesW(m_screen, nullptr, AddScreenFamily, reinterpret_cast<LPARAM>(this));
  CFontSubstitute::EnumerateFonts();
  if (m_infoContext != nullptr)
    EnumFontFamiliesW(m_infoContext, nullptr, AddPrinterFamily, reinterpret_cast<LPARAM>(this));
  SortUnique(m_deviceFonts);
}

// The don't-substitute text takes the first place even when its lookup fails; the entry is then an
// empty string.
HRESULT CFontSubstitutePS::GetDeviceFontChoices(std::vector<WString>& choices) {
  choices.clear();
  choices.push_back(DontSubstituteText());
  choices.insert(choices.end(), m_deviceFonts.begin(), m_deviceFonts.end());
  return S_OK;
}

// Success with an empty `device` means that the core named no substitute. The Uni variant answers
// that case with the don't-substitute text instead.
HRESULT CFontSubstitutePS::GetSubstitution(const WString& trueType, WString& device) {
  device.clear();
  const WCHAR* name = nullptr;
  const HRESULT hr = m_dataMgr != nullptr ? m_dataMgr->GetFontSubstitution(trueType.c_str(), &name) : E_FAIL;
  if (FAILED(hr)) return hr;
  // Copies the text at once, so the caller never holds the pointer that the data manager returned.
  if (name != nullptr) device = name;
  return S_OK;
}

HRESULT CFontSubstitutePS::SetSubstitution(const WString& trueType, const WString& device) {
  if (m_dataMgr == nullptr) return E_FAIL;
  // A null device name is how a removal is passed on. An empty name counts as one too, whether or
  // not the don't-substitute text can be had.
  const bool remove = device.empty() || device == DontSubstituteText();
  return m_dataMgr->SetFontSubstitution(trueType.c_str(), remove ? nullptr : device.c_str());
}

// The core is reached through an ordinary option write: the first suitable feature gets its
// current option set again, and the result of that one write is returned.
bool CFontSubstitutePS::Save() {
  if (m_dataMgr == nullptr) return false;
  std::list<std::string> features;
  m_dataMgr->GetFeatureNameList(features);
  for (const std::string& feature : features) {
    std::vector<std::string> keywords;
    // Skips features of another property kind and those without a "*PPDKeywordMap:" entry, which
    // have no core keyword to write through.
    if (static_cast<DWORD>(m_dataMgr->GetFeaturePropertyKindString(feature)) != kPrinterPropertyKind ||
        m_dataMgr->GetFeatureAttributeList(feature, "*PPDKeywordMap:", keywords) != S_OK || keywords.empty())
      continue;
    std::string option;
    m_dataMgr->GetOptionString(feature, option);
    return SUCCEEDED(m_dataMgr->SetOptionString(feature, option));
  }
  // No feature qualified, so nothing was written; this counts as success.
  return true;
}

}  // namespace Qvpf
