// The module loader: ELF modules with code, PE resource DLLs, the search for
// a name, reference counts, entry points, and the resource and version
// functions over the fixtures of tests/platform/fixtures.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal.h"
#include "platform/kernel/peimage.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

// Holds copies of the tag and the path, so a record stays readable after the module that reported
// it is unloaded.
struct Event {
  std::string tag;
  DWORD reason;
  HINSTANCE instance;
  std::u16string path;
};
// Shared by the tests and the fixture modules without a lock. The test with threads keeps a module
// loaded around them, so attach and detach are recorded while no worker runs.
std::vector<Event> g_events;

}  // namespace

// The fixture modules report their entry-point notifications here.
extern "C" __attribute__((visibility("default"))) void QvModuleTestEvent(const char* tag, DWORD reason,
                                                                         HINSTANCE instance, const char16_t* path) {
  // C linkage and default visibility let a separately built shared object bind to this function by
  // name. The two pointers must not be null, since strings are built from them.
  g_events.push_back({tag, reason, instance, path});
}

namespace {

namespace fs = std::filesystem;

// Gives the path as the host's file system knows it, for std::filesystem and streams. FixturePath
// turns it into the platform spelling that the Win32 calls take.
std::string FixtureFile(const char* name) { return std::string(QV_FIXTURE_DIR) + "/" + name; }
std::u16string FixturePath(const char* name) { return qvplat::WindowsPath(FixtureFile(name)); }

// A failed query returns 0 and so gives an empty string, which no expected path equals. A name
// that does not fit into the buffer would come back cut.
std::u16string ModuleName(HMODULE module) {
  WCHAR buffer[1024];
  DWORD n = GetModuleFileNameW(module, buffer, 1024);
  return std::u16string(buffer, n);
}

// Reads little-endian bytes one at a time, so the offset need not be aligned. The caller must make
// sure that both bytes exist.
WORD U16At(std::span<const BYTE> bytes, size_t at) { return static_cast<WORD>(bytes[at] | (bytes[at + 1] << 8)); }
// The high half is widened to DWORD before the shift, which keeps the shift unsigned: the bytes 28
// 00 01 00 give 0x0028 | 0x0001 << 16 = 0x00010028.
DWORD U32At(std::span<const BYTE> bytes, size_t at) { return U16At(bytes, at) | (DWORD{U16At(bytes, at + 2)} << 16); }

// The stream-buffer iterator takes raw bytes without skipping white space. A file that cannot be
// opened gives an empty vector, not an error.
std::vector<BYTE> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(in), {});
}

class ModuleTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // Cleared after the base set-up, so a test starts with an empty list whatever that step may
    // have reported.
    g_events.clear();
  }

  // Copies a fixture into a folder of the virtual drive and returns the
  // platform path of the copy.
  std::u16string CopyFixture(const char* fixture, const std::u16string& folder, const std::u16string& name) {
    std::string hostFolder = qvplat::HostPath(folder);
    fs::create_directories(hostFolder);
    std::u16string path = folder + u"\\" + name;
    // Overwriting lets a test put a good fixture back over a damaged file of the same name.
    fs::copy_file(FixtureFile(fixture), qvplat::HostPath(path), fs::copy_options::overwrite_existing);
    return path;
  }

  // Writes bytes to a file of the virtual drive and returns its path.
  std::u16string WriteFile(const std::u16string& name, const std::vector<BYTE>& bytes) {
    std::u16string folder = u"C:\\scratch";
    fs::create_directories(qvplat::HostPath(folder));
    std::u16string path = folder + u"\\" + name;
    // Truncating lets a loop reuse one file name for case after case. The stream is closed when
    // the method returns, so the bytes are written out before a caller loads the path.
    std::ofstream out(qvplat::HostPath(path), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  // Renders the recorded events as "tag:attach" or "tag:detach" in the order they arrived.
  // Anything other than a process attach reads as a detach, so an unexpected thread notification
  // would show up as an extra entry.
  std::vector<std::string> Reasons() const {
    std::vector<std::string> out;
    for (const Event& e : g_events) out.push_back(e.tag + (e.reason == DLL_PROCESS_ATTACH ? ":attach" : ":detach"));
    return out;
  }
};

// F must be the export's real function pointer type, as nothing checks it. A missing export stays
// null through the cast, so test the result before calling it.
template <class F>
F Proc(HMODULE module, const char* name) {
  return reinterpret_cast<F>(GetProcAddress(module, name));
}

// ---------------------------------------------------------------------------
// ELF modules

TEST_F(ModuleTest, ElfModuleByFullPathRunsItsEntryPointAndExports) {
  const std::u16string path = FixturePath("qvmodfix.so");
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr) << GetLastError();

  // The event is already there when LoadLibraryW returns: the entry point runs inside the load and
  // is given the handle that the caller receives.
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].reason, static_cast<DWORD>(DLL_PROCESS_ATTACH));
  EXPECT_EQ(g_events[0].instance, module);
  EXPECT_EQ(g_events[0].path, path) << "the module knows its own name while it attaches";
  EXPECT_EQ(ModuleName(module), path);

  auto add = Proc<int (*)(int, int)>(module, "QvFixtureAdd");
  ASSERT_NE(add, nullptr);
  EXPECT_EQ(add(2, 3), 5);

  SetLastError(0);
  EXPECT_EQ(GetProcAddress(module, "NoSuchExport"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // What the module's dependencies define is not the module's export.
  EXPECT_EQ(GetProcAddress(module, "GetLastError"), nullptr);
  // The low word of the name pointer carries an ordinal here instead of text, and it fails with
  // the same code as an unknown name.
  EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

  // Names match without regard to case, with or without the folder. These lookups take no
  // reference, so the single FreeLibrary below still unloads the module.
  EXPECT_EQ(GetModuleHandleW(u"QVMODFIX.SO"), module);
  EXPECT_EQ(GetModuleHandleW(path.c_str()), module);

  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"fix:attach", "fix:detach"}));
  EXPECT_EQ(g_events[1].path, path) << "the module still knows its name while it detaches";
  EXPECT_EQ(GetModuleHandleW(u"qvmodfix.so"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  // The old handle value is still passed on purpose: it has to be recognised as unknown, giving no
  // name and no second unload.
  EXPECT_EQ(GetModuleFileNameW(module, nullptr, 0), 0u);
  EXPECT_FALSE(FreeLibrary(module)) << "a freed module's handle is stale";
}

TEST_F(ModuleTest, LoadsAreCountedAndTheLastFreeUnloads) {
  const std::u16string path = FixturePath("qvmodfix.so");
  HMODULE first = LoadLibraryW(path.c_str());
  ASSERT_NE(first, nullptr);
  // Other search flags do not make another module. Together with the lookup by bare file name
  // below this is the third reference, so three frees are needed.
  HMODULE second = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  EXPECT_EQ(second, first);
  EXPECT_EQ(LoadLibraryW(u"qvmodfix.so"), first) << "a loaded module is found by its file name";
  // The counter lives in the module's own data and rises with each call, which makes it a marker:
  // a value of 1 means freshly loaded data, 2 means the same copy as before. The pointer may be
  // called only while the module is loaded.
  auto counter = Proc<int (*)()>(first, "QvFixtureCounter");
  EXPECT_EQ(counter(), 1);

  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"fix:attach"}));
  EXPECT_EQ(counter(), 2) << "still loaded after two of three frees";
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"fix:attach", "fix:detach"}));

  HMODULE again = LoadLibraryW(path.c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_NE(again, first) << "module handles are not reused";
  // The export is looked up again through the new handle, because the earlier function pointer
  // belonged to the unloaded copy.
  EXPECT_EQ(Proc<int (*)()>(again, "QvFixtureCounter")(), 1) << "the module was really unloaded";
  EXPECT_TRUE(FreeLibrary(again));
}

TEST_F(ModuleTest, ThreadsShareOneModule) {
  const std::u16string path = FixturePath("qvmodfix.so");
  // This reference keeps the count above zero while the threads load and free. Without it the
  // module could unload between two rounds, and the single attach expected below would no longer
  // hold.
  HMODULE keep = LoadLibraryW(path.c_str());
  ASSERT_NE(keep, nullptr);
  std::vector<std::thread> threads;
  // One slot per thread lets the workers count without a lock; the result is compared after all of
  // them have been joined.
  std::vector<int> mismatches(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 200; ++i) {
        HMODULE m = LoadLibraryW(path.c_str());
        WCHAR text[32];
        // Twelve is the length of "First string", so each round checks both the handle and a
        // resource read through it.
        if (m != keep || LoadStringW(m, 1, text, 32) != 12) ++mismatches[t];
        FreeLibrary(m);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(8, 0));
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"fix:attach"}));
  EXPECT_TRUE(FreeLibrary(keep));
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"fix:attach", "fix:detach"}));
}

TEST_F(ModuleTest, FlagsThatMapWithoutRunningCode) {
  const std::u16string path = FixturePath("qvmodfix.so");
  // The flags that the resource DLLs are loaded with: no entry point, but the
  // module's exports and resources are there.
  HMODULE image = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(g_events.empty());
  EXPECT_NE(GetProcAddress(image, "QvFixtureAdd"), nullptr);
  EXPECT_TRUE(FreeLibrary(image));
  EXPECT_TRUE(g_events.empty()) << "no detach without an attach";

  // As a data file the module offers its resources but no exports, and a lookup by name does not
  // find it, although it has a handle that must be freed.
  HMODULE data = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  // The low two bits of the handle tell how the file was opened: 1 for a data file and, further
  // down, 2 for an image resource. Code that uses such a handle as an address has to mask them
  // off.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(data) & 3, 1u) << "data-file handles are marked";
  EXPECT_EQ(GetProcAddress(data, "QvFixtureAdd"), nullptr);
  WCHAR text[64];
  EXPECT_EQ(LoadStringW(data, 1, text, 64), 12) << "the module's own resources";
  EXPECT_EQ(std::u16string(text), u"First string");
  EXPECT_EQ(GetModuleHandleW(u"qvmodfix.so"), nullptr) << "a data file is not a loaded module";

  // The same file opened in another way gets a handle of its own, so both are freed separately.
  HMODULE resource = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(resource) & 3, 2u);
  EXPECT_NE(resource, data);
  EXPECT_TRUE(FreeLibrary(resource));
  EXPECT_TRUE(FreeLibrary(data));
  EXPECT_TRUE(g_events.empty());
}

TEST_F(ModuleTest, RefusedAttachFailsTheLoad) {
  const std::u16string path = FixturePath("qvmodfail.so");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryW(path.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  // A module that refuses to attach still gets a detach call before it is dropped, so its entry
  // point has to cope with a detach after a failed start.
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"fail:attach", "fail:detach"}));
  EXPECT_EQ(GetModuleHandleW(u"qvmodfail.so"), nullptr);
  // Without the entry point the same module loads.
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModuleTest, NameWithoutPathIsSearchedInTheOrderOfThePlatform) {
  // The system folder.
  std::u16string system = CopyFixture("qvmodfix.so", u"C:\\Windows\\System32", u"qvmodsys.so");
  HMODULE module = LoadLibraryW(u"qvmodsys.so");
  ASSERT_NE(module, nullptr) << GetLastError();
  // Compared without regard to case, because the folder may come back in another spelling than the
  // one used for the copy.
  EXPECT_TRUE(qvplat::EqualsIgnoreCase(ModuleName(module), system));
  EXPECT_EQ(GetModuleHandleW(u"C:\\WINDOWS\\system32\\QVMODSYS.SO"), module);
  EXPECT_TRUE(FreeLibrary(module));

  // ".dll" is added to a name without an extension; a trailing dot means none.
  CopyFixture("qvmodfix.so", u"C:\\Windows\\System32", u"qvmodext.dll");
  // The file behind this name is an ELF module with a .dll extension, so the load also shows that
  // the content, not the extension, decides how a file is read.
  module = LoadLibraryW(u"qvmodext");
  ASSERT_NE(module, nullptr);
  // The lookup of a loaded module adds the missing extension just as the load does.
  EXPECT_EQ(GetModuleHandleW(u"QVMODEXT"), module);
  EXPECT_TRUE(FreeLibrary(module));
  // The trailing dot asks for a file called "qvmodext" without extension. Only "qvmodext.dll"
  // exists, so the search comes back empty.
  EXPECT_EQ(LoadLibraryW(u"qvmodext."), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // The Windows folder.
  std::u16string windows = CopyFixture("qvmodfix.so", u"C:\\Windows", u"qvmodwin.so");
  module = LoadLibraryW(u"qvmodwin.so");
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(qvplat::EqualsIgnoreCase(ModuleName(module), windows));
  EXPECT_TRUE(FreeLibrary(module));

  // The executable's folder comes before the system folder.
  CopyFixture("qvmodfix.so", u"C:\\Windows\\System32", u"qvmodexe.so");
  // A file of this name must also lie beside the test program. The copy in System32 is the rival,
  // and the full name of the loaded module tells which of the two was taken.
  module = LoadLibraryW(u"qvmodexe.so");
  ASSERT_NE(module, nullptr);
  WCHAR exe[1024];
  DWORD n = GetModuleFileNameW(nullptr, exe, 1024);
  std::u16string exeFolder(exe, n);
  // Cuts at the last backslash, leaving the folder without a trailing separator.
  exeFolder.resize(exeFolder.find_last_of(u'\\'));
  EXPECT_EQ(ModuleName(module), exeFolder + u"\\qvmodexe.so");
  EXPECT_TRUE(FreeLibrary(module));
}

// A path loaded before is not resolved folder by folder again, but what it
// names now is what is loaded: a file replaced between two loads (a new
// file renamed over it, or rewritten in place), a file gone, or a file of
// another spelling in its place.
TEST_F(ModuleTest, ReloadFindsTheFileAsItIsNow) {
  const std::u16string path = CopyFixture("qvmodfix.so", u"C:\\reload", u"qvmodre.so");
  const std::string host = qvplat::HostPath(path);
  // Frees what it loads, so the next call has to look at the file again instead of finding the
  // module still loaded. On success the error is set to 0, otherwise to the code of the failed
  // load.
  auto loadAndFree = [&](DWORD* error) {
    SetLastError(0);
    HMODULE module = LoadLibraryW(path.c_str());
    *error = module ? 0 : GetLastError();
    if (module) FreeLibrary(module);
    return module != nullptr;
  };
  DWORD error = 0;
  ASSERT_TRUE(loadAndFree(&error));
  ASSERT_TRUE(loadAndFree(&error)) << "the same file again";

  // A new file renamed over the old one: the refusing fixture.
  fs::copy_file(FixtureFile("qvmodfail.so"), host + ".new");
  // The rename puts another inode under the same name. The attach failure below proves that the
  // new content was loaded, not what was remembered from the first load.
  fs::rename(host + ".new", host);
  EXPECT_FALSE(loadAndFree(&error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_DLL_INIT_FAILED));

  // Rewritten in place (same inode) with text: not a module any more.
  {
    // The inner block closes the stream, so the text is on disk before the next load. Here the
    // name and the inode stay and only the content changes.
    std::ofstream out(host, std::ios::binary | std::ios::trunc);
    out << "no longer a module";
  }
  EXPECT_FALSE(loadAndFree(&error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_BAD_EXE_FORMAT));

  // Back to a good module, then gone, then there under another spelling.
  fs::copy_file(FixtureFile("qvmodfix.so"), host, fs::copy_options::overwrite_existing);
  EXPECT_TRUE(loadAndFree(&error));
  fs::remove(host);
  // With the file gone the path has to fail as not found, even though it was loaded successfully
  // just before.
  EXPECT_FALSE(loadAndFree(&error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  fs::copy_file(FixtureFile("qvmodfail.so"), qvplat::HostPath(u"C:\\reload") + "/QVMODRE.SO");
  // The file has an upper-case name on the host. The attach failure is the proof that it was
  // found; a loader that insists on the exact spelling would report ERROR_MOD_NOT_FOUND instead.
  EXPECT_FALSE(loadAndFree(&error));
  EXPECT_EQ(error, static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
}

// A library client loads one library by the same text around every call.
// The module a text was handed before is handed out again only while
// nothing that could change the answer has changed: not across the load's
// flags, the ANSI code page an "A" text is read in, the module's unloading
// or a reset to another system root.
TEST_F(ModuleTest, TheSameTextAgainWhileItsModuleIsLoaded) {
  // "\x82\xA0" is two characters in code page 1252 and one in 932.
  const std::u16string path = CopyFixture("qvmodfix.so", u"C:\\again", u"qvmodag\u201A\u00A0.so");
  // In code page 1252 the bytes 0x82 and 0xA0 are U+201A and U+00A0, the characters used in the
  // wide path above, so both spellings name the same file.
  const char* text = "C:\\again\\qvmodag\x82\xA0.so";
  const std::string host = qvplat::HostPath(path);
  HMODULE first = LoadLibraryExA(text, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(first, nullptr);
  // Counts the references owed. The loop makes two loads in each of two rounds, so the count goes
  // 1, 3, 5, and the load after the return to code page 1252 makes it 6.
  int loads = 1;
  for (int i = 0; i < 2; ++i, loads += 2) {
    EXPECT_EQ(LoadLibraryExA(text, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), first);
    EXPECT_EQ(LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), first);
  }
  qvplat::test::SetAnsiCodePage(932);
  SetLastError(0);
  EXPECT_EQ(LoadLibraryExA(text, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr) << "another file name in 932";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  qvplat::test::SetAnsiCodePage(1252);
  // Back in the old code page the text means the first file again, and the module was loaded all
  // along, so the same handle returns.
  EXPECT_EQ(LoadLibraryExA(text, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), first);
  ++loads;

  // The data-file handle is not part of the count; it is freed on its own right away.
  HMODULE data = LoadLibraryExA(text, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(data) & 3, 1u) << "other flags, another module";
  EXPECT_TRUE(FreeLibrary(data));

  // Every load counted: the last free unloads.
  for (int i = 1; i < loads; ++i) EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"fix:attach"}));
  // The sixth free for six loads. The list above still shows no detach after five.
  EXPECT_TRUE(FreeLibrary(first));
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"fix:attach", "fix:detach"}));

  // Unloaded, the text names the file as it is now.
  fs::copy_file(FixtureFile("qvmodfail.so"), host + ".new");
  fs::rename(host + ".new", host);
  SetLastError(0);
  // The text and the flags are unchanged, so a remembered answer would hand out the old module
  // here; the failure shows that the replaced file was read.
  EXPECT_EQ(LoadLibraryExA(text, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));

  // A module that outlives the reset (pinned) is not what the same text
  // names under another root.
  fs::copy_file(FixtureFile("qvmodfix.so"), host, fs::copy_options::overwrite_existing);
  HMODULE pinned = LoadLibraryExA(text, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(pinned, nullptr);
  EXPECT_EQ(LoadLibraryExA(text, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), pinned);
  HMODULE held = nullptr;
  // Pinning makes the module survive the reset below, so it is still in memory when the same text
  // is loaded under another root.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, path.c_str(), &held));
  const std::string otherRoot = Root() + "-other";
  qvplat::test::ResetPlatform(otherRoot);
  // The platform path is the same, but under the new root it leads to another host file, one whose
  // entry point refuses.
  CopyFixture("qvmodfail.so", u"C:\\again", u"qvmodag\u201A\u00A0.so");
  SetLastError(0);
  EXPECT_EQ(LoadLibraryExA(text, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
  // The fixture's own root is set again before the other one is deleted, so the platform does not
  // go on with a folder that no longer exists.
  qvplat::test::ResetPlatform(Root());
  fs::remove_all(otherRoot);
}

TEST_F(ModuleTest, MissingAndMalformedFiles) {
  std::u16string text = WriteFile(u"notes.dll", {'h', 'e', 'l', 'l', 'o'});
  std::u16string empty = WriteFile(u"empty.dll", {});
  // The first four bytes are the ELF signature and the rest is filler, so the file passes for ELF
  // at first sight and has to be refused by a later check.
  std::vector<BYTE> fakeElf = {0x7F, 'E', 'L', 'F'};
  fakeElf.resize(200, 0x11);
  std::u16string elf = WriteFile(u"fake.so", fakeElf);
  // A folder that bears a module's name counts as not found, unlike a file with the wrong content.
  fs::create_directories(qvplat::HostPath(u"C:\\scratch\\folder.dll"));
  struct Case {
    std::u16string name;
    DWORD flags;
    DWORD error;
  };
  // Three outcomes are kept apart: nothing there to load, a file that is no module, and a request
  // that is refused for its flags although the module is good.
  const Case cases[] = {
      {u"C:\\nowhere\\none.dll", 0, ERROR_MOD_NOT_FOUND},
      {u"nosuchmodule.dll", 0, ERROR_MOD_NOT_FOUND},
      {u"C:\\scratch\\folder.dll", 0, ERROR_MOD_NOT_FOUND},
      {text, 0, ERROR_BAD_EXE_FORMAT},
      {text, LOAD_LIBRARY_AS_DATAFILE, ERROR_BAD_EXE_FORMAT},
      {empty, 0, ERROR_BAD_EXE_FORMAT},
      {elf, 0, ERROR_BAD_EXE_FORMAT},
      {FixturePath("qvmodfix.so"), 0x80000000u, ERROR_INVALID_PARAMETER},
  };
  for (const Case& c : cases) {
    // Each case starts with a cleared code, so neighbours that expect the same error cannot pass
    // on each other's result.
    SetLastError(0);
    EXPECT_EQ(LoadLibraryExW(c.name.c_str(), nullptr, c.flags), nullptr) << qvplat::ToUtf8(c.name);
    EXPECT_EQ(GetLastError(), c.error) << qvplat::ToUtf8(c.name);
  }
  EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(LoadLibraryA("C:\\nowhere\\none.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModuleTest, ModuleFileNameIsCutToTheBuffer) {
  HMODULE module = LoadLibraryW(FixturePath("qvmodfix.so").c_str());
  ASSERT_NE(module, nullptr);
  const std::u16string full = ModuleName(module);
  const DWORD length = static_cast<DWORD>(full.size());
  // The filler differs from NUL, so a terminator found in the buffer must have been written by the
  // call, and the extra places give room to see where it ended.
  std::vector<WCHAR> buffer(length + 8, u'#');

  // Room for the name and its NUL: the return value counts the characters without the NUL.
  EXPECT_EQ(GetModuleFileNameW(module, buffer.data(), length + 1), length);
  EXPECT_EQ(std::u16string(buffer.data()), full);

  SetLastError(0);
  // One place too few returns the same number as the full success above, since a cut name reports
  // the buffer size. The last error and the text, one character shorter, are what reveal the cut.
  EXPECT_EQ(GetModuleFileNameW(module, buffer.data(), length), length);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(std::u16string(buffer.data()), full.substr(0, length - 1));

  // A size of 1 has room for the terminator alone, yet the call still returns the size.
  EXPECT_EQ(GetModuleFileNameW(module, buffer.data(), 1), 1u);
  EXPECT_EQ(buffer[0], u'\0');
  EXPECT_EQ(GetModuleFileNameW(module, buffer.data(), 0), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

  std::vector<char> narrow(length + 8, '#');
  // The narrow form counts bytes while length counts UTF-16 units, so sharing the number relies on
  // a path with one byte per character.
  EXPECT_EQ(GetModuleFileNameA(module, narrow.data(), length + 1), length);
  EXPECT_EQ(qvplat::FromUtf8(narrow.data()), full);
  // Four bytes hold three characters and the NUL, and the size comes back as for the wide form.
  EXPECT_EQ(GetModuleFileNameA(module, narrow.data(), 4), 4u);
  EXPECT_EQ(std::string(narrow.data()), qvplat::ToUtf8(full.substr(0, 3)));

  // NULL is the host program.
  WCHAR exe[1024];
  DWORD n = GetModuleFileNameW(nullptr, exe, 1024);
  EXPECT_EQ(std::u16string(exe, n), qvplat::WindowsPath(fs::read_symlink("/proc/self/exe").string()));
  EXPECT_EQ(GetModuleHandleW(nullptr), GetModuleHandleA(nullptr));
  // A null module searches the test program itself, which works for functions the program makes
  // visible to the dynamic linker, like the event callback.
  EXPECT_NE(GetProcAddress(nullptr, "QvModuleTestEvent"), nullptr) << "the host's own exports";
  EXPECT_TRUE(FreeLibrary(module));
}

// Serves twice: its address stands for code inside the test program, and it is the function
// registered as a system export, where 42 shows that the right one was reached.
int AddressInTheTestProgram() { return 42; }

TEST_F(ModuleTest, ModuleOfAnAddressAndReferenceFlags) {
  HMODULE module = LoadLibraryW(FixturePath("qvmodfix.so").c_str());
  ASSERT_NE(module, nullptr);
  // With the address flag the name parameter carries a code address, hence the cast of a function
  // pointer to a string type.
  auto add = reinterpret_cast<LPCWSTR>(GetProcAddress(module, "QvFixtureAdd"));

  HMODULE found = nullptr;
  // This query adds no reference, so nothing has to be freed for it.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 add, &found));
  EXPECT_EQ(found, module);
  // Without the unchanged flag the handle is counted: the load and this call make two references,
  // and the entry point sees no detach until the second free.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, add, &found));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(g_events.size() == 1) << "the counted handle keeps the module";
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"fix:attach", "fix:detach"}));

  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(&AddressInTheTestProgram), &found));
  EXPECT_EQ(found, GetModuleHandleW(nullptr));

  // A shared object that came with the process has a module of its own.
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(&SetLastError), &found));
  EXPECT_NE(found, GetModuleHandleW(nullptr));
  EXPECT_NE(ModuleName(found).find(u"libplatform"), std::u16string::npos) << qvplat::ToUtf8(ModuleName(found));

  // Pinning and leaving the count alone contradict each other. The refusal also clears the output
  // handle, which held a valid module before the call.
  EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                  nullptr, &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(found, nullptr);
  EXPECT_FALSE(GetModuleHandleExW(0, nullptr, nullptr));
  EXPECT_FALSE(GetModuleHandleExW(0, u"nosuchmodule.dll", &found));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST_F(ModuleTest, PinnedModuleStaysLoaded) {
  // A copy of its own: the pinned module stays for the rest of the process.
  std::u16string path = CopyFixture("qvmodfix.so", u"C:\\pin", u"qvmodpin.so");
  HMODULE module = LoadLibraryW(path.c_str());
  ASSERT_NE(module, nullptr);
  HMODULE pinned = nullptr;
  ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, path.c_str(), &pinned));
  EXPECT_EQ(pinned, module);
  // Two frees against a single load both report success, yet no detach follows, as pinning takes
  // the module out of the counting.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"fix:attach"}));
  qvplat::test::ResetPlatform(Root());
  EXPECT_EQ(GetModuleHandleW(path.c_str()), module) << "a pinned module outlives resets";
}

TEST_F(ModuleTest, ResetFreesTheModulesOfATest) {
  HMODULE module = LoadLibraryW(FixturePath("qvmodfix.so").c_str());
  ASSERT_NE(module, nullptr);
  // The second reference is left open on purpose: the reset has to unload the module whatever its
  // count, and with one detach, not one per reference.
  LoadLibraryW(FixturePath("qvmodfix.so").c_str());
  qvplat::test::ResetPlatform(Root());
  EXPECT_EQ(Reasons(), (std::vector<std::string>{"fix:attach", "fix:detach"}));
  EXPECT_EQ(GetModuleHandleW(u"qvmodfix.so"), nullptr);
}

// ---------------------------------------------------------------------------
// System modules

TEST_F(ModuleTest, SystemModulesAreBuiltIn) {
  // This lookup is not counted. The two loads below, one by name and one by a full path in another
  // spelling, are matched by the two frees after them.
  HMODULE kernel = GetModuleHandleA("KERNEL32");
  ASSERT_NE(kernel, nullptr);
  EXPECT_EQ(LoadLibraryW(u"kernel32.dll"), kernel);
  EXPECT_EQ(LoadLibraryExA("C:\\Windows\\System32\\Kernel32.DLL", nullptr, LOAD_WITH_ALTERED_SEARCH_PATH), kernel);
  EXPECT_TRUE(FreeLibrary(kernel));
  EXPECT_TRUE(FreeLibrary(kernel));
  EXPECT_EQ(GetModuleHandleW(u"kernel32"), kernel) << "system modules never unload";
  EXPECT_EQ(ModuleName(kernel), u"C:\\Windows\\System32\\kernel32.dll");

  using LoadExA = HMODULE (*)(LPCSTR, HANDLE, DWORD);
  auto load = reinterpret_cast<LoadExA>(GetProcAddress(kernel, "LoadLibraryExA"));
  // The export is the very function that the test program links against, not a wrapper or a copy.
  ASSERT_EQ(load, &LoadLibraryExA);
  EXPECT_EQ(GetProcAddress(kernel, "NoSuchFunction"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

  // Other areas register their functions, by name or by ordinal.
  qvplat::RegisterSystemExport(u"qvtestsys", "Answer", reinterpret_cast<FARPROC>(&AddressInTheTestProgram));
  // The name goes in once without and once with its extension, and both registrations end up in
  // one module, as the lookups below through a single handle show.
  qvplat::RegisterSystemOrdinal(u"qvtestsys.dll", 191, reinterpret_cast<FARPROC>(&AddressInTheTestProgram));
  HMODULE mine = LoadLibraryA("QVTESTSYS.DLL");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(reinterpret_cast<int (*)()>(GetProcAddress(mine, "Answer"))(), 42);
  EXPECT_EQ(reinterpret_cast<int (*)()>(GetProcAddress(mine, MAKEINTRESOURCEA(191)))(), 42);
  EXPECT_EQ(GetProcAddress(mine, MAKEINTRESOURCEA(190)), nullptr);
}

// ---------------------------------------------------------------------------
// Resources of the PE fixture

class ResourceTest : public ModuleTest {
 protected:
  void SetUp() override {
    ModuleTest::SetUp();
    // The base set-up has cleared the event list before this load, so a test that finds the list
    // empty has also covered the load made here.
    module_ = LoadLibraryExW(FixturePath("qvmodres.dll").c_str(), nullptr,
                             DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(module_, nullptr) << GetLastError();
  }
  void TearDown() override {
    // TearDown runs even when the check in SetUp has failed, and then there is no module to free.
    if (module_ != nullptr) {
      EXPECT_TRUE(FreeLibrary(module_));
    }
    ModuleTest::TearDown();
  }

  // A missing string makes LoadStringW return 0, so it comes out empty, just like an entry that
  // exists without text. Tests that must tell them apart look at the last error.
  std::u16string String(UINT id) {
    std::vector<WCHAR> buffer(8192);
    int n = LoadStringW(module_, id, buffer.data(), static_cast<int>(buffer.size()));
    return std::u16string(buffer.data(), static_cast<size_t>(n));
  }

  // Takes the length from SizeofResource instead of stopping at a NUL, so a terminator stored in
  // the data is part of the result; the expected values are built with explicit lengths for that
  // reason. A resource that was not found ends as an empty string.
  std::string Data(HRSRC resource) {
    HGLOBAL loaded = LoadResource(module_, resource);
    const char* p = static_cast<const char*>(LockResource(loaded));
    return p ? std::string(p, SizeofResource(module_, resource)) : std::string();
  }

  // TearDown gives back the one reference taken in SetUp. A test that loads the same file again
  // has to free that load itself.
  HMODULE module_ = nullptr;
};

TEST_F(ResourceTest, PeModuleServesResourcesOnly) {
  EXPECT_TRUE(g_events.empty());
  // The PE file is read for its resources and its code is not offered, so even the name of the
  // usual entry point is unknown.
  EXPECT_EQ(GetProcAddress(module_, "DllMain"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_EQ(ModuleName(module_), FixturePath("qvmodres.dll"));
  EXPECT_EQ(LoadLibraryW(FixturePath("qvmodres.dll").c_str()), module_) << "one module per file";
  EXPECT_TRUE(FreeLibrary(module_));
}

TEST_F(ResourceTest, StringTable) {
  // Strings are stored in blocks of 16, the block number being id / 16 + 1: id 15 is the last of
  // block 1 and id 16 the first of block 2. The last case cuts 65539 to its low 16 bits, which
  // leaves 3.
  const std::pair<UINT, std::u16string> cases[] = {
      {1, u"First string"},       {3, u"Three"},  {15, u"Last of block one"}, {16, u"First of block two"},
      {500, u"Ünïcödé ✓"},        {4106, u"%1: %2\n"}, {65535, u"Top id"},
      {2, u""},   // in a block that exists, but empty
      {1000, u""},  // no such block
      {65536 + 3, u"Three"},  // only the low 16 bits of the id count
  };
  for (const auto& [id, text] : cases) EXPECT_EQ(String(id), text) << id;

  SetLastError(0);
  WCHAR buffer[32];
  EXPECT_EQ(LoadStringW(module_, 1000, buffer, 32), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));

  // Truncation to the buffer, always terminated.
  EXPECT_EQ(LoadStringW(module_, 101, buffer, 5), 4);
  EXPECT_EQ(std::u16string(buffer), u"Trun");
  // A size of 1 leaves room for the terminator only, and the result is 0 although the string
  // exists.
  EXPECT_EQ(LoadStringW(module_, 101, buffer, 1), 0);
  EXPECT_EQ(buffer[0], u'\0');

  // A buffer size of 0 gives a read-only pointer into the module.
  const WCHAR* direct = nullptr;
  // The buffer argument is now the address of a pointer. Strings in the table carry a length and
  // no terminator, so the returned 18 is needed to read the text, and the pointer lasts as long as
  // the module stays loaded.
  ASSERT_EQ(LoadStringW(module_, 101, reinterpret_cast<LPWSTR>(&direct), 0), 18);
  EXPECT_EQ(std::u16string(direct, 18), u"Truncate me please");

  char narrow[32];
  EXPECT_EQ(LoadStringA(module_, 1, narrow, 32), 12);
  EXPECT_STREQ(narrow, "First string");
  EXPECT_EQ(LoadStringA(module_, 500, narrow, 32), 9);
  // The literal is split because a hex escape takes in every hex digit after it: in "\xEFc" the
  // letter c would become part of the number.
  EXPECT_STREQ(narrow, "\xDCn\xEF" "c\xF6" "d\xE9 ?") << "code page 1252, with the default character";
  EXPECT_EQ(LoadStringA(module_, 101, narrow, 6), 5);
  EXPECT_STREQ(narrow, "Trunc");
}

TEST_F(ResourceTest, FindResourceByIdNameAndLanguage) {
  // The neutral request prefers U.S. English over the other languages.
  EXPECT_EQ(Data(FindResourceW(module_, MAKEINTRESOURCEW(300), RT_RCDATA)), std::string("English data\0", 13));
  // The Ex form takes the type before the name, the reverse of FindResourceW. MAKELANGID shifts
  // the sublanguage by ten bits: 0x01 << 10 | 0x07 is 0x0407.
  EXPECT_EQ(Data(FindResourceExW(module_, RT_RCDATA, MAKEINTRESOURCEW(300), MAKELANGID(0x07, 0x01))),
            std::string("Deutsche Daten\0", 15));
  // Resource 301 has a neutral entry beside the English one, and the neutral request takes it; the
  // preference for English is used where no neutral entry exists.
  EXPECT_EQ(Data(FindResourceW(module_, MAKEINTRESOURCEW(301), RT_RCDATA)), std::string("Neutral 301\0", 12));
  EXPECT_EQ(Data(FindResourceExW(module_, RT_RCDATA, MAKEINTRESOURCEW(301), 0x0409)),
            std::string("English 301\0", 12));
  // A resource in one other language only is still found.
  EXPECT_EQ(Data(FindResourceW(module_, MAKEINTRESOURCEW(302), RT_RCDATA)), std::string("Nur deutsch\0", 12));
  // A name that starts with # is read as a decimal id.
  EXPECT_EQ(Data(FindResourceW(module_, u"#300", RT_RCDATA)), std::string("English data\0", 13));
  // The type is stored as QVDATA, so the mixed-case request has to match without regard to case.
  EXPECT_EQ(Data(FindResourceW(module_, u"sample", u"QvData")), std::string("payload\0", 8));
  EXPECT_EQ(Data(FindResourceW(module_, u"#999", u"qvdata")), "");

  struct Miss {
    LPCWSTR name;
    LPCWSTR type;
    DWORD error;
  };
  // The directory is searched by type first and by name second, and the error tells which of the
  // two steps failed. A wrong type is reported even when the name would exist elsewhere.
  const Miss misses[] = {
      {MAKEINTRESOURCEW(999), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
      {MAKEINTRESOURCEW(1), RT_MENU, ERROR_RESOURCE_TYPE_NOT_FOUND},
      {u"other", u"QVDATA", ERROR_RESOURCE_NAME_NOT_FOUND},
      {u"SAMPLE", u"NOTYPE", ERROR_RESOURCE_TYPE_NOT_FOUND},
  };
  for (const Miss& m : misses) {
    SetLastError(0);
    EXPECT_EQ(FindResourceW(module_, m.name, m.type), nullptr);
    EXPECT_EQ(GetLastError(), m.error);
  }

  // Handles are checked against the module.
  HRSRC bitmap = FindResourceW(module_, MAKEINTRESOURCEW(10), RT_BITMAP);
  ASSERT_NE(bitmap, nullptr);
  // The header has 40 bytes, the palette 256 entries of 4 bytes, together 1064, and the 8 by 8
  // pixels take one byte each.
  EXPECT_EQ(SizeofResource(module_, bitmap), 1064u + 64u);
  int local = 0;
  // An address that is no resource entry of the module has to be refused, not followed.
  EXPECT_EQ(LoadResource(module_, reinterpret_cast<HRSRC>(&local)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(SizeofResource(module_, nullptr), 0u);
  EXPECT_EQ(LoadResource(nullptr, bitmap), nullptr) << "NULL is the host program, which does not hold it";
  // FreeResource reports success with FALSE; there is nothing to release, since the data belongs
  // to the module.
  EXPECT_FALSE(FreeResource(LoadResource(module_, bitmap)));

  // A module without resources.
  HMODULE bare = LoadLibraryExW(FixturePath("qvmodfail.so").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(bare, nullptr);
  // A file without any resources has an error of its own, distinct from a directory that merely
  // lacks the type.
  EXPECT_EQ(FindResourceW(bare, MAKEINTRESOURCEW(1), RT_STRING), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
  WCHAR text[8];
  EXPECT_EQ(LoadStringW(bare, 1, text, 8), 0);
  EXPECT_TRUE(FreeLibrary(bare));
}

BOOL CollectType(HMODULE, LPWSTR type, LONG_PTR param) {
  auto* out = reinterpret_cast<std::vector<std::u16string>*>(param);
  // An id is packed into the low word of the pointer and must not be read as text, so it is
  // written as "#5". Real names are copied into the vector, whose address arrives through the
  // parameter.
  out->push_back(IS_INTRESOURCE(type) ? u"#" + qvplat::FromUtf8(std::to_string(LOWORD(reinterpret_cast<ULONG_PTR>(type))))
                                      : std::u16string(type));
  return TRUE;
}
// The names arrive in the same form as types, so the work is passed on, leaving out the type.
BOOL CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR param) { return CollectType(nullptr, name, param); }
BOOL StopAtOnce(HMODULE, LPWSTR, LONG_PTR) { return FALSE; }

TEST_F(ResourceTest, Enumeration) {
  std::vector<std::u16string> types;
  EXPECT_TRUE(EnumResourceTypesW(module_, CollectType, reinterpret_cast<LONG_PTR>(&types)));
  // Named types come before numbered ones, and the numbers ascend, which is the order of entries
  // in a PE resource directory.
  EXPECT_EQ(types, (std::vector<std::u16string>{u"QVDATA", u"#2", u"#3", u"#5", u"#6", u"#10", u"#14", u"#16"}));

  std::vector<std::u16string> dialogs;
  EXPECT_TRUE(EnumResourceNamesW(module_, RT_DIALOG, CollectName, reinterpret_cast<LONG_PTR>(&dialogs)));
  EXPECT_EQ(dialogs, (std::vector<std::u16string>{u"#200", u"#201"}));

  // A callback that stops the walk makes the function return FALSE as an error does; the code set
  // for a user stop tells them apart.
  EXPECT_FALSE(EnumResourceTypesW(module_, StopAtOnce, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_ENUM_USER_STOP));
  // The callback would need a vector behind its parameter. Null is enough here because there is no
  // menu to report, so it is not called.
  EXPECT_FALSE(EnumResourceNamesW(module_, RT_MENU, CollectName, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));

  std::vector<WORD> languages;
  // Without captures the lambda converts to a plain callback pointer, which is why the vector
  // travels through the parameter.
  auto collect = [](HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR param) -> BOOL {
    reinterpret_cast<std::vector<WORD>*>(param)->push_back(language);
    return TRUE;
  };
  EXPECT_TRUE(EnumResourceLanguagesW(module_, RT_RCDATA, MAKEINTRESOURCEW(301), collect,
                                     reinterpret_cast<LONG_PTR>(&languages)));
  EXPECT_EQ(languages, (std::vector<WORD>{0x0000, 0x0409}));
}

TEST_F(ResourceTest, VersionInformation) {
  const std::u16string path = FixturePath("qvmodres.dll");
  // Starts at a value other than 0 to show that the call writes the 0 itself.
  DWORD handle = 7;
  DWORD size = GetFileVersionInfoSizeW(path.c_str(), &handle);
  ASSERT_GT(size, 0u);
  EXPECT_EQ(handle, 0u);
  // The pointers that VerQueryValueW returns below lead into this block, so it has to outlive all
  // of them.
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
  EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
  EXPECT_EQ(fixed->dwSignature, VS_FFI_SIGNATURE);
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0x00030004u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00010002u);
  EXPECT_EQ(fixed->dwFileType, VFT_DLL);

  DWORD* translation = nullptr;
  ASSERT_TRUE(VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translation),
                             &length));
  EXPECT_EQ(length, 4u);
  // The low half is the language 0x0409 and the high half the code page 0x04B0. The table names in
  // the queries below write them the other way round, language first: 040904b0.
  EXPECT_EQ(*translation, 0x04B00409u);

  // The cases vary the spelling: hex digits in either case, a value name in lower case, and a path
  // without the leading backslash all have to reach the same table.
  const struct {
    const char16_t* query;
    std::u16string value;
  } strings[] = {
      {u"\\StringFileInfo\\040904b0\\ProductVersion", u"1.2.0.0"},
      {u"\\StringFileInfo\\040904B0\\legalcopyright", u"Free to use"},
      {u"StringFileInfo\\040904b0\\FileVersion", u"1.2.3.4"},
  };
  for (const auto& s : strings) {
    LPWSTR text = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), s.query, reinterpret_cast<LPVOID*>(&text), &length))
        << qvplat::ToUtf8(s.query);
    EXPECT_EQ(length, s.value.size() + 1) << "characters with the terminator";
    EXPECT_EQ(std::u16string(text), s.value);
  }
  LPVOID none = nullptr;
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\040904b0\\Missing", &none, &length));
  EXPECT_FALSE(VerQueryValueW(block.data(), u"\\StringFileInfo\\04070000\\ProductVersion", &none, &length));

  // The ELF module that carries the same resources has the same version.
  EXPECT_EQ(GetFileVersionInfoSizeW(FixturePath("qvmodfix.so").c_str(), nullptr), size);
  // Errors: a missing file, a module without a version.
  EXPECT_EQ(GetFileVersionInfoSizeW(u"C:\\nowhere\\none.dll", nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_EQ(GetFileVersionInfoSizeW(FixturePath("qvmodfail.so").c_str(), nullptr), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_TRUE(g_events.empty()) << "version queries run no code";
}

TEST_F(ResourceTest, DialogTemplates) {
  std::span<const BYTE> bytes;
  qvplat::DialogTemplateInfo info;
  ASSERT_TRUE(qvplat::DialogTemplateResource(module_, MAKEINTRESOURCEW(200), &bytes, &info));
  EXPECT_EQ(U16At(bytes, 0), 1) << "DLGTEMPLATEEX";
  EXPECT_TRUE(info.extended);
  EXPECT_EQ(info.title, u"Fixture dialog");
  EXPECT_TRUE(info.hasFont);
  EXPECT_EQ(info.pointSize, 9);
  EXPECT_EQ(info.weight, 400);
  EXPECT_EQ(info.typeface, u"DejaVu Sans");
  EXPECT_EQ(info.cx, 200);
  EXPECT_EQ(info.cy, 100);
  ASSERT_EQ(info.items.size(), 5u);
  EXPECT_EQ(info.items[0].id, 1001u);
  EXPECT_TRUE(info.items[0].windowClass.Matches(qvplat::ResourceId::Int(0x82))) << "static";
  EXPECT_TRUE(info.items[0].title.Matches(qvplat::ResourceId::Name(u"Name:")));
  EXPECT_TRUE(info.items[1].windowClass.Matches(qvplat::ResourceId::Int(0x81))) << "edit";
  // This item names its class by text, while the first two use numbers from the short list of
  // predefined classes; the parser keeps the two forms apart.
  EXPECT_TRUE(info.items[2].windowClass.Matches(qvplat::ResourceId::Name(u"BUTTON")));
  EXPECT_EQ(info.items[2].style, 0x50010003u);
  EXPECT_EQ(info.items[4].id, 2u);
  EXPECT_TRUE(info.items[4].title.Matches(qvplat::ResourceId::Name(u"Cancel")));

  ASSERT_TRUE(qvplat::DialogTemplateResource(module_, MAKEINTRESOURCEW(201), &bytes, &info));
  EXPECT_FALSE(info.extended);
  EXPECT_EQ(info.title, u"Old style");
  EXPECT_EQ(info.typeface, u"DejaVu Sans Mono");
  ASSERT_EQ(info.items.size(), 1u);
  EXPECT_EQ(info.items[0].id, 1u);
  // The old format gives the button class as the number 0x80 instead of by name.
  EXPECT_TRUE(info.items[0].windowClass.Matches(qvplat::ResourceId::Int(0x80)));

  // Every cut of a template is refused, never read past.
  std::vector<BYTE> copy(bytes.begin(), bytes.end());
  // Switches back to the extended template, the larger of the two, and passes null for the
  // details, as just the bytes are wanted here.
  ASSERT_TRUE(qvplat::DialogTemplateResource(module_, MAKEINTRESOURCEW(200), &bytes, nullptr));
  copy.assign(bytes.begin(), bytes.end());
  for (size_t cut = 0; cut + 1 < copy.size(); ++cut) {
    // Each part is a copy with its own allocation, so a read beyond the cut leaves the block and
    // can be noticed by a memory checker.
    std::vector<BYTE> part(copy.begin(), copy.begin() + static_cast<long>(cut));
    EXPECT_FALSE(qvplat::ParseDialogTemplate(part, nullptr)) << cut;
  }
  EXPECT_FALSE(qvplat::DialogTemplateResource(module_, MAKEINTRESOURCEW(202), &bytes, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
}

TEST_F(ResourceTest, BitmapAndIcon) {
  std::span<const BYTE> bytes;
  ASSERT_TRUE(qvplat::BitmapResource(module_, MAKEINTRESOURCEW(10), &bytes));
  ASSERT_EQ(bytes.size(), 40u + 1024u + 64u) << "BITMAPINFOHEADER, 256 colours, 8x8 pixels";
  EXPECT_EQ(U32At(bytes, 0), 40u);
  EXPECT_EQ(U32At(bytes, 4), 8u);
  EXPECT_EQ(U32At(bytes, 8), 8u);
  EXPECT_EQ(U16At(bytes, 14), 8);
  // The top-left quadrant is red: bottom-up rows, so the last row's first pixel.
  BYTE index = bytes[40 + 1024 + 7 * 8];
  // A palette entry stores blue, green, red and a reserved byte, so red is at offset 2 and green
  // at 1.
  EXPECT_EQ(bytes[40 + index * 4 + 2], 255) << "red";
  EXPECT_EQ(bytes[40 + index * 4 + 1], 0);

  std::vector<BYTE> broken(bytes.begin(), bytes.end());
  // One byte short of the last pixel row is enough for a refusal.
  broken.resize(broken.size() - 1);
  EXPECT_FALSE(qvplat::CheckBitmapResource(broken));
  broken.assign(bytes.begin(), bytes.end());
  broken[14] = 7;  // no such depth
  EXPECT_FALSE(qvplat::CheckBitmapResource(broken));

  ASSERT_TRUE(qvplat::IconResource(module_, MAKEINTRESOURCEW(20), 32, &bytes));
  EXPECT_EQ(U32At(bytes, 4), 32u);
  // An icon image stores the colour rows and the mask rows in one bitmap, so the header gives
  // twice the height: 32 + 32.
  EXPECT_EQ(U32At(bytes, 8), 64u) << "colour and mask";
  // A request for 20 lies between the two sizes on offer, 16 and 32, and gets the larger one,
  // which can be scaled down without losing detail.
  ASSERT_TRUE(qvplat::IconResource(module_, MAKEINTRESOURCEW(20), 20, &bytes));
  EXPECT_EQ(U32At(bytes, 4), 32u) << "the smallest image that is not smaller";
  ASSERT_TRUE(qvplat::IconResource(module_, MAKEINTRESOURCEW(20), 16, &bytes));
  EXPECT_EQ(U32At(bytes, 4), 16u);
}

// ---------------------------------------------------------------------------
// Malformed PE files

// Offsets of the fixture's headers, found the way the reader finds them.
struct Layout {
  // The whole file. The other fields are positions and values read from it, so a copy of the
  // struct can be damaged without touching the original.
  std::vector<BYTE> bytes;
  size_t pe = 0;
  size_t opt = 0;
  size_t sections = 0;
  unsigned sectionCount = 0;
  // An address in the mapped image, not a file position; convert it with FileOffset before
  // indexing the bytes.
  DWORD rsrcRva = 0;

  DWORD U32(size_t at) const {
    DWORD v;
    std::memcpy(&v, &bytes[at], 4);
    return v;
  }
  // Both setters copy raw bytes, so the offset need not be aligned, but it must lie inside the
  // vector because it is not checked.
  void Put32(size_t at, DWORD v) { std::memcpy(&bytes[at], &v, 4); }
  void Put16(size_t at, WORD v) { std::memcpy(&bytes[at], &v, 2); }
  // Section headers are 40 bytes long, with the address at 12, the raw size at 16 and the file
  // position at 20. For a section at address 0x3000, size 0x200 and file position 0x600, the
  // address 0x3010 becomes 0x610. A result of 0 means that no section holds the address; the file
  // headers are at that place, so it cannot be confused with data.
  size_t FileOffset(DWORD rva) const {
    for (unsigned i = 0; i < sectionCount; ++i) {
      size_t s = sections + 40 * i;
      DWORD va = U32(s + 12);
      DWORD size = U32(s + 16);
      if (rva >= va && rva < va + size) return U32(s + 20) + (rva - va);
    }
    return 0;
  }
  // File offset of the directory entry of the root (level 1) or below whose
  // id is `id`, in the directory at `dirOffset` (relative to the root).
  size_t Entry(size_t dirOffset, WORD id) const {
    // A directory has a 16-byte header, with the number of named entries at 12 and of numbered
    // ones at 14, followed by entries of 8 bytes each.
    size_t dir = FileOffset(rsrcRva) + dirOffset;
    WORD named, ids;
    std::memcpy(&named, &bytes[dir + 12], 2);
    std::memcpy(&ids, &bytes[dir + 14], 2);
    // Widened before adding, so the sum is formed as size_t from both counts.
    for (size_t i = 0; i < size_t{named} + ids; ++i) {
      size_t e = dir + 16 + 8 * i;
      // A set high bit marks a named entry, whose low bits are an offset and not an id, so it is
      // passed over. The result is the file offset of the entry, or 0 when the id is missing.
      if ((U32(e) & 0x80000000u) == 0 && (U32(e) & 0xFFFF) == id) return e;
    }
    return 0;
  }
  // The high bit of the second field marks a subdirectory, and the rest is its offset from the
  // root, the form that Entry expects. Calls can therefore be chained from type to name to
  // language.
  size_t SubdirOf(size_t entry) const { return U32(entry + 4) & 0x7FFFFFFF; }
};

Layout FixtureLayout() {
  Layout l;
  l.bytes = ReadBytes(FixtureFile("qvmodres.dll"));
  // The DOS header keeps the position of the PE signature at 0x3C. The optional header follows
  // after 4 signature bytes and 20 bytes of file header, hence the 24 below.
  l.pe = l.U32(0x3C);
  l.opt = l.pe + 24;
  WORD count, optSize;
  std::memcpy(&count, &l.bytes[l.pe + 6], 2);
  std::memcpy(&optSize, &l.bytes[l.pe + 20], 2);
  l.sectionCount = count;
  // The section table starts where the optional header ends, and the file header states that
  // length, so it is read instead of assumed.
  l.sections = l.opt + optSize;
  // In the 64-bit optional header the data directories start at 112 with 8 bytes each, and
  // resources are the third, at 16. A 32-bit fixture would need another offset.
  l.rsrcRva = l.U32(l.opt + 112 + 16);
  return l;
}

TEST_F(ModuleTest, MalformedHeadersAreRefused) {
  const Layout base = FixtureLayout();
  // Guards the cases below: if the layout were misread, the damage would land in the wrong place
  // and prove nothing.
  ASSERT_NE(base.FileOffset(base.rsrcRva), 0u);
  // Finds the header of the resource section by name. A result of 0 means not found, as no section
  // header can stand at the start of the file.
  const size_t rsrcSection = [&] {
    for (unsigned i = 0; i < base.sectionCount; ++i) {
      if (std::memcmp(&base.bytes[base.sections + 40 * i], ".rsrc", 5) == 0) return base.sections + 40 * i;
    }
    return size_t{0};
  }();
  ASSERT_NE(rsrcSection, 0u);
  struct Case {
    const char* what;
    std::function<void(Layout&)> damage;
  };
  // Each case breaks one rule of the headers. The cut at sections + 50 leaves one whole 40-byte
  // header and ten bytes of the next. The overlap case copies the address from the header before
  // the resource section, which therefore must not be the first one.
  const Case cases[] = {
      {"cut in the DOS header", [](Layout& l) { l.bytes.resize(40); }},
      {"cut before the PE signature", [](Layout& l) { l.bytes.resize(l.pe + 2); }},
      {"cut in the file header", [](Layout& l) { l.bytes.resize(l.pe + 12); }},
      {"cut in the optional header", [](Layout& l) { l.bytes.resize(l.opt + 60); }},
      {"cut in the section table", [](Layout& l) { l.bytes.resize(l.sections + 50); }},
      {"cut in the resource section", [](Layout& l) { l.bytes.resize(l.bytes.size() - 100); }},
      {"bad PE signature", [](Layout& l) { l.bytes[l.pe + 1] = 'X'; }},
      {"header offset past the end", [](Layout& l) { l.Put32(0x3C, 0xFFFFFFF0u); }},
      {"unknown optional header", [](Layout& l) { l.Put16(l.opt, 0x999); }},
      {"too many sections", [](Layout& l) { l.Put16(l.pe + 6, 200); }},
      {"section alignment not a power of two", [](Layout& l) { l.Put32(l.opt + 32, 0x1001); }},
      {"raw data past the end", [&](Layout& l) { l.Put32(rsrcSection + 20, 0x7FFFFF00u); }},
      {"sections overlap", [&](Layout& l) { l.Put32(rsrcSection + 12, l.U32(rsrcSection - 40 + 12)); }},
      {"resource directory outside every section", [](Layout& l) { l.Put32(l.opt + 112 + 16, 0x7FFFFFF0u); }},
  };
  for (const Case& c : cases) {
    // A fresh copy per case, so the damages do not add up.
    Layout l = base;
    c.damage(l);
    std::u16string path = WriteFile(u"damaged.dll", l.bytes);
    SetLastError(0);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_EQ(module, nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << c.what;
    // Frees a module that was loaded against expectation, so the next case does not find it under
    // the same path.
    if (module) FreeLibrary(module);
  }
}

TEST_F(ModuleTest, DamagedResourceEntriesAreLeftOut) {
  const Layout base = FixtureLayout();
  // The ids are those of the string tables, 6, and the version information, 16. They are changed
  // in turn to see that damage to one leaves the other readable.
  const size_t stringType = base.Entry(0, 6);
  const size_t versionType = base.Entry(0, 16);
  ASSERT_NE(stringType, 0u);
  ASSERT_NE(versionType, 0u);
  // The language entry of the version resource and its data entry.
  const size_t versionName = base.Entry(base.SubdirOf(versionType), 1);
  const size_t versionLanguage = base.Entry(base.SubdirOf(versionName), 0x0409);
  ASSERT_NE(versionLanguage, 0u);
  // At the last level the high bit is clear and the field leads to a data entry, again counted
  // from the root. That entry holds the address of the data at 0 and its size at 4, the two values
  // damaged below.
  const size_t versionData = base.FileOffset(base.rsrcRva) + base.U32(versionLanguage + 4);

  struct Case {
    const char* what;
    std::function<void(Layout&)> damage;
    // The two flags say what must still be found after the damage. The bitmap has no flag, since
    // it has to survive in every case.
    bool stringsSurvive;
    bool versionSurvives;
  };
  // 0x80000000 is a subdirectory at offset 0, so the string type leads back to the root. For the
  // bad type name the entry 16 bytes into the root is changed, the first one and a named one; its
  // high bit stays set, so it remains a name, but one that lies far outside the section. Strings
  // and version are numbered types and are not affected.
  const Case cases[] = {
      {"the string type loops back to the root",
       [&](Layout& l) { l.Put32(stringType + 4, 0x80000000u); }, false, true},
      {"a name directory that contains itself",
       [&](Layout& l) { l.Put32(versionName + 4, 0x80000000u | static_cast<DWORD>(l.SubdirOf(versionType))); },
       true, false},
      {"a data entry whose data lies outside the image",
       [&](Layout& l) { l.Put32(versionData, 0x7FFFFF00u); }, true, false},
      {"a data entry larger than its section", [&](Layout& l) { l.Put32(versionData + 4, 0x40000000u); }, true,
       false},
      {"a data entry outside the directory", [&](Layout& l) { l.Put32(versionLanguage + 4, 0x7FFFFFF0u); }, true,
       false},
      {"a type name outside the section",
       [&](Layout& l) { l.Put32(l.FileOffset(l.rsrcRva) + 16, 0xFFFFFFF0u); }, true, true},
      {"a root that claims every entry", [&](Layout& l) {
         // Both counts at their maximum claim 131,070 entries. The real ones still come first, so
         // they have to be kept while the excess is left out.
         l.Put16(l.FileOffset(l.rsrcRva) + 12, 0xFFFF);
         l.Put16(l.FileOffset(l.rsrcRva) + 14, 0xFFFF);
       }, true, true},
  };
  for (const Case& c : cases) {
    Layout l = base;
    c.damage(l);
    std::u16string path = WriteFile(u"damaged.dll", l.bytes);
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // Unlike damaged headers, a damaged entry must not fail the load.
    ASSERT_NE(module, nullptr) << c.what << ": " << GetLastError();
    WCHAR text[32];
    EXPECT_EQ(LoadStringW(module, 1, text, 32) == 12, c.stringsSurvive) << c.what;
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(1), RT_VERSION) != nullptr, c.versionSurvives) << c.what;
    EXPECT_NE(FindResourceW(module, MAKEINTRESOURCEW(10), RT_BITMAP), nullptr) << c.what << ": the rest is there";
    EXPECT_TRUE(FreeLibrary(module));

    DWORD error = 0;
    // The same bytes are parsed once more directly to read how many entries were left out, so a
    // damage that goes unnoticed fails the test.
    auto image = qvplat::PeImage::Parse(l.bytes, &error);
    ASSERT_TRUE(image) << c.what;
    EXPECT_GT(image->SkippedEntries(), 0u) << c.what;
  }
}

// A crafted resource DLL of 25,600 bytes (fuzz/seeds/pe_shared_directories.bin):
// two types under one 6,000-character name share a name directory, which
// holds a loop back to the root and itself beside its language directory;
// that one claims 65,535 entries, a fourth level first, then as many of the
// one data entry as the file has room for, the rest in the section's
// zero-filled tail. Read naively it held 1.5 GB: every entry a resource,
// each with its own copies of the long names.
TEST_F(ModuleTest, SharedDirectoriesCostAtMostASmallMultipleOfTheFile) {
  const std::vector<BYTE> bytes = ReadBytes(prntest::SourceRoot() + "/fuzz/seeds/pe_shared_directories.bin");
  ASSERT_EQ(bytes.size(), 25600u);

  // The bytes that the C library's allocator has handed out so far. The difference taken after
  // parsing is what the living image holds, not what was used and freed on the way.
  const size_t before = mallinfo2().uordblks;
  DWORD error = 0;
  auto image = qvplat::PeImage::Parse(bytes, &error);
  ASSERT_TRUE(image) << error;
  const size_t held = mallinfo2().uordblks - before;
  // Zero under the address sanitizer, whose allocator keeps its own counts.
  EXPECT_LT(held, 8 * bytes.size());
  // A directory entry takes eight bytes, so 25,600 bytes have room for at most 3,200 of them. More
  // resources than that would mean that some entries were counted twice.
  EXPECT_LE(image->Resources().size(), bytes.size() / 8);
  EXPECT_GT(image->SkippedEntries(), 0u);
  for (const qvplat::ResourceEntry& e : image->Resources()) {
    ASSERT_EQ(e.type, image->Resources().front().type) << "one id for one name";
    ASSERT_EQ(e.name, image->Resources().front().name);
  }

  // Loaded as a module, it holds nothing that a caller asks for.
  std::u16string path = WriteFile(u"shared.dll", bytes);
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(module, nullptr) << GetLastError();
  // The type asked for is not among the entries kept, and the error says so, unlike that of a file
  // with no resources at all.
  EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(1), RT_DIALOG), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(module));
}

// ---------------------------------------------------------------------------
// The sample printer's resource DLL

TEST_F(ModuleTest, SampleResourceDllHoldsTheStringsTheDriverReads) {
  const std::string file = std::string(QV_SAMPLE_MODEL_DIR) + "/QVC4510R.DLL";
  // The skip leaves the test at once, so a build without the sample model does not fail here.
  if (!fs::exists(file)) GTEST_SKIP() << "the sample model is not part of this build";
  const std::u16string path = qvplat::WindowsPath(file);
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
  ASSERT_NE(module, nullptr) << GetLastError();
  // Eight single ids, joined below by the closed range from 4011 to 4167, which adds 157 more.
  std::vector<UINT> ids = {21090, 23052, 26105, 35409, 50109, 50126, 50127, 50128};
  for (UINT id = 4011; id <= 4167; ++id) ids.push_back(id);
  std::vector<WCHAR> buffer(8192);
  for (UINT id : ids) {
    // The loop reports each missing string by its id instead of stopping at the first.
    EXPECT_GT(LoadStringW(module, id, buffer.data(), 8192), 0) << id;
  }
  // The inserts the callers fill.
  auto text = [&](UINT id) {
    int n = LoadStringW(module, id, buffer.data(), 8192);
    return std::u16string(buffer.data(), static_cast<size_t>(n));
  };
  for (UINT id : {50126u, 50127u}) {
    for (const char16_t* insert : {u"%1", u"%2", u"%3"}) EXPECT_NE(text(id).find(insert), std::u16string::npos) << id;
  }
  EXPECT_NE(text(50128).find(u"%1.%2"), std::u16string::npos);
  EXPECT_NE(text(4106).find(u"%1"), std::u16string::npos);
  EXPECT_NE(text(4106).find(u"%2"), std::u16string::npos);
  // The string must begin with a number: std::stoi throws on other text, which fails the test as
  // well.
  EXPECT_EQ(std::stoi(qvplat::ToUtf8(text(21090))), 0) << "a character set number";

  std::span<const BYTE> bytes;
  EXPECT_TRUE(qvplat::BitmapResource(module, MAKEINTRESOURCEW(20501), &bytes));
  EXPECT_TRUE(qvplat::IconResource(module, MAKEINTRESOURCEW(20503), 32, &bytes));
  qvplat::DialogTemplateInfo info;
  EXPECT_TRUE(qvplat::DialogTemplateResource(module, MAKEINTRESOURCEW(1000), &bytes, &info));
  EXPECT_TRUE(info.extended);
  ASSERT_FALSE(info.items.empty());
  // The title of a static control can be a number instead of text and then names the picture to
  // show.
  EXPECT_TRUE(info.items[0].title.Matches(qvplat::ResourceId::Int(3810))) << "the picture of a static control";
  EXPECT_GT(GetFileVersionInfoSizeW(path.c_str(), nullptr), 0u);
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
