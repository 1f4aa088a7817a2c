// The open-file and save-file wrappers over the platform's dialogs: the
// kind chosen by the version, the initial folder made or replaced, the
// relative-folder rule, folder and name returned apart, the classic
// filter block, paths too long for the buffers, and every COM object
// released on every path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/osversion.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"
#include "ui/display/filedlg/commopenfiledlg.h"
#include "ui/display/filedlg/commsavefiledlg.h"
#include "ui/display/filedlg/filedlgsupport.h"

namespace {

using qvplat::test::FileDialogRecord;

// Each test starts with COM initialised, C:\Work as the current directory holding a.icm, and
// version 10.0. A test that wants the classic dialog has to call UseVersion itself before it shows
// one.
class FileDlgTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // S_OK and not merely success: a second initialisation on the same thread would answer
    // S_FALSE, so this also shows that no earlier test left COM initialised.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    WCHAR documents[MAX_PATH] = {};
    // The create flag makes the documents folder if it is absent, so the fallback that
    // PrepareFolder is tested for has a real folder to name.
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents), S_OK);
    documents_ = documents;
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Work", nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Work"));
    Touch(u"C:\\Work\\a.icm");
    UseVersion(10, 0);
  }
  void TearDown() override {
    CoUninitialize();
    // Checked after every test, so a dialog object leaked by any of them fails here even if the
    // test itself does not count.
    EXPECT_EQ(qvplat::test::LiveFileDialogObjects(), 0u);
    // The answer about the version outlives a test; dropping it keeps this test's version from
    // choosing the next one's dialog kind.
    Qvpf::ForgetVistaOrLater();
    PlatformTest::TearDown();
  }

  // The cached answer has to be dropped after the new version is set, or the wrappers would go on
  // choosing the dialog by the old one.
  static void UseVersion(DWORD major, DWORD minor) {
    qvplat::test::SetOsVersion(major, minor, 0);
    Qvpf::ForgetVistaOrLater();
  }
  // An existing file is emptied and not refused, so a path can be touched twice. The ASSERT leaves
  // only this function, not the calling test.
  static void Touch(const char16_t* path) {
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
  }
  static std::u16string CurrentDir() { return Qvpf::CurrentDirectory(); }
  // With no dialog shown this gives an empty record, so the caller's comparisons fail instead of
  // back() being called on an empty vector.
  static FileDialogRecord Last() {
    const auto dialogs = qvplat::test::FileDialogs();
    return dialogs.empty() ? FileDialogRecord{} : dialogs.back();
  }

  std::u16string documents_;
};

TEST_F(FileDlgTest, TheVersionChoosesTheKindAndTheItemOpenDialogMovesTheCurrentDirectory) {
  for (const bool vista : {true, false}) {
    SCOPED_TRACE(vista ? "6.0" : "5.1");
    UseVersion(vista ? 6 : 5, vista ? 0 : 1);
    // Starting each pass away from C:\Work is what makes the later check of the current directory
    // mean something: the first pass leaves it in C:\Work.
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\"));
    Qvpf::CCommOpenFileDlg dialog(nullptr, nullptr);
    dialog.SetTitle(u"Open a Color Profile");
    dialog.SetInitialDir(u"C:\\Work");
    dialog.SetFlags(vista ? 0x1800 : 0x1804);
    dialog.AddFilter(u"Color profiles (*.icm;*.icc)", u"*.icm;*.icc");
    qvplat::test::ScriptInput({"file:C:\\Work\\a.icm"});
    std::u16string folder = u"unchanged", name = u"unchanged";
    ASSERT_TRUE(dialog.Show(folder, name));
    // The folder keeps its closing backslash, so folder and name joined give the chosen path
    // again.
    EXPECT_EQ(folder, u"C:\\Work\\");
    EXPECT_EQ(name, u"a.icm");
    EXPECT_EQ(CurrentDir(), u"C:\\Work");
    const FileDialogRecord d = Last();
    EXPECT_EQ(d.item, vista);
    EXPECT_FALSE(d.save);
    EXPECT_EQ(d.title, u"Open a Color Profile");
    EXPECT_EQ(d.folder, u"C:\\Work");
    EXPECT_EQ(d.flags, vista ? DWORD{0x1800} : DWORD{0x1804});
    ASSERT_EQ(d.filters.size(), 1u);
    EXPECT_EQ(d.filters[0].second, u"*.icm;*.icc");

    // Cancelled: the outputs stay as they were.
    qvplat::test::ScriptInput({"file:"});
    EXPECT_FALSE(dialog.Show(folder, name));
    EXPECT_EQ(folder, u"C:\\Work\\");
  }
}

// The two classes answer differently. The open dialog gives true only for a folder that was
// already there, and false when it was made or replaced; the save dialog gives true in those cases
// too.
TEST_F(FileDlgTest, PrepareFolderCreatesMissingLevelsFallsBackOrUsesTheCurrentDirectory) {
  Qvpf::CCommOpenFileDlg open(nullptr, nullptr);
  std::u16string folder = u"C:\\Work\\one\\two";
  EXPECT_FALSE(open.PrepareFolder(folder));  // without create folder: the current directory
  EXPECT_EQ(folder, u"C:\\Work");
  EXPECT_FALSE(PathIsDirectoryW(u"C:\\Work\\one"));

  open.m_createFolder = true;
  folder = u"C:\\Work\\one\\two";
  EXPECT_FALSE(open.PrepareFolder(folder));
  EXPECT_EQ(folder, u"C:\\Work\\one\\two");
  EXPECT_TRUE(PathIsDirectoryW(u"C:\\Work\\one\\two"));
  // The same call as before, now true because the folder made by the first call exists.
  EXPECT_TRUE(open.PrepareFolder(folder));

  // A file in the way: the user's documents folder instead.
  folder = u"C:\\Work\\a.icm\\sub";
  // No folder can be made below a.icm, since it is a file, so creation fails even with create
  // folder set.
  EXPECT_FALSE(open.PrepareFolder(folder));
  EXPECT_EQ(folder, documents_);

  Qvpf::CCommSaveFileDlg save(nullptr, nullptr);
  folder = u"C:\\Work\\three\\four";
  // The save dialog makes both missing levels without m_createFolder being set here.
  EXPECT_TRUE(save.PrepareFolder(folder));
  EXPECT_TRUE(PathIsDirectoryW(u"C:\\Work\\three\\four"));
  folder = u"C:\\Work\\a.icm\\sub";
  EXPECT_TRUE(save.PrepareFolder(folder));
  EXPECT_EQ(folder, documents_);
}

TEST_F(FileDlgTest, ARelativeFolderOpensInTheCurrentDirectoryWithOneBackslashPerRun) {
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Work\\forms", nullptr));
  ASSERT_TRUE(CreateDirectoryW(u"C:\\Work\\forms\\old", nullptr));
  struct Case {
    const char16_t* initial;
    const char16_t* opened;
  } cases[] = {
      {u"forms//old", u"C:\\Work\\forms\\old"},
      {u"forms\\\\\\old", u"C:\\Work\\forms\\old"},
      {u"missing", u"C:\\Work"},  // not made without create folder
      {u"/", u"C:\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(prntest::Narrow(c.initial));
    // Set again for each case, because a relative folder is resolved against the current directory
    // and showing a dialog may move it.
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\Work"));
    Qvpf::CCommOpenFileDlg dialog(nullptr, nullptr);
    dialog.SetInitialDir(c.initial);
    std::u16string folder, name;
    qvplat::test::ScriptInput({"file:"});
    EXPECT_FALSE(dialog.Show(folder, name));
    // The dialog is cancelled, so the folder it opened in is read from the platform's record and
    // not from the outputs.
    EXPECT_EQ(Last().folder, c.opened);
  }
}

TEST_F(FileDlgTest, TheSaveDialogProposesTheNameAndCreatesItsFolderInBothKinds) {
  for (const bool vista : {true, false}) {
    SCOPED_TRACE(vista ? "item" : "classic");
    UseVersion(vista ? 6 : 5, 1);
    ASSERT_TRUE(SetCurrentDirectoryW(u"C:\\"));
    Qvpf::CCommSaveFileDlg dialog(nullptr, nullptr);
    dialog.SetTitle(u"Export Favorites");
    dialog.SetFileName(u"Favorites.ini");
    // Each kind has a folder of its own, so the second pass cannot pass merely because the first
    // already made its folder.
    dialog.SetInitialDir(vista ? u"C:\\Out\\item" : u"C:\\Out\\classic");
    dialog.SetFlags(0x802);
    dialog.AddFilter(u"Favorites (*.ini)", u"*.ini");
    // The scripted answer is a bare name, so the folder returned below can come only from the
    // folder the dialog was opened in.
    qvplat::test::ScriptInput({"file:Favorites.ini"});
    std::u16string folder, name;
    ASSERT_TRUE(dialog.Show(folder, name));
    EXPECT_EQ(folder, vista ? u"C:\\Out\\item\\" : u"C:\\Out\\classic\\");
    EXPECT_EQ(name, u"Favorites.ini");
    const FileDialogRecord d = Last();
    EXPECT_TRUE(d.save);
    EXPECT_EQ(d.item, vista);
    EXPECT_EQ(d.name, u"Favorites.ini");
    EXPECT_EQ(d.flags, vista ? DWORD{0} : DWORD{0x802});  // the item dialog keeps its own options
    // Only the classic dialog moves the current directory.
    EXPECT_EQ(CurrentDir(), vista ? u"C:\\" : u"C:\\Out\\classic");
  }
}

TEST_F(FileDlgTest, TheClassicFilterBlockHoldsTheWholeFiltersThatFitTheItemDialogAll) {
  const std::u16string longName(120, u'n');
  const std::vector<Qvpf::FileFilter> filters{
      {longName, u"*.a"}, {longName, u"*.b"}, {u"short", u"*.c"}, {u"x", u"*"}};
  WCHAR block[Qvpf::kFileDialogChars];
  // The filler shows where writing stopped: any character still '#' was not touched.
  std::fill(std::begin(block), std::end(block), u'#');
  // 125 + 125 + 1 fit the 260 characters; the third (10) would not with the
  // closing string, and the one after it is left out although it would.
  EXPECT_EQ(Qvpf::WriteFilterBlock(filters, block), 2u);
  // Each long filter takes 120 + 1 + 3 + 1 = 125 characters, so two end at index 249; index 250
  // holds the closing NUL and 251 is still filler.
  EXPECT_EQ(block[250], 0);
  EXPECT_EQ(block[251], u'#');

  const std::vector<Qvpf::FileFilter> exact{{std::u16string(254, u'x'), u"*.e"}};  // 255 + 4 + 1 = 260
  EXPECT_EQ(Qvpf::WriteFilterBlock(exact, block), 1u);
  EXPECT_EQ(block[259], 0);
  const std::vector<Qvpf::FileFilter> over{{std::u16string(255, u'x'), u"*.e"}};
  // One character more than the exact fit needs 261, so the filter is dropped whole, not cut, and
  // the block becomes an empty list.
  EXPECT_EQ(Qvpf::WriteFilterBlock(over, block), 0u);
  EXPECT_EQ(block[0], 0);

  for (const bool vista : {false, true}) {
    UseVersion(vista ? 6 : 5, vista ? 0 : 1);
    Qvpf::CCommOpenFileDlg dialog(nullptr, nullptr);
    dialog.SetInitialDir(u"C:\\Work");
    for (const auto& f : filters) dialog.AddFilter(f.name, f.pattern);
    qvplat::test::ScriptInput({"file:"});
    std::u16string folder, name;
    dialog.Show(folder, name);
    const FileDialogRecord d = Last();
    // The item dialog gets all four filters because it does not go through the 260-character
    // block; the classic one gets the two that fit.
    ASSERT_EQ(d.filters.size(), vista ? 4u : 2u);
    EXPECT_EQ(d.filters[1].second, u"*.b");
  }
}

TEST_F(FileDlgTest, FilterNamesTakeTheirPatternAsTextNeverAsAFormat) {
  EXPECT_EQ(Qvpf::FilterNameFrom(u"Color profiles (%s)", u"*.icm;*.icc"), u"Color profiles (*.icm;*.icc)");
  EXPECT_EQ(Qvpf::FilterNameFrom(u"Form files", u"*.prn"), u"Form files");
  // Only the first %s is replaced; the other percent sequences stay as plain text.
  EXPECT_EQ(Qvpf::FilterNameFrom(u"%d %n %s %s", u"*.x"), u"%d %n *.x %s");
  // The inserted pattern is not searched again, so the %s and %n inside it survive.
  EXPECT_EQ(Qvpf::FilterNameFrom(u"All (%s)", u"%s%n"), u"All (%s%n)");
}

TEST_F(FileDlgTest, AChosenPathWhosePartsDoNotFitCountsAsCancelled) {
  // The limits apply to the parts, not to the whole path. The first case is 8 + 255 + 4 = 267
  // characters long and still fits, while one more character in the name fails. In the third case
  // the extension with its dot is 256, and in the last the folder alone is 265.
  const std::u16string longName(256, u'n');  // 256 + NUL does not fit
  const std::u16string deep = u"C:\\" + std::u16string(130, u'd') + u"\\" + std::u16string(130, u'e') + u"\\x.icm";
  struct Case {
    std::u16string path;
    bool fits;
  } cases[] = {
      {u"C:\\Work\\" + std::u16string(255, u'n') + u".icm", true},
      {u"C:\\Work\\" + longName + u".icm", false},
      {u"C:\\Work\\name." + std::u16string(255, u'e'), false},
      {deep, false},
  };
  for (const Case& c : cases) {
    std::u16string folder = u"kept", name = u"kept";
    EXPECT_EQ(Qvpf::SplitChosenPath(c.path, folder, name), c.fits);
    if (!c.fits) {
      // A refused path leaves both outputs alone, so no half result, such as a folder without its
      // name, reaches the caller.
      EXPECT_EQ(folder + name, u"keptkept");
    }
  }

  // Through the item dialog, which takes any length.
  std::u16string folder = u"kept", name = u"kept";
  Qvpf::CCommSaveFileDlg dialog(nullptr, nullptr);
  dialog.SetInitialDir(u"C:\\Work");
  qvplat::test::ScriptInput({"file:C:\\Work\\" + prntest::Narrow(longName) + ".ini"});
  EXPECT_FALSE(dialog.Show(folder, name));
  // The record says a file was chosen, so the false above comes from splitting the path and not
  // from a cancelled dialog.
  EXPECT_TRUE(Last().chosen);
  EXPECT_EQ(folder, u"kept");
}

TEST_F(FileDlgTest, EveryComObjectIsReleasedOnEveryFailure) {
  struct Case {
    const char* failing;  // the operation made to fail, or nullptr
    const char16_t* folder;
    bool save;
  } cases[] = {
      {"CreateInstance", u"C:\\Work", false}, {"SetFolder", u"C:\\Work", false},
      {"Show", u"C:\\Work", false},           {"GetResult", u"C:\\Work", false},
      {"GetDisplayName", u"C:\\Work", false}, {"CreateInstance", u"C:\\Work", true},
      {"SetFolder", u"C:\\Work", true},       {"Show", u"C:\\Work", true},
      {"GetResult", u"C:\\Work", true},       {"GetDisplayName", u"C:\\Work", true},
      {nullptr, u"relative", true},  // the shell cannot parse it: no second try for the save dialog
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.failing != nullptr ? c.failing : "parse") + (c.save ? " save" : " open"));
    qvplat::test::ResetPlatform(Root());
    // The reset also ends the set-up's COM initialisation, so each case needs its own; the S_OK
    // confirms it. TearDown then balances the last one.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    CreateDirectoryW(u"C:\\Work", nullptr);  // still there from the set-up
    Touch(u"C:\\Work\\a.icm");
    if (c.failing != nullptr) qvplat::test::FailFileDialogOperation(c.failing);
    // The script always chooses an existing file, so a false from Show can come only from the
    // failing operation or the unparsable folder, not from cancelling.
    qvplat::test::ScriptInput({"file:C:\\Work\\a.icm"});
    std::u16string folder = u"kept", name = u"kept";
    if (c.save) {
      Qvpf::CCommSaveFileDlg dialog(nullptr, nullptr);
      dialog.SetInitialDir(c.folder);
      EXPECT_FALSE(dialog.Show(folder, name));
    } else {
      Qvpf::CCommOpenFileDlg dialog(nullptr, nullptr);
      dialog.SetInitialDir(c.folder);
      EXPECT_FALSE(dialog.Show(folder, name));
    }
    EXPECT_EQ(folder, u"kept");
    // Counted once the wrapper is gone and within the loop, so a leak is reported under the
    // operation that caused it.
    EXPECT_EQ(qvplat::test::LiveFileDialogObjects(), 0u);
  }
}

}  // namespace
