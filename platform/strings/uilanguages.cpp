// GetUserPreferredUILanguages: the configured language is the one UI
// language of the user.
#include <cstring>

#include "platform/internal.h"
#include "platform/kernel/peimage.h"
#include "platform/winerror.h"
#include "platform/winsys.h"

// A null pwszLanguagesBuffer only asks for the size. Otherwise *pcchLanguagesBuffer gives the
// capacity in characters on entry and the count used, terminators included, on success.
BOOL GetUserPreferredUILanguages(DWORD dwFlags, PULONG pulNumLanguages, PWSTR pwszLanguagesBuffer,
                                 PULONG pcchLanguagesBuffer) {
  constexpr DWORD kKnownFlags = MUI_LANGUAGE_ID | MUI_LANGUAGE_NAME;
  // The two format flags exclude each other; passing neither is accepted and selects the name
  // form.
  if (pulNumLanguages == nullptr || pcchLanguagesBuffer == nullptr || (dwFlags & ~kKnownFlags) != 0 ||
      dwFlags == kKnownFlags) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string language;
  if ((dwFlags & MUI_LANGUAGE_ID) != 0) {
    static const char16_t kDigits[] = u"0123456789ABCDEF";
    const LANGID id = GetUserDefaultUILanguage();
    // Emits the nibbles from the top down, so leading zeros stay and the text has four digits:
    // 0x0409 becomes "0409".
    for (int shift = 12; shift >= 0; shift -= 4) language.push_back(kDigits[(id >> shift) & 0xF]);
  } else {
    char16_t name[85] = {};
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SNAME, name, 85) == 0) return FALSE;
    language = name;
  }
  // The list is closed by an empty string, so two nulls follow the single entry: "0409" needs 6.
  const ULONG needed = static_cast<ULONG>(language.size() + 2);
  if (pwszLanguagesBuffer == nullptr) {
    *pulNumLanguages = 1;
    *pcchLanguagesBuffer = needed;
    return TRUE;
  }
  if (*pcchLanguagesBuffer < needed) {
    *pcchLanguagesBuffer = needed;
    // The needed size is already stored, so the caller can allocate and retry; *pulNumLanguages
    // stays untouched.
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(pwszLanguagesBuffer, language.c_str(), language.size() * sizeof(char16_t));
  pwszLanguagesBuffer[language.size()] = 0;
  pwszLanguagesBuffer[language.size() + 1] = 0;
  *pulNumLanguages = 1;
  *pcchLanguagesBuffer = needed;
  return TRUE;
}

namespace {

[[maybe_unused]] const bool kUiLanguagesRegistered = [] {
  qvplat::RegisterSystemExport(u"kernel32.dll", "GetUserPreferredUILanguages",
                               reinterpret_cast<FARPROC>(&GetUserPreferredUILanguages));
  return true;
}();

}  // namespace
