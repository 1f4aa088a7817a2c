#include "framework/description/kwltree.h"
#include "platform/qvplat.h"

#include <algorithm>
#include <cstring>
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

namespace {

// Lists shorter than this are searched by walking them.
constexpr uint32_t kIndexThreshold = 24;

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

// The bytes that a token takes without anything else happening: class
// other, and not one of the comment starters '*' and '/'.
struct PlainTable {
  bool c[256];
  constexpr PlainTable() : c() {
    for (int i = 0; i < 256; ++i) c[i] = kClasses.c[i] == kOther && i != '*' && i != '/';
  }
};
constexpr PlainTable kPlain;

// The blank and the tab.
struct BlankTable {
  bool c[256];
  constexpr BlankTable() : c() {
    c[static_cast<unsigned char>(' ')] = true;
    c[static_cast<unsigned char>('\t')] = true;
  }
};
constexpr BlankTable kBlanks;

// The first byte from p on that is not in the table, or end; four bytes a
// step, so that the end is looked at once for four of them.
inline const BYTE* ScanWhile(const bool* table, const BYTE* p, const BYTE* end) {
  while (end - p >= 4) {
    if (!table[p[0]]) return p;
    if (!table[p[1]]) return p + 1;
    if (!table[p[2]]) return p + 2;
    if (!table[p[3]]) return p + 3;
    p += 4;
  }
  while (p != end && table[*p]) ++p;
  return p;
}

// The first byte from p on that a token does not take without anything else
// happening (see kPlain), or end.
inline const BYTE* ScanPlain(const BYTE* p, const BYTE* end) { return ScanWhile(kPlain.c, p, end); }

// The first byte from p on that is neither a blank nor a tab, or end.
inline const BYTE* SkipBlanks(const BYTE* p, const BYTE* end) { return ScanWhile(kBlanks.c, p, end); }

inline CharClass Classify(int c) { return c < 0 ? kOther : kClasses.c[c & 0xFF]; }

std::string Narrow(const WString& path) { return WideToUtf8(path); }

// A path that is already the full path the platform makes of it: a drive,
// then names separated by single backslashes, none of them empty, "." or
// "..", none ending in a dot or a blank (which the platform drops).
bool IsPlainFullPath(const WString& path) {
  if (path.size() < 3 || path[1] != WCH(':') || path[2] != WCH('\\')) return false;
  const WCHAR drive = path[0];
  if (!((drive >= WCH('a') && drive <= WCH('z')) || (drive >= WCH('A') && drive <= WCH('Z')))) return false;
  size_t start = 3;
  while (start < path.size()) {
    size_t end = start;
    while (end < path.size() && path[end] != WCH('\\') && path[end] != WCH('/')) ++end;
    if (end == start || (end < path.size() && path[end] == WCH('/'))) return false;
    const WCHAR last = path[end - 1];
    if (last == WCH('.') || last == WCH(' ')) return false;  // also "." and ".."
    start = end + 1;
  }
  return path.back() != WCH('\\');
}

// The form of a path used to recognise a file that is already being read:
// the full path, '/' taken as '\', ASCII letters in upper case; written
// into `full`, whose room is reused.
void NormalisePath(const WString& path, WString& full) {
  full.assign(path);
  if (!IsPlainFullPath(path)) {
    // A full path as it is would come back from GetFullPathNameW unchanged.
    WCHAR buffer[MAX_PATH * 4];
    const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 4, buffer, nullptr);
    if (n > 0 && n < MAX_PATH * 4) full.assign(buffer, n);
  }
  for (auto& ch : full) {
    if (ch == WCH('/')) ch = WCH('\\');
    if (ch >= WCH('a') && ch <= WCH('z')) ch = static_cast<WCHAR>(ch - WCH('a') + WCH('A'));
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// CKwlTree

// Search index of one long sibling list: for each keyword, and for each
// keyword and value, the first and the last entry of the list that has it
// and how many do. Entries of a list are numbered in list order (a node made
// later has a higher number), so these answer the sibling search at once
// whenever the current node does not lie between the first and the last
// match; otherwise the list is walked.
struct CKwlTree::ListIndex {
  struct Slot {
    uint64_t key = kFree;
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t count = 0;
  };
  static constexpr uint64_t kFree = ~0ull;
  static uint64_t KeywordKey(uint32_t keyword) { return (uint64_t{keyword} << 32) | 0xFFFFFFFFu; }
  static uint64_t EntryKey(uint32_t keyword, uint32_t value) { return (uint64_t{keyword} << 32) | value; }
  static size_t Home(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32); }

  std::vector<Slot> slots;
  size_t used = 0;

  // Room for twice the keys of `entries` entries (a keyword and an entry
  // key each), so that a list indexed when it grew long grows on for a
  // while without the table moving.
  explicit ListIndex(size_t entries) {
    size_t size = 64;
    while (size * 3 < entries * 4 * 4 && size < (size_t{1} << 24)) size *= 2;
    slots.resize(size);
  }

  const Slot* Find(uint64_t key) const {
    const size_t mask = slots.size() - 1;
    for (size_t i = Home(key) & mask;; i = (i + 1) & mask) {
      if (slots[i].key == key) return &slots[i];
      if (slots[i].key == kFree) return nullptr;
    }
  }
  Slot& Get(uint64_t key) {
    if ((used + 1) * 4 > slots.size() * 3) Grow();
    const size_t mask = slots.size() - 1;
    for (size_t i = Home(key) & mask;; i = (i + 1) & mask) {
      if (slots[i].key == key) return slots[i];
      if (slots[i].key == kFree) {
        ++used;
        slots[i].key = key;
        return slots[i];
      }
    }
  }
  void Grow() {
    std::vector<Slot> old(slots.size() * 2);
    old.swap(slots);
    const size_t mask = slots.size() - 1;
    for (const Slot& s : old) {
      if (s.key == kFree) continue;
      size_t i = Home(s.key) & mask;
      while (slots[i].key != kFree) i = (i + 1) & mask;
      slots[i] = s;
    }
  }
  void Add(uint64_t key, uint32_t node) {
    Slot& s = Get(key);
    if (s.count == 0) {
      s.first = s.last = node;
    } else {
      s.first = std::min(s.first, node);
      s.last = std::max(s.last, node);
    }
    ++s.count;
  }
  void Add(uint32_t node, uint32_t keyword, uint32_t value) {
    Add(KeywordKey(keyword), node);
    Add(EntryKey(keyword, value), node);
  }
};

CKwlTree::CKwlTree(const WString& firstFile) {
  m_root = m_store.NewHead();
  m_current = m_root;
  m_lists.push_back({m_root, 0, nullptr, {}});
  AddFile(firstFile);
}

CKwlTree::~CKwlTree() {
  CloseFile();
  m_macros.clear();
}

void CKwlTree::AddFile(const WString& path) {
  m_current = m_root;
  std::fill(std::begin(m_macroStarts), std::end(m_macroStarts), false);
  // Every file starts at the top level (a file that ended inside a block
  // has thrown, and its tree is not used further).
  m_lists.assign(1, ListAt(m_root, 0, IndexOfList(m_root)));
  m_depth = 0;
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
    // The readers of its files are not kept beyond the file named: the
    // compiled description is made while the tree still lives.
    m_spareFiles.clear();
  }
}

bool CKwlTree::IsBinaryFile(const WString& path) {
  // The size by name, as FindFirstFileW reports it (a link's own size is 0),
  // without the search handle and the times it makes.
  const LPCWSTR name = path.c_str();
  qvplat::FileIdentity identity{};
  qvplat::GetFileIdentitiesW(&name, 1, &identity);
  const DWORD size = identity.found ? identity.sizeLow : 0;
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

bool CKwlTree::OpenFile(const WString& path) {
  if (!m_spareFiles.empty()) {
    m_file = std::move(m_spareFiles.back());
    m_spareFiles.pop_back();
  } else {
    m_file = std::make_unique<CQvBufferedFile>();
  }
  m_pushback = -1;
  if (!m_file->Open(path.c_str(), CQvFile::kModeRead)) {
    CloseFile();
    return false;
  }
  return true;
}

void CKwlTree::CloseFile() {
  if (!m_file) return;
  m_file->Close();
  m_spareFiles.push_back(std::move(m_file));
}

WString CKwlTree::GetFolder(const WString& path) const {
  const size_t slash = path.rfind(WCH('\\'));
  return slash == WString::npos ? WString() : path.substr(0, slash + 1);
}

void CKwlTree::ParseFile(const WString& path) {
  // Includes: a file that is already being read, or a nesting deeper than
  // the limit, is refused before it is opened.
  // The normalised paths of the open files stay in their slots (with their
  // room) after the files are done.
  if (m_openCount == m_openFiles.size()) m_openFiles.emplace_back();
  WString& normalised = m_openFiles[m_openCount];
  NormalisePath(path, normalised);
  for (size_t i = 0; i < m_openCount; ++i) {
    if (m_openFiles[i] == normalised) throw CDescriptionError(Narrow(path) + " includes itself", path);
  }
  if (m_openCount > kMaxIncludeDepth) {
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
      --tree->m_openCount;
    }
  };
  ++m_openCount;
  SetAside setAside{this, std::move(m_file), m_pushback, m_line, m_statementLine};
  m_line = 1;
  m_statementLine = 1;

  if (!OpenFile(path)) throw CDescriptionError(Narrow(path) + " is not found", path);
  // Room for the texts a file of this size brings at most in the usual
  // proportions (one new text for every 64 bytes or more), so that the text
  // table does not grow step by step while it is read.
  const size_t texts = m_store.TextCount() + m_file->GetSize() / 64;
  m_store.ReserveTexts(texts);
  // The keywords' kinds are kept by text number: room for as many.
  if (texts > m_keywordKinds.capacity()) m_keywordKinds.reserve(std::max(texts, 2 * m_keywordKinds.capacity()));

  while (ReadStatement()) {
    const std::string_view t0 = m_view[0];
    if (IsInclude(t0)) {
      IncludeFile(m_view[1], path);
    } else if (IsDefine(t0)) {
      if (m_macros.find(m_view[1]) == m_macros.end()) {
        m_macros.emplace(m_view[1], m_view[2]);
        if (!m_view[1].empty()) m_macroStarts[static_cast<unsigned char>(m_view[1][0])] = true;
      }
    } else if (IsKeyword(t0)) {
      // The value's slot of the text table is fetched while the keyword is
      // looked up.
      const std::string_view value = Expand(m_view[1]);
      const uint64_t hash = CParseTreeStore::HashText(value);
      m_store.PrefetchSlot(hash);
      const uint32_t keyword = InternKeyword(t0);
      Place(keyword, m_store.Intern(value, hash));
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

void CKwlTree::IncludeFile(std::string_view name, const WString& includingPath) {
  // The including file's folder and the name, built in one string.
  // In the slot of the including file's depth, kept with its room for the
  // next include from that depth (a deque: the slots never move while the
  // files deeper in use theirs).
  const size_t slash = includingPath.rfind(WCH('\\'));
  const size_t folder = slash == WString::npos ? 0 : slash + 1;
  while (m_includePaths.size() <= m_openCount) m_includePaths.emplace_back();
  WString& path = m_includePaths[m_openCount];
  path.assign(includingPath, 0, folder);
  if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // ASCII is its own UTF-16 (widened in place: an append of the char
    // range would build a string of its own first).
    path.resize(folder + name.size());
    std::copy(name.begin(), name.end(), path.begin() + static_cast<std::ptrdiff_t>(folder));
  } else {
    path += Utf8ToWide(std::string(name));
  }
  ParseFile(path);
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

// The statements that make up nearly every line of a description (words,
// quoted texts and braces, no parentheses and no comment) are read straight
// from the buffer, with the same tokens, line counts and end as the
// character-by-character reader below. Anything else, and a statement that
// is not wholly in the buffer, is left to that reader: false, and nothing
// read.
bool CKwlTree::ReadBufferedStatement() {
  if (m_pushback != -1 || !m_file) return false;
  DWORD available = 0;
  const BYTE* const begin = m_file->Buffered(&available);
  const BYTE* const end = begin + available;
  struct Span {
    const BYTE* at = nullptr;
    size_t length = 0;
  } tokens[3];
  int index = 0;
  size_t lines = 0;
  bool started = false;
  // '*' and '/' are looked at with the byte after them ("*%" and "//" begin
  // a comment), which must be in the buffer.
  auto commentOrUnknown = [&](const BYTE* at) {
    return at + 1 == end || (at[0] == '*' && at[1] == '%') || (at[0] == '/' && at[1] == '/');
  };
  const BYTE* q = SkipBlanks(begin, end);
  for (;;) {
    // Between tokens.
    if (q == end) return false;
    BYTE c = *q;
    CharClass cls = kClasses.c[c];
    if (cls == kLineEnd) {
      if (c == '\n') ++lines;
      ++q;
      goto done;
    }
    started = true;
    if (cls == kOther) {
      // A token: runs of plain bytes, and '*' and '/' that begin no comment.
      const BYTE* const at = q;
      for (;;) {
        if ((c == '*' || c == '/') && commentOrUnknown(q)) return false;
        q = ScanPlain(q + 1, end);
        if (q == end) return false;
        c = *q;
        if (c != '*' && c != '/') break;
      }
      tokens[index] = {at, static_cast<size_t>(q - at)};
      cls = kClasses.c[c];
      // What ends the token.
      if (cls == kLineEnd) {
        if (c == '\n') ++lines;
        ++q;
        goto done;
      }
      if (cls == kBlank) {
        q = SkipBlanks(q + 1, end);
        if (++index >= 3) goto dropping;
        continue;
      }
      if (cls == kQuote) {
        if (++index >= 3) {
          ++q;
          goto dropping;
        }
        // A quoted token right after it.
      } else if (cls == kBrace) {
        // A brace that ends a statement is read again as the start of the
        // next one, unless it is the file's last byte; which that is, the
        // reader below finds out.
        if (q + 1 == end) return false;
        goto done;
      } else {
        return false;  // parentheses
      }
    }
    if (cls == kQuote) {
      const BYTE* close = static_cast<const BYTE*>(std::memchr(q + 1, '"', static_cast<size_t>(end - q - 1)));
      if (close == nullptr) return false;
      tokens[index] = {q + 1, static_cast<size_t>(close - q - 1)};
      lines += static_cast<size_t>(std::count(q + 1, close, '\n'));
      q = close + 1;
      if (++index >= 3) goto dropping;
    } else if (cls == kBrace) {
      if (index == 0) {
        // The brace alone is the statement.
        tokens[0] = {q, 1};
        ++q;
      } else if (q + 1 == end) {
        return false;
      }
      goto done;
    } else if (cls == kBlank) {
      q = SkipBlanks(q + 1, end);
    } else {
      return false;  // parentheses
    }
  }
dropping:
  // From the fourth token on everything up to the line end is dropped.
  for (;;) {
    if (q == end) return false;
    const BYTE c = *q;
    if (c == '\n' || c == '\r') {
      if (c == '\n') ++lines;
      ++q;
      break;
    }
    if ((c == '*' || c == '/') && commentOrUnknown(q)) return false;
    ++q;
  }
done:
  for (int i = 0; i < 3; ++i) {
    m_view[i] = std::string_view(reinterpret_cast<const char*>(tokens[i].at), tokens[i].length);
  }
  // A statement begins on the line the reader is on: the first byte that is
  // not a blank comes before any line end it reads.
  if (started) m_statementLine = m_line;
  m_line += lines;
  m_file->Skip(static_cast<DWORD>(q - begin));
  return true;
}

bool CKwlTree::ReadStatement() {
  // Nearly every statement; the buffered reader reads nothing when it
  // cannot take the statement, and is tried again below once the buffer is
  // filled.
  if (ReadBufferedStatement()) return true;
  m_tokens[0].clear();
  m_tokens[1].clear();
  m_tokens[2].clear();
  m_tokenIndex = 0;
  m_parenDepth = 0;
  if (AtEnd()) return false;
  if (ReadBufferedStatement()) return true;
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
  for (int i = 0; i < 3; ++i) m_view[i] = m_tokens[i];
  return true;
}

// ---------------------------------------------------------------------------
// Macros

namespace {

// Whether some '.'-separated piece of the value can be a macro name: an
// empty piece, or one that starts with a byte a macro name starts with.
// Most values have none and are not looked up at all.
inline bool MayHoldMacro(const bool* starts, std::string_view value) {
  if (starts == nullptr) return true;
  for (size_t at = 0;;) {
    if (at == value.size() || value[at] == '.' || starts[static_cast<unsigned char>(value[at])]) return true;
    const void* dot = std::memchr(value.data() + at, '.', value.size() - at);
    if (dot == nullptr) return false;
    at = static_cast<size_t>(static_cast<const char*>(dot) - value.data()) + 1;
  }
}

// Replaces every '.'-separated piece of the value that is a macro name, into
// `out`; false (and `out` untouched) when no piece is one. `starts` tells
// the first bytes of the macro names (a piece that starts otherwise is not
// looked up), null when not known. Piece by piece, without copying anything
// until a piece is a macro name; then the value's bytes between the macro
// names (dots and other pieces) are copied in runs.
bool ReplaceMacros(const std::map<std::string, std::string, std::less<>>& macros, const bool* starts,
                   std::string_view value, std::string& out) {
  bool replaced = false;
  size_t copied = 0;  // the bytes of the value before this are in `out`
  size_t start = 0;
  for (;;) {
    const size_t dot = value.find('.', start);
    const size_t end = dot == std::string_view::npos ? value.size() : dot;
    const std::string_view piece(value.data() + start, end - start);
    if (starts == nullptr || piece.empty() || starts[static_cast<unsigned char>(piece[0])]) {
      const auto it = macros.find(piece);
      if (it != macros.end()) {
        if (!replaced) {
          out.clear();
          replaced = true;
        }
        out.append(value.data() + copied, start - copied);
        out += it->second;
        copied = end;
      }
    }
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (replaced) out.append(value.data() + copied, value.size() - copied);
  return replaced;
}

}  // namespace

std::string CKwlTree::ExpandMacros(const std::string& value) const {
  std::string out;
  return !m_macros.empty() && ReplaceMacros(m_macros, nullptr, value, out) ? out : value;
}

std::string_view CKwlTree::Expand(std::string_view value) {
  if (m_macros.empty() || !MayHoldMacro(m_macroStarts, value)) return value;
  return ReplaceMacros(m_macros, m_macroStarts, value, m_expanded) ? std::string_view(m_expanded)
                                                                   : std::string_view(value);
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
  using namespace std::string_view_literals;
  return keyword == "*Feature:"sv || keyword == "*Option:"sv || keyword == "*MinMaxSb:"sv || keyword == "*MinMaxDb:"sv ||
         keyword == "*InhibitCharsSb:"sv || keyword == "*InhibitCharsDb:"sv;
}

bool CKwlTree::IsBlockKeyword(std::string_view keyword) const {
  using namespace std::string_view_literals;
  return keyword == "*Tab:"sv || keyword == "*Dialog:"sv || keyword == "*PropSheet:"sv || keyword == "*PropPage:"sv ||
         keyword == "*Menu:"sv || keyword == "*Constraint:"sv || keyword == "*MenuSeparator:"sv;
}

// A description uses few keywords, each on many lines: the recent ones are
// kept by length and last character, so that most keyword lines need no
// look-up in the table of all texts.
uint32_t CKwlTree::InternKeyword(std::string_view keyword) {
  CachedKeyword& cached =
      m_keywordCache[(keyword.size() * 31 + static_cast<unsigned char>(keyword.empty() ? 0 : keyword[keyword.size() / 2])) %
                     std::size(m_keywordCache)];
  if (cached.number != CParseTreeStore::kNoText && SameText(std::string_view(cached.text, cached.size), keyword))
    return cached.number;
  cached.number = m_store.Intern(keyword);
  const std::string_view stored = m_store.Text(cached.number);
  cached.text = stored.data();
  cached.size = stored.size();
  return cached.number;
}

void CKwlTree::AddEntry(std::string_view keyword, std::string_view value) {
  Place(m_store.Intern(keyword), m_store.Intern(value));
}

uint8_t CKwlTree::LearnKind(uint32_t keyword) {
  // Grown at least twice over: the texts grow with every statement read.
  if (keyword >= m_keywordKinds.size())
    m_keywordKinds.resize(std::max({size_t{keyword} + 1, size_t{m_store.TextCount()}, 2 * m_keywordKinds.size()}), 0);
  uint8_t& kind = m_keywordKinds[keyword];
  if (kind == 0) {
    const std::string_view text = m_store.Text(keyword);
    kind = kKindKnown | (IsRepeatableKeyword(text) ? kKindRepeatable : 0) | (IsBlockKeyword(text) ? kKindBlock : 0);
  }
  return kind;
}

void CKwlTree::Place(uint32_t keyword, uint32_t value) {
  const uint8_t kind = KindOf(keyword);
  if (kind & kKindRepeatable) {
    if (FindSibling(keyword, &value)) return;
  } else if (FindSibling(keyword, nullptr)) {
    if (m_store.Node(m_current).m_child == 0 && !(kind & kKindBlock)) {
      SetValue(m_current, value);
      return;
    }
    if (FindSibling(keyword, &value)) {
      DiscardChildren(m_current);
      return;
    }
  }
  AppendEntry(keyword, value);
}

void CKwlTree::DiscardChildren(uint32_t node) {
  // The nodes stay in the tree's store until the tree goes; nothing reaches
  // them any more.
  m_store.Node(node).m_child = 0;
}

bool CKwlTree::SeekKeyword(std::string_view keyword) {
  const uint32_t k = m_store.Find(keyword);
  return k != CParseTreeStore::kNoText && FindSibling(k, nullptr);
}

bool CKwlTree::SeekEntry(std::string_view keyword, std::string_view value) {
  const uint32_t k = m_store.Find(keyword);
  const uint32_t v = m_store.Find(value);
  return k != CParseTreeStore::kNoText && v != CParseTreeStore::kNoText && FindSibling(k, &v);
}

uint32_t CKwlTree::HeadValue(uint32_t head) const {
  for (const auto& [h, v] : m_headValues) {
    if (h == head) return v;
  }
  return CParseTreeStore::kEmptyText;
}

bool CKwlTree::Matches(uint32_t node, uint32_t keyword, const uint32_t* value) const {
  const CParseNode& n = m_store.Node(node);
  if (n.IsHead()) {
    // A head has the empty keyword, and the empty value unless it was given one.
    return keyword == CParseTreeStore::kEmptyText && (value == nullptr || *value == HeadValue(node));
  }
  return n.m_keyword == keyword && (value == nullptr || n.m_value == *value);
}

// The search runs from the current node backwards to the head of its list,
// then forwards from the node after the current one; the first match
// becomes current. Nodes of a list are numbered in list order, so that is
// the last match up to the current node, else the first one after it.
bool CKwlTree::FindSibling(uint32_t keyword, const uint32_t* value) {
  OpenList& list = m_lists.back();
  const uint32_t current = m_current;
  // The filter and the index know the entries, not the head, which has the
  // empty keyword.
  if (keyword != CParseTreeStore::kEmptyText) {
    const uint64_t key = value == nullptr ? ListIndex::KeywordKey(keyword) : ListIndex::EntryKey(keyword, *value);
    if (!MayHold(list, key)) return false;
  }
  if (list.index != nullptr && keyword != CParseTreeStore::kEmptyText) {
    const ListIndex::Slot* slot = list.index->Find(value == nullptr ? ListIndex::KeywordKey(keyword)
                                                                    : ListIndex::EntryKey(keyword, *value));
    if (slot == nullptr || slot->count == 0) return false;
    if (slot->last <= current) {
      m_current = slot->last;
      return true;
    }
    if (slot->first > current) {
      m_current = slot->first;
      return true;
    }
  }
  uint32_t found = 0;
  uint32_t steps = 0;
  for (uint32_t n = list.head; n != 0; n = m_store.Node(n).m_next, ++steps) {
    if (n <= current) {
      if (Matches(n, keyword, value)) found = n;
    } else {
      if (found != 0) break;
      if (Matches(n, keyword, value)) {
        found = n;
        break;
      }
    }
  }
  if (list.index == nullptr && steps >= kIndexThreshold) BuildIndex(list);
  if (found == 0) return false;
  m_current = found;
  return true;
}

CKwlTree::ListIndex* CKwlTree::IndexOfList(uint32_t head) const {
  for (const auto& [h, index] : m_indexes) {
    if (h == head) return index.get();
  }
  return nullptr;
}

void CKwlTree::AddToFilter(OpenList& list, uint32_t keyword, uint32_t value) {
  for (const uint64_t key : {ListIndex::KeywordKey(keyword), ListIndex::EntryKey(keyword, value)}) {
    const unsigned bit = FilterBit(key);
    list.filter[bit >> 6] |= uint64_t{1} << (bit & 63);
  }
}

CKwlTree::OpenList CKwlTree::ListAt(uint32_t head, uint32_t owner, ListIndex* index) const {
  OpenList list{head, owner, index, {}};
  for (uint32_t n = m_store.Node(head).m_next; n != 0; n = m_store.Node(n).m_next) {
    AddToFilter(list, m_store.Node(n).m_keyword, m_store.Node(n).m_value);
  }
  return list;
}

void CKwlTree::BuildIndex(OpenList& list) {
  size_t entries = 0;
  for (uint32_t n = m_store.Node(list.head).m_next; n != 0; n = m_store.Node(n).m_next) ++entries;
  auto index = std::make_unique<ListIndex>(entries);
  for (uint32_t n = m_store.Node(list.head).m_next; n != 0; n = m_store.Node(n).m_next) {
    const CParseNode& node = m_store.Node(n);
    index->Add(n, node.m_keyword, node.m_value);
  }
  list.index = index.get();
  if (m_indexes.capacity() == 0) m_indexes.reserve(16);
  m_indexes.emplace_back(list.head, std::move(index));
}

void CKwlTree::SetValue(uint32_t node, uint32_t value) {
  CParseNode& n = m_store.Node(node);
  if (n.IsHead()) {
    for (auto& [h, v] : m_headValues) {
      if (h == node) {
        v = value;
        return;
      }
    }
    m_headValues.emplace_back(node, value);
    return;
  }
  ListIndex* index = m_lists.back().index;
  if (index != nullptr && n.m_value != value) {
    // The entry moves from its old keyword-and-value key to the new one;
    // when it bounded the old key's range, the range is taken anew.
    ListIndex::Slot& old = index->Get(ListIndex::EntryKey(n.m_keyword, n.m_value));
    --old.count;
    if (old.count > 0 && (old.first == node || old.last == node)) {
      old.count = 0;
      for (uint32_t m = m_store.Node(m_lists.back().head).m_next; m != 0; m = m_store.Node(m).m_next) {
        const CParseNode& other = m_store.Node(m);
        if (m == node || other.m_keyword != n.m_keyword || other.m_value != n.m_value) continue;
        if (old.count++ == 0) old.first = m;
        old.last = m;
      }
    }
    index->Add(ListIndex::EntryKey(n.m_keyword, value), node);
  }
  AddToFilter(m_lists.back(), n.m_keyword, value);
  n.m_value = value;
}

void CKwlTree::AppendEntry(uint32_t keyword, uint32_t value) {
  OpenList& list = m_lists.back();
  const uint32_t node = m_store.NewEntry(keyword, value);
  CParseNode& head = m_store.Node(list.head);
  m_store.Node(head.m_value).m_next = node;
  head.m_value = node;
  if (list.index != nullptr) list.index->Add(node, keyword, value);
  AddToFilter(list, keyword, value);
  m_current = node;
}

void CKwlTree::AppendNode() { AppendEntry(CParseTreeStore::kEmptyText, CParseTreeStore::kEmptyText); }

void CKwlTree::SetKeywordAndValue(std::string_view keyword, std::string_view value) {
  const uint32_t k = m_store.Intern(keyword);
  const uint32_t v = m_store.Intern(value);
  CParseNode& n = m_store.Node(m_current);
  if (n.IsHead() || n.m_keyword == k) {
    SetValue(m_current, v);
    return;
  }
  // Another keyword: the entry leaves its old keys of the index.
  if (ListIndex* index = m_lists.back().index) {
    const uint32_t node = m_current;
    const uint32_t oldKeyword = n.m_keyword;
    const uint32_t oldValue = n.m_value;
    for (uint64_t key : {ListIndex::KeywordKey(oldKeyword), ListIndex::EntryKey(oldKeyword, oldValue)}) {
      ListIndex::Slot& slot = index->Get(key);
      --slot.count;
      if (slot.count > 0 && (slot.first == node || slot.last == node)) {
        slot.count = 0;
        for (uint32_t m = m_store.Node(m_lists.back().head).m_next; m != 0; m = m_store.Node(m).m_next) {
          const CParseNode& other = m_store.Node(m);
          const bool same = key == ListIndex::KeywordKey(oldKeyword)
                                ? other.m_keyword == oldKeyword
                                : other.m_keyword == oldKeyword && other.m_value == oldValue;
          if (m == node || !same) continue;
          if (slot.count++ == 0) slot.first = m;
          slot.last = m;
        }
      }
    }
    index->Add(node, k, v);
  }
  AddToFilter(m_lists.back(), k, v);
  n.m_keyword = k;
  n.m_value = v;
}

void CKwlTree::ReplaceValue(std::string_view value) { SetValue(m_current, m_store.Intern(value)); }

void CKwlTree::OpenBlock() {
  const uint32_t owner = m_current;
  OpenList list{0, owner, nullptr, {}};
  if (m_store.Node(owner).m_child != 0) {
    const uint32_t head = m_store.Node(owner).m_child;
    list = ListAt(head, owner, m_indexes.empty() ? nullptr : IndexOfList(head));
    m_current = m_store.Node(list.head).m_value;  // the last child (the head of an empty list)
  } else {
    list.head = m_store.NewHead();
    m_store.Node(owner).m_child = list.head;
    m_current = list.head;
  }
  m_lists.push_back(list);
  ++m_depth;
}

bool CKwlTree::CloseBlock() {
  if (m_depth == 0 || m_lists.size() < 2) return false;
  m_current = m_lists.back().owner;
  m_lists.pop_back();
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
