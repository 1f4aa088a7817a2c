// The device description's text parser: CKwlTree reads the description
// files of one printer model, one after the other, into one tree of
// CParseNode entries. It splits each line into statements of at most three
// tokens, drops comments, follows includes, substitutes #DEFINE macros and
// merges entries that occur more than once by fixed rules, so that a later
// file (or a later line) refines or replaces what an earlier one said.
// Binary description files among the files are merged from their compiled
// form (compileddescription.h).
//
// Keywords and values are byte strings exactly as read; only the file name
// of an include is taken as UTF-8. Errors throw std::invalid_argument with a
// message text.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "framework/description/parsetreestore.h"
#include "platform/win32.h"

namespace Qvpf {

class CompiledDescription;
class CQvBufferedFile;

// The error a description file gives: the standard invalid-argument
// exception with the message text, and the path of the file that was being
// read when it arose (for messages that do not name it).
class CDescriptionError : public std::invalid_argument {
 public:
  CDescriptionError(const std::string& message, const WString& file, size_t line = 0)
      : std::invalid_argument(message), m_file(file), m_line(line) {}
  const WString& File() const { return m_file; }
  // The line of the file where the error was found; 0 when the error is
  // about the file as a whole.
  size_t Line() const { return m_line; }

 private:
  WString m_file;
  size_t m_line;
};

class CKwlTree {
 public:
  // Includes nested deeper than this (the first file counting as level 0)
  // are an error.
  static constexpr size_t kMaxIncludeDepth = 16;
  // Blocks nested deeper than this (the top-level list counting as level 0)
  // are an error.
  static constexpr int kMaxBlockDepth = 64;

  // Creates the root and reads the first description file (AddFile).
  explicit CKwlTree(const WString& firstFile);
  CKwlTree(const CKwlTree&) = delete;
  CKwlTree& operator=(const CKwlTree&) = delete;
  // Closes an open input file, deletes every node, empties the macro table.
  virtual ~CKwlTree();

  virtual CParseNode* GetRoot() const { return m_store.NodePointer(m_root); }
  // The nodes and texts of the tree.
  const CParseTreeStore& Store() const { return m_store; }
  // Visits every node depth-first with its level; nothing in this class.
  virtual void VisitNodes() {}
  // Parses one text file into the tree at the current node.
  virtual void ParseFile(const WString& path);
  // Merges the node list of a compiled description that starts at
  // `nodeIndex` (0: the top-level list) into the tree at the current node,
  // without macro expansion.
  virtual void ImportCompiled(const CompiledDescription& compiled, DWORD nodeIndex);
  // Places one keyword entry by the merge rules.
  virtual void AddEntry(std::string_view keyword, std::string_view value);
  // A file of more than 44 bytes whose first two bytes are zero.
  virtual bool IsBinaryFile(const WString& path);
  virtual int GetDepth() const { return m_depth; }
  virtual bool CloseBlock();
  virtual void OpenBlock();
  virtual void AppendNode();
  virtual void SetKeywordAndValue(std::string_view keyword, std::string_view value);
  virtual void ReplaceValue(std::string_view value);
  virtual bool SeekEntry(std::string_view keyword, std::string_view value);
  virtual bool SeekKeyword(std::string_view keyword);
  virtual bool IsRepeatableKeyword(std::string_view keyword) const;
  virtual bool IsBlockKeyword(std::string_view keyword) const;
  virtual bool IsOpenBrace(std::string_view token) const { return token == std::string_view("{"); }
  virtual bool IsCloseBrace(std::string_view token) const { return token == std::string_view("}"); }
  virtual bool IsKeyword(std::string_view token) const { return !token.empty() && token.back() == ':'; }
  // Reads the next statement into the three tokens; false at the end of
  // the file.
  virtual bool ReadStatement();
  virtual bool IsInclude(std::string_view token) const {
    return token == std::string_view("*INCLUDE:") || token == std::string_view("#INCLUDE");
  }
  virtual bool IsDefine(std::string_view token) const { return token == std::string_view("#DEFINE"); }
  // Replaces every '.'-separated piece of the value that is a macro name.
  virtual std::string ExpandMacros(const std::string& value) const;
  // Whether text[pos, pos + length) is bounded on both sides by '.' or by
  // the ends of the text.
  virtual bool IsDotDelimited(const std::string& text, size_t pos, size_t length) const;
  virtual std::vector<std::string> SplitAtDots(const std::string& text) const;
  virtual bool OpenFile(const WString& path);
  virtual void CloseFile();
  // The pushed-back character (cleared), else the next byte; -1 at the end.
  virtual int ReadChar();
  // Keeps one character to be read again; false when one is already kept.
  virtual bool UnreadChar(int c);
  virtual bool IsEndOfFile();
  // The part of a path up to and including its last '\'.
  virtual WString GetFolder(const WString& path) const;

  // Adds the second and every later description file (and the generated
  // pre-configuration): the root becomes the current node and the macro
  // table is emptied; a binary description file is merged from its compiled
  // form, a text file parsed.
  void AddFile(const WString& path);

  // A binary description file that failed validation: it added nothing.
  struct RefusedFile {
    WString path;
    std::string reason;
  };
  // The refused binary description files, in the order added.
  const std::vector<RefusedFile>& RefusedFiles() const { return m_refusedFiles; }

  // The tokens of the last statement read, valid until the next one is read.
  std::string_view Token(int index) const { return m_view[index]; }

 private:
  enum State { kBetween, kInToken, kInParens, kInQuotes, kEnd };
  struct ListIndex;
  // A list that is open: its head, and the entry whose block it is (0 for
  // the top-level list and for a list below a head).
  struct OpenList {
    uint32_t head;
    uint32_t owner;
    ListIndex* index;  // null until the list grows long
    // A bit for each keyword and for each keyword and value of the list's
    // entries (never cleared, so it may hold more): a sibling search for a
    // key whose bit is clear fails at once, without walking the list.
    uint64_t filter[4];
  };

  int Get();
  int FilterComment(int c);
  State Handle(State state, int c, int cls);
  bool AtEnd() const;
  void AppendRun(State state);
  bool ReadBufferedStatement();
  void Append(int c) { m_tokens[m_tokenIndex].push_back(static_cast<char>(c)); }
  void IncludeFile(std::string_view name, const WString& includingPath);
  // The value with its macros replaced: the value itself, or a buffer of
  // the tree's, valid until the next call.
  std::string_view Expand(std::string_view value);
  uint32_t InternKeyword(std::string_view keyword);
  void Place(uint32_t keyword, uint32_t value);
  bool FindSibling(uint32_t keyword, const uint32_t* value);
  bool Matches(uint32_t node, uint32_t keyword, const uint32_t* value) const;
  uint32_t HeadValue(uint32_t head) const;
  void SetValue(uint32_t node, uint32_t value);
  void AppendEntry(uint32_t keyword, uint32_t value);
  void BuildIndex(OpenList& list);
  static unsigned FilterBit(uint64_t key) { return static_cast<unsigned>((key * 0x9E3779B97F4A7C15ull) >> 56); }
  static void AddToFilter(OpenList& list, uint32_t keyword, uint32_t value);
  static bool MayHold(const OpenList& list, uint64_t key) {
    const unsigned bit = FilterBit(key);
    return (list.filter[bit >> 6] >> (bit & 63)) & 1;
  }
  // The list opened with its filter taken from its entries.
  OpenList ListAt(uint32_t head, uint32_t owner, ListIndex* index) const;
  // What the keyword is (kKindRepeatable, kKindBlock), from the text
  // number; asked of IsRepeatableKeyword and IsBlockKeyword once a keyword.
  enum : uint8_t { kKindKnown = 1, kKindRepeatable = 2, kKindBlock = 4 };
  uint8_t KindOf(uint32_t keyword) {
    return keyword < m_keywordKinds.size() && m_keywordKinds[keyword] != 0 ? m_keywordKinds[keyword] : LearnKind(keyword);
  }
  uint8_t LearnKind(uint32_t keyword);
  ListIndex* IndexOfList(uint32_t head) const;
  void DiscardChildren(uint32_t node);

  // The tokens as the character reader builds them, and the tokens of the
  // last statement (those, or bytes of the input buffer).
  std::string m_tokens[3];
  std::string_view m_view[3];
  int m_tokenIndex = 0;
  int m_parenDepth = 0;
  int m_pushback = -1;
  std::unique_ptr<CQvBufferedFile> m_file;
  // Readers of files that are done (with their block buffers), taken again
  // for the next file: a description is many small included files.
  std::vector<std::unique_ptr<CQvBufferedFile>> m_spareFiles;
  // The line of the open file that is read, and the one its last statement
  // began on (1 for the first).
  size_t m_line = 1;
  size_t m_statementLine = 1;
  std::map<std::string, std::string, std::less<>> m_macros;
  bool m_macroStarts[256] = {};  // the first bytes of the macro names
  std::string m_expanded;
  CParseTreeStore m_store;
  // The recent keywords: the text (in the store, which never moves it) and
  // its number.
  struct CachedKeyword {
    const char* text = nullptr;
    size_t size = 0;
    uint32_t number = CParseTreeStore::kNoText;
  };
  CachedKeyword m_keywordCache[64];
  std::vector<uint8_t> m_keywordKinds;  // by text number; 0 when not asked yet
  uint32_t m_root = 0;
  int m_depth = 0;
  uint32_t m_current = 0;
  // The open lists, the top-level list first; the current node is in the
  // last one.
  std::vector<OpenList> m_lists;
  // The search indexes of long lists, by head.
  std::vector<std::pair<uint32_t, std::unique_ptr<ListIndex>>> m_indexes;
  // Values given to heads (by an entry with an empty keyword from a binary
  // description, which finds the head of its list); never compiled.
  std::vector<std::pair<uint32_t, uint32_t>> m_headValues;
  // Normalised paths of the files being parsed, outermost first: the first
  // m_openCount slots (the others are kept for their room).
  std::vector<WString> m_openFiles;
  size_t m_openCount = 0;
  // The paths of included files, one slot for each depth of the including
  // file.
  std::deque<WString> m_includePaths;
  std::vector<RefusedFile> m_refusedFiles;
};

}  // namespace Qvpf
