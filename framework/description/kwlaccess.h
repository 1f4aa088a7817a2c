// The convenience layer over the compiled description: turns its result
// codes, text pointers and value arrays into booleans, strings, vectors and
// lists. The constraint engine, the layout access of the user interface
// (which derives from it) and the resource look-ups use it.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "framework/description/devicedescription.h"

namespace Qvpf {

// Reports failures only as false or a count of 0; never throws. Takes no
// lock of its own (every call runs under the description's lock). A null
// node handle stands for the root.
class CKWLAccess {
 public:
  CKWLAccess() = default;
  explicit CKWLAccess(CDeviceDescription_PlugIn* description) : m_description(description) {}
  virtual ~CKWLAccess() = default;

  // One handle per value of the keyword, each from FindNode with that value
  // (index 0 when FindNode fails); the number of values.
  virtual int FindNodes(const NodeHandle* node, const std::string& keyword, std::vector<NodeHandle>& nodes);
  virtual int FindNodesByValues(const NodeHandle* node, const std::string& keyword, std::list<NodeHandle>& nodes);
  virtual bool GetValueStrings(const NodeHandle* node, const std::string& keyword, std::vector<std::string>& values,
                               bool prefix = false);
  virtual bool GetValueStringList(const NodeHandle* node, const std::string& keyword, std::list<std::string>& values,
                                  bool prefix = false);
  // The first of GetValueStrings' values, without the others' copies; false
  // when the keyword has none (or the description cannot be read).
  bool GetFirstValueString(const NodeHandle* node, const std::string& keyword, std::string& value);
  virtual bool FindNode(const NodeHandle* node, const std::string& keyword, const std::string& value,
                        NodeHandle& found);
  virtual bool FindNthNode(const NodeHandle* node, const std::string& keyword, int n, NodeHandle& found);
  virtual bool GetNodeValue(const NodeHandle* node, std::string& value);
  virtual bool GetNthValue(const NodeHandle* node, const std::string& keyword, int n, std::string& value);

  // The wrapped description (not owned), set right after construction.
  void SetDescription(CDeviceDescription_PlugIn* description) { m_description = description; }
  CDeviceDescription_PlugIn* GetDescription() const { return m_description; }

 protected:
  CDeviceDescription_PlugIn* m_description = nullptr;
};

}  // namespace Qvpf
