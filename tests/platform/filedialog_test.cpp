// The common file dialogs over the input driver: the classic dialogs with
// their structure's checks and buffers, the item-based dialog classes and
// shell items (each released to nothing), the must-exist rules, actions
// left for the window beneath, and the path helpers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

using prntest::Narrow;

// Runs emulated file dialogs against scripted input and compares what the caller gets back with
// what the driver recorded. A test queues an action such as "file:a.icm", opens a dialog, then
// reads the return value, the fixture's buffers and the list from FileDialogs(). The buffers
// belong to the fixture object, so they start zeroed for a test but keep their contents between
// two dialogs of the same test. COM is initialised after the base set-up and closed before the
// base teardown, with the count of live dialog objects checked in between.
class FileDialogTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    ASSERT_TRUE(CreateDirectoryW(u"C:\\Docs", nullptr));
    // CREATE_NEW makes the set-up fail if the file is already there. The handle shares nothing, so
    // it has to be closed before a test opens the file.
    HANDLE file = CreateFileW(u"C:\\Docs\\a.icm", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // S_OK rather than S_FALSE: CoInitializeEx answers S_FALSE when the thread is already
    // initialised, so this also catches an earlier initialisation that was not balanced.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
  }
  void TearDown() override {
    CoUninitialize();
    // Counted before the base teardown, so a dialog or shell item that a test forgot to release is
    // reported against that test.
    EXPECT_EQ(qvplat::test::LiveFileDialogObjects(), 0u);
    PlatformTest::TearDown();
  }

  // A classic structure over this fixture's buffers.
  OPENFILENAMEW Classic(DWORD flags) {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    // The structure is returned by value but points into the fixture, so the pointers stay valid
    // after the return. The buffers are not cleared here: a second call in one test hands over the
    // previous answer as the buffer's contents.
    ofn.lpstrFile = file_;
    ofn.nMaxFile = 260;
    ofn.lpstrFileTitle = title_;
    ofn.nMaxFileTitle = 260;
    // Pairs of label and pattern, each ended by a NUL. The literal's own terminator after the last
    // written \0 gives the double NUL that ends the list, so this reads as two pairs.
    ofn.lpstrFilter = u"Profiles (*.icm)\0*.icm\0All (*.*)\0*.*\0";
    ofn.lpstrInitialDir = u"C:\\Docs";
    ofn.lpstrTitle = u"Pick";
    ofn.Flags = flags;
    return ofn;
  }

  static std::u16string CurrentDir() {
    WCHAR buffer[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, buffer);
    return buffer;
  }

  WCHAR file_[260] = {};
  WCHAR title_[260] = {};
};

TEST_F(FileDialogTest, ClassicOpenChoosesTheScriptedFileRecordsItAndMovesTheCurrentDirectory) {
  // A bare name: it is resolved against lpstrInitialDir, so "a.icm" becomes C:\Docs\a.icm.
  qvplat::test::ScriptInput({"file:a.icm"});
  OPENFILENAMEW ofn = Classic(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
  ASSERT_TRUE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(std::u16string(file_), u"C:\\Docs\\a.icm");
  EXPECT_EQ(std::u16string(title_), u"a.icm");
  // "C:\Docs\" is 8 characters, so the name starts at index 8; the dot is at 9 and the extension
  // at 10.
  EXPECT_EQ(ofn.nFileOffset, 8);
  EXPECT_EQ(ofn.nFileExtension, 10);
  EXPECT_EQ(CurrentDir(), u"C:\\Docs");

  const auto dialogs = qvplat::test::FileDialogs();
  ASSERT_EQ(dialogs.size(), 1u);
  const auto& d = dialogs[0];
  EXPECT_FALSE(d.save);
  EXPECT_FALSE(d.item);
  EXPECT_EQ(d.title, u"Pick");
  ASSERT_EQ(d.filters.size(), 2u);
  EXPECT_EQ(d.filters[1].first, u"All (*.*)");
  EXPECT_EQ(d.filters[1].second, u"*.*");
  EXPECT_EQ(d.folder, u"C:\\Docs");
  // OFN_PATHMUSTEXIST (0x800) with OFN_FILEMUSTEXIST (0x1000).
  EXPECT_EQ(d.flags, DWORD{0x1800});
  EXPECT_TRUE(d.chosen);
  EXPECT_EQ(d.path, u"C:\\Docs\\a.icm");

  // OFN_NOCHANGEDIR keeps the directory; a save dialog may name a new file.
  SetCurrentDirectoryW(u"C:\\");
  qvplat::test::ScriptInput({"file:C:\\Docs\\new"});
  // Without OFN_FILEMUSTEXIST the missing file "new" is accepted; the path rule still holds
  // because C:\Docs exists.
  ofn = Classic(OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST);
  ASSERT_TRUE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(ofn.nFileExtension, 11);  // no extension: the terminator's place
  EXPECT_EQ(CurrentDir(), u"C:\\");
  EXPECT_TRUE(qvplat::test::FileDialogs().back().save);
}

TEST_F(FileDialogTest, ClassicCancelImpossibleChoicesAndBadStructures) {
  // One refused choice per row. An empty "file:" and an absent action are plain cancels that log
  // nothing, while a choice that breaks a must-exist rule also logs an input failure. C:\Docs
  // fails the file rule because it is a folder.
  struct Case {
    const char* action;  // nullptr: no action
    DWORD flags;
    const char* failure;  // the impossible action's reason, if any
  } cases[] = {
      {"file:", 0, nullptr},
      {nullptr, 0, nullptr},
      {"file:C:\\Docs\\missing.icm", OFN_FILEMUSTEXIST, "missing: no file C:\\Docs\\missing.icm"},
      {"file:C:\\Docs", OFN_FILEMUSTEXIST, "missing: no file C:\\Docs"},
      {"file:C:\\Nowhere\\x.icm", OFN_PATHMUSTEXIST, "missing: no file C:\\Nowhere\\x.icm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action != nullptr ? c.action : "(none)");
    // Failures pile up over the rows, so each row is measured against the count taken before it.
    const size_t failuresBefore = qvplat::test::InputFailures().size();
    if (c.action != nullptr) qvplat::test::ScriptInput({c.action});
    OPENFILENAMEW ofn = Classic(c.flags);
    EXPECT_FALSE(GetOpenFileNameW(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);  // cancelled, not failed
    // A cancelled dialog is recorded too, so the last record belongs to this row.
    EXPECT_FALSE(qvplat::test::FileDialogs().back().chosen);
    const auto failures = qvplat::test::InputFailures();
    if (c.failure == nullptr) {
      EXPECT_EQ(failures.size(), failuresBefore);
    } else {
      // Fatal on a mismatch, because back() on an empty list is undefined.
      ASSERT_EQ(failures.size(), failuresBefore + 1);
      EXPECT_EQ(failures.back().reason, c.failure);
    }
  }

  // A path longer than the buffer: the size needed in its first character.
  qvplat::test::ScriptInput({"file:C:\\Docs\\a.icm"});
  OPENFILENAMEW ofn = Classic(0);
  // The size in the structure decides, not the 260 characters that file_ really has.
  ofn.nMaxFile = 8;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), DWORD{FNERR_BUFFERTOOSMALL});
  // C:\Docs\a.icm is 13 characters, and the terminator makes 14.
  EXPECT_EQ(file_[0], 14);

  // Rebuilt for each fault, so that the short nMaxFile or the wrong size of the step before does
  // not cause the next error.
  ofn = Classic(0);
  ofn.lStructSize = 100;
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), DWORD{CDERR_STRUCTSIZE});
  ofn = Classic(0);
  // A number that was never returned by a window creation here, so the owner check has to refuse
  // it.
  ofn.hwndOwner = reinterpret_cast<HWND>(0x12345678);
  EXPECT_FALSE(GetSaveFileNameW(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), DWORD{CDERR_DIALOGFAILURE});
}

TEST_F(FileDialogTest, AnActionForAnotherWindowCancelsTheDialogAndStaysForIt) {
  qvplat::test::ScriptInput({"click:1", "file:C:\\Docs\\a.icm"});
  OPENFILENAMEW ofn = Classic(0);
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  // Neither action was used up: the click stops the dialog, and the file action queued behind it
  // is not searched for.
  EXPECT_EQ(qvplat::test::PendingInput(), 2u);
}

TEST_F(FileDialogTest, TheCallbackIsAskedWithTheOwnersWindowAndKeepsOtherActionsForIt) {
  HWND owner = prntest::MakeOwnerWindow();
  // The dialogs below are given this child as owner, yet the callback is expected to see its
  // top-level parent.
  HWND child = CreateWindowExW(0, u"Button", u"Browse", WS_CHILD, 0, 0, 10, 10, owner, nullptr, nullptr, nullptr);
  std::vector<HWND> asked;
  std::vector<std::string> answers{"file:C:\\Docs\\a.icm", "key:Escape"};
  // Captures the two local vectors by reference, so the callback must be removed before they go
  // out of scope.
  qvplat::test::SetInputCallback([&](HWND modal) -> std::optional<std::string> {
    asked.push_back(modal);
    if (answers.empty()) return std::nullopt;
    // Copied out first, since the erase destroys the front element.
    std::string next = answers.front();
    answers.erase(answers.begin());
    return next;
  });
  OPENFILENAMEW ofn = Classic(0);
  ofn.hwndOwner = child;
  EXPECT_TRUE(GetOpenFileNameW(&ofn));
  ofn = Classic(0);
  ofn.hwndOwner = child;
  // The second answer is a key, not a file choice, so this dialog cancels and the key moves to the
  // pending input.
  EXPECT_FALSE(GetOpenFileNameW(&ofn));
  qvplat::test::SetInputCallback(nullptr);
  EXPECT_EQ(asked, (std::vector<HWND>{owner, owner}));
  EXPECT_EQ(qvplat::test::PendingInput(), 1u);  // the Escape key, for the window beneath
}

TEST_F(FileDialogTest, ItemDialogsKeepTheirSetUpAnswerTheChoiceAndReleaseEverything) {
  IFileDialog* open = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                             reinterpret_cast<void**>(&open)),
            S_OK);
  IFileSaveDialog* save = nullptr;
  // The open class does not offer the save interface; the refused query must leave the pointer
  // null and add no live object.
  ASSERT_EQ(open->QueryInterface(IID_IFileSaveDialog, reinterpret_cast<void**>(&save)), E_NOINTERFACE);
  EXPECT_EQ(save, nullptr);
  EXPECT_EQ(qvplat::test::LiveFileDialogObjects(), 1u);

  HMODULE shell = LoadLibraryW(u"Shell32.dll");
  ASSERT_NE(shell, nullptr);
  auto create = reinterpret_cast<PFN_SHCREATEITEMFROMPARSINGNAME>(GetProcAddress(shell, "SHCreateItemFromParsingName"));
  ASSERT_NE(create, nullptr);
  IShellItem* folder = nullptr;
  // The three calls separate the outcomes: an absolute path to nothing, a relative path (refused
  // although C:\Docs exists), and an existing folder.
  EXPECT_EQ(create(u"C:\\Nowhere", nullptr, IID_IShellItem, reinterpret_cast<void**>(&folder)),
            HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(create(u"Docs", nullptr, IID_IShellItem, reinterpret_cast<void**>(&folder)), E_INVALIDARG);
  ASSERT_EQ(create(u"C:\\Docs", nullptr, IID_IShellItem, reinterpret_cast<void**>(&folder)), S_OK);
  FreeLibrary(shell);

  const COMDLG_FILTERSPEC types[] = {{u"Profiles", u"*.icm;*.icc"}};
  EXPECT_EQ(open->SetFileTypes(1, types), S_OK);
  EXPECT_EQ(open->SetFolder(folder), S_OK);
  folder->Release();  // the dialog keeps its own reference
  EXPECT_EQ(open->SetTitle(u"Open a Color Profile"), S_OK);
  EXPECT_EQ(open->SetOkButtonLabel(u"Register"), S_OK);
  EXPECT_EQ(open->SetOptions(FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST), S_OK);
  IShellItem* result = nullptr;
  // No choice has been made before the first Show, so there is no result to hand out.
  EXPECT_EQ(open->GetResult(&result), E_UNEXPECTED);

  // One action for each Show: the first breaks FOS_FILEMUSTEXIST and cancels, the second is
  // resolved against the folder set above. The same object is shown twice and keeps its set-up.
  qvplat::test::ScriptInput({"file:C:\\Docs\\gone.icm", "file:a.icm"});
  EXPECT_EQ(open->Show(nullptr), HRESULT_FROM_WIN32(ERROR_CANCELLED));
  EXPECT_EQ(open->Show(nullptr), S_OK);
  ASSERT_EQ(open->GetResult(&result), S_OK);
  LPWSTR path = nullptr;
  // The string is allocated for the caller, who frees it with CoTaskMemFree before the pointer is
  // reused.
  ASSERT_EQ(result->GetDisplayName(SIGDN_FILESYSPATH, &path), S_OK);
  EXPECT_EQ(std::u16string(path), u"C:\\Docs\\a.icm");
  CoTaskMemFree(path);
  ASSERT_EQ(result->GetDisplayName(SIGDN_NORMALDISPLAY, &path), S_OK);
  EXPECT_EQ(std::u16string(path), u"a.icm");
  CoTaskMemFree(path);
  EXPECT_EQ(qvplat::test::LiveFileDialogObjects(), 3u);  // dialog, its folder, the result
  result->Release();
  // Zero means this was the last reference; the dialog then lets go of its folder, which the
  // teardown's count confirms.
  EXPECT_EQ(open->Release(), 0u);

  const auto dialogs = qvplat::test::FileDialogs();
  ASSERT_EQ(dialogs.size(), 2u);
  const auto& d = dialogs[1];
  EXPECT_TRUE(d.item);
  EXPECT_FALSE(d.save);
  EXPECT_EQ(d.title, u"Open a Color Profile");
  ASSERT_EQ(d.filters.size(), 1u);
  EXPECT_EQ(d.filters[0].second, u"*.icm;*.icc");
  EXPECT_EQ(d.folder, u"C:\\Docs");
  EXPECT_EQ(d.flags, DWORD{0x1800});
  EXPECT_EQ(d.okLabel, u"Register");
  EXPECT_EQ(d.path, u"C:\\Docs\\a.icm");
  ASSERT_EQ(qvplat::test::InputFailures().size(), 1u);
  EXPECT_EQ(qvplat::test::InputFailures()[0].reason, "missing: no file C:\\Docs\\gone.icm");

  // The save class: a proposed name, no options, no directory change.
  ASSERT_EQ(CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileSaveDialog,
                             reinterpret_cast<void**>(&save)),
            S_OK);
  EXPECT_EQ(save->SetFileName(u"Favorites.ini"), S_OK);
  qvplat::test::ScriptInput({"file:C:\\Docs\\Favorites.ini"});
  EXPECT_EQ(save->Show(nullptr), S_OK);
  EXPECT_EQ(qvplat::test::FileDialogs().back().name, u"Favorites.ini");
  EXPECT_TRUE(qvplat::test::FileDialogs().back().save);
  // Still the starting directory, so neither the save dialog nor the open dialog shown earlier in
  // this test moved it.
  EXPECT_EQ(CurrentDir(), u"C:\\Windows\\System32");
  EXPECT_EQ(save->Release(), 0u);
}

TEST_F(FileDialogTest, FailureHooksMakeTheNamedOperationsFail) {
  IFileDialog* dialog = nullptr;
  // The hook names one operation: creation still succeeds below, and only Show fails, without
  // leaving a record.
  qvplat::test::FailFileDialogOperation("Show");
  ASSERT_EQ(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                             reinterpret_cast<void**>(&dialog)),
            S_OK);
  EXPECT_EQ(dialog->Show(nullptr), E_FAIL);
  EXPECT_TRUE(qvplat::test::FileDialogs().empty());
  dialog->Release();
  qvplat::test::FailFileDialogOperation("CreateInstance");
  // A junk pointer that is not dereferenced; it proves that a failed creation overwrites the
  // output with null.
  dialog = reinterpret_cast<IFileDialog*>(0x1);
  EXPECT_EQ(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileDialog,
                             reinterpret_cast<void**>(&dialog)),
            E_FAIL);
  EXPECT_EQ(dialog, nullptr);
}

TEST_F(FileDialogTest, PathHelpers) {
  EXPECT_TRUE(PathIsDirectoryW(u"C:\\Docs"));
  EXPECT_FALSE(PathIsDirectoryW(u"C:\\Docs\\a.icm"));
  EXPECT_FALSE(PathIsDirectoryW(u"C:\\Nowhere"));
  // Single dots vanish, ".." removes a folder but stops at the root, a leading backslash keeps
  // only the drive, and an absolute or share path replaces the folder. Forward slashes are not
  // treated as separators: "a//b" passes through unchanged.
  struct Case {
    const char16_t* dir;
    const char16_t* file;
    const char16_t* expected;  // nullptr: fails
  } cases[] = {
      {u"C:\\Docs", u"sub", u"C:\\Docs\\sub"},
      {u"C:\\Docs\\", u"sub\\x.icm", u"C:\\Docs\\sub\\x.icm"},
      {u"C:\\Docs", u"..\\Other", u"C:\\Other"},
      {u"C:\\Docs", u".\\a\\.\\b", u"C:\\Docs\\a\\b"},
      {u"C:\\Docs\\x", u"\\Root", u"C:\\Root"},
      {u"C:\\Docs", u"D:\\Abs", u"D:\\Abs"},
      {u"C:\\Docs", u"\\\\server\\share", u"\\\\server\\share"},
      {u"C:\\", u"..", u"C:\\"},
      {u"C:\\Docs", u"a//b", u"C:\\Docs\\a//b"},
      {nullptr, u"C:\\x", u"C:\\x"},
      {nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Filled beforehand so that the failing row can show the buffer was emptied.
    WCHAR out[MAX_PATH] = u"junk";
    LPWSTR answer = PathCombineW(out, c.dir, c.file);
    SCOPED_TRACE(Narrow(c.file != nullptr ? c.file : u"(null)"));
    if (c.expected == nullptr) {
      EXPECT_EQ(answer, nullptr);
      EXPECT_EQ(out[0], 0);
    } else {
      EXPECT_EQ(answer, out);
      EXPECT_EQ(std::u16string(out), c.expected);
    }
  }
  WCHAR out[MAX_PATH];
  // 8 characters of folder and separator plus 260 make 268, more than MAX_PATH can hold.
  EXPECT_EQ(PathCombineW(out, u"C:\\Docs", std::u16string(260, u'x').c_str()), nullptr);
}

}  // namespace
