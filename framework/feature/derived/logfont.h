// "wmLogfont": the watermark font, a LOGFONTW (92 bytes) kept as a value and
// written as an option in 184 lower-case hex digits. Its default is built
// from two strings of the model's default string DLL (the character set,
// 21090, and the face name, 50109) and stands in for every empty value:
// a value of only zero bytes, or an option text without the digit "0" (an
// empty or missing text; every real LOGFONTW has zero fields).
#pragma once

#include <memory>
#include <string>

#include "framework/description/resourcehandler.h"
#include "framework/feature/feature.h"
#include "platform/wingdi.h"

namespace Qvpf {

class CFeature_LogFont : public CFeature_PlugIn {
 public:
  CFeature_LogFont(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                   const NodeHandle& node, BYTE needOptionUpdate = 0);
  ~CFeature_LogFont() override;

  // "DefaultOption": the default LOGFONTW's bytes, size 92; S_OK. The type
  // output is left as it was.
  HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
  // The stored value; one of only zero bytes (or none) is answered as the
  // default. `size` is the buffer's capacity on entry and the byte count of
  // the answer on success; a buffer too small for the answer gets
  // E_OUTOFMEMORY with the size needed, and nothing is copied.
  HRESULT GetValueImpl(BYTE* buffer, DWORD* size) override;
  // Data of only zero bytes (or none) stores the default. A value or option
  // that the feature already reads as leaves the store as it is: an empty
  // store reads as the default, and putting that default back must not
  // turn it into the default's bytes.
  HRESULT SetValueImpl(const BYTE* data, DWORD size) override;
  HRESULT GetOptionImpl(const char** option) override;
  HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) override;
  HRESULT SetOptionImpl(const char* option, DWORD* result) override;
  // Only the first pair, with its option replaced as for SetOptionImpl.
  HRESULT SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                  DWORD* result) override;

  // The default, built on the first need: height 72, weight 400, quality 2,
  // the character set from string 21090 (a decimal number from 0 to 255;
  // anything else gives 0), the face name from string 50109 (cut to 31
  // characters). Strings that cannot be loaded are empty.
  const LOGFONTW& DefaultLogFont();
  // Its 184-digit hex form.
  const char* DefaultHexText();

  static constexpr DWORD kValueSize = sizeof(LOGFONTW);

 private:
  void BuildDefaultLogFont();
  // True for a text that stands for an empty value (no "0" in it).
  static bool IsEmptyOptionText(const char* text);

  BYTE m_built = 0;
  DWORD m_valueSize = kValueSize;
  LOGFONTW m_logFont{};
  char m_hexText[2 * kValueSize + 1] = {};
  std::unique_ptr<CResourceHandler> m_resources;
};

}  // namespace Qvpf
