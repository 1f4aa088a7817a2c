// The devmode handler on raw sections: conversion of every payload case and
// of lengths that do not fit, the checks of a cached default, the cache
// places, and the paper matching after a Unidrv merge.
#include "framework/devmode/devmodehandler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/storage/preservationstores.h"
#include "framework/storage/storagetypes.h"
#include "platform/internal.h"
#include "platform/winspool.h"
#include "tests/support/sample_printer.h"

namespace {

using namespace Qvpf;

constexpr WORD kPublicSize = 220;

// A public DEVMODE of 220 bytes followed by a section of `room` bytes.
struct TestDevmode {
  explicit TestDevmode(WORD room) : bytes(kPublicSize + room, 0) {
    Dm()->dmSize = kPublicSize;
    Dm()->dmDriverExtra = room;
  }
  DEVMODEW* Dm() { return reinterpret_cast<DEVMODEW*>(bytes.data()); }
  BYTE* Section() { return bytes.data() + kPublicSize; }
  void Header(DWORD size, DWORD version, bool second, DWORD sizeCopy = 0, DWORD versionCopy = 0) {
    Put(0, size);
    Put(4, kOemPrivateSignature);
    Put(8, version);
    if (second) {
      Put(12, sizeCopy ? sizeCopy : size);
      Put(16, kOemPrivateSignature);
      Put(20, versionCopy ? versionCopy : version);
    }
  }
  void Put(size_t at, DWORD value) { std::memcpy(Section() + at, &value, 4); }
  DWORD Get(size_t at) {
    DWORD value;
    std::memcpy(&value, Section() + at, 4);
    return value;
  }
  std::vector<BYTE> bytes;
};

void Fill(BYTE* bytes, size_t from, size_t to, BYTE value) {
  for (size_t i = from; i < to; ++i) bytes[i] = value;
}

class DevmodeHandlerTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    SetCoreDriverKind(kCorePostScript);
  }
  void TearDown() override {
    SetCoreDriverKind(kCoreNone);
    prntest::SamplePrinterTest::TearDown();
  }

  OEMDMPARAM Params(TestDevmode* in, TestDevmode& out) {
    OEMDMPARAM p{};
    p.cbSize = sizeof(p);
    p.hPrinter = Printer();
    if (in != nullptr) {
      p.pPublicDMIn = in->Dm();
      p.pOEMDMIn = in->Section();
    }
    p.pPublicDMOut = out.Dm();
    p.pOEMDMOut = out.Section();
    p.cbBufSize = out.Dm()->dmDriverExtra;
    return p;
  }
};

// Which input bytes reach the output's payload (from byte 24), by case.
TEST_F(DevmodeHandlerTest, ConvertCopiesThePayloadByItsCase) {
  struct Case {
    const char* name;
    DWORD inSize, inVersion;
    bool second;
    DWORD sizeCopy, versionCopy;
    WORD inRoom;
    size_t source;  // first input byte copied; 0: nothing copied
    size_t length;
  };
  const Case cases[] = {
      {"current layout", 64, kDriverVersionCode, true, 0, 0, 64, 24, 40},
      {"other version", 48, 0x64020000, true, 0, 0, 64, 24, 24},
      {"old section without the copy", 40, 0x50000000, false, 0, 0, 64, 12, 28},
      {"old section that does not fit", 64, 0x50000000, false, 0, 0, 64, 0, 0},
      {"size field past the devmode", 60, 0x64020000, true, 0, 0, 40, 0, 0},
      {"size field below the header", 8, 0x64020000, true, 0, 0, 64, 0, 0},
      {"size copy that wraps", 64, kDriverVersionCode, true, 0xFFFFFFF0u, 0, 64, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDevmode in(c.inRoom), out(64);
    in.Header(c.inSize, c.inVersion, c.second, c.sizeCopy, c.versionCopy);
    for (size_t i = 24; i < c.inRoom; ++i) in.Section()[i] = static_cast<BYTE>(i);
    if (!c.second) Fill(in.Section(), 12, 24, 0x77);
    out.Header(64, kDriverVersionCode, true);
    Fill(out.Section(), 24, 64, 0xEE);
    const std::vector<BYTE> before(out.bytes);
    OEMDMPARAM p = Params(&in, out);
    CDevmodeHandler handler(Printer());
    ASSERT_EQ(handler.Convert(&p), S_OK);
    if (c.source == 0) {
      EXPECT_EQ(out.bytes, before);
      continue;
    }
    EXPECT_EQ(std::memcmp(out.Section() + 24, in.Section() + c.source, c.length), 0);
    for (size_t i = 24 + c.length; i < 64; ++i) EXPECT_EQ(out.Section()[i], 0xEE) << i;
    EXPECT_EQ(out.Get(0), 64u);
  }
}

TEST_F(DevmodeHandlerTest, ConvertOfAVeryOldWriterTakesOnlyTheFlags) {
  TestDevmode in(64), out(64);
  in.Header(64, 0x0FFFFFFF, true);
  Fill(in.Section(), 24, 64, 0x01);
  out.Header(64, kDriverVersionCode, true);
  OEMDMPARAM p = Params(&in, out);
  CDevmodeHandler handler(Printer());
  ASSERT_EQ(handler.Convert(&p), S_OK);
  EXPECT_EQ(out.Section()[24], 1);
  EXPECT_EQ(out.Section()[25], 1);
  EXPECT_EQ(out.Section()[26], 0);
}

// A foreign section, or one outside its devmode, rebuilds the header and
// keeps the output's feature area; a predefined print quality becomes the
// resolution.
TEST_F(DevmodeHandlerTest, ConvertOfAForeignSectionRebuildsTheHeader) {
  for (bool outside : {false, true}) {
    SCOPED_TRACE(outside ? "section outside its devmode" : "other signature");
    TestDevmode in(64), out(64), elsewhere(64);
    in.Header(64, kDriverVersionCode, true);
    if (!outside) in.Put(4, 0x12345678);
    Fill(out.Section(), 28, 64, 0xEE);
    out.Dm()->dmPrintQuality = -3;
    out.Dm()->dmYResolution = 600;
    OEMDMPARAM p = Params(&in, out);
    if (outside) p.pOEMDMIn = elsewhere.Section() + 80;  // not inside pPublicDMIn
    CDevmodeHandler handler(Printer());
    ASSERT_EQ(handler.Convert(&p), S_OK);
    const OemPrivateDevmodeHeader header = ReadOemPrivateHeader(out.Section(), 28);
    EXPECT_EQ(header.signature, kOemPrivateSignature);
    EXPECT_EQ(header.size, handler.GetSize());
    EXPECT_EQ(header.defaultsPending, 1);
    EXPECT_EQ(out.Section()[40], 0xEE);
    EXPECT_EQ(out.Dm()->dmPrintQuality, 600);
  }
}

// A passcode an earlier version left in clear in an encrypted feature's
// field is sealed by every conversion, the first and the later ones, and the
// other bytes of the area are kept.
TEST_F(DevmodeHandlerTest, ConvertSealsASecretHeldInClear) {
  CPreservation_Devmode layout;
  ASSERT_TRUE(InitializeCategoryLayout(layout, Description(), Printer(), kCategoryDevmode, false));
  const auto found = layout.Features().find("JobOwnerNamePassword_User");
  ASSERT_NE(found, layout.Features().end());
  ASSERT_TRUE(found->second->IsEncrypted());
  const DWORD field = kOemPrivateHeaderSize + found->second->Record().offset;
  CDevmodeHandler handler(Printer());
  const DWORD size = handler.GetSize();
  const WString clear = WSTR("4711");
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first conversion" : "later conversion");
    TestDevmode in(static_cast<WORD>(size)), out(static_cast<WORD>(size));
    in.Header(size, kDriverVersionCode, true);
    out.Header(size, kDriverVersionCode, true);
    std::memcpy(in.Section() + field, clear.data(), clear.size() * sizeof(WCHAR));
    in.Section()[size - 1] = 0x5A;
    OEMDMPARAM p = Params(&in, out);
    ASSERT_EQ(handler.Convert(&p), S_OK);
    EXPECT_NE(std::memcmp(out.Section() + field, clear.data(), clear.size() * sizeof(WCHAR)), 0);
    const FeatureArea area{out.Section() + kOemPrivateHeaderSize, size - kOemPrivateHeaderSize};
    const char* text = nullptr;
    ASSERT_TRUE(found->second->GetValueText(area, &text));
    EXPECT_STREQ(text, "4711");
    EXPECT_EQ(out.Section()[size - 1], 0x5A);
  }
}

TEST(DevmodeHandlerCache, CachedDefaultChecks) {
  struct Case {
    const char* name;
    DWORD size, version, bytesRead;
    bool accepted;
  };
  const Case cases[] = {
      {"smallest", 29, kDriverVersionCode, 29, true},
      {"header only", 28, kDriverVersionCode, 28, false},
      {"size below 29 in more bytes", 20, kDriverVersionCode, 64, false},
      {"size past the bytes read", 64, kDriverVersionCode, 40, false},
      {"larger than the cache", 70000, kDriverVersionCode, 70000, false},
      {"same upper version", 40, 0x6403FFFF, 40, true},
      {"other upper version", 40, 0x64040000, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<BYTE> data(c.bytesRead + 4, 0);
    std::memcpy(data.data(), &c.size, 4);
    std::memcpy(data.data() + 4, &kOemPrivateSignature, 4);
    std::memcpy(data.data() + 8, &c.version, 4);
    EXPECT_EQ(CDevmodeHandler::AcceptCachedDefault(data.data(), c.bytesRead), c.accepted);
  }
}

// The printer data's default serves the size and the default request; a
// buffer one byte short gets nothing.
TEST_F(DevmodeHandlerTest, PrinterDataDefaultServesSizeAndDefault) {
  std::vector<BYTE> cached(40, 0x5A);
  WriteDefaultOemPrivateHeader(cached.data(), cached.size(), 40, false);
  ASSERT_EQ(SetPrinterDataExW(Printer(), WSTR("PrinterDriverData"), WSTR("Default OEM Devmode"), REG_BINARY, cached.data(), 40),
            ERROR_SUCCESS);
  CDevmodeHandler handler(Printer());
  EXPECT_EQ(handler.GetSize(), 40u);
  TestDevmode out(40);
  OEMDMPARAM p = Params(nullptr, out);
  p.cbBufSize = 39;
  EXPECT_EQ(handler.GetDefault(&p, false), E_OUTOFMEMORY);
  EXPECT_EQ(out.Get(0), 0u);
  p.cbBufSize = 40;
  EXPECT_EQ(handler.GetDefault(&p, false), S_OK);
  EXPECT_EQ(std::memcmp(out.Section(), cached.data(), 40), 0);
}

TEST_F(DevmodeHandlerTest, DefaultFileIsCopiedToPrinterDataAtRefresh) {
  const WString kwlm = qvplat::DriverFolder() + WSTR("\\qvc4510.kwlm");
  std::vector<BYTE> cached(48, 0x11);
  WriteDefaultOemPrivateHeader(cached.data(), cached.size(), 48, true);
  HANDLE file = CreateFileW(kwlm.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, cached.data(), 48, &written, nullptr);
  CloseHandle(file);

  CDevmodeHandler handler(Printer());
  EXPECT_TRUE(handler.RefreshDefaultCache());
  BYTE stored[64] = {};
  DWORD type = 0, needed = 0;
  ASSERT_EQ(GetPrinterDataExW(Printer(), WSTR("PrinterDriverData"), WSTR("Default OEM DevMode"), &type, stored, 64, &needed),
            ERROR_SUCCESS);
  EXPECT_EQ(needed, 48u);
  EXPECT_EQ(std::memcmp(stored, cached.data(), 48), 0);
  EXPECT_EQ(handler.GetSize(), 48u);
}

// The spooler's 1-based index of a form by name.
short FormIndex(HANDLE printer, const WString& name, DWORD* count) {
  DWORD needed = 0, returned = 0;
  EnumFormsW(printer, 1, nullptr, 0, &needed, &returned);
  std::vector<BYTE> buffer(needed);
  EXPECT_TRUE(EnumFormsW(printer, 1, buffer.data(), needed, &needed, &returned));
  *count = returned;
  const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < returned; ++i)
    if (name == forms[i].pName) return static_cast<short>(i + 1);
  return 0;
}

TEST_F(DevmodeHandlerTest, UnidrvMergeMatchesTheOutputsSizeToTheInputsForm) {
  SetCoreDriverKind(kCoreUnidrv);
  DWORD count = 0;
  const short a4 = FormIndex(Printer(), WSTR("A4"), &count);
  ASSERT_GT(a4, 0);
  struct Case {
    const char* name;
    short inputPaper;
    short width, length;
    short expectPaper;
    DWORD expectFields;
  };
  const Case cases[] = {
      {"A4 upright", a4, 2100, 2970, a4, DM_PAPERSIZE},
      {"A4 turned, within the tolerance", a4, 2975, 2095, a4, DM_PAPERSIZE},
      {"another size", a4, 2150, 2970, DMPAPER_USER, DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH},
      {"no paper code", 0, 2100, 2970, DMPAPER_USER, DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH},
      {"negative paper code", -5, 2100, 2970, DMPAPER_USER, DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH},
      {"beyond the forms", static_cast<short>(count + 1), 2100, 2970, DMPAPER_USER,
       DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDevmode in(64), out(64);
    in.Header(64, kDriverVersionCode, true);
    out.Header(64, kDriverVersionCode, true);
    in.Dm()->dmFields = DM_PAPERSIZE;
    in.Dm()->dmPaperSize = c.inputPaper;
    out.Dm()->dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH | DM_NUP;
    out.Dm()->dmPaperWidth = c.width;
    out.Dm()->dmPaperLength = c.length;
    OEMDMPARAM p = Params(&in, out);
    CDevmodeHandler handler(Printer());
    ASSERT_EQ(handler.Merge(&p), S_OK);
    EXPECT_EQ(out.Dm()->dmPaperSize, c.expectPaper);
    EXPECT_EQ(out.Dm()->dmFields, c.expectFields);
  }
}

TEST_F(DevmodeHandlerTest, PostScriptMergeLeavesThePaperAndNup) {
  TestDevmode in(64), out(64);
  in.Header(64, kDriverVersionCode, true);
  out.Header(64, kDriverVersionCode, true);
  out.Dm()->dmFields = DM_PAPERWIDTH | DM_PAPERLENGTH | DM_NUP;
  out.Dm()->dmPaperWidth = 2150;
  OEMDMPARAM p = Params(&in, out);
  CDevmodeHandler handler(Printer());
  ASSERT_EQ(handler.Merge(&p), S_OK);
  EXPECT_EQ(out.Dm()->dmFields, static_cast<DWORD>(DM_PAPERWIDTH | DM_PAPERLENGTH | DM_NUP));
  EXPECT_EQ(out.Dm()->dmPaperSize, 0);
}

}  // namespace
