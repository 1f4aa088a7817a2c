// The resource DLLs over the sample model's DLL and description: DLL lists
// searched in order, empty strings treated as missing, failed loads
// remembered, one module map for every handler, and the default string and
// layout DLLs named by the description.
#include "framework/description/resourcehandler.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/description/kwlaccess.h"
#include "framework/description/resourcestrings.h"
#include "platform/internal.h"
#include "tests/framework/description/description_test_util.h"

namespace {

namespace fs = std::filesystem;
using desctest::DescriptionTest;
using Qvpf::CResourceAccess;
using Qvpf::CResourceHandler;

fs::path SourceRoot() { return prntest::SourceRoot(); }

fs::path TestProgramFolder() {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  return n > 0 ? fs::path(std::string(self, static_cast<size_t>(n))).parent_path() : fs::path();
}

// The sample model's DLL, and the loader's fixture DLL as a second DLL with
// other strings (1 "First string", 3, 15, 16, 101, 500, 4106 "%1: %2\n",
// 65535; ids 0, 2 and 4096-4105 are empty entries of its tables).
fs::path SampleDll() { return TestProgramFolder().parent_path() / "samples" / "qvc4510" / "QVC4510R.DLL"; }
fs::path FixtureDll() { return TestProgramFolder() / "fixtures" / "qvmodres.dll"; }

const WCHAR kFormSizeMetric[] = WSTR("%1 (%2 x %3 mm)");

class ResourceHandlerTest : public DescriptionTest {
 protected:
  void SetUp() override {
    DescriptionTest::SetUp();
    CResourceAccess::ReleaseShared();
    if (!fs::exists(SampleDll())) GTEST_SKIP() << "no " << SampleDll() << " in this build";
    ASSERT_TRUE(CreateDirectoryW(WSTR("C:\\model"), nullptr));
    Copy(SampleDll(), WSTR("C:\\model\\QVC4510R.DLL"));
    if (fs::exists(FixtureDll())) Copy(FixtureDll(), WSTR("C:\\model\\SECOND.DLL"));
  }
  void TearDown() override {
    // The platform's reset unloads every module: forget them first.
    CResourceAccess::ReleaseShared();
    DescriptionTest::TearDown();
  }

  static void Copy(const fs::path& from, const WString& to) {
    fs::copy_file(from, qvplat::HostPath(to), fs::copy_options::overwrite_existing);
  }
  static bool HaveSecondDll() { return fs::exists(FixtureDll()); }

  // The sample description with its include files, read from C:\model.
  static std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> SampleDescription() {
    // The description and every include file beside it.
    for (const auto& entry : fs::directory_iterator(SourceRoot() / "samples" / "qvc4510")) {
      const fs::path& from = entry.path();
      if (from.extension() != ".kwi" && from.filename() != "qvc4510.kwl") continue;
      Copy(from, WSTR("C:\\model\\") + Qvpf::Utf8ToWide(from.filename().string()));
    }
    Qvpf::CKwlTree tree(WSTR("C:\\model\\qvc4510.kwl"));
    auto description = std::make_unique<Qvpf::CDeviceDescription_PlugIn_bin>(Qvpf::CompiledDescription::Compile(tree));
    description->SetBaseDirectory(WSTR("C:\\model\\qvc4510.kwl"));
    return description;
  }
};

TEST_F(ResourceHandlerTest, SampleDescriptionNamesTheDefaultDlls) {
  auto description = SampleDescription();
  ASSERT_EQ(description->GetBaseDirectory(), WSTR("C:\\model\\"));
  CResourceHandler handler(description->GetBaseDirectory());
  WString text;
  ASSERT_TRUE(handler.LoadDefaultString(description.get(), Qvpf::kIdsFormSizeMetric, text));
  EXPECT_EQ(text, kFormSizeMetric);
  EXPECT_TRUE(handler.LoadDefaultString(description.get(), Qvpf::kIdsMessageFirst, text));
  EXPECT_EQ(text, WSTR("Setting Not Available"));

  Qvpf::CKWLAccess access(description.get());
  WString list;
  EXPECT_TRUE(Qvpf::GetDefaultResourceDll(access, "String", list));
  EXPECT_EQ(list, WSTR("QVC4510R.DLL"));
  list.clear();
  EXPECT_TRUE(Qvpf::GetDefaultResourceDll(access, "Layout", list));
  EXPECT_EQ(list, WSTR("QVC4510R.DLL"));
  list = WSTR("kept");
  EXPECT_FALSE(Qvpf::GetDefaultResourceDll(access, "string", list));
  EXPECT_FALSE(Qvpf::GetDefaultResourceDll(access, "Picture", list));
  EXPECT_EQ(list, WSTR("kept"));

  // The layout DLL holds the dialog templates and pictures of the
  // description's "*Resource:" references; id 0 gives the first module
  // that loads, and only the low 16 bits of an id count.
  HMODULE module = handler.FindResourceModule(WSTR("QVC4510R.DLL"), 0, nullptr);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(handler.FindResourceModule(WSTR("missing.dll, QVC4510R.DLL"), 1000, RT_DIALOG), module);
  EXPECT_EQ(handler.FindResourceModule(WSTR("QVC4510R.DLL"), 0x10000 + 1000, RT_DIALOG), module);
  EXPECT_EQ(handler.FindResourceModule(WSTR("QVC4510R.DLL"), 20501, RT_BITMAP), module);
  EXPECT_EQ(handler.FindResourceModule(WSTR("QVC4510R.DLL"), 20501, RT_DIALOG), nullptr);
  EXPECT_EQ(handler.FindResourceModule(WSTR("QVC4510R.DLL"), 999, RT_DIALOG), nullptr);
  EXPECT_EQ(handler.FindResourceModule(WSTR("missing.dll"), 0, nullptr), nullptr);
}

TEST_F(ResourceHandlerTest, ListsAreSearchedInOrder) {
  if (!HaveSecondDll()) GTEST_SKIP() << "no " << FixtureDll() << " in this build";
  struct Case {
    const WCHAR* list;
    UINT id;
    bool found;
    WString text;
  };
  const Case cases[] = {
      // The first DLL that holds the string wins; names are trimmed.
      {WSTR(" SECOND.DLL , QVC4510R.DLL"), 4106, true, WSTR("%1: %2\n")},
      {WSTR("QVC4510R.DLL,SECOND.DLL"), 4106, true, WSTR("    %1: %2\n")},
      // Present only in the second DLL.
      {WSTR("SECOND.DLL,QVC4510R.DLL"), Qvpf::kIdsFormSizeMetric, true, kFormSizeMetric},
      {WSTR("QVC4510R.DLL,SECOND.DLL"), 1, true, WSTR("First string")},
      // An empty entry of the first DLL's table counts as missing.
      {WSTR("SECOND.DLL,QVC4510R.DLL"), 4100, true, WSTR("This setting cannot be used with the current settings.")},
      {WSTR("SECOND.DLL"), 2, false, WSTR("")},
      // Missing DLLs and empty pieces are passed over.
      {WSTR("missing.dll, ,,QVC4510R.DLL"), Qvpf::kIdsFormSizeMetric, true, kFormSizeMetric},
      {WSTR("   "), Qvpf::kIdsFormSizeMetric, false, WSTR("")},
      {WSTR(""), Qvpf::kIdsFormSizeMetric, false, WSTR("")},
      {WSTR("missing.dll"), Qvpf::kIdsFormSizeMetric, false, WSTR("")},
      // Blanks are trimmed, other white space is part of the name.
      {WSTR("\tQVC4510R.DLL"), Qvpf::kIdsFormSizeMetric, false, WSTR("")},
      // No DLL of the list has the string.
      {WSTR("QVC4510R.DLL,SECOND.DLL"), 7, false, WSTR("")},
  };
  CResourceHandler handler(WSTR("C:\\model\\"));
  for (const auto& c : cases) {
    WString text = WSTR("unchanged");
    EXPECT_EQ(handler.LoadResourceString(c.list, c.id, text), c.found) << Qvpf::WideToUtf8(c.list) << " " << c.id;
    EXPECT_EQ(text, c.found ? c.text : WSTR("unchanged")) << Qvpf::WideToUtf8(c.list) << " " << c.id;
  }
}

TEST_F(ResourceHandlerTest, AFailedLoadIsRememberedForTheProcess) {
  CResourceHandler handler(WSTR("C:\\model"));
  WString text;
  EXPECT_FALSE(handler.LoadResourceString(WSTR("LATE.DLL"), Qvpf::kIdsFormSizeMetric, text));
  Copy(SampleDll(), WSTR("C:\\model\\LATE.DLL"));
  EXPECT_FALSE(handler.LoadResourceString(WSTR("LATE.DLL"), Qvpf::kIdsFormSizeMetric, text));
  EXPECT_EQ(handler.FindResourceModule(WSTR("LATE.DLL"), 0, nullptr), nullptr);
  CResourceHandler another(WSTR("C:\\model"));
  EXPECT_EQ(another.FindResourceModule(WSTR("LATE.DLL"), 0, nullptr), nullptr);
  // The next process (a fresh shared access) finds it.
  CResourceAccess::ReleaseShared();
  CResourceHandler fresh(WSTR("C:\\model"));
  EXPECT_TRUE(fresh.LoadResourceString(WSTR("LATE.DLL"), Qvpf::kIdsFormSizeMetric, text));
  EXPECT_EQ(text, kFormSizeMetric);
}

TEST_F(ResourceHandlerTest, HandlersShareOneModuleMap) {
  ASSERT_TRUE(CreateDirectoryW(WSTR("C:\\other"), nullptr));
  CResourceHandler first(WSTR("C:\\model"));
  HMODULE module = first.FindResourceModule(WSTR("QVC4510R.DLL"), 0, nullptr);
  ASSERT_NE(module, nullptr);
  // The last handler constructed sets the folder for everyone; a name
  // already loaded keeps its module.
  CResourceHandler second(WSTR("C:\\other"));
  EXPECT_EQ(second.FindResourceModule(WSTR("QVC4510R.DLL"), 0, nullptr), module);
  EXPECT_EQ(CResourceAccess::Shared()->GetDirectory(), WSTR("C:\\other"));
  WString text;
  EXPECT_TRUE(second.LoadResourceString(WSTR("QVC4510R.DLL"), Qvpf::kIdsFormSizeMetric, text));
  if (HaveSecondDll()) {
    EXPECT_EQ(first.FindResourceModule(WSTR("SECOND.DLL"), 0, nullptr), nullptr) << "looked for in C:\\other";
    first.SetResourceDirectory(WSTR("C:\\model"));
    EXPECT_EQ(second.FindResourceModule(WSTR("SECOND.DLL"), 0, nullptr), nullptr) << "failure remembered";
  }
  // A name is trimmed before the look-up, so it finds the module loaded
  // under the trimmed name.
  EXPECT_EQ(second.FindResourceModule(WSTR("  QVC4510R.DLL "), 0, nullptr), module);
}

TEST_F(ResourceHandlerTest, DescriptionsWithoutADefaultStringDll) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"no keyword", "*Feature: RESDLL\n{\n*Option: StringRes\n{\n*Name: QVC4510R.DLL\n}\n}\n"},
      {"no feature", "*DefaultStringDLL: StringRes\n*Feature: Other\n{\n*Option: StringRes\n{\n*Name: QVC4510R.DLL\n}\n}\n"},
      {"no option", "*DefaultStringDLL: StringRes\n*Feature: RESDLL\n{\n*Option: LayoutRes\n{\n*Name: QVC4510R.DLL\n}\n}\n"},
      {"no name", "*DefaultStringDLL: StringRes\n*Feature: RESDLL\n{\n*Option: StringRes\n{\n*File: QVC4510R.DLL\n}\n}\n"},
  };
  for (const auto& c : cases) {
    auto description = Describe(c.text);
    CResourceHandler handler(WSTR("C:\\model"));
    WString text = WSTR("unchanged");
    EXPECT_FALSE(handler.LoadDefaultString(description.get(), Qvpf::kIdsFormSizeMetric, text)) << c.name;
    EXPECT_FALSE(handler.LoadDefaultString(description.get(), Qvpf::kIdsFormSizeMetric, text)) << c.name;
    EXPECT_EQ(text, WSTR("unchanged")) << c.name;
    Qvpf::CKWLAccess access(description.get());
    WString list;
    EXPECT_FALSE(Qvpf::GetDefaultResourceDll(access, "String", list)) << c.name;
    EXPECT_TRUE(list.empty()) << c.name;
  }
  // A failed resolution is not remembered: a description that has the
  // entries resolves on the next request.
  auto good = Describe(
      "*DefaultStringDLL: StringRes\n"
      "*Feature: RESDLL\n{\n*Option: StringRes\n{\n*Name: \" missing.dll, QVC4510R.DLL\"\n}\n}\n");
  CResourceHandler handler(WSTR("C:\\model"));
  WString text;
  EXPECT_TRUE(handler.LoadDefaultString(good.get(), Qvpf::kIdsFormSizeMetric, text));
  EXPECT_EQ(text, kFormSizeMetric);
  Qvpf::CKWLAccess access(good.get());
  WString list;
  EXPECT_TRUE(Qvpf::GetDefaultResourceDll(access, "String", list));
  EXPECT_EQ(list, WSTR(" missing.dll, QVC4510R.DLL"));
  // Once resolved, the list is remembered for the process: the layout list
  // is not (this description has none).
  auto none = Describe("*Other: x\n");
  Qvpf::CKWLAccess noneAccess(none.get());
  EXPECT_TRUE(Qvpf::GetDefaultResourceDll(noneAccess, "String", list));
  EXPECT_EQ(list, WSTR(" missing.dll, QVC4510R.DLL"));
  EXPECT_FALSE(Qvpf::GetDefaultResourceDll(noneAccess, "Layout", list));
  // The handler keeps its own copy too.
  EXPECT_TRUE(handler.LoadDefaultString(none.get(), Qvpf::kIdsFormSizeMetric, text));
}

}  // namespace
