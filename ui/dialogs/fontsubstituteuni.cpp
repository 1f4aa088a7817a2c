// Font substitution on any core but the PostScript one: the plug-in keeps
// the table and stores it as the printer data "FontSubTable" and
// "FontSubTableSize"; the device fonts are the description's.
#include <algorithm>

#include "framework/feature/paper/paperfeatureutil.h"
#include "framework/util/printerdata.h"
#include "framework/util/strutil.h"
#include "platform/wstring.h"
#include "ui/dialogs/fontsubstitute.h"

namespace Qvpf {
namespace {

constexpr WCHAR kTableValue[] = WSTR("FontSubTable");
constexpr WCHAR kTableSizeValue[] = WSTR("FontSubTableSize");

// Carries the screen context along with the table, because the callback for a family starts a
// second enumeration on that same context. It lives on the stack of EnumerateFonts, which is
// enough as the callbacks run before the enumeration returns.
struct FaceWalk {
  CFontSubstituteUni* table;
  HDC screen;
};

int CALLBACK AddFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM context) {
  if ((type & TRUETYPE_FONTTYPE) != 0)
    reinterpret_cast<FaceWalk*>(context)->table->AddTrueTypeFont(
        reinterpret_cast<const ENUMLOGFONTEXW*>(font)->elfFullName);
  return 1;
}

// Each outline family's faces, by their full names (style included).
int CALLBACK AddFamilyFaces(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LPARAM context) {
  if ((type & TRUETYPE_FONTTYPE) == 0) return 1;
  auto* walk = reinterpret_cast<FaceWalk*>(context);
  // The inner enumeration returns the last result of AddFace, which is always 1, so the outer one
  // continues with the next family.
  return EnumFontFamiliesW(walk->screen, font->lfFaceName, AddFace, context);
}

// A device font's attribute as a wide text: "DisplayName" comes wide, the
// others as UTF-8.
bool DeviceFontText(IDataMgr* dataMgr, const std::string& font, const char* attribute, WString& text) {
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  // Success without data counts as a missing attribute, so `text` is changed only when true is
  // returned.
  if (dataMgr->GetDeviceFontAttribute(font.c_str(), attribute, &type, &data, &size) != S_OK || data == nullptr)
    return false;
  text = AttributeWideText(type, data, size);
  return true;
}

}  // namespace

CFontSubstituteUni::CFontSubstituteUni(IDataMgr* dataMgr, HANDLE printer) : CFontSubstitute(dataMgr, printer) {}

// The faces must be in the list before the base class sorts it and removes duplicates.
void CFontSubstituteUni::EnumerateFonts() {
  FaceWalk walk{this, m_screen};
  if (m_screen != nullptr) EnumFontFamiliesW(m_screen, nullptr, AddFamilyFaces, reinterpret_cast<LPARAM>(&walk));
  CFontSubstitute::EnumerateFonts();
}

// A single font without a display name fails the whole call, and `choices` then keeps what was
// gathered up to that font.
HRESULT CFontSubstituteUni::GetDeviceFontChoices(std::vector<WString>& choices) {
  choices.clear();
  choices.push_back(DontSubstituteText());
  std::vector<std::string> fonts;
  if (m_dataMgr == nullptr || m_dataMgr->GetDeviceFontNames(fonts) != S_OK) return E_FAIL;
  for (const std::string& font : fonts) {
    WString display;
    if (!DeviceFontText(m_dataMgr, font, "DisplayName", display)) return E_FAIL;
    choices.push_back(std::move(display));
  }
  return S_OK;
}

// A font without an entry yields the don't-substitute text, so a caller can look the result up
// among the choices. E_FAIL means that there is neither an entry nor that text.
HRESULT CFontSubstituteUni::GetSubstitution(const WString& trueType, WString& device) {
  if (const auto entry = m_table.find(trueType); entry != m_table.end()) {
    device = entry->second;
    return S_OK;
  }
  return DontSubstituteText(device) ? S_OK : E_FAIL;
}

// Changes only the table in memory; Save stores it. Removing a font that has no entry is no error.
HRESULT CFontSubstituteUni::SetSubstitution(const WString& trueType, const WString& device) {
  if (device == DontSubstituteText())
    m_table.erase(trueType);
  else
    m_table[trueType] = device;
  return S_OK;
}

// The two attributes are treated differently: a font without a display name ends the call with
// E_FAIL, one without a "*ZFMName:" is merely left out.
HRESULT CFontSubstituteUni::BuildFontNameMap(std::map<WString, WString>& map, NameMapKey key) {
  map.clear();
  std::vector<std::string> fonts;
  if (m_dataMgr == nullptr || m_dataMgr->GetDeviceFontNames(fonts) != S_OK) return E_FAIL;
  for (const std::string& font : fonts) {
    WString display;
    if (!DeviceFontText(m_dataMgr, font, "DisplayName", display)) return E_FAIL;
    WString zfm;
    if (!DeviceFontText(m_dataMgr, font, "*ZFMName:", zfm)) continue;
    if (key == NameMapKey::ZfmName)
      map[zfm] = std::move(display);
    else
      map[display] = std::move(zfm);
  }
  return S_OK;
}

// The table holds display names but is stored with ZFM names, so the map is built from display
// name to ZFM name. Load builds the opposite one.
bool CFontSubstituteUni::Save() {
  std::map<WString, WString> zfmNames;
  BuildFontNameMap(zfmNames, NameMapKey::DisplayName);
  const std::vector<BYTE> bytes = EncodeFontSubTable(m_table, zfmNames);
  // The size is that of the bytes written, so the two values cannot
  // disagree. A failed write keeps the table in memory.
  const bool table = SetPrinterDataBinary(m_printer, WSTR(""), kTableValue, bytes);
  // Written even if the table's own write failed; the result is true only when both succeeded.
  const bool size = SetPrinterDataDword(m_printer, WSTR(""), kTableSizeValue, static_cast<DWORD>(bytes.size()));
  return table && size;
}

// The length comes with the data itself, so "FontSubTableSize" is not read. Without stored data
// the table stays as it is.
void CFontSubstituteUni::Load() {
  std::vector<BYTE> bytes;
  if (!GetPrinterDataBinary(m_printer, WSTR(""), kTableValue, bytes)) return;
  std::map<WString, WString> displayNames;
  BuildFontNameMap(displayNames, NameMapKey::ZfmName);
  DecodeFontSubTable(bytes, [&](WString&& trueType, WString&& zfm) {
    const auto display = displayNames.find(zfm);
    // try_emplace never overwrites: if memory maps "Arial" to one device font and the stored data
    // to another, the one in memory stays. A ZFM name that no device font has gives an entry with
    // an empty display name.
    m_table.try_emplace(std::move(trueType), display != displayNames.end() ? display->second : WString());
  });
}

// Replaces the table, unlike Load, which adds to it. Without a data manager the font list is
// empty, so the loop that uses the pointer is not entered.
void CFontSubstituteUni::LoadDefaults() {
  std::vector<WString> trueTypeFonts;
  GetTrueTypeFonts(trueTypeFonts);
  std::vector<std::string> fonts;
  if (m_dataMgr != nullptr) m_dataMgr->GetDeviceFontNames(fonts);
  m_table.clear();
  for (const std::string& font : fonts) {
    std::vector<WString> substitutes;
    m_dataMgr->GetDeviceFontSubstitutes(font, substitutes);
    WString display;
    if (!DeviceFontText(m_dataMgr, font, "DisplayName", display)) continue;
    // Only outline fonts that were enumerated get an entry. If two device fonts list the same one,
    // the later device font wins. The binary search needs the sorted order that EnumerateFonts
    // produced.
    for (const WString& substitute : substitutes)
      if (std::binary_search(trueTypeFonts.begin(), trueTypeFonts.end(), substitute)) m_table[substitute] = display;
  }
  // With no defaults found, the table in memory is now empty while the stored one stays untouched.
  if (!m_table.empty()) Save();
}

void CFontSubstituteUni::GetTable(FontSubstitutionTable& table) {
  // The check avoids copying the table onto itself.
  if (&table != &m_table) table = m_table;
}

void CFontSubstituteUni::SetTable(FontSubstitutionTable table) { m_table = std::move(table); }

}  // namespace Qvpf
