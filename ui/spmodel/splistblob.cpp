// The special-pages list and its stored value ("SpecialPagesSummary"): the
// code maps from the description, writing the records and reading them back.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "framework/description/devicedescription.h"
#include "framework/manager/idevicemodelmgr.h"

#include "ui/spmodel/splistview.h"

namespace Qvpf {
namespace {

// A string made once: the data manager takes the name as a std::string, and
// one built from a literal on each read (longer than a short string holds)
// cost two allocations on every reopening.
const std::string& SummaryFeature() {
  static const std::string name = "SpecialPagesSummary";
  return name;
}

CDeviceDescription_PlugIn* DescriptionOf(IDataMgr* dataMgr) {
  IDeviceModelMgr* manager = dataMgr != nullptr ? dataMgr->GetDeviceModelMgr() : nullptr;
  return manager != nullptr ? manager->GetDeviceDescription() : nullptr;
}

void PutWord(BYTE* out, uint32_t value) {
  out[0] = static_cast<BYTE>(value & 0xFF);
  out[1] = static_cast<BYTE>((value >> 8) & 0xFF);
}

// A decimal "*Value:" as C's atoi reads it (blanks, a sign, digits).
int64_t ValueNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])) && value < (int64_t{1} << 40); ++i)
    value = value * 10 + (text[i] - '0');
  return negative ? -value : value;
}

// Two values alike but for the zero bytes a longer one ends in: a store
// whose feature is larger than the written size gives the value back so
// padded.
bool SameValue(const std::vector<BYTE>& a, const std::vector<BYTE>& b) {
  const std::vector<BYTE>& shorter = a.size() <= b.size() ? a : b;
  const std::vector<BYTE>& longer = a.size() <= b.size() ? b : a;
  return std::equal(shorter.begin(), shorter.end(), longer.begin()) &&
         std::all_of(longer.begin() + static_cast<std::ptrdiff_t>(shorter.size()), longer.end(),
                     [](BYTE byte) { return byte == 0; });
}

}  // namespace

void CSP_ListViewDisplayInfo::AddCodes(IDataMgr* dataMgr, const char* feature, OptionCodeMap& map, bool word) {
  std::vector<std::string> options;
  if (dataMgr->GetOptionNames(feature, options, 0) != S_OK) return;
  for (const std::string& option : options) {
    std::vector<std::string> values;
    if (dataMgr->GetOptionAttributeList(feature, option, "*Value:", values) != S_OK || values.empty()) continue;
    const auto number = static_cast<uint64_t>(ValueNumber(values.front()));
    map[static_cast<uint16_t>(word ? number & 0xFFFF : number & 0xFF)] = option;
  }
}

void CSP_ListViewDisplayInfo::BuildCodeMaps(IDataMgr* dataMgr) {
  // Emptied first: one list serves every sheet of the process, and the codes
  // of one printer's description must not reach another printer's value.
  for (OptionCodeMap& map : m_maps) map.clear();
  m_mapsDescription = nullptr;
  if (dataMgr == nullptr) return;
  struct Row {
    const char* feature;
    Family family;
    bool word;
  };
  static const Row kRows[] = {
      {"CoverOptions", kCoverOptionsMap, false},
      {"SPPaperSize", kPaperSizeMap, true},
      {"SPPaperSize2nd", kPaperSizeMap, true},
      {"SPPaperColor", kPaperColorMap, false},
      {"SPPaperColor2nd", kPaperColorMap, false},
      {"SPPaperType", kPaperTypeMap, false},
      {"SPPaperType2nd", kPaperTypeMap, false},
      {"CoverPrintingOptions", kPrintingOptionsMap, false},
      {"BackCoverPrintingOptions", kPrintingOptionsMap, false},
      {"InsertOptions", kInsertOptionsMap, false},
      {"ExceptionDuplex", kDuplexMap, false},
      {"SPTray8Inserter", kInserterMap, false},
      {"SPTray8Inserter2nd", kInserterMap, false},
      {"Units", kUnitsMap, false},
  };
  for (const Row& row : kRows) AddCodes(dataMgr, row.feature, m_maps[row.family], row.word);
  CDeviceDescription_PlugIn* description = DescriptionOf(dataMgr);
  m_mapsDescription = description;
  m_mapsIdentity = description != nullptr ? description->GetIdentityHash() : 0;
}

bool CSP_ListViewDisplayInfo::HasCodeMapsOf(IDataMgr* dataMgr) const {
  CDeviceDescription_PlugIn* description = DescriptionOf(dataMgr);
  return description != nullptr && description == m_mapsDescription &&
         description->GetIdentityHash() == m_mapsIdentity;
}

uint8_t CSP_ListViewDisplayInfo::FindByteCode(const OptionCodeMap& map, const std::string& keyword) {
  return static_cast<uint8_t>(FindWordCode(map, keyword));
}

uint16_t CSP_ListViewDisplayInfo::FindWordCode(const OptionCodeMap& map, const std::string& keyword) {
  for (const auto& [code, option] : map)
    if (option == keyword) return code;
  return 0;
}

std::string CSP_ListViewDisplayInfo::CodeToKeyword(const OptionCodeMap& map, uint16_t code) {
  const auto it = map.find(code);
  return it == map.end() ? std::string() : it->second;
}

size_t CSP_ListViewDisplayInfo::WriteRecord(BYTE* out, const CSPElement& e) const {
  const uint16_t paper = FindWordCode(m_maps[kPaperSizeMap], e.GetPaperSize());
  const uint8_t color = FindByteCode(m_maps[kPaperColorMap], e.GetPaperColor());
  const uint8_t type = FindByteCode(m_maps[kPaperTypeMap], e.GetPaperType());
  const uint8_t units = FindByteCode(m_maps[kUnitsMap], e.GetUnits());
  // Pages, quantities and sizes keep their low 16 bits, as the value holds.
  const auto length = static_cast<uint32_t>(e.GetCustomLength());
  const auto width = static_cast<uint32_t>(e.GetCustomWidth());
  switch (e.GetKind()) {
    case kSPFrontCover:
    case kSPBackCover:
      out[0] = e.GetKind() == kSPFrontCover ? kSpecialPageFrontCover : kSpecialPageBackCover;
      out[1] = kCoverRecordSize;
      out[2] = FindByteCode(m_maps[kCoverOptionsMap], e.GetCoverOptions());
      PutWord(out + 3, paper);
      out[5] = color;
      out[6] = type;
      out[7] = FindByteCode(m_maps[kPrintingOptionsMap], e.GetPrintingOptions());
      out[8] = FindByteCode(m_maps[kInserterMap], e.GetTray8Inserter());
      out[9] = units;
      PutWord(out + 10, length);
      PutWord(out + 12, width);
      return kCoverRecordSize;
    case kSPInsert:
      out[0] = kSpecialPageInsert;
      out[1] = kInsertRecordSize;
      out[2] = FindByteCode(m_maps[kInsertOptionsMap], e.GetInsertOptions());
      PutWord(out + 3, paper);
      out[5] = color;
      out[6] = type;
      out[7] = FindByteCode(m_maps[kInserterMap], e.GetTray8Inserter());
      out[8] = units;
      PutWord(out + 9, static_cast<uint32_t>(e.GetInsertQuantity()));
      PutWord(out + 11, static_cast<uint32_t>(e.GetInsertPage()));
      PutWord(out + 13, length);
      PutWord(out + 15, width);
      return kInsertRecordSize;
    default:
      out[0] = kSpecialPageException;
      out[1] = kExceptionRecordSize;
      PutWord(out + 2, paper);
      out[4] = color;
      out[5] = type;
      out[6] = FindByteCode(m_maps[kDuplexMap], e.GetExceptionDuplex());
      out[7] = units;
      PutWord(out + 8, static_cast<uint32_t>(e.GetFirstPage()));
      PutWord(out + 10, static_cast<uint32_t>(e.GetLastPage()));
      PutWord(out + 12, length);
      PutWord(out + 14, width);
      return kExceptionRecordSize;
  }
}

const BYTE* CSP_ListViewDisplayInfo::Serialize(DWORD* size) {
  m_value.assign(kSpecialPagesValueSize, 0);
  m_hasValue = true;
  const auto count = static_cast<uint32_t>(m_elements.size());
  PutWord(m_value.data(), count);
  PutWord(m_value.data() + 2, count >> 16);
  // The limits of adding, and the reading's refusal of a list that would
  // not be written again whole, keep every record and the end byte inside
  // the value; the check below only guards them.
  size_t at = 4;
  for (const auto& e : m_elements) {
    const size_t record = e->GetKind() == kSPInsert      ? kInsertRecordSize
                          : e->GetKind() == kSPException ? kExceptionRecordSize
                                                         : kCoverRecordSize;
    if (at + record + 1 > m_value.size()) break;
    at += WriteRecord(m_value.data() + at, *e);
  }
  m_usedSize = at + 1;
  if (size != nullptr) *size = kSpecialPagesValueSize;
  return m_value.data();
}

HRESULT CSP_ListViewDisplayInfo::Store(IDataMgr* dataMgr) {
  DWORD size = 0;
  const BYTE* value = Serialize(&size);
  if (value == nullptr || dataMgr == nullptr) return E_FAIL;
  const HRESULT whole = dataMgr->SetValue(SummaryFeature(), value, size);
  if (SUCCEEDED(whole) || m_usedSize >= size) return whole;
  // A feature declared with fewer bytes refuses the whole size; what the
  // records take may still fit it.
  return dataMgr->SetValue(SummaryFeature(), value, static_cast<DWORD>(m_usedSize));
}

size_t CSP_ListViewDisplayInfo::FieldSize(IDataMgr* dataMgr) {
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  if (dataMgr == nullptr ||
      FAILED(dataMgr->GetFeatureAttribute(SummaryFeature().c_str(), "DefaultOption", &type, &data, &size)) ||
      size == 0)
    return kSpecialPagesValueSize;
  return std::min<size_t>(size, kSpecialPagesValueSize);
}

size_t CSP_ListViewDisplayInfo::WrittenSize() const {
  size_t size = 4 + 1;
  for (const auto& e : m_elements)
    size += e->GetKind() == kSPInsert      ? kInsertRecordSize
            : e->GetKind() == kSPException ? kExceptionRecordSize
                                           : kCoverRecordSize;
  return size;
}

bool CSP_ListViewDisplayInfo::LoadFromSettings(IDataMgr* dataMgr) {
  // Read whole, in the size the store holds, as the rendering plug-in reads
  // it; a value that cannot be read is an empty list. A page that opens
  // again with the same settings costs one read and one compare (the
  // settings keep the value's decoded bytes while its text is the same).
  if (dataMgr == nullptr ||
      ReadSpecialPagesValue([dataMgr](BYTE* buffer, DWORD* bytes) {
        return dataMgr->GetValue(SummaryFeature(), buffer, bytes);
      }, m_scratch) == SpecialPagesReading::kUnreadable)
    m_scratch.clear();
  if (m_scratch.empty()) m_scratch.assign(kSpecialPagesValueSize, 0);  // an empty list
  // The same value under another printer's description still needs that
  // description's codes.
  IDeviceModelMgr* manager = dataMgr != nullptr ? dataMgr->GetDeviceModelMgr() : nullptr;
  if (manager != nullptr && m_mapsDescription != manager->GetDeviceDescription()) BuildCodeMaps(dataMgr);
  if (m_hasValue && SameValue(m_scratch, m_value)) return true;
  Deserialize(dataMgr, m_scratch);
  if (m_records.records > 0 && !m_elements.empty()) {
    Select(0);
    SyncCoverOptions(dataMgr);
    LinkCoverSelection();
    m_numberInSequence = 0;
    if (dataMgr != nullptr) dataMgr->GetOptionInt("NumberInSequence", m_numberInSequence);
  }
  m_modified = true;
  return true;
}

bool CSP_ListViewDisplayInfo::Deserialize(IDataMgr* dataMgr, std::vector<BYTE> value) {
  if (m_hasValue && SameValue(value, m_value)) return false;
  m_value = std::move(value);
  m_hasValue = true;
  // The maps depend on the description alone, which a sheet reopened on
  // the same printer shares.
  if (!HasCodeMapsOf(dataMgr)) BuildCodeMaps(dataMgr);
  m_undo.clear();
  m_elements.clear();
  // The same reading as the job's: every record kept, and a value that
  // cannot be kept whole gives no pages here either.
  m_reading = ParseSpecialPages(m_records, m_value.data(), m_value.size());
  if (m_records.records > 0) ReadEntries();
  return true;
}

void CSP_ListViewDisplayInfo::ReadEntries() {
  for (; m_records.cursor < m_records.entries.size(); ++m_records.cursor) {
    const SpecialPageEntry& r = m_records.entries[m_records.cursor];
    if (r.kind == kSpecialPageEnd) break;
    const std::string paper = CodeToKeyword(m_maps[kPaperSizeMap], r.media.paperSize);
    const std::string color = CodeToKeyword(m_maps[kPaperColorMap], r.media.paperColor);
    const std::string type = CodeToKeyword(m_maps[kPaperTypeMap], r.media.paperType);
    const std::string units = CodeToKeyword(m_maps[kUnitsMap], r.units);
    switch (r.kind) {
      case kSpecialPageFrontCover:
      case kSpecialPageBackCover:
        m_elements.push_back(std::make_unique<CSP_CoverElement>(
            CodeToKeyword(m_maps[kCoverOptionsMap], r.coverOptions), paper, color, type,
            CodeToKeyword(m_maps[kPrintingOptionsMap], r.printingOptions),
            CodeToKeyword(m_maps[kInserterMap], r.media.inserterTray), units, r.media.customLength,
            r.media.customWidth, r.kind, 0));
        break;
      case kSpecialPageInsert:
        m_elements.push_back(std::make_unique<CSP_InsertElement>(
            CodeToKeyword(m_maps[kInsertOptionsMap], r.insertOptions), paper, color, type,
            CodeToKeyword(m_maps[kInserterMap], r.media.inserterTray), units, r.quantity, r.page,
            r.media.customLength, r.media.customWidth, 0));
        break;
      default: {
        auto exception = std::make_unique<CSP_ExceptionElement>(paper, color, type, units, r.media.customLength,
                                                                r.media.customWidth, 0);
        exception->SetExceptionDuplex(CodeToKeyword(m_maps[kDuplexMap], r.exceptionDuplex));
        exception->SetFirstPage(r.firstPage);
        exception->SetLastPage(r.lastPage);
        m_elements.push_back(std::move(exception));
        break;
      }
    }
  }
}

}  // namespace Qvpf
