// The constraint rule of the colour-correction lists: they are offered
// only in the expert graphics mode. While "GraphicsMode" is "General" the
// list's feature is hidden whatever the description's constraints say;
// otherwise the sheet's handler answers.
#pragma once

#include <cstdint>
#include <string>

#include "framework/constraint/csthandler_override.h"

namespace Qvpf {

class IDataMgr;

class CCstHandler_GraphicsMode : public CCstHandler_Override {
 public:
  // Neither is owned.
  CCstHandler_GraphicsMode(ICstHandler* base, IDataMgr* dataMgr) : CCstHandler_Override(base), m_dataMgr(dataMgr) {}

  int32_t GetFeatureConstraintKind(const std::string& feature) override;

 private:
  IDataMgr* m_dataMgr;
};

}  // namespace Qvpf
