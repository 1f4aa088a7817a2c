// The factories that make a display object from its layout name. Each
// keeps one table of the names that have a class of their own; a class
// registers its factory with its row (a row without one makes the generic
// display). Any other name gets the generic display of its layout type:
// a tab ("*Tab:") a CDspTab, a dialog ("*Dialog:") a CDspDlg, a property
// sheet ("*PropSheet:") a CDspPropSheet with its pages, a property page
// ("*PropPage:") a CDspPropPage; a name of another type gives none. Names
// compare exactly, case included.
#pragma once

#include <string>
#include <vector>

#include "ui/display/dspbase.h"

namespace Qvpf {

class CDspCreator {
 public:
  using DisplayFactory = CDspBase* (*)(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                       const std::string& name);
  using TabFactory = DisplayFactory;

  // The three tables.
  enum class Table { Tab, Dialog, PropPage };

  CDspCreator() = default;
  virtual ~CDspCreator() = default;

  // A new display owned by the caller, or null. A name the layout does not
  // know gives null (the names of displays also come from descriptions and
  // "*Action:" texts, which are outside input).
  static CDspBase* CreateTab(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
  static CDspBase* CreateDialog(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);
  static CDspBase* CreatePropPage(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name);

  // Gives a name of a table its class (a name outside the table gets a row
  // of its own).
  static void Register(Table table, const std::string& name, DisplayFactory factory);
  static void RegisterTab(const std::string& name, TabFactory factory) { Register(Table::Tab, name, factory); }
  // The names of a table's rows, in the table's order.
  static std::vector<std::string> TableNames(Table table);
  // Whether a class is registered for the name.
  static bool IsRegistered(Table table, const std::string& name);
  // Forgets every registration; the rows stay (for tests).
  static void ClearRegistrations();
};

}  // namespace Qvpf
