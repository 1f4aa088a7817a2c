// "AccountingSystem": the description's default stands only while the
// printer maker's accounting component can be created; otherwise the
// default is "Standard".
#pragma once

#include <string>

#include "framework/feature/feature.h"
#include "platform/qvplat.h"
#include "platform/win32.h"

namespace Qvpf {

// The in-process accounting class and the interface asked of it.
inline constexpr CLSID kAccountingComponentClass = qvplat::MakeGuid("{824E6F1C-1045-493A-8AEF-A386411DCA30}");
inline constexpr IID kAccountingComponentInterface = qvplat::MakeGuid("{96132E4B-CDCA-4740-AA33-00CDFEA61445}");

// Whether the accounting component can be created on the calling thread:
// COM is initialised for the thread (a thread already in the other apartment
// model keeps its own initialisation), the class is created and released
// again, COM is uninitialised when it was initialised here.
bool IsAccountingComponentInstalled();

class CFeature_AccountingSystem : public CFeature_PlugIn {
 public:
  CFeature_AccountingSystem(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                            const NodeHandle& node, BYTE needOptionUpdate = 0);
  ~CFeature_AccountingSystem() override;

  // "DefaultOption": the description feature's answer, whose data becomes
  // "Standard" (size 9, type as the answer left it) while the current
  // "pfsst_FeatureSet" can be read and is not "QV" with the component
  // installed. The result code is always that of the description feature's
  // answer. Asked again on every question.
  HRESULT GetAttributeImpl(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;

 private:
  std::string m_standard = "Standard";
};

}  // namespace Qvpf
