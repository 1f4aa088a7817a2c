// Model 2 of every container: eighteen fields of the public DEVMODE
// presented as features with options, so that feature classes, the
// constraint engine and the settings code reach them by name like any other
// feature. Values are read from and written to the DEVMODE given to a call,
// or to the bound one when a call gives none, through a fixed table of field
// offsets and value kinds (PublicFeatureTable).
//
// A field is read or written only when it lies inside the DEVMODE: its
// dmSize, and the size given with a DEVMODE when that is not 0, must cover
// every byte of the field; otherwise the call is refused with E_INVALIDARG.
// Numbers are answered in decimal; the form name is converted between wide
// and narrow text with the process's locale (ANSI code page) conversion, and
// a form name longer than the field is cut to 31 characters and terminated.
//
// Texts handed out stay owned by the model: a number or form-name answer
// stays valid until the next answer for the same feature; option names and
// default texts are constant; display names live as long as the model.
#pragma once

#include <list>
#include <map>
#include <string>

#include "framework/model/devicemodel.h"
#include "platform/wstring.h"

namespace Qvpf {

enum class PublicFieldKind {
  kShort,   // signed 16-bit number in decimal
  kLong,    // 32-bit number in signed decimal
  kText,    // wide text of a fixed number of characters
  kChoice,  // a number mapped to option names
};

// One option of a choice feature and the value that stands for it.
struct PublicOption {
  const char* name;
  DWORD value;
};

// One row of the feature table.
struct PublicFeatureRow {
  const char* name;
  DWORD offset;  // byte offset in the (wide) DEVMODE
  DWORD size;    // bytes of the field that are read and written
  PublicFieldKind kind;
  const char* defaultOption;
  const PublicOption* options;     // choice features only, else null
  const char* const* optionNames;  // the same names as one array
  DWORD optionCount;
};

inline constexpr DWORD kPublicFeatureCount = 18;
// Characters of dmFormName, terminator included.
inline constexpr DWORD kPublicFormNameChars = 32;

// The eighteen rows in their fixed order.
const PublicFeatureRow* PublicFeatureTable();
// The eighteen feature names in table order (the shared list of the public
// feature names).
const char* const* PublicFeatureNames();
// The row of an exactly equal name, or null.
const PublicFeatureRow* FindPublicFeature(const char* feature);

class CDeviceModel_public : public CDeviceModel {
 public:
  // Binds the DEVMODE (null allowed).
  explicit CDeviceModel_public(DEVMODEW* devmode);
  ~CDeviceModel_public() override = default;

  // The eighteen names, count 18.
  HRESULT EnumFeatures(const char*** features, DWORD* count) override;
  // A choice feature's option names; E_FAIL with a null list and count 0
  // for a feature without options or an unknown one.
  HRESULT EnumOptions(const char* feature, const char*** options, DWORD* count) override;
  // GetOptionFromDevmode on the bound DEVMODE.
  HRESULT GetOption(const char* feature, const char** option) override;
  // E_INVALIDARG without a DEVMODE (or one too short for the field, or a
  // null output); E_FAIL for an unknown feature, a choice value that no
  // option has (output null) and a form name the conversion cannot take. An
  // empty form name answers an empty text.
  HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                               const char** option) override;
  // SetOptionInDevmode on the bound DEVMODE.
  HRESULT SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) override;
  // Numbers are read as a leading decimal integer and stored in the field's
  // width; a choice stores the value of the option of that exact name (an
  // unknown option changes nothing and succeeds). The result word becomes
  // 0. E_INVALIDARG without a DEVMODE (or one too short), E_FAIL for an
  // unknown feature or a text the conversion cannot take.
  HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD devmodeSize, const PRINT_FEATURE_OPTION* pair,
                             DWORD* result) override;
  // E_FAIL with conflict resolution asked and a count other than 1;
  // otherwise only the first pair is set; on success one pair written and
  // the result word 0.
  HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                              const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                              DWORD* result) override;
  // "DisplayName" (wide, type 6), "DefaultOption" (narrow, type 5),
  // "OpenGroupType" (empty, type 5, size 2); other attributes E_FAIL;
  // E_INVALIDARG for a null argument or an unknown feature.
  HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                              DWORD* size) override;
  // Only "DisplayName" of one of a choice feature's options; everything
  // else E_INVALIDARG.
  HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                             const BYTE** data, DWORD* size) override;
  void SetPublicDevmode(DEVMODEW* devmode) override;
  // Every feature whose GetOption gives a text, as a REG_SZ value named by
  // the feature under the favorite's sub-key of the printer's per-user key.
  void SaveSettingsToUserRegistry(HANDLE printer, WString favorite) override;
  // Every value found there set into the bound DEVMODE; results ignored.
  void LoadSettingsFromUserRegistry(HANDLE printer, WString favorite) override;

  DEVMODEW* BoundDevmode() const { return m_devmode; }

 private:
  // A wide display text kept for the model's life; an equal text already
  // kept is handed out again.
  bool KeepDisplayText(const char* narrow, const BYTE** data, DWORD* size);

  DEVMODEW* m_devmode;
  std::map<std::string, std::string> m_answers;
  std::list<WString> m_displayTexts;
};

}  // namespace Qvpf
