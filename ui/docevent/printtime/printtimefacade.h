// The data-manager facade that the print-time checks and the cover-sheet
// page are built on: a data manager set up on the spot over a document
// event's device model, with a layout handler over the device description
// and a resource handler for the description's folder. It lives as long as
// one check.
#pragma once

#include <memory>
#include <string>

#include "framework/datamgr/datamgr.h"
#include "platform/wstring.h"

namespace Qvpf {

class CDeviceDescription_PlugIn;
class CDeviceModelMgr;
class ILayoutHandler;
class IResourceHandler;
class ICstHandler;

class CPrintTimeFacade {
 public:
  CPrintTimeFacade(CDeviceDescription_PlugIn* description, CDeviceModelMgr& model);
  ~CPrintTimeFacade();
  CPrintTimeFacade(const CPrintTimeFacade&) = delete;
  CPrintTimeFacade& operator=(const CPrintTimeFacade&) = delete;

  IDataMgr* DataMgr() { return &m_dataMgr; }
  // Gives the facade a constraint handler over its model, as a dialog's
  // controls need one (the user-details pop-up); the checks' messages do
  // without. False when none can be made.
  bool UseConstraints();
  // The name of the string library, empty when the layout does not give it.
  WString StringModule();

 private:
  CDataMgr m_dataMgr;
  std::unique_ptr<ILayoutHandler> m_layout;
  std::unique_ptr<IResourceHandler> m_resources;
  std::unique_ptr<ICstHandler> m_constraints;
  CDeviceDescription_PlugIn* m_description = nullptr;
  CDeviceModelMgr* m_model = nullptr;
};

}  // namespace Qvpf
