#include "framework/feature/derived/logfont.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "framework/description/resourcestrings.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/util/strutil.h"
#include "platform/textcut.h"

namespace Qvpf {

namespace {

// Null data or a size of 0 counts as all zero, since all_of over an empty range is true. The
// getter and the setter rely on this to treat "nothing there" like a block of zero bytes.
bool AllZero(const BYTE* data, DWORD size) {
  if (data == nullptr) return true;
  return std::all_of(data, data + size, [](BYTE b) { return b == 0; });
}

}  // namespace

CFeature_LogFont::CFeature_LogFont(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                                   const NodeHandle& node, BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {
  // Without a manager or a description the resource handler still gets built, with an empty
  // directory, so m_resources is never null when the default is built.
  CDeviceDescription_PlugIn* description = manager != nullptr ? manager->GetDeviceDescription() : nullptr;
  m_resources = std::make_unique<CResourceHandler>(description != nullptr ? description->GetBaseDirectory()
                                                                          : WString());
}

CFeature_LogFont::~CFeature_LogFont() = default;

// Runs its body once per object; m_built is set last, after both forms are complete. The accessors
// call it before they return their member, so no other code has to care about the order.
void CFeature_LogFont::BuildDefaultLogFont() {
  if (m_built != 0) return;
  CDeviceDescription_PlugIn* description = Manager() != nullptr ? Manager()->GetDeviceDescription() : nullptr;
  WString charSetText;
  WString faceName;
  if (description != nullptr) {
    // A failed load clears the text, so nothing left in the output by the failed call can reach
    // the font.
    if (!m_resources->LoadDefaultString(description, kIdsWatermarkCharset, charSetText)) charSetText.clear();
    if (!m_resources->LoadDefaultString(description, kIdsWatermarkFace, faceName)) faceName.clear();
  }

  // Zeroing the whole structure matters beyond the fields set below: all 92 bytes go into the hex
  // text and into the byte comparison in SetValueImpl, including the unused tail of the face name.
  m_logFont = LOGFONTW{};
  m_logFont.lfHeight = 72;
  m_logFont.lfWeight = FW_NORMAL;
  m_logFont.lfQuality = PROOF_QUALITY;
  // Examples: "136" parses and fits a byte, so lfCharSet becomes 136; "300" parses but exceeds
  // 255, so the field keeps the 0 from the clearing above.
  DWORD charSet = 0;
  // An empty text reads as 0; a text that is not a number, or a number
  // that is no character set, gives 0 as well.
  if (ParseUnsigned(WideToUtf8(charSetText).c_str(), charSet) && charSet <= 0xFF)
    m_logFont.lfCharSet = static_cast<BYTE>(charSet);
  // The face name keeps at most LF_FACESIZE - 1 units and its terminator;
  // a surrogate pair is not split.
  const size_t length = qvplat::WholeCharacterCut(faceName, LF_FACESIZE - 1);
  // The cut is at most 31 units, so the terminator lands at index 31 at the latest, the last
  // element of the 32-unit array.
  std::copy_n(faceName.begin(), length, m_logFont.lfFaceName);
  m_logFont.lfFaceName[length] = WCH('\0');

  // Each byte gives two digits, so 92 bytes make 184 and m_hexText has 185 places. The height 72
  // is 0x48, stored low byte first, so the text starts with "48000000".
  const std::string hex = BytesToHex(reinterpret_cast<const BYTE*>(&m_logFont), kValueSize);
  std::memcpy(m_hexText, hex.c_str(), std::min(hex.size(), sizeof(m_hexText) - 1));
  m_hexText[sizeof(m_hexText) - 1] = '\0';
  m_built = 1;
}

const LOGFONTW& CFeature_LogFont::DefaultLogFont() {
  BuildDefaultLogFont();
  return m_logFont;
}

const char* CFeature_LogFont::DefaultHexText() {
  BuildDefaultLogFont();
  return m_hexText;
}

// The test is for the character '0', not for length: null, "" and a word such as "None" all count
// as empty. A text of nothing but zero digits does contain '0' and is therefore passed on as a
// value.
bool CFeature_LogFont::IsEmptyOptionText(const char* text) {
  return text == nullptr || std::strchr(text, '0') == nullptr;
}

HRESULT CFeature_LogFont::GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) {
  if (attribute == nullptr || std::strcmp(attribute, "DefaultOption") != 0)
    return CFeature_PlugIn::GetAttributeImpl(attribute, type, data, size);
  // The type output is not needed here, so a null type is accepted for this attribute.
  if (data == nullptr || size == nullptr) return E_INVALIDARG;
  *data = reinterpret_cast<const BYTE*>(&DefaultLogFont());
  *size = m_valueSize;
  return S_OK;
}

// Reads in two steps, size first and then bytes, and judges emptiness on its own copy. The
// caller's capacity is compared with the final answer, which may be the 92-byte default although
// the store holds nothing.
HRESULT CFeature_LogFont::GetValueImpl(BYTE* buffer, DWORD* size) {
  if (size == nullptr) return E_FAIL;
  // The stored bytes are read into a buffer of their own size first, so
  // that they can be looked at whatever the caller's buffer holds.
  DWORD needed = 0;
  HRESULT hr = CFeature_PlugIn::GetValueImpl(nullptr, &needed);
  std::vector<BYTE> stored;
  // A size query may report E_OUTOFMEMORY or S_OK; either leads to the real read when bytes exist.
  // E_OUTOFMEMORY with a needed size of 0 stays a failure and is returned below.
  if ((hr == E_OUTOFMEMORY || hr == S_OK) && needed > 0) {
    stored.resize(needed);
    hr = CFeature_PlugIn::GetValueImpl(stored.data(), &needed);
    // The second call may report fewer bytes than the first; the copy shrinks to that count but
    // never grows past what was allocated.
    if (SUCCEEDED(hr)) stored.resize(std::min<size_t>(stored.size(), needed));
  }
  if (FAILED(hr)) return hr;
  const BYTE* answer = stored.data();
  DWORD count = static_cast<DWORD>(stored.size());
  if (AllZero(answer, count)) {
    answer = reinterpret_cast<const BYTE*>(&DefaultLogFont());
    count = m_valueSize;
  }
  // The capacity is tested before the buffer pointer, so a null buffer with a size of 0 works as a
  // size query: an empty store then answers E_OUTOFMEMORY and 92. A null buffer with enough
  // claimed capacity gets E_POINTER.
  if (*size < count) {
    *size = count;
    return E_OUTOFMEMORY;
  }
  if (count > 0) {
    if (buffer == nullptr) return E_POINTER;
    std::memcpy(buffer, answer, count);
  }
  *size = count;
  return hr;
}

// Replaces empty input by the default, then compares it with the current reading before writing.
// After the replacement the size is never 0 and data is never null, which the comparison and the
// base call build on.
HRESULT CFeature_LogFont::SetValueImpl(const BYTE* data, DWORD size) {
  if (AllZero(data, size)) {
    data = reinterpret_cast<const BYTE*>(&DefaultLogFont());
    size = m_valueSize;
  }
  // The font already read keeps its stored form: an empty value that reads
  // as the default is not turned into the default's bytes by a sheet that
  // puts back what it read.
  std::vector<BYTE> now(size);
  DWORD nowSize = size;
  // A stored value longer than the new one makes the read fail with E_OUTOFMEMORY, and a shorter
  // one gives a different nowSize. Both go on to the write, so memcmp runs on equal lengths only.
  if (GetValueImpl(now.data(), &nowSize) == S_OK && nowSize == size && std::memcmp(now.data(), data, size) == 0)
    return S_OK;
  return CFeature_PlugIn::SetValueImpl(data, size);
}

HRESULT CFeature_LogFont::GetOptionImpl(const char** option) {
  const HRESULT hr = CFeature_PlugIn::GetOptionImpl(option);
  if (FAILED(hr) || option == nullptr) return hr;
  // A null text from the base counts as empty too, so a successful call with an output pointer
  // does not leave null there.
  if (IsEmptyOptionText(*option)) *option = DefaultHexText();
  return hr;
}

HRESULT CFeature_LogFont::GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) {
  const HRESULT hr = CFeature_PlugIn::GetOptionFromDevmodeImpl(devmode, devmodeSize, option);
  if (FAILED(hr) || option == nullptr) return hr;
  if (IsEmptyOptionText(*option)) *option = DefaultHexText();
  return hr;
}

HRESULT CFeature_LogFont::SetOptionImpl(const char* option, DWORD* result) {
  const char* text = IsEmptyOptionText(option) ? DefaultHexText() : option;
  // As for values: the option already read is not written again, so that
  // an unchanged sheet stores nothing new.
  const char* now = nullptr;
  // The reading already has the default in place of an empty store, so setting an empty option on
  // an empty store ends here without a write. strcmp is exact: the same digits in another letter
  // case count as a change.
  if (GetOptionImpl(&now) == S_OK && now != nullptr && std::strcmp(now, text) == 0) {
    if (result != nullptr) *result = 0;
    return S_OK;
  }
  return CFeature_PlugIn::SetOptionImpl(text, result);
}

HRESULT CFeature_LogFont::SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                                  DWORD* result) {
  if (pairs == nullptr || count == 0)
    return CFeature_PlugIn::SetOptionsInDevmodeImpl(devmode, devmodeSize, resolveConflicts, pairs, count, written,
                                                    result);
  // A copy of the first pair is changed, because the caller's array is const. The base is then
  // told the count is 1, so later pairs are not applied.
  PRINT_FEATURE_OPTION first = pairs[0];
  if (IsEmptyOptionText(first.pszOption)) first.pszOption = DefaultHexText();
  return CFeature_PlugIn::SetOptionsInDevmodeImpl(devmode, devmodeSize, resolveConflicts, &first, 1, written,
                                                  result);
}

}  // namespace Qvpf
