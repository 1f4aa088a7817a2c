#include "framework/plugin/specialpagerecords.h"

namespace Qvpf {
namespace {

uint16_t SpecialPageWord(const uint8_t* record, size_t at) {
  return static_cast<uint16_t>(record[at] | (record[at + 1] << 8));
}

uint8_t SpecialRecordFixedSize(uint8_t kind) {
  switch (kind) {
    case kSpecialPageFrontCover:
    case kSpecialPageBackCover:
      return kCoverRecordSize;
    case kSpecialPageInsert:
      return kInsertRecordSize;
    case kSpecialPageException:
      return kExceptionRecordSize;
    default:
      return 0;
  }
}

SpecialPageEntry ReadSpecialPageRecord(const uint8_t* r) {
  SpecialPageEntry e;
  e.kind = r[0];
  switch (e.kind) {
    case kSpecialPageFrontCover:
    case kSpecialPageBackCover:
      e.coverOptions = r[2];
      e.media.paperSize = SpecialPageWord(r, 3);
      e.media.paperColor = r[5];
      e.media.paperType = r[6];
      e.printingOptions = r[7];
      e.media.inserterTray = r[8];
      e.units = r[9];
      e.media.customLength = SpecialPageWord(r, 10);
      e.media.customWidth = SpecialPageWord(r, 12);
      break;
    case kSpecialPageInsert:
      e.insertOptions = r[2];
      e.media.paperSize = SpecialPageWord(r, 3);
      e.media.paperColor = r[5];
      e.media.paperType = r[6];
      e.media.inserterTray = r[7];
      e.units = r[8];
      e.quantity = SpecialPageWord(r, 9);
      e.page = SpecialPageWord(r, 11);
      e.media.customLength = SpecialPageWord(r, 13);
      e.media.customWidth = SpecialPageWord(r, 15);
      break;
    default:
      e.media.paperSize = SpecialPageWord(r, 2);
      e.media.paperColor = r[4];
      e.media.paperType = r[5];
      e.exceptionDuplex = r[6];
      e.units = r[7];
      e.firstPage = SpecialPageWord(r, 8);
      e.lastPage = SpecialPageWord(r, 10);
      e.media.customLength = SpecialPageWord(r, 12);
      e.media.customWidth = SpecialPageWord(r, 14);
      e.media.inserterTray = kNoInserterTray;
      break;
  }
  return e;
}

}  // namespace

size_t ParseSpecialPageRecords(SpecialPageRecordList& list, const uint8_t* value, size_t size) {
  list.entries.clear();
  list.cursor = 0;
  list.records = 0;
  size_t at = 4;
  size_t records = 0;
  while (value != nullptr && at < size) {
    const uint8_t kind = value[at];
    if (kind == kSpecialPageEnd) {
      list.entries.emplace_back();
      list.records = records;
      return records;
    }
    const uint8_t fixed = SpecialRecordFixedSize(kind);
    if (fixed == 0 || size - at < fixed) break;
    // A length below the kind's size would not step past the record (0
    // would loop) and a list read so could not be written again within
    // the value's size: such a value is malformed.
    const uint8_t length = value[at + 1];
    if (length < fixed) break;
    list.entries.push_back(ReadSpecialPageRecord(value + at));
    ++records;
    at += length;
  }
  list.entries.clear();
  return 0;
}

}  // namespace Qvpf
