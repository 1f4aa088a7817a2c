// One node of the layout (a display, container or control definition) and
// one entry of the two hierarchies, both owned by the layout handler.
#pragma once

#include <cstdint>
#include <string>

#include "framework/description/devicedescription.h"
#include "ui/display/layout/layouttypetable.h"

namespace Qvpf {

class CLayoutInfo {
 public:
  // `parent` is null for a top-level definition; it must outlive the node.
  CLayoutInfo(const NodeHandle& node, const CLayoutInfo* parent, const LayoutTypeRow& row, LayoutName name)
      : m_node(node), m_parent(parent), m_row(&row), m_name(std::move(name)) {}
  CLayoutInfo(const CLayoutInfo&) = delete;
  CLayoutInfo& operator=(const CLayoutInfo&) = delete;

  virtual ~CLayoutInfo() = default;
  // The table row whose keyword found the definition (type id and level).
  virtual const LayoutTypeRow& GetTypeRow() const { return *m_row; }
  virtual const LayoutName& GetName() const { return m_name; }

  // The description's handle of the definition entry.
  const NodeHandle& GetNode() const { return m_node; }
  const CLayoutInfo* GetParent() const { return m_parent; }

 private:
  NodeHandle m_node;
  const CLayoutInfo* m_parent;
  const LayoutTypeRow* m_row;
  LayoutName m_name;
};

// A display of the "DOCPROP" (mode 1) or "DEVPROP" (mode 2) hierarchy, with
// the display it is nested in ("Root" for the top entries).
struct LayoutHierarchyEntry {
  LayoutName name;
  LayoutName parent;
  int32_t mode = 0;
};

}  // namespace Qvpf
