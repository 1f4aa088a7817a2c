// The tests' own document-monitor client library: every entry point the
// binding looks up, answering as the test configures it and recording the
// calls and the job data handed over (the bytes of the record as the
// library sees them). Built in three forms: complete, without
// "PgdSetKroDataEx" (PGDFIX_NO_EXTENDED) and without
// "PgdSetJobDestinations" (PGDFIX_INCOMPLETE).
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32.h"

#define PGDFIX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

struct PgdFixState {
  std::string clientId = "CLIENT7";
  std::string jobId = "JOB42";
  int initOk = 1;
  int idsOk = 1;
  int setResult = 1;
  std::string log;
  std::vector<unsigned char> data;
  int live = 0;  // handles given and not released
};

PgdFixState& Fix() {
  static PgdFixState state;
  return state;
}

// The identifier into the caller's 64-byte field: with its terminator when
// that fits, else its first 64 bytes without one.
void PutId(char* out, const std::string& id) {
  std::memset(out, 0x7A, 64);
  const size_t n = id.size() + 1 < 64 ? id.size() + 1 : 64;
  std::memcpy(out, id.c_str(), n);
}

int g_handleToken = 0;

uint32_t Dword(const unsigned char* at) {
  uint32_t value = 0;
  std::memcpy(&value, at, 4);
  return value;
}

}  // namespace

PGDFIX_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

PGDFIX_EXPORT void* PgdInitializePageguard(DWORD flags) {
  Fix().log += "init(" + std::to_string(flags) + ");";
  if (!Fix().initOk) return nullptr;
  ++Fix().live;
  return &g_handleToken;
}
PGDFIX_EXPORT int PgdUnInitializePageguard(void* handle) {
  Fix().log += handle == &g_handleToken ? "uninit;" : "uninit(bad);";
  --Fix().live;
  return 7;
}
PGDFIX_EXPORT int PgdCreateJobId(void*, char* out) {
  Fix().log += "jobid;";
  if (!Fix().idsOk) return 0;
  PutId(out, Fix().jobId);
  return 1;
}
PGDFIX_EXPORT int PgdCreateClientId(void*, char* out) {
  Fix().log += "clientid;";
  if (!Fix().idsOk) return 0;
  PutId(out, Fix().clientId);
  return 1;
}
PGDFIX_EXPORT int PgdExecPageguard(void*) {
  Fix().log += "exec;";
  return 1;
}
#ifndef PGDFIX_NO_EXTENDED
// The job block (608 bytes) and the destinations behind its pointer.
PGDFIX_EXPORT int PgdSetKroDataEx(void*, void* data) {
  Fix().log += "setex;";
  const auto* job = static_cast<const unsigned char*>(data);
  Fix().data.assign(job, job + 608);
  const unsigned char* destination = nullptr;
  std::memcpy(&destination, job + 600, sizeof(destination));
  const uint32_t count = Dword(job + 4);
  for (uint32_t i = 0; destination != nullptr && i < count; ++i)
    Fix().data.insert(Fix().data.end(), destination + 812 * i, destination + 812 * (i + 1));
  return Fix().setResult;
}
#endif
// The older layout: a 536-byte header whose pointer at 528 leads to the
// 660-byte destinations.
PGDFIX_EXPORT int PgdSetKroData(void*, void* data) {
  Fix().log += "set;";
  const auto* block = static_cast<const unsigned char*>(data);
  const unsigned char* destination = nullptr;
  std::memcpy(&destination, block + 528, sizeof(destination));
  Fix().data.assign(block, block + 536);
  const uint32_t count = Dword(block);
  for (uint32_t i = 0; destination != nullptr && i < count; ++i)
    Fix().data.insert(Fix().data.end(), destination + 660 * i, destination + 660 * (i + 1));
  // The pointer is made relative, so that the test can compare it.
  const long offset = destination != nullptr ? static_cast<long>(destination - block) : -1;
  Fix().log += "at(" + std::to_string(offset) + ");";
  return Fix().setResult;
}

// Looked up, never called.
PGDFIX_EXPORT void PgdSetGroupStyle() {}
PGDFIX_EXPORT void PgdSetJobId() {}
PGDFIX_EXPORT void PgdSetDestinationCount() {}
PGDFIX_EXPORT void PgdSetPortName() {}
PGDFIX_EXPORT void PgdSetFriendlyName() {}
PGDFIX_EXPORT void PgdSetParamStyle() {}
PGDFIX_EXPORT void PgdExecPageguardPreferences() {}
#ifndef PGDFIX_INCOMPLETE
PGDFIX_EXPORT void PgdSetJobDestinations() {}
#endif
PGDFIX_EXPORT void PgdExecPageguardWithStatus() {}
PGDFIX_EXPORT void PgdExecPageguardPreferencesWithStatus() {}

// The tests' side.
PGDFIX_EXPORT void PgdFixConfigure(const char* clientId, const char* jobId, int initOk, int idsOk, int setResult) {
  PgdFixState& state = Fix();
  state.clientId = clientId;
  state.jobId = jobId;
  state.initOk = initOk;
  state.idsOk = idsOk;
  state.setResult = setResult;
  state.log.clear();
  state.data.clear();
}
PGDFIX_EXPORT const char* PgdFixLog() { return Fix().log.c_str(); }
PGDFIX_EXPORT int PgdFixLive() { return Fix().live; }
// The bytes handed over last: their number, copied within `size`.
PGDFIX_EXPORT int PgdFixData(unsigned char* out, int size) {
  const int n = static_cast<int>(Fix().data.size());
  if (out != nullptr) std::memcpy(out, Fix().data.data(), static_cast<size_t>(n < size ? n : size));
  return n;
}
