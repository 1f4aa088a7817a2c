#include "ui/docevent/printtime/printtimefacade.h"

#include <exception>

#include "framework/datamgr/layouthandler_stub.h"
#include "framework/description/devicedescription.h"
#include "framework/description/resourcehandler.h"
#include "framework/manager/devicemodelmgr.h"

namespace Qvpf {

CPrintTimeFacade::CPrintTimeFacade(CDeviceDescription_PlugIn* description, CDeviceModelMgr& model) {
  m_dataMgr.SetDeviceModelMgr(&model);
  if (description == nullptr) return;
  try {
    auto layout = std::make_unique<CLayoutHandlerStub>();
    layout->Initialize(description, &model);
    m_layout = std::move(layout);
    m_resources = std::make_unique<CResourceHandler>(description->GetBaseDirectory());
  } catch (const std::exception&) {
    // A handler that cannot be made stays empty; the facade answers without it.
  }
  m_dataMgr.SetLayoutHandler(m_layout.get());
  m_dataMgr.SetResourceHandler(m_resources.get());
}

CPrintTimeFacade::~CPrintTimeFacade() {
  m_dataMgr.SetLayoutHandler(nullptr);
  m_dataMgr.SetResourceHandler(nullptr);
  m_dataMgr.SetDeviceModelMgr(nullptr);
}

std::u16string CPrintTimeFacade::StringModule() {
  std::u16string name;
  try {
    if (!m_dataMgr.QueryResourceOption("String", name)) name.clear();
  } catch (const std::exception&) {
    name.clear();
  }
  return name;
}

}  // namespace Qvpf
