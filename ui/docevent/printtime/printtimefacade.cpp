/*
 * Wires a data manager to a device model and to the handlers it can make for one description. The
 * constructor makes the layout and resource handlers, UseConstraints adds a constraint handler on
 * request, and the destructor detaches them all. The description and model are borrowed and must
 * outlive the facade.
 */
#include "ui/docevent/printtime/printtimefacade.h"

#include <exception>

#include "framework/constraint/csthandler.h"
#include "framework/description/devicedescription.h"
#include "framework/description/resourcehandler.h"
#include "framework/manager/devicemodelmgr.h"
#include "ui/display/layout/layouthandler.h"

namespace Qvpf {

CPrintTimeFacade::CPrintTimeFacade(CDeviceDescription_PlugIn* description, CDeviceModelMgr& model)
    : m_description(description), m_model(&model) {
  m_dataMgr.SetDeviceModelMgr(&model);
  if (description == nullptr) return;
  try {
    auto layout = std::make_unique<CLayoutHandler>();
    layout->Initialize(description, &model);
    // Stored only once initialised; it is kept even if the resource handler then throws.
    m_layout = std::move(layout);
    m_resources = std::make_unique<CResourceHandler>(description->GetBaseDirectory());
  } catch (const std::exception&) {
    // A handler that cannot be made stays empty; the facade answers without it.
  }
  m_dataMgr.SetLayoutHandler(m_layout.get());
  m_dataMgr.SetResourceHandler(m_resources.get());
}

bool CPrintTimeFacade::UseConstraints() {
  // Repeated calls keep the existing handler.
  if (m_constraints != nullptr) return true;
  if (m_description == nullptr) return false;
  m_constraints.reset(CreateConstraintHandler(m_description, m_model));
  if (m_constraints == nullptr) return false;
  m_constraints->RefreshConstrainedFeatures();
  m_dataMgr.SetCstHandler(m_constraints.get());
  return true;
}

CPrintTimeFacade::~CPrintTimeFacade() {
  // Members are destroyed in reverse order, handlers before the data manager, so its pointers are
  // cleared first.
  m_dataMgr.SetCstHandler(nullptr);
  m_dataMgr.SetLayoutHandler(nullptr);
  m_dataMgr.SetResourceHandler(nullptr);
  m_dataMgr.SetDeviceModelMgr(nullptr);
}

WString CPrintTimeFacade::StringModule() {
  WString name;
  try {
    if (!m_dataMgr.QueryResourceOption("String", name)) name.clear();
  } catch (const std::exception&) {
    name.clear();
  }
  return name;
}

}  // namespace Qvpf
