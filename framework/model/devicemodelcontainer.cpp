/*
 * Keeps up to three device models in index slots and hands out pointers to them while keeping
 * ownership. The Create methods fill an empty slot but never replace a model already there. The
 * Bind methods pass a new pointer to the model in the slot and, for the core and public models,
 * fall back to Create when the slot is empty. Both kinds raise one shared generation number, which
 * tells callers that conclusions drawn from the models may be out of date.
 */
#include "framework/model/devicemodelcontainer.h"

#include "framework/model/devicemodel_core.h"
#include "framework/model/devicemodel_plugin.h"
#include "framework/model/devicemodel_public.h"

namespace Qvpf {

// During destruction a virtual call runs this class's own DeleteModels, not an override in a
// derived class.
CDeviceModelContainer::~CDeviceModelContainer() { DeleteModels(); }

void CDeviceModelContainer::DeleteModels() {
  ++m_generation;
  for (std::unique_ptr<CDeviceModel>& model : m_models) model.reset();
}

// An index out of range counts as empty too, because GetModel answers null for it. SetModel
// therefore has to check the range itself before it writes to the array.
bool CDeviceModelContainer::IsEmpty(ModelIndex index) const { return GetModel(index) == nullptr; }

void CDeviceModelContainer::CreateGpdModel(IPrintCoreHelperUni* helper) {
  ++m_generation;
  if (!IsEmpty(kModelCore)) return;
  m_models[static_cast<size_t>(kModelCore)] = std::make_unique<CDeviceModel_Gpd>(helper);
  // Set after the model is stored, so a throwing constructor leaves the flag as it was.
  m_isUnidrvCore = true;
}

void CDeviceModelContainer::CreatePpdModel(IPrintCoreHelperPS* helper) {
  ++m_generation;
  if (!IsEmpty(kModelCore)) return;
  m_models[static_cast<size_t>(kModelCore)] = std::make_unique<CDeviceModel_Ppd>(helper);
  m_isUnidrvCore = false;
}

void CDeviceModelContainer::CreatePlugInModel(CDeviceDescription_PlugIn* description,
                                              PrivateDevmode* privateDevmode, HANDLE printer) {
  ++m_generation;
  if (IsEmpty(kModelPlugIn)) {
    // Constructed before the map is touched: a throwing constructor leaves
    // the index empty and frees what it had allocated.
    auto model = std::make_unique<CDeviceModel_PlugIn>(description, privateDevmode, printer);
    m_models[static_cast<size_t>(kModelPlugIn)] = std::move(model);
  }
  // Also reached when the model was already there; the description and printer passed are then
  // unused.
  m_models[static_cast<size_t>(kModelPlugIn)]->SetPrivateDevmode(privateDevmode);
}

void CDeviceModelContainer::CreatePublicModel(DEVMODEW* devmode) {
  ++m_generation;
  if (!IsEmpty(kModelPublic)) return;
  m_models[static_cast<size_t>(kModelPublic)] = std::make_unique<CDeviceModel_public>(devmode);
}

CDeviceModel* CDeviceModelContainer::GetModel(ModelIndex index) const {
  if (index < kModelPlugIn || index > kModelPublic) return nullptr;
  return m_models[static_cast<size_t>(index)].get();
}

bool CDeviceModelContainer::SetModel(ModelIndex index, std::unique_ptr<CDeviceModel>& model) {
  if (index < kModelPlugIn || index > kModelPublic || !model || !IsEmpty(index)) return false;
  m_models[static_cast<size_t>(index)] = std::move(model);
  // A refused call returns before this and leaves the number unchanged.
  ++m_generation;
  return true;
}

bool CDeviceModelContainer::IsUnidrvCore() const { return m_isUnidrvCore; }

void CDeviceModelContainer::BindPublicDevmode(DEVMODEW* devmode) {
  ++m_generation;
  if (CDeviceModel* model = GetModel(kModelPublic)) {
    model->SetPublicDevmode(devmode);
  } else {
    // CreatePublicModel raises the number again, so this path moves it by two, for example from 5
    // to 7. Compare generations for equality, not by distance.
    CreatePublicModel(devmode);
  }
}

void CDeviceModelContainer::BindPrivateDevmode(PrivateDevmode* privateDevmode) {
  ++m_generation;
  if (CDeviceModel* model = GetModel(kModelPlugIn)) model->SetPrivateDevmode(privateDevmode);
}

void CDeviceModelContainer::BindCoreHelperPS(IPrintCoreHelperPS* helper) {
  ++m_generation;
  if (CDeviceModel* model = GetModel(kModelCore)) {
    model->SetCoreHelperPS(helper);
  } else {
    CreatePpdModel(helper);
  }
}

void CDeviceModelContainer::BindCoreHelperUni(IPrintCoreHelperUni* helper) {
  ++m_generation;
  if (CDeviceModel* model = GetModel(kModelCore)) {
    model->SetCoreHelperUni(helper);
  } else {
    CreateGpdModel(helper);
  }
}

}  // namespace Qvpf
