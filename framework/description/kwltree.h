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
#include <functional>
#include <map>
#include <memory>
#include <memory_resource>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

class CompiledDescription;
class CQvBufferedFile;

// The memory of one parse tree: blocks filled one after the other and
// released together when the tree goes. Nothing is returned earlier.
// Blocks are kept below the size the C library maps on its own, so that a
// process that parses more than once reuses the same memory.
class CTreeMemory : public std::pmr::memory_resource {
 public:
  static constexpr size_t kBlockSize = 120 * 1024;

  CTreeMemory() = default;
  CTreeMemory(const CTreeMemory&) = delete;
  CTreeMemory& operator=(const CTreeMemory&) = delete;
  ~CTreeMemory() override;

 private:
  void* do_allocate(size_t bytes, size_t alignment) override;
  void do_deallocate(void*, size_t, size_t) override {}
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  std::vector<void*> m_blocks;
  char* m_next = nullptr;
  size_t m_left = 0;
};

// The error a description file gives: the standard invalid-argument
// exception with the message text, and the path of the file that was being
// read when it arose (for messages that do not name it).
class CDescriptionError : public std::invalid_argument {
 public:
  CDescriptionError(const std::string& message, const std::u16string& file, size_t line = 0)
      : std::invalid_argument(message), m_file(file), m_line(line) {}
  const std::u16string& File() const { return m_file; }
  // The line of the file where the error was found; 0 when the error is
  // about the file as a whole.
  size_t Line() const { return m_line; }

 private:
  std::u16string m_file;
  size_t m_line;
};

// One entry of the parse tree. Every sibling list starts with an empty head
// node (no keyword, no value, never content of its own); the parent link is
// set on the head of each list only. The root of a tree is the head of the
// top-level list.
//
// Nodes, their texts and the search indexes of long lists live in the
// memory of their tree, which releases it all at once when the tree is
// destroyed; a node deleted before (the children of an entry that is filled
// anew) runs its destructor, and its memory returns with the tree's.
class CParseNode {
 public:
  CParseNode(const CParseNode&) = delete;
  CParseNode& operator=(const CParseNode&) = delete;

  // A node in the given memory (the tree's).
  static CParseNode* Create(std::pmr::memory_resource* memory);
  // Deletes a node made by Create: runs the destructor only.
  void operator delete(CParseNode* node, std::destroying_delete_t);

  // Deletes the node's child list and, for the head of a list, every node
  // that follows it in the list; clears the parent's first-child link.
  // Works without recursion, so deep trees are safe to delete.
  virtual ~CParseNode();
  virtual CParseNode* GetChild() const { return m_child; }
  virtual CParseNode* GetNext() const { return m_next; }
  virtual std::string_view GetKeyword() const { return m_keyword; }
  virtual std::string_view GetValue() const { return m_value; }

  CParseNode* GetPrev() const { return m_prev; }
  // The parent of the node's list (through the list's head).
  CParseNode* GetParent() const { return m_head ? m_head->m_parent : nullptr; }
  bool IsHead() const { return m_head == this; }

 private:
  friend class CKwlTree;
  struct ListIndex;

  explicit CParseNode(std::pmr::memory_resource* memory) : m_value(memory), m_keyword(memory) {}

  CParseNode* m_parent = nullptr;  // heads only
  CParseNode* m_child = nullptr;   // head of the child list
  CParseNode* m_prev = nullptr;
  CParseNode* m_next = nullptr;
  std::pmr::string m_value;
  std::pmr::string m_keyword;

  // Book-keeping of the list the node belongs to, so that appending and
  // sibling searches do not walk long lists: the head, the node's position
  // in its list (0 for the head), and on heads the tail, the entry count and
  // a search index built once a list grows long. The results are exactly
  // those of the linear searches.
  CParseNode* m_head = nullptr;
  uint32_t m_seq = 0;
  bool m_indexed = false;
  CParseNode* m_tail = nullptr;  // heads only
  uint32_t m_count = 0;          // heads only: entries, the head not counted
  ListIndex* m_index = nullptr;  // heads only, in the tree's memory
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
  explicit CKwlTree(const std::u16string& firstFile);
  CKwlTree(const CKwlTree&) = delete;
  CKwlTree& operator=(const CKwlTree&) = delete;
  // Closes an open input file, deletes every node, empties the macro table.
  virtual ~CKwlTree();

  virtual CParseNode* GetRoot() const { return m_root; }
  // Visits every node depth-first with its level; nothing in this class.
  virtual void VisitNodes() {}
  // Parses one text file into the tree at the current node.
  virtual void ParseFile(const std::u16string& path);
  // Merges the node list of a compiled description that starts at
  // `nodeIndex` (0: the top-level list) into the tree at the current node,
  // without macro expansion.
  virtual void ImportCompiled(const CompiledDescription& compiled, DWORD nodeIndex);
  // Places one keyword entry by the merge rules.
  virtual void AddEntry(std::string_view keyword, std::string_view value);
  // A file of more than 44 bytes whose first two bytes are zero.
  virtual bool IsBinaryFile(const std::u16string& path);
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
  virtual bool IsOpenBrace(const std::string& token) const { return token == "{"; }
  virtual bool IsCloseBrace(const std::string& token) const { return token == "}"; }
  virtual bool IsKeyword(const std::string& token) const { return !token.empty() && token.back() == ':'; }
  // Reads the next statement into the three tokens; false at the end of
  // the file.
  virtual bool ReadStatement();
  virtual bool IsInclude(const std::string& token) const { return token == "*INCLUDE:" || token == "#INCLUDE"; }
  virtual bool IsDefine(const std::string& token) const { return token == "#DEFINE"; }
  // Replaces every '.'-separated piece of the value that is a macro name.
  virtual std::string ExpandMacros(const std::string& value) const;
  // Whether text[pos, pos + length) is bounded on both sides by '.' or by
  // the ends of the text.
  virtual bool IsDotDelimited(const std::string& text, size_t pos, size_t length) const;
  virtual std::vector<std::string> SplitAtDots(const std::string& text) const;
  virtual bool OpenFile(const std::u16string& path);
  virtual void CloseFile();
  // The pushed-back character (cleared), else the next byte; -1 at the end.
  virtual int ReadChar();
  // Keeps one character to be read again; false when one is already kept.
  virtual bool UnreadChar(int c);
  virtual bool IsEndOfFile();
  // The part of a path up to and including its last '\'.
  virtual std::u16string GetFolder(const std::u16string& path) const;

  // Adds the second and every later description file (and the generated
  // pre-configuration): the root becomes the current node and the macro
  // table is emptied; a binary description file is merged from its compiled
  // form, a text file parsed.
  void AddFile(const std::u16string& path);

  // A binary description file that failed validation: it added nothing.
  struct RefusedFile {
    std::u16string path;
    std::string reason;
  };
  // The refused binary description files, in the order added.
  const std::vector<RefusedFile>& RefusedFiles() const { return m_refusedFiles; }

  // The tokens of the last statement read (for tests).
  const std::string& Token(int index) const { return m_tokens[index]; }

 private:
  enum State { kBetween, kInToken, kInParens, kInQuotes, kEnd };

  int Get();
  int FilterComment(int c);
  State Handle(State state, int c, int cls);
  bool AtEnd() const;
  void AppendRun(State state);
  void Append(int c) { m_tokens[m_tokenIndex].push_back(static_cast<char>(c)); }
  void IncludeFile(const std::string& name, const std::u16string& includingPath);
  bool FindSibling(std::string_view keyword, const std::string_view* value);
  CParseNode* NewHead(CParseNode* parent);
  void IndexInsert(CParseNode* node);
  void IndexRemove(CParseNode* node);
  void BuildIndex(CParseNode* head);
  void DiscardChildren(CParseNode* node);

  std::string m_tokens[3];
  int m_tokenIndex = 0;
  int m_parenDepth = 0;
  int m_pushback = -1;
  std::unique_ptr<CQvBufferedFile> m_file;
  // The line of the open file that is read, and the one its last statement
  // began on (1 for the first).
  size_t m_line = 1;
  size_t m_statementLine = 1;
  std::map<std::string, std::string, std::less<>> m_macros;
  // The memory of every node (declared before the root, so it outlives it).
  CTreeMemory m_memory;
  CParseNode* m_root = nullptr;
  int m_depth = 0;
  CParseNode* m_current = nullptr;
  // Normalised paths of the files being parsed, outermost first.
  std::vector<std::u16string> m_openFiles;
  std::vector<RefusedFile> m_refusedFiles;
};

}  // namespace Qvpf
