/*
 * Binds the optional fax helper library and runs its dialogs. The constructor loads the helper,
 * and each dialog call first checks the binding and hands over the help file, then prepares the
 * data folder and its registry key. The start-of-document calls pass the key path in an exchange
 * buffer, which the helper overwrites with its result text. The destructor unloads the library, so
 * no entry point may be used after the proxy is gone.
 */
#include "ui/docevent/fax/faxhandlerproxy.h"

#include <cstring>
#include <new>

#include "framework/datamgr/idatamgr.h"
#include "framework/feature/descriptionresources.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/storage/userregistry.h"
#include "framework/util/strutil.h"
#include "platform/winerror.h"
#include "platform/winfile.h"
#include "platform/winmodule.h"
#include "platform/winshell.h"
#include "ui/drawing/faxcoversheet.h"
#include "ui/system/modulehandle.h"
#include "ui/system/systemuiinfo.h"

namespace Qvpf {
namespace {

// The module path buffer of the plug-in, in characters.
constexpr DWORD kFaxModulePathChars = 260;

// Yields null when the module lacks the name, so each pointer needs a test before its call.
template <class T>
T EntryPoint(HMODULE module, const char* name) {
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The zeroed exchange buffer with the key path copied in (cut so that its
// end stays inside).
std::vector<BYTE> MakeExchangeBuffer(const WString& keyPath) {
  std::vector<BYTE> buffer(kFaxExchangeSize, 0);
  // 25,712 bytes hold 12,856 characters; one is kept back, so at most 12,855 are copied and the
  // zeroed rest ends the path.
  const size_t most = kFaxExchangeSize / sizeof(WCHAR) - 1;
  const size_t n = keyPath.size() < most ? keyPath.size() : most;
  if (n != 0) std::memcpy(buffer.data(), keyPath.data(), n * sizeof(WCHAR));
  return buffer;
}

// A missing facade or a failed read counts as not matching.
bool ReadsOption(IDataMgr* facade, const char* feature, const char* option) {
  std::string value;
  return facade != nullptr && SUCCEEDED(facade->GetOptionString(feature, value)) && value == option;
}

}  // namespace

bool FaxHelperBinding::Load(IDeviceModelMgr* model) {
  // Cleared first, so that each early return leaves the helper unbound.
  bound = 0;
  HINSTANCE self = prnui::ModuleHandle();
  if (self == nullptr || model == nullptr) return false;
  WCHAR modulePath[kFaxModulePathChars + 1] = {};
  const DWORD length = GetModuleFileNameW(self, modulePath, kFaxModulePathChars);
  // GetModuleFileNameW returns the full buffer length when it has cut the path, so 260 means an
  // incomplete path.
  if (length == 0 || length >= kFaxModulePathChars) return false;
  std::string name;
  if (FAILED(model->GetGlobalAttributeString("*DFaxDLL:", name)) || name.empty()) return false;
  const WString file = Utf8ToWide(name);
  // A file name only: anything with a folder or drive part would reach
  // outside the plug-in's folder.
  if (file.empty() || file.find_first_of(WSTR("\\/:")) != WString::npos || file == WSTR(".") || file == WSTR(".."))
    return false;
  WString path(reinterpret_cast<const WCHAR*>(modulePath), length);
  const size_t slash = path.find_last_of(WSTR("\\/"));
  if (slash == WString::npos) return false;
  path.resize(slash + 1);
  path += file;
  if (path.size() >= kFaxModulePathChars) return false;
  // With a full path, this flag makes Windows look for the helper's own dependencies in the
  // helper's folder instead of the application's.
  module = LoadLibraryExW(reinterpret_cast<LPCWSTR>(path.c_str()), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (module == nullptr) return false;
  setHelpFax = EntryPoint<SetHelpFaxFn>(module, "SetHelpFax");
  uiPhonebook = EntryPoint<UiPhonebookFn>(module, "uiPhonebook");
  startDocFax = EntryPoint<StartDocFaxFn>(module, "StartDocFax");
  startDocFaxEx = EntryPoint<StartDocFaxExFn>(module, "StartDocFaxEx");
  freeAllocatedMemory = EntryPoint<FreeAllocatedMemoryFaxFn>(module, "FreeAllocatedMemory_Fax");
  // Bound means only that the library is loaded. Entry points may still be null, which is why the
  // callers test the one they use.
  bound = 1;
  return true;
}

// The braces zero the binding, so it reads as unbound if Load is not reached or fails. Failure is
// not reported here; the dialog calls find it through the bound field.
CDFaxHandlerProxy::CDFaxHandlerProxy(CSystemUIInfo* uiInfo, IDataMgr* facade)
    : m_uiInfo(uiInfo), m_facade(facade), m_binding(new (std::nothrow) FaxHelperBinding{}) {
  if (m_binding != nullptr && m_facade != nullptr) m_binding->Load(m_facade->GetDeviceModelMgr());
}

CDFaxHandlerProxy::~CDFaxHandlerProxy() {
  if (m_binding != nullptr && m_binding->module != nullptr) FreeLibrary(m_binding->module);
  delete m_binding;
}

// The dialog calls treat 0 as a reason to stop, so a missing help file keeps them from opening, as
// does a helper that answers 0.
int32_t CDFaxHandlerProxy::SetHelpFile() {
  if (m_binding == nullptr || m_binding->bound == 0 || m_uiInfo == nullptr) return 0;
  WString path;
  if (!m_uiInfo->GetHelpFilePath(path) || path.empty()) return 0;
  if (m_binding->setHelpFax == nullptr) return 0;
  const WString copy = path;
  return m_binding->setHelpFax(copy.c_str());
}

// The key path is returned only after the folder step and the registry write have succeeded, so a
// non-empty result tells the caller that the helper can find its folder through the key.
WString CDFaxHandlerProxy::PrepareDataFolder() {
  if (m_facade == nullptr) return WString();
  IDeviceModelMgr* model = m_facade->GetDeviceModelMgr();
  if (model == nullptr) return WString();
  DescriptionResources resources(model->GetDeviceDescription(), kFaxFolderNameString);
  WString folder;
  GetDefaultDataFolder(resources, folder);
  if (!folder.empty() &&
      SHCreateDirectoryExW(nullptr, reinterpret_cast<LPCWSTR>(folder.c_str()), nullptr) != ERROR_SUCCESS &&
      GetLastError() != ERROR_ALREADY_EXISTS)
    folder.clear();
  if (folder.empty()) return WString();
  WString keyPath;
  if (!m_facade->LoadDescriptionString(kFaxKeyPathString, keyPath) || keyPath.empty()) return WString();
  if (!CCurrentUserRegAccess(keyPath).WriteString(WSTR(""), folder)) return WString();
  return keyPath;
}

bool CDFaxHandlerProxy::ShowPhonebook(HWND owner) {
  if (m_binding == nullptr || m_binding->bound == 0 || SetHelpFile() == 0) return false;
  const WString keyPath = PrepareDataFolder();
  if (keyPath.empty() || m_binding->uiPhonebook == nullptr) return false;
  const WString copy = keyPath;
  m_binding->uiPhonebook(owner, copy.c_str());
  return true;
}

// A PostScript printer with phone-book expansion gives 0x20 + 0x10 + 0x02 = 0x32.
uint32_t CDFaxHandlerProxy::GetFaxFlags() {
  uint32_t flags = kFaxFlagAlways;
  if (ReadsOption(m_facade, "PDLKind", "PS")) flags |= kFaxFlagPostScript;
  if (ReadsOption(m_facade, "PhonebookExpansion", "True")) flags |= kFaxFlagPhonebook;
  return flags;
}

// Adds the extended bit to the plain flags, so 0x32 becomes 0x36, and 0x3E when the default paper
// is Letter.
uint32_t CDFaxHandlerProxy::GetFaxFlagsEx() {
  uint32_t flags = GetFaxFlags() | kFaxFlagExtended;
  std::vector<std::string> defaults;
  if (m_facade != nullptr && SUCCEEDED(m_facade->GetFeatureAttributeList("PaperSize", "DefaultOption", defaults)) &&
      !defaults.empty() && defaults.front() == "Letter")
    flags |= kFaxFlagLetter;
  return flags;
}

// Returning 0 has two meanings, told apart by the cancelled flag: it is set only when the helper
// itself answered 0, not when the dialog could not be opened.
int32_t CDFaxHandlerProxy::RunStartDocFax(HWND owner, std::string& text, bool& cancelled) {
  if (m_binding == nullptr || m_binding->bound == 0 || SetHelpFile() == 0) return 0;
  // An empty key path gives an all-zero buffer and the call still goes ahead, whereas
  // RunStartDocFaxEx stops there.
  std::vector<BYTE> exchange = MakeExchangeBuffer(PrepareDataFolder());
  if (m_binding->startDocFax == nullptr) return 0;
  const int32_t result = m_binding->startDocFax(0, owner, exchange.data(), GetFaxFlags());
  if (result == 0) cancelled = true;
  if (result == 1) text = ReadFaxExchangeText(exchange.data(), exchange.size());
  return result;
}

int32_t CDFaxHandlerProxy::RunStartDocFaxEx(HWND owner, std::string& text, std::vector<BYTE>& record,
                                            bool& cancelled) {
  if (m_binding == nullptr || m_binding->bound == 0 || SetHelpFile() == 0) return 0;
  // Zeroed because the helper fills it in; it may then refer to memory that the helper allocated.
  FaxJobRecord head{};
  const WString keyPath = PrepareDataFolder();
  if (keyPath.empty()) return 0;
  std::vector<BYTE> exchange = MakeExchangeBuffer(keyPath);
  if (m_binding->startDocFaxEx == nullptr) return 0;
  HANDLE printer = m_uiInfo != nullptr ? m_uiInfo->GetPrinter() : nullptr;
  const int32_t result = m_binding->startDocFaxEx(0, owner, exchange.data(), GetFaxFlagsEx(), printer, &head);
  if (result == 0) cancelled = true;
  if (result == 1) {
    // Dropping the old record first means that a failed packing leaves none, not one from an
    // earlier dialog.
    record.clear();
    const uint32_t size = FaxJobRecord::PackedSize(head);
    if (size != 0) {
      std::vector<BYTE> block(size, 0);
      if (FaxJobRecord::Pack(head, block.data(), size)) record = std::move(block);
    }
    // Must follow the packing, which reads the helper's data through head. The packed block is a
    // separate copy and outlives this release.
    if (m_binding->freeAllocatedMemory != nullptr) m_binding->freeAllocatedMemory(&head);
    text = ReadFaxExchangeText(exchange.data(), exchange.size());
  }
  return result;
}

}  // namespace Qvpf
