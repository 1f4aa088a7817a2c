// A layout handler over the description's layout section, for the data
// manager's callers until the display framework brings its own interpreter
// classes. It reads the section once (the displays and their controls into
// a map by name, the "DOCPROP" and "DEVPROP" hierarchies into a list) and
// answers every operation of ILayoutHandler from them; switch blocks are
// evaluated against the current options at each call.
//
// Exceptions (std::invalid_argument) carry the texts the user interface
// expects: "CLayoutHandler::GetInterpreter()" for an unknown node name,
// "CLayoutHandler::GetLayoutTypeID()" for an unknown name there,
// "CKWLInterpreter::GetResource" for an unknown attribute name,
// "CRootInterpreter::EnumTopLevels" / "CRootInterpreter::EnumTabs" for a
// hierarchy name other than "DOCPROP" and "DEVPROP".
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "framework/datamgr/layouthandler.h"
#include "framework/description/devicedescription.h"

namespace Qvpf {

// One row of the table of layout keywords: the type id, the level (1 the
// displays and stand-alone menus and trees, 2 containers, 3 single
// controls) and the keyword.
struct LayoutTypeRow {
  int32_t typeId;
  int32_t level;
  const char* keyword;
};
// The 33 rows in their fixed order (row 0 "Root"); enumerations walk them
// in this order.
const std::vector<LayoutTypeRow>& LayoutTypeTable();

class CLayoutHandlerStub : public ILayoutHandler {
 public:
  CLayoutHandlerStub() = default;
  ~CLayoutHandlerStub() override = default;

  bool Initialize(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager) override;
  bool GetResourceDll(std::list<std::u16string>& names) override;
  bool QueryResourceOption(const std::string& kind, std::u16string& name) override;
  bool EnumTopLevels(const std::string& hierarchy, std::list<std::string>& names) override;
  bool EnumTabs(const std::string& hierarchy, std::list<std::string>& names) override;
  bool EnumHierarchy(const std::string& name, std::list<std::string>& names, bool sort) override;
  bool EnumLayout(const std::string& name, std::list<std::string>& names, bool documentOrder) override;
  bool GetResource(const std::string& name, const std::string& attribute, std::u16string& dll, UINT& id) override;
  bool GetFeature(const std::string& name, std::string& feature) override;
  bool GetFeatureList(const std::string& name, std::vector<std::string>& features) override;
  int32_t GetLayoutTypeID(const std::string& name) override;
  std::string GetLayoutAttrID(const std::string& keyword, const std::string& name) override;
  int32_t GetLayoutLevel(const std::string& name) override;

  // The resource reference "...RESDLL.<option>.<id>" resolved over the
  // description's "RESDLL" options: the option's DLL name (set only when
  // it has a "*Name:") and the id (decimal digits only, no overflow, empty
  // gives 0).
  bool ResolveResourceReference(const std::string& value, std::u16string& dll, UINT& id);

 private:
  struct Node {
    NodeHandle handle;
    int32_t parent;  // index into m_nodes, -1 for a top-level definition
    int32_t row;     // index into LayoutTypeTable()
    std::string name;
  };
  struct HierarchyEntry {
    std::string name;
    std::string parent;  // "Root" for the top entries
    int32_t mode;        // 1 DOCPROP, 2 DEVPROP
  };

  void BuildNodes();
  void BuildHierarchy();
  void AddHierarchyEntries(const NodeHandle& entry, const std::string& parent, int32_t mode, int depth);
  void AppendDescendants(const std::string& name, std::list<std::string>& names, std::vector<std::string>& chain);
  bool FindHierarchy(const std::string& hierarchy, NodeHandle& entry);
  // The node of a name; throws "CLayoutHandler::GetInterpreter()" for an
  // unknown one.
  const Node& NodeOf(const std::string& name) const;
  std::vector<NodeHandle> Children(const NodeHandle& node, const char* keyword);
  std::vector<std::string> ChildValues(const NodeHandle& node, const char* keyword);
  // The first value of the keyword on the node, else in the switch case
  // that matches the current options.
  bool FindAttribute(const NodeHandle& node, const char* keyword, std::string& value, int depth);
  bool MatchCase(const NodeHandle& switchNode, NodeHandle& caseNode);
  void CollectAttribute(const NodeHandle& node, const char* keyword, std::vector<std::string>& values, int depth);

  CDeviceDescription_PlugIn* m_description = nullptr;
  IDeviceModelMgr* m_manager = nullptr;
  std::vector<Node> m_nodes;
  std::map<std::string, int32_t> m_nodeMap;
  std::vector<HierarchyEntry> m_hierarchy;
};

}  // namespace Qvpf
