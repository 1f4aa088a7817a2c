// The SNMP client of Standard TCP/IP ports.
#include "langmon/lmsnmp.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interfaces/qvsnmp.h"
#include "langmon/lmnames.h"
#include "langmon/lmutil.h"
#include "platform/winsock.h"

namespace qvlm {
namespace {

constexpr const char* kSelectCommunityPrefix = "ChangeCN00";
constexpr DWORD kMaxCommunityValueBytes = 256;

// A string of the monitor's key (at most `limit` bytes with its terminator);
// false when missing, not a string or longer.
bool ReadMonitorString(const WCHAR* name, WString& value, DWORD limit) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStatusMonitorKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  WCHAR buffer[kMaxCommunityValueBytes / 2 + 1] = {};
  // Two bytes of the buffer are held back so that a zero can follow a value stored without one. A
  // value longer than the limit makes the query fail, so it is refused and not cut.
  DWORD size = std::min<DWORD>(limit, sizeof(buffer) - 2), type = 0;
  const LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return false;
  buffer[std::min<DWORD>(size / 2, kMaxCommunityValueBytes / 2)] = 0;
  value = buffer;
  return true;
}

// A setting given as plain ASCII text, copied into `out`; false otherwise.
bool ReadAsciiSetting(const WCHAR* name, char* out, size_t outSize) {
  WString value;
  out[0] = 0;
  // An empty text, or one that leaves no room for the terminator, is refused rather than cut; out
  // then stays an empty string.
  if (!ReadMonitorString(name, value, kMaxCommunityValueBytes) || value.empty() || value.size() >= outSize)
    return false;
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] < 0x20 || value[i] > 0x7E) {
      out[0] = 0;
      return false;
    }
    out[i] = static_cast<char>(value[i]);
  }
  out[value.size()] = 0;
  return true;
}

void Copy(char* out, size_t size, const char* text) {
  if (!out || !size) return;
  const size_t n = text ? std::min(size - 1, std::strlen(text)) : 0;
  if (n) std::memcpy(out, text, n);
  out[n] = 0;
}

// The target only borrows the client's strings, so it is built for each attempt and must not
// outlive the client.
QvSnmpTarget TargetOf(const SnmpClient* client, bool version3) {
  QvSnmpTarget target{};
  target.structSize = sizeof(target);
  target.host = client->host;
  target.ipv6 = client->ipv6 ? 1 : 0;
  target.mode = version3 ? kQvSnmpVersion3 : kQvSnmpWithCommunity;
  target.community = client->community;
  target.user = client->user;
  target.authPassword = client->authPassword;
  target.privacyPassword = client->privacyPassword;
  target.timeoutMs = kSnmpTimeoutMs;
  target.retries = kSnmpRetries;
  return target;
}

// One request with the version choice: the first attempt takes the form
// the mode names (the community unless it is 2), the retry the other one.
// SNMPv3 is tried only with credentials set.
template <class Request>
int WithVersionChoice(SnmpClient* client, Request&& request) {
  std::atomic<int>& mode = SnmpMode();
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool version3 = false;
    if (attempt == 0) {
      if (mode.load() == kQvSnmpVersion3 && client->haveVersion3) {
        version3 = true;
      } else {
        // Only the starting value -1 is replaced. A mode of SNMPv3 set by another client stays
        // when this one lacks credentials and uses the community.
        int none = -1;
        mode.compare_exchange_strong(none, kQvSnmpWithCommunity);
      }
    } else {
      // The mode is switched before the retry is sent and stays switched. From -1 with
      // credentials, a silent community request sets SNMPv3 for the retry, and the next request
      // begins with SNMPv3; if that is silent, the mode goes back to the community.
      if (mode.load() != kQvSnmpWithCommunity || !client->haveVersion3) {
        // Without SNMPv3 credentials the retry is not made: the community
        // form has had its own time-out and retry in the library.
        if (!client->haveVersion3) return 0;
        mode.store(kQvSnmpWithCommunity);
      } else {
        mode.store(kQvSnmpVersion3);
        version3 = true;
      }
    }
    const QvSnmpTarget target = TargetOf(client, version3);
    const int rc = request(target);
    if (rc == kQvSnmpOk) return 1;
    // An agent that answered (an error status or a missing object) has
    // taken the form; only silence is worth the other one.
    if (rc != kQvSnmpNoAnswer) return 0;
  }
  return 0;
}

// Numeric comparison of two object identifier texts: <0, 0, >0.
int CompareObjectIds(const char* a, const char* b) {
  // Parts are compared as numbers: "1.3.10" comes after "1.3.9", although as text it would come
  // before. Where one ends first, the shorter is smaller.
  for (;;) {
    if (!*a || !*b) return (*a ? 1 : 0) - (*b ? 1 : 0);
    char* endA = nullptr;
    char* endB = nullptr;
    const unsigned long x = std::strtoul(a, &endA, 10);
    const unsigned long y = std::strtoul(b, &endB, 10);
    if (x != y) return x < y ? -1 : 1;
    // No digits were read, so a or b would not move on; the comparison ends as equal instead of
    // looping for ever.
    if (endA == a || endB == b) return 0;
    a = *endA == '.' ? endA + 1 : endA;
    b = *endB == '.' ? endB + 1 : endB;
  }
}

bool UnderObject(const char* id, const char* root) {
  const size_t n = std::strlen(root);
  return std::strncmp(id, root, n) == 0 && id[n] == '.';
}

}  // namespace

// One mode for the whole process, so what one client learns is used by the others. It starts at
// -1, with no form chosen yet.
std::atomic<int>& SnmpMode() {
  static std::atomic<int> mode{-1};
  return mode;
}

// Returns a heap string that the caller frees, or null when a value is missing or malformed;
// CreateSnmpClient takes "public" for null.
char* ReadSnmpCommunity() {
  WString select;
  if (!ReadMonitorString(WSTR("SelectCN"), select, kMaxCommunityValueBytes)) return nullptr;
  const std::string prefix = kSelectCommunityPrefix;
  // SelectCN holds the name of another value. If it is the prefix or a leading part of it, such as
  // "ChangeCN", the community is "public"; "ChangeCN01" differs in the last character and is read
  // as a value name.
  bool leading = select.size() <= prefix.size();
  for (size_t i = 0; leading && i < select.size(); ++i) leading = select[i] == static_cast<WCHAR>(prefix[i]);
  if (!leading) return HeapCopyString("public");
  WString stored;
  if (select.empty() || !ReadMonitorString(select.c_str(), stored, kMaxCommunityValueBytes)) return nullptr;
  // The scrambled bytes are stored one a character.
  char bytes[kMaxCommunityValueBytes / 2 + 1] = {};
  for (size_t i = 0; i < stored.size() && i < sizeof(bytes) - 1; ++i) {
    if (stored[i] == 0 || stored[i] > 0xFF) return nullptr;
    bytes[i] = static_cast<char>(stored[i]);
  }
  char key[kCommunityKeyLength + 1] = {};
  WString keyText;
  if (!ReadMonitorString(WSTR("CommunityKey"), keyText, kMaxCommunityValueBytes) || keyText.size() != kCommunityKeyLength)
    return nullptr;
  for (size_t i = 0; i < kCommunityKeyLength; ++i) key[i] = keyText[i] < 0x80 ? static_cast<char>(keyText[i]) : 0;
  char community[sizeof(bytes)] = {};
  if (!UnscrambleCommunity(bytes, key, community, sizeof(community))) return nullptr;
  return HeapCopyString(community);
}

// Every failure after the allocation goes through FreeSnmpClient, which works on a half-filled
// client because the memory starts out cleared.
SnmpClient* CreateSnmpClient(const char* address, const char* community) {
  if (!address || !*address || std::strlen(address) >= sizeof(SnmpClient::host)) return nullptr;
  auto* client = static_cast<SnmpClient*>(HeapAllocCleared(sizeof(SnmpClient)));
  if (!client) return nullptr;
  client->haveVersion3 = ReadAsciiSetting(WSTR("SnmpUser"), client->user, sizeof(client->user)) &&
                         ReadAsciiSetting(WSTR("SnmpAuthPassword"), client->authPassword, sizeof(client->authPassword)) &&
                         ReadAsciiSetting(WSTR("SnmpPrivacyPassword"), client->privacyPassword,
                                          sizeof(client->privacyPassword));
  WCHAR system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length && length < MAX_PATH) {
    // The full path loads the library from the driver folder without a search along the path.
    const WString path = WString(system) + WSTR("\\spool\\drivers\\x64\\3\\") + kSnmpLibraryName;
    client->library = LoadLibraryW(path.c_str());
  }
  if (client->library) {
    client->get = reinterpret_cast<decltype(client->get)>(GetProcAddress(client->library, "qvsnmp_get"));
    client->getNext = reinterpret_cast<decltype(client->getNext)>(GetProcAddress(client->library, "qvsnmp_get_next"));
  }
  if (!client->get || !client->getNext) {
    FreeSnmpClient(client);
    return nullptr;
  }
  // The address in numeric form.
  WSADATA data;
  // Winsock must be started before the address is resolved. Each path after it succeeds calls
  // WSACleanup once.
  if (WSAStartup(0x0202, &data) != 0) {
    FreeSnmpClient(client);
    return nullptr;
  }
  ADDRINFOA hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  ADDRINFOA* list = nullptr;
  if (getaddrinfo(address, nullptr, &hints, &list) != 0 || !list) {
    WSACleanup();
    FreeSnmpClient(client);
    return nullptr;
  }
  char numeric[NI_MAXHOST] = {};
  // The first address found is kept as digits, so later requests go to host without another name
  // lookup. The family is read before the list is freed.
  const bool named = getnameinfo(list->ai_addr, static_cast<int>(list->ai_addrlen), numeric, sizeof(numeric), nullptr,
                                 0, NI_NUMERICHOST) == 0;
  client->ipv6 = list->ai_family == AF_INET6;
  freeaddrinfo(list);
  WSACleanup();
  if (!named) {
    FreeSnmpClient(client);
    return nullptr;
  }
  Copy(client->host, sizeof(client->host), numeric);
  Copy(client->community, sizeof(client->community), community && *community ? community : "public");
  return client;
}

void FreeSnmpClient(SnmpClient* client) {
  if (!client) return;
  // The results and the library are released first, since clearing the bytes also erases the
  // pointers to them. The volatile pointer keeps the compiler from dropping writes to memory about
  // to be freed.
  SnmpClearResults(client);
  if (client->library) FreeLibrary(client->library);
  // The passwords leave no copy behind.
  volatile char* bytes = reinterpret_cast<volatile char*>(client);
  for (size_t i = 0; i < sizeof(*client); ++i) bytes[i] = 0;
  HeapFreeIfAny(client);
}

int SnmpGet(SnmpClient* client, char* out, size_t outSize, const char* objectId) {
  if (!client || !out || !outSize || !objectId) return 0;
  std::memset(out, 0, outSize);
  return WithVersionChoice(client, [&](const QvSnmpTarget& target) {
    QvSnmpAnswer answer{};
    answer.text = out;
    answer.textSize = outSize;
    const int rc = client->get(&target, objectId, &answer);
    // A value of another type is reported as kQvSnmpError, not as silence, so WithVersionChoice
    // does not try the other form.
    if (rc == kQvSnmpOk && answer.type != kQvSnmpText) {
      std::memset(out, 0, outSize);
      return kQvSnmpError;
    }
    return rc;
  });
}

int SnmpGet(SnmpClient* client, LONG* out, const char* objectId) {
  if (!client || !out || !objectId) return 0;
  return WithVersionChoice(client, [&](const QvSnmpTarget& target) {
    QvSnmpAnswer answer{};
    const int rc = client->get(&target, objectId, &answer);
    if (rc != kQvSnmpOk) return rc;
    // The caller's number is written only for a numeric answer and keeps its value on failure.
    if (answer.type != kQvSnmpInteger && answer.type != kQvSnmpUnsigned) return kQvSnmpError;
    *out = static_cast<LONG>(answer.integer);
    return kQvSnmpOk;
  });
}

int SnmpGetNext(SnmpClient* client, const char* objectId, char* nextId, size_t nextIdSize, char* text, size_t textSize,
                LONG* integer) {
  if (!client || !objectId || !nextId || !nextIdSize) return 0;
  // Emptied first so that a failure leaves no stale identifier. Any type of value counts as
  // success here; integer is 0 when it is not a number.
  nextId[0] = 0;
  return WithVersionChoice(client, [&](const QvSnmpTarget& target) {
    QvSnmpAnswer answer{};
    answer.text = text;
    answer.textSize = text ? textSize : 0;
    const int rc = client->getNext(&target, objectId, &answer);
    if (rc != kQvSnmpOk) return rc;
    Copy(nextId, nextIdSize, answer.objectId);
    if (integer) *integer = (answer.type == kQvSnmpInteger || answer.type == kQvSnmpUnsigned)
                                ? static_cast<LONG>(answer.integer)
                                : 0;
    return kQvSnmpOk;
  });
}

// Appends a column's rows to the client's results, using each returned identifier for the next
// request. Rows of an earlier walk stay in front unless cleared. The result is 0 if the first
// request fails, and 1 if a later one does, with the rows read so far kept.
int SnmpWalk(SnmpClient* client, const char* objectId) {
  if (!client || !objectId || std::strlen(objectId) >= sizeof(SnmpResult::objectId)) return 0;
  char current[256];
  Copy(current, sizeof(current), objectId);
  for (DWORD rows = 0; rows < kSnmpWalkMaxRows; ++rows) {
    char next[256] = {};
    char text[256] = {};
    LONG integer = 0;
    if (!SnmpGetNext(client, current, next, sizeof(next), text, sizeof(text), &integer)) return rows ? 1 : 0;
    // The walk leaves the column, or the agent goes back or repeats itself.
    if (!*next || !UnderObject(next, objectId) || CompareObjectIds(next, current) <= 0) return 1;
    auto* result = static_cast<SnmpResult*>(HeapAllocCleared(sizeof(SnmpResult)));
    if (!result) return 0;
    Copy(result->text, sizeof(result->text), text);
    result->integer = integer;
    result->integer2 = integer;
    Copy(result->objectId, sizeof(result->objectId), next);
    if (client->lastResult) client->lastResult->next = result;
    else client->results = result;
    client->lastResult = result;
    Copy(current, sizeof(current), next);
  }
  return 1;
}

// Takes the first row off the list. text and objectId must have room for 256 bytes; null outputs
// are skipped.
int SnmpNextResult(SnmpClient* client, char* text, LONG* integer, LONG* integer2, char* objectId) {
  if (!client || !client->results) return 0;
  SnmpResult* result = client->results;
  if (text) {
    std::memset(text, 0, 256);
    Copy(text, 256, result->text);
  }
  if (integer) *integer = result->integer;
  if (integer2) *integer2 = result->integer2;
  if (objectId) {
    std::memset(objectId, 0, 256);
    Copy(objectId, 256, result->objectId);
  }
  client->results = result->next;
  // Otherwise the next SnmpWalk would append to the row freed below.
  if (!client->results) client->lastResult = nullptr;
  HeapFreeIfAny(result);
  return 1;
}

// Leaves both list ends null, so the client can be walked again.
void SnmpClearResults(SnmpClient* client) {
  if (!client) return;
  while (client->results) {
    SnmpResult* next = client->results->next;
    HeapFreeIfAny(client->results);
    client->results = next;
  }
  client->lastResult = nullptr;
}

}  // namespace qvlm
