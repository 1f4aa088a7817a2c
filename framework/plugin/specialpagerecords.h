// The records of the special-pages value ("SpecialPagesSummary"), as both
// plug-ins read them: the user interface into its special-pages list, the
// rendering plug-in into its job ticket.
//
// The value: a 32-bit count (written, never read), then one record per
// special page, each beginning with its kind and its length byte (front
// cover 1 and back cover 2 of 14 bytes, insert 3 of 17, exception 4 of 16),
// then the end byte 0. Little-endian and packed; every option is the number
// its description option gives in "*Value:".
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

inline constexpr uint8_t kSpecialPageEnd = 0, kSpecialPageFrontCover = 1, kSpecialPageBackCover = 2,
                         kSpecialPageInsert = 3, kSpecialPageException = 4;
// The record sizes the writer gives each kind.
inline constexpr uint8_t kCoverRecordSize = 14, kInsertRecordSize = 17, kExceptionRecordSize = 16;
// The inserter tray of an exception, which has none: no 8-bit code matches.
inline constexpr uint16_t kNoInserterTray = 256;

struct SpecialPageMedia {
  uint16_t paperSize = 0;
  uint16_t customLength = 0;  // tenths of a millimetre
  uint16_t customWidth = 0;
  uint8_t paperType = 0;
  uint8_t paperColor = 0;
  uint16_t inserterTray = 0;
};

// One parsed record; the fields of the other kinds stay 0.
struct SpecialPageEntry {
  uint8_t kind = kSpecialPageEnd;
  uint8_t coverOptions = 0;     // covers
  uint8_t printingOptions = 0;  // covers
  uint8_t insertOptions = 0;    // inserts
  uint8_t exceptionDuplex = 0;  // exceptions
  SpecialPageMedia media;
  uint8_t units = 0;
  uint16_t page = 0;      // inserts: the sheets follow this page
  uint16_t quantity = 0;  // inserts
  uint16_t firstPage = 0;  // exceptions
  uint16_t lastPage = 0;
};

// The parsed records of one value and a read cursor into them.
struct SpecialPageRecordList {
  std::vector<SpecialPageEntry> entries;
  size_t cursor = 0;
  // The records of the last successful parse; 0 after a failed one.
  size_t records = 0;
};

// Parses the value's records into `list` (their entries, then one end
// entry), the cursor at the first; the number of records, not counting the
// end. 0, with no entries, for a value that is malformed anywhere: an
// unknown kind, a record that does not fit, a length byte below its kind's
// size (it could not advance) or past the value, no end byte within it.
// A length above the kind's size skips the extra bytes. Nothing past
// `size` is read; the count is not looked at.
size_t ParseSpecialPageRecords(SpecialPageRecordList& list, const uint8_t* value, size_t size);

class IDeviceModelMgr;

// The feature that holds the value, the value's written size and the
// limits of what the sheet adds: at most one front and one back cover, 250
// inserts and 250 exceptions, which is what the written size holds.
inline constexpr char kSpecialPagesFeature[] = "SpecialPagesSummary";
inline constexpr size_t kMaxSpecialPageInserts = 250, kMaxSpecialPageExceptions = 250;
inline constexpr size_t kSpecialPagesWrittenSize =
    4 + 2 * kCoverRecordSize + kMaxSpecialPageInserts * kInsertRecordSize +
    kMaxSpecialPageExceptions * kExceptionRecordSize + 1;
// A stored value longer than this is not read: no list within the limits
// needs a tenth of it.
inline constexpr size_t kMaxSpecialPagesValueSize = 1u << 20;

// What reading a stored value gave. Both plug-ins read a value the same
// way, so that the pages shown and the pages printed are the same ones.
enum class SpecialPagesReading {
  kRead,        // the records, all of them
  kNone,        // no value, or one without records
  kMalformed,   // records that do not parse (see ParseSpecialPageRecords)
  kTooLong,     // more records than the written size holds again
  kUnreadable,  // the store does not give the value, or it is too long
};

// Reads the value whole, in the size the store holds it, through `get`
// (buffer and size in, as GetValue: asked first without a buffer for the
// size). An empty value is kNone.
SpecialPagesReading ReadSpecialPagesValue(const std::function<HRESULT(BYTE*, DWORD*)>& get,
                                          std::vector<uint8_t>& value);
SpecialPagesReading ReadSpecialPagesValue(IDeviceModelMgr* model, std::vector<uint8_t>& value);
// Parses a value and keeps every record it holds, beyond the list's limits
// for adding too (a second cover of a kind, a 251st insert). A value that
// cannot be kept whole (malformed, or more records than the written size
// holds) gives no records (the list empty, its record count 0), never a
// part of them. A value of fewer than 5 bytes is kNone.
SpecialPagesReading ParseSpecialPages(SpecialPageRecordList& list, const uint8_t* value, size_t size);
// The reason a reading gives no list, for a message; empty for kRead and
// kNone.
std::string SpecialPagesRefusal(SpecialPagesReading reading);

}  // namespace Qvpf
