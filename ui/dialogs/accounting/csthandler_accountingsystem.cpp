/*
 * Adds one hidden option to those the wrapped handler collects.
 */
#include "ui/dialogs/accounting/csthandler_accountingsystem.h"

#include "framework/constraint/cstrecords.h"

namespace Qvpf {
namespace {

constexpr int32_t kHide = 9;

}  // namespace

bool CCstHandler_AccountingSystem::CollectConstrainedOptions(const void* reserved, int32_t reservedValue,
                                                             const std::string& feature, CCstOptionsInfo& options) {
  const bool result = CCstHandler_Override::CollectConstrainedOptions(reserved, reservedValue, feature, options);
  // Added whatever the base returned, and without changing that result: a false can still come
  // with "UseTool" in the list.
  if (!m_toolAvailable) options.AddOption("UseTool", kHide, "");
  return result;
}

}  // namespace Qvpf
