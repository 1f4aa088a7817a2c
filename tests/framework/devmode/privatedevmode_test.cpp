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
  DWORD expectOffset;  // checked when not 0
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
    // dmDriverExtra 10 under the Unidrv rule: looked for at dmSize, where a
    // 10-byte "section" is too small to be one.
    {"uni_extra_10", kCoreUnidrv, 220, 0, 8, 0, 10, 10, Q, 10, 0, S::kBadSectionSize, 220},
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
    // A PostScript layout read with the Unidrv rule: byte 8 of the PostScript
    // part (filler 0xCCCC here) sends the section past the buffer.
    {"wrong_rule", kCoreUnidrv, 220, 120, 114, 120, 40, 40, Q, 0, 0, S::kBadDevmode, 0},
    {"unknown_kind", 2, 220, 16, 8, 16, 40, 40, Q, 0, 0, S::kNoDevmode, 0},
};

TEST(PrivateDevmode, LocatesSectionsOfBothCoreLayouts) {
  for (const Layout& l : kLayouts) {
    SCOPED_TRACE(l.name);
    std::size_t bufferSize = 0;
    std::vector<BYTE> b = Build(l, &bufferSize);
    auto* dm = reinterpret_cast<DEVMODEW*>(b.data());
    const PrivateDevmodeLocation loc = LocateOemPrivateDevmode(dm, bufferSize, l.core);
    EXPECT_EQ(loc.status, l.expect);
    if (l.expectOffset != 0) {
      EXPECT_EQ(loc.offset, l.expectOffset);
    }
    if (l.expect == S::kFound) {
      EXPECT_EQ(loc.section, b.data() + l.expectOffset);
      EXPECT_GE(loc.available, l.sectionSize);
      EXPECT_TRUE(AcceptSectionBySignature(loc));
    } else {
      EXPECT_EQ(loc.section, nullptr);
      EXPECT_FALSE(AcceptSectionBySignature(loc));
    }
    // The self-bounded form agrees wherever the buffer is as long as the
    // devmode says.
    if (l.bufferPad == 0) {
      EXPECT_EQ(FindOemPrivateDevmode(dm, l.core), loc.section);
    }
  }
}

TEST(PrivateDevmode, NullOrTooShortDevmode) {
  EXPECT_EQ(LocateOemPrivateDevmode(nullptr, 1000, kCoreUnidrv).status, S::kNoDevmode);
  EXPECT_EQ(FindOemPrivateDevmode(static_cast<DEVMODEW*>(nullptr), kCorePostScript), nullptr);
  // A buffer that does not even reach dmDriverExtra is never read.
  std::vector<BYTE> b(offsetof(DEVMODEW, dmDriverExtra) + 1, 0);
  EXPECT_EQ(LocateOemPrivateDevmode(reinterpret_cast<DEVMODEW*>(b.data()), b.size(),
                                    kCoreUnidrv).status,
            S::kBadDevmode);
}

TEST(PrivateDevmode, VersionCodeAndComparisons) {
  EXPECT_EQ(GetDriverVersionCode(), 0x64030000u);
  EXPECT_EQ(PackVersionCode("6.4.3.0"), 0x64030000u);
  // Each part is masked to its width.
  EXPECT_EQ(PackVersionCode("1.17.257.65537"), 0x11010001u);
  EXPECT_EQ(PackVersionCode("6.4"), 0x64000000u);
  EXPECT_TRUE(VersionUpperMatches(0x6403FFFF, kDriverVersionCode));
  EXPECT_FALSE(VersionUpperMatches(0x64040000, kDriverVersionCode));
  EXPECT_TRUE(IsFlagsOnlyVersion(0x0FFFFFFF));
  EXPECT_FALSE(IsFlagsOnlyVersion(0x10000000));
  EXPECT_TRUE(IsOldPayloadVersion(0x5FFFFFFF));
  EXPECT_FALSE(IsOldPayloadVersion(0x60000000));
}

TEST(PrivateDevmode, HeaderWritersFillCopiesAndKeepReserved) {
  std::vector<BYTE> b(40, 0xAB);
  ASSERT_TRUE(WriteDefaultOemPrivateHeader(b.data(), b.size(), 40, true));
  const OemPrivateDevmodeHeader h = ReadOemPrivateHeader(b.data(), b.size());
  EXPECT_EQ(h.size, 40u);
  EXPECT_EQ(h.sizeCopy, 40u);
  EXPECT_EQ(h.signature, kOemPrivateSignature);
  EXPECT_EQ(h.signatureCopy, kOemPrivateSignature);
  EXPECT_EQ(h.version, 0x64030000u);
  EXPECT_EQ(h.versionCopy, 0x64030000u);
  EXPECT_EQ(h.defaultsPending, 1);
  EXPECT_EQ(h.localePaperLetter, 1);
  EXPECT_EQ(b[26], 0xAB);
  EXPECT_EQ(b[27], 0xAB);
  EXPECT_EQ(b[28], 0xAB);
  // 'QVPF' from the most significant byte down: reversed in memory.
  EXPECT_EQ(std::memcmp(b.data() + 4, "FPVQ", 4), 0);
  EXPECT_TRUE(HasCurrentHeader(b.data(), b.size()));

  // The merge rewrite touches the six fields only.
  b[24] = 0;
  ASSERT_TRUE(WriteOemPrivateHeaderFields(b.data(), b.size(), 36, 0x6403FFFF));
  EXPECT_EQ(b[24], 0);
  EXPECT_EQ(b[25], 1);
  EXPECT_EQ(ReadOemPrivateHeader(b.data(), b.size()).versionCopy, 0x6403FFFFu);

  // Too small a buffer is refused untouched.
  std::vector<BYTE> small(27, 0x11);
  EXPECT_FALSE(WriteDefaultOemPrivateHeader(small.data(), small.size(), 27, false));
  EXPECT_FALSE(WriteOemPrivateHeaderFields(small.data(), 23, 27));
  EXPECT_EQ(small, std::vector<BYTE>(27, 0x11));
}

TEST(PrivateDevmode, CurrentHeaderNeedsAgreeingCopies) {
  std::vector<BYTE> b(28, 0);
  WriteOemPrivateHeaderFields(b.data(), b.size(), 28);
  EXPECT_TRUE(HasCurrentHeader(b.data(), 28));
  EXPECT_FALSE(HasCurrentHeader(b.data(), 27));
  Put32(b, 12, 12);  // an old section: payload where the copy would be
  EXPECT_FALSE(HasCurrentHeader(b.data(), 28));
}

TEST(PrivateDevmode, ReaderChecks) {
  struct Case {
    const char* name;
    DWORD version;
    std::size_t bytes;
    bool cachedOk;
  };
  const Case cases[] = {
      {"current", 0x64030000, 29, true},
      {"same_abc", 0x6403FFFF, 29, true},
      {"newer_c", 0x64040000, 29, false},
      {"only_header", 0x64030000, 28, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> b(c.bytes, 0);
    if (c.bytes >= 24) WriteOemPrivateHeaderFields(b.data(), b.size(), 29, c.version);
    EXPECT_EQ(AcceptCachedDefaultSection(b.data(), b.size()), c.cachedOk);
  }
  EXPECT_FALSE(AcceptCachedDefaultSection(nullptr, 100));

  // DeviceCapabilities: exact version and the handler's current size.
  std::vector<BYTE> dm(220 + 16 + 40, 0);
  Put16(dm, offsetof(DEVMODEW, dmSize), 220);
  Put16(dm, offsetof(DEVMODEW, dmDriverExtra), 56);
  Put16(dm, 220 + 8, 16);
  WriteOemPrivateHeaderFields(dm.data() + 236, 40, 40);
  auto* devmode = reinterpret_cast<DEVMODEW*>(dm.data());
  PrivateDevmodeLocation loc = LocateOemPrivateDevmode(devmode, dm.size(), kCoreUnidrv);
  ASSERT_EQ(loc.status, S::kFound);
  EXPECT_TRUE(AcceptSectionForDeviceCapabilities(loc, 40));
  EXPECT_FALSE(AcceptSectionForDeviceCapabilities(loc, 36));
  Put32(dm, 236 + 8, 0x6403FFFF);
  EXPECT_FALSE(AcceptSectionForDeviceCapabilities(loc, 40));
  EXPECT_TRUE(AcceptSectionBySignature(loc));

  // Convert and Merge compare the signatures only.
  std::vector<BYTE> out(28, 0);
  EXPECT_FALSE(SignaturesMatch(dm.data() + 236, 40, out.data(), out.size()));
  WriteOemPrivateHeaderFields(out.data(), out.size(), 28, 1);
  EXPECT_TRUE(SignaturesMatch(dm.data() + 236, 40, out.data(), out.size()));
  EXPECT_FALSE(SignaturesMatch(dm.data() + 236, 7, out.data(), out.size()));
}

class PrivateDevmodeLocale : public prntest::PlatformTest {};

TEST_F(PrivateDevmodeLocale, LetterFlagFollowsLocalePaperSize) {
  qvplat::test::LocaleSettings locale;
  locale.paperSize = 1;
  qvplat::test::SetLocale(locale);
  EXPECT_TRUE(IsLocalePaperLetter());
  locale.paperSize = 9;
  qvplat::test::SetLocale(locale);
  EXPECT_FALSE(IsLocalePaperLetter());
  std::vector<BYTE> b(28, 0);
  WriteDefaultOemPrivateHeader(b.data(), b.size(), 28, IsLocalePaperLetter());
  EXPECT_EQ(b[25], 0);
}

}  // namespace
