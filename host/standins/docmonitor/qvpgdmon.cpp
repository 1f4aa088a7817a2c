// The document monitor's client library stand-in: every entry point that
// the monitor's binding looks up. It shows nothing: the calls that matter
// are logged ("monitor: ...") and the library answers from the script's
// [monitor] section:
//   extended=0|1   whether "PgdSetKroDataEx" (the new job-data layout) is
//                  offered (default 1)
//   missing=NAME   an entry point that is not offered
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/standins/common/standinio.h"
#include "platform/win32.h"

#define QV_STANDIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// More destinations than a job has: a larger count is not believed.
constexpr uint32_t kMostDestinations = 64;

int g_clientToken = 0;
unsigned g_nextId = 0;

uint32_t ReadCount(const void* data, size_t at) {
  uint32_t value = 0;
  std::memcpy(&value, static_cast<const unsigned char*>(data) + at, sizeof value);
  return value;
}

int PutId(char* out, const char* prefix) {
  if (out == nullptr) return 0;
  std::snprintf(out, 64, "%s%04u", prefix, ++g_nextId);
  return 1;
}

void LogJobData(const char* layout, size_t size) {
  standin::Log(std::string("monitor: job data ") + layout + " " + std::to_string(size) + " bytes");
}

}  // namespace

QV_STANDIN_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

// The entries that the script leaves out while the library runs.
QV_STANDIN_EXPORT int QvHidesExport(const char* name) {
  if (name == nullptr) return 0;
  if (std::strcmp(name, "PgdSetKroDataEx") == 0 && standin::ScriptNumber("monitor", "extended", 1) == 0) return 1;
  const std::string missing = standin::ScriptValue("monitor", "missing");
  return !missing.empty() && missing == name ? 1 : 0;
}

QV_STANDIN_EXPORT void* PgdInitializePageguard(DWORD flags) {
  standin::Log("monitor: initialize " + std::to_string(flags));
  return &g_clientToken;
}
QV_STANDIN_EXPORT int PgdUnInitializePageguard(void*) {
  standin::Log("monitor: release");
  return 1;
}
QV_STANDIN_EXPORT int PgdExecPageguard(void*) {
  standin::Log("monitor: exec");
  return 1;
}
QV_STANDIN_EXPORT int PgdCreateJobId(void*, char* out) { return PutId(out, "QVJOB"); }
QV_STANDIN_EXPORT int PgdCreateClientId(void*, char* out) { return PutId(out, "QVCLIENT"); }
// The 608-byte job block; its destinations (812 bytes each) lie behind it.
QV_STANDIN_EXPORT int PgdSetKroDataEx(void*, void* data) {
  if (data == nullptr) return 0;
  const uint32_t count = ReadCount(data, 4);
  if (count > kMostDestinations) return 0;
  LogJobData("new", 608 + 812 * static_cast<size_t>(count));
  return 1;
}
// The older layout: a 536-byte header and 660 bytes per destination.
QV_STANDIN_EXPORT int PgdSetKroData(void*, void* data) {
  if (data == nullptr) return 0;
  const uint32_t count = ReadCount(data, 0);
  if (count > kMostDestinations) return 0;
  LogJobData("old", 536 + 660 * static_cast<size_t>(count));
  return 1;
}
QV_STANDIN_EXPORT int PgdSetGroupStyle() { return 1; }
QV_STANDIN_EXPORT int PgdSetJobId() { return 1; }
QV_STANDIN_EXPORT int PgdSetDestinationCount() { return 1; }
QV_STANDIN_EXPORT int PgdSetPortName() { return 1; }
QV_STANDIN_EXPORT int PgdSetFriendlyName() { return 1; }
QV_STANDIN_EXPORT int PgdSetParamStyle() { return 1; }
QV_STANDIN_EXPORT int PgdExecPageguardPreferences() { return 1; }
QV_STANDIN_EXPORT int PgdSetJobDestinations() { return 1; }
QV_STANDIN_EXPORT int PgdExecPageguardWithStatus() { return 1; }
QV_STANDIN_EXPORT int PgdExecPageguardPreferencesWithStatus() { return 1; }
