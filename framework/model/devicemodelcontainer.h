// The holder of a manager's three device models, by ModelIndex: 0 the
// description model, 1 the core driver's PPD or GPD model, 2 the public
// DEVMODE model. The container owns the models it holds and deletes them
// with itself.
//
// A model, once at an index, stays there until DeleteModels: a Create for
// an occupied index does nothing (model 1 keeps the kind of core it was made
// for, and a later Bind with the other kind of helper reaches a model that
// ignores it). The Create operations serve the manager's first
// initialisation, the Bind operations every later one. Core helper pointers
// are kept without a reference: the core driver keeps its helper alive as
// long as it keeps the plug-in.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/model/devicemodel.h"

namespace Qvpf {

class CDeviceModelContainer {
 public:
  CDeviceModelContainer() = default;
  CDeviceModelContainer(const CDeviceModelContainer&) = delete;
  CDeviceModelContainer& operator=(const CDeviceModelContainer&) = delete;
  virtual ~CDeviceModelContainer();

  // Deletes every model held and empties the container.
  virtual void DeleteModels();
  // Index 1 empty: a GPD model over the helper there, and IsUnidrvCore set.
  virtual void CreateGpdModel(IPrintCoreHelperUni* helper);
  // Index 1 empty: a PPD model over the helper there, and IsUnidrvCore cleared.
  virtual void CreatePpdModel(IPrintCoreHelperPS* helper);
  // Index 0 empty: a description model over (description, private devmode,
  // printer) there; then, new or not, model 0 gets the private devmode. A
  // throwing model constructor (no description) propagates; the index stays
  // empty.
  virtual void CreatePlugInModel(CDeviceDescription_PlugIn* description, PrivateDevmode* privateDevmode,
                                 HANDLE printer);
  // Index 2 empty: a public-DEVMODE model over the DEVMODE there.
  virtual void CreatePublicModel(DEVMODEW* devmode);
  // The model at the index; null when there is none.
  virtual CDeviceModel* GetModel(ModelIndex index) const;
  // Takes the model (the container then owns it and `model` is left empty)
  // only when the index is one of 0, 1, 2 and empty; otherwise nothing
  // happens, the caller keeps the model and the answer is false.
  virtual bool SetModel(ModelIndex index, std::unique_ptr<CDeviceModel>& model);
  // Changes with every Create, Bind, SetModel and DeleteModels: what a
  // feature worked out about the models held (which of them to ask) holds
  // while the number stays.
  uint64_t Generation() const { return m_generation; }
  // True while model 1 was made as the GPD model.
  virtual bool IsUnidrvCore() const;
  // Model 2 present: its SetPublicDevmode; absent: CreatePublicModel.
  virtual void BindPublicDevmode(DEVMODEW* devmode);
  // Model 0 present: its SetPrivateDevmode; absent: nothing.
  virtual void BindPrivateDevmode(PrivateDevmode* privateDevmode);
  // Model 1 present: its SetCoreHelperPS (a GPD model ignores it); absent:
  // CreatePpdModel.
  virtual void BindCoreHelperPS(IPrintCoreHelperPS* helper);
  // Model 1 present: its SetCoreHelperUni (a PPD model ignores it); absent:
  // CreateGpdModel.
  virtual void BindCoreHelperUni(IPrintCoreHelperUni* helper);

 private:
  bool IsEmpty(ModelIndex index) const;

  // By index, kModelPlugIn to kModelPublic: every option read asks for
  // its models in turn.
  std::array<std::unique_ptr<CDeviceModel>, 3> m_models;
  bool m_isUnidrvCore = false;
  uint64_t m_generation = 1;
};

}  // namespace Qvpf
