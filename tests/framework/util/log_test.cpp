// The debug log: switched on and off by the configuration file, the file in
// the folder at the system-drive root, the marker blocks and the dumps of
// the public devmode, its field flags and the private settings (over a
// small manager and over the sample printer's description model), the mask
// in place of secret values, whole lines from several threads, and a
// folder and file that are the user's own and never reached through a
// link someone planted.
#include "framework/util/log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/model/devicemodel_plugin.h"
#include "framework/storage/preservation_layout.h"
#include "framework/util/configpath.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"
#include "tests/support/sample_printer.h"

namespace {

using Qvpf::CLog;

constexpr const WCHAR* kConfig = WSTR("C:\\logtest\\driver.cfg");
constexpr const WCHAR* kLogFolder = WSTR("C:\\DEBUG_LOG");
constexpr const WCHAR* kLogFile = WSTR("C:\\DEBUG_LOG\\DEBUG_LOG.txt");

// A manager answering current options and feature attributes from tables.
class TableManager : public Qvpf::CDeviceModelMgr {
 public:
  std::map<std::string, std::string> options;
  std::map<std::pair<std::string, std::string>, std::string> attributes;

  HRESULT GetOption(const char* feature, const char** option) override {
    auto it = options.find(feature);
    if (it == options.end()) return E_FAIL;
    *option = it->second.c_str();
    return S_OK;
  }
  HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                              DWORD* size) override {
    auto it = attributes.find({feature, attribute});
    if (it == attributes.end()) return E_FAIL;
    *type = Qvpf::kAttributeAscii;
    *data = reinterpret_cast<const BYTE*>(it->second.c_str());
    *size = static_cast<DWORD>(it->second.size() + 1);
    return S_OK;
  }
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A devmode as an application might hand it over.
std::vector<BYTE> SampleDevmode() {
  std::vector<BYTE> bytes(sizeof(DEVMODEW), 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  const WString name = WSTR("QV Color MFP C4510 PS");
  std::memcpy(dm->dmDeviceName, name.c_str(), name.size() * sizeof(WCHAR));
  dm->dmSpecVersion = DM_SPECVERSION;
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = 0;
  dm->dmFields = 0x1 | 0x2 | 0x800 | 0x10000 | 0x20000000;
  dm->dmOrientation = 1;
  dm->dmPaperSize = 9;
  dm->dmCopies = 3;
  dm->dmDefaultSource = -2;
  dm->dmColor = 2;
  const WString form = WSTR("A4 \u00e9");
  std::memcpy(dm->dmFormName, form.c_str(), form.size() * sizeof(WCHAR));
  dm->dmPanningHeight = 4000000000u;
  return bytes;
}

class LogTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    prntest::SamplePrinterTest::SetUp();
    CLog::ResetProcessState();
    Qvpf::SetConfigurationFilePath(WSTR(""));
    ASSERT_TRUE(CreateDirectoryW(WSTR("C:\\logtest"), nullptr));
  }
  void TearDown() override {
    // Close the file before the platform drops its handles.
    CLog::ResetProcessState();
    Qvpf::SetConfigurationFilePath(WSTR(""));
    prntest::SamplePrinterTest::TearDown();
  }

  // The configuration file with the given "Log" entry (none for null),
  // made known as the process's configuration file.
  void Configure(const WCHAR* value) {
    ASSERT_TRUE(WritePrivateProfileStringW(WSTR("Other"), WSTR("Key"), WSTR("1"), kConfig));
    if (value != nullptr) {
      ASSERT_TRUE(WritePrivateProfileStringW(WSTR("Log"), WSTR("Log"), value, kConfig));
    }
    Qvpf::SetConfigurationFilePath(kConfig);
  }

  // The log file's text; "<missing>" when there is none.
  static std::string LogText() {
    const HANDLE file = CreateFileW(kLogFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string text;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
  }
};

TEST_F(LogTest, StaysOffWithoutASwitch) {
  const WCHAR* values[] = {nullptr, WSTR("0"), WSTR(""), WSTR("none")};
  for (const WCHAR* value : values) {
    SCOPED_TRACE(value ? Qvpf::WideToUtf8(value) : "no key");
    CLog::ResetProcessState();
    Configure(value);
    {
      CLog log;
      EXPECT_TRUE(log.bad());
      log << "text\n";
    }
    Qvpf::LogMarkerBlockWithManager(Qvpf::kLogDevmodeConvert, Qvpf::kLogMarkerDevmodeConvert, nullptr, 0, nullptr);
    EXPECT_EQ(CLog::GetFlags(), 0u);
    EXPECT_FALSE(CLog::IsOpen());
    EXPECT_EQ(GetFileAttributesW(kLogFolder), INVALID_FILE_ATTRIBUTES);
  }
  // No configuration file known at all.
  CLog::ResetProcessState();
  Qvpf::SetConfigurationFilePath(WSTR(""));
  CLog log;
  EXPECT_EQ(CLog::GetFlags(), 0u);
  EXPECT_EQ(GetFileAttributesW(kLogFolder), INVALID_FILE_ATTRIBUTES);
}

TEST_F(LogTest, FlagsReadInEitherBaseOncePerProcess) {
  const std::pair<const WCHAR*, DWORD> cases[] = {
      {WSTR("0x4000007"), 0x4000007u}, {WSTR("67108871"), 0x4000007u}, {WSTR("0X1"), 1u}, {WSTR("017"), 17u}, {WSTR("  5"), 5u},
  };
  for (const auto& [value, flags] : cases) {
    SCOPED_TRACE(Qvpf::WideToUtf8(value));
    CLog::ResetProcessState();
    Configure(value);
    { CLog log; }
    EXPECT_EQ(CLog::GetFlags(), flags);
  }
  // A change of the file takes effect only in a new process.
  ASSERT_TRUE(WritePrivateProfileStringW(WSTR("Log"), WSTR("Log"), WSTR("0"), kConfig));
  { CLog log; }
  EXPECT_EQ(CLog::GetFlags(), 5u);
  CLog::ResetProcessState();
  EXPECT_EQ(CLog::GetFlags(), 0u);
}

TEST_F(LogTest, DumpBitAloneOpensTheFileButWritesNothing) {
  Configure(WSTR("0x1"));
  Qvpf::LogMarkerBlockWithManager(Qvpf::kLogDevmodeConvert, Qvpf::kLogMarkerDevmodeConvert, nullptr, 0, nullptr);
  EXPECT_TRUE(CLog::IsOpen());
  EXPECT_EQ(Qvpf::GetLogRoot(), WSTR("C:\\"));
  EXPECT_EQ(Qvpf::GetLogFolder(), WSTR("C:\\DEBUG_LOG\\"));
  EXPECT_EQ(LogText(), "");
}

TEST_F(LogTest, ConvertBlockWithThePublicDevmode) {
  Configure(WSTR("0x2000001"));
  std::vector<BYTE> devmode = SampleDevmode();
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  Qvpf::LogMarkerBlockWithModel(Qvpf::kLogDevmodeConvert, Qvpf::kLogMarkerDevmodeConvert, dm,
                                static_cast<DWORD>(devmode.size()), nullptr);
  // Another marker's block is not written.
  Qvpf::LogMarkerBlockWithModel(Qvpf::kLogDevmodeMerge, Qvpf::kLogMarkerDevmodeMerge, dm,
                                static_cast<DWORD>(devmode.size()), nullptr);
  const std::vector<std::string> lines = Lines(LogText());
  ASSERT_EQ(lines.size(), 2u + 34u);
  EXPECT_EQ(lines[0], "<IOemUI::DevMode OEMDM_CONVERT> in");
  EXPECT_EQ(lines[1], "<PublicDevmode>");
  EXPECT_EQ(lines[2], "dmDeviceName             =  QV Color MFP C4510 PS");
  EXPECT_EQ(lines[3], "dmSpecVersion            =  1025");
  EXPECT_EQ(lines[5], "dmSize                   =  220");
  EXPECT_EQ(lines[7], "dmFields                 =  536938499");
  EXPECT_EQ(lines[14], "dmDefaultSource          =  -2");
  EXPECT_EQ(lines[16], "dmColor" + std::string(18, ' ') + "=  2");
  EXPECT_EQ(lines[21], "dmFormName               =  A4 \xc3\xa9");
  EXPECT_EQ(lines[35], "dmPanningHeight          =  4000000000");
  const char* order[] = {"dmDeviceName", "dmSpecVersion", "dmDriverVersion", "dmSize", "dmDriverExtra",
                         "dmFields", "dmOrientation", "dmPaperSize", "dmPaperLength", "dmPaperWidth", "dmScale",
                         "dmCopies", "dmDefaultSource", "dmPrintQuality", "dmColor", "dmDuplex", "dmYResolution",
                         "dmTTOption", "dmCollate", "dmFormName", "dmLogPixels", "dmBitsPerPel", "dmPelsWidth",
                         "dmPelsHeight", "dmDisplayFlags", "dmDisplayFrequency", "dmICMMethod", "dmICMIntent",
                         "dmMediaType", "dmDitherType", "dmReserved1", "dmReserved2", "dmPanningWidth",
                         "dmPanningHeight"};
  for (size_t i = 0; i < 34; ++i) {
    const std::string name = order[i];
    EXPECT_EQ(lines[2 + i].substr(0, 28), name + std::string(25 - name.size(), ' ') + "=  ") << name;
  }
}

TEST_F(LogTest, FieldFlagDump) {
  std::vector<BYTE> devmode = SampleDevmode();
  std::ostringstream out;
  Qvpf::DumpDmFields(out, reinterpret_cast<const DEVMODEW*>(devmode.data()), static_cast<DWORD>(devmode.size()));
  const std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[0], "<dmFields>");
  EXPECT_EQ(lines[1], "dmOrientation            =  ON");
  EXPECT_EQ(lines[3], "dmPaperLength            =  OFF");
  EXPECT_EQ(lines[12], "dmColor                  =  ON");
  EXPECT_EQ(lines[17], "dmFormName               =  ON");
  EXPECT_EQ(lines[21], "dmPelsheight             =  OFF");
  EXPECT_EQ(lines[23], "dmDisplayFrequen         =  OFF");
  EXPECT_EQ(lines[30], "dmDisplayFixedOutPut     =  ON");
  size_t on = 0;
  for (const std::string& line : lines) on += line.ends_with("=  ON");
  EXPECT_EQ(on, 5u);
}

TEST_F(LogTest, DumpsReadNoFurtherThanTheDevmodeSays) {
  // A devmode whose dmSize stops before dmFormName, in a buffer of exactly
  // that size: the fields after it get no line.
  std::vector<BYTE> full = SampleDevmode();
  const size_t shortSize = offsetof(DEVMODEW, dmFormName);
  reinterpret_cast<DEVMODEW*>(full.data())->dmSize = static_cast<WORD>(shortSize);
  std::vector<BYTE> shortDevmode(full.begin(), full.begin() + shortSize);
  const auto* dm = reinterpret_cast<const DEVMODEW*>(shortDevmode.data());
  std::ostringstream out;
  Qvpf::DumpPublicDevmode(out, dm, static_cast<DWORD>(shortDevmode.size()));
  std::vector<std::string> lines = Lines(out.str());
  ASSERT_EQ(lines.size(), 1u + 19u);
  EXPECT_EQ(lines.back(), "dmCollate                =  0");

  // A dmSize larger than the buffer: the buffer bounds the read.
  reinterpret_cast<DEVMODEW*>(shortDevmode.data())->dmSize = sizeof(DEVMODEW);
  out.str("");
  Qvpf::DumpPublicDevmode(out, dm, static_cast<DWORD>(shortDevmode.size()));
  EXPECT_EQ(Lines(out.str()).size(), 1u + 19u);

  // Too short to hold dmFields: the heading only.
  std::vector<BYTE> tiny(full.begin(), full.begin() + offsetof(DEVMODEW, dmFields));
  out.str("");
  Qvpf::DumpDmFields(out, reinterpret_cast<const DEVMODEW*>(tiny.data()), static_cast<DWORD>(tiny.size()));
  EXPECT_EQ(out.str(), "<dmFields>\n");

  // No devmode at all.
  Configure(WSTR("0x4000003"));
  Qvpf::LogMarkerBlockWithManager(Qvpf::kLogDocumentPropertySheets, Qvpf::kLogMarkerDocumentPropertySheetsIn,
                                  nullptr, 0, nullptr);
  EXPECT_EQ(LogText(), "<IOemUI::DocumentPropertySheets> in\nlpDevmode = NULL\nlpDevmode = NULL\n");
}

TEST_F(LogTest, PrivateSettingsThroughTheManager) {
  TableManager manager;
  manager.options = {{"OutputBin", "Tray1"}, {"OutputColor", "Color"}, {"BypassPaperType", "On"}};
  manager.attributes[{"PDLKind", "DefaultOption"}] = "PS";
  std::ostringstream out;
  Qvpf::DumpPrivateDevmodeFromManager(out, &manager);
  EXPECT_EQ(out.str(),
            "<PrivateDevmode>\n"
            "OutputBin                =  Tray1\n"
            "Failed to get the setting of OutputMethod\n"
            "OutputColor              =  Color\n");

  // Another page-description language: the paper-type bypass is dumped.
  manager.attributes[{"PDLKind", "DefaultOption"}] = "PCL";
  out.str("");
  Qvpf::DumpPrivateDevmodeFromManager(out, &manager);
  EXPECT_NE(out.str().find("BypassPaperType          =  On\n"), std::string::npos);

  // Through the log, inside the property-sheet markers.
  Configure(WSTR("0x4000004"));
  Qvpf::LogMarkerBlockWithManager(Qvpf::kLogDocumentPropertySheets, Qvpf::kLogMarkerDocumentPropertySheetsOut,
                                  nullptr, 0, &manager);
  EXPECT_EQ(Lines(LogText()).front(), "<IOemUI::DocumentPropertySheets> out");
  EXPECT_EQ(Lines(LogText()).size(), 6u);
}

TEST_F(LogTest, SecretValuesAreMasked) {
  TableManager manager;
  manager.options = {{"OutputBin", "Tray1"}, {"OutputMethod", "HoldPIN-4711"}, {"OutputColor", "Color"},
                     {"BypassPaperType", "Secret-0815"}};
  manager.attributes[{"OutputMethod", "*Security:"}] = "Encrypt";
  manager.attributes[{"OutputColor", "*Security:"}] = "None";
  manager.attributes[{"PDLKind", "DefaultOption"}] = "PCL";
  Configure(WSTR("0x4000004"));
  Qvpf::LogMarkerBlockWithManager(Qvpf::kLogDocumentPropertySheets, Qvpf::kLogMarkerDocumentPropertySheetsIn,
                                  nullptr, 0, &manager);
  const std::string text = LogText();
  EXPECT_NE(text.find("OutputMethod             =  ********\n"), std::string::npos);
  EXPECT_NE(text.find("OutputColor              =  Color\n"), std::string::npos);
  EXPECT_EQ(text.find("4711"), std::string::npos);
  // The field list is fixed, but a password-named setting would be masked
  // even without the mark.
  manager.attributes[{"BypassPaperType", "*Security:"}] = "Encrypt";
  std::ostringstream out;
  Qvpf::DumpPrivateDevmodeFromManager(out, &manager);
  EXPECT_EQ(out.str().find("0815"), std::string::npos);
}

TEST_F(LogTest, PrivateSettingsOfTheSampleDescriptionModel) {
  Qvpf::CResourceAccess::ReleaseShared();
  Qvpf::CDeviceDescription_PlugIn* description = Description();
  ASSERT_NE(description, nullptr);
  std::vector<Qvpf::FeatureLayoutRecord> records;
  DWORD areaSize = 0;
  ASSERT_TRUE(Qvpf::ComputeFeatureLayout(description, Qvpf::kCategoryDevmode, records, &areaSize));
  std::vector<BYTE> section(Qvpf::kOemPrivateHeaderSize + areaSize, 0);
  ASSERT_TRUE(Qvpf::WriteDefaultOemPrivateHeader(section.data(), section.size(), static_cast<DWORD>(section.size()),
                                                 false));
  {
    Qvpf::CDeviceModel_PlugIn model(description, section.data(), Printer());
    // The sample maps "OutputBin" and "OutputColor" to the core's keywords;
    // each line mirrors what the description model alone answers.
    auto line = [&model](const char* feature) {
      const char* option = nullptr;
      if (model.GetOption(feature, &option) != S_OK || option == nullptr)
        return "Failed to get the setting of " + std::string(feature) + "\n";
      const std::string name = feature;
      return name + std::string(25 - name.size(), ' ') + "=  " + option + "\n";
    };
    std::ostringstream out;
    Qvpf::DumpPrivateDevmodeFromModel(out, &model);
    // The sample has no "OutputMethod", and its page-description language
    // is PostScript, so the paper-type bypass is left out.
    EXPECT_EQ(out.str(), "<PrivateDevmode>\n" + line("OutputBin") +
                             "Failed to get the setting of OutputMethod\n" + line("OutputColor"));
  }
  Qvpf::CResourceAccess::ReleaseShared();

  // Without a model every setting fails.
  std::ostringstream out;
  Qvpf::DumpPrivateDevmodeFromModel(out, nullptr);
  EXPECT_EQ(Lines(out.str()).size(), 5u);
}

TEST_F(LogTest, FolderThatCannotBeMadeLeavesTheLogClosed) {
  // A plain file where the folder should be.
  const HANDLE blocker = CreateFileW(kLogFolder, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(blocker, INVALID_HANDLE_VALUE);
  CloseHandle(blocker);
  Configure(WSTR("0x2000001"));
  std::vector<BYTE> devmode = SampleDevmode();
  Qvpf::LogMarkerBlockWithModel(Qvpf::kLogDevmodeConvert, Qvpf::kLogMarkerDevmodeConvert,
                                reinterpret_cast<const DEVMODEW*>(devmode.data()),
                                static_cast<DWORD>(devmode.size()), nullptr);
  EXPECT_EQ(CLog::GetFlags(), 0x2000001u);
  EXPECT_FALSE(CLog::IsOpen());
  CLog log;
  EXPECT_TRUE(log.bad());
  EXPECT_EQ(GetFileAttributesW(kLogFolder) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// The log folder and file on the host, and what a planted link points at.
class LogPlacementTest : public LogTest {
 protected:
  std::string HostFolder() const { return Root() + "/drive_c/DEBUG_LOG"; }
  std::string HostFile() const { return HostFolder() + "/DEBUG_LOG.txt"; }
  std::string Elsewhere() const { return Root() + "/elsewhere"; }

  static std::string HostText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  static void WriteHost(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
  }

  // Switches the log on and writes one marker block.
  void LogSomething() {
    Configure(WSTR("0x2000000"));
    Qvpf::LogMarkerBlockWithManager(Qvpf::kLogDevmodeConvert, Qvpf::kLogMarkerDevmodeConvert, nullptr, 0, nullptr);
  }
};

TEST_F(LogPlacementTest, CreatedFolderIsTheOwnersAlone) {
  const mode_t old = umask(0);  // a permissive creation mask changes nothing
  LogSomething();
  umask(old);
  ASSERT_TRUE(CLog::IsOpen());
  struct stat st;
  ASSERT_EQ(lstat(HostFolder().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(HostText(HostFile()), std::string(Qvpf::kLogMarkerDevmodeConvert) + "\n");
}

TEST_F(LogPlacementTest, PlantedFolderLinkIsNotFollowed) {
  ASSERT_EQ(mkdir(Elsewhere().c_str(), 0700), 0);
  ASSERT_EQ(symlink(Elsewhere().c_str(), HostFolder().c_str()), 0);
  LogSomething();
  EXPECT_FALSE(CLog::IsOpen());
  EXPECT_EQ(HostText(Elsewhere() + "/DEBUG_LOG.txt"), "<missing>");
  // Under another case the platform's names still find the link.
  ASSERT_EQ(unlink(HostFolder().c_str()), 0);
  ASSERT_EQ(symlink(Elsewhere().c_str(), (Root() + "/drive_c/debug_log").c_str()), 0);
  CLog::ResetProcessState();
  LogSomething();
  EXPECT_FALSE(CLog::IsOpen());
  EXPECT_EQ(HostText(Elsewhere() + "/DEBUG_LOG.txt"), "<missing>");
}

TEST_F(LogPlacementTest, PlantedFileLinkIsNotFollowed) {
  ASSERT_EQ(mkdir(HostFolder().c_str(), 0700), 0);
  const std::string victim = Root() + "/victim.txt";
  WriteHost(victim, "keep");
  ASSERT_EQ(symlink(victim.c_str(), HostFile().c_str()), 0);
  LogSomething();
  EXPECT_FALSE(CLog::IsOpen());
  EXPECT_EQ(HostText(victim), "keep");

  // A dangling link does not create its target either.
  ASSERT_EQ(unlink(HostFile().c_str()), 0);
  const std::string missing = Root() + "/created-through-link.txt";
  ASSERT_EQ(symlink(missing.c_str(), HostFile().c_str()), 0);
  CLog::ResetProcessState();
  LogSomething();
  EXPECT_FALSE(CLog::IsOpen());
  EXPECT_EQ(HostText(missing), "<missing>");
}

TEST_F(LogPlacementTest, ExistingFolderMustNotBeOpenToOthers) {
  ASSERT_EQ(mkdir(HostFolder().c_str(), 0700), 0);
  const struct {
    mode_t mode;
    bool used;
  } cases[] = {{0777, false}, {0730, false}, {0702, false}, {0755, true}, {0700, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(chmod(HostFolder().c_str(), c.mode), 0);
    CLog::ResetProcessState();
    LogSomething();
    EXPECT_EQ(CLog::IsOpen(), c.used);
    struct stat st;
    ASSERT_EQ(lstat(HostFolder().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode);  // an existing folder keeps its access
  }
}

TEST_F(LogPlacementTest, FolderOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a folder away needs the superuser";
  ASSERT_EQ(mkdir(HostFolder().c_str(), 0700), 0);
  ASSERT_EQ(chown(HostFolder().c_str(), 65534, 65534), 0);
  LogSomething();
  EXPECT_FALSE(CLog::IsOpen());
  EXPECT_EQ(HostText(HostFile()), "<missing>");
}

TEST_F(LogTest, LinesOfThreadsNeverMix) {
  Configure(WSTR("0x1"));
  constexpr int kLines = 300;
  auto writer = [](char tag) {
    for (int i = 0; i < kLines; ++i) {
      CLog log;
      // Every part reaches the stream by a call of its own.
      log << tag << ':' << i;
      for (int k = 0; k < 8; ++k) log << ' ' << tag;
      log << '\n';
    }
  };
  std::thread first(writer, 'a');
  std::thread second(writer, 'b');
  first.join();
  second.join();
  const std::vector<std::string> lines = Lines(LogText());
  ASSERT_EQ(lines.size(), 2u * kLines);
  for (const std::string& line : lines) {
    ASSERT_FALSE(line.empty());
    const char tag = line[0];
    std::string expected = std::string(1, tag) + ':' + line.substr(2, line.find(' ') - 2);
    for (int k = 0; k < 8; ++k) expected += std::string(" ") + tag;
    EXPECT_EQ(line, expected);
  }
}

TEST_F(LogTest, TwoLogsAppendToOneFile) {
  Configure(WSTR("0x1"));
  {
    CLog log;
    log << "first\n";
  }
  // Another process's open of the same file, shared.
  const HANDLE other = CreateFileW(kLogFile, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(other, "other\n", 6, &written, nullptr));
  CloseHandle(other);
  {
    CLog log;
    log << "second";  // no line end: handed over when the log goes
  }
  EXPECT_EQ(LogText(), "first\nother\nsecond");
  EXPECT_EQ(std::string(CLog().flags() & std::ios::left ? "left" : "right"), "left");
}

}  // namespace
