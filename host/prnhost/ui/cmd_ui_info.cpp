// prnhost ui info: the answers of the plug-in's COM entry, one line each.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/prnhost/session.h"
#include "host/prnhost/ui/ui_command.h"

namespace prnhost {

namespace {

// Calls the plug-in's COM entry points in a fixed order and prints their HRESULTs as they come, so
// a refused request is output like a granted one. RunUiInfo takes the class object entry from a
// UiDriver, tries wrong and right classes, makes one object through the factory, then queries it
// and publishes interfaces to it. The references it holds shape the last three lines, since
// DllCanUnloadNow is asked while they are alive, after their release under a server lock, and once
// that lock is undone. A missing factory throws; a failed CreateInstance returns 1.
void PrintUiResult(const char* what, HRESULT hr) { std::printf("%s: %s\n", what, HresultText(hr).c_str()); }

// The size passed must not exceed the 8 bytes of the buffer. With value set, the first four bytes
// are printed and needed is ignored; otherwise the last error is printed, followed by the needed
// size on request.
void PrintGetInfo(IPrintOemUI2* object, DWORD mode, DWORD size, const char* label, bool value, bool needed) {
  BYTE buffer[8] = {};
  // A preset that shows whether the call wrote the size: left alone, it prints as 4294967295.
  DWORD neededBytes = 0xFFFFFFFFu;
  // Cleared so that an error printed below comes from this GetInfo call and not from an earlier
  // one.
  SetLastError(0);
  const HRESULT hr = object->GetInfo(mode, buffer, size, &neededBytes);
  const DWORD error = GetLastError();
  std::printf("GetInfo %s: %s", label, HresultText(hr).c_str());
  if (value) {
    DWORD answer = 0;
    std::memcpy(&answer, buffer, sizeof(answer));
    std::printf(" value %s", HresultText(static_cast<HRESULT>(answer)).c_str());
  } else {
    std::printf(" error %u", static_cast<unsigned>(error));
    if (needed) std::printf(" needed %u", static_cast<unsigned>(neededBytes));
  }
  std::printf("\n");
}

int RunUiInfo(const Args& args) {
  UiDriver driver(args.Require("--printer"));
  core::UiPlugin& plugin = driver.Plugin();
  LPFNGETCLASSOBJECT getClassObject = plugin.GetClassObjectEntry();

  void* object = nullptr;
  PrintUiResult("DllGetClassObject foreign class", getClassObject(CLSID_OEMRENDER, IID_IClassFactory, &object));
  HRESULT hr = getClassObject(CLSID_OEMUI, IID_IUnknown, &object);
  PrintUiResult("DllGetClassObject IUnknown", hr);
  if (SUCCEEDED(hr) && object != nullptr) static_cast<IUnknown*>(object)->Release();
  object = nullptr;
  PrintUiResult("DllGetClassObject other interface", getClassObject(CLSID_OEMUI, IID_IPrintOemUI2, &object));

  IClassFactory* factory = nullptr;
  hr = getClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr) || factory == nullptr) throw CommandError{"the plug-in has no class factory (" + HresultText(hr) + ")"};
  object = nullptr;
  // Any non-null outer object makes this an aggregation request, so the factory itself serves as
  // one.
  PrintUiResult("CreateInstance aggregation", factory->CreateInstance(factory, IID_IPrintOemUI2, &object));
  IPrintOemUI2* ui = nullptr;
  hr = factory->CreateInstance(nullptr, IID_IPrintOemUI2, reinterpret_cast<void**>(&ui));
  PrintUiResult("CreateInstance IPrintOemUI2", hr);
  if (FAILED(hr) || ui == nullptr) {
    factory->Release();
    return 1;
  }

  PrintGetInfo(ui, OEMGI_GETSIGNATURE, 4, "1", true, false);
  PrintGetInfo(ui, OEMGI_GETVERSION, 4, "3", true, false);
  PrintGetInfo(ui, OEMGI_GETREQUESTEDHELPERINTERFACES, 4, "5", true, false);
  PrintGetInfo(ui, OEMGI_GETPUBLISHERINFO, 8, "4", false, true);
  PrintGetInfo(ui, OEMGI_GETINTERFACEVERSION, 4, "2", false, false);
  // Three bytes cannot hold the four-byte signature, so this line shows the answer to a short
  // buffer.
  PrintGetInfo(ui, OEMGI_GETSIGNATURE, 3, "1 short", false, true);

  core::CoreDriver& core = driver.Core();
  for (int k = 1; k <= 3; ++k) {
    // Emptied before each round, so a line lists just the names asked for by that call, and
    // repeated publishing can be compared with the first.
    core.ClearQueryLog();
    hr = ui->PublishDriverInterface(core.Published());
    std::string asked;
    for (const std::string& name : core.QueryLog()) asked += (asked.empty() ? "" : " ") + name;
    std::printf("PublishDriverInterface %d: %s asked %s\n", k, HresultText(hr).c_str(),
                asked.empty() ? "nothing" : asked.c_str());
  }

  LPFNCANUNLOADNOW canUnloadNow = plugin.CanUnloadNowEntry();
  PrintUiResult("DllCanUnloadNow alive", canUnloadNow());
  // The lock is taken while the factory still exists, before both releases; the next answer then
  // shows whether the lock alone keeps the module loaded.
  factory->LockServer(TRUE);
  factory->Release();
  ui->Release();
  PrintUiResult("DllCanUnloadNow locked", canUnloadNow());
  // The lock is undone through a new factory, which goes again at once.
  IClassFactory* again = nullptr;
  if (SUCCEEDED(getClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&again))) && again) {
    again->LockServer(FALSE);
    again->Release();
  }
  PrintUiResult("DllCanUnloadNow released", canUnloadNow());
  return 0;
}

const RegisterUiSubcommand kRegisterUiInfo{{"info", "--printer NAME", RunUiInfo,
                                              "      Loads the printer's plug-in and prints, one line each, what its COM entry answers:\n"
                                              "      the class factory for other classes and interfaces, the object's GetInfo requests,\n"
                                              "      the helper interfaces it asks for when the driver's are published, and whether it\n"
                                              "      can be unloaded (alive, locked, released).",
                                              std::vector<std::string>{"--printer="}}};

}  // namespace
}  // namespace prnhost
