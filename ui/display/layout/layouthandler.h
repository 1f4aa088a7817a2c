// The layout handler: reads the description's layout section once into a
// map from node name to node and the list of the two hierarchies, and
// answers the user interface's questions about them (through the data
// manager, which forwards operations 2 to 13 unchanged). Every operation on
// a named node chooses the interpreter that accepts the node; the
// exceptions carry the texts the user interface expects:
// "CLayoutHandler::GetInterpreter()" for a name that is no node,
// "CLayoutHandler::GetLayoutTypeID()" for one asked its type, and those of
// the interpreters.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/datamgr/layouthandler.h"
#include "framework/util/critsec.h"
#include "platform/wstring.h"
#include "ui/display/layout/ctrlinterpreter.h"
#include "ui/display/layout/dlginterpreter.h"
#include "ui/display/layout/kwllayoutaccess.h"
#include "ui/display/layout/layoutinfo.h"
#include "ui/display/layout/rootinterpreter.h"

namespace Qvpf {

class CLayoutHandler : public ILayoutHandler {
 public:
  CLayoutHandler() = default;
  ~CLayoutHandler() override;

  // Reads the layout section; a null description gives an empty layout.
  // The switch blocks read the current options through the manager (not
  // owned; it and the description must outlive the handler).
  bool Initialize(CDeviceDescription_PlugIn* description, IDeviceModelMgr* manager) override;
  bool GetResourceDll(std::list<WString>& names) override;
  bool QueryResourceOption(const std::string& kind, WString& name) override;
  bool EnumTopLevels(const std::string& hierarchy, std::list<std::string>& names) override;
  bool EnumTabs(const std::string& hierarchy, std::list<std::string>& names) override;
  bool EnumHierarchy(const std::string& name, std::list<std::string>& names, bool sort) override;
  bool EnumLayout(const std::string& name, std::list<std::string>& names, bool documentOrder) override;
  bool GetResource(const std::string& name, const std::string& attribute, WString& dll, UINT& id) override;
  bool GetFeature(const std::string& name, std::string& feature) override;
  bool GetFeatureList(const std::string& name, std::vector<std::string>& features) override;
  int32_t GetLayoutTypeID(const std::string& name) override;
  std::string GetLayoutAttrID(const std::string& keyword, const std::string& name) override;
  int32_t GetLayoutLevel(const std::string& name) override;
  // The hierarchy entries below the name, in pre-order ("Root": all).
  virtual bool EnumDescendants(const std::string& name, std::list<std::string>& names);

  // The interpreter that serves the named node; throws for a name that is
  // no node.
  CKWLInterpreter& GetInterpreter(const std::string& name);
  // For tests and the host tool: the interpreter of the layout's root.
  CRootInterpreter* GetRootInterpreter() { return m_root.get(); }
  const std::vector<LayoutHierarchyEntry>& GetHierarchy() const { return m_hierarchy; }

 private:
  // Each name's node and, once asked, what its feature is found from
  // (published once and never changed until the next Initialize, so that
  // a question needs no lock; made under m_resourceLock).
  struct NamedNode {
    explicit NamedNode(const CLayoutInfo* n) : node(n) {}
    const CLayoutInfo* node;
    mutable std::atomic<const CKWLInterpreter::FeaturePlan*> featurePlan{nullptr};
  };
  const NamedNode& NamedNodeOf(const std::string& name, const char* error) const;
  const CLayoutInfo& NodeOf(const std::string& name, const char* error) const {
    return *NamedNodeOf(name, error).node;
  }
  CKWLInterpreter& InterpreterOf(const CLayoutInfo& node);
  void BuildNodeMap();
  void BuildHierarchy();
  void AddHierarchyEntries(const NodeHandle& entry, const std::string& parent, int32_t mode, int depth);
  void AppendDescendants(const std::string& name, std::list<std::string>& names, std::vector<std::string>& chain,
                         size_t& budget);

  std::unique_ptr<CKWLLayoutAccess> m_access;
  std::unique_ptr<CRootInterpreter> m_root;
  std::unique_ptr<CDlgInterpreter> m_dialogs;
  std::unique_ptr<CCtrlInterpreter> m_controls;
  // Every node found, in the order found. A later definition of a name is
  // not reachable by name but stays alive: the controls found under it
  // name it as their parent.
  std::vector<std::unique_ptr<CLayoutInfo>> m_nodes;
  // Each name's node (the first found of that name).
  std::unordered_map<LayoutName, NamedNode> m_nodeMap;
  std::vector<LayoutHierarchyEntry> m_hierarchy;
  // The nodes' resource references as resolved: the description's own
  // (switch blocks are not consulted), asked again for every control a
  // page makes. Dropped with the nodes at each Initialize.
  CCriticalSection2 m_resourceLock;
  std::map<std::pair<const CLayoutInfo*, std::string>, CKWLInterpreter::ResourceAnswer> m_resources;
  // The feature plans the names point to; under the same lock, dropped at
  // each Initialize.
  std::vector<std::unique_ptr<CKWLInterpreter::FeaturePlan>> m_featurePlans;
};

}  // namespace Qvpf
