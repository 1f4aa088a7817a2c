/*
 * Replaces the default of the accounting feature with "Standard" unless the feature set is "QV"
 * and a COM component can be created. The base class answers first, and GetAttributeImpl then
 * exchanges only the data pointer and size. The component is probed anew each time that decision
 * is reached.
 */
#include "framework/feature/derived/accountingsystem.h"

#include <cstring>

#include "framework/manager/idevicemodelmgr.h"

namespace Qvpf {

bool IsAccountingComponentInstalled() {
  const HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // A thread that already lives in the other apartment model can still
  // create in-process objects; only its own initialisation must stay.
  const bool initialised = SUCCEEDED(init);
  // S_FALSE, meaning COM was already initialised in this mode, counts as success and also needs
  // its own CoUninitialize.
  if (!initialised && init != RPC_E_CHANGED_MODE) return false;
  IUnknown* component = nullptr;
  const HRESULT created = CoCreateInstance(kAccountingComponentClass, nullptr, CLSCTX_INPROC_SERVER,
                                           kAccountingComponentInterface, reinterpret_cast<void**>(&component));
  const bool usable = SUCCEEDED(created) && component != nullptr;
  // Released before CoUninitialize, which may unload the component's library.
  if (component != nullptr) component->Release();
  if (initialised) CoUninitialize();
  return usable;
}

CFeature_AccountingSystem::CFeature_AccountingSystem(CDeviceModelContainer* models, const char* name,
                                                     IDeviceModelMgr* manager, const NodeHandle& node,
                                                     BYTE needOptionUpdate)
    : CFeature_PlugIn(models, name, manager, node, needOptionUpdate) {}

CFeature_AccountingSystem::~CFeature_AccountingSystem() = default;

HRESULT CFeature_AccountingSystem::GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data,
                                                    DWORD* size) {
  const HRESULT hr = CFeature_PlugIn::GetAttributeImpl(attribute, type, data, size);
  if (attribute == nullptr || std::strcmp(attribute, "DefaultOption") != 0) return hr;
  if (data == nullptr || size == nullptr || Manager() == nullptr) return hr;
  std::string featureSet;
  // When the feature set cannot be read, the base answer stands.
  if (Manager()->GetOptionString("pfsst_FeatureSet", featureSet) != S_OK) return hr;
  // The name is compared first, so other feature sets never cost a COM creation. The replacement
  // data points into m_standard and so is valid only while this feature object lives.
  if (featureSet == "QV" && IsAccountingComponentInstalled()) return hr;
  *data = reinterpret_cast<const BYTE*>(m_standard.c_str());
  *size = static_cast<DWORD>(m_standard.size() + 1);
  return hr;
}

}  // namespace Qvpf
