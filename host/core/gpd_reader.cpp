// The GPD reader of the Unidrv core stand-in.
#include "host/core/gpd_reader.h"

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

#include "host/core/core_features.h"

namespace prnhost::core {

namespace {

struct Token {
  enum Kind { Entry, Open, Close } kind;
  std::string keyword;  // without '*' and ':'
  std::string value;    // trimmed
  int line;
};

struct ParseError {
  int line;
  std::string message;
};

std::string Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return std::string(s.substr(b, e - b + 1));
}

std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  int line = 1;
  size_t i = 0;
  auto atLineEnd = [&]() { return i >= text.size() || text[i] == '\n'; };
  while (i < text.size()) {
    char c = text[i];
    if (c == '\n') {
      ++line;
      ++i;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '{') {
      tokens.push_back({Token::Open, {}, {}, line});
      ++i;
    } else if (c == '}') {
      tokens.push_back({Token::Close, {}, {}, line});
      ++i;
    } else if (c == '*' && i + 1 < text.size() && text[i + 1] == '%') {
      while (!atLineEnd()) ++i;
    } else if (c == '*') {
      size_t start = ++i;
      while (i < text.size() && text[i] != ':' && text[i] != '\n' && text[i] != '{' && text[i] != '}' &&
             text[i] != ' ' && text[i] != '\t')
        ++i;
      std::string keyword(text.substr(start, i - start));
      if (keyword.empty() || i >= text.size() || text[i] != ':')
        throw ParseError{line, "\"*" + keyword + "\" is not followed by a colon"};
      ++i;
      // The value runs to the end of the line, a brace or a comment outside quotes.
      std::string value;
      bool quoted = false;
      int depth = 0;
      while (!atLineEnd()) {
        char v = text[i];
        if (v == '"') quoted = !quoted;
        if (!quoted) {
          if (v == '(') ++depth;
          if (v == ')') --depth;
          if (depth == 0 && (v == '{' || v == '}')) break;
          if (v == '*' && i + 1 < text.size() && text[i + 1] == '%') break;
          if (depth == 0 && v == '*') break;  // the next entry on the same line
        }
        value.push_back(v);
        ++i;
      }
      if (quoted) throw ParseError{line, "unterminated quoted text in *" + keyword};
      if (depth != 0) throw ParseError{line, "unbalanced parentheses in *" + keyword};
      tokens.push_back({Token::Entry, keyword, Trim(value), line});
    } else {
      throw ParseError{line, std::string("unexpected character '") + c + "'"};
    }
  }
  return tokens;
}

std::string Unquote(const std::string& value, int line, const std::string& keyword) {
  if (value.size() < 2 || value.front() != '"' || value.back() != '"')
    throw ParseError{line, "*" + keyword + " needs a quoted text"};
  return value.substr(1, value.size() - 2);
}

bool IsName(const std::string& v) {
  if (v.empty()) return false;
  for (char c : v)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
  return true;
}

std::string Name(const std::string& value, int line, const std::string& keyword) {
  if (!IsName(value)) throw ParseError{line, "*" + keyword + " needs a name, not \"" + value + "\""};
  return value;
}

LONG Number(const std::string& value, int line, const std::string& keyword) {
  LONG v = 0;
  if (!ParseDecimal(value, true, v)) throw ParseError{line, "*" + keyword + " needs a number, not \"" + value + "\""};
  return v;
}

// The items of NAME(a, b, ...).
std::vector<std::string> Items(const std::string& value, const char* head, int line, const std::string& keyword) {
  std::string h = std::string(head) + "(";
  if (value.rfind(h, 0) != 0 || value.back() != ')')
    throw ParseError{line, "*" + keyword + " needs " + head + "(...), not \"" + value + "\""};
  std::vector<std::string> items;
  std::string inner = value.substr(h.size(), value.size() - h.size() - 1);
  std::stringstream ss(inner);
  std::string item;
  while (std::getline(ss, item, ',')) items.push_back(Trim(item));
  if (items.empty() || (items.size() == 1 && items[0].empty())) throw ParseError{line, "*" + keyword + " is empty"};
  return items;
}

std::pair<LONG, LONG> Pair(const std::string& value, int line, const std::string& keyword) {
  auto items = Items(value, "PAIR", line, keyword);
  if (items.size() != 2) throw ParseError{line, "*" + keyword + " needs PAIR(x, y)"};
  return {Number(items[0], line, keyword), Number(items[1], line, keyword)};
}

struct PendingConstraint {
  std::string f1, o1, f2, o2;
  int line;
};

std::pair<std::string, std::string> FeatureOption(const std::string& item, int line) {
  size_t dot = item.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == item.size())
    throw ParseError{line, "\"" + item + "\" is not Feature.Option"};
  return {item.substr(0, dot), item.substr(dot + 1)};
}

class Parser {
 public:
  explicit Parser(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

  CoreModel Run() {
    model_.kind = CoreKind::Unidrv;
    model_.masterUnitsX = model_.masterUnitsY = 1200;
    bool haveModelName = false;
    while (pos_ < tokens_.size()) {
      const Token& t = tokens_[pos_++];
      if (t.kind == Token::Close) throw ParseError{t.line, "'}' without a matching '{'"};
      if (t.kind == Token::Open) throw ParseError{t.line, "'{' without a *Feature or *Option before it"};
      if (t.keyword == "Feature") {
        ParseFeature(t);
      } else if (t.keyword == "ModelName") {
        model_.modelName = Unquote(t.value, t.line, t.keyword);
        model_.globals["ModelName"] = AttributeValue::Ascii(model_.modelName);
        haveModelName = true;
      } else if (t.keyword == "GPDSpecVersion" || t.keyword == "GPDFileVersion") {
        model_.globals[t.keyword] = AttributeValue::Ascii(Unquote(t.value, t.line, t.keyword));
      } else if (t.keyword == "MasterUnits") {
        auto [x, y] = Pair(t.value, t.line, t.keyword);
        if (x < 100 || y < 100) throw ParseError{t.line, "*MasterUnits below 100"};
        model_.masterUnitsX = x;
        model_.masterUnitsY = y;
      } else if (t.keyword == "PrinterType") {
        std::string v = Name(t.value, t.line, t.keyword);
        if (v != "PAGE" && v != "SERIAL" && v != "TTY") throw ParseError{t.line, "unknown *PrinterType " + v};
        model_.globals[t.keyword] = AttributeValue::Ascii(v);
      } else if (t.keyword == "ResourceDLL") {
        model_.globals[t.keyword] = AttributeValue::Ascii(Unquote(t.value, t.line, t.keyword));
      } else if (t.keyword == "CodePage") {
        model_.globals[t.keyword] = AttributeValue::Dword(static_cast<DWORD>(Number(t.value, t.line, t.keyword)));
      } else if (t.keyword == "InvalidCombination") {
        auto items = Items(t.value, "LIST", t.line, t.keyword);
        if (items.size() != 2) throw ParseError{t.line, "*InvalidCombination takes exactly two Feature.Option items"};
        auto a = FeatureOption(items[0], t.line), b = FeatureOption(items[1], t.line);
        pending_.push_back({a.first, a.second, b.first, b.second, t.line});
      } else {
        throw ParseError{t.line, "unsupported keyword *" + t.keyword};
      }
    }
    if (!haveModelName) throw ParseError{tokens_.empty() ? 1 : tokens_.back().line, "missing *ModelName"};
    if (model_.features.empty()) throw ParseError{tokens_.empty() ? 1 : tokens_.back().line, "no *Feature"};
    for (const auto& p : pending_) {
      CoreConstraint c;
      c.feature1 = model_.FindFeature(p.f1);
      c.feature2 = model_.FindFeature(p.f2);
      if (c.feature1 < 0) throw ParseError{p.line, "constraint names the unknown feature " + p.f1};
      if (c.feature2 < 0) throw ParseError{p.line, "constraint names the unknown feature " + p.f2};
      c.option1 = model_.FindOption(c.feature1, p.o1);
      c.option2 = model_.FindOption(c.feature2, p.o2);
      if (c.option1 < 0) throw ParseError{p.line, "constraint names the unknown option " + p.f1 + "." + p.o1};
      if (c.option2 < 0) throw ParseError{p.line, "constraint names the unknown option " + p.f2 + "." + p.o2};
      model_.constraints.push_back(c);
    }
    return std::move(model_);
  }

 private:
  void ExpectOpen(const Token& owner) {
    if (pos_ >= tokens_.size() || tokens_[pos_].kind != Token::Open)
      throw ParseError{owner.line, "*" + owner.keyword + ": " + owner.value + " needs a '{' block"};
    ++pos_;
  }

  void ParseFeature(const Token& head) {
    CoreFeature f;
    f.keyword = Name(head.value, head.line, head.keyword);
    if (model_.FindFeature(f.keyword) >= 0) throw ParseError{head.line, "feature " + f.keyword + " defined twice"};
    f.uiType = "PickOne";
    ExpectOpen(head);
    std::string defaultOption;
    int defaultLine = head.line;
    for (;;) {
      if (pos_ >= tokens_.size()) throw ParseError{head.line, "feature " + f.keyword + " is not closed with '}'"};
      const Token& t = tokens_[pos_++];
      if (t.kind == Token::Close) break;
      if (t.kind == Token::Open) throw ParseError{t.line, "'{' without a *Option before it"};
      if (t.keyword == "Option") {
        ParseOption(t, f);
      } else if (t.keyword == "Name") {
        f.displayText = Utf8ToUtf16(Unquote(t.value, t.line, t.keyword));
      } else if (t.keyword == "rcNameID") {
        f.attributes["rcNameID"] = AttributeValue::Long(Number(t.value, t.line, t.keyword));
      } else if (t.keyword == "DefaultOption") {
        defaultOption = Name(t.value, t.line, t.keyword);
        defaultLine = t.line;
      } else if (t.keyword == "FeatureType") {
        std::string v = Name(t.value, t.line, t.keyword);
        if (v == "PRINTER_PROPERTY") f.sticky = Sticky::Printer;
        else if (v == "DOC_PROPERTY" || v == "JOB_PROPERTY") f.sticky = Sticky::Document;
        else throw ParseError{t.line, "unknown *FeatureType " + v};
        f.attributes["FeatureType"] = AttributeValue::Ascii(v);
      } else if (t.keyword == "ConcealFromUI?") {
        std::string v = Name(t.value, t.line, t.keyword);
        if (v != "TRUE" && v != "FALSE") throw ParseError{t.line, "*ConcealFromUI? needs TRUE or FALSE"};
      } else {
        throw ParseError{t.line, "unsupported keyword *" + t.keyword + " in feature " + f.keyword};
      }
    }
    if (f.options.empty()) throw ParseError{head.line, "feature " + f.keyword + " has no *Option"};
    if (defaultOption.empty()) throw ParseError{head.line, "feature " + f.keyword + " has no *DefaultOption"};
    int d = -1;
    for (size_t i = 0; i < f.options.size(); ++i)
      if (f.options[i].keyword == defaultOption) d = static_cast<int>(i);
    if (d < 0) throw ParseError{defaultLine, "*DefaultOption " + defaultOption + " names no option of " + f.keyword};
    f.defaultIndex = d;
    model_.features.push_back(std::move(f));
  }

  void ParseOption(const Token& head, CoreFeature& f) {
    CoreOption o;
    o.keyword = Name(head.value, head.line, head.keyword);
    for (const auto& existing : f.options)
      if (existing.keyword == o.keyword)
        throw ParseError{head.line, "option " + o.keyword + " of " + f.keyword + " defined twice"};
    ExpectOpen(head);
    for (;;) {
      if (pos_ >= tokens_.size()) throw ParseError{head.line, "option " + o.keyword + " is not closed with '}'"};
      const Token& t = tokens_[pos_++];
      if (t.kind == Token::Close) break;
      if (t.kind == Token::Open) throw ParseError{t.line, "unexpected '{' in option " + o.keyword};
      const std::string& k = t.keyword;
      if (k == "Name") {
        o.displayText = Utf8ToUtf16(Unquote(t.value, t.line, k));
      } else if (k == "rcNameID") {
        o.attributes[k] = AttributeValue::Long(Number(t.value, t.line, k));
      } else if (k == "OptionID") {
        LONG id = Number(t.value, t.line, k);
        if (id < 1 || id > 32767) throw ParseError{t.line, "*OptionID out of range"};
        o.devmodeCode = static_cast<SHORT>(id);
      } else if (k == "PageDimensions" || k == "PrintableArea" || k == "PrintableOrigin" || k == "MinSize" ||
                 k == "MaxSize") {
        auto [x, y] = Pair(t.value, t.line, k);
        if (x < 0 || y < 0) throw ParseError{t.line, "*" + k + " has a negative value"};
        o.attributes[k] = AttributeValue::Size(x, y);
      } else if (k == "DPI") {
        auto [x, y] = Pair(t.value, t.line, k);
        if (x <= 0 || y <= 0 || x > 32767 || y > 32767) throw ParseError{t.line, "*DPI out of range"};
        o.attributes[k] = AttributeValue::Size(x, y);
        o.devmodeCode = static_cast<SHORT>(x);
      } else if (k == "MaxPrintableWidth" || k == "CustPrintableOriginX" || k == "CustPrintableOriginY") {
        LONG v = Number(t.value, t.line, k);
        if (v < 0) throw ParseError{t.line, "*" + k + " is negative"};
        o.attributes[k] = AttributeValue::Long(v);
      } else if (k == "Constraints") {
        std::vector<std::string> items =
            t.value.rfind("LIST(", 0) == 0 ? Items(t.value, "LIST", t.line, k) : std::vector<std::string>{t.value};
        for (const auto& item : items) {
          auto fo = FeatureOption(item, t.line);
          pending_.push_back({f.keyword, o.keyword, fo.first, fo.second, t.line});
        }
      } else {
        throw ParseError{t.line, "unsupported keyword *" + k + " in option " + o.keyword};
      }
    }
    f.options.push_back(std::move(o));
  }

  std::vector<Token> tokens_;
  size_t pos_ = 0;
  CoreModel model_;
  std::vector<PendingConstraint> pending_;
};

}  // namespace

bool ParseGpdModel(std::string_view text, const std::string& fileName, CoreModel& model, std::string& error) {
  try {
    CoreModel m = Parser(Tokenize(text)).Run();
    CompleteUnidrvModel(m);
    model = std::move(m);
    return true;
  } catch (const ParseError& e) {
    error = fileName + ":" + std::to_string(e.line) + ": " + e.message;
    return false;
  }
}

bool ReadGpdModel(const std::string& hostPath, CoreModel& model, std::string& error) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) {
    error = hostPath + ": cannot be opened";
    return false;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
      static_cast<unsigned char>(text[2]) == 0xBF)
    text.erase(0, 3);
  return ParseGpdModel(text, hostPath, model, error);
}

}  // namespace prnhost::core
