// The font-substitution table: the factory, the operations both variants
// share, and the "FontSubTable" format.
#include "ui/dialogs/fontsubstitute.h"

#include <algorithm>
#include <new>

#include "platform/winuser.h"

namespace Qvpf {
namespace {

// Passed to the data manager as the name to look up, so the spelling is part of the key: changing
// a letter asks for a different name.
constexpr char kDontSubstitute[] = "DontSubstiture";

}  // namespace

// Without a data manager the core name stays empty, which selects CFontSubstituteUni just as any
// name other than "PScript" does.
std::unique_ptr<CFontSubstitute> CFontSubstitute::Create(IDataMgr* dataMgr, HANDLE printer) {
  std::string core;
  if (dataMgr != nullptr) dataMgr->GetOptionString("PluginType", core);
  std::unique_ptr<CFontSubstitute> table;
  if (core == "PScript")
    table.reset(new (std::nothrow) CFontSubstitutePS(dataMgr, printer));
  else
    table.reset(new (std::nothrow) CFontSubstituteUni(dataMgr, printer));
  // Enumeration waits until the object is complete, because a virtual call made from the base
  // constructor would not reach the variant's own EnumerateFonts.
  if (table != nullptr) table->EnumerateFonts();
  return table;
}

// The screen context is held for the object's whole life, since the variants enumerate the outline
// fonts on it. It may be null, and they then skip that enumeration.
CFontSubstitute::CFontSubstitute(IDataMgr* dataMgr, HANDLE printer)
    : m_dataMgr(dataMgr), m_printer(printer), m_screen(GetDC(GetDesktopWindow())) {}

CFontSubstitute::~CFontSubstitute() {
  if (m_screen != nullptr) ReleaseDC(GetDesktopWindow(), m_screen);
}

bool CFontSubstitute::DontSubstituteText(WString& text) const {
  return m_dataMgr != nullptr && m_dataMgr->GetFeatureDisplayNameString(kDontSubstitute, text);
}

// Turns a failed lookup into an empty text, so callers that compare a device name with the result
// then treat an empty name as the request for no substitution.
WString CFontSubstitute::DontSubstituteText() const {
  WString text;
  if (!DontSubstituteText(text)) text.clear();
  return text;
}

HRESULT CFontSubstitute::GetDeviceFontChoices(std::vector<WString>&) { return S_OK; }

// The fonts come out in the order EnumerateFonts left them, which LoadDefaults in
// CFontSubstituteUni needs for its binary search.
HRESULT CFontSubstitute::GetTrueTypeFonts(std::vector<WString>& fonts) {
  if (m_trueTypeFonts.empty()) return E_FAIL;
  fonts.insert(fonts.begin(), m_trueTypeFonts.begin(), m_trueTypeFonts.end());
  return S_OK;
}

HRESULT CFontSubstitute::GetSubstitution(const WString&, WString&) { return S_OK; }
HRESULT CFontSubstitute::SetSubstitution(const WString&, const WString&) { return S_OK; }
bool CFontSubstitute::Save() { return true; }
// CFontSubstitutePS inherits this and the three methods below unchanged: its table lives in the
// core, so nothing is loaded here, and GetTable leaves the caller's map as it was.
void CFontSubstitute::Load() {}
void CFontSubstitute::LoadDefaults() {}
void CFontSubstitute::GetTable(FontSubstitutionTable&) {}
void CFontSubstitute::SetTable(FontSubstitutionTable) {}

void CFontSubstitute::AddTrueTypeFont(const WString& name) { m_trueTypeFonts.push_back(name); }

// The variants add their fonts first and call this afterwards; on its own it adds none.
void CFontSubstitute::EnumerateFonts() {
  // std::stable_sort is a merge sort; std::u16string compares code units
  // unsigned.
  std::stable_sort(m_trueTypeFonts.begin(), m_trueTypeFonts.end());
  // std::unique drops only neighbouring duplicates, so it depends on the sort above: B, A, B
  // becomes A, B, B and then A, B.
  m_trueTypeFonts.erase(std::unique(m_trueTypeFonts.begin(), m_trueTypeFonts.end()), m_trueTypeFonts.end());
}

// Sizes the buffer in a first pass and fills it in a second. The pair "Arial" and "Ab" needs 1 + 5
// + 2 + 2 = 10 units, so 20 bytes; an empty table gives just the 2 bytes of the closing name.
std::vector<BYTE> EncodeFontSubTable(const FontSubstitutionTable& table,
                                     const std::map<WString, WString>& zfmNames) {
  static const WString kNone;
  // Holds pointers, not copies: they refer to the caller's map or to kNone, and both outlive this
  // call. Their order is that of the table, which the second loop relies on.
  std::vector<const WString*> zfms;
  zfms.reserve(table.size());
  // The one unit to start with is the closing empty name. Each pair then adds its two lengths and
  // two NULs.
  size_t units = 1;
  for (const auto& [trueType, display] : table) {
    const auto zfm = zfmNames.find(display);
    zfms.push_back(zfm != zfmNames.end() ? &zfm->second : &kNone);
    units += trueType.size() + zfms.back()->size() + 2;
  }
  std::vector<BYTE> bytes(units * 2, 0);
  BYTE* out = bytes.data();
  auto put = [&out](const WString& text) {
    for (WCHAR c : text) {
      *out++ = static_cast<BYTE>(c & 0xFF);
      *out++ = static_cast<BYTE>(c >> 8);
    }
    out += 2;  // the NUL, already zero
  };
  size_t i = 0;
  for (const auto& entry : table) {
    put(entry.first);
    put(*zfms[i++]);
  }
  return bytes;
}

// An empty second name is handed on, since only an empty first name ends the list. With an empty
// first name in front, nothing behind it is read.
void DecodeFontSubTable(const std::vector<BYTE>& data,
                        const std::function<void(WString&& trueType, WString&& zfm)>& pair) {
  // Whole characters only: an odd last byte belongs to no string.
  const size_t units = data.size() / 2;
  size_t at = 0;
  // The next NUL-terminated string; false when the data ends before its NUL.
  auto next = [&](WString& text) {
    // Clearing here also makes the strings usable again after the loop below has moved them into
    // the callback.
    text.clear();
    for (; at < units; ++at) {
      const WCHAR c = static_cast<WCHAR>(data[2 * at] | (data[2 * at + 1] << 8));
      if (c == 0) {
        ++at;
        return true;
      }
      text.push_back(c);
    }
    return false;
  };
  WString trueType;
  WString zfm;
  while (at < units && next(trueType) && !trueType.empty() && next(zfm)) pair(std::move(trueType), std::move(zfm));
}

}  // namespace Qvpf
