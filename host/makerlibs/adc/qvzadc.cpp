// QVZADC.DLL: the device-configuration library of the sample printer model,
// in the place of the printer maker's own. It is an SNMPv2c client of the
// printer: sysObjectID to recognise it, HOST-RESOURCES-MIB for its memory,
// the Printer-MIB's input table for its trays, and for every other
// attribute an object of this project's own device MIB:
//   1.3.6.1.4.1.32473.9.2.<length>.<bytes of the name>.<index>
// (32473 is the enterprise number set aside for documentation).
//
// The library is loaded and freed around every call, so a session is a heap
// record that the handle points at (with the one net-snmp session its
// requests go through, kept for the next session when it is closed); the
// module is linked to stay mapped, so net-snmp is set up once per process.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/makerlibs/adc/snmpclient.h"
#include "platform/internal.h"
#include "platform/win32.h"

#define QV_ADC_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using qvzadc::ObjectId;
using qvzadc::SnmpKind;
using qvzadc::SnmpValue;

constexpr DWORD kOk = 0;
constexpr DWORD kFailed = 1;
constexpr DWORD kOtherDevice = 8;
constexpr size_t kMaxText = 255;
constexpr size_t kMediaNameMax = 63;
constexpr unsigned kDefaultSnmpPort = 161;

const ObjectId kSysObjectId = {1, 3, 6, 1, 2, 1, 1, 2, 0};
const ObjectId kHrMemorySize = {1, 3, 6, 1, 2, 1, 25, 2, 2, 0};
// prtInputEntry; columns are followed by hrDeviceIndex 1 and the tray's row.
const ObjectId kPrtInputEntry = {1, 3, 6, 1, 2, 1, 43, 8, 2, 1};
constexpr unsigned long kDimUnitColumn = 3;
constexpr unsigned long kFeedDirColumn = 4;
constexpr unsigned long kXFeedDirColumn = 5;
constexpr unsigned long kMediaTypeColumn = 21;
constexpr unsigned long kMediaColorColumn = 22;
constexpr long kTenThousandthsOfInch = 3;
constexpr long kMicrometres = 4;
const ObjectId kDeviceMib = {1, 3, 6, 1, 4, 1, 32473, 9, 2};

struct TrayRecord {
  BYTE reserved0[8];
  int32_t width;
  int32_t length;
  BYTE reserved16[408];
  char mediaType[64];
  char mediaColor[64];
};
static_assert(sizeof(TrayRecord) == 552);

struct Session {
  WORD languageId = 0;
  WORD mode = 0;
  std::string tryAddress;
  std::string community;
  std::string address;  // the device's, once selected
  unsigned port = kDefaultSnmpPort;
  // One net-snmp session for the device's requests: a closed session's, or
  // a new one.
  std::unique_ptr<qvzadc::SnmpChannel> channel;
};

// The net-snmp sessions of closed device sessions, for the next device
// session to use again (most recent first). A run of the plug-in opens and
// closes a device session each time; with a net-snmp session of its own
// every run paid for a socket, its binding and its closing, and its first
// requests went out cold. A channel keeps its session only for exactly the
// same peer (address, port, community, version, credentials, time-out and
// retries) and opens a new one for any other, so what reaches the device
// is the same (net-snmp drops an answer to a request it no longer waits
// for). The list is never destroyed: net-snmp is not closed down while the
// process ends.
constexpr size_t kMaxIdleChannels = 4;
std::mutex g_idleChannelsLock;

std::vector<std::unique_ptr<qvzadc::SnmpChannel>>& IdleChannels() {
  static auto* idle = new std::vector<std::unique_ptr<qvzadc::SnmpChannel>>;
  return *idle;
}

std::unique_ptr<qvzadc::SnmpChannel> TakeChannel() {
  std::lock_guard<std::mutex> guard(g_idleChannelsLock);
  auto& idle = IdleChannels();
  if (idle.empty()) return std::make_unique<qvzadc::SnmpChannel>();
  std::unique_ptr<qvzadc::SnmpChannel> channel = std::move(idle.back());
  idle.pop_back();
  return channel;
}

void PutChannelBack(std::unique_ptr<qvzadc::SnmpChannel> channel) {
  std::lock_guard<std::mutex> guard(g_idleChannelsLock);
  auto& idle = IdleChannels();
  if (idle.size() >= kMaxIdleChannels) idle.erase(idle.begin());
  idle.push_back(std::move(channel));
}

// The open sessions; a handle not among them is refused.
std::mutex g_sessionsLock;
std::set<Session*> g_sessions;

Session* SessionOf(void* handle) {
  std::lock_guard<std::mutex> guard(g_sessionsLock);
  auto* session = static_cast<Session*>(handle);
  return g_sessions.count(session) != 0 ? session : nullptr;
}

qvzadc::SnmpPeer PeerOf(const Session& session) {
  return {session.address, session.port, session.community.empty() ? "public" : session.community};
}

unsigned SnmpPortFromEnvironment() {
  const char* text = std::getenv("QV_SNMP_PORT");
  if (text == nullptr || *text == '\0') return kDefaultSnmpPort;
  char* end = nullptr;
  const unsigned long port = std::strtoul(text, &end, 10);
  return *end == '\0' && port > 0 && port <= 65535 ? static_cast<unsigned>(port) : kDefaultSnmpPort;
}

bool GetOne(Session& session, const ObjectId& object, SnmpValue& value) {
  std::vector<SnmpValue> values;
  if (!session.channel->Get(PeerOf(session), {object}, values) || values.empty()) return false;
  value = values.front();
  return true;
}

ObjectId DeviceObject(const char* name, WORD index) {
  ObjectId object = kDeviceMib;
  const size_t length = std::strlen(name);
  object.push_back(length);
  for (size_t i = 0; i < length; ++i) object.push_back(static_cast<unsigned char>(name[i]));
  object.push_back(index);
  return object;
}

ObjectId InputColumn(unsigned long column, unsigned long row) {
  ObjectId object = kPrtInputEntry;
  object.push_back(column);
  object.push_back(1);
  object.push_back(row);
  return object;
}

// A text into the caller's buffer: at most 255 bytes and the terminator.
void WriteText(const std::string& text, char* out) {
  const size_t length = std::min(text.size(), kMaxText);
  std::memcpy(out, text.data(), length);
  out[length] = '\0';
}

void WriteMediaName(const SnmpValue& value, char* out) {
  std::memset(out, 0, kMediaNameMax + 1);
  if (value.kind != SnmpKind::Octets) return;
  std::memcpy(out, value.octets.data(), std::min(value.octets.size(), kMediaNameMax));
}

bool ToMicrometres(const SnmpValue& value, long unit, int32_t& out) {
  if (value.kind != SnmpKind::Integer) return false;
  long long size = value.integer;
  if (unit == kTenThousandthsOfInch) size = size * 254 / 100;
  else if (unit != kMicrometres) return false;
  if (size < INT32_MIN || size > INT32_MAX) return false;
  out = static_cast<int32_t>(size);
  return true;
}

}  // namespace

// The plug-in loads and frees the library around every call: the library
// pins itself at its first load, so that the later loads find it loaded.
QV_ADC_EXPORT BOOL DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                       reinterpret_cast<LPCWSTR>(&SessionOf), &self);
  }
  return TRUE;
}

QV_ADC_EXPORT void* QVZADC_OpenDevice(const char*, const char*, DWORD) {
  auto* session = new Session;
  session->port = SnmpPortFromEnvironment();
  session->channel = TakeChannel();
  std::lock_guard<std::mutex> guard(g_sessionsLock);
  g_sessions.insert(session);
  return session;
}

QV_ADC_EXPORT DWORD QVZADC_CloseDevice(void* handle) {
  std::lock_guard<std::mutex> guard(g_sessionsLock);
  auto* session = static_cast<Session*>(handle);
  if (g_sessions.erase(session) == 0) return kFailed;
  PutChannelBack(std::move(session->channel));
  delete session;
  return kOk;
}

QV_ADC_EXPORT DWORD QVZADC_SetAttribute(void* handle, const char* name, const void* value) {
  Session* session = SessionOf(handle);
  if (session == nullptr || name == nullptr || value == nullptr) return kFailed;
  const std::string attribute = name;
  if (attribute == "_QVZADC_LangId" || attribute == "_QVZADC_Mode") {
    (attribute == "_QVZADC_Mode" ? session->mode : session->languageId) = *static_cast<const WORD*>(value);
    return kOk;
  }
  if (attribute == "_QVZADC_EWSTryAddress" || attribute == "_QVZADC_CommunityName") {
    const char* text = static_cast<const char*>(value);
    const size_t length = strnlen(text, kMaxText + 1);
    if (length > kMaxText) return kFailed;
    (attribute == "_QVZADC_CommunityName" ? session->community : session->tryAddress).assign(text, length);
    return kOk;
  }
  return kFailed;
}

QV_ADC_EXPORT DWORD QVZADC_SelectDevice(void* handle, HWND, const char* portName, const char*, const char* objectId) {
  Session* session = SessionOf(handle);
  if (session == nullptr) return kFailed;
  session->address = session->tryAddress;
  if (session->address.empty()) {
    std::u16string address;
    DWORD port = 0;
    if (portName == nullptr || !qvplat::GetTcpPortAddress(qvplat::AnsiToWide(portName, CP_ACP), &address, &port) ||
        address.empty())
      return kFailed;
    session->address = qvplat::ToUtf8(address);
  }
  SnmpValue value;
  if (!GetOne(*session, kSysObjectId, value)) return kFailed;
  const ObjectId expected = qvzadc::ParseObjectId(objectId != nullptr ? objectId : "");
  return value.kind == SnmpKind::ObjectIdentifier && !expected.empty() && value.objectId == expected ? kOk
                                                                                                    : kOtherDevice;
}

QV_ADC_EXPORT DWORD QVZADC_GetValueBoolean(void* handle, const char* name, WORD index, WORD* out) {
  Session* session = SessionOf(handle);
  if (session == nullptr || name == nullptr || out == nullptr) return kFailed;
  SnmpValue value;
  // TruthValue: 1 true, 2 false.
  if (!GetOne(*session, DeviceObject(name, index), value) || value.kind != SnmpKind::Integer ||
      (value.integer != 1 && value.integer != 2))
    return kFailed;
  *out = value.integer == 1 ? 1 : 0;
  return kOk;
}

QV_ADC_EXPORT DWORD QVZADC_GetValueInteger(void* handle, const char* name, WORD index, int32_t* out) {
  Session* session = SessionOf(handle);
  if (session == nullptr || name == nullptr || out == nullptr) return kFailed;
  SnmpValue value;
  if (std::strcmp(name, "MemorySizeInMByte") == 0) {
    // hrMemorySize is in KBytes.
    if (!GetOne(*session, kHrMemorySize, value) || value.kind != SnmpKind::Integer || value.integer < 0) return kFailed;
    *out = static_cast<int32_t>(value.integer / 1024);
    return kOk;
  }
  if (!GetOne(*session, DeviceObject(name, index), value) || value.kind != SnmpKind::Integer) return kFailed;
  *out = static_cast<int32_t>(value.integer);
  return kOk;
}

QV_ADC_EXPORT DWORD QVZADC_GetValueUInteger(void* handle, const char* name, WORD index, DWORD* out) {
  Session* session = SessionOf(handle);
  if (session == nullptr || name == nullptr || out == nullptr) return kFailed;
  SnmpValue value;
  if (!GetOne(*session, DeviceObject(name, index), value) || value.kind != SnmpKind::Unsigned) return kFailed;
  *out = static_cast<DWORD>(value.integer);
  return kOk;
}

QV_ADC_EXPORT DWORD QVZADC_GetValueString(void* handle, const char* name, WORD index, char* out) {
  Session* session = SessionOf(handle);
  if (session == nullptr || name == nullptr || out == nullptr) return kFailed;
  if (std::strcmp(name, "_QVZADC_NetworkAddress") == 0) {
    if (session->address.empty()) return kFailed;
    WriteText(session->address, out);
    return kOk;
  }
  if (std::strcmp(name, "_QVZADC_CommunityName") == 0) {
    WriteText(PeerOf(*session).community, out);
    return kOk;
  }
  SnmpValue value;
  if (!GetOne(*session, DeviceObject(name, index), value) || value.kind != SnmpKind::Octets) return kFailed;
  WriteText(value.octets, out);
  return kOk;
}

QV_ADC_EXPORT DWORD QVZADC_GetNumberOfInputTrayInfo(void* handle, DWORD* count) {
  Session* session = SessionOf(handle);
  if (session == nullptr || count == nullptr) return kFailed;
  // The rows of device 1 in the dimension-unit column.
  ObjectId column = kPrtInputEntry;
  column.push_back(kDimUnitColumn);
  column.push_back(1);
  ObjectId at = column;
  DWORD rows = 0;
  for (;;) {
    ObjectId next;
    SnmpValue value;
    if (!session->channel->GetNext(PeerOf(*session), at, next, value)) return kFailed;
    if (next.size() != column.size() + 1 || !std::equal(column.begin(), column.end(), next.begin())) break;
    ++rows;
    at = next;
    if (rows >= 0x10000) break;
  }
  *count = rows;
  return kOk;
}

QV_ADC_EXPORT DWORD QVZADC_GetInputTrayInfo(void* handle, WORD index, TrayRecord* record) {
  Session* session = SessionOf(handle);
  if (session == nullptr || record == nullptr) return kFailed;
  const unsigned long row = static_cast<unsigned long>(index) + 1;
  std::vector<SnmpValue> values;
  if (!session->channel->Get(PeerOf(*session),
                       {InputColumn(kDimUnitColumn, row), InputColumn(kFeedDirColumn, row),
                        InputColumn(kXFeedDirColumn, row), InputColumn(kMediaTypeColumn, row),
                        InputColumn(kMediaColorColumn, row)},
                       values) ||
      values.size() != 5 || values[0].kind != SnmpKind::Integer)
    return kFailed;
  std::memset(record, 0, sizeof(*record));
  if (!ToMicrometres(values[1], static_cast<long>(values[0].integer), record->width) ||
      !ToMicrometres(values[2], static_cast<long>(values[0].integer), record->length))
    return kFailed;
  WriteMediaName(values[3], record->mediaType);
  WriteMediaName(values[4], record->mediaColor);
  return kOk;
}
