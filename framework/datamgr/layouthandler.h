// The layout handler as the data-manager facade sees it: the questions about
// the property pages that the description's layout section answers (which
// tabs and displays a hierarchy holds, which controls a display holds, a
// node's type, level, resources, feature and attributes). The facade
// forwards operations 2 to 13 unchanged and catches nothing: the operations
// on a named node throw std::invalid_argument for a name that is not a node
// of the layout.
//
// Names, keywords and values are narrow UTF-8 texts; resource DLL names are
// wide. An out list is appended to; callers pass it empty.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

class CDeviceDescription_PlugIn;
class IDeviceModelMgr;

class ILayoutHandler {
 public:
  ILayoutHandler() = default;
  ILayoutHandler(const ILayoutHandler&) = delete;
  ILayoutHandler& operator=(const ILayoutHandler&) = delete;

  // 0
  virtual ~ILayoutHandler() = default;
  // 1: reads the layout section once; the switch blocks read the current
  // options through the manager (not owned, must outlive the handler).
  virtual bool Initialize(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager) = 0;
  // 2: the "*Name:" of every option of the pseudo-feature "RESDLL", sorted,
  // without duplicates; false without "RESDLL".
  virtual bool GetResourceDll(std::list<WString>& names) = 0;
  // 3: "String" or "Layout": the default string or layout DLL list.
  virtual bool QueryResourceOption(const std::string& kind, WString& name) = 0;
  // 4-5: "DOCPROP" or "DEVPROP" (any other name throws): every display of
  // the hierarchy (sorted, no duplicates), or its tabs in document order.
  virtual bool EnumTopLevels(const std::string& hierarchy, std::list<std::string>& names) = 0;
  virtual bool EnumTabs(const std::string& hierarchy, std::list<std::string>& names) = 0;
  // 6: the displays nested below a display of the hierarchies ("Root":
  // all), in pre-order or sorted without duplicates.
  virtual bool EnumHierarchy(const std::string& name, std::list<std::string>& names, bool sort) = 0;
  // 7: the controls of a node, grouped by control kind or in document order.
  virtual bool EnumLayout(const std::string& name, std::list<std::string>& names, bool documentOrder) = 0;
  // 8: the resource reference ("RESDLL.<option>.<id>") of the node's
  // "Resource", "Title", "Name", "SubResource" or "FavoriteName" entry (any
  // other attribute name throws).
  virtual bool GetResource(const std::string& name, const std::string& attribute, WString& dll,
                           UINT& id) = 0;
  // 9-10: the feature the node binds now (through its switch blocks), and
  // every feature it may bind.
  virtual bool GetFeature(const std::string& name, std::string& feature) = 0;
  virtual bool GetFeatureList(const std::string& name, std::vector<std::string>& features) = 0;
  // 11-13: the node's type id, the first value of an attribute keyword
  // (through its switch blocks; empty when none), its depth (1 for a
  // top-level definition).
  virtual int32_t GetLayoutTypeID(const std::string& name) = 0;
  virtual std::string GetLayoutAttrID(const std::string& keyword, const std::string& name) = 0;
  virtual int32_t GetLayoutLevel(const std::string& name) = 0;
};

}  // namespace Qvpf
