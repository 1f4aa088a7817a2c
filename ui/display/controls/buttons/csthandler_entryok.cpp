#include "platform/wstring.h"
#include "ui/display/controls/buttons/csthandler_entryok.h"

#include <utility>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

CCstHandler_EntryOk::CCstHandler_EntryOk(ICstHandler* base, IDataMgr* dataMgr, std::string button, std::string entry)
    : CCstHandler_Override(base), m_dataMgr(dataMgr), m_button(std::move(button)), m_entry(std::move(entry)) {}

int32_t CCstHandler_EntryOk::GetFeatureConstraintKind(const std::string& feature) {
  if (feature == m_button) {
    // An entry that cannot be read is as empty as an empty one.
    WString text;
    if (FAILED(m_dataMgr->GetOptionWide(m_entry, text))) text.clear();
    if (text.empty()) return kCstDimout;
  }
  return CCstHandler_Override::GetFeatureConstraintKind(feature);
}

}  // namespace Qvpf
