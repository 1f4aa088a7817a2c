// The fax helper: an optional library of the printer maker, named by the
// description's "*DFaxDLL:", that shows the fax dialogs and returns the
// destination data of a fax job and, in its extended call, a cover-sheet
// record. The proxy binds it for one dialog: it loads it only from the
// folder of this plug-in's own module, prepares the per-user fax data
// folder the helper expects, computes the flags it is given and packs the
// cover-sheet record it returns into one block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "ui/docevent/fax/faxexchange.h"
#include "ui/drawing/faxcoversheet.h"

namespace Qvpf {

class CSystemUIInfo;
class IDataMgr;
class IDeviceModelMgr;

// The helper's entry points.
using SetHelpFaxFn = int32_t (*)(const WCHAR* helpFile);
using UiPhonebookFn = int32_t (*)(HWND owner, const WCHAR* keyPath);
using StartDocFaxFn = int32_t (*)(int32_t reserved, HWND owner, BYTE* exchange, uint32_t flags);
using StartDocFaxExFn = int32_t (*)(int32_t reserved, HWND owner, BYTE* exchange, uint32_t flags, HANDLE printer,
                                    FaxJobRecord* record);
using FreeAllocatedMemoryFaxFn = void (*)(FaxJobRecord* record);

// The model strings: the per-user key the data folder is written to, and
// the data folder's name.
inline constexpr UINT kFaxKeyPathString = 20835;
inline constexpr UINT kFaxFolderNameString = 26107;

// What the helper is told.
inline constexpr uint32_t kFaxFlagAlways = 0x20;
inline constexpr uint32_t kFaxFlagPostScript = 0x10;
inline constexpr uint32_t kFaxFlagPhonebook = 0x02;
inline constexpr uint32_t kFaxFlagExtended = 0x04;
inline constexpr uint32_t kFaxFlagLetter = 0x08;

// The loaded helper and its five entry points (null when it lacks one).
struct FaxHelperBinding {
  HMODULE module;
  int32_t bound;
  SetHelpFaxFn setHelpFax;
  UiPhonebookFn uiPhonebook;
  StartDocFaxFn startDocFax;
  StartDocFaxExFn startDocFaxEx;
  FreeAllocatedMemoryFaxFn freeAllocatedMemory;

  // Loads the file that "*DFaxDLL:" names from the folder of this plug-in's
  // module, never through the search path. False (not bound) without a
  // module, a value, a path that fits or a loadable file.
  bool Load(IDeviceModelMgr* model);
};
static_assert(sizeof(FaxHelperBinding) == 56 && offsetof(FaxHelperBinding, setHelpFax) == 16);

class CDFaxHandlerProxy {
 public:
  // Neither is owned; both outlive the proxy.
  CDFaxHandlerProxy(CSystemUIInfo* uiInfo, IDataMgr* facade);
  virtual ~CDFaxHandlerProxy();
  CDFaxHandlerProxy(const CDFaxHandlerProxy&) = delete;
  CDFaxHandlerProxy& operator=(const CDFaxHandlerProxy&) = delete;

  // The help file handed to the helper: 0 without a binding, a help file or
  // the entry point, else the helper's answer.
  int32_t SetHelpFile();
  // Creates the model's fax data folder and writes it as the default value
  // of the per-user key of string 20835; the key path, or empty.
  WString PrepareDataFolder();
  // The destination dialog: 1 proceed (with `text`), 0 cancelled (sets
  // `cancelled`), any other value a failure.
  int32_t RunStartDocFax(HWND owner, std::string& text, bool& cancelled);
  // The same with the cover-sheet record: on 1 `record` holds the packed
  // record (the previous one released), or nothing when it packed to 0.
  int32_t RunStartDocFaxEx(HWND owner, std::string& text, std::vector<BYTE>& record, bool& cancelled);
  // The fax tab's phone-book button: with a binding and a help file, the
  // helper's phone book over the data folder's key (nothing without a key).
  // False when nothing was called.
  bool ShowPhonebook(HWND owner);
  uint32_t GetFaxFlags();
  uint32_t GetFaxFlagsEx();

  const FaxHelperBinding* Binding() const { return m_binding; }

 private:
  CSystemUIInfo* m_uiInfo;
  IDataMgr* m_facade;
  FaxHelperBinding* m_binding;
};

}  // namespace Qvpf
