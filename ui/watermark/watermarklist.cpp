#include "ui/watermark/watermarklist.h"

#include <exception>
#include <map>
#include <memory>

#include "framework/datamgr/idatamgr.h"
#include "framework/description/descriptionutil.h"
#include "framework/description/devicedescription.h"
#include "framework/feature/paper/paperfeatureutil.h"
#include "framework/util/critsec.h"
#include "framework/util/strutil.h"
#include "platform/winsync.h"
#include "ui/display/commands/uicmd_default.h"
#include "ui/watermark/watermarkpredef.h"
#include "ui/watermark/watermarkuserdef.h"
#include "ui/watermark/wmsettings.h"

namespace Qvpf {

namespace {

constexpr char kEditorDisplay[] = "DLG_D026_EditWatermark";

// The three objects of one printer model, built once. Members are destroyed
// in reverse: the list, then the user store, then the predefined list.
struct ModelWatermarks {
  INIT_ONCE once = INIT_ONCE_STATIC_INIT;
  WString keyPath;
  std::unique_ptr<CWaterMarkPreDef> preDef;
  std::unique_ptr<CWaterMarkUserDef> userDef;
  std::unique_ptr<CWaterMarkList> list;
};

// The models of the process by their key. An entry is never removed, so
// the pointers handed out stay valid until the process ends.
struct ModelRegistry {
  CCriticalSection2 lock;
  std::map<std::string, std::unique_ptr<ModelWatermarks>> models;
  // The model of the description last asked for, told by the object, its
  // identity and its folder: the key is made of the description alone, and
  // making it again (the paths and the identity as text) cost each tab and
  // list of a sheet about 11,000 instructions.
  const CDeviceDescription_PlugIn* lastDescription = nullptr;
  DWORD lastHash = 0;
  WString lastFolder;
  ModelWatermarks* last = nullptr;
};

ModelRegistry& Registry() {
  static ModelRegistry registry;
  return registry;
}

WString UserBasePath(IDataMgr* dataMgr) {
  IDeviceModelMgr* manager = dataMgr->GetDeviceModelMgr();
  CDeviceDescription_PlugIn* description = manager != nullptr ? manager->GetDeviceDescription() : nullptr;
  if (description != nullptr) return UserSettingsRegistryPathOf(description);
  try {
    return GetUserSettingsRegistryPath(dataMgr->GetPrinterHandle());
  } catch (const std::exception&) {
    return UserSettingsRegistryPathOf(nullptr);
  }
}

// What tells one model's watermarks from another's: the user base path and
// the description. A description that its loader did not identify is told
// by what the predefined list keeps of it, its options and their names.
std::string ModelKey(IDataMgr* dataMgr, const WString& basePath) {
  std::string key = WideToUtf8(basePath) + "\n";
  const std::string identity = DescriptionIdentityOf(dataMgr);
  if (!identity.empty()) return key + "description " + identity;
  key += "list";
  std::vector<std::string> options;
  if (dataMgr->GetOptionNames("WaterMarkDefaultList", options, 0) < 0) return key;
  for (const std::string& option : options) {
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    key += "\n" + option + "=";
    if (dataMgr->GetOptionAttribute("WaterMarkDefaultList", option.c_str(), "*Name:", &type, &data, &size) >= 0)
      key += WideToUtf8(AttributeWideText(type, data, size));
  }
  return key;
}

struct BuildRequest {
  ModelWatermarks* model;
  IDataMgr* dataMgr;
};

BOOL CALLBACK BuildModelWatermarks(PINIT_ONCE, PVOID parameter, PVOID*) {
  const auto* request = static_cast<const BuildRequest*>(parameter);
  ModelWatermarks& model = *request->model;
  model.preDef = std::make_unique<CWaterMarkPreDef>(request->dataMgr);
  model.userDef = std::make_unique<CWaterMarkUserDef>(model.keyPath);
  model.list = std::make_unique<CWaterMarkList>(model.preDef.get(), model.userDef.get());
  return TRUE;
}

}  // namespace

CWaterMarkList* CWaterMarkList::GetInstance(IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return nullptr;
  IDeviceModelMgr* manager = dataMgr->GetDeviceModelMgr();
  CDeviceDescription_PlugIn* description = manager != nullptr ? manager->GetDeviceDescription() : nullptr;
  // Only a description with an identity is told apart so; one without is
  // keyed by its contents every time.
  const DWORD hash = description != nullptr ? description->GetIdentityHash() : 0;
  const WString folder = hash != 0 ? description->GetBaseDirectory() : WString();
  ModelRegistry& registry = Registry();
  ModelWatermarks* model = nullptr;
  if (hash != 0) {
    CCriticalSection2Guard guard(registry.lock);
    if (registry.lastDescription == description && registry.lastHash == hash && registry.lastFolder == folder)
      model = registry.last;
  }
  if (model == nullptr) {
    const WString basePath = UserBasePath(dataMgr);
    const std::string key = ModelKey(dataMgr, basePath);
    CCriticalSection2Guard guard(registry.lock);
    std::unique_ptr<ModelWatermarks>& slot = registry.models[key];
    if (!slot) {
      slot = std::make_unique<ModelWatermarks>();
      slot->keyPath = WaterMarkKeyPath(basePath);
    }
    model = slot.get();
    if (hash != 0) {
      registry.lastDescription = description;
      registry.lastHash = hash;
      registry.lastFolder = folder;
      registry.last = model;
    }
  }
  // Built outside the registry's lock: reading the description may take a
  // while, and sheets of other models need not wait for it.
  BuildRequest request{model, dataMgr};
  if (!InitOnceExecuteOnce(&model->once, BuildModelWatermarks, &request, nullptr)) return nullptr;
  return model->list.get();
}

CWaterMarkList::CWaterMarkList(CWaterMarkPreDef* preDef, CWaterMarkUserDef* userDef)
    : m_preDef(preDef), m_userDef(userDef) {}

bool CWaterMarkList::IsPredefined(const WString& name) { return m_preDef->Contains(name); }

bool CWaterMarkList::IsUserDefined(const WString& name) { return m_userDef->Contains(name); }

bool CWaterMarkList::Contains(const WString& name) { return IsUserDefined(name) || IsPredefined(name); }

bool CWaterMarkList::IsModified(IDataMgr* dataMgr) {
  WString name;
  if (dataMgr == nullptr || !ReadWideSetting(dataMgr, "wmName", name) || name.empty()) return false;
  // A name in both lists loads the predefined watermark, which cannot change.
  if (IsPredefined(name) || !IsUserDefined(name)) return false;
  return m_userDef->IsModified(dataMgr);
}

HRESULT CWaterMarkList::SyncCurrentWatermark(IDataMgr* dataMgr, bool reload) {
  WString name;
  if (dataMgr == nullptr || !ReadWideSetting(dataMgr, "wmName", name) || name.empty() || !IsUserDefined(name))
    return E_FAIL;
  return m_userDef->SyncCurrentWatermark(dataMgr, reload);
}

HRESULT CWaterMarkList::LoadWatermark(IDataMgr* dataMgr, const WString& name) {
  if (dataMgr == nullptr) return E_FAIL;
  ResetEditorSettings(dataMgr);
  if (name.empty()) return S_OK;
  if (m_preDef->LoadWatermark(dataMgr, name) == S_OK) return S_OK;
  return m_userDef->LoadWatermark(dataMgr, name) == S_OK ? S_OK : E_FAIL;
}

HRESULT CWaterMarkList::DeleteWatermark(IDataMgr* dataMgr, const WString& name) {
  if (dataMgr == nullptr || name.empty() || !IsUserDefined(name)) return E_FAIL;
  if (m_userDef->Remove(name) != S_OK) return E_FAIL;
  LoadWatermark(dataMgr, WString());
  return S_OK;
}

HRESULT CWaterMarkList::SaveWatermark(IDataMgr* dataMgr, const WString& name) {
  if (dataMgr == nullptr || name.empty() || IsPredefined(name)) return E_FAIL;
  return m_userDef->Save(dataMgr, name);
}

uint32_t CWaterMarkList::GetCapacity(IDataMgr* dataMgr) { return m_preDef->GetCount() + GetUserCapacity(dataMgr); }

uint32_t CWaterMarkList::GetUserCapacity(IDataMgr* dataMgr) { return m_userDef->GetCapacity(dataMgr); }

uint32_t CWaterMarkList::GetCount() { return m_preDef->GetCount() + m_userDef->GetCount(); }

HRESULT CWaterMarkList::GetNames(std::vector<WString>& names) {
  names.clear();
  if (m_userDef->Enumerate(names) != S_OK) {
    names.clear();
    return E_FAIL;
  }
  const std::vector<WString>& predefined = m_preDef->GetNames();
  names.insert(names.begin(), predefined.begin(), predefined.end());
  return S_OK;
}

void CWaterMarkList::ResetEditorSettings(IDataMgr* dataMgr) {
  if (dataMgr == nullptr) return;
  CUICmd_Default(dataMgr, kSheetDocumentProperties, kEditorDisplay).Execute();
}

}  // namespace Qvpf
