// The printer model's resource DLLs: the description names them through the
// pseudo-feature "RESDLL" (each option one resource set, its "*Name:" a DLL
// file name or a comma-separated list searched in order). Each DLL is mapped
// once per process for its resources only, kept until the process ends, and
// searched for strings, dialog templates and pictures.
#pragma once

#include <map>
#include <string>

#include "framework/description/devicedescription.h"
#include "framework/description/kwlaccess.h"
#include "platform/win32.h"

namespace Qvpf {

// What callers of the resource DLLs see.
class IResourceHandler {
 public:
  virtual ~IResourceHandler() = default;
  // The first module of the comma-separated list that loads and, when `id`
  // is not 0, holds a resource of that id (its low 16 bits as an integer
  // name) and type; null when none does.
  virtual HMODULE FindResourceModule(const WString& dllList, DWORD id, LPCWSTR type) = 0;
  // The folder the DLLs are loaded from, for every handler of the process.
  virtual void SetResourceDirectory(const WString& directory) = 0;
  // A string of the description's default string DLL list.
  virtual bool LoadDefaultString(CDeviceDescription_PlugIn* description, UINT id, WString& text) = 0;
  // The first non-empty string `id` of the DLLs of the list, in order; the
  // text is left unchanged when none has it.
  virtual bool LoadResourceString(const WString& dllList, UINT id, WString& text) = 0;
};

// The one object of the process that holds the resource folder and the
// modules loaded from it, shared by every handler. Modules are keyed by the
// DLL name alone (exact, case-sensitive): a name once looked up keeps its
// module, or its failure, for the life of the process, whatever folder is
// set later.
class CResourceAccess {
 public:
  CResourceAccess() = default;
  CResourceAccess(const CResourceAccess&) = delete;
  CResourceAccess& operator=(const CResourceAccess&) = delete;
  // Frees every remembered module (under the resource lock).
  virtual ~CResourceAccess();

  // The module of that name: the remembered one (null when loading failed
  // before), else "<directory>\<name>" mapped without running its code or
  // resolving its imports, remembered with the result either way.
  HMODULE GetModule(const WString& name);
  void SetDirectory(const WString& directory);
  WString GetDirectory();

  // The process-wide object, created on first use; its release is
  // registered for process exit.
  static CResourceAccess* Shared();
  // What process exit does, done now: the shared object is destroyed (every
  // module freed) and the remembered default DLL lists are emptied. The
  // next handler creates a fresh one. For the plug-in's unload and for
  // tests, whose platform reset invalidates the loaded modules.
  static void ReleaseShared();

 private:
  WString m_directory;
  std::map<WString, HMODULE> m_modules;
};

// One per property sheet and one per other caller that needs resources.
// Its destructor frees only its own copy of the default list; modules stay
// loaded.
class CResourceHandler : public IResourceHandler {
 public:
  // Creates the shared access on first use and sets its folder to
  // `directory`: the last handler constructed decides the folder of every
  // later load.
  explicit CResourceHandler(const WString& directory);
  ~CResourceHandler() override = default;

  HMODULE FindResourceModule(const WString& dllList, DWORD id, LPCWSTR type) override;
  void SetResourceDirectory(const WString& directory) override;
  bool LoadDefaultString(CDeviceDescription_PlugIn* description, UINT id, WString& text) override;
  bool LoadResourceString(const WString& dllList, UINT id, WString& text) override;

 private:
  CResourceAccess* m_access;
  WString m_defaultStringDll;
};

// The remembered default DLL list of a kind: "String" ("*DefaultStringDLL:")
// or "Layout" ("*DefaultLayoutDLL:"), resolved while it is empty (a failed
// resolution leaves it empty, to be tried again). False for any other kind
// and when resolution fails.
bool GetDefaultResourceDll(CKWLAccess& access, const std::string& kind, WString& dllList);
// The "*Name:" value (UTF-16) of the option of "RESDLL" that the first
// top-level `keyword` entry names; false when a step finds nothing.
bool ResolveResourceDllName(CKWLAccess& access, const std::string& keyword, WString& dllList);
// Removes blanks (U+0020 only) at both ends.
void TrimDllName(WString& name);

}  // namespace Qvpf
