// The interpreter of the controls: menus and trees (wherever they are
// defined) and every node below the displays.
#pragma once

#include "ui/display/layout/kwlinterpreter.h"

namespace Qvpf {

class CCtrlInterpreter : public CKWLInterpreter {
 public:
  using CKWLInterpreter::CKWLInterpreter;

  bool Accepts(const CLayoutInfo& node) override {
    const LayoutTypeRow& row = node.GetTypeRow();
    return row.typeId == kLayoutMenu || row.typeId == kLayoutTree || row.level > 1;
  }
};

}  // namespace Qvpf
