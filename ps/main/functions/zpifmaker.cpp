/*
 * Translates the special-pages records of a job into an XML ticket. MakeHeader reads and parses
 * the stored value, fills the code tables from the device model and hands both to
 * BuildSpecialPagesTicket. That function looks up the records' numeric codes in the tables and
 * writes through ZpifTicketWriter, which tracks the nesting level. The text grows in a local
 * string and is appended to the output only when complete, so a record that cannot be written
 * leaves the header as it was.
 */
#include "ps/main/functions/zpifmaker.h"

#include <cstdlib>
#include <list>

#include "framework/manager/idevicemodelmgr.h"

namespace Qvpf {

namespace {

// A decimal code of "*Value:"; false for anything else.
bool ParseZpifCode(const std::string& text, int& code) {
  // Nine digits at most keep the number within int: 999999999 fits, while ten digits could
  // overflow in atoi. Signs and spaces are refused by the loop.
  if (text.empty() || text.size() > 9) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  code = std::atoi(text.c_str());
  return true;
}

// Each character is looked at once, so the ampersand of a replacement is not escaped again. An
// apostrophe can stay as it is because StartTag puts the attribute value in double quotes.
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
    // The level drops before the new line is started, so the closing tag is indented like its
    // opening one.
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
  // The name is written unescaped, which lets the root element bring its attributes along in it;
  // its Close then takes the bare name.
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

// A code without a table entry leaves its element out instead of failing the ticket. Every path
// must close "media-col", the early return included, or the final level check rejects the ticket.
void WriteTicketMediaCollection(ZpifTicketWriter& writer, const SpecialPageEntry& entry, const ZpifCodeTables& tables) {
  writer.Open("media-col", "collection");
  const auto inserter = entry.media.inserterTray != kNoInserterTray ? tables.tray8.find(entry.media.inserterTray)
                                                                 : tables.tray8.end();
  // A sheet from the inserter is described by its type alone; colour and size are skipped.
  if (inserter != tables.tray8.end() && inserter->second == "On") {
    writer.Value("media-type", "name", "interposer");
    writer.Close("media-col");
    return;
  }
  if (auto type = tables.mediaType.find(entry.media.paperType); type != tables.mediaType.end())
    writer.Value("media-type", type->second.first, type->second.second);
  if (auto colour = tables.mediaColor.find(entry.media.paperColor); colour != tables.mediaColor.end())
    writer.Value("media-color", colour->second.first, colour->second.second);
  if (auto paper = tables.paperSize.find(entry.media.paperSize); paper != tables.paperSize.end()) {
    if (paper->second == "SpecifySize") {
      writer.Open("media-size", "collection");
      // Custom sizes are scaled by ten, so a stored 2100 is written as 21000. Sizes from the
      // description are written as they stand.
      writer.Integer("x-dimension", entry.media.customWidth * 10u);
      writer.Integer("y-dimension", entry.media.customLength * 10u);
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

void ZpifCodeTables::Build(IDeviceModelMgr* model) {
  if (model == nullptr) return;
  // Media type and colour: the code from the special-pages feature, the
  // ticket's syntax and value from the job's own feature.
  auto syntaxTable = [model](const char* feature, const char* codeFeature, std::map<int, SyntaxValue>& table) {
    for (const std::string& option : ZpifOptionsOf(model, feature)) {
      std::string code, syntax, value;
      int number = 0;
      // An option enters the table only if its code, syntax and value are all present, matched
      // between the two features by option name. If two options share a code, the later one
      // replaces the earlier.
      if (FirstZpifValue(model, codeFeature, option, "*Value:", code) && ParseZpifCode(code, number) &&
          FirstZpifValue(model, feature, option, "*ZPIFSyntax:", syntax) &&
          FirstZpifValue(model, feature, option, "*ZPIFValue:", value))
        table[number] = {syntax, value};
    }
  };
  syntaxTable("PaperType", "SPPaperType", mediaType);
  syntaxTable("PaperColor", "SPPaperColor", mediaColor);
  // The exception's sides: its code is the number the user interface stores
  // for the "ExceptionDuplex" option, so the option that carries the
  // ticket's value itself decodes it. Only a model whose exception options
  // name no ticket value falls back on the job's "Duplex" numbers: read
  // against another feature's numbers, "As the Document" and the three
  // choices reached the ticket shifted by one.
  syntaxTable("ExceptionDuplex", "ExceptionDuplex", sides);
  if (sides.empty()) syntaxTable("Duplex", "Duplex", sides);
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
  // This needs paperSize to be filled already. The dimensions are keyed by option name, so a
  // record's paper code reaches them in two steps: code to name, then name to dimensions.
  for (const auto& [code, option] : paperSize) {
    std::string syntax;
    std::vector<std::string> values;
    if (!FirstZpifValue(model, "SPPaperSize", option, "*ZPIFSyntax:", syntax) ||
        model->GetOptionAttributeList("SPPaperSize", option, "*ZPIFValue:", values) != S_OK || values.empty())
      continue;
    // "(width,length)", as one text or as the list's two values.
    std::string joined;
    // The two values "(2100" and "2970)" join to the same text as a single "(2100,2970)", and both
    // forms split into "2100" and "2970" below.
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
    // The last number has no comma after it, so it is added here. Anything but two numbers made of
    // digits leaves the option without dimensions, and the ticket then has no media-size for it
    // unless it is "SpecifySize".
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
    if (booklet && entry.kind == kSpecialPageBackCover && i > 0) {
      ++handled;
      continue;
    }
    // Neighbouring records of one kind share a set: two inserts followed by an exception give one
    // "insert-sheet" with two values, then a "page-overrides". A cover belongs to no set and
    // closes the open one.
    const char* set = entry.kind == kSpecialPageInsert      ? "insert-sheet"
                      : entry.kind == kSpecialPageException ? "page-overrides"
                                                        : nullptr;
    if (openSet != nullptr && set != openSet) {
      writer.Close(openSet);
      openSet = nullptr;
    }
    if (set != nullptr && openSet == nullptr) {
      writer.Open(set, "1setOf");
      openSet = set;
    }
    switch (entry.kind) {
      case kSpecialPageFrontCover:
      case kSpecialPageBackCover: {
        const char* name = entry.kind == kSpecialPageFrontCover ? "cover-front" : "cover-back";
        const auto cover = tables.coverType.find(entry.printingOptions);
        // An unknown cover code fails the whole ticket, whereas an unknown code for the sides of
        // an exception only leaves that element out.
        if (cover == tables.coverType.end()) return false;
        writer.Open(name, "collection");
        writer.Value("cover-type", cover->second.first, cover->second.second);
        WriteTicketMediaCollection(writer, entry, tables);
        writer.Close(name);
        break;
      }
      case kSpecialPageInsert: {
        const auto position = tables.insertPosition.find(entry.insertOptions);
        // A position code that is not in the table counts as not "Before", so the record's own
        // page number is written.
        const bool before = position != tables.insertPosition.end() && position->second == "Before";
        writer.Open("value", "collection");
        writer.Integer("insert-after-page-number", before ? 0u : entry.page);
        writer.Integer("insert-count", entry.quantity);
        WriteTicketMediaCollection(writer, entry, tables);
        writer.Close("value");
        break;
      }
      case kSpecialPageException: {
        writer.Open("value", "collection");
        WriteTicketRange(writer, "input-documents", 1, 1);
        WriteTicketRange(writer, "pages", entry.firstPage, entry.lastPage);
        if (auto sides = tables.sides.find(entry.exceptionDuplex); sides != tables.sides.end())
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
  // Each Open must have met its Close by now; a level other than 0 means broken nesting, and the
  // text is dropped.
  if (handled != entries.size() || writer.Level() != 0) return false;
  out += text;
  return true;
}

// The comparison is case-sensitive: this feature has to answer "ON", unlike the "On" expected of
// "BookletLayout". A null model or a failed query means no support.
bool SupportsSpecialPagesTicket(IDeviceModelMgr* deviceModel) {
  std::string option;
  return deviceModel != nullptr && deviceModel->GetOptionString("pfsst_ZPIF_SpecialPages", option) == S_OK &&
         option == "ON";
}

bool CZPIFMaker::MakeHeader(std::string& out) {
  if (m_deviceModel == nullptr) return true;
  // Read and parsed as the user interface reads it, limits included: a
  // value without records, or one that cannot be kept whole, has no ticket.
  std::vector<uint8_t> value;
  if (ReadSpecialPagesValue(m_deviceModel, value) != SpecialPagesReading::kRead) return true;
  SpecialPageRecordList records;
  if (ParseSpecialPages(records, value.data(), value.size()) != SpecialPagesReading::kRead) return true;
  records.entries.pop_back();  // the end entry
  // With the end entry gone the list may be empty; BuildSpecialPagesTicket then returns false and
  // appends nothing.
  const std::vector<SpecialPageEntry>& entries = records.entries;
  std::string option;
  const bool booklet = (m_deviceModel->GetOptionString("BookletLayout", option) == S_OK && option == "On") ||
                       (m_deviceModel->GetOptionString("BookletFinishing", option) == S_OK &&
                        (option == "FoldAndStaple" || option == "Fold"));
  ZpifCodeTables tables;
  tables.Build(m_deviceModel);
  // The result is deliberately not passed on: a ticket that cannot be built is left out, and
  // MakeHeader still succeeds.
  BuildSpecialPagesTicket(entries, tables, booklet, out);
  return true;
}

}  // namespace Qvpf
