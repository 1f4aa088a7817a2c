/*
 * Puts one fixed override on top of the base handler's constraint answer.
 */
#include "ui/tabs/graphics/csthandler_graphicsmode.h"

#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {
namespace {

constexpr int32_t kConstraintHide = 9;

}  // namespace

int32_t CCstHandler_GraphicsMode::GetFeatureConstraintKind(const std::string& feature) {
  const int32_t kind = CCstHandler_Override::GetFeatureConstraintKind(feature);
  // The base handler is asked first even though kConstraintHide replaces its answer in General
  // mode.
  if (HasCurrentOption(m_dataMgr, "GraphicsMode", "General")) return kConstraintHide;
  return kind;
}

}  // namespace Qvpf
