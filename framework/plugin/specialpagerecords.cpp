#include "framework/plugin/specialpagerecords.h"

#include "framework/manager/idevicemodelmgr.h"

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

SpecialPagesReading ReadSpecialPagesValue(const std::function<HRESULT(BYTE*, DWORD*)>& get,
                                          std::vector<uint8_t>& value) {
  if (!get) {
    value.clear();
    return SpecialPagesReading::kUnreadable;
  }
  // The size first: a store copies a shorter value into a larger buffer
  // without saying so, and the zero bytes after it would read as records.
  DWORD size = 0;
  const HRESULT sized = get(nullptr, &size);
  if (size == 0 || size > kMaxSpecialPagesValueSize) {
    value.clear();
    if (size == 0 && SUCCEEDED(sized)) return SpecialPagesReading::kNone;
    return SpecialPagesReading::kUnreadable;
  }
  // The buffer is the caller's from the last reading (a page reopened
  // reads into the same one) and the store writes every byte of the size
  // it gave: sized alone, not emptied and zero-filled again (a pass over
  // the whole value for nothing).
  value.resize(size);
  DWORD read = size;
  if (get(value.data(), &read) != S_OK) {
    value.clear();
    return SpecialPagesReading::kUnreadable;
  }
  if (read < size) value.resize(read);
  return value.empty() ? SpecialPagesReading::kNone : SpecialPagesReading::kRead;
}

SpecialPagesReading ReadSpecialPagesValue(IDeviceModelMgr* model, std::vector<uint8_t>& value) {
  if (model == nullptr) {
    value.clear();
    return SpecialPagesReading::kUnreadable;
  }
  return ReadSpecialPagesValue(
      [model](BYTE* buffer, DWORD* size) { return model->GetValue(kSpecialPagesFeature, buffer, size); }, value);
}

SpecialPagesReading ParseSpecialPages(SpecialPageRecordList& list, const uint8_t* value, size_t size) {
  list.entries.clear();
  list.cursor = 0;
  list.records = 0;
  if (value == nullptr || size < 5) return SpecialPagesReading::kNone;
  if (ParseSpecialPageRecords(list, value, size) == 0) {
    const bool malformed = list.entries.empty();
    list.entries.clear();
    return malformed ? SpecialPagesReading::kMalformed : SpecialPagesReading::kNone;
  }
  // Read as stored, two covers of a kind and more than 250 inserts or
  // exceptions included: the list keeps what the value names. Only a list
  // that its written size could not hold again (a value stored longer than
  // any list writes) is refused, so that the pages shown are the pages
  // printed and a change in the sheet loses none of them.
  size_t written = 4 + 1;
  for (const SpecialPageEntry& entry : list.entries) written += SpecialRecordFixedSize(entry.kind);
  if (written > kSpecialPagesWrittenSize) {
    list.entries.clear();
    list.records = 0;
    return SpecialPagesReading::kTooLong;
  }
  return SpecialPagesReading::kRead;
}

std::string SpecialPagesRefusal(SpecialPagesReading reading) {
  switch (reading) {
    case SpecialPagesReading::kMalformed:
      return "the stored special pages are damaged and are not used";
    case SpecialPagesReading::kTooLong:
      return "the stored special pages hold more records than their value can be written with and are not used";
    case SpecialPagesReading::kUnreadable:
      return "the stored special pages cannot be read and are not used";
    default:
      return std::string();
  }
}

}  // namespace Qvpf
