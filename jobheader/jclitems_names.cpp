// The items that name the job: the secure-print user, the job name, the
// document name as a job attribute and the number in a sequence.
#include <cstdlib>
#include <vector>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/rules/settingsqueries.h"
#include "jobheader/checkstringcode.h"
#include "jobheader/jclitems.h"
#include "jobheader/jobinfo.h"
#include "platform/wstring.h"

namespace Qvpf {
namespace {

constexpr DWORD kJclNameBufferUnits = 261;

// The document name (entry 2) as wide text, made PJL-safe; empty when the
// entry holds no text.
WString JclDocumentName(const CJobInfo* jobInfo) {
  WCHAR buffer[kJclNameBufferUnits] = {};
  if (jobInfo == nullptr || jobInfo->GetEntryType(kDocumentName) != kJobInfoString ||
      !jobInfo->GetStringW(kDocumentName, buffer, kJclNameBufferUnits))
    return WString();
  return SanitizePjlText(WString(buffer));
}

// Bytes of the text in the description's code page, without a terminator.
int JclDescriptionByteLength(IDeviceModelMgr* deviceModel, const WString& text) {
  if (text.empty()) return 0;
  return WideCharToMultiByte(GetFeatureSetCodePage(deviceModel), 0, text.data(), static_cast<int>(text.size()),
                             nullptr, 0, nullptr, nullptr);
}

// The first "*Value:" of an option of "ROMVersion" as a number, 0 when it
// cannot be read.
int JclRomValue(IDeviceModelMgr* deviceModel, const std::string& option) {
  std::vector<std::string> values;
  if (deviceModel->GetOptionAttributeList("ROMVersion", option, "*Value:", values) != S_OK || values.empty())
    return 0;
  return std::atoi(values.front().c_str());
}

}  // namespace

void CJclItem_USERNAME::Make(std::string& out) {
  const JclJobType type = GetJobType();
  if (type != kJobSecure && type != kJobSample && type != kJobPrivateMailBox && type != kJobPublicMailBox) return;
  const std::string user = SanitizePjlText(JobInfo()->GetStringA(kSecureUserId));
  if (user.empty()) return;
  if (Dialect() == kJclDialectCompact)
    WriteJobAttr(out, "ACID", user);
  else
    WritePjlSet(out, "USERNAME", user, true);
}

void CJclItem_JOBNAME::Make(std::string& out) {
  const JclJobType type = GetJobType();
  if (type == kJobNormal || type == kJobFax || type == kJobForm) return;
  uint16_t maximum = 0;
  if (!ReadOptionNumber("PJLInfo", "JOBNAME", "*MaxLength:", maximum) || !SetMaxLength(kLimitJobName, maximum))
    return;

  WString name;
  if (OptionOrEmpty("RetrieveDocType") != "Manual") {
    name = JclDocumentName(JobInfo());
    const std::string deviceType = OptionOrEmpty("pfsst_DeviceType");
    const int bytes = JclDescriptionByteLength(DeviceModel(), name);
    const bool tooLong = bytes > maximum;
    int reason = 0;
    if (deviceType != "Printer" ? IsCapSupported("CapSupport_AUTODOC_OVER_BLANK") && tooLong : tooLong)
      name.clear();
    else if (!CheckText(kLimitJobName, name, reason))
      name.clear();
  } else {
    // A typed name is checked against the description's characters, not
    // against the maximum.
    if (DeviceModel()->GetOptionWide("RetrieveDocName", name) != S_OK) name.clear();
    name = SanitizePjlText(name);
    CCheckStringCode check(DeviceModel(), "PJLInfo", "JOBNAME");
    if (!check.CheckString(name, false)) return;
  }
  if (name.empty()) return;
  if (Dialect() == kJclDialectCompact)
    WriteJobAttrW(out, "ACNA", name);
  else
    WritePjlSetJobNameW(out, name);
}

void CJclItem_ACNA::Make(std::string& out) {
  if (GetJobType() == kJobForm) return;
  WCHAR answer[kJclNameBufferUnits] = {};
  if (JobInfo()->GetPopupTextW(kPopupLast, answer, kJclNameBufferUnits)) {
    WriteJobAttrW(out, "ACNA", SanitizePjlText(WString(answer)));
    return;
  }
  WString name = JclDocumentName(JobInfo());
  uint16_t maximum = 0;
  if (!ReadOptionNumber("PJLInfo", "ACNA", "*MaxLength:", maximum) || !SetMaxLength(kLimitDocumentAttr, maximum))
    return;
  if (OptionOrEmpty("pfsst_DeviceType") == "Printer" && JclDescriptionByteLength(DeviceModel(), name) > maximum)
    return;
  int reason = 0;
  if (CheckText(kLimitDocumentAttr, name, reason)) WriteJobAttrW(out, "ACNA", name);
}

void CJclItem_MDOC::Make(std::string& out) {
  const JclJobType type = GetJobType();
  if (type == kJobFax || type == kJobForm) return;
  std::string rom;
  if (!ReadOption("ROMVersion", rom)) return;
  if (JclRomValue(DeviceModel(), rom) < JclRomValue(DeviceModel(), "Castelmo2c")) return;
  std::string number;
  if (ReadOption("NumberInSequence", number)) WriteJobAttr(out, "MDOC", SanitizePjlText(number));
}

}  // namespace Qvpf
