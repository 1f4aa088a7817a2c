// The interpreter of the displays: tab pages, dialogs, property sheets and
// property pages.
#pragma once

#include "ui/display/layout/kwlinterpreter.h"

namespace Qvpf {

class CDlgInterpreter : public CKWLInterpreter {
 public:
  using CKWLInterpreter::CKWLInterpreter;

  bool Accepts(const CLayoutInfo& node) override {
    const LayoutTypeId type = node.GetTypeRow().typeId;
    return type >= kLayoutTab && type <= kLayoutPropPage;
  }
};

}  // namespace Qvpf
