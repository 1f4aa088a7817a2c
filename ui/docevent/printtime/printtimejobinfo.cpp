// STARTDOCPOST: the job-information block filled for the job header and the
// document monitor, with where the job's output goes.
#include <cstring>
#include <string>

#include "framework/rules/finishingrules.h"
#include "framework/util/spoolerinfo.h"
#include "framework/util/strutil.h"
#include "platform/textcut.h"
#include "platform/winspool.h"
#include "ui/docevent/core/docevent.h"
#include "ui/docevent/core/doceventobject.h"
#include "ui/docevent/printtime/printtimefacade.h"

namespace Qvpf {
namespace {

// The string that stands between the mailbox's name and its number.
constexpr UINT kMailboxNumberJoinString = 26100;

// Entry 11's text cut so that its ANSI form fits the slot; a character is
// never split.
bool PutDestination(CJobInfo& jobInfo, WString text) {
  // Tries the whole text first and drops one character per failed attempt, until the slot accepts
  // it.
  while (!jobInfo.SetStringW(kDestinationName, text)) {
    // Ends the loop when even the empty text is refused, and keeps size() - 1 from wrapping below.
    if (text.empty()) return false;
    text.resize(qvplat::WholeCharacterCut(text, text.size() - 1));
  }
  return true;
}

// Every "(&x)" group, then every '&'.
WString WithoutAccelerators(const WString& label) {
  WString text = StripAccelerator(label);
  WString plain;
  // Removes doubled signs as well: "R&&D" becomes "RD".
  for (WCHAR c : text)
    if (c != WCH('&')) plain.push_back(c);
  return plain;
}

}  // namespace

// The order matters: the tool flag, destination and job number are set before Fill, while the
// accepted account details are copied in after it, so that they stand over whatever Fill leaves in
// the record.
void CDocEvent::FillJobInfo(DWORD jobId) {
  JobAccountRecord record{};
  if (accountingAccepted_ && jobInfo_.GetAccountRecord(record)) {
    record.flags |= kAccountFromTool;
    jobInfo_.SetBytes(kAccountRecord, &record, sizeof(record));
  }
  FillOutputDestination();
  jobInfo_.SetDword(kJobId, jobId);
  jobInfo_.Fill(printer_);
  if (accountingAccepted_ && jobInfo_.GetAccountRecord(record)) {
    // The copies below take their length from the record's fields, so a smaller source field would
    // be read past its end.
    static_assert(sizeof(record.ownerName) == sizeof(userDetails_.userId));
    static_assert(sizeof(record.accountId) == sizeof(userDetails_.accountId));
    static_assert(sizeof(record.ownerPassword) == sizeof(userDetails_.password));
    std::memcpy(record.ownerName, userDetails_.userId, sizeof(record.ownerName));
    std::memcpy(record.accountId, userDetails_.accountId, sizeof(record.accountId));
    std::memcpy(record.ownerPassword, userDetails_.password, sizeof(record.ownerPassword));
    // The tool's details replace the account, so no billing identifier or password may remain
    // beside them.
    std::memset(record.billingId, 0, sizeof(record.billingId));
    std::memset(record.billingPassword, 0, sizeof(record.billingPassword));
    jobInfo_.SetBytes(kAccountRecord, &record, sizeof(record));
  }
}

// Picks the text by job type: mailbox name and number, form name, or the display name of the
// output option. Settings that cannot be read leave their part empty, and the entry is written all
// the same.
bool CDocEvent::FillOutputDestination() {
  const std::string jobType = jobInfo_.GetStringA(kJobTypeName);
  WString text;
  if (jobType == "SaveToMailBox") {
    std::string number;
    if (FAILED(model_.GetOptionString("MailboxNumber", number))) number.clear();
    WString name;
    // With the name "Box", a joining string " - " and the number "7" the text is "Box - 7".
    // Without a display name only the number remains; without the joining string the number
    // follows the name directly.
    if (model_.GetFeatureDisplayNameString("MailboxNumber", name)) {
      text = WithoutAccelerators(name);
      CPrintTimeFacade facade(description_, model_);
      WString join;
      const WString module = facade.StringModule();
      if (!module.empty() && facade.DataMgr()->LoadResourceString(module, kMailboxNumberJoinString, join))
        text += join;
    }
    text += Utf8ToWide(number);
  } else if (jobType == "Form") {
    std::string form;
    if (SUCCEEDED(model_.GetOptionString("FormName", form))) text = Utf8ToWide(form);
  } else {
    const char* feature = "OutputMethod";
    if (kind_ == kDocEventDriverUnidrv) {
      // Has to run before "OutputBin" is read, because it may set the bin from the user's own
      // output method.
      if (OptionIsTrue("MailboxTray")) ApplyUserMailboxMethod();
      feature = "OutputBin";
    }
    std::string option;
    if (FAILED(model_.GetOptionString(feature, option)) ||
        !model_.GetOptionDisplayNameString(feature, option, text))
      text.clear();
  }
  return PutDestination(jobInfo_, text);
}

bool CDocEvent::ApplyUserMailboxMethod() {
  PrinterInfoBuffer info;
  info.printer = printer_;
  // Level 9 holds the user's own default DEVMODE for the printer, and its pointer may be null.
  info.level = 9;
  if (!LoadPrinterInfo(info)) return false;
  bool applied = false;
  const DEVMODEW* devmode = reinterpret_cast<const PRINTER_INFO_9W*>(info.buffer.get())->pDevMode;
  const char* method = nullptr;
  if (devmode != nullptr &&
      SUCCEEDED(model_.GetOptionFromDevmode(devmode, static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra,
                                            "OutputMethod", &method)) &&
      method != nullptr) {
    const std::string option = method;
    jobInfo_.SetStringW(kOutputMethod, Utf8ToWide(option));
    SetMailboxOutputBin(&model_, option);
    applied = true;
  }
  // The DEVMODE belongs to this buffer, so it is freed only after the option has been used, and
  // also when nothing was applied.
  FreeInfoBuffer(info);
  return applied;
}

}  // namespace Qvpf
