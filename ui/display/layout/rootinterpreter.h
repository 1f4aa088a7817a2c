// The interpreter of the layout's root: the questions about the whole
// layout (its resource DLLs, the default string and layout DLLs, the
// displays and tabs of a hierarchy).
#pragma once

#include <list>
#include <string>

#include "platform/wstring.h"
#include "ui/display/layout/kwlinterpreter.h"

namespace Qvpf {

class CRootInterpreter : public CKWLInterpreter {
 public:
  using CKWLInterpreter::CKWLInterpreter;

  bool Accepts(const CLayoutInfo& node) override;
  // The "*Name:" of every option of the pseudo-feature "RESDLL", sorted,
  // without duplicates; false without "RESDLL".
  virtual bool GetResourceDll(std::list<WString>& names);
  // "String" or "Layout": the DLL list of "*DefaultStringDLL:" or
  // "*DefaultLayoutDLL:".
  virtual bool IsOption(const std::string& kind, WString& name);
  // "DOCPROP" or "DEVPROP" (any other name throws std::invalid_argument):
  // every display nested in the hierarchy, sorted, without duplicates;
  // false when the description lacks the hierarchy.
  virtual bool EnumTopLevels(const std::string& hierarchy, std::list<std::string>& names);
  // The same names: the "*Tab:" entries directly in the hierarchy, in
  // document order.
  virtual bool EnumTabs(const std::string& hierarchy, std::list<std::string>& names);

 private:
  bool FindHierarchy(const std::string& hierarchy, NodeHandle& entry);
};

}  // namespace Qvpf
