#include "ps/main/functions/zpifmaker.h"

#include <cstdlib>
#include <list>

#include "framework/manager/idevicemodelmgr.h"

namespace Qvpf {

namespace {

uint16_t SpecialPagesLe16(const uint8_t* record, size_t at) {
  return static_cast<uint16_t>(record[at] | (record[at + 1] << 8));
}

// The record's size as the value lays it out.
size_t SpecialRecordSize(uint8_t type) {
  switch (type) {
    case kSpecialFrontCover:
    case kSpecialBackCover:
      return 14;
    case kSpecialInsert:
      return 17;
    case kSpecialException:
      return 16;
    default:
      return 0;
  }
}

// A decimal code of "*Value:"; false for anything else.
bool ParseZpifCode(const std::string& text, int& code) {
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  code = std::atoi(text.c_str());
  return true;
}

std::string EscapeTicketText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool FirstZpifValue(IDeviceModelMgr* model, const std::string& feature, const std::string& option, const char* keyword,
                    std::string& value) {
  std::vector<std::string> values;
  if (model->GetOptionAttributeList(feature, option, keyword, values) != S_OK || values.empty()) return false;
  value = values.front();
  return true;
}

std::list<std::string> ZpifOptionsOf(IDeviceModelMgr* model, const char* feature) {
  std::list<std::string> names;
  if (model->GetOptionNameList(feature, names, 0) != S_OK) names.clear();
  return names;
}

// The ticket's text, one element a line.
class ZpifTicketWriter {
 public:
  explicit ZpifTicketWriter(std::string& text) : m_text(text) {}

  void Open(const char* name, const char* syntax = nullptr) {
    StartTag(name, syntax);
    ++m_level;
  }
  void Close(const char* name) {
    --m_level;
    Line();
    m_text += "</";
    m_text += name;
    m_text += '>';
  }
  void Value(const char* name, const std::string& syntax, const std::string& value) {
    StartTag(name, syntax.c_str());
    m_text += EscapeTicketText(value);
    m_text += "</";
    m_text += name;
    m_text += '>';
  }
  void Integer(const char* name, unsigned value) { Value(name, "integer", std::to_string(value)); }
  int Level() const { return m_level; }

 private:
  void Line() {
    m_text += "\r\n";
    m_text.append(static_cast<size_t>(m_level), '\t');
  }
  void StartTag(const char* name, const char* syntax) {
    Line();
    m_text += '<';
    m_text += name;
    if (syntax != nullptr) {
      m_text += " syntax=\"";
      m_text += EscapeTicketText(syntax);
      m_text += '"';
    }
    m_text += '>';
  }

  std::string& m_text;
  int m_level = 0;
};

void WriteTicketMediaCollection(ZpifTicketWriter& writer, const SpecialPageEntry& entry, const ZpifCodeTables& tables) {
  writer.Open("media-col", "collection");
  const auto inserter = entry.hasTray8 ? tables.tray8.find(entry.tray8) : tables.tray8.end();
  if (inserter != tables.tray8.end() && inserter->second == "On") {
    writer.Value("media-type", "name", "interposer");
    writer.Close("media-col");
    return;
  }
  if (auto type = tables.mediaType.find(entry.mediaType); type != tables.mediaType.end())
    writer.Value("media-type", type->second.first, type->second.second);
  if (auto colour = tables.mediaColor.find(entry.mediaColor); colour != tables.mediaColor.end())
    writer.Value("media-color", colour->second.first, colour->second.second);
  if (auto paper = tables.paperSize.find(entry.paperSize); paper != tables.paperSize.end()) {
    if (paper->second == "SpecifySize") {
      writer.Open("media-size", "collection");
      writer.Integer("x-dimension", entry.customWidth * 10u);
      writer.Integer("y-dimension", entry.customLength * 10u);
      writer.Close("media-size");
    } else if (auto size = tables.paperDimension.find(paper->second); size != tables.paperDimension.end()) {
      writer.Open("media-size", "collection");
      writer.Value("x-dimension", size->second.first, size->second.second.first);
      writer.Value("y-dimension", size->second.first, size->second.second.second);
      writer.Close("media-size");
    }
  }
  writer.Close("media-col");
}

void WriteTicketRange(ZpifTicketWriter& writer, const char* name, unsigned lower, unsigned upper) {
  writer.Open(name, "1setOf");
  writer.Open("value", "rangeOfInteger");
  writer.Integer("lower-bound", lower);
  writer.Integer("upper-bound", upper);
  writer.Close("value");
  writer.Close(name);
}

}  // namespace

bool ParseSpecialPages(const uint8_t* data, size_t size, std::vector<SpecialPageEntry>& entries) {
  entries.clear();
  if (data == nullptr || size <= 4) return false;
  const uint32_t count =
      static_cast<uint32_t>(data[0] | (data[1] << 8) | (data[2] << 16)) | (static_cast<uint32_t>(data[3]) << 24);
  size_t at = 4;
  for (;;) {
    if (at >= size) return false;  // no end record
    const uint8_t* record = data + at;
    if (record[0] == 0) break;
    const size_t needed = SpecialRecordSize(record[0]);
    if (needed == 0 || size - at < needed) return false;
    const size_t length = record[1];
    if (length < needed || length > size - at) return false;
    SpecialPageEntry entry;
    entry.type = record[0];
    switch (entry.type) {
      case kSpecialFrontCover:
      case kSpecialBackCover:
        entry.paperSize = SpecialPagesLe16(record, 3);
        entry.mediaColor = record[5];
        entry.mediaType = record[6];
        entry.coverType = record[7];
        entry.tray8 = record[8];
        entry.hasTray8 = true;
        entry.customLength = SpecialPagesLe16(record, 10);
        entry.customWidth = SpecialPagesLe16(record, 12);
        break;
      case kSpecialInsert:
        entry.insertPosition = record[2];
        entry.paperSize = SpecialPagesLe16(record, 3);
        entry.mediaColor = record[5];
        entry.mediaType = record[6];
        entry.tray8 = record[7];
        entry.hasTray8 = true;
        entry.insertCount = SpecialPagesLe16(record, 9);
        entry.pageNumber = SpecialPagesLe16(record, 11);
        entry.customLength = SpecialPagesLe16(record, 13);
        entry.customWidth = SpecialPagesLe16(record, 15);
        break;
      default:
        entry.paperSize = SpecialPagesLe16(record, 2);
        entry.mediaColor = record[4];
        entry.mediaType = record[5];
        entry.sides = record[6];
        entry.firstPage = SpecialPagesLe16(record, 8);
        entry.lastPage = SpecialPagesLe16(record, 10);
        entry.customLength = SpecialPagesLe16(record, 12);
        entry.customWidth = SpecialPagesLe16(record, 14);
        break;
    }
    entries.push_back(entry);
    at += length;
  }
  return !entries.empty() && entries.size() == count;
}

void ZpifCodeTables::Build(IDeviceModelMgr* model) {
  if (model == nullptr) return;
  // Media type and colour: the code from the special-pages feature, the
  // ticket's syntax and value from the job's own feature.
  auto syntaxTable = [model](const char* feature, const char* codeFeature, std::map<int, SyntaxValue>& table) {
    for (const std::string& option : ZpifOptionsOf(model, feature)) {
      std::string code, syntax, value;
      int number = 0;
      if (FirstZpifValue(model, codeFeature, option, "*Value:", code) && ParseZpifCode(code, number) &&
          FirstZpifValue(model, feature, option, "*ZPIFSyntax:", syntax) &&
          FirstZpifValue(model, feature, option, "*ZPIFValue:", value))
        table[number] = {syntax, value};
    }
  };
  syntaxTable("PaperType", "SPPaperType", mediaType);
  syntaxTable("PaperColor", "SPPaperColor", mediaColor);
  syntaxTable("Duplex", "Duplex", sides);
  syntaxTable("CoverPrintingOptions", "CoverPrintingOptions", coverType);
  auto nameTable = [model](const char* feature, std::map<int, std::string>& table) {
    for (const std::string& option : ZpifOptionsOf(model, feature)) {
      std::string code;
      int number = 0;
      if (FirstZpifValue(model, feature, option, "*Value:", code) && ParseZpifCode(code, number))
        table[number] = option;
    }
  };
  nameTable("SPPaperSize", paperSize);
  nameTable("SPTray8Inserter", tray8);
  nameTable("InsertOptions", insertPosition);
  for (const auto& [code, option] : paperSize) {
    std::string syntax;
    std::vector<std::string> values;
    if (!FirstZpifValue(model, "SPPaperSize", option, "*ZPIFSyntax:", syntax) ||
        model->GetOptionAttributeList("SPPaperSize", option, "*ZPIFValue:", values) != S_OK || values.empty())
      continue;
    // "(width,length)", as one text or as the list's two values.
    std::string joined;
    for (const std::string& value : values) joined += (joined.empty() ? "" : ",") + value;
    std::vector<std::string> numbers;
    std::string number;
    for (char c : joined) {
      if (c == '(' || c == ')' || c == ' ') continue;
      if (c == ',') {
        numbers.push_back(number);
        number.clear();
      } else {
        number += c;
      }
    }
    numbers.push_back(number);
    int width = 0, length = 0;
    if (numbers.size() == 2 && ParseZpifCode(numbers[0], width) && ParseZpifCode(numbers[1], length))
      paperDimension[option] = {syntax, {numbers[0], numbers[1]}};
  }
}

bool BuildSpecialPagesTicket(const std::vector<SpecialPageEntry>& entries, const ZpifCodeTables& tables, bool booklet,
                             std::string& out) {
  if (entries.empty()) return false;
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
  ZpifTicketWriter writer(text);
  writer.Open("zpif version=\"1.0\" qvrs-version=\"2.06\" xml:lang=\"en-US\"");
  writer.Open("job-template-attributes");
  const char* openSet = nullptr;
  size_t handled = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    const SpecialPageEntry& entry = entries[i];
    // In a booklet the back cover is the front cover's other half.
    if (booklet && entry.type == kSpecialBackCover && i > 0) {
      ++handled;
      continue;
    }
    const char* set = entry.type == kSpecialInsert      ? "insert-sheet"
                      : entry.type == kSpecialException ? "page-overrides"
                                                        : nullptr;
    if (openSet != nullptr && set != openSet) {
      writer.Close(openSet);
      openSet = nullptr;
    }
    if (set != nullptr && openSet == nullptr) {
      writer.Open(set, "1setOf");
      openSet = set;
    }
    switch (entry.type) {
      case kSpecialFrontCover:
      case kSpecialBackCover: {
        const char* name = entry.type == kSpecialFrontCover ? "cover-front" : "cover-back";
        const auto cover = tables.coverType.find(entry.coverType);
        if (cover == tables.coverType.end()) return false;
        writer.Open(name, "collection");
        writer.Value("cover-type", cover->second.first, cover->second.second);
        WriteTicketMediaCollection(writer, entry, tables);
        writer.Close(name);
        break;
      }
      case kSpecialInsert: {
        const auto position = tables.insertPosition.find(entry.insertPosition);
        const bool before = position != tables.insertPosition.end() && position->second == "Before";
        writer.Open("value", "collection");
        writer.Integer("insert-after-page-number", before ? 0u : entry.pageNumber);
        writer.Integer("insert-count", entry.insertCount);
        WriteTicketMediaCollection(writer, entry, tables);
        writer.Close("value");
        break;
      }
      case kSpecialException: {
        writer.Open("value", "collection");
        WriteTicketRange(writer, "input-documents", 1, 1);
        WriteTicketRange(writer, "pages", entry.firstPage, entry.lastPage);
        if (auto sides = tables.sides.find(entry.sides); sides != tables.sides.end())
          writer.Value("sides", sides->second.first, sides->second.second);
        WriteTicketMediaCollection(writer, entry, tables);
        writer.Close("value");
        break;
      }
      default:
        return false;
    }
    ++handled;
  }
  if (openSet != nullptr) writer.Close(openSet);
  writer.Close("job-template-attributes");
  writer.Close("zpif");
  if (handled != entries.size() || writer.Level() != 0) return false;
  out += text;
  return true;
}

bool SupportsSpecialPagesTicket(IDeviceModelMgr* deviceModel) {
  std::string option;
  return deviceModel != nullptr && deviceModel->GetOptionString("pfsst_ZPIF_SpecialPages", option) == S_OK &&
         option == "ON";
}

bool CZPIFMaker::MakeHeader(std::string& out) {
  if (m_deviceModel == nullptr) return true;
  // The first call asks for the size (an empty value has none).
  DWORD size = 0;
  const HRESULT sized = m_deviceModel->GetValue("SpecialPagesSummary", nullptr, &size);
  if ((sized != S_OK && sized != E_OUTOFMEMORY) || size == 0) return true;
  std::vector<uint8_t> value(size);
  DWORD read = size;
  if (m_deviceModel->GetValue("SpecialPagesSummary", value.data(), &read) != S_OK) return true;
  if (read < size) value.resize(read);
  std::vector<SpecialPageEntry> entries;
  if (!ParseSpecialPages(value.data(), value.size(), entries)) return true;
  std::string option;
  const bool booklet = (m_deviceModel->GetOptionString("BookletLayout", option) == S_OK && option == "On") ||
                       (m_deviceModel->GetOptionString("BookletFinishing", option) == S_OK &&
                        (option == "FoldAndStaple" || option == "Fold"));
  ZpifCodeTables tables;
  tables.Build(m_deviceModel);
  BuildSpecialPagesTicket(entries, tables, booklet, out);
  return true;
}

}  // namespace Qvpf
