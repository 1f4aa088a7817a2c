// The core driver's and the spooler's part for the three plug-in DLLs: each
// is loaded by its path, its entry points are taken by name, and the rows
// the Linux tests hold are asked of it. The answers must be the same on
// both platforms; every difference is printed and the program then fails.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/core/core_driver.h"
#include "platform/win32.h"
#include "tests/support/core_model_file.h"
#include "tests/support/devmode_rows.h"
#include "tests/support/entry_tables.h"
#include "tests/support/job_rows.h"
#include "tests/windows/harness/sample_install.h"

namespace {

namespace entry = prntest::entry;

// Shared by every check in the program and read once by main, which turns a nonzero count into the
// exit code.
int failures = 0;

// A failed check is printed and counted but does not stop anything: control returns to the caller.
// Code that goes on to use the checked pointer or handle therefore needs its own test of it, as
// the early returns in the functions below do.
void Check(bool ok, const std::string& what) {
  if (ok) return;
  ++failures;
  std::printf("FAILED: %s\n", what.c_str());
}

// Sixteen hex digits, the prefix and the terminator need 19 characters, so the 32 here hold any
// 64-bit value.
std::string Hex(unsigned long long value) {
  char text[32];
  std::snprintf(text, sizeof(text), "0x%llX", value);
  return text;
}

// The expected value is converted to the type of the actual one before comparing, so a row's
// constant may have another integer type than the call's result. For printing, both are widened to
// 64 bits with their sign: a failing HRESULT such as E_FAIL shows as 0xFFFFFFFF80004005, while a
// DWORD of 87 shows as 0x57.
template <typename A, typename B>
void CheckEq(const A& actual, const B& expected, const std::string& what) {
  Check(actual == static_cast<A>(expected), what + ": got " + Hex(static_cast<unsigned long long>(actual)) +
                                                ", expected " + Hex(static_cast<unsigned long long>(expected)));
}

using GetClassObjectFn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, LPVOID*);
using CanUnloadNowFn = HRESULT(STDAPICALLTYPE*)();
using InitializeMonitorFn = LPMONITOR2(WINAPI*)(PMONITORINIT, PHANDLE);

// A plug-in module as a core driver holds it.
struct Module {
  // Null when the DLL did not load; the two entry points are then null as well. Nothing frees the
  // module on destruction, so whoever loaded it calls FreeLibrary.
  HMODULE handle = nullptr;
  GetClassObjectFn getClassObject = nullptr;
  CanUnloadNowFn canUnloadNow = nullptr;
};

// The result may be partly filled: callers test getClassObject before going on, which covers both
// a DLL that did not load and one without that export.
Module LoadPlugin(const WString& path, const char* name) {
  Module module;
  module.handle = LoadLibraryW(path.c_str());
  Check(module.handle != nullptr, std::string(name) + " loads (error " + std::to_string(GetLastError()) + ")");
  if (!module.handle) return module;
  module.getClassObject = reinterpret_cast<GetClassObjectFn>(GetProcAddress(module.handle, "DllGetClassObject"));
  module.canUnloadNow = reinterpret_cast<CanUnloadNowFn>(GetProcAddress(module.handle, "DllCanUnloadNow"));
  Check(module.getClassObject && module.canUnloadNow, std::string(name) + " exports both entry points");
  // The loader reaches DllMain through the image's entry point, not by name, so a plug-in that
  // loaded properly still has no such export.
  Check(GetProcAddress(module.handle, "DllMain") == nullptr, std::string(name) + " exports no DllMain");
  return module;
}

// Each row is asked of a module that nothing else holds. The last check of a row expects S_OK from
// DllCanUnloadNow, so a reference leaked by one row shows up there and again in the rows after it.
void ClassObjectRows(const Module& module, const entry::ClassObjectRow* rows, size_t count, const char* name) {
  for (size_t i = 0; i < count; ++i) {
    const entry::ClassObjectRow& row = rows[i];
    // The pointer starts as 1, a value no real object has, so that a refusal which leaves the
    // result alone can be told from one that sets it to null.
    void* object = reinterpret_cast<void*>(1);
    const std::string what = std::string(name) + " DllGetClassObject " + row.name;
    CheckEq(module.getClassObject(*row.clsid, *row.iid, &object), row.expect, what);
    if (row.expect == S_OK) {
      Check(object != nullptr && object != reinterpret_cast<void*>(1), what + " gives the object");
      // While the object is alive the module must answer S_FALSE; after the Release below, the
      // same question must give S_OK.
      CheckEq(module.canUnloadNow(), S_FALSE, what + ": the object holds the module");
      if (object) static_cast<IUnknown*>(object)->Release();
    } else {
      Check(object == nullptr, what + " clears the result");
    }
    CheckEq(module.canUnloadNow(), S_OK, what + ": nothing holds the module");
  }
}

// An object of the module's class through its factory, as the core makes it.
void* CreatePluginObject(const Module& module, REFCLSID clsid, REFIID iid, const char* name) {
  // The caller gets one reference and must Release it before freeing the module. The pointer is of
  // the interface named by iid, so the type a caller casts it to has to be the one it asked for.
  // Null means that a check has already reported the failure.
  IClassFactory* factory = nullptr;
  if (module.getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void**>(&factory)) != S_OK || !factory) {
    Check(false, std::string(name) + " gives its class factory");
    return nullptr;
  }
  void* object = nullptr;
  // Only the address of this integer matters: it stands as a non-null outer object. The factory
  // has to refuse it without calling through it, since there is no vtable behind it.
  int outer = 0;
  CheckEq(factory->CreateInstance(reinterpret_cast<IUnknown*>(&outer), iid, &object), CLASS_E_NOAGGREGATION,
          std::string(name) + " refuses aggregation");
  // The class behind the factory is asked for the factory's own interface, which it must not claim
  // to have.
  CheckEq(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE,
          std::string(name) + " makes no factory from its factory");
  const HRESULT made = factory->CreateInstance(nullptr, iid, &object);
  // The factory goes before the result is looked at, so it is released on success and failure
  // alike, and from here on the new object alone keeps the module in use.
  factory->Release();
  CheckEq(made, S_OK, std::string(name) + " CreateInstance");
  return made == S_OK ? object : nullptr;
}

// The order at the end matters: the object is released, then the module is asked whether it can
// unload, then it is freed. Freed earlier, the object's code would be gone before its Release ran.
void UserInterfacePlugin(const WString& folder) {
  Module module = LoadPlugin(folder + WSTR("\\prnui.dll"), "prnui");
  if (!module.getClassObject) return;
  ClassObjectRows(module, entry::kUiClassObjectRows, std::size(entry::kUiClassObjectRows), "prnui");
  auto* ui = static_cast<IPrintOemUI2*>(CreatePluginObject(module, CLSID_OEMUI, IID_IPrintOemUI2, "prnui"));
  if (!ui) return;
  for (const entry::UiGetInfoRow& row : entry::kUiGetInfoRows) {
    const std::string what = "prnui GetInfo mode " + std::to_string(row.mode) + " size " + std::to_string(row.size);
    DWORD buffer[2] = {0, 0};
    // The size starts at a marker value, so a row that expects this same marker shows that GetInfo
    // did not write the size at all.
    DWORD needed = entry::kNeededUntouched;
    // Cleared before each call, so that an error left by an earlier call cannot pass for the one
    // the row expects.
    SetLastError(0);
    CheckEq(ui->GetInfo(row.mode, buffer, row.size, &needed), row.expect, what);
    CheckEq(needed, row.needed, what + " needed");
    if (row.expect == S_OK)
      CheckEq(buffer[0], row.value, what + " value");
    else
      CheckEq(GetLastError(), row.error, what + " last error");
  }
  SetLastError(0);
  CheckEq(ui->GetInfo(OEMGI_GETSIGNATURE, nullptr, 4, nullptr), E_FAIL, "prnui GetInfo without a buffer");
  CheckEq(GetLastError(), ERROR_INVALID_PARAMETER, "prnui GetInfo without a buffer: last error");
  // A count of zero shows that the reference from CreatePluginObject was the last one, and that
  // none of the GetInfo calls kept another.
  CheckEq(ui->Release(), 0u, "prnui object released");
  CheckEq(module.canUnloadNow(), S_OK, "prnui unloads after its object");
  Check(FreeLibrary(module.handle), "prnui is freed");
}

// Follows the same course as the user-interface plug-in, but here every row also expects the one
// fixed size in needed, whatever the mode.
void RenderingPlugin(const WString& folder) {
  Module module = LoadPlugin(folder + WSTR("\\prnrender.dll"), "prnrender");
  if (!module.getClassObject) return;
  ClassObjectRows(module, entry::kRenderClassObjectRows, std::size(entry::kRenderClassObjectRows), "prnrender");
  auto* ps =
      static_cast<IPrintOemPS2*>(CreatePluginObject(module, CLSID_OEMRENDER, IID_IPrintOemPS2, "prnrender"));
  if (!ps) return;
  for (const entry::RenderGetInfoRow& row : entry::kRenderGetInfoRows) {
    const std::string what = "prnrender GetInfo mode " + std::to_string(row.mode);
    DWORD value = 0, needed = 0;
    CheckEq(ps->GetInfo(row.mode, &value, sizeof(value), &needed), row.result, what);
    CheckEq(value, row.value, what + " value");
    CheckEq(needed, entry::kRenderGetInfoNeeded, what + " needed");
  }
  // The signature is a DWORD of 4 bytes, so 3 are one too few: the call must fail and still report
  // the size it needs.
  BYTE small[3] = {};
  DWORD needed = 0;
  CheckEq(ps->GetInfo(OEMGI_GETSIGNATURE, small, 3, &needed), E_FAIL, "prnrender GetInfo into 3 bytes");
  CheckEq(needed, entry::kRenderGetInfoNeeded, "prnrender GetInfo into 3 bytes: needed");
  CheckEq(ps->GetInfo(OEMGI_GETSIGNATURE, small, 4, nullptr), E_INVALIDARG, "prnrender GetInfo without pcbNeeded");
  CheckEq(ps->Release(), 0u, "prnrender object released");
  CheckEq(module.canUnloadNow(), S_OK, "prnrender unloads after its object");
  Check(FreeLibrary(module.handle), "prnrender is freed");
}

// The host's PostScript core over the sample PPD's model as the Linux core
// reads it (the harness has no PPD library).
std::unique_ptr<prnhost::core::CoreDriver> SampleCore(const std::string& modelFile) {
  // The model is filled by the reader and then moved into the driver, which is the only owner
  // afterwards. A null result means the model could not be read, and callers test for it before
  // they open the printer.
  prnhost::core::CoreModel model;
  std::string error;
  if (!prntest::coremodel::ReadFile(modelFile, model, error)) {
    Check(false, "the core model reads (" + error + ")");
    return nullptr;
  }
  return prnhost::core::CoreDriver::FromModel(std::move(model));
}

// The installed sample printer's driver file (`ui` false) or UI plug-in, as
// the core finds them.
HMODULE LoadInstalled(HANDLE printer, bool ui) {
  // Both paths are fetched in one call and `ui` only picks which of them is loaded. The caller
  // owns the module and frees it after releasing what it made from it.
  WString driver, plugin;
  if (!harness::InstalledDriverFiles(printer, driver, plugin)) {
    Check(false, "the sample driver's files (error " + std::to_string(GetLastError()) + ")");
    return nullptr;
  }
  HMODULE module = LoadLibraryW((ui ? plugin : driver).c_str());
  Check(module != nullptr, std::string(ui ? "prnui" : "prnrender") + " of the printer loads (error " +
                               std::to_string(GetLastError()) + ")");
  return module;
}

// The private-devmode rows of the Linux test, the harness playing the core.
void DevmodeRows(const harness::SampleFiles& files, const std::string& modelFile) {
  // Installs the printer that JobRows opens later by the same name, so this function has to run
  // first.
  Check(harness::InstallSamplePrinter(files), "the sample printer installs");
  auto core = SampleCore(modelFile);
  HANDLE printer = nullptr;
  // Without a core the printer is not opened at all, so there is no handle to close on this way
  // out.
  if (!core || !OpenPrinterW(const_cast<LPWSTR>(harness::kSamplePrinter), &printer, nullptr)) {
    Check(false, "the sample printer opens (error " + std::to_string(GetLastError()) + ")");
    return;
  }
  HMODULE module = LoadInstalled(printer, true);
  auto getClassObject =
      module ? reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject")) : nullptr;
  if (getClassObject) {
    // The unload entry is left null because CreatePluginObject calls only getClassObject; this
    // Module must not be handed to ClassObjectRows, which calls both.
    Module plugin{module, getClassObject, nullptr};
    if (auto* ui = static_cast<IPrintOemUI2*>(CreatePluginObject(plugin, CLSID_OEMUI, IID_IPrintOemUI2, "prnui"))) {
      // Published twice, as the PostScript core does (the second time for
      // its user-interface interface).
      CheckEq(ui->PublishDriverInterface(core->Published()), S_OK, "prnui takes the core's helper");
      ui->PublishDriverInterface(core->Published());
      // The sequence is a temporary that ends with this statement, before the plug-in object it
      // works on is released. What stays is the list of name and value pairs it saw.
      const auto seen = prntest::devmoderows::Sequence(ui, *core, printer, harness::kSamplePrinter).Run();
      CheckEq(seen.size(), std::size(prntest::devmoderows::kRows), "devmode rows");
      // Stops at the shorter of the two lists. A missing or extra row is reported by the size
      // check above, and the rows both lists have are still compared one by one.
      for (size_t i = 0; i < seen.size() && i < std::size(prntest::devmoderows::kRows); ++i) {
        const auto& row = prntest::devmoderows::kRows[i];
        Check(seen[i].first == row.name && seen[i].second == row.value,
              std::string("devmode row ") + row.name + ": got \"" + seen[i].second + "\", expected \"" +
                  row.value + "\"");
      }
      std::printf("devmode: %zu rows asked\n", seen.size());
      // The object is released before the module below is freed, and the printer handle is closed
      // last because the sequence used it.
      ui->Release();
    }
  }
  if (module) FreeLibrary(module);
  ClosePrinter(printer);
}

// The sample's job through the rendering plug-in of the installed printer,
// the spooler told to write the job to a file: its header must be the Linux
// test's, apart from the values of the machine and the moment.
void JobRows(const std::string& modelFile) {
  // Relies on the printer installed by DevmodeRows; when that failed, the open below fails too and
  // is reported as a check of its own.
  auto core = SampleCore(modelFile);
  HANDLE printer = nullptr;
  if (!core || !OpenPrinterW(const_cast<LPWSTR>(harness::kSamplePrinter), &printer, nullptr)) {
    Check(false, "the sample printer opens for the job (error " + std::to_string(GetLastError()) + ")");
    return;
  }
  HMODULE module = LoadInstalled(printer, false);
  auto getClassObject =
      module ? reinterpret_cast<GetClassObjectFn>(GetProcAddress(module, "DllGetClassObject")) : nullptr;
  if (getClassObject) {
    Module plugin{module, getClassObject, nullptr};
    if (auto* ps = static_cast<IPrintOemPS2*>(CreatePluginObject(plugin, CLSID_OEMRENDER, IID_IPrintOemPS2,
                                                                "prnrender"))) {
      WCHAR folder[MAX_PATH] = {};
      GetTempPathW(MAX_PATH, folder);
      WString output = WString(folder) + WSTR("prnharness-job.prn");
      // A file left by an earlier run is removed first, so that a job which writes nothing cannot
      // be judged by old output.
      DeleteFileW(output.c_str());
      std::string failed;
      DWORD job = 0;
      {
        // The inner block ends the sequence before the output file is read and before the plug-in
        // object is released. The job number it returns is 0 on failure, and `failed` then goes
        // into the message.
        prntest::jobrows::JobSequence sequence(ps, *core, printer, harness::kSamplePrinter);
        job = sequence.Run(WSTR("Report"), output.data(), failed);
      }
      Check(job != 0, "the sample job is written (failed at " + failed + ")");
      std::string bytes;
      HANDLE file = CreateFileW(output.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        char chunk[4096];
        // At the end of the file ReadFile succeeds with zero bytes, so the loop has to test the
        // count as well as the result.
        DWORD read = 0;
        while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) bytes.append(chunk, read);
        CloseHandle(file);
      }
      const std::vector<std::string> lines = prntest::jobrows::JobLines(bytes);
      const std::vector<std::string> expected(std::begin(prntest::jobrows::kHeaderLines),
                                              std::end(prntest::jobrows::kHeaderLines));
      // Runs to the longer list, so that a line present on one side only is also reported: with 3
      // lines got and 4 expected, the fourth compares "(none)" with the expected text and fails.
      for (size_t i = 0; i < std::max(lines.size(), expected.size()); ++i) {
        const std::string got = i < lines.size() ? lines[i] : "(none)";
        const std::string want = i < expected.size() ? expected[i] : "(none)";
        Check(got == want, "job line " + std::to_string(i + 1) + ": got \"" + got + "\", expected \"" + want + "\"");
      }
      Check(prntest::jobrows::JobEnd(bytes) == prntest::jobrows::kEnd, "the job ends with the universal exit and EOJ");
      std::printf("job: %zu bytes, %zu header lines\n", bytes.size(), lines.size());
      DeleteFileW(output.c_str());
      ps->Release();
    }
  }
  if (module) FreeLibrary(module);
  ClosePrinter(printer);
}

// The port monitor beneath the language monitor: it records what reaches
// the port and answers the device identifier it is given.
struct LowerPort {
  // The text gathers the data of successive writes in order, and the counters show how often the
  // monitor above called each entry.
  std::string written;
  std::string identifier;
  int opens = 0, startDocs = 0, endDocs = 0, closes = 0;
};
// Global because the lambdas in LowerMonitor must capture nothing to become plain function
// pointers. Nothing resets it, so the counts expected in LanguageMonitor hold for a single run of
// that function.
LowerPort lower;

// Entries not set here stay null through the zero initialisation. The handle given out by the open
// entry is the address of `lower`, but the other entries ignore their handle and use the global
// directly, so there is one port only.
MONITOR2 LowerMonitor() {
  MONITOR2 t{};
  t.cbSize = sizeof(MONITOR2);
  t.pfnOpenPort = [](HANDLE, LPWSTR, PHANDLE handle) -> BOOL {
    ++lower.opens;
    *handle = &lower;
    return TRUE;
  };
  t.pfnStartDocPort = [](HANDLE, LPWSTR, DWORD, DWORD, LPBYTE) -> BOOL {
    ++lower.startDocs;
    return TRUE;
  };
  t.pfnWritePort = [](HANDLE, LPBYTE data, DWORD length, LPDWORD written) -> BOOL {
    lower.written.append(reinterpret_cast<const char*>(data), length);
    *written = length;
    return TRUE;
  };
  // This port never has anything to read: every read fails with zero bytes and a general failure
  // as the last error.
  t.pfnReadPort = [](HANDLE, LPBYTE, DWORD, LPDWORD read) -> BOOL {
    *read = 0;
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
  };
  t.pfnEndDocPort = [](HANDLE) -> BOOL {
    ++lower.endDocs;
    return TRUE;
  };
  t.pfnClosePort = [](HANDLE) -> BOOL {
    ++lower.closes;
    return TRUE;
  };
  t.pfnSetPortTimeOuts = [](HANDLE, LPCOMMTIMEOUTS, DWORD) -> BOOL { return TRUE; };
  t.pfnGetPrinterDataFromPort = [](HANDLE, DWORD control, LPWSTR, LPWSTR, DWORD, LPWSTR out, DWORD size,
                                   LPDWORD returned) -> BOOL {
    *returned = 0;
    if (control != IOCTL_PAR_QUERY_DEVICE_ID) return FALSE;
    // The identifier is copied as bytes, although the parameter is a wide string, and without a
    // terminator. The identifier used below has 27 characters, so a large enough buffer gets 27
    // bytes and a count of 27; a buffer of 16 gets the first 16 and a count of 16, still as a
    // success.
    const DWORD n = std::min<DWORD>(static_cast<DWORD>(lower.identifier.size()), size);
    std::memcpy(out, lower.identifier.data(), n);
    *returned = n;
    return TRUE;
  };
  return t;
}

// The spooler's registry functions over a key of the harness's own.
HKEY Key(HANDLE key) { return static_cast<HKEY>(key); }
// The keys pass through as HANDLEs and are plain registry keys underneath. The last parameter of
// each entry, the spooler's handle, is ignored, and the registry's error codes are returned
// unchanged.
MONITORREG SpoolerRegistry() {
  MONITORREG reg{};
  reg.cbSize = sizeof(reg);
  reg.fpCreateKey = [](HANDLE key, LPCWSTR sub, DWORD options, REGSAM sam, PSECURITY_ATTRIBUTES sa, PHANDLE result,
                       PDWORD disposition, HANDLE) -> LONG {
    return RegCreateKeyExW(Key(key), sub, 0, nullptr, options, sam, sa, reinterpret_cast<PHKEY>(result),
                           disposition);
  };
  reg.fpOpenKey = [](HANDLE key, LPCWSTR sub, REGSAM sam, PHANDLE result, HANDLE) -> LONG {
    return RegOpenKeyExW(Key(key), sub, 0, sam, reinterpret_cast<PHKEY>(result));
  };
  reg.fpCloseKey = [](HANDLE key, HANDLE) -> LONG { return RegCloseKey(Key(key)); };
  reg.fpDeleteKey = [](HANDLE key, LPCWSTR sub, HANDLE) -> LONG { return RegDeleteKeyW(Key(key), sub); };
  reg.fpEnumKey = [](HANDLE key, DWORD index, LPWSTR name, PDWORD size, PFILETIME time, HANDLE) -> LONG {
    return RegEnumKeyExW(Key(key), index, name, size, nullptr, nullptr, nullptr, time);
  };
  reg.fpQueryInfoKey = [](HANDLE key, PDWORD subKeys, PDWORD keyLength, PDWORD values, PDWORD valueLength,
                          PDWORD dataLength, PDWORD security, PFILETIME time, HANDLE) -> LONG {
    // The three nulls after the key and the one after keyLength are the class name, its length, a
    // reserved parameter and the longest class name, for which the monitor's form of the call has
    // no place.
    return RegQueryInfoKeyW(Key(key), nullptr, nullptr, nullptr, subKeys, keyLength, nullptr, values, valueLength,
                            dataLength, security, time);
  };
  reg.fpSetValue = [](HANDLE key, LPCWSTR name, DWORD type, const BYTE* data, DWORD size, HANDLE) -> LONG {
    return RegSetValueExW(Key(key), name, 0, type, data, size);
  };
  reg.fpDeleteValue = [](HANDLE key, LPCWSTR name, HANDLE) -> LONG { return RegDeleteValueW(Key(key), name); };
  reg.fpEnumValue = [](HANDLE key, DWORD index, LPWSTR name, PDWORD nameLength, PDWORD type, PBYTE data,
                       PDWORD size, HANDLE) -> LONG {
    return RegEnumValueW(Key(key), index, name, nameLength, nullptr, type, data, size);
  };
  reg.fpQueryValue = [](HANDLE key, LPCWSTR name, PDWORD type, PBYTE data, PDWORD size, HANDLE) -> LONG {
    return RegQueryValueExW(Key(key), name, nullptr, type, data, size);
  };
  return reg;
}

void LanguageMonitor(const WString& folder) {
  // In a 64-bit build cbSize and its padding take 8 bytes, and the remaining 168 are 21 pointers.
  // A header with a shorter or longer table stops the build here, instead of failing at the cbSize
  // check at run time.
  static_assert(sizeof(MONITOR2) == 176, "the platform's MONITOR2 with the used-ports entry");
  HMODULE module = LoadLibraryW((folder + WSTR("\\prnlangmon.dll")).c_str());
  Check(module != nullptr, "prnlangmon loads (error " + std::to_string(GetLastError()) + ")");
  if (!module) return;
  auto initialize = reinterpret_cast<InitializeMonitorFn>(GetProcAddress(module, "InitializePrintMonitor2"));
  Check(initialize != nullptr, "prnlangmon exports InitializePrintMonitor2");
  Check(GetProcAddress(module, "DllGetClassObject") == nullptr, "prnlangmon exports no class objects");
  if (!initialize) return;

  HKEY root = nullptr;
  CheckEq(RegCreateKeyExW(HKEY_CURRENT_USER, WSTR("Software\\PrnHarness\\Monitors\\LM"), 0, nullptr, 0,
                          KEY_ALL_ACCESS, nullptr, &root, nullptr),
          ERROR_SUCCESS, "the monitor's registry root");
  MONITORREG reg = SpoolerRegistry();
  // Its address serves as a spooler handle that is merely not null; the registry functions above
  // never look at it.
  int spooler = 0;
  MONITORINIT init{};
  init.cbSize = sizeof(init);
  init.hSpooler = &spooler;
  init.hckRegistryRoot = root;
  init.pMonitorReg = &reg;
  init.bLocal = TRUE;

  // Each round takes a fresh copy of the full structure and clears one pointer, so a refusal can
  // only come from that one: 0 is the registry functions, 1 the root key, 2 the spooler handle.
  for (int missing = 0; missing < 3; ++missing) {
    MONITORINIT partial = init;
    if (missing == 0) partial.pMonitorReg = nullptr;
    if (missing == 1) partial.hckRegistryRoot = nullptr;
    if (missing == 2) partial.hSpooler = nullptr;
    HANDLE handle = nullptr;
    SetLastError(0);
    const std::string what = "InitializePrintMonitor2 without pointer " + std::to_string(missing);
    Check(initialize(&partial, &handle) == nullptr, what + " fails");
    CheckEq(GetLastError(), ERROR_INVALID_PARAMETER, what + ": last error");
  }

  HANDLE monitor = nullptr;
  MONITOR2* table = initialize(&init, &monitor);
  Check(table != nullptr, "InitializePrintMonitor2 gives the table");
  if (!table) return;
  CheckEq(table->cbSize, sizeof(MONITOR2), "the table's size");
  // A language monitor is opened through OpenPortEx, which hands it the monitor below, while
  // OpenPort belongs to port monitors. That is why the first is expected here and the second among
  // the empty entries.
  const void* set[] = {reinterpret_cast<void*>(table->pfnOpenPortEx), reinterpret_cast<void*>(table->pfnStartDocPort),
                       reinterpret_cast<void*>(table->pfnWritePort), reinterpret_cast<void*>(table->pfnReadPort),
                       reinterpret_cast<void*>(table->pfnEndDocPort), reinterpret_cast<void*>(table->pfnClosePort),
                       reinterpret_cast<void*>(table->pfnGetPrinterDataFromPort),
                       reinterpret_cast<void*>(table->pfnShutdown)};
  for (const void* function : set) Check(function != nullptr, "a monitor entry is set");
  const void* unset[] = {reinterpret_cast<void*>(table->pfnEnumPorts), reinterpret_cast<void*>(table->pfnOpenPort),
                         reinterpret_cast<void*>(table->pfnAddPort), reinterpret_cast<void*>(table->pfnAddPortEx),
                         reinterpret_cast<void*>(table->pfnConfigurePort), reinterpret_cast<void*>(table->pfnDeletePort),
                         reinterpret_cast<void*>(table->pfnSetPortTimeOuts),
                         reinterpret_cast<void*>(table->pfnXcvOpenPort), reinterpret_cast<void*>(table->pfnXcvDataPort),
                         reinterpret_cast<void*>(table->pfnXcvClosePort),
                         reinterpret_cast<void*>(table->pfnSendRecvBidiDataFromPort),
                         reinterpret_cast<void*>(table->pfnNotifyUsedPorts)};
  for (const void* function : unset) Check(function == nullptr, "a port monitor's own entry is left empty");

  // A job on a USB port of a printer the spooler does not know: the device
  // is of another model, so the job reaches the port byte for byte.
  MONITOR2 lowerTable = LowerMonitor();
  lower.identifier = "MFG:QV;MDL:Color MFP C4520;";
  // The strings are held in variables because the monitor's functions take writable pointers.
  WString portName = WSTR("USB001"), printerName = WSTR("QV USB"), docName = WSTR("Report"), raw = WSTR("RAW");
  HANDLE port = nullptr;
  Check(table->pfnOpenPortEx(monitor, &lower, portName.data(), printerName.data(), &port, &lowerTable),
        "OpenPortEx over the lower monitor (error " + std::to_string(GetLastError()) + ")");
  CheckEq(lower.opens, 1, "the lower port opened once");
  if (port) {
    DOC_INFO_1W doc{docName.data(), nullptr, raw.data()};
    Check(table->pfnStartDocPort(port, printerName.data(), 7, 1, reinterpret_cast<LPBYTE>(&doc)), "StartDocPort");
    std::string data = std::string(entry::kUel) + entry::kPostScriptBody;
    size_t offset = 0;
    // WritePort may take less than it is offered, so the rest is offered again: of 40 bytes with
    // 25 taken, the next call starts at offset 25 with 15 left. The limit of 100 calls ends the
    // loop if the monitor keeps succeeding with nothing taken.
    for (int calls = 0; offset < data.size() && calls < 100; ++calls) {
      DWORD written = 0;
      if (!table->pfnWritePort(port, reinterpret_cast<LPBYTE>(data.data() + offset),
                               static_cast<DWORD>(data.size() - offset), &written))
        break;
      offset += written;
    }
    CheckEq(offset, data.size(), "WritePort takes the whole job");
    Check(table->pfnEndDocPort(port), "EndDocPort");
    // Compared only after EndDocPort, so that data the monitor held back until the end of the
    // document counts as well.
    Check(lower.written == data, "the job reaches the port byte for byte: got \"" + lower.written + "\"");

    // The status tools' first question, answered by the monitor itself. Its
    // answers fail with ERROR_INVALID_PARAMETER and carry the bytes, as the
    // status tools read them through the spooler's printer data.
    WString name = WSTR("IsWakeup");
    // The 7 differs from the expected count of 4, so the check on `returned` shows that the call
    // really wrote it.
    DWORD answer = 0, returned = 7;
    SetLastError(0);
    Check(!table->pfnGetPrinterDataFromPort(port, 0, name.data(), nullptr, 0, reinterpret_cast<LPWSTR>(&answer),
                                            sizeof(answer), &returned),
          "GetPrinterDataFromPort IsWakeup answers as a failure");
    CheckEq(GetLastError(), ERROR_INVALID_PARAMETER, "IsWakeup: last error");
    CheckEq(returned, 4u, "IsWakeup: returned");
    CheckEq(answer, entry::kIsWakeupAnswer, "IsWakeup: the answer");
    SetLastError(0);
    // The same question with no room for the answer must give another error than above, which lets
    // a caller tell a missing buffer from an answer delivered as a failure.
    Check(!table->pfnGetPrinterDataFromPort(port, 0, name.data(), nullptr, 0, nullptr, 0, &returned),
          "IsWakeup without an output fails");
    CheckEq(GetLastError(), ERROR_INSUFFICIENT_BUFFER, "IsWakeup without an output: last error");
    Check(table->pfnClosePort(port), "ClosePort");
    CheckEq(lower.closes, 1, "the lower port closed once");
  }
  // Shut down after its port is closed and while the registry root is still open. The module goes
  // last, because the table and the functions it points to belong to it.
  table->pfnShutdown(monitor);
  RegCloseKey(root);
  RegDeleteTreeW(HKEY_CURRENT_USER, WSTR("Software\\PrnHarness"));
  Check(FreeLibrary(module), "prnlangmon is freed");
}

// Turns "a/b" into "a\b", since LoadLibraryW needs backslashes in a path. Each char becomes one
// WCHAR without any decoding, so the paths are expected to be ASCII.
WString WindowsPath(const char* path) {
  WString text;
  for (const char* c = path; *c; ++c) text += static_cast<WCHAR>(*c == '/' ? '\\' : *c);
  return text;
}

}  // namespace

// The folder of the three DLLs, the sample model folder, the sample PPD's
// core model and the core's user-interface DLL.
int main(int argc, char** argv) {
  // The program's own name and four arguments. Wrong usage exits with 2, apart from the 1 of
  // failed checks.
  if (argc != 5) {
    std::printf("usage: entry_harness PLUGIN-FOLDER MODEL-FOLDER CORE-MODEL CORE-UI-DLL\n");
    return 2;
  }
  const WString folder = WindowsPath(argv[1]);
  UserInterfacePlugin(folder);
  RenderingPlugin(folder);
  LanguageMonitor(folder);
  // Installing comes before the job, which prints on the same printer. The core model's path stays
  // as it was given, because it is read as a narrow file name.
  DevmodeRows({WindowsPath(argv[2]), folder, WindowsPath(argv[4])}, argv[3]);
  JobRows(argv[3]);
  // When nothing failed the text has no conversion for the count, and printf ignores the extra
  // argument.
  std::printf(failures ? "%d checks failed\n" : "all checks passed\n", failures);
  return failures ? 1 : 0;
}
