#include "framework/devmode/privatedevmode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/testhooks.h"
#include "tests/support/platform_fixture.h"

namespace {

using namespace Qvpf;

void Put16(std::vector<BYTE>& b, std::size_t at, WORD v) {
  std::memcpy(b.data() + at, &v, 2);
}
void Put32(std::vector<BYTE>& b, std::size_t at, DWORD v) {
  std::memcpy(b.data() + at, &v, 4);
}

// One hand-built devmode: public fields of `dmSize` bytes, a core part of
// `corePart` bytes whose size word (at `wordAt`, if it fits) holds
// `sizeWord`, then a section of `sectionRoom` bytes whose header says
// `sectionSize` / `signature`. dmDriverExtra is `extra` (or corePart +
// sectionRoom when 0); the buffer is `bufferPad` bytes longer or shorter.
struct Layout {
  const char* name;
  DWORD core;
  WORD dmSize;
  WORD corePart;
  WORD wordAt;
  WORD sizeWord;
  WORD sectionRoom;
  DWORD sectionSize;
  DWORD signature;
  WORD extra;      // 0: corePart + sectionRoom
  int bufferPad;   // added to dmSize + dmDriverExtra for the buffer size
  PrivateDevmodeStatus expect;
  DWORD expectOffset;  // checked when found
};

std::vector<BYTE> Build(const Layout& l, std::size_t* bufferSize) {
  const std::size_t extra = l.extra ? l.extra : l.corePart + l.sectionRoom;
  const std::size_t logical = l.dmSize + extra;
  const std::size_t room = l.dmSize + l.corePart + l.sectionRoom;
  std::vector<BYTE> b(std::max(logical, room) + 64, 0xCC);
  std::memset(b.data(), 0, l.dmSize);
  Put16(b, offsetof(DEVMODEW, dmSize), l.dmSize);
  Put16(b, offsetof(DEVMODEW, dmDriverExtra), static_cast<WORD>(extra));
  if (l.wordAt + 2u <= l.corePart) Put16(b, l.dmSize + l.wordAt, l.sizeWord);
  const std::size_t s = l.dmSize + l.corePart;
  if (l.sectionRoom >= 8) {
    Put32(b, s, l.sectionSize);
    Put32(b, s + 4, l.signature);
  }
  if (l.sectionRoom >= 12) Put32(b, s + 8, kDriverVersionCode);
  *bufferSize = static_cast<std::size_t>(static_cast<long>(logical) + l.bufferPad);
  return b;
}

constexpr DWORD Q = kOemPrivateSignature;
using S = PrivateDevmodeStatus;

const Layout kLayouts[] = {
    // name, core, dmSize, corePart, wordAt, sizeWord, room, size, sig, extra, pad, expect, offset
    {"ps_normal", kCorePostScript, 220, 120, 114, 120, 40, 40, Q, 0, 0, S::kFound, 340},
    {"uni_normal", kCoreUnidrv, 220, 16, 8, 16, 40, 40, Q, 0, 0, S::kFound, 236},
    // dmDriverExtra 116 under the PostScript rule: the core part counts as
    // empty and the section is looked for right behind the public fields.
    {"ps_extra_116", kCorePostScript, 220, 0, 114, 0, 116, 116, Q, 116, 0, S::kFound, 220},
    {"uni_extra_10", kCoreUnidrv, 220, 0, 8, 0, 10, 10, Q, 10, 0, S::kNotFoundDummy, 0},
    {"older_dmsize", kCorePostScript, 156, 120, 114, 120, 28, 28, Q, 0, 0, S::kFound, 276},
    {"odd_offset", kCoreUnidrv, 221, 17, 8, 17, 28, 28, Q, 0, 0, S::kFound, 238},
    {"old_12_byte", kCoreUnidrv, 220, 16, 8, 16, 12, 12, Q, 0, 0, S::kFound, 236},
    // Size and version look right, the signature does not.
    {"bad_signature", kCorePostScript, 220, 120, 114, 120, 40, 40, 0x46505651, 0, 0, S::kNoSignature, 0},
    // The size word sends the section past dmDriverExtra.
    {"word_past_end", kCorePostScript, 220, 120, 114, 0xFFFF, 40, 40, Q, 0, 0, S::kBadDevmode, 0},
    {"no_room_for_sig", kCoreUnidrv, 220, 16, 8, 16, 7, 7, Q, 0, 0, S::kBadDevmode, 0},
    {"section_too_big", kCoreUnidrv, 220, 16, 8, 16, 40, 41, Q, 0, 0, S::kBadSectionSize, 0},
    {"section_too_small", kCoreUnidrv, 220, 16, 8, 16, 40, 11, Q, 0, 0, S::kBadSectionSize, 0},
    // dmDriverExtra claims more than the buffer holds.
    {"short_buffer", kCorePostScript, 220, 120, 114, 120, 40, 40, Q, 0, -1, S::kBadDevmode, 0},
    {"tiny_dmsize", kCoreUnidrv, 40, 16, 8, 16, 40, 40, Q, 0, 0, S::kBadDevmode, 0},
    // A PostScript layout read with the Unidrv rule: the word at byte 8 of
    // the PostScript part (here 0) points to the core part itself.
    {"wrong_rule", kCoreUnidrv, 220, 120, 114, 120, 40, 40, Q, 0, 0, S::kNoSignature, 0},
    {"unknown_kind", 2, 220, 16, 8, 16, 40, 40, Q, 0, 0, S::kNoDevmode, 0},
};

}  // namespace
