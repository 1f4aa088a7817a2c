// The SNMP client of Standard TCP/IP ports over the SNMP message library
// (QVSNMP.DLL in the spooler's driver folder): GET as text or integer, walks
// made of GET-NEXT requests, the community or SNMPv3 form chosen by the
// process-wide mode, and the community read from the monitor's settings.
#pragma once

#include <atomic>
#include <cstddef>

#include "langmon/lmcommunity.h"
#include "platform/win32.h"

struct QvSnmpTarget;
struct QvSnmpAnswer;

namespace qvlm {

inline constexpr DWORD kSnmpTimeoutMs = 3000;
inline constexpr DWORD kSnmpRetries = 1;
// A walk ends after this many rows, whatever the agent answers.
inline constexpr DWORD kSnmpWalkMaxRows = 1000;

struct SnmpResult {
  char text[256];
  LONG integer;
  LONG integer2;
  char objectId[256];
  SnmpResult* next;
};

struct SnmpClient {
  char host[2048];
  char community[257];
  bool ipv6;
  // SNMPv3 (authPriv, SHA, AES): only with a user and both passwords set.
  bool haveVersion3;
  char user[65];
  char authPassword[129];
  char privacyPassword[129];
  SnmpResult* results;
  SnmpResult* lastResult;
  HMODULE library;
  int (*get)(const QvSnmpTarget*, const char*, QvSnmpAnswer*);
  int (*getNext)(const QvSnmpTarget*, const char*, QvSnmpAnswer*);
};

// Which form the next request tries first: -1 none yet, 0 with the
// community, 2 SNMPv3 without it. Shared by every port and thread.
std::atomic<int>& SnmpMode();

// The library's file: the system folder's "spool\drivers\x64\3\QVSNMP.DLL".
inline constexpr const WCHAR* kSnmpLibraryName = WSTR("QVSNMP.DLL");

SnmpClient* CreateSnmpClient(const char* address, const char* community);
void FreeSnmpClient(SnmpClient* client);
// 1 on success. The text goes into `out` up to its size (terminated); an
// answer of another type is a failure.
int SnmpGet(SnmpClient* client, char* out, size_t outSize, const char* objectId);
int SnmpGet(SnmpClient* client, LONG* out, const char* objectId);
// One GET-NEXT: the object after `objectId` and its value as text or as
// integer (`nextId` of 256 bytes); 1 on success.
int SnmpGetNext(SnmpClient* client, const char* objectId, char* nextId, size_t nextIdSize, char* text, size_t textSize,
                LONG* integer);
// Every object under `objectId` into the results list; 1 when the walk
// ended at the column's end (a failure after the first row keeps the rows).
int SnmpWalk(SnmpClient* client, const char* objectId);
// Takes the first result; 0 when the list is empty. `text` is 256 bytes,
// `objectId` 256 bytes; either output may be none.
int SnmpNextResult(SnmpClient* client, char* text, LONG* integer, LONG* integer2, char* objectId);
void SnmpClearResults(SnmpClient* client);
// The community of the settings (heap copy), or none.
char* ReadSnmpCommunity();

}  // namespace qvlm
