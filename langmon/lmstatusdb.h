// The status database of a port: a table of named status records copied
// from a template, their look-up, store and publication to the printers'
// status-monitor managers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

namespace qvlm {

struct PortRecord;
struct PrinterNode;

struct StatusRecord {
  const char* name;
  std::uint64_t modelMask;
  BYTE* data;
  DWORD size;  // 0xFFFFFFFF: a counted array
  DWORD elementSize;
  DWORD kind;
  LONG changed;
  BYTE reserved[8];
  DWORD group;
  DWORD flags;
};
static_assert(sizeof(StatusRecord) == 56 && offsetof(StatusRecord, data) == 16 && offsetof(StatusRecord, kind) == 32 &&
              offsetof(StatusRecord, group) == 48);

inline constexpr DWORD kCountedSize = 0xFFFFFFFF;
inline constexpr DWORD StatusSnapshot = 0x1;
inline constexpr DWORD StatusKeep = 0x2;
inline constexpr DWORD StatusAlways = 0x10;
inline constexpr DWORD kStatusRecordCount = 54;
inline constexpr size_t kStatusTemplateBytes = (kStatusRecordCount + 1) * sizeof(StatusRecord);
inline constexpr size_t kStatusCompanionBytes = 64;

const StatusRecord* StatusRecordTemplate();

StatusRecord* CopyStatusTemplate();
void FreeStatusTable(StatusRecord* table);

StatusRecord* FindStatusRecord(const char* name, StatusRecord* table, const PortRecord* port, bool create);
StatusRecord* FindStatusRecordForMask(const char* name, StatusRecord* table, std::uint64_t mask);
DWORD StatusRecordSize(const StatusRecord* record);
bool StoreStatusValue(StatusRecord* record, const void* value, bool always);
// Stores and marks the record changed; false when nothing changed.
bool SetStatusValue(PortRecord* port, const char* name, const void* value, DWORD size);
int PublishStatusRecords(PortRecord* port);
int SendStatusSnapshot(PortRecord* port, PrinterNode* node);
void MarkStatusRecordsChanged(StatusRecord* table);
bool IsPrinterRegistered(const WCHAR* printerName);
void SyncPrinterNodes(PortRecord* port);

// The three "PrinterStatus" words.
struct PrinterStatusWords {
  DWORD word[3];
};
PrinterStatusWords ReadPrinterStatus(PortRecord* port);
void StorePrinterStatus(PortRecord* port, DWORD w0, DWORD w1, DWORD w2);

}  // namespace qvlm
