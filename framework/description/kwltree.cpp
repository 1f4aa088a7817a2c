#include "framework/description/kwltree.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "framework/description/bufferedfile.h"
#include "framework/description/compileddescription.h"
#include "framework/util/qvfile.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"

namespace Qvpf {

// Search index of one long sibling list: the entries by keyword and by
// keyword and value (hash keys; the texts are compared on every hit), each
// vector in list order. In the tree's memory.
struct CParseNode::ListIndex {
  using Map = std::pmr::unordered_map<size_t, std::pmr::vector<CParseNode*>>;
  explicit ListIndex(std::pmr::memory_resource* memory) : byKeyword(memory), byEntry(memory) {}
  Map byKeyword;
  Map byEntry;
};

namespace {

// Lists shorter than this are searched by walking them.
constexpr uint32_t kIndexThreshold = 24;

size_t KeywordKey(std::string_view keyword) { return std::hash<std::string_view>()(keyword); }
size_t EntryKey(std::string_view keyword, std::string_view value) {
  const size_t k = std::hash<std::string_view>()(keyword);
  return k ^ (std::hash<std::string_view>()(value) + 0x9e3779b97f4a7c15ull + (k << 6) + (k >> 2));
}

enum CharClass : uint8_t { kQuote, kOpenParen, kCloseParen, kBrace, kBlank, kLineEnd, kOther };

struct ClassTable {
  CharClass c[256];
  constexpr ClassTable() : c() {
    for (int i = 0; i < 256; ++i) c[i] = kOther;
    c[static_cast<unsigned char>('"')] = kQuote;
    c[static_cast<unsigned char>('(')] = kOpenParen;
    c[static_cast<unsigned char>(')')] = kCloseParen;
    c[static_cast<unsigned char>('{')] = kBrace;
    c[static_cast<unsigned char>('}')] = kBrace;
    c[static_cast<unsigned char>(' ')] = kBlank;
    c[static_cast<unsigned char>('\t')] = kBlank;
    c[static_cast<unsigned char>('\n')] = kLineEnd;
    c[static_cast<unsigned char>('\r')] = kLineEnd;
  }
};
constexpr ClassTable kClasses;

inline CharClass Classify(int c) { return c < 0 ? kOther : kClasses.c[c & 0xFF]; }

std::string Narrow(const std::u16string& path) { return WideToUtf8(path); }

// The form of a path used to recognise a file that is already being read:
// the full path, '/' taken as '\', ASCII letters in upper case.
std::u16string NormalisedPath(const std::u16string& path) {
  std::u16string full = path;
  WCHAR buffer[MAX_PATH * 4];
  const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 4, buffer, nullptr);
  if (n > 0 && n < MAX_PATH * 4) full.assign(buffer, n);
  for (auto& ch : full) {
    if (ch == u'/') ch = u'\\';
    if (ch >= u'a' && ch <= u'z') ch = static_cast<char16_t>(ch - u'a' + u'A');
  }
  return full;
}

}  // namespace

// ---------------------------------------------------------------------------
// CTreeMemory

CTreeMemory::~CTreeMemory() {
  for (void* block : m_blocks) ::operator delete(block);
}

void* CTreeMemory::do_allocate(size_t bytes, size_t alignment) {
  if (bytes > kBlockSize / 4) {
    // A large piece gets a block of its own.
    void* block = ::operator new(bytes);
    m_blocks.push_back(block);
    return block;
  }
  size_t pad = (alignment - reinterpret_cast<uintptr_t>(m_next) % alignment) % alignment;
  if (m_next == nullptr || pad + bytes > m_left) {
    void* block = ::operator new(kBlockSize);
    m_blocks.push_back(block);
    m_next = static_cast<char*>(block);
    m_left = kBlockSize;
    pad = 0;
  }
  void* at = m_next + pad;
  m_next += pad + bytes;
  m_left -= pad + bytes;
  return at;
}

// ---------------------------------------------------------------------------
// CParseNode

CParseNode* CParseNode::Create(std::pmr::memory_resource* memory) {
  void* place = memory->allocate(sizeof(CParseNode), alignof(CParseNode));
  return new (place) CParseNode(memory);
}

void CParseNode::operator delete(CParseNode* node, std::destroying_delete_t) {
  // The memory belongs to the tree's resource, which releases it.
  node->~CParseNode();
}

CParseNode::~CParseNode() {
  if (m_head == this && m_parent != nullptr && m_parent->m_child == this) m_parent->m_child = nullptr;
  if (m_index != nullptr) {
    m_index->~ListIndex();
    m_index = nullptr;
  }
  std::vector<CParseNode*> work;
  if (m_child != nullptr) work.push_back(m_child);
  if (m_head == this && m_next != nullptr) work.push_back(m_next);
  m_child = nullptr;
  m_next = nullptr;
  while (!work.empty()) {
    CParseNode* node = work.back();
    work.pop_back();
    if (node->m_child != nullptr) work.push_back(node->m_child);
    if (node->m_next != nullptr) work.push_back(node->m_next);
    // Unlinked, so its own destructor has nothing left to walk.
    node->m_child = nullptr;
    node->m_next = nullptr;
    node->m_parent = nullptr;
    delete node;
  }
}

// ---------------------------------------------------------------------------
// CKwlTree: construction, files

CKwlTree::CKwlTree(const std::u16string& firstFile) {
  // The nodes live in the tree's memory, so that a parse error thrown out of
  // the constructor frees the nodes made so far with it.
  m_root = NewHead(nullptr);
  m_current = m_root;
  AddFile(firstFile);
}

CKwlTree::~CKwlTree() {
  // Every node, text and index is in the tree's memory, which its resource
  // releases at once; the nodes need no walk of their own.
  CloseFile();
  m_root = nullptr;
  m_macros.clear();
}

CParseNode* CKwlTree::NewHead(CParseNode* parent) {
  CParseNode* head = CParseNode::Create(&m_memory);
  head->m_head = head;
  head->m_parent = parent;
  head->m_tail = head;
  return head;
}

void CKwlTree::AddFile(const std::u16string& path) {
  m_current = m_root;
  m_macros.clear();
  if (IsBinaryFile(path)) {
    std::unique_ptr<CompiledDescription> compiled = CompiledDescription::ReadCacheFile(path);
    if (!compiled->IsValid()) {
      // The file adds nothing; the rest of the description still loads.
      m_refusedFiles.push_back({path, compiled->InvalidReason()});
      OutputDebugStringA(
          (Narrow(path) + " is not a valid binary description file: " + compiled->InvalidReason() + "\n").c_str());
      return;
    }
    ImportCompiled(*compiled, 0);
  } else {
    ParseFile(path);
  }
}

bool CKwlTree::IsBinaryFile(const std::u16string& path) {
  const DWORD size = GetFileSizeByName(path.c_str());
  if (size <= CompiledDescriptionHeader::kSize) return false;
  CQvFile file;
  if (!file.Open(path.c_str(), CQvFile::kModeRead)) throw CDescriptionError(Narrow(path) + " is not found", path);
  BYTE head[CompiledDescriptionHeader::kSize];
  DWORD got = 0;
  while (got < sizeof(head)) {
    const DWORD n = file.Read(head + got, static_cast<DWORD>(sizeof(head) - got));
    if (n == 0) break;
    got += n;
  }
  return got == sizeof(head) && head[0] == 0 && head[1] == 0;
}

bool CKwlTree::OpenFile(const std::u16string& path) {
  m_file = std::make_unique<CQvBufferedFile>();
  m_pushback = -1;
  if (!m_file->Open(path.c_str(), CQvFile::kModeRead)) {
    m_file.reset();
    return false;
  }
  return true;
}

void CKwlTree::CloseFile() {
  if (m_file) m_file->Close();
  m_file.reset();
}

std::u16string CKwlTree::GetFolder(const std::u16string& path) const {
  const size_t slash = path.rfind(u'\\');
  return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

void CKwlTree::ParseFile(const std::u16string& path) {
  // Includes: a file that is already being read, or a nesting deeper than
  // the limit, is refused before it is opened.
  const std::u16string normalised = NormalisedPath(path);
  for (const auto& open : m_openFiles) {
    if (open == normalised) throw CDescriptionError(Narrow(path) + " includes itself", path);
  }
  if (m_openFiles.size() > kMaxIncludeDepth) {
    throw CDescriptionError(
        Narrow(path) + " is included more than " + std::to_string(kMaxIncludeDepth) + " levels deep", path);
  }

  // The including file's input (with its pushed-back character) is set aside
  // and put back when this file is done, also when parsing throws; so every
  // file open at the time of an error is closed on the way out.
  struct SetAside {
    CKwlTree* tree;
    std::unique_ptr<CQvBufferedFile> file;
    int pushback;
    size_t line;
    size_t statementLine;
    ~SetAside() {
      tree->CloseFile();
      tree->m_file = std::move(file);
      tree->m_pushback = pushback;
      tree->m_line = line;
      tree->m_statementLine = statementLine;
      tree->m_openFiles.pop_back();
    }
  };
  m_openFiles.push_back(normalised);
  SetAside setAside{this, std::move(m_file), m_pushback, m_line, m_statementLine};
  m_line = 1;
  m_statementLine = 1;

  if (!OpenFile(path)) throw CDescriptionError(Narrow(path) + " is not found", path);

  while (ReadStatement()) {
    const std::string& t0 = m_tokens[0];
    if (IsInclude(t0)) {
      const std::string name = m_tokens[1];
      IncludeFile(name, path);
    } else if (IsDefine(t0)) {
      if (m_macros.find(std::string_view(m_tokens[1])) == m_macros.end()) m_macros.emplace(m_tokens[1], m_tokens[2]);
    } else if (IsKeyword(t0)) {
      AddEntry(t0, ExpandMacros(m_tokens[1]));
    } else if (IsOpenBrace(t0)) {
      if (m_depth >= kMaxBlockDepth) {
        throw CDescriptionError("blocks are nested more than " + std::to_string(kMaxBlockDepth) + " levels deep",
                                path, m_statementLine);
      }
      OpenBlock();
    } else if (IsCloseBrace(t0)) {
      if (!CloseBlock()) throw CDescriptionError("too many close braces", path, m_statementLine);
    }
  }
  if (m_depth > 0) throw CDescriptionError("lack of close brace", path, m_line);
  CloseFile();
}

void CKwlTree::IncludeFile(const std::string& name, const std::u16string& includingPath) {
  ParseFile(GetFolder(includingPath) + Utf8ToWide(name));
}

// ---------------------------------------------------------------------------
// Statement reader

int CKwlTree::Get() {
  if (m_pushback != -1) {
    const int c = m_pushback;
    m_pushback = -1;
    return c;
  }
  if (!m_file) return -1;
  const int c = m_file->NextByte();
  if (c == '\n') ++m_line;
  return c;
}

int CKwlTree::ReadChar() { return Get(); }

bool CKwlTree::UnreadChar(int c) {
  if (m_pushback != -1) return false;
  m_pushback = c;
  return true;
}

bool CKwlTree::IsEndOfFile() { return !m_file || m_file->AtEnd(); }

// "*%" and "//" start a comment that runs to the end of the line. The
// character after the marker is dropped unconditionally, then everything up
// to and including the next line end, and the character after that is
// returned in place of c (-1 at the end of the file).
int CKwlTree::FilterComment(int c) {
  if (c != '*' && c != '/') return c;
  const int n = Get();
  if ((c == '*' && n == '%') || (c == '/' && n == '/')) {
    Get();
    for (;;) {
      const int d = Get();
      if (d == -1 || d == '\n' || d == '\r') break;
    }
    return Get();
  }
  if (n != -1) UnreadChar(n);
  return c;
}

CKwlTree::State CKwlTree::Handle(State state, int c, int cls) {
  switch (state) {
    case kBetween:
      switch (cls) {
        case kQuote:
          return kInQuotes;
        case kOpenParen:
          Append(c);
          m_parenDepth = 1;
          return kInParens;
        case kCloseParen:
          Append(c);
          return kInToken;
        case kBrace:
          // A brace alone is a statement of its own; after a token it is read
          // again as the first character of the next statement.
          if (m_tokenIndex == 0) {
            Append(c);
          } else {
            UnreadChar(c);
          }
          return kEnd;
        case kBlank:
          return kBetween;
        default:
          Append(c);
          return kInToken;
      }
    case kInToken:
      switch (cls) {
        case kQuote:
          ++m_tokenIndex;
          return kInQuotes;
        case kOpenParen:
          Append(c);
          m_parenDepth = 1;
          return kInParens;
        case kBrace:
          UnreadChar(c);
          return kEnd;
        case kBlank:
          ++m_tokenIndex;
          return kBetween;
        default:
          Append(c);
          return kInToken;
      }
    case kInParens:
      switch (cls) {
        case kOpenParen:
          Append(c);
          ++m_parenDepth;
          return kInParens;
        case kCloseParen:
          Append(c);
          if (--m_parenDepth == 0) {
            ++m_tokenIndex;
            return kBetween;
          }
          return kInParens;
        case kBlank:
          return kInParens;  // blanks inside parentheses are dropped
        default:
          Append(c);
          return kInParens;
      }
    case kInQuotes:
      if (cls == kQuote) {
        ++m_tokenIndex;
        return kBetween;
      }
      Append(c);
      return kInQuotes;
    case kEnd:
      break;
  }
  return kEnd;
}

bool CKwlTree::AtEnd() const { return !m_file || m_file->AtEnd(); }

// In a token or in quotes, a run of characters that each would be appended
// and change nothing else is taken from the buffer at once: in a token the
// ordinary characters other than the comment starters '*' and '/', in
// quotes everything but the quote.
void CKwlTree::AppendRun(State state) {
  if (m_pushback != -1 || !m_file) return;
  DWORD available = 0;
  const BYTE* p = m_file->Buffered(&available);
  DWORD n = 0;
  if (state == kInToken) {
    while (n < available && kClasses.c[p[n]] == kOther && p[n] != '*' && p[n] != '/') ++n;
  } else {
    while (n < available && p[n] != '"') ++n;
  }
  if (n == 0) return;
  m_line += static_cast<size_t>(std::count(p, p + n, '\n'));
  m_tokens[m_tokenIndex].append(reinterpret_cast<const char*>(p), n);
  m_file->Skip(n);
}

bool CKwlTree::ReadStatement() {
  m_tokens[0].clear();
  m_tokens[1].clear();
  m_tokens[2].clear();
  m_tokenIndex = 0;
  m_parenDepth = 0;
  if (AtEnd()) return false;
  State state = kBetween;
  for (;;) {
    int c = Get();
    if (state != kInQuotes) {
      c = FilterComment(c);
      // The end of the file reached by a comment ends the statement; nothing
      // is appended for it.
      if (c == -1) break;
    }
    if (m_tokenIndex == 0 && m_tokens[0].empty() && c != ' ' && c != '\t' && c != '\r' && c != '\n')
      m_statementLine = m_line;
    const CharClass cls = Classify(c);
    if (cls == kLineEnd && (state != kInQuotes || m_tokenIndex >= 3)) break;
    if (m_tokenIndex < 3) {
      state = Handle(state, c, cls);
      if (state == kEnd) break;
      // From the fourth token on everything up to the line end is dropped,
      // quotes included.
      if (m_tokenIndex >= 3) {
        state = kBetween;
      } else if (state == kInToken || state == kInQuotes) {
        AppendRun(state);
      }
    }
    if (AtEnd()) break;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Macros

std::string CKwlTree::ExpandMacros(const std::string& value) const {
  if (m_macros.empty()) return value;
  // Piece by piece, without copying anything until a piece is a macro name.
  std::string out;
  bool replaced = false;
  size_t start = 0;
  for (;;) {
    const size_t dot = value.find('.', start);
    const size_t end = dot == std::string::npos ? value.size() : dot;
    const std::string_view piece(value.data() + start, end - start);
    auto it = m_macros.find(piece);
    if (it != m_macros.end()) {
      if (!replaced) {
        out.assign(value, 0, start);
        replaced = true;
      }
      out += it->second;
    } else if (replaced) {
      out += piece;
    }
    if (dot == std::string::npos) break;
    if (replaced) out.push_back('.');
    start = dot + 1;
  }
  return replaced ? out : value;
}

std::vector<std::string> CKwlTree::SplitAtDots(const std::string& text) const {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (;;) {
    const size_t dot = text.find('.', start);
    if (dot == std::string::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

bool CKwlTree::IsDotDelimited(const std::string& text, size_t pos, size_t length) const {
  if (pos > text.size() || length > text.size() - pos) return false;
  const bool left = pos == 0 || text[pos - 1] == '.';
  const bool right = pos + length == text.size() || text[pos + length] == '.';
  return left && right;
}

// ---------------------------------------------------------------------------
// Entries and blocks

bool CKwlTree::IsRepeatableKeyword(std::string_view keyword) const {
  return keyword == "*Feature:" || keyword == "*Option:" || keyword == "*MinMaxSb:" || keyword == "*MinMaxDb:" ||
         keyword == "*InhibitCharsSb:" || keyword == "*InhibitCharsDb:";
}

bool CKwlTree::IsBlockKeyword(std::string_view keyword) const {
  return keyword == "*Tab:" || keyword == "*Dialog:" || keyword == "*PropSheet:" || keyword == "*PropPage:" ||
         keyword == "*Menu:" || keyword == "*Constraint:" || keyword == "*MenuSeparator:";
}

void CKwlTree::AddEntry(std::string_view keyword, std::string_view value) {
  if (IsRepeatableKeyword(keyword)) {
    if (SeekEntry(keyword, value)) return;
  } else if (SeekKeyword(keyword)) {
    if (m_current->m_child == nullptr && !IsBlockKeyword(keyword)) {
      ReplaceValue(value);
      return;
    }
    if (SeekEntry(keyword, value)) {
      DiscardChildren(m_current);
      return;
    }
  }
  AppendNode();
  SetKeywordAndValue(keyword, value);
}

void CKwlTree::DiscardChildren(CParseNode* node) {
  if (node->m_child == nullptr) return;
  delete node->m_child;  // clears node->m_child; the memory stays with the tree
  node->m_child = nullptr;
}

bool CKwlTree::SeekKeyword(std::string_view keyword) { return FindSibling(keyword, nullptr); }

bool CKwlTree::SeekEntry(std::string_view keyword, std::string_view value) { return FindSibling(keyword, &value); }

// From the current node backwards to the head of its list, then forwards
// from the node after the current one; the first match becomes current.
bool CKwlTree::FindSibling(std::string_view keyword, const std::string_view* value) {
  auto matches = [&](const CParseNode* n) {
    return std::string_view(n->m_keyword) == keyword && (value == nullptr || std::string_view(n->m_value) == *value);
  };
  CParseNode* head = m_current->m_head;
  if (head->m_index == nullptr && head->m_count >= kIndexThreshold) BuildIndex(head);
  if (head->m_index == nullptr) {
    for (CParseNode* n = m_current; n != nullptr; n = n->m_prev) {
      if (matches(n)) {
        m_current = n;
        return true;
      }
    }
    for (CParseNode* n = m_current->m_next; n != nullptr; n = n->m_next) {
      if (matches(n)) {
        m_current = n;
        return true;
      }
    }
    return false;
  }
  auto& map = value == nullptr ? head->m_index->byKeyword : head->m_index->byEntry;
  auto it = map.find(value == nullptr ? KeywordKey(keyword) : EntryKey(keyword, *value));
  if (it == map.end()) return false;
  const std::pmr::vector<CParseNode*>& nodes = it->second;
  const uint32_t seq = m_current->m_seq;
  auto pos = std::upper_bound(nodes.begin(), nodes.end(), seq,
                              [](uint32_t s, const CParseNode* n) { return s < n->m_seq; });
  for (auto back = pos; back != nodes.begin();) {
    --back;
    if (matches(*back)) {
      m_current = *back;
      return true;
    }
  }
  for (auto fwd = pos; fwd != nodes.end(); ++fwd) {
    if (matches(*fwd)) {
      m_current = *fwd;
      return true;
    }
  }
  return false;
}

void CKwlTree::BuildIndex(CParseNode* head) {
  void* place = m_memory.allocate(sizeof(CParseNode::ListIndex), alignof(CParseNode::ListIndex));
  head->m_index = new (place) CParseNode::ListIndex(&m_memory);
  for (CParseNode* n = head->m_next; n != nullptr; n = n->m_next) IndexInsert(n);
}

namespace {

void InsertInOrder(std::pmr::vector<CParseNode*>& nodes, CParseNode* node, uint32_t seq,
                   uint32_t (*seqOf)(const CParseNode*)) {
  if (nodes.empty() || seqOf(nodes.back()) < seq) {
    nodes.push_back(node);
    return;
  }
  auto pos = std::upper_bound(nodes.begin(), nodes.end(), seq,
                              [seqOf](uint32_t s, const CParseNode* n) { return s < seqOf(n); });
  nodes.insert(pos, node);
}

void EraseNode(std::pmr::unordered_map<size_t, std::pmr::vector<CParseNode*>>& map, size_t key, CParseNode* node) {
  auto it = map.find(key);
  if (it == map.end()) return;
  auto& nodes = it->second;
  nodes.erase(std::remove(nodes.begin(), nodes.end(), node), nodes.end());
  if (nodes.empty()) map.erase(it);
}

}  // namespace

void CKwlTree::IndexInsert(CParseNode* node) {
  CParseNode::ListIndex* index = node->m_head->m_index;
  if (index == nullptr) return;
  auto seqOf = [](const CParseNode* n) { return n->m_seq; };
  InsertInOrder(index->byKeyword[KeywordKey(node->m_keyword)], node, node->m_seq, seqOf);
  InsertInOrder(index->byEntry[EntryKey(node->m_keyword, node->m_value)], node, node->m_seq, seqOf);
  node->m_indexed = true;
}

void CKwlTree::IndexRemove(CParseNode* node) {
  CParseNode::ListIndex* index = node->m_head->m_index;
  if (index == nullptr || !node->m_indexed) return;
  EraseNode(index->byKeyword, KeywordKey(node->m_keyword), node);
  EraseNode(index->byEntry, EntryKey(node->m_keyword, node->m_value), node);
  node->m_indexed = false;
}

void CKwlTree::AppendNode() {
  CParseNode* head = m_current->m_head;
  CParseNode* node = CParseNode::Create(&m_memory);
  node->m_head = head;
  node->m_seq = ++head->m_count;
  node->m_prev = head->m_tail;
  head->m_tail->m_next = node;
  head->m_tail = node;
  m_current = node;
}

void CKwlTree::SetKeywordAndValue(std::string_view keyword, std::string_view value) {
  IndexRemove(m_current);
  m_current->m_keyword = keyword;
  m_current->m_value = value;
  if (!m_current->IsHead()) IndexInsert(m_current);
}

void CKwlTree::ReplaceValue(std::string_view value) {
  IndexRemove(m_current);
  m_current->m_value = value;
  if (!m_current->IsHead()) IndexInsert(m_current);
}

void CKwlTree::OpenBlock() {
  CParseNode* node = m_current;
  if (node->m_child != nullptr) {
    m_current = node->m_child->m_tail;
  } else {
    node->m_child = NewHead(node);
    m_current = node->m_child;
  }
  ++m_depth;
}

bool CKwlTree::CloseBlock() {
  if (m_depth == 0) return false;
  m_current = m_current->m_head->m_parent;
  --m_depth;
  return true;
}

// ---------------------------------------------------------------------------
// Binary description files

void CKwlTree::ImportCompiled(const CompiledDescription& compiled, DWORD nodeIndex) {
  if (!compiled.IsValid()) return;
  const DWORD count = compiled.NodeCount();
  DWORD start = nodeIndex == 0 ? 1 : nodeIndex;
  if (start >= count || compiled.Node(start).keyword == 0) return;
  // An explicit stack of list positions instead of recursion; the compiled
  // record was validated, so every list ends and is reached once.
  std::vector<DWORD> stack{start};
  while (!stack.empty()) {
    const DWORD i = stack.back();
    const DescriptionNodeRecord& record = compiled.Node(i);
    if (record.keyword == 0) {
      stack.pop_back();
      if (!stack.empty()) CloseBlock();
      continue;
    }
    AddEntry(compiled.Text(record.keyword), compiled.Text(record.value));
    stack.back() = i + 1;
    if (record.child != 0) {
      OpenBlock();
      stack.push_back(record.child);
    }
  }
}

}  // namespace Qvpf
