// The factories that make a display object from its layout name. The
// display kinds register themselves here: by layout name, and one kind for
// any other name whose layout type is 1 (a plain tab). A name that no kind
// answers gives no display.
#pragma once

#include <string>

#include "ui/display/dspbase.h"

namespace Qvpf {

class CDspCreator {
 public:
  using TabFactory = CDspBase* (*)(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                   const std::string& name);

  CDspCreator() = default;
  virtual ~CDspCreator() = default;

  // A new display owned by the caller, or null: the kind registered for the
  // name (names compare exactly), else the plain-tab kind when the name's
  // layout type is 1.
  static CDspBase* CreateTab(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  static void RegisterTab(const std::string& name, TabFactory factory);
  static void RegisterPlainTab(TabFactory factory);
  // Forgets every registration (for tests).
  static void ClearRegistrations();
};

}  // namespace Qvpf
