// A network printer's job table read by SNMP through the printer maker's
// SNMP message library in the spooler's driver folder, the one the language
// monitor uses: the job names column is walked with GET-NEXT requests and
// the state of the row that holds the identifier is read from the state
// column.
#include "host/prnhost/jobtable.h"

#include <string>
#include <vector>

#include "interfaces/qvsnmp.h"
#include "langmon/lmcommunity.h"
#include "langmon/lmnames.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winsock.h"
#include "platform/winspool.h"

namespace prnhost {
namespace {

// The printer maker's job table: column 3 the job's identifier, column 9
// its state (17 printed, 14 completed).
constexpr const char* kJobNameColumn = "1.3.6.1.4.1.32473.8.59.6.1.1.3";
constexpr const char* kJobStateColumn = "1.3.6.1.4.1.32473.8.59.6.1.1.9";
constexpr long long kJobPrinted = 17;
constexpr long long kJobCompleted = 14;
// A table longer than this is not walked further, whatever the agent says.
constexpr int kMaxRows = 1000;
// A check before a send: a printer that does not answer is not waited for
// as long as the monitor waits for its status.
constexpr unsigned kTimeoutMs = 1000;
constexpr unsigned kRetries = 1;
constexpr size_t kMaxIdentifier = 80;
constexpr size_t kMaxSetting = 128;

// A value of the port's transceive object ("IPAddress", "SNMPEnabled").
bool ReadPortValue(const std::u16string& port, const WCHAR* name, BYTE* out, DWORD size, DWORD* got) {
  const std::u16string xcv = u",XcvPort " + port;
  HANDLE handle = nullptr;
  PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
  if (!OpenPrinterW(xcv.c_str(), &handle, &defaults)) return false;
  DWORD status = 0;
  const bool read = XcvDataW(handle, name, nullptr, 0, out, size, got, &status) && status == ERROR_SUCCESS;
  ClosePrinter(handle);
  return read;
}

// A setting of the monitor's key given as printable ASCII text, or empty.
std::string MonitorSetting(const WCHAR* name) {
  WCHAR value[kMaxSetting + 1] = {};
  DWORD size = sizeof(value) - sizeof(WCHAR), type = 0;
  if (RegGetValueW(HKEY_LOCAL_MACHINE, qvlm::kStatusMonitorKey, name, RRF_RT_REG_SZ, &type, value, &size) !=
      ERROR_SUCCESS)
    return {};
  std::string text;
  for (const WCHAR* p = value; *p; ++p) {
    if (*p < 0x20 || *p > 0x7E) return {};
    text += static_cast<char>(*p);
  }
  return text;
}

// The community the monitor's settings name: "SelectCN" holding a leading
// part of "ChangeCN00" names the value that keeps it scrambled; any other
// selection is "public". Empty when the settings do not give one.
std::string SettingsCommunity() {
  const std::string select = MonitorSetting(u"SelectCN");
  if (select.empty()) return {};
  if (std::string("ChangeCN00").compare(0, select.size(), select) != 0) return "public";
  const std::string stored = MonitorSetting(qvplat::FromUtf8(select).c_str());
  const std::string key = MonitorSetting(u"CommunityKey");
  std::vector<char> community(stored.size() + 1, 0);
  if (stored.empty() || !qvlm::UnscrambleCommunity(stored.c_str(), key.c_str(), community.data(), community.size()))
    return {};
  return community.data();
}

// The address in the numeric form the library takes; false when it does
// not resolve.
bool NumericAddress(const std::string& address, std::string* numeric, bool* ipv6) {
  WSADATA data;
  if (WSAStartup(0x0202, &data) != 0) return false;
  ADDRINFOA hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  ADDRINFOA* list = nullptr;
  bool named = false;
  if (getaddrinfo(address.c_str(), nullptr, &hints, &list) == 0 && list) {
    char text[NI_MAXHOST] = {};
    named = getnameinfo(list->ai_addr, static_cast<int>(list->ai_addrlen), text, sizeof(text), nullptr, 0,
                        NI_NUMERICHOST) == 0;
    *numeric = text;
    *ipv6 = list->ai_family == AF_INET6;
  }
  if (list) freeaddrinfo(list);
  WSACleanup();
  return named;
}

struct Library {
  HMODULE module = nullptr;
  QvSnmpGetFn get = nullptr;
  QvSnmpGetFn getNext = nullptr;
  ~Library() {
    if (module) FreeLibrary(module);
  }
  bool Load() {
    WCHAR system[MAX_PATH] = {};
    const UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (!length || length >= MAX_PATH) return false;
    const std::u16string path = std::u16string(system) + u"\\spool\\drivers\\x64\\3\\QVSNMP.DLL";
    module = LoadLibraryW(path.c_str());
    if (!module) return false;
    get = reinterpret_cast<QvSnmpGetFn>(GetProcAddress(module, "qvsnmp_get"));
    getNext = reinterpret_cast<QvSnmpGetFn>(GetProcAddress(module, "qvsnmp_get_next"));
    return get && getNext;
  }
};

// The walk in one request form; kNoAnswer only when the first request met
// silence (another form may be answered).
JobTableAnswer Walk(const Library& library, const QvSnmpTarget& target, const std::string& identifier) {
  const std::string column = kJobNameColumn;
  std::string current = column;
  for (int row = 0; row < kMaxRows; ++row) {
    char text[256] = {};
    QvSnmpAnswer answer{};
    answer.text = text;
    answer.textSize = sizeof(text);
    const int rc = library.getNext(&target, current.c_str(), &answer);
    if (rc != kQvSnmpOk)
      return row == 0 && rc == kQvSnmpNoAnswer ? JobTableAnswer::kNoAnswer : JobTableAnswer::kNotDone;
    const std::string next = answer.objectId;
    // The walk ends where the column does (or where the agent goes nowhere).
    if (next.size() <= column.size() || next.compare(0, column.size(), column) != 0 || next[column.size()] != '.' ||
        next == current)
      break;
    current = next;
    if (answer.type != kQvSnmpText || answer.textLength != identifier.size() || identifier != text) continue;
    QvSnmpAnswer state{};
    const std::string stateId = kJobStateColumn + next.substr(column.size());
    if (library.get(&target, stateId.c_str(), &state) == kQvSnmpOk && state.type == kQvSnmpInteger &&
        (state.integer == kJobPrinted || state.integer == kJobCompleted))
      return JobTableAnswer::kDone;
  }
  return JobTableAnswer::kNotDone;
}

}  // namespace

std::string RecordedJobClientId(const std::u16string& printer, DWORD jobId) {
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.c_str(), &handle, nullptr)) return {};
  PrintPropertyValue value{};
  std::string identifier;
  if (GetJobNamedPropertyValue(handle, jobId, qvlm::kJobClientIdProperty, &value) == ERROR_SUCCESS) {
    if (value.ePropertyType == kPropertyTypeString && value.value.propertyString) {
      for (const WCHAR* p = value.value.propertyString; *p; ++p) {
        if (*p <= 0x20 || *p > 0x7E || *p == u'"' || identifier.size() == kMaxIdentifier) {
          identifier.clear();
          break;
        }
        identifier += static_cast<char>(*p);
      }
    }
    FreePrintPropertyValue(&value);
  }
  ClosePrinter(handle);
  return identifier;
}

JobTableAnswer AskJobTable(const std::u16string& port, const std::string& identifier) {
  if (identifier.empty()) return JobTableAnswer::kNotAsked;
  WCHAR address[256] = {};
  DWORD got = 0, enabled = 1;
  if (!ReadPortValue(port, u"IPAddress", reinterpret_cast<BYTE*>(address), sizeof(address) - sizeof(WCHAR), &got) ||
      !address[0])
    return JobTableAnswer::kNotAsked;
  if (ReadPortValue(port, u"SNMPEnabled", reinterpret_cast<BYTE*>(&enabled), sizeof(enabled), &got) &&
      got == sizeof(enabled) && enabled == 0)
    return JobTableAnswer::kNotAsked;
  Library library;
  if (!library.Load()) return JobTableAnswer::kNotAsked;
  std::string host;
  bool ipv6 = false;
  if (!NumericAddress(qvplat::ToUtf8(address), &host, &ipv6)) return JobTableAnswer::kNoAnswer;

  // The forms the monitor asks in: the settings' community, "public", and
  // SNMPv3 with the monitor's user.
  std::vector<std::string> communities;
  if (const std::string settings = SettingsCommunity(); !settings.empty() && settings != "public")
    communities.push_back(settings);
  communities.push_back("public");
  const std::string user = MonitorSetting(u"SnmpUser");
  const std::string auth = MonitorSetting(u"SnmpAuthPassword");
  const std::string privacy = MonitorSetting(u"SnmpPrivacyPassword");
  QvSnmpTarget target{};
  target.structSize = sizeof(target);
  target.host = host.c_str();
  target.ipv6 = ipv6 ? 1 : 0;
  target.timeoutMs = kTimeoutMs;
  target.retries = kRetries;
  for (const std::string& community : communities) {
    target.mode = kQvSnmpWithCommunity;
    target.community = community.c_str();
    const JobTableAnswer answer = Walk(library, target, identifier);
    if (answer != JobTableAnswer::kNoAnswer) return answer;
  }
  if (user.empty() || auth.empty() || privacy.empty()) return JobTableAnswer::kNoAnswer;
  target.mode = kQvSnmpVersion3;
  target.community = nullptr;
  target.user = user.c_str();
  target.authPassword = auth.c_str();
  target.privacyPassword = privacy.c_str();
  return Walk(library, target, identifier);
}

const char* JobTableAnswerText(JobTableAnswer answer) {
  switch (answer) {
    case JobTableAnswer::kDone:
      return "done";
    case JobTableAnswer::kNotDone:
      return "not done";
    case JobTableAnswer::kNoAnswer:
      return "no answer";
    case JobTableAnswer::kNotAsked:
      break;
  }
  return "not asked";
}

}  // namespace prnhost
