// The private-devmode requests, printer events and job attributes through the
// plug-in object over the sample printer and the real host core.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/devmode/devmodehandler.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/feature/dmliteaccess.h"
#include "framework/util/printerdata.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "tests/ui/ui_test_support.h"

namespace {

namespace fs = std::filesystem;

class PluginDevmodeTest : public uitest::PluginObjectTest {
 protected:
  std::u16string Kwlm() const { return qvplat::DriverFolder() + u"\\qvc4510.kwlm"; }
  std::vector<BYTE> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::vector<BYTE> PrinterDataDefault() {
    DWORD size = 0;
    auto data = Qvpf::GetPrinterDataAlloc(Printer(), u"Default OEM DevMode", size);
    return data ? std::vector<BYTE>(data.get(), data.get() + size) : std::vector<BYTE>();
  }
  // On a printer without hard disk and RAM disk (a merge of a devmode
  // asking for collation drops it), the default once merged.
  void MergedDefaultWithoutDisks(std::vector<BYTE>& merged) {
    ASSERT_TRUE(Qvpf::SetPrinterDataString(Printer(), Qvpf::kDriverSettingsKey, u"HardDisk", u"False"));
    ASSERT_TRUE(Qvpf::SetPrinterDataString(Printer(), Qvpf::kDriverSettingsKey, u"RamDisk", u"False"));
    Start();
    Size();
    std::vector<BYTE> fresh;
    ASSERT_EQ(Default(fresh), S_OK);
    merged = fresh;
    ASSERT_EQ(Merge(fresh, merged), S_OK);
  }
  bool CoreLogHas(const std::string& text) {
    for (const std::string& line : core_->CallLog())
      if (line.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(PluginDevmodeTest, DefaultIsBuiltOnceThenServedFromItsCaches) {
  // The default file's last-write time survives the rewrite.
  HANDLE file = CreateFileW(Kwlm().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME old{0x12345678, 0x01D00000};
  ASSERT_TRUE(SetFileTime(file, nullptr, nullptr, &old));
  CloseHandle(file);

  Start();
  const DWORD size = Size();
  ASSERT_GT(size, Qvpf::kOemPrivateHeaderSize);
  std::vector<BYTE> devmode;
  ASSERT_EQ(Default(devmode), S_OK);
  const Qvpf::OemPrivateDevmodeHeader header = Qvpf::ReadOemPrivateHeader(Section(devmode), size);
  EXPECT_EQ(header.size, size);
  EXPECT_TRUE(Qvpf::HasCurrentHeader(Section(devmode), size));
  EXPECT_EQ(header.defaultsPending, 1);
  EXPECT_EQ(header.localePaperLetter, 1);
  const std::vector<BYTE> section(Section(devmode), Section(devmode) + size);
  EXPECT_EQ(PrinterDataDefault(), section);
  EXPECT_EQ(FileBytes(qvplat::HostPath(Kwlm())), section);
  file = CreateFileW(Kwlm().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                     nullptr);
  FILETIME now{};
  ASSERT_TRUE(GetFileTime(file, nullptr, nullptr, &now));
  CloseHandle(file);
  EXPECT_EQ(now.dwLowDateTime, old.dwLowDateTime);
  EXPECT_EQ(now.dwHighDateTime, old.dwHighDateTime);

  // A second object answers from printer data without building anything.
  object_->Release();
  object_ = nullptr;
  Start();
  Size();
  core_->ClearCallLog();
  std::vector<BYTE> again;
  ASSERT_EQ(Default(again), S_OK);
  EXPECT_EQ(std::vector<BYTE>(Section(again), Section(again) + size), section);
  EXPECT_TRUE(core_->CallLog().empty());

  OEMDMPARAM shortBuffer = Params();
  shortBuffer.pPublicDMIn = prntest::Dm(again);
  shortBuffer.pOEMDMOut = Section(again);
  shortBuffer.cbBufSize = size - 1;
  EXPECT_EQ(object_->DevMode(OEMDM_DEFAULT, &shortBuffer), E_OUTOFMEMORY);
  EXPECT_EQ(object_->DevMode(OEMDM_DEFAULT, nullptr), E_INVALIDARG);
}

TEST_F(PluginDevmodeTest, DefaultOfAnotherLocaleIsBuiltAgain) {
  Start();
  Size();
  std::vector<BYTE> devmode;
  ASSERT_EQ(Default(devmode), S_OK);
  object_->Release();
  object_ = nullptr;

  qvplat::test::LocaleSettings a4;
  a4.paperSize = 9;
  qvplat::test::SetLocale(a4);
  Start();
  const DWORD size = Size();
  ASSERT_EQ(Default(devmode), S_OK);
  EXPECT_EQ(Qvpf::ReadOemPrivateHeader(Section(devmode), size).localePaperLetter, 0);
  EXPECT_EQ(PrinterDataDefault()[25], 0);
}

TEST_F(PluginDevmodeTest, DefaultFileLinkIsNotFollowed) {
  const fs::path target = fs::path(Root()) / "elsewhere.bin";
  std::ofstream(target) << "keep";
  const fs::path kwlm = qvplat::HostPath(Kwlm());
  fs::remove(kwlm);
  fs::create_symlink(target, kwlm);
  Start();
  Size();
  std::vector<BYTE> devmode;
  EXPECT_EQ(Default(devmode), S_OK);
  EXPECT_EQ(FileBytes(target.string()), std::vector<BYTE>({'k', 'e', 'e', 'p'}));
  EXPECT_TRUE(fs::is_symlink(kwlm));
  EXPECT_FALSE(PrinterDataDefault().empty());
}

TEST_F(PluginDevmodeTest, OnlyTheFirstMergeOfADefaultSetsThePaper) {
  Start();
  const DWORD size = Size();
  std::vector<BYTE> fresh;
  ASSERT_EQ(Default(fresh), S_OK);
  std::vector<BYTE> merged = fresh;
  core_->ClearCallLog();
  ASSERT_EQ(Merge(fresh, merged), S_OK);
  EXPECT_TRUE(CoreLogHas("PageSize=Letter"));
  EXPECT_TRUE(CoreLogHas("%MetafileSpooling=False"));
  EXPECT_EQ(Qvpf::ReadOemPrivateHeader(Section(merged), size).defaultsPending, 0);

  std::vector<BYTE> later = merged;
  core_->ClearCallLog();
  ASSERT_EQ(Merge(merged, later), S_OK);
  EXPECT_FALSE(CoreLogHas("PageSize"));
}

// The installed disks that decide whether a merge keeps the collation come
// from printer data, kept by the plug-in's handler for the freshness of its
// merges and then read again.
TEST_F(PluginDevmodeTest, MergesKeepTheInstalledDisksForAWhile) {
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 10, 0, 0, 0});
  std::vector<BYTE> merged;
  ASSERT_NO_FATAL_FAILURE(MergedDefaultWithoutDisks(merged));
  auto keepsCollation = [&] {
    std::vector<BYTE> input = merged;
    prntest::Dm(input)->dmFields |= DM_COLLATE;
    prntest::Dm(input)->dmCollate = DMCOLLATE_TRUE;
    std::vector<BYTE> output = input;
    EXPECT_EQ(Merge(input, output), S_OK);
    return (prntest::Dm(output)->dmFields & DM_COLLATE) != 0;
  };
  EXPECT_FALSE(keepsCollation());
  ASSERT_TRUE(Qvpf::SetPrinterDataString(Printer(), Qvpf::kDriverSettingsKey, u"HardDisk", u"True"));
  qvplat::test::AdvanceTestClock(Qvpf::kMergePrinterDataFreshness - 1);
  EXPECT_FALSE(keepsCollation());
  qvplat::test::AdvanceTestClock(1);
  EXPECT_TRUE(keepsCollation());
  qvplat::test::UseRealClock();
}

// A later merge of the bytes of the last one answers what that merge wrote
// without asking the core; a change of any byte or size it reads gives the
// answer of a full merge, and it touches nothing past the section's buffer
// nor reads past the input's own bytes.
TEST_F(PluginDevmodeTest, LaterMergesAnswerAsAFullMerge) {
  std::vector<BYTE> base;
  ASSERT_NO_FATAL_FAILURE(MergedDefaultWithoutDisks(base));
  const DWORD size = core_->PluginPrivateSize();
  struct Request {
    std::vector<BYTE> input, output;
    DWORD bufferSize;
    bool inPlace = false;
    // Adds to a size field of the input section.
    void AddToInputSize(DWORD size, size_t at, int delta) {
      BYTE* field = input.data() + input.size() - size + at;
      DWORD value;
      std::memcpy(&value, field, sizeof(value));
      value += delta;
      std::memcpy(field, &value, sizeof(value));
    }
  };
  // The merge of a request, on copies of its devmodes; the input is copied
  // to a buffer of exactly its bytes, whatever its devmode claims.
  auto mergeOf = [&](const Request& request, bool& askedCore) {
    std::vector<BYTE> output = request.output;
    std::unique_ptr<BYTE[]> input(new BYTE[request.input.size()]);
    std::memcpy(input.get(), request.input.data(), request.input.size());
    BYTE* in = request.inPlace ? output.data() : input.get();
    OEMDMPARAM p = Params();
    p.pPublicDMIn = reinterpret_cast<DEVMODEW*>(in);
    p.pOEMDMIn = in + (Section(output) - output.data());
    p.pPublicDMOut = prntest::Dm(output);
    p.pOEMDMOut = Section(output);
    p.cbBufSize = request.bufferSize;
    core_->ClearCallLog();
    EXPECT_EQ(object_->DevMode(OEMDM_MERGE, &p), S_OK);
    askedCore = !core_->CallLog().empty();
    return output;
  };
  struct Case {
    const char* name;
    void (*change)(Request&, DWORD size);
    bool kept;  // a repeated merge of the changed request is answered without the core
  };
  const Case cases[] = {
      {"the same bytes", [](Request&, DWORD) {}, true},
      {"in place", [](Request& r, DWORD) { r.inPlace = true; }, true},
      {"a byte of the input section",
       [](Request& r, DWORD) { r.input[r.input.size() - 40] ^= 0x5A; }, true},
      {"the input section's signature",
       [](Request& r, DWORD size) { r.input[r.input.size() - size + 4] ^= 0xFF; }, false},
      {"the input devmode claims more than its buffer",
       [](Request& r, DWORD) { prntest::Dm(r.input)->dmDriverExtra += 4096; }, true},
      {"the input section's sizes claim more than its bytes",
       [](Request& r, DWORD size) {
         r.AddToInputSize(size, 0, 16);
         r.AddToInputSize(size, 12, 16);
       },
       false},
      {"the input section's size below its bytes",
       [](Request& r, DWORD size) { r.AddToInputSize(size, 0, -4); }, false},
      {"the input section's size copy",
       [](Request& r, DWORD size) { r.AddToInputSize(size, 12, 1); }, false},
      {"the output's paper", [](Request& r, DWORD) { prntest::Dm(r.output)->dmPaperSize = DMPAPER_A3; }, true},
      {"the output's quality",
       [](Request& r, DWORD) {
         prntest::Dm(r.output)->dmPrintQuality = -3;
         prntest::Dm(r.output)->dmYResolution = 1200;
       },
       true},
      {"a byte of the output's core part",
       [](Request& r, DWORD) { r.output[sizeof(DEVMODEW) + 2] ^= 0x01; }, true},
      {"a byte of the output section",
       [](Request& r, DWORD) { r.output[r.output.size() - 30] ^= 0x10; }, true},
      {"a short output buffer", [](Request& r, DWORD size) { r.bufferSize = size - 10; }, true},
  };
  const Request same{base, base, size};
  Request unrelated = same;
  prntest::Dm(unrelated.input)->dmCopies = 7;
  prntest::Dm(unrelated.output)->dmCopies = 7;
  bool asked = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Request request = same;
    c.change(request, size);
    // After a merge of other bytes the request runs in full.
    mergeOf(unrelated, asked);
    const std::vector<BYTE> full = mergeOf(request, asked);
    EXPECT_TRUE(asked);
    mergeOf(same, asked);
    EXPECT_EQ(mergeOf(same, asked), base);
    EXPECT_FALSE(asked);
    EXPECT_EQ(mergeOf(request, asked), full);
    EXPECT_EQ(mergeOf(request, asked), full);
    EXPECT_EQ(asked, !c.kept);
    if (request.bufferSize < size) {
      // Bytes past the buffer are neither the merge's to write nor part of
      // the request it compares.
      for (size_t i = request.output.size() - 10; i < request.output.size(); ++i) request.output[i] = 0xEE;
      const std::vector<BYTE> past = mergeOf(request, asked);
      EXPECT_FALSE(asked);
      EXPECT_EQ(std::vector<BYTE>(past.end() - 10, past.end()), std::vector<BYTE>(10, 0xEE));
      EXPECT_EQ(std::vector<BYTE>(past.begin(), past.end() - 10), std::vector<BYTE>(full.begin(), full.end() - 10));
    }
  }
}

// The printer's initialisation reads the cached default and the printer
// data anew: no merge after it answers what one before it wrote.
TEST_F(PluginDevmodeTest, PrinterInitialisationEndsTheKeptMergeAnswers) {
  std::vector<BYTE> merged;
  ASSERT_NO_FATAL_FAILURE(MergedDefaultWithoutDisks(merged));
  std::vector<BYTE> input = merged;
  prntest::Dm(input)->dmFields |= DM_COLLATE;
  prntest::Dm(input)->dmCollate = DMCOLLATE_TRUE;
  auto keepsCollation = [&] {
    std::vector<BYTE> output = input;
    EXPECT_EQ(Merge(input, output), S_OK);
    return (prntest::Dm(output)->dmFields & DM_COLLATE) != 0;
  };
  EXPECT_FALSE(keepsCollation());
  EXPECT_FALSE(keepsCollation());
  ASSERT_TRUE(Qvpf::SetPrinterDataString(Printer(), Qvpf::kDriverSettingsKey, u"HardDisk", u"True"));
  EXPECT_FALSE(keepsCollation());
  EXPECT_EQ(object_->PrinterEvent(const_cast<PWSTR>(kPrinter), PRINTER_EVENT_INITIALIZE, 0, 0), S_OK);
  EXPECT_TRUE(keepsCollation());
  EXPECT_TRUE(keepsCollation());
}

TEST_F(PluginDevmodeTest, InitializeStoresTheUserPathAndTheCustomizationState) {
  // A default only in the default file reaches printer data.
  std::vector<BYTE> cached(40, 0);
  Qvpf::WriteDefaultOemPrivateHeader(cached.data(), cached.size(), 40, true);
  std::ofstream(qvplat::HostPath(Kwlm()), std::ios::binary).write(reinterpret_cast<char*>(cached.data()), 40);
  Start();
  EXPECT_EQ(object_->PrinterEvent(const_cast<PWSTR>(kPrinter), PRINTER_EVENT_INITIALIZE, 0, 0), S_OK);

  std::u16string id, path;
  ASSERT_TRUE(Qvpf::GetPrinterDataString(Printer(), u"", u"PRNID", id));
  ASSERT_TRUE(Qvpf::GetPrinterDataString(Printer(), u"", u"UserEntrySubPath", path));
  EXPECT_EQ(path, u"Software\\QV\\QV Color MFP C4510\\" + id);
  DWORD customized = 7;
  ASSERT_TRUE(Qvpf::GetPrinterDataDword(Printer(), u"", u"CustomizedDriver", customized));
  EXPECT_EQ(customized, 0u);
  EXPECT_EQ(PrinterDataDefault(), cached);
  EXPECT_EQ(object_->PrinterEvent(const_cast<PWSTR>(kPrinter), PRINTER_EVENT_DELETE, 0, 0), S_OK);
  EXPECT_EQ(object_->PrinterEvent(const_cast<PWSTR>(u"No Such Printer"), PRINTER_EVENT_INITIALIZE, 0, 0), S_OK);
}

TEST_F(PluginDevmodeTest, JobAttributesOnlyWithThePostScriptCore) {
  Start();
  Size();
  std::vector<BYTE> devmode;
  ASSERT_EQ(Default(devmode), S_OK);
  ATTRIBUTE_INFO_1 attributes{};
  attributes.dwDrvNumberOfCopies = 0xFFFFFFFFu;
  // The sample has a hard disk: the printer collates, nothing is written.
  EXPECT_EQ(object_->QueryJobAttributes(Printer(), prntest::Dm(devmode), 1, reinterpret_cast<LPBYTE>(&attributes)),
            S_OK);
  EXPECT_EQ(attributes.dwDrvNumberOfCopies, 0xFFFFFFFFu);
  // A devmode that claims more driver extra than its section holds is read
  // as having no section.
  prntest::Dm(devmode)->dmDriverExtra = static_cast<WORD>(core_->CorePrivateSize() + 20);
  EXPECT_EQ(object_->QueryJobAttributes(Printer(), prntest::Dm(devmode), 1, reinterpret_cast<LPBYTE>(&attributes)),
            S_OK);

  object_->Release();
  object_ = nullptr;
  Start(true);
  EXPECT_EQ(object_->QueryJobAttributes(Printer(), prntest::Dm(devmode), 1, reinterpret_cast<LPBYTE>(&attributes)),
            E_NOTIMPL);
}

}  // namespace
