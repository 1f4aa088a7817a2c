/*
 * Answers the OK button's constraint query from the pop-up's current settings: AccountSpecify
 * picks the entry to test, and only an entry that was read and is empty replaces the base's kind.
 * A setting that cannot be read leaves that kind standing.
 */
#include "platform/wstring.h"
#include "ui/dialogs/accounting/csthandler_enteruserdetailsok.h"

#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/accounting/popupfields.h"

namespace Qvpf {
namespace {

constexpr int32_t kDimout = 8;

}  // namespace

// The base gets an empty entry name, because the entry to test is chosen anew at each query.
CCstHandler_EnterUserDetailsOk::CCstHandler_EnterUserDetailsOk(IDataMgr* dataMgr, std::string button)
    : CCstHandler_EntryOk(dataMgr->GetCstHandler(), dataMgr, std::move(button), ""), m_popupDataMgr(dataMgr) {}

int32_t CCstHandler_EnterUserDetailsOk::GetFeatureConstraintKind(const std::string& feature) {
  const int32_t kind = GetBaseHandler() != nullptr ? CCstHandler_Override::GetFeatureConstraintKind(feature) : 0;
  bool read = false;
  const std::string specify = ReadAccountingOption(m_popupDataMgr, "AccountSpecify", &read);
  if (!read) return kind;
  const char* tested = nullptr;
  if (specify == "JobOwner") {
    const std::string id = ReadAccountingOption(m_popupDataMgr, "SelectAccountingID", &read);
    // "JobOwner" with "AccountID" or "None" keeps the base's kind even when the owner name is
    // empty.
    if (!read || id == "AccountID" || id == "None") return kind;
    tested = "JobOwnerName_Popup";
  } else if (specify == "BillingID") {
    tested = "BillingID_Popup";
  } else {
    return kind;
  }
  WString value;
  if (ReadAccountingText(m_popupDataMgr, tested, value) && value.empty()) return kDimout;
  return kind;
}

}  // namespace Qvpf
