// The tests' document-monitor client library installed on the system root
// as the monitor's installer leaves it, and its record of the calls.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winmodule.h"
#include "platform/winreg.h"
#include "ui/docevent/printtime/pageguardclient.h"

namespace uitest {

// Puts a fixture client library at the path the registry will name, loads it, and then steers it
// and reads its record through functions the fixture exports. Install has to run first, because
// Configure, Log and Data look their functions up through the handle it opens. That handle is one
// more reference on the module, so the library and its log outlast the release made by the code
// under test, until the destructor lets go.
class PageguardLibrary {
 public:
  // Copies the fixture `name` (pgdclient.so, pgdclient_old.so,
  // pgdclient_incomplete.so) into C:\pgd and registers it.
  void Install(const std::string& name = "pgdclient.so") {
    CreateDirectoryW(u"C:\\pgd", nullptr);
    const std::string to = qvplat::HostPath(kPath);
    // copy_file throws when the target exists, so a library left by an earlier install is removed
    // first.
    std::filesystem::remove(to);
    std::filesystem::copy_file(std::filesystem::path(QV_UI_FIXTURE_DIR) / name, to);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, Qvpf::kPageguardKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    SetText(key, nullptr, kPath);
    SetText(key, Qvpf::kPageguardApiValue, kPath);
    RegCloseKey(key);
    module_ = LoadLibraryW(kPath);
    ASSERT_NE(module_, nullptr);
  }
  ~PageguardLibrary() {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  void Configure(const char* clientId, const char* jobId, bool initOk = true, bool idsOk = true, int setResult = 1) {
    using Fn = void (*)(const char*, const char*, int, int, int);
    reinterpret_cast<Fn>(GetProcAddress(module_, "PgdFixConfigure"))(clientId, jobId, initOk, idsOk, setResult);
  }
  std::string Log() const {
    using Fn = const char* (*)();
    return reinterpret_cast<Fn>(GetProcAddress(module_, "PgdFixLog"))();
  }
  std::vector<unsigned char> Data() const {
    using Fn = int (*)(unsigned char*, int);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(module_, "PgdFixData"));
    // Called without a buffer, the fixture answers with the size; the second call fills a vector
    // of that size.
    std::vector<unsigned char> data(static_cast<size_t>(fn(nullptr, 0)));
    fn(data.data(), static_cast<int>(data.size()));
    return data;
  }

  static constexpr const WCHAR* kPath = u"C:\\pgd\\pgdclient.dll";

 private:
  static void SetText(HKEY key, LPCWSTR name, const std::u16string& text) {
    // The size is in bytes and counts the terminating zero: the 20 characters of kPath are stored
    // as 42 bytes.
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
  }
  HMODULE module_ = nullptr;
};

}  // namespace uitest
