// The plug-ins' private devmode section: where it lies behind a DEVMODE, its
// 28-byte header, the signature and version code, and the checks each reader
// makes before it uses a section.
//
// A full devmode is the public DEVMODEW (dmSize bytes), the core driver's
// private part, then this section. The core part's length is a 16-bit word
// inside that part: at byte 114 for the PostScript core (read only when
// dmDriverExtra >= 117), at byte 8 for the Unidrv core (read only when
// dmDriverExtra >= 11); otherwise the part counts as empty.
//
// Devmodes come from applications and documents, so nothing here trusts the
// sizes they carry: every read is bounded by the buffer, and a section that
// would reach past it is reported as bad, never read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/storage/storagetypes.h"
#include "platform/win32.h"
#include "platform/wingdi.h"

namespace Qvpf {

// Header of the section (little-endian, 28 bytes); the feature area follows.
// Sections written before the second copy existed had only the first three
// fields and their payload began at byte 12.
struct OemPrivateDevmodeHeader {
  DWORD size;           // whole section, header included
  DWORD signature;      // kOemPrivateSignature
  DWORD version;        // writer's version code
  DWORD sizeCopy;
  DWORD signatureCopy;
  DWORD versionCopy;
  BYTE defaultsPending;  // 1: built from defaults, not yet synchronised
  BYTE localePaperLetter;  // 1: built for a user whose locale paper is Letter
  BYTE reserved[2];      // never written by the header code
};
static_assert(sizeof(OemPrivateDevmodeHeader) == 28);
static_assert(offsetof(OemPrivateDevmodeHeader, size) == 0);
static_assert(offsetof(OemPrivateDevmodeHeader, signature) == 4);
static_assert(offsetof(OemPrivateDevmodeHeader, version) == 8);
static_assert(offsetof(OemPrivateDevmodeHeader, sizeCopy) == 12);
static_assert(offsetof(OemPrivateDevmodeHeader, signatureCopy) == 16);
static_assert(offsetof(OemPrivateDevmodeHeader, versionCopy) == 20);
static_assert(offsetof(OemPrivateDevmodeHeader, defaultsPending) == 24);
static_assert(offsetof(OemPrivateDevmodeHeader, localePaperLetter) == 25);
static_assert(offsetof(OemPrivateDevmodeHeader, reserved) == 26);

inline constexpr DWORD kOemPrivateHeaderSize = 28;
// Header of a section written before the second copy existed.
inline constexpr DWORD kOemPrivateOldHeaderSize = 12;
// 'QVPF' from the most significant byte down; bytes 46 50 56 51 in memory.
inline constexpr DWORD kOemPrivateSignature = 0x51565046;
inline constexpr char kDriverVersionText[] = "6.4.3.0";

// Core driver kinds (kCoreUnidrv, kCorePostScript) are those of
// framework/storage/storagetypes.h.

// Where each core keeps the 16-bit size of its private part, and the least
// dmDriverExtra for which the word is read.
inline constexpr DWORD kPsCoreSizeWordOffset = 114;
inline constexpr DWORD kPsCoreSizeWordMinExtra = 117;
inline constexpr DWORD kUniCoreSizeWordOffset = 8;
inline constexpr DWORD kUniCoreSizeWordMinExtra = 11;

// Packs "a.b.c.d" as (a << 28) | ((b & 0xF) << 24) | ((c & 0xFF) << 16) |
// (d & 0xFFFF). Missing or non-numeric parts count as 0.
constexpr DWORD PackVersionCode(std::string_view text) {
  DWORD parts[4] = {0, 0, 0, 0};
  std::size_t index = 0;
  for (char ch : text) {
    if (ch == '.') {
      if (++index == 4) break;
    } else if (ch >= '0' && ch <= '9') {
      parts[index] = parts[index] * 10 + static_cast<DWORD>(ch - '0');
    }
  }
  return (parts[0] << 28) | ((parts[1] & 0xF) << 24) |
         ((parts[2] & 0xFF) << 16) | (parts[3] & 0xFFFF);
}
inline constexpr DWORD kDriverVersionCode = PackVersionCode(kDriverVersionText);
static_assert(kDriverVersionCode == 0x64030000);

// The version code of this build, from kDriverVersionText.
DWORD GetDriverVersionCode();

// GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IPAPERSIZE) read into a
// two-character buffer equals "1" (US Letter).
bool IsLocalePaperLetter();

enum class PrivateDevmodeStatus {
  kFound,          // signature present and the section's size fits
  kNoDevmode,      // null devmode, or a core kind other than 0 or 1
  kBadDevmode,     // dmSize / dmDriverExtra / core size word reach past the
                   // buffer, or leave no room for the signature
  kNoSignature,    // the second field is not 'QVPF'
  kBadSectionSize  // signature present, but the size field is below 12 or
                   // reaches past the buffer
};

struct PrivateDevmodeLocation {
  PrivateDevmodeStatus status = PrivateDevmodeStatus::kNoDevmode;
  DWORD offset = 0;     // section start from the devmode's start
  DWORD available = 0;  // bytes from the section start to the buffer's end
  BYTE* section = nullptr;  // set only for kFound
};

// Locates the section of `devmode` under the rule of `coreKind`, reading no
// byte at or past `bufferSize`. The buffer must hold at least dmSize +
// dmDriverExtra bytes for the devmode to count as sound.
PrivateDevmodeLocation LocateOemPrivateDevmode(const DEVMODEW* devmode,
                                               std::size_t bufferSize,
                                               DWORD coreKind);

// As above, bounded by the devmode's own dmSize + dmDriverExtra (the caller
// vouches that the buffer holds that many bytes). Gives the section, or null
// when it is missing or bad.
BYTE* FindOemPrivateDevmode(DEVMODEW* devmode, DWORD coreKind);
const BYTE* FindOemPrivateDevmode(const DEVMODEW* devmode, DWORD coreKind);

// Reads the header fields present in `bytes` bytes (missing fields stay 0).
// Safe on unaligned sections.
OemPrivateDevmodeHeader ReadOemPrivateHeader(const BYTE* section,
                                             std::size_t bytes);

// True when the section holds the second copy of size, signature and version
// and it agrees with the first (a current-layout section).
bool HasCurrentHeader(const BYTE* section, std::size_t bytes);

// Writes size, signature and version and their copies (Merge rewrites only
// these six fields). Needs 24 bytes; returns false and writes nothing when
// `bytes` is smaller.
bool WriteOemPrivateHeaderFields(BYTE* section, std::size_t bytes, DWORD size,
                                 DWORD version = kDriverVersionCode);

// Writes the six fields and sets defaults pending = 1 and the locale flag
// (BuildDefault, and Convert on a signature mismatch). The reserved bytes are
// left as they were. Needs 28 bytes.
bool WriteDefaultOemPrivateHeader(BYTE* section, std::size_t bytes, DWORD size,
                                  bool localePaperLetter,
                                  DWORD version = kDriverVersionCode);

// Version comparisons in use.
constexpr bool VersionUpperMatches(DWORD a, DWORD b) {
  return (a >> 16) == (b >> 16);
}
// A converted section whose second header holds such a code passes only its
// two flag bytes.
constexpr bool IsFlagsOnlyVersion(DWORD v) { return v < 0x10000000; }
// A section without the second header and such a code has its payload at 12.
constexpr bool IsOldPayloadVersion(DWORD v) { return v < 0x60000000; }

// Reader checks.
// Convert and Merge: the input's signature equals the output's.
bool SignaturesMatch(const BYTE* input, std::size_t inputBytes,
                     const BYTE* output, std::size_t outputBytes);
// A cached default section (printer data or the default file): at least 29
// bytes and the upper 16 bits of its version equal the current code's.
bool AcceptCachedDefaultSection(const BYTE* data, std::size_t bytes,
                                DWORD currentVersion = kDriverVersionCode);
// DeviceCapabilities: present, signature, the exact version and the size the
// handler lays out now.
bool AcceptSectionForDeviceCapabilities(const PrivateDevmodeLocation& loc,
                                        DWORD currentSize,
                                        DWORD currentVersion = kDriverVersionCode);
// QueryJobAttributes and the document events: signature only.
bool AcceptSectionBySignature(const PrivateDevmodeLocation& loc);

}  // namespace Qvpf
