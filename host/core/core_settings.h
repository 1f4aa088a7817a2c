// The settings of a core driver and where they are kept: the values of one
// devmode's features, their conflicts under the model's constraints, and the
// byte layout of the core's private devmode part.
//
// Devmode layout (all little-endian), from the start of the DEVMODEW:
//   [0, dmSize)                    the public DEVMODEW
//   [dmSize, dmSize + s)           the core's private part, s bytes
//   [dmSize + s, + plug-in size)   the plug-in's private section
// dmDriverExtra = s + the plug-in section's size.
//
// The PostScript core's private part (s = 118 + 4 x features):
//   +0 DWORD 'QVCP'  +4 WORD layout version  +6 WORD 0
//   +8 DWORD model identity
//   +12..+31 the custom page size: width, height, width offset, height offset
//            (thousandths of a point, DWORD each), feed direction (DWORD 0..3)
//   +32..+113 zero
//   +114 WORD s (the size word that plug-ins read at driver-extra byte 114)
//   +116 WORD feature count
//   +118 one DWORD per feature (option index or number; printer settings' slots unused)
//
// The Unidrv core's private part (s = 16 + 4 x features):
//   +0 DWORD 'QVCU'  +4 WORD layout version  +6 WORD 0
//   +8 WORD s (the size word that plug-ins read at driver-extra byte 8)
//   +10 WORD feature count  +12 DWORD model identity
//   +16 one DWORD per feature
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/core_model.h"

namespace prnhost::core {

inline constexpr DWORD kPsPrivateSignature = 0x50435651;   // bytes "QVCP"
inline constexpr DWORD kUniPrivateSignature = 0x55435651;  // bytes "QVCU"
inline constexpr WORD kPrivateLayoutVersion = 1;
inline constexpr DWORD kPsSizeWordOffset = 114;
inline constexpr DWORD kUniSizeWordOffset = 8;
inline constexpr DWORD kPsPrivateHeader = 118;
inline constexpr DWORD kUniPrivateHeader = 16;

// The PostScript custom page size, in thousandths of a point.
struct CustomPageSizeValue {
  LONG width = 0, height = 0, widthOffset = 0, heightOffset = 0;
  LONG feed = 0;  // 0 LongEdge, 1 ShortEdge, 2 LongEdgeFlip, 3 ShortEdgeFlip
  bool operator==(const CustomPageSizeValue&) const = default;
};

// One value per feature of the model (an option index or a number) and the
// custom page size.
struct CoreSettings {
  std::vector<LONG> values;
  CustomPageSizeValue custom;
  bool operator==(const CoreSettings&) const = default;
};

// The size of the core's private devmode part for a model.
WORD CorePrivateSize(const CoreModel& model);
DWORD SizeWordOffset(CoreKind kind);

// The model's default settings.
CoreSettings DefaultSettings(const CoreModel& model);

// Reads the document settings of the core's private part of `devmode`
// (`cbSize` bytes available): every valid value, the model's default in
// place of an invalid one. False when the devmode is too short or its
// private part is not this model's; `settings` is then left as it was.
// Settings that already hold the model's features are filled in place.
bool ReadPrivatePart(const CoreModel& model, const DEVMODEW* devmode, DWORD cbSize, CoreSettings& settings);
// Writes the private part; the caller has checked that it fits.
void WritePrivatePart(const CoreModel& model, const CoreSettings& settings, DEVMODEW* devmode);
// The same with the model's `Identity()` computed by the caller: the hash
// walks every keyword of the model, which a holder of a model that no
// longer changes (the core's state) need not repeat for every devmode read.
bool ReadPrivatePart(const CoreModel& model, DWORD identity, const DEVMODEW* devmode, DWORD cbSize,
                     CoreSettings& settings);
void WritePrivatePart(const CoreModel& model, DWORD identity, const CoreSettings& settings, DEVMODEW* devmode);

// The public DEVMODE fields that mirror features: reading them into the
// settings (a field whose bit is set in dmFields and whose value names an
// option wins over the private part), and writing the fields of the given
// features.
void ReadPublicFields(const CoreModel& model, const DEVMODEW* devmode, CoreSettings& settings);
void WritePublicFields(const CoreModel& model, const CoreSettings& settings, const std::vector<int>& features,
                       DEVMODEW* devmode);

// The text of a feature's value: an option keyword, a decimal number, or the
// custom page size text. Empty when the value cannot be expressed (an option
// index out of range).
std::string ValueText(const CoreModel& model, const CoreSettings& settings, int feature);
// The option keyword of a pick-one feature's value, kept by the model; empty
// for an index out of range and for a feature given by a number or a text.
std::string_view OptionKeyword(const CoreModel& model, const CoreSettings& settings, int feature);
// Parses a value text for a feature. E_INVALIDARG for an unknown option, a
// number out of range or a malformed custom page size.
HRESULT ParseValueText(const CoreModel& model, int feature, std::string_view text, LONG& value,
                       CustomPageSizeValue& custom);

// Whether the feature's current value is `option`; with -1, whether it is
// any option but None, False or Off.
bool IsSelected(const CoreModel& model, const CoreSettings& settings, int feature, int option);
// The constraints violated by the settings, as indexes into model.constraints.
std::vector<size_t> Conflicts(const CoreModel& model, const CoreSettings& settings);
// Whether choosing `option` of `feature` would violate a constraint with the
// other features' current values; `why` receives the other sides.
bool IsConstrained(const CoreModel& model, const CoreSettings& settings, int feature, int option,
                   std::vector<std::pair<int, int>>* why = nullptr);
// Resolves the conflicts by changing features outside `keep` (the features
// just set; later entries count more): each conflicting feature takes its
// default option when that conflicts with nothing, else its first option
// that conflicts with nothing. Returns whether anything changed; the
// changed features are added to `changed`.
bool ResolveConflicts(const CoreModel& model, CoreSettings& settings, const std::vector<int>& keep,
                      std::vector<int>& changed);

}  // namespace prnhost::core
