// The PostScript core stand-in over the sample PPD: the file's conformance,
// features and attributes, settings with and without conflict resolution,
// devmodes, the user-interface and rendering helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/core/core_driver.h"
#include "host/core/ppd_reader.h"
#include "tests/host/core_test_support.h"

using namespace prnhost::core;
using prntest::Dm;
using prntest::DmSize;

namespace {

// The braces pick the iterator-range constructor: PCSTR* does not convert to std::string, so the
// two pointers are not taken as two elements. The strings are copied, and the result no longer
// depends on the helper's list.
std::vector<std::string> Features(IPrintCoreHelper* helper) {
  PCSTR* list = nullptr;
  DWORD count = 0;
  EXPECT_EQ(helper->EnumFeatures(&list, &count), S_OK);
  return {list, list + count};
}

// A feature without a list, such as %PSMemory, still answers S_OK. The null check turns a list
// pointer left null into an empty vector.
std::vector<std::string> Options(IPrintCoreHelper* helper, const char* feature) {
  PCSTR* list = nullptr;
  DWORD count = 0;
  EXPECT_EQ(helper->EnumOptions(feature, &list, &count), S_OK);
  return list == nullptr ? std::vector<std::string>{} : std::vector<std::string>(list, list + count);
}

// Gives the option's keyword or, on failure, the HRESULT in angle brackets. A test can so expect a
// failure with the same comparison, as in "<" + std::to_string(E_FAIL) + ">". A null dm with size
// 0 reads the current settings.
std::string Get(IPrintCoreHelper* helper, const DEVMODEW* dm, DWORD size, const char* feature) {
  PCSTR option = nullptr;
  HRESULT hr = helper->GetOption(dm, size, feature, &option);
  return hr == S_OK ? std::string(option) : "<" + std::to_string(hr) + ">";
}

// Opens a new core from the sample PPD for each test, so printer settings and font substitutions
// changed by one test do not reach the next. The fatal assertions in SetUp keep a test body from
// running on a null helper.
class PostScriptCoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    core_ = CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
    ASSERT_NE(core_, nullptr) << error;
    helper_ = core_->HelperPS();
    ASSERT_NE(helper_, nullptr);
  }

  // Sets pairs on a devmode (null: the current settings); returns the result word.
  DWORD Set(DEVMODEW* dm, DWORD size, BOOL resolve, std::vector<PRINT_FEATURE_OPTION> pairs, HRESULT expected = S_OK) {
    // 99 is neither a count nor a result that the tests expect, so an output the call left alone
    // shows up in the comparison.
    DWORD written = 99, result = 99;
    EXPECT_EQ(helper_->SetOptions(dm, size, resolve, pairs.data(), static_cast<DWORD>(pairs.size()), &written, &result),
              expected);
    // Success means that the whole list was taken, also when a conflict was then resolved or left.
    // After a failure the count is not checked here, because good pairs ahead of the bad one may
    // have been written.
    if (expected == S_OK) {
      EXPECT_EQ(written, pairs.size());
    }
    // Of use only when the call succeeded; the tests that expect E_INVALIDARG ignore it.
    return result;
  }

  // Owns the core that helper_ was obtained from. The fixture keeps helper_ as a plain pointer and
  // does not release it.
  std::unique_ptr<CoreDriver> core_;
  IPrintCoreHelperPS* helper_ = nullptr;
};

}  // namespace

TEST(SamplePpdTest, ConformsAndBrokenFilesAreReported) {
  // Comparing with an empty vector, not just testing for emptiness, makes a failure print the
  // problems found.
  EXPECT_EQ(CheckPpdConformance(prntest::SamplePpd()), std::vector<std::string>{});

  // The general keywords that the first three cases share. The last case leaves this block out and
  // so lacks *NickName.
  const std::string head =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
      "*LanguageEncoding: ISOLatin1\n*PCFileName: \"BROKEN.PPD\"\n*Manufacturer: \"QV\"\n*Product: \"(Broken)\"\n"
      "*PSVersion: \"(3010.000) 0\"\n*ModelName: \"Broken\"\n*ShortNickName: \"Broken\"\n*NickName: \"Broken\"\n";
  // A5 is a page size here but has no *PaperDimension, which is what the first case looks for. The
  // other cases use the same block and carry this gap as well.
  const std::string pages =
      "*OpenUI *PageSize: PickOne\n*DefaultPageSize: A4\n*PageSize A4: \"a4\"\n*PageSize A5: \"a5\"\n*CloseUI: *PageSize\n"
      "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: A4\n*PageRegion A4: \"a4\"\n*CloseUI: *PageRegion\n"
      "*DefaultImageableArea: A4\n*ImageableArea A4: \"12 12 583 829\"\n"
      "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n";
  // `expected` is a part of one problem's text, not the whole list of problems.
  struct Case {
    const char* name;
    std::string text;
    const char* expected;
  } cases[] = {
      {"missing paper", head + pages, "*PaperDimension missing for A5"},
      {"bad default", head + pages + "*OpenUI *Duplex: PickOne\n*DefaultDuplex: Both\n*Duplex None: \"\"\n*CloseUI: *Duplex\n",
       "*DefaultDuplex names no option"},
      {"unknown constraint", head + pages + "*UIConstraints: *PageSize A4 *Stapler On\n", "unknown keyword"},
      {"missing keyword", "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n" + pages, "missing *NickName"},
  };
  for (const auto& c : cases) {
    // The rounds use the same file name. That works because the object removes its file at the end
    // of a round, before the next one writes it.
    prntest::TempFile file("broken.ppd", c.text);
    auto problems = CheckPpdConformance(file.Path());
    bool found = false;
    // One match among the problems is enough. The "bad default" text, for instance, has the A5 gap
    // beside the default it is about, so an exact list would tie the cases to each other.
    for (const auto& p : problems) found = found || p.find(c.expected) != std::string::npos;
    EXPECT_TRUE(found) << c.name << ": " << testing::PrintToString(problems);
  }
}

// The constraint on the third line names one keyword and nothing for it to exclude, so reading
// stops there. The error has to carry both the file name and that line number.
TEST(SamplePpdTest, UnreadableFileNamesTheLine) {
  prntest::TempFile file("syntax.ppd",
                        "*PPD-Adobe: \"4.3\"\n*ModelName: \"x\"\n*UIConstraints: *PageSize\n");
  CoreModel model;
  // The file gives a model name on its second line, before the line that fails. Finding "kept"
  // afterwards shows that a failed read does not leave a half-filled model with the caller.
  model.modelName = "kept";
  std::string error;
  EXPECT_FALSE(ReadPpdModel(file.Path(), model, error));
  EXPECT_NE(error.find("syntax.ppd: "), std::string::npos) << error;
  EXPECT_NE(error.find("(line 3)"), std::string::npos) << error;
  EXPECT_EQ(model.modelName, "kept");
  // A file that cannot be opened gives a null core, with the path in the error text.
  EXPECT_EQ(CoreDriver::OpenPostScript("/nonexistent/x.ppd", error), nullptr);
  EXPECT_NE(error.find("/nonexistent/x.ppd"), std::string::npos);
}

// The list is compared whole and in order, so a feature added to the sample PPD, removed from it
// or moved has to be changed here too. Names starting with % are the core's own settings.
TEST_F(PostScriptCoreTest, FeaturesComeInPpdOrderThenTheCoresOwn) {
  auto features = Features(helper_);
  std::vector<std::string> expected = {
      "OptionalTrays", "HCFUnit", "DuplexUnit", "FinisherUnit", "InstalledMemory", "HardDisk", "PageSize",
      "PageRegion", "InputSlot", "MediaType", "Duplex", "ColorModel", "Resolution", "OutputBin", "Collate",
      "QVStaple", "QVStaplePosition1", "QVStaplePosition2", "QVPunch", "QVFold", "QVBookletFinishing",
      "%AddEuro", "%CtrlDAfter", "%CtrlDBefore", "%CustomPageSize", "%GraphicsTrueGray", "%JobTimeout",
      "%MaxFontSizeAsBitmap", "%MetafileSpooling", "%MinFontSizeAsOutline", "%Mirroring", "%Orientation",
      "%OutputFormat", "%OutputProtocol", "%OutputPSLevel", "%PageOrder", "%PagePerSheet", "%PosterSheets", "%PagePerSheetOrder", "%PSErrorHandler",
      "%PSMemory", "%TextTrueGray", "%TTDownloadFormat", "%WaitTimeout"};
  EXPECT_EQ(features, expected);

  auto pages = Options(helper_, "PageSize");
  ASSERT_FALSE(pages.empty());
  EXPECT_EQ(pages.front(), "Letter");
  // The custom size comes after the PPD's named sizes, and it is offered for PageSize but not for
  // PageRegion.
  EXPECT_EQ(pages.back(), "CustomPageSize");
  auto regions = Options(helper_, "PageRegion");
  EXPECT_EQ(std::count(regions.begin(), regions.end(), "CustomPageSize"), 0);
  EXPECT_EQ(Options(helper_, "%PagePerSheet"), (std::vector<std::string>{"1", "2", "4", "6", "9", "16", "Booklet"}));
  EXPECT_EQ(Options(helper_, "%OutputProtocol"), (std::vector<std::string>{"ASCII", "TBCP"}));
  EXPECT_EQ(Options(helper_, "%OutputPSLevel"), (std::vector<std::string>{"2", "3"}));
  EXPECT_TRUE(Options(helper_, "%PSMemory").empty());  // a number: nothing to list

  PCSTR* list = nullptr;
  // 7 is a marker: an unknown feature must fail without touching the caller's count.
  DWORD count = 7;
  EXPECT_EQ(helper_->EnumOptions("NoSuchFeature", &list, &count), E_INVALIDARG);
  EXPECT_EQ(count, 7u);
}

TEST_F(PostScriptCoreTest, DefaultsOfTheCurrentSettings) {
  // Number settings such as %PSMemory and %WaitTimeout come back as decimal text, in the same way
  // as keywords.
  struct {
    const char* feature;
    const char* option;
  } table[] = {{"PageSize", "Letter"},        {"PageRegion", "Letter"},      {"InputSlot", "Auto"},
               {"Duplex", "None"},            {"Collate", "True"},           {"OptionalTrays", "None"},
               {"%PagePerSheet", "1"},        {"%Orientation", "Portrait"},  {"%OutputFormat", "Speed"},
               {"%CtrlDAfter", "False"},      {"%MetafileSpooling", "True"}, {"%PSMemory", "65536"},
               {"%OutputPSLevel", "3"},       {"%WaitTimeout", "300"},       {"%PSErrorHandler", "True"}};
  for (const auto& row : table) EXPECT_EQ(Get(helper_, nullptr, 0, row.feature), row.option) << row.feature;
  // The custom page size is readable only while the paper is custom.
  EXPECT_EQ(Get(helper_, nullptr, 0, "%CustomPageSize"), "<" + std::to_string(E_FAIL) + ">");
  EXPECT_EQ(Get(helper_, nullptr, 0, "NoSuchFeature"), "<" + std::to_string(E_INVALIDARG) + ">");
}

TEST_F(PostScriptCoreTest, AttributesWithTheirTypesAndUnits) {
  // The bytes are copied out on success and `data` is left as it was on failure, so the callers
  // assert S_OK before they look at it.
  auto option = [&](const char* f, const char* o, const char* a, DWORD& type, std::vector<BYTE>& data) {
    PBYTE p = nullptr;
    DWORD size = 0;
    HRESULT hr = helper_->GetOptionAttribute(f, o, a, &type, &p, &size);
    if (hr == S_OK) data.assign(p, p + size);
    return hr;
  };
  DWORD type = 0;
  std::vector<BYTE> data;

  ASSERT_EQ(option("PageSize", "A4", "PaperDimension", type, data), S_OK);
  EXPECT_EQ(type, kADT_SIZE);
  // The size is asserted first because the memcpy below reads sizeof(SIZE) bytes whatever the
  // vector holds.
  ASSERT_EQ(data.size(), sizeof(SIZE));
  SIZE a4;
  std::memcpy(&a4, data.data(), sizeof(a4));
  // Lengths are in thousandths of a millimetre: 210 mm is 210000.
  EXPECT_EQ(a4.cx, 210000);
  EXPECT_EQ(a4.cy, 297000);

  ASSERT_EQ(option("PageSize", "Letter", "ImageableArea", type, data), S_OK);
  EXPECT_EQ(type, kADT_RECT);
  RECT area;
  std::memcpy(&area, data.data(), sizeof(area));
  // 12-point margins, PostScript coordinates from the lower left corner.
  EXPECT_EQ(area.left, 4233);
  // 12 points are 12 / 72 * 25400 = 4233 units. Letter is 11 inches or 279400 units high, so top
  // is 275167. It is greater than bottom because y grows upwards.
  EXPECT_EQ(area.top, 279400 - 4233);
  EXPECT_EQ(area.right, 215900 - 4233);
  EXPECT_EQ(area.bottom, 4233);

  ASSERT_EQ(option("PageSize", "CustomPageSize", "ParamCustomPageSize", type, data), S_OK);
  EXPECT_EQ(type, kADT_CUSTOMSIZEPARAMS);
  // One entry for each CUSTOMPARAM_ index, so the array is read by those constants and not by
  // dwOrder.
  ASSERT_EQ(data.size(), CUSTOMPARAM_MAX * sizeof(CUSTOMSIZEPARAM));
  CUSTOMSIZEPARAM params[CUSTOMPARAM_MAX];
  std::memcpy(params, data.data(), sizeof(params));
  EXPECT_EQ(params[CUSTOMPARAM_WIDTH].dwOrder, 1);
  // Points become thousandths of a millimetre by 25400 / 72: 198 points give exactly 69850, and
  // 283 points give 99836.1, kept as 99836.
  EXPECT_EQ(params[CUSTOMPARAM_WIDTH].lMinVal, 69850);    // 198 points
  EXPECT_EQ(params[CUSTOMPARAM_WIDTH].lMaxVal, 304800);   // 864 points
  EXPECT_EQ(params[CUSTOMPARAM_HEIGHT].lMinVal, 99836);   // 283 points
  EXPECT_EQ(params[CUSTOMPARAM_HEIGHT].lMaxVal, 1270000); // 3600 points
  EXPECT_EQ(params[CUSTOMPARAM_ORIENTATION].lMaxVal, 3);

  ASSERT_EQ(option("PageSize", "A4", "DisplayName", type, data), S_OK);
  EXPECT_EQ(type, kADT_UNICODE);
  EXPECT_EQ(data.size(), 6u);  // "A4" and the NUL
  // The string is built up to the NUL, so it relies on the terminator that the size check above
  // counted: three 2-byte units.
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(data.data())), u"A4");

  ASSERT_EQ(option("InputSlot", "Bypass", "Invocation", type, data), S_OK);
  EXPECT_EQ(type, kADT_BINARY);
  // The whole range is compared, so binary data must come without a terminating NUL, unlike the
  // ASCII and Unicode attributes.
  EXPECT_EQ(std::string(data.begin(), data.end()), "<</ManualFeed true/MediaPosition 0>>setpagedevice");

  // Keeps the full byte count, embedded and closing NULs included. Comparisons that do not care
  // about the closing NUL go through text.c_str().
  auto feature = [&](const char* f, const char* a, DWORD& t, std::string& text) {
    PBYTE p = nullptr;
    DWORD size = 0;
    HRESULT hr = helper_->GetFeatureAttribute(f, a, &t, &p, &size);
    if (hr == S_OK) text.assign(reinterpret_cast<const char*>(p), size);
    return hr;
  };
  std::string text;
  ASSERT_EQ(feature("OptionalTrays", "OpenGroupType", type, text), S_OK);
  EXPECT_EQ(type, kADT_ASCII);
  // The name has 18 characters, so a length of 19 takes in the literal's own NUL.
  EXPECT_EQ(text, std::string("InstallableOptions", 19));  // the NUL counts
  ASSERT_EQ(feature("Duplex", "OpenGroupType", type, text), S_OK);
  EXPECT_EQ(text.c_str(), std::string("General"));
  ASSERT_EQ(feature("Duplex", "DefaultOption", type, text), S_OK);
  EXPECT_EQ(text.c_str(), std::string("None"));
  ASSERT_EQ(feature("Duplex", nullptr, type, text), S_OK);  // the list of names
  // With a null attribute name the answer is a list of names, each ended by a NUL. The 12 bytes
  // are the 11 letters of DisplayName and its NUL, so a longer name that merely starts this way
  // would not match.
  EXPECT_NE(text.find(std::string("DisplayName\0", 12)), std::string::npos);
  // The first NUL ends the last name and the second ends the list.
  EXPECT_EQ(text.substr(text.size() - 2), std::string("\0\0", 2));

  // The core has no texts for its own settings; failures leave the outputs alone.
  PBYTE p = reinterpret_cast<PBYTE>(&type);
  DWORD size = 1234;
  // Set after p was pointed at it. 77 and 1234 are markers that the four failing calls below must
  // leave in place.
  type = 77;
  EXPECT_EQ(helper_->GetFeatureAttribute("%PagePerSheet", "DisplayName", &type, &p, &size), E_INVALIDARG);
  EXPECT_EQ(helper_->GetFeatureAttribute("NoSuch", "DisplayName", &type, &p, &size), E_INVALIDARG);
  EXPECT_EQ(helper_->GetOptionAttribute("PageSize", "A4", "NoSuchAttribute", &type, &p, &size), E_INVALIDARG);
  EXPECT_EQ(helper_->GetOptionAttribute("PageSize", "A0", "PaperDimension", &type, &p, &size), E_INVALIDARG);
  EXPECT_EQ(type, 77u);
  EXPECT_EQ(size, 1234u);
  // A null output pointer is told apart from a bad name: E_POINTER, although feature, option and
  // attribute are all valid here.
  EXPECT_EQ(helper_->GetOptionAttribute("PageSize", "A4", "PaperDimension", nullptr, &p, &size), E_POINTER);

  ASSERT_EQ(helper_->GetGlobalAttribute("LanguageLevel", &type, &p, &size), S_OK);
  EXPECT_EQ(type, kADT_DWORD);
  DWORD level;
  std::memcpy(&level, p, 4);
  EXPECT_EQ(level, 3u);
  ASSERT_EQ(helper_->GetGlobalAttribute("ColorDevice", &type, &p, &size), S_OK);
  EXPECT_EQ(type, kADT_BOOL);
  ASSERT_EQ(helper_->GetGlobalAttribute("ModelName", &type, &p, &size), S_OK);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(p)), "QV Color MFP C4510");
  EXPECT_EQ(helper_->GetGlobalAttribute("NoSuchKeyword", &type, &p, &size), E_INVALIDARG);
}

TEST_F(PostScriptCoreTest, SetOptionsResolvesConflictsOrKeepsThem) {
  // Trays 3 and 4 installed, tray 3 chosen.
  EXPECT_EQ(Set(nullptr, 0, TRUE, {{"OptionalTrays", "TwoTrays"}, {"InputSlot", "Tray3"}}),
            static_cast<DWORD>(SETOPTIONS_RESULT_NO_CONFLICT));

  // Removing the trays without resolution keeps the conflict...
  auto dm = core_->CurrentDevmode();
  // dm is a copy, so the current settings still have Tray3 selected when the call with resolution
  // is made on them below.
  EXPECT_EQ(Set(Dm(dm), DmSize(dm), FALSE, {{"OptionalTrays", "None"}}),
            static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_REMAINED));
  EXPECT_EQ(Get(helper_, Dm(dm), DmSize(dm), "InputSlot"), "Tray3");
  // ...with resolution the tray falls back to its default.
  EXPECT_EQ(Set(nullptr, 0, TRUE, {{"OptionalTrays", "None"}}), static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_RESOLVED));
  EXPECT_EQ(Get(helper_, nullptr, 0, "InputSlot"), "Auto");

  // A constraint on "any option but None": duplex against transparencies.
  EXPECT_EQ(Set(nullptr, 0, TRUE, {{"Duplex", "DuplexNoTumble"}}), static_cast<DWORD>(SETOPTIONS_RESULT_NO_CONFLICT));
  // Duplex was set by an earlier call and the medium by this one. The newer setting stays and the
  // older one goes back to its default.
  EXPECT_EQ(Set(nullptr, 0, TRUE, {{"MediaType", "Transparency"}}),
            static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_RESOLVED));
  EXPECT_EQ(Get(helper_, nullptr, 0, "Duplex"), "None");
  EXPECT_EQ(Get(helper_, nullptr, 0, "MediaType"), "Transparency");
  // Both set in one call: the later pair wins.
  EXPECT_EQ(Set(nullptr, 0, TRUE, {{"MediaType", "Plain"}, {"Duplex", "DuplexTumble"}, {"MediaType", "Transparency"}}),
            static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_RESOLVED));
  // MediaType appears twice. Its last value counts, and because that pair also comes after Duplex,
  // it is Duplex that gives way.
  EXPECT_EQ(Get(helper_, nullptr, 0, "Duplex"), "None");
  // An installed option is never changed to resolve a conflict: the
  // setting just made gives way instead.
  EXPECT_EQ(Set(nullptr, 0, TRUE, {{"DuplexUnit", "False"}}), static_cast<DWORD>(SETOPTIONS_RESULT_NO_CONFLICT));
  // This leaves DuplexTumble in the current settings beside a missing duplex unit. The next call
  // therefore starts from a conflict that already exists, and must still end with Duplex at None.
  EXPECT_EQ(Set(nullptr, 0, FALSE, {{"Duplex", "DuplexTumble"}}),
            static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_REMAINED));
  EXPECT_EQ(Set(nullptr, 0, TRUE, {{"Duplex", "DuplexTumble"}}),
            static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_RESOLVED));
  EXPECT_EQ(Get(helper_, nullptr, 0, "DuplexUnit"), "False");
  EXPECT_EQ(Get(helper_, nullptr, 0, "Duplex"), "None");
}

TEST_F(PostScriptCoreTest, SetOptionsRejectsBadPairsAfterWritingTheGoodOnes) {
  PRINT_FEATURE_OPTION pairs[] = {{"Collate", "False"}, {"Duplex", "Sideways"}, {"Resolution", "1200dpi"}};
  DWORD written = 99, result = 99;
  // Pairs are applied in order up to the first bad one. Collate is written, Sideways stops the
  // call, and Resolution stays at 600dpi although its pair comes later. E_INVALIDARG therefore
  // does not mean that nothing changed.
  EXPECT_EQ(helper_->SetOptions(nullptr, 0, TRUE, pairs, 3, &written, &result), E_INVALIDARG);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(Get(helper_, nullptr, 0, "Collate"), "False");
  EXPECT_EQ(Get(helper_, nullptr, 0, "Resolution"), "600dpi");
  Set(nullptr, 0, TRUE, {{"NoSuchFeature", "On"}}, E_INVALIDARG);
  // %PSMemory has no option list to check against; its text has to be a number and must not be
  // negative.
  Set(nullptr, 0, TRUE, {{"%PSMemory", "lots"}}, E_INVALIDARG);
  Set(nullptr, 0, TRUE, {{"%PSMemory", "-5"}}, E_INVALIDARG);
  // An empty request is an error, not a call that succeeds with nothing to do.
  EXPECT_EQ(helper_->SetOptions(nullptr, 0, TRUE, nullptr, 0, &written, &result), E_INVALIDARG);
}

TEST_F(PostScriptCoreTest, CustomPageSizeInPoints) {
  auto dm = core_->DefaultDevmode(u"QV Color MFP C4510 PS");
  Set(Dm(dm), DmSize(dm), TRUE, {{"PageSize", "CustomPageSize"}, {"%CustomPageSize", "595 842 0 0 ShortEdge"}});
  EXPECT_EQ(Dm(dm)->dmPaperSize, DMPAPER_CUSTOMSIZE);
  EXPECT_TRUE(Dm(dm)->dmFields & DM_PAPERSIZE);
  // 595 points are 595 / 72 * 254 = 2099.03 tenths of a millimetre, stored as 2099.
  EXPECT_EQ(Dm(dm)->dmPaperWidth, 2099);  // tenths of a millimetre
  EXPECT_EQ(Get(helper_, Dm(dm), DmSize(dm), "PageSize"), "CustomPageSize");
  EXPECT_EQ(Get(helper_, Dm(dm), DmSize(dm), "%CustomPageSize"), "595 842 0 0 ShortEdge");

  Set(Dm(dm), DmSize(dm), TRUE, {{"%CustomPageSize", "283.465 300.5 0 0 LongEdge"}});
  // The text comes back with its fractions, so the size is not rebuilt from the rounded public
  // field, which holds whole tenths of a millimetre.
  EXPECT_EQ(Get(helper_, Dm(dm), DmSize(dm), "%CustomPageSize"), "283.465 300.5 0 0 LongEdge");

  // One rule is broken at a time: a width below the minimum of 198 points, an unknown last word,
  // four fields in place of five, a third number other than 0, and text after the last field.
  for (const char* bad : {"100 842 0 0 ShortEdge", "595 842 0 0 Diagonal", "595 842 0 ShortEdge", "595 842 5 0 ShortEdge",
                          "595 842 0 0 ShortEdge extra"})
    Set(Dm(dm), DmSize(dm), TRUE, {{"%CustomPageSize", bad}}, E_INVALIDARG);

  // Choosing a named size is enough to leave the custom one: PageRegion follows PageSize, and
  // %CustomPageSize can no longer be read.
  Set(Dm(dm), DmSize(dm), TRUE, {{"PageSize", "A4"}});
  EXPECT_EQ(Dm(dm)->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(Get(helper_, Dm(dm), DmSize(dm), "PageRegion"), "A4");
  EXPECT_EQ(Get(helper_, Dm(dm), DmSize(dm), "%CustomPageSize"), "<" + std::to_string(E_FAIL) + ">");
}

TEST_F(PostScriptCoreTest, TwoDevmodesKeepTheirOwnSettings) {
  // Has to come before DefaultDevmode, because the size of the buffers made there includes the
  // plug-in's section.
  core_->SetPluginPrivateSize(64);
  auto a = core_->DefaultDevmode(u"A");
  auto b = core_->DefaultDevmode(u"B");
  Set(Dm(a), DmSize(a), TRUE, {{"Duplex", "DuplexTumble"}, {"%PagePerSheet", "4"}, {"PageSize", "A4"}});
  EXPECT_EQ(Get(helper_, Dm(a), DmSize(a), "Duplex"), "DuplexTumble");
  EXPECT_EQ(Get(helper_, Dm(a), DmSize(a), "%PagePerSheet"), "4");
  // Settings with a public field are mirrored there: DuplexTumble is DMDUP_HORIZONTAL. Below,
  // DMDUP_VERTICAL is read back as DuplexNoTumble.
  EXPECT_EQ(Dm(a)->dmDuplex, DMDUP_HORIZONTAL);
  EXPECT_EQ(Dm(a)->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(std::u16string(Dm(a)->dmFormName), u"A4");
  EXPECT_EQ(Get(helper_, Dm(b), DmSize(b), "Duplex"), "None");
  EXPECT_EQ(Get(helper_, Dm(b), DmSize(b), "%PagePerSheet"), "1");
  // Neither devmode is the core's current one, so the settings made on `a` must not show here
  // either.
  EXPECT_EQ(Get(helper_, nullptr, 0, "%PagePerSheet"), "1");

  // Printer settings are one per printer, whichever devmode carries the call.
  Set(Dm(a), DmSize(a), TRUE, {{"%CtrlDAfter", "True"}});
  EXPECT_EQ(Get(helper_, Dm(b), DmSize(b), "%CtrlDAfter"), "True");

  // A public field set by an application wins over the private part.
  Dm(b)->dmFields |= DM_DUPLEX;
  Dm(b)->dmDuplex = DMDUP_VERTICAL;
  EXPECT_EQ(Get(helper_, Dm(b), DmSize(b), "Duplex"), "DuplexNoTumble");
  Dm(b)->dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_EQ(Get(helper_, Dm(b), DmSize(b), "%Orientation"), "Landscape");
}

TEST_F(PostScriptCoreTest, PrivatePartLayoutAndPluginRoom) {
  const WORD s = core_->CorePrivateSize();
  // A fixed part of 118 bytes and 4 bytes for each feature of the model. Ten features, for
  // example, would take 118 + 40 = 158 bytes.
  EXPECT_EQ(s, 118 + 4 * core_->Model().features.size());
  core_->SetPluginPrivateSize(300);
  auto dm = core_->DefaultDevmode(u"QV Color MFP C4510 PS");
  // The order is the 220-byte public part, the core's private part of s bytes, then the plug-in's
  // 300. dmDriverExtra counts the two private parts together.
  ASSERT_EQ(dm.size(), 220u + s + 300);
  EXPECT_EQ(Dm(dm)->dmSize, 220);
  EXPECT_EQ(Dm(dm)->dmDriverExtra, s + 300);
  // The word at offset 114 of the core's private part holds that part's own size, from which the
  // start of the next section can be worked out.
  EXPECT_EQ(prntest::WordAt(dm, 220 + 114), s);  // where the plug-ins look for it

  // The plug-in's section is never touched by the core.
  for (size_t i = 220 + s; i < dm.size(); ++i) dm[i] = static_cast<BYTE>(i * 7);
  // The pattern differs from one byte to the next, so a section that was moved by a few bytes is
  // noticed as well as one that was overwritten.
  auto before = std::vector<BYTE>(dm.begin() + 220 + s, dm.end());
  Set(Dm(dm), DmSize(dm), TRUE, {{"Duplex", "DuplexNoTumble"}, {"%PSMemory", "8192"}});
  EXPECT_EQ(std::vector<BYTE>(dm.begin() + 220 + s, dm.end()), before);

  // Validation keeps the plug-in's section when its size is the current one.
  auto again = core_->ValidateDevmode(Dm(dm), DmSize(dm));
  EXPECT_EQ(std::vector<BYTE>(again.begin() + 220 + s, again.end()), before);
  EXPECT_EQ(Get(helper_, Dm(again), DmSize(again), "Duplex"), "DuplexNoTumble");
}

TEST_F(PostScriptCoreTest, ForeignOrShortDevmodes) {
  auto dm = core_->DefaultDevmode(u"X");
  // A size that does not cover the driver extra is refused.
  PCSTR option = nullptr;
  EXPECT_EQ(helper_->GetOption(Dm(dm), DmSize(dm) - 1, "Duplex", &option), E_INVALIDARG);
  // Ten bytes end before dmSize and dmDriverExtra, so the size must be checked before those fields
  // are read.
  EXPECT_EQ(helper_->GetOption(Dm(dm), 10, "Duplex", &option), E_INVALIDARG);
  // A private part that is not this core's reads as the defaults.
  std::fill(dm.begin() + 220, dm.end(), 0);
  // Without this the public dmDuplex would win over the private part, and the test would not show
  // where the default comes from.
  Dm(dm)->dmFields &= ~static_cast<DWORD>(DM_DUPLEX);
  EXPECT_EQ(Get(helper_, Dm(dm), DmSize(dm), "Duplex"), "None");
  // Setting writes a fresh private part.
  Set(Dm(dm), DmSize(dm), TRUE, {{"Collate", "False"}});
  EXPECT_EQ(prntest::WordAt(dm, 220 + 114), core_->CorePrivateSize());
  // A devmode without room for the private part cannot take settings.
  std::vector<BYTE> small(220, 0);
  // dmDriverExtra stays 0, so the buffer's size agrees with its header and the devmode can be
  // read. Its missing settings come back as defaults, while writing has no place to go.
  Dm(small)->dmSize = 220;
  Set(Dm(small), DmSize(small), TRUE, {{"Collate", "False"}}, E_INVALIDARG);
  EXPECT_EQ(Get(helper_, Dm(small), DmSize(small), "Collate"), "True");
}

// While a sheet is open, the helper without a devmode reads and writes the
// devmode that the sheet edits (the one OK gives back), not a copy of the
// core's; after the sheet it works on the core's own devmode again.
TEST_F(PostScriptCoreTest, HelperWithoutADevmodeWorksOnTheOpenSheetsDevmode) {
  auto dm = core_->DefaultDevmode(u"X");
  // The session works on this buffer itself, so the vector must not be resized or destroyed before
  // EndUISession.
  core_->BeginUISession(Dm(dm), DmSize(dm));
  Set(nullptr, 0, TRUE, {{"Collate", "False"}, {"Duplex", "DuplexTumble"}});
  EXPECT_EQ(Dm(dm)->dmCollate, DMCOLLATE_FALSE);
  EXPECT_EQ(Dm(dm)->dmDuplex, DMDUP_HORIZONTAL);
  EXPECT_EQ(Get(helper_, nullptr, 0, "Collate"), "False");
  core_->EndUISession();
  // The core's own devmode kept its default, while dm still holds what was set during the session.
  EXPECT_EQ(Get(helper_, nullptr, 0, "Collate"), "True");
  EXPECT_EQ(Get(helper_, Dm(dm), DmSize(dm), "Duplex"), "DuplexTumble");
}

TEST_F(PostScriptCoreTest, UserInterfaceHelperSetsThePrinterMemory) {
  IPrintCoreUI2* ui = core_->CoreUI();
  ASSERT_NE(ui, nullptr);
  auto dm = core_->DefaultDevmode(u"X");
  // The object stands for the open session. The calls below need it, and it stops being accepted
  // after EndUISession.
  POEMUIOBJ object = core_->BeginUISession(Dm(dm), DmSize(dm));

  char buffer[64] = {};
  // The name's 9 characters and its NUL fill bytes 0 to 9, and the value takes 10 to 13. The
  // zeroed buffer supplies the value's NUL at 14 and the one that ends the list at 15, which makes
  // 16 bytes.
  std::memcpy(buffer, "%PSMemory", 10);
  std::memcpy(buffer + 10, "4096", 4);
  DWORD result = 99;
  EXPECT_EQ(ui->SetOptions(object, SETOPTIONS_FLAG_KEEP_CONFLICT, buffer, 16, &result), S_OK);
  EXPECT_EQ(result, static_cast<DWORD>(SETOPTIONS_RESULT_NO_CONFLICT));
  EXPECT_EQ(Get(helper_, nullptr, 0, "%PSMemory"), "4096");  // a printer setting

  // 15 bytes leave out the NUL that ends the list. The next call fails for another reason: the
  // flags must say whether a conflict is kept or resolved.
  EXPECT_EQ(ui->SetOptions(object, SETOPTIONS_FLAG_KEEP_CONFLICT, buffer, 15, &result), E_INVALIDARG);
  EXPECT_EQ(ui->SetOptions(object, 0, buffer, 16, &result), E_INVALIDARG);
  // Has the right size field but does not come from BeginUISession, so it must be refused.
  OEMUIOBJ other{sizeof(OEMUIOBJ), nullptr};
  EXPECT_EQ(ui->SetOptions(&other, SETOPTIONS_FLAG_KEEP_CONFLICT, buffer, 16, &result), E_INVALIDARG);

  // Keep-conflict leaves a conflict in place; resolve-conflict removes it.
  const char conflict[] = "MediaType\0Transparency\0Duplex\0DuplexTumble\0";
  // sizeof counts the literal's implicit NUL, which ends the list after the NUL of the last value.
  EXPECT_EQ(ui->SetOptions(object, SETOPTIONS_FLAG_KEEP_CONFLICT, conflict, sizeof(conflict), &result), S_OK);
  EXPECT_EQ(result, static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_REMAINED));
  EXPECT_EQ(Get(helper_, Dm(dm), DmSize(dm), "Duplex"), "DuplexTumble");
  EXPECT_EQ(ui->SetOptions(object, SETOPTIONS_FLAG_RESOLVE_CONFLICT, conflict, sizeof(conflict), &result), S_OK);
  EXPECT_EQ(result, static_cast<DWORD>(SETOPTIONS_RESULT_CONFLICT_RESOLVED));
  // Duplex is the later pair, so the medium gives way and returns to its default.
  EXPECT_EQ(Get(helper_, Dm(dm), DmSize(dm), "MediaType"), "Plain");

  // Lists into the caller's buffer, with the size needed.
  DWORD needed = 0;
  // Asking without a buffer is the way to learn the size: the call fails with E_OUTOFMEMORY but
  // still fills in `needed`. Here that is 5 + 15 + 13 bytes for the three names and 1 for the end
  // of the list, 34 in all.
  EXPECT_EQ(ui->EnumOptions(object, 0, "Duplex", nullptr, 0, &needed), E_OUTOFMEMORY);
  EXPECT_EQ(needed, sizeof("None\0DuplexNoTumble\0DuplexTumble\0"));
  std::vector<char> list(needed);
  EXPECT_EQ(ui->EnumOptions(object, 0, "Duplex", list.data(), needed, &needed), S_OK);
  EXPECT_EQ(std::string(list.data(), list.size()), std::string("None\0DuplexNoTumble\0DuplexTumble\0\0", 34));
  // For a number setting this interface answers E_NOTIMPL, whereas the helper's EnumOptions
  // answers S_OK with an empty list.
  EXPECT_EQ(ui->EnumOptions(object, 0, "%PSMemory", list.data(), needed, &needed), E_NOTIMPL);

  // NoSuch is left out of the answer without making the call fail.
  const char requested[] = "Duplex\0%PSMemory\0NoSuch\0";
  char options[64];
  EXPECT_EQ(ui->GetOptions(object, 0, requested, sizeof(requested), options, sizeof(options), &needed), S_OK);
  // The literal is split because "\04096" would be read as the octal escape \040 followed by "96".
  const char expected[] = "Duplex\0DuplexTumble\0%PSMemory\0" "4096\0";
  EXPECT_EQ(std::string(options, needed), std::string(expected, sizeof(expected)));

  DWORD type = 0;
  SIZE size{};
  EXPECT_EQ(ui->GetOptionAttribute(object, 0, "PageSize", "Letter", "PaperDimension", &type,
                                   reinterpret_cast<PBYTE>(&size), 4, &needed),
            E_OUTOFMEMORY);
  // A buffer that is too small also reports the size needed: 4 bytes were offered for a SIZE of
  // two LONGs.
  EXPECT_EQ(needed, sizeof(SIZE));
  EXPECT_EQ(ui->GetOptionAttribute(object, 0, "PageSize", "Letter", "PaperDimension", &type,
                                   reinterpret_cast<PBYTE>(&size), sizeof(size), &needed),
            S_OK);
  EXPECT_EQ(size.cx, 215900);

  core_->EndUISession();
  EXPECT_EQ(ui->SetOptions(object, SETOPTIONS_FLAG_KEEP_CONFLICT, buffer, 16, &result), E_INVALIDARG);
}

TEST_F(PostScriptCoreTest, ConstrainedOptionsAndWhy) {
  PCSTR* list = nullptr;
  DWORD count = 0;
  ASSERT_EQ(helper_->EnumConstrainedOptions(nullptr, 0, "InputSlot", &list, &count), S_OK);
  // Neither tray 3 nor 4 nor the high capacity feeder is installed.
  EXPECT_EQ(std::vector<std::string>(list, list + count), (std::vector<std::string>{"Tray3", "Tray4", "HCF"}));
  const PRINT_FEATURE_OPTION* why = nullptr;
  // Gives the setting in force that rules the option out, as a feature and option pair. An option
  // that nothing rules out gives S_OK with a count of 0.
  ASSERT_EQ(helper_->WhyConstrained(nullptr, 0, "InputSlot", "Tray4", &why, &count), S_OK);
  ASSERT_EQ(count, 1u);
  EXPECT_STREQ(why[0].pszFeature, "OptionalTrays");
  EXPECT_STREQ(why[0].pszOption, "None");
  ASSERT_EQ(helper_->WhyConstrained(nullptr, 0, "InputSlot", "Tray1", &why, &count), S_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(PostScriptCoreTest, FontSubstitutionTable) {
  PCWSTR device = nullptr;
  ASSERT_EQ(helper_->GetFontSubstitution(u"Arial", &device), S_OK);
  EXPECT_EQ(std::u16string(device), u"Helvetica");
  ASSERT_EQ(helper_->SetFontSubstitution(u"Verdana", u"Helvetica-Bold"), S_OK);
  ASSERT_EQ(helper_->GetFontSubstitution(u"Verdana", &device), S_OK);
  EXPECT_EQ(std::u16string(device), u"Helvetica-Bold");
  ASSERT_EQ(helper_->SetFontSubstitution(u"Verdana", nullptr), S_OK);  // removes it
  // A font without a substitute is not an error: the call succeeds and sets the pointer to null.
  // Callers have to look at the pointer, not only at the HRESULT.
  ASSERT_EQ(helper_->GetFontSubstitution(u"Verdana", &device), S_OK);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(helper_->GetFontSubstitution(nullptr, &device), E_INVALIDARG);
  EXPECT_EQ(helper_->SetFontSubstitution(u"", u"Courier"), E_INVALIDARG);
}

TEST_F(PostScriptCoreTest, InterfacesAndSpooling) {
  void* p = nullptr;
  // A PostScript core does not offer the Uni helper, and the refused request must leave a null
  // pointer.
  EXPECT_EQ(core_->Published()->QueryInterface(IID_IPrintCoreHelperUni, &p), E_NOINTERFACE);
  EXPECT_EQ(p, nullptr);
  ASSERT_EQ(core_->Published()->QueryInterface(IID_IPrintCorePS2, &p), S_OK);
  auto* ps2 = static_cast<IPrintCorePS2*>(p);
  EXPECT_EQ(ps2, core_->CorePS2());
  ASSERT_EQ(ps2->QueryInterface(IID_IPrintCoreHelperPS, &p), S_OK);
  EXPECT_EQ(p, static_cast<void*>(helper_));
  ASSERT_EQ(helper_->QueryInterface(IID_IPrintCoreUI2, &p), S_OK);
  ASSERT_EQ(helper_->QueryInterface(IID_IUnknown, &p), S_OK);
  // COM's identity rule: IUnknown asked for through one interface must be the same pointer as
  // through another.
  EXPECT_EQ(p, static_cast<void*>(core_->Published()));

  char data[] = "%!PS";
  // Starts at a value other than 0 to show that a failed write sets the count to 0. Without a
  // spool writer there is nowhere to send the data.
  DWORD written = 5;
  EXPECT_EQ(ps2->DrvWriteSpoolBuf(nullptr, data, 4, &written), E_FAIL);
  EXPECT_EQ(written, 0u);
  std::string spooled;
  // The writer holds a reference to `spooled`, which must live as long as the writer may still be
  // called.
  core_->SetSpoolWriter([&](PDEVOBJ, const void* bytes, DWORD size, DWORD* out) {
    spooled.append(static_cast<const char*>(bytes), size);
    *out = size;
    return S_OK;
  });
  EXPECT_EQ(ps2->DrvWriteSpoolBuf(nullptr, data, 4, &written), S_OK);
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(spooled, "%!PS");

  auto dm = core_->DefaultDevmode(u"X");
  Set(Dm(dm), DmSize(dm), TRUE, {{"%OutputFormat", "EPS"}});
  DEVMODEW* pub = Dm(dm);
  // The sixth member is the public DEVMODE, from which GetOptions takes the settings; the other
  // pointers stay null.
  DEVOBJ devobj{sizeof(DEVOBJ), nullptr, nullptr, nullptr, nullptr, pub, nullptr, nullptr};
  const char requested[] = "%OutputFormat\0";
  char out[64];
  DWORD needed = 0;
  EXPECT_EQ(ps2->GetOptions(&devobj, 0, requested, sizeof(requested), out, sizeof(out), &needed), S_OK);
  const char expected[] = "%OutputFormat\0EPS\0";
  EXPECT_EQ(std::string(out, needed), std::string(expected, sizeof(expected)));
}

TEST_F(PostScriptCoreTest, CallLogAndPrinterSettings) {
  // The log must then hold exactly the two SetOptions calls, so making the default devmode in
  // between is not logged.
  core_->ClearCallLog();
  auto dm = core_->DefaultDevmode(u"X");
  Set(Dm(dm), DmSize(dm), TRUE, {{"PageSize", "A4"}});
  Set(nullptr, 0, FALSE, {{"HardDisk", "False"}});
  auto log = core_->CallLog();
  ASSERT_EQ(log.size(), 2u);
  // An entry tells whether a devmode or the current settings were addressed, then the resolve flag
  // and the pairs.
  EXPECT_EQ(log[0], "SetOptions(devmode,resolve=1,PageSize=A4)");
  EXPECT_EQ(log[1], "SetOptions(current,resolve=0,HardDisk=False)");

  // The font-substitution table is kept with the printer's settings.
  ASSERT_EQ(core_->HelperPS()->SetFontSubstitution(u"Arial", u"Courier"), S_OK);
  auto saved = core_->SavePrinterSettings();
  std::string error;
  auto other = CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
  ASSERT_NE(other, nullptr);
  ASSERT_TRUE(other->LoadPrinterSettings(saved));
  std::string option;
  ASSERT_EQ(other->GetOption(nullptr, 0, "HardDisk", option), S_OK);
  EXPECT_EQ(option, "False");
  EXPECT_EQ(other->FontSubstitutions().at(u"Arial"), u"Courier");
  auto cut = saved;
  // A block that is a single byte short is refused.
  cut.pop_back();
  EXPECT_FALSE(other->LoadPrinterSettings(cut));
  // Settings stored before the table was kept end with the values: they
  // load, and the table stays as it is.
  auto* count = reinterpret_cast<const DWORD*>(saved.data() + 8);
  // The number of values is the DWORD at offset 8, and the values start at 12 with 4 bytes each.
  // Three values, for example, would end at 24, where the font table begins.
  std::vector<BYTE> valuesOnly(saved.begin(), saved.begin() + 12 + 4 * static_cast<std::ptrdiff_t>(*count));
  // Arial gets a value different from the saved Courier and from the initial Helvetica, so a load
  // that replaced or reset the table would show.
  ASSERT_EQ(other->HelperPS()->SetFontSubstitution(u"Arial", u"Times-Roman"), S_OK);
  EXPECT_TRUE(other->LoadPrinterSettings(valuesOnly));
  EXPECT_EQ(other->FontSubstitutions().at(u"Arial"), u"Times-Roman");
  // A name longer than its bound is refused.
  std::vector<BYTE> huge = valuesOnly;
  // Appends a table of one entry whose name claims a length of 100000, with no name after it.
  for (DWORD v : {1u, 100000u}) huge.insert(huge.end(), reinterpret_cast<BYTE*>(&v), reinterpret_cast<BYTE*>(&v) + 4);
  EXPECT_FALSE(other->LoadPrinterSettings(huge));
}
