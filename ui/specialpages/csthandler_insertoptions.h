// The rule of the insert options combo and the page-list edits: while
// several inserts or exceptions of list 0 are edited at once they share no
// place in the document, so both are dimmed (kind 8); otherwise the sheet's
// handler answers.
#pragma once

#include <string>

#include "framework/constraint/csthandler_override.h"

namespace Qvpf {

class IDataMgr;

class CCstHandler_InsertOptions : public CCstHandler_Override {
 public:
  // Over the data manager's own handler; neither is owned.
  explicit CCstHandler_InsertOptions(IDataMgr* dataMgr);

  int32_t GetFeatureConstraintKind(const std::string& feature) override;
};

}  // namespace Qvpf
