// The base of the three layout interpreters: what every node of the layout
// answers (its children, resources, feature and attributes, evaluated
// through its switch blocks against the current options, and its level).
// The interpreters differ only in the nodes they accept and, for the root,
// in the questions about the whole layout.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "ui/display/layout/kwllayoutaccess.h"
#include "ui/display/layout/layoutinfo.h"

namespace Qvpf {

class IDeviceModelMgr;

class CKWLInterpreter {
 public:
  // Neither is owned; both must outlive the interpreter.
  CKWLInterpreter(CKWLLayoutAccess* access, IDeviceModelMgr* manager) : m_access(access), m_manager(manager) {}
  CKWLInterpreter(const CKWLInterpreter&) = delete;
  CKWLInterpreter& operator=(const CKWLInterpreter&) = delete;

  virtual ~CKWLInterpreter() = default;
  // The values of the node's child entries of level-2 and level-3
  // keywords, grouped by table row or in document order.
  virtual bool EnumChildren(const CLayoutInfo& node, std::list<std::string>& names, bool documentOrder);
  // The node's own first entry of the attribute's keyword ("Resource",
  // "Title", "Name", "SubResource", "FavoriteName"; any other name throws
  // std::invalid_argument) as a resource reference; switch blocks are not
  // consulted. The id is 0 unless the reference resolves.
  virtual bool GetResource(const CLayoutInfo& node, const std::string& attribute, WString& dll, UINT& id);
  // What GetResource answers, and what it gives the caller's texts: the
  // description's own, so the layout handler may keep it.
  struct ResourceAnswer {
    bool found = false;
    bool hasDll = false;  // whether `dll` is given (the reference's option has a name)
    WString dll;
    UINT id = 0;
  };
  ResourceAnswer ResolveResource(const CLayoutInfo& node, const std::string& attribute);
  // Gives the caller's texts what GetResource gives them.
  static bool ApplyResource(const ResourceAnswer& answer, WString& dll, UINT& id);
  // The first "*Feature:" through the switch blocks; false when none.
  virtual bool GetFeature(const CLayoutInfo& node, std::string& feature);
  // What a node's "*Feature:" is found from, read from the description
  // once so that a question asks the manager only for the options its
  // switch blocks name: the node's own value, or its switch blocks with
  // their cases (in the order a look-up by value finds them) and default.
  struct FeatureCase {
    std::string option;
    NodeHandle node;
    bool hasOwn = false;  // the case's own value; without one its switch blocks are asked in full
    std::string own;
  };
  struct FeatureSwitch {
    std::string feature;
    std::vector<FeatureCase> cases;
    bool hasDefault = false;
    FeatureCase byDefault;
  };
  struct FeaturePlan {
    bool hasOwn = false;
    std::string own;
    std::vector<FeatureSwitch> switches;  // only read without an own value
  };
  FeaturePlan PlanFeature(const CLayoutInfo& node);
  // What GetFeature answers for the planned node under the current options.
  bool FeatureFromPlan(const FeaturePlan& plan, std::string& feature);
  // Every feature the node may bind, sorted, without duplicates.
  virtual bool GetFeatureList(const CLayoutInfo& node, std::vector<std::string>& features);
  // The first value of the keyword through the switch blocks; empty when
  // none.
  virtual std::string GetAttributeString(const std::string& keyword, const CLayoutInfo& node);
  virtual bool Accepts(const CLayoutInfo& node);
  // The nodes on the chain from the node through its parents.
  virtual unsigned CountLevel(const CLayoutInfo& node);

  // A reference "...RESDLL.<option>.<id>": the "*Name:" of that option of
  // the pseudo-feature "RESDLL" (set only when it has one) and the id in
  // decimal digits (an empty id is 0). False, with the id untouched, when
  // the text is no reference, the option does not exist or the id is not
  // a number of 32 bits.
  bool ResolveResourceDll(const std::string& value, WString& dll, UINT& id);

 protected:
  // The child entries of the keyword, each once, without empty handles.
  std::vector<NodeHandle> DistinctChildren(const NodeHandle& node, const char* keyword);
  bool FindAttribute(const NodeHandle& node, const std::string& keyword, std::string& value, int depth);
  bool MatchCase(const NodeHandle& switchNode, NodeHandle& caseNode);
  void CollectAttribute(const NodeHandle& node, const std::string& keyword, std::vector<std::string>& values,
                        int depth);

  CKWLLayoutAccess* m_access;
  IDeviceModelMgr* m_manager;
};

}  // namespace Qvpf
