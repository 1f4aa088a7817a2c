// The billing-account item with the account tests, the banner sheet, the
// job-completion mail request and the fax attributes.
#include <initializer_list>
#include <string_view>
#include <utility>

#include "jobheader/jclitems.h"
#include "jobheader/jobinfo.h"

namespace Qvpf {
namespace {

// A field of the account record up to its terminator (the record may come
// from another process, so the field's end bounds it).
std::u16string AccountFieldText(const char16_t* field, size_t units) {
  size_t length = 0;
  while (length < units && field[length] != u'\0') ++length;
  return std::u16string(field, length);
}

// A pop-up answer of at most 64 characters, when the block releases it.
bool ShortPopupAnswer(const CJobInfo* jobInfo, int index, std::u16string& answer) {
  WCHAR buffer[65] = {};
  if (jobInfo->GetEntrySize(index) > 130 || !jobInfo->GetPopupTextW(index, buffer, 65)) return false;
  answer = SanitizePjlText(std::u16string(buffer));
  return true;
}

bool IsPlainFaxLine(std::string_view line) {
  if (line.substr(0, 5) != "@PJL ") return false;
  for (char c : line) {
    const auto unit = static_cast<unsigned char>(c);
    if (unit < 0x20 || unit == 0x7F) return false;
  }
  return true;
}

}  // namespace

bool IsAccountingSystemOn(const CJclItem& item) {
  std::string option;
  return item.ReadOption("AccountingSystem", option) && option != "None";
}

bool IsBillingIdSelected(const CJclItem& item) {
  if (item.OptionOrEmpty("AccountingSystem") == "UseTool") return false;
  std::string selection;
  return item.ReadOption("AccountIDSelection", selection) && (selection == "BillingID" || selection == "UseAll");
}

bool IsAccountPopupOn(const CJclItem& item) {
  JobAccountRecord record;
  return item.JobInfo()->IsSet(kAccountRecord) && item.JobInfo()->GetAccountRecord(record) &&
         (record.flags & kAccountPopup) != 0;
}

void CJclItem_ACID::Make(std::string& out) {
  if (!IsAccountingSystemOn(*this) || !IsCapSupported("CapSupport_ZRN") || !IsBillingIdSelected(*this)) return;
  const JclJobType type = GetJobType();
  if (type == kJobFax || type == kJobForm || !IsCapSupported("CapSupport_ZRN_CHARGE")) return;

  JobAccountRecord record = {};
  if (JobInfo()->IsSet(kAccountRecord)) JobInfo()->GetAccountRecord(record);
  const bool popup = IsAccountPopupOn(*this);
  const std::u16string billingId =
      SanitizePjlText(AccountFieldText(popup ? record.popupBillingId : record.billingId, 33));
  const std::u16string billingPassword =
      SanitizePjlText(AccountFieldText(popup ? record.popupBillingPassword : record.billingPassword, 17));

  std::u16string answer;
  if (ShortPopupAnswer(JobInfo(), 29, answer))
    WriteJobAttrW(out, "ACID", answer);
  else if (!billingId.empty())
    WriteJobAttrW(out, "ACID", billingId);

  if (ShortPopupAnswer(JobInfo(), 30, answer))
    WriteJobAttrW(out, "ACEP", answer);
  else if (!billingId.empty())
    WriteJobAttrW(out, "ACEP", billingPassword);
}

void CJclItem_BANR::Make(std::string& out) {
  std::string option;
  if (!IsCapSupported("CapSupport_BANNERPRINT") || !ReadOption("BannerSheet", option)) return;
  switch (GetJobType()) {
    case kJobSecure:
    case kJobDelayed:
    case kJobSaveToMailBox:
    case kJobPrivateMailBox:
    case kJobPublicMailBox:
      WriteJobAttr(out, "BANR", "OFF");
      return;
    case kJobNormal:
    case kJobSample:
      if (option == "Printer") WriteJobAttr(out, "BANR", "DEVICE");
      if (option == "StartPage") WriteJobAttr(out, "BANR", "START");
      if (option == "None") WriteJobAttr(out, "BANR", "OFF");
      return;
    default:
      return;
  }
}

void CJclItem_JCRQ::Make(std::string& out) {
  const std::string address = SanitizePjlText(JobInfo()->GetStringA(kMailAddress));
  if (!address.empty()) WriteJobAttr(out, "JCRQ", address);
}

void CJclItem_Fax::Make(std::string& out) {
  if (GetJobType() != kJobFax) return;
  using FaxChoices = std::initializer_list<std::pair<const char*, const char*>>;
  // One feature's options and the attribute value each writes.
  const auto writeChoice = [&](const char* feature, const char* code, FaxChoices choices) {
    std::string option;
    if (!ReadOption(feature, option)) return;
    for (const auto& [name, value] : choices)
      if (option == name) WriteJobAttr(out, code, value);
  };
  std::string resolution;
  if (ReadOption("FaxResolution", resolution)) {
    static const char* const kFaxResolutions[][3] = {{"Standard", "200", "NORMAL"},
                                                     {"Fine", "200", "FINE"},
                                                     {"Superfine400dpi", "400", "SUPERFINE"},
                                                     {"Superfine600dpi", "600", "ULTRAFINE"}};
    for (const auto& row : kFaxResolutions) {
      if (resolution != row[0]) continue;
      WritePjlSet(out, "RESOLUTION", row[1], false);
      WriteJobAttr(out, "FARE", row[2]);
    }
  }
  writeChoice("FaxPrintReport", "TRRE", {{"Always", "ON"}, {"OnError", "ONERROR"}, {"NoReport", "OFF"}});
  writeChoice("FaxSendMarker", "TXHE", {{"On", "ON"}, {"Off", "OFF"}});
  writeChoice("FaxCoverPage", "FCSS", {{"None", "OFF"}, {"Attach", "ON"}, {"UsePrinterSettings", "DEVICE"}});
  if (OptionOrEmpty("FaxCoverPage") != "None") {
    std::string sender;
    if (ReadOption("Sender", sender)) {
      if (sender == "EnterSenderName") {
        WriteJobAttr(out, "FCSH", "DRIVER");
        std::string name;
        if (ReadOption("SenderName", name)) WriteJobAttr(out, "FCHN", SanitizePjlText(name));
      } else if (sender == "UsePrinterSettings") {
        WriteJobAttr(out, "FCSH", "DEVICE");
      }
    }
  }

  // The helper's lines: each line ended by a line feed (a CR before it is
  // part of the line end) goes out raw when it is a plain PJL line.
  const std::string lines = JobInfo()->GetStringA(kFaxLines);
  size_t start = 0;
  for (size_t end = lines.find('\n'); end != std::string::npos; start = end + 1, end = lines.find('\n', start)) {
    std::string_view line(lines.data() + start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (IsPlainFaxLine(line)) WriteRawLine(out, std::string(line));
  }
}

}  // namespace Qvpf
