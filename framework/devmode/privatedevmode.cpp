/*
 * Finds the plug-ins' section behind a DEVMODE and reads, writes and checks its header.
 * LocateOemPrivateDevmode does the offset arithmetic and returns a location with a status.
 * FindOemPrivateDevmode reduces that to a pointer, while the DeviceCapabilities and signature
 * checks take the location itself. The remaining checks and both writers work on raw bytes with a
 * length. No state is kept between calls.
 */
#include "framework/devmode/privatedevmode.h"

#include <cstring>

namespace Qvpf {
namespace {

// The core part's length may be any 16-bit number, so a section can start at an odd address;
// copying bytes avoids an unaligned DWORD access.
DWORD LoadDword(const BYTE* p) {
  DWORD v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void StoreDword(BYTE* p, DWORD v) { std::memcpy(p, &v, sizeof v); }

WORD LoadWord(const BYTE* p) {
  WORD v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Bytes of the public fields needed to read dmSize and dmDriverExtra.
constexpr std::size_t kPublicFieldsNeeded =
    offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);

}  // namespace

DWORD GetDriverVersionCode() { return PackVersionCode(kDriverVersionText); }

bool IsLocalePaperLetter() {
  WCHAR buffer[2] = {0, 0};
  // The count of 2 includes the terminator, so "1" or "9" fits, while a longer value such as "256"
  // makes the call return 0 and the answer false.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IPAPERSIZE, buffer, 2) == 0)
    return false;
  return buffer[0] == WCH('1') && buffer[1] == 0;
}

PrivateDevmodeLocation LocateOemPrivateDevmode(const DEVMODEW* devmode,
                                               std::size_t bufferSize,
                                               DWORD coreKind) {
  PrivateDevmodeLocation loc;
  if (devmode == nullptr ||
      (coreKind != kCoreUnidrv && coreKind != kCorePostScript))
    return loc;
  // Set ahead of the size checks so that each early return below reports it; the status changes
  // only once the section's first 8 bytes are known to be inside the buffer.
  loc.status = PrivateDevmodeStatus::kBadDevmode;
  if (bufferSize < kPublicFieldsNeeded) return loc;
  const BYTE* base = reinterpret_cast<const BYTE*>(devmode);
  const std::size_t dmSize = devmode->dmSize;
  const std::size_t extra = devmode->dmDriverExtra;
  // Both sizes are 16-bit values widened to size_t, so the sum cannot overflow.
  if (dmSize < kPublicFieldsNeeded || dmSize + extra > bufferSize) return loc;

  std::size_t coreSize = 0;
  const std::size_t wordAt =
      coreKind == kCorePostScript ? kPsCoreSizeWordOffset : kUniCoreSizeWordOffset;
  const std::size_t minExtra = coreKind == kCorePostScript
                                   ? kPsCoreSizeWordMinExtra
                                   : kUniCoreSizeWordMinExtra;
  // The minimum extra puts the whole word inside the driver-extra bytes, so this read stays within
  // the range checked above.
  if (extra >= minExtra) coreSize = LoadWord(base + dmSize + wordAt);

  // The section must lie inside the driver-extra bytes, with room at least
  // for its size and signature fields.
  const std::size_t end = dmSize + extra;
  const std::size_t offset = dmSize + coreSize;
  // Example: dmSize 220, extra 1000 and a core size of 600 give offset 820, end 1220 and 400 bytes
  // available. A core size of 992 still passes with exactly 8 bytes left; 993 does not.
  if (offset + 8 > end) return loc;
  // Filled in before the signature and size tests, so a caller also gets the position of a section
  // that fails them.
  loc.offset = static_cast<DWORD>(offset);
  loc.available = static_cast<DWORD>(end - offset);
  const BYTE* section = base + offset;
  if (LoadDword(section + 4) != kOemPrivateSignature) {
    loc.status = PrivateDevmodeStatus::kNoSignature;
    return loc;
  }
  const DWORD size = LoadDword(section);
  // The section may be shorter than the space available, so trailing bytes are accepted. The lower
  // limit of 12 admits sections with the old header.
  if (size < kOemPrivateOldHeaderSize || size > loc.available) {
    loc.status = PrivateDevmodeStatus::kBadSectionSize;
    return loc;
  }
  loc.status = PrivateDevmodeStatus::kFound;
  loc.section = const_cast<BYTE*>(section);
  return loc;
}

// Reads dmSize and dmDriverExtra before any check, so the caller's buffer must hold at least those
// fields.
BYTE* FindOemPrivateDevmode(DEVMODEW* devmode, DWORD coreKind) {
  if (devmode == nullptr) return nullptr;
  return LocateOemPrivateDevmode(
             devmode,
             std::size_t{devmode->dmSize} + devmode->dmDriverExtra, coreKind)
      .section;
}

const BYTE* FindOemPrivateDevmode(const DEVMODEW* devmode, DWORD coreKind) {
  return FindOemPrivateDevmode(const_cast<DEVMODEW*>(devmode), coreKind);
}

OemPrivateDevmodeHeader ReadOemPrivateHeader(const BYTE* section,
                                             std::size_t bytes) {
  OemPrivateDevmodeHeader header{};
  // Copying at most the header's size lets a 12-byte old section fill the first three fields and
  // leave the copies 0.
  if (section != nullptr)
    std::memcpy(&header, section,
                bytes < sizeof header ? bytes : sizeof header);
  return header;
}

// In an old section the payload starts where the copies would be, so all three must agree before
// the bytes from 12 on are taken as header.
bool HasCurrentHeader(const BYTE* section, std::size_t bytes) {
  if (section == nullptr || bytes < kOemPrivateHeaderSize) return false;
  const OemPrivateDevmodeHeader h = ReadOemPrivateHeader(section, bytes);
  return h.signature == kOemPrivateSignature && h.sizeCopy == h.size &&
         h.signatureCopy == h.signature && h.versionCopy == h.version;
}

bool WriteOemPrivateHeaderFields(BYTE* section, std::size_t bytes, DWORD size,
                                 DWORD version) {
  if (section == nullptr || bytes < 24) return false;
  StoreDword(section + 0, size);
  StoreDword(section + 4, kOemPrivateSignature);
  StoreDword(section + 8, version);
  StoreDword(section + 12, size);
  StoreDword(section + 16, kOemPrivateSignature);
  StoreDword(section + 20, version);
  return true;
}

bool WriteDefaultOemPrivateHeader(BYTE* section, std::size_t bytes, DWORD size,
                                  bool localePaperLetter, DWORD version) {
  // Tested before the call below, which needs only 24 bytes; otherwise a 26-byte buffer would get
  // its six fields before the failure was noticed.
  if (bytes < kOemPrivateHeaderSize) return false;
  if (!WriteOemPrivateHeaderFields(section, bytes, size, version)) return false;
  section[24] = 1;
  section[25] = localePaperLetter ? 1 : 0;
  return true;
}

// The two signatures are compared with each other, not with kOemPrivateSignature.
bool SignaturesMatch(const BYTE* input, std::size_t inputBytes,
                     const BYTE* output, std::size_t outputBytes) {
  if (input == nullptr || output == nullptr || inputBytes < 8 ||
      outputBytes < 8)
    return false;
  return LoadDword(input + 4) == LoadDword(output + 4);
}

bool AcceptCachedDefaultSection(const BYTE* data, std::size_t bytes,
                                DWORD currentVersion) {
  if (data == nullptr || bytes < kOemPrivateHeaderSize + 1) return false;
  // With current code 0x64030000, a cached 0x64030007 passes and 0x64020000 does not. Only the
  // version is compared here, not the signature or the size field.
  return VersionUpperMatches(LoadDword(data + 8), currentVersion);
}

bool AcceptSectionForDeviceCapabilities(const PrivateDevmodeLocation& loc,
                                        DWORD currentSize,
                                        DWORD currentVersion) {
  if (loc.status != PrivateDevmodeStatus::kFound || loc.section == nullptr)
    return false;
  // kFound implies at least 12 available bytes, so size, signature and version are real data and
  // not zero fill.
  const OemPrivateDevmodeHeader h =
      ReadOemPrivateHeader(loc.section, loc.available);
  return h.signature == kOemPrivateSignature && h.version == currentVersion &&
         h.size == currentSize;
}

// Old 12-byte headers pass too, so a caller must check the size before reading later fields.
bool AcceptSectionBySignature(const PrivateDevmodeLocation& loc) {
  return loc.status == PrivateDevmodeStatus::kFound && loc.section != nullptr;
}

}  // namespace Qvpf
