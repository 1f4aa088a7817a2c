// The sample printer's description files: they parse, merge and compile,
// the binary description agrees with its source, and the look-ups that the
// device model and the constraint engine make find what they need.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/description/compileddescription.h"
#include "framework/description/kwlaccess.h"
#include "framework/description/kwlfileinfo.h"
#include "framework/description/kwlsingleton.h"
#include "framework/description/kwltree.h"
#include "framework/description/preconfig.h"
#include "platform/internal.h"
#include "tests/framework/description/description_test_util.h"
#include "tests/support/sample_printer.h"

namespace {

namespace fs = std::filesystem;
using desctest::DescriptionTest;
using Qvpf::CKWLAccess;
using Qvpf::NodeHandle;

const WCHAR kDriverName[] = WSTR("QV Color MFP C4510 PS");

fs::path SampleSourceRoot() { return prntest::SourceRoot(); }
fs::path ModelFolder() { return SampleSourceRoot() / "samples" / "qvc4510"; }

// Binary mode keeps the bytes as they are, which the comparison with the compiled description
// needs. A file that cannot be opened yields an empty string, not an error.
std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Gives each test its own copy of the model folder in C:\drv, with the paths a driver would be
// handed in dependent_.
class SampleModelTest : public DescriptionTest {
 protected:
  void SetUp() override {
    DescriptionTest::SetUp();
    ASSERT_TRUE(fs::exists(ModelFolder() / "qvc4510.kwl")) << ModelFolder();
    // The singleton's description outlives a test, so it is dropped before and after each one;
    // otherwise a test could see the description of an earlier test.
    Qvpf::CKWLSingleton::DiscardDescription();
    // The model folder as the installer leaves it in the driver folder, the
    // dependent files in the order of their names.
    ASSERT_TRUE(CreateDirectoryW(WSTR("C:\\drv"), nullptr));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ModelFolder())) {
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order. Sorting gives dependent_ the same order on each
    // machine.
    std::sort(names.begin(), names.end());
    for (const auto& name : names) {
      const fs::path source = ModelFolder() / name;
      // Without an overwrite option copy_file throws if the target exists, so C:\drv must start
      // out without these files.
      fs::copy_file(source, qvplat::HostPath(WSTR("C:\\drv\\") + Qvpf::Utf8ToWide(name)));
      dependent_.push_back(WSTR("C:\\drv\\") + Qvpf::Utf8ToWide(name));
    }
  }
  void TearDown() override {
    Qvpf::CKWLSingleton::DiscardDescription();
    DescriptionTest::TearDown();
  }

  // Windows paths of all regular files in the model folder, including ones that CKwlFileInfo does
  // not count as description files, such as qvc4510.cfg.
  std::vector<WString> dependent_;
};

TEST_F(SampleModelTest, BinaryDescriptionMatchesItsSource) {
  // The layout source lies in its own folder, outside ModelFolder, so it is not among the files
  // copied to C:\drv.
  const fs::path source = SampleSourceRoot() / "samples" / "qvc4510-src" / "qvc4510_layout.kwl";
  ASSERT_TRUE(fs::exists(source));
  const std::string committed = ReadHostFile(ModelFolder() / "qvc4510.kwlb");
  Qvpf::CKwlTree tree(qvplat::WindowsPath(source.string()));
  const std::vector<BYTE> compiled = Qvpf::CompiledDescription::Compile(tree)->Serialize();
  // Compared byte for byte, so Serialize must give the same output for the same source. A change
  // to the layout source or to the binary format needs a newly compiled qvc4510.kwlb alongside it.
  EXPECT_EQ(std::string(compiled.begin(), compiled.end()), committed)
      << "samples/qvc4510/qvc4510.kwlb is out of date: compile samples/qvc4510-src/qvc4510_layout.kwl with kwlc";
  // It is recognised as binary by its content.
  EXPECT_TRUE(tree.IsBinaryFile(WSTR("C:\\drv\\qvc4510.kwlb")));
}

TEST_F(SampleModelTest, LoadsWithEveryFileAndThePreConfiguration) {
  Qvpf::CKwlFileInfo files(dependent_, kDriverName);
  // The list follows the kind of file, not the order of dependent_: by name .kwls sorts before
  // .kwlt, yet it comes last here. The order matters because later files override earlier ones, as
  // *MaxLocalForm: shows below. The .cfg file is reported separately and not counted.
  ASSERT_EQ(files.GetFileCount(), 4);
  EXPECT_EQ(files.GetFileName(0), WSTR("C:\\drv\\qvc4510.kwl"));
  EXPECT_EQ(files.GetFileName(1), WSTR("C:\\drv\\qvc4510.kwlb"));
  EXPECT_EQ(files.GetFileName(2), WSTR("C:\\drv\\qvc4510.kwlt"));
  EXPECT_EQ(files.GetFileName(3), WSTR("C:\\drv\\qvc4510.kwls"));
  EXPECT_EQ(files.GetConfigurationFile(), WSTR("C:\\drv\\qvc4510.cfg"));

  Qvpf::DescriptionLoadReport report;
  auto d = Qvpf::LoadDescriptionFileSet(files, &report);
  EXPECT_TRUE(report.preConfigRefused.empty());
  EXPECT_EQ(report.cacheLocationWritten, 0);
  CKWLAccess access(d.get());

  // Reads the first value of a keyword; a null node means the top level of the description. The
  // lambdas return values, so they use EXPECT: a fatal ASSERT works only in functions returning
  // void. A failed look-up is reported with its keyword and the test goes on.
  auto value = [&](const NodeHandle* node, const char* keyword) {
    std::string v;
    EXPECT_TRUE(access.GetNthValue(node, keyword, 0, v)) << keyword;
    return v;
  };
  auto feature = [&](const char* name) {
    NodeHandle node;
    EXPECT_TRUE(access.FindNode(nullptr, "*Feature:", name, node)) << name;
    return node;
  };
  auto option = [&](const NodeHandle& f, const char* name) {
    NodeHandle node;
    EXPECT_TRUE(access.FindNode(&f, "*Option:", name, node)) << name;
    return node;
  };

  // Model data and the resource DLL of the default string set.
  EXPECT_EQ(value(nullptr, "*ModelName:"), "QV Color MFP C4510");
  EXPECT_EQ(value(nullptr, "*RegSubKey:"), "QV\\QV Color MFP C4510");
  EXPECT_EQ(value(nullptr, "*MaxLocalForm:"), "48");  // replaced by the .kwls file
  NodeHandle resdll = feature("RESDLL");
  // Two steps lead to the DLL: *DefaultStringDLL: gives the name of an option, and that option of
  // the RESDLL feature carries the file name in *Name:.
  NodeHandle strings = option(resdll, value(nullptr, "*DefaultStringDLL:").c_str());
  EXPECT_EQ(value(&strings, "*Name:"), "QVC4510R.DLL");

  // Macros, includes and the merge of the later files.
  NodeHandle units = feature("Units");
  NodeHandle mm = option(units, "Millimeter");
  EXPECT_EQ(value(&mm, "*rcNameID:"), "RESDLL.StringRes.13095");
  EXPECT_EQ(value(&units, "*DefaultOption:"), "Inches");
  NodeHandle paper = feature("PaperSize");
  EXPECT_EQ(value(&paper, "*PPDKeywordMap:"), "PageSize");
  EXPECT_EQ(value(&paper, "*DefaultOption:"), "Letter");
  NodeHandle a4 = option(paper, "A4");
  EXPECT_EQ(value(&a4, "*dmPaperSize:"), "9");
  NodeHandle tray1 = option(feature("InputBin"), "Tray1");
  EXPECT_EQ(value(&tray1, "*Name:"), "Tray 1 (Multi-Purpose)");
  EXPECT_EQ(value(&tray1, "*PPDKeywordMap:"), "Tray1");
  std::vector<std::string> media;
  NodeHandle mediaType = feature("MediaType");
  access.GetValueStrings(&mediaType, "*Option:", media);
  EXPECT_EQ(media.back(), "Recycled");

  // The pre-configuration: new defaults, and the generated arrays.
  EXPECT_EQ(value(&paper, "*OEMDataType:"), "OEMDM_MUST");
  NodeHandle memory = feature("InstalledMemory");
  EXPECT_EQ(value(&memory, "*DefaultOption:"), "4096MB");
  NodeHandle duplexUnit = feature("DuplexOption");
  EXPECT_EQ(value(&duplexUnit, "*DefaultOption:"), "True");
  NodeHandle array;
  // Generated arrays are named PreConfig_, feature, kind and option, so DuplexOption enforced to
  // True is found under this name. ASSERT is used because the handle is read next.
  ASSERT_TRUE(access.FindNode(nullptr, "*ForcedConstraintsArray:", "PreConfig_DuplexOption_enforced_True", array));
  std::vector<std::string> constraints;
  access.GetValueStrings(&array, "*Constraint:", constraints);
  // All three entries lead back to DuplexOption.True: from any other option, at AllProp:OPEN and
  // at Printing:START. The generated text has blanks after the commas; the parsed lists have none.
  EXPECT_EQ(constraints, (std::vector<std::string>{"LIST(DuplexOption.!True,SILENTCHANGE,DuplexOption.True)",
                                                   "LIST(AllProp:OPEN,SILENTCHANGE,DuplexOption.True)",
                                                   "LIST(Printing:START,SILENTCHANGE,DuplexOption.True)"}));
  EXPECT_TRUE(access.FindNode(nullptr, "*ForcedConstraintsArray:", "PreConfig_OutputColor_display_SHOW", array));

  // Constraint arrays of the model, their lists without blanks.
  ASSERT_TRUE(access.FindNode(nullptr, "*ConstraintsArray:", "DuplexNeedsUnit", array));
  // The vector is used again, so the strings of the pre-configuration array must go before the
  // next comparison.
  constraints.clear();
  access.GetValueStrings(&array, "*Constraint:", constraints);
  EXPECT_EQ(constraints,
            (std::vector<std::string>{"LIST(DuplexOption.False,NORMAL,NONE)", "LIST(Duplex.!None,NOTALLOW,NONE)"}));

  // The layout from the binary file, the configuration tab from the .kwlt.
  NodeHandle hierarchy;
  ASSERT_TRUE(access.FindNode(nullptr, "*LayoutHierarchy:", "DOCPROP", hierarchy));
  std::vector<std::string> tabs;
  access.GetValueStrings(&hierarchy, "*Tab:", tabs);
  // The whole list is compared, so the order of the tabs counts as well as their presence. The
  // configuration tab is not part of DOCPROP and is looked up by itself below.
  EXPECT_EQ(tabs, (std::vector<std::string>{"TAB_T013_Basic", "TAB_T006_LayoutWatermark", "TAB_T016_TrayOutput",
                                             "TAB_T003_PaperOutput", "TAB_T015_Finishing", "TAB_T010_SpecialPages",
                                             "TAB_T005_Graphics", "TAB_T009_Color", "TAB_T014_WatermarkForm",
                                             "TAB_T007_Advanced", "TAB_T012_Fax"}));
  NodeHandle configuration;
  ASSERT_TRUE(access.FindNode(nullptr, "*Tab:", "TAB_T001_Configuration", configuration));
  std::vector<std::string> checkBoxes;
  access.GetValueStrings(&configuration, "*CheckBox:", checkBoxes);
  EXPECT_EQ(checkBoxes.back(), "CHK_T001_FaxKit");

  // A second process takes the cache.
  Qvpf::DescriptionLoadReport second;
  // The second load must read from the location the first one wrote, number 0 in both reports.
  // Comparing the serialized form covers the whole description, not just the values picked out
  // above.
  auto cached = Qvpf::LoadDescriptionFileSet(files, &second);
  EXPECT_EQ(second.cacheLocationRead, 0);
  EXPECT_EQ(cached->Compiled().Serialize(), d->Compiled().Serialize());
}

// The unit labels beside measure boxes read millimetres and inches from the
// model's own resource DLL: every sample's DLL has them.
TEST_F(SampleModelTest, EverySamplesResourcesNameTheUnitLabels) {
  const fs::path built = prntest::SampleModelFolder().parent_path();
  ASSERT_TRUE(CreateDirectoryW(WSTR("C:\\res"), nullptr));
  for (const char* dll : {"qvc4510/QVC4510R.DLL", "qvp4510/QVP4510R.DLL", "qvp4510-qdn/QVP4510Q.DLL"}) {
    SCOPED_TRACE(dll);
    const fs::path source = built / dll;
    ASSERT_TRUE(fs::exists(source)) << source;
    // Only the file name is kept, so the DLLs of three folders share C:\res. Their names differ,
    // which keeps them separate modules.
    const WString path = WSTR("C:\\res\\") + Qvpf::Utf8ToWide(source.filename().string());
    fs::copy_file(source, qvplat::HostPath(path), fs::copy_options::overwrite_existing);
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    // The pair type is spelled out because it cannot be deduced from nested braces.
    for (const auto& [id, text] : {std::pair<UINT, WString>{13093, WSTR("mm")}, {13094, WSTR("in.")}}) {
      // Zeroed so that an id without a string compares as empty text and fails with a readable
      // message.
      WCHAR buffer[32] = {};
      LoadStringW(module, id, buffer, 32);
      EXPECT_EQ(WString(buffer), text) << id;
    }
    FreeLibrary(module);
  }
}

// What a person reads spells "Color" one way in every sample: the names of
// the descriptions' features and options.
TEST(SampleTexts, EveryNameSpellsColorOneWay) {
  for (const char* folder : {"qvc4510", "qvc4510-site", "qvp4510", "qvp4510-qdn"}) {
    for (const auto& entry : fs::recursive_directory_iterator(SampleSourceRoot() / "samples" / folder)) {
      const std::string extension = entry.path().extension().string();
      // Only text descriptions are read line by line; the binary .kwlb is left out, as are the
      // .kwls and .cfg files.
      if (extension != ".kwl" && extension != ".kwi" && extension != ".kwlt" && extension != ".kwlm") continue;
      std::istringstream lines(ReadHostFile(entry.path()));
      int number = 0;
      for (std::string line; std::getline(lines, line);) {
        ++number;
        // Only display names are checked, so keywords, option keys and comments may be spelled
        // otherwise.
        if (line.find("*Name:") == std::string::npos) continue;
        EXPECT_EQ(line.find("Colour"), std::string::npos) << entry.path() << ":" << number << ": " << line;
      }
    }
  }
}

// The features that name a paper's type name each paper alike, so that the
// Basic tab, the summaries, the special pages and the wizard agree: the
// options of one key have one name in all of them (the model-variant file
// last, as it refines the others).
TEST(SampleTexts, EveryPaperTypeIsNamedAlike) {
  // Options are matched by key across these features. A feature added here must name at least one
  // option in the files read, or the count check below fails.
  const std::vector<std::string> features = {"PaperType", "MediaType", "SPPaperType", "SPPaperType2nd",
                                             "MFNaviPaperType"};
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(ModelFolder())) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".kwl" || extension == ".kwi") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  // Added after the sort so that it is read last: a later name for the same feature and option
  // overwrites the earlier one in the map.
  files.push_back(ModelFolder() / "qvc4510.kwlt");
  // feature -> option -> name
  std::map<std::string, std::map<std::string, std::string>> names;
  for (const fs::path& file : files) {
    std::istringstream lines(ReadHostFile(file));
    // Feature, option and depth start afresh for each file, so a block must carry its own
    // *Feature: and *Option: lines within the file that names it.
    std::string feature, option;
    int depth = 0;
    for (std::string line; std::getline(lines, line);) {
      const size_t start = line.find_first_not_of(" \t");
      if (start == std::string::npos) continue;
      const std::string text = line.substr(start);
      // Depth tells where a line belongs: features at 0, their options at 1, an option's own
      // entries at 2. A brace counts only at the start of a line, after its indentation, and as
      // one per line. A *Name: at another depth, such as that of the feature itself, is passed
      // over.
      if (text.rfind("{", 0) == 0) ++depth;
      else if (text.rfind("}", 0) == 0) --depth;
      else if (depth == 0 && text.rfind("*Feature: ", 0) == 0) feature = text.substr(10);
      else if (depth == 1 && text.rfind("*Option: ", 0) == 0) option = text.substr(9);
      else if (depth == 2 && text.rfind("*Name: \"", 0) == 0 &&
               std::find(features.begin(), features.end(), feature) != features.end())
        names[feature][option] = text.substr(8, text.rfind('"') - 8);
    }
  }
  // Without this check, a feature whose names were not found would drop out of the comparison
  // unnoticed and the test would pass on less than it claims.
  ASSERT_EQ(names.size(), features.size());
  for (const auto& [feature, options] : names)
    for (const auto& [option, name] : options)
      for (const auto& [other, otherOptions] : names) {
        // Options that the other feature lacks are skipped; only shared keys must agree. Each pair
        // of features is met from both sides, so one mismatch is reported twice.
        auto same = otherOptions.find(option);
        if (same != otherOptions.end()) {
          EXPECT_EQ(same->second, name) << feature << "." << option << " and " << other << "." << option;
        }
      }
}

}  // namespace
