// The storage of a description parse tree: its nodes, 16 bytes each, in
// blocks that are never moved, and its texts, each distinct keyword and
// value kept once and named by a number. Entries refer to their texts by
// number, so that comparing two texts is comparing two numbers and a text
// that recurs (keywords, common values) costs nothing after its first
// occurrence. A parse tree of a description needs a little more memory than
// its text; the former form (a node object with two strings each) needed
// ten times as much.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace Qvpf {

class CParseTreeStore;

// Whether two texts are equal; short ones (most keywords and values) are
// compared in two overlapping words each, without a call.
inline bool SameText(std::string_view a, std::string_view b) {
  const size_t n = a.size();
  if (n != b.size()) return false;
  if (n >= 8 && n <= 16) {
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&a1, a.data() + n - 8, 8);
    std::memcpy(&b1, b.data() + n - 8, 8);
    return a0 == b0 && a1 == b1;
  }
  if (n >= 4 && n < 8) {
    uint32_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 4);
    std::memcpy(&b0, b.data(), 4);
    std::memcpy(&a1, a.data() + n - 4, 4);
    std::memcpy(&b1, b.data() + n - 4, 4);
    return a0 == b0 && a1 == b1;
  }
  if (n < 4) {
    for (size_t i = 0; i < n; ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  }
  return std::memcmp(a.data(), b.data(), n) == 0;
}

// One entry of the parse tree. Every sibling list starts with an empty head
// node (no keyword, no value, never content of its own). The root of a tree
// is the head of the top-level list.
//
// Links are node numbers of the tree's store; a node finds its store
// through the block it lies in. A head keeps the last node of its list in
// place of a value.
class CParseNode {
 public:
  CParseNode(const CParseNode&) = delete;
  CParseNode& operator=(const CParseNode&) = delete;

  // The head of the child list, or null.
  CParseNode* GetChild() const;
  // The next sibling, or null.
  CParseNode* GetNext() const;
  // Empty for a head.
  std::string_view GetKeyword() const;
  // Empty for a head.
  std::string_view GetValue() const;
  bool IsHead() const { return m_keyword == kHeadMark; }

 private:
  friend class CParseTreeStore;
  friend class CKwlTree;
  friend class CompiledDescription;

  static constexpr uint32_t kHeadMark = 0xFFFFFFFF;

  CParseNode() = default;
  const CParseTreeStore& Store() const;

  uint32_t m_keyword = kHeadMark;  // text number; kHeadMark on a head
  uint32_t m_value = 0;            // text number; on a head the last node of the list
  uint32_t m_child = 0;            // head of the child list; 0 when none
  uint32_t m_next = 0;             // next sibling; 0 when none
};
static_assert(sizeof(CParseNode) == 16);

class CParseTreeStore {
 public:
  // Node 0 stands for none; text 0 is the empty text.
  static constexpr uint32_t kNone = 0;
  static constexpr uint32_t kEmptyText = 0;

  CParseTreeStore();
  CParseTreeStore(const CParseTreeStore&) = delete;
  CParseTreeStore& operator=(const CParseTreeStore&) = delete;
  ~CParseTreeStore();

  // A new head (of an empty list) or a new entry; its number. Numbers grow:
  // a node made later has a higher number.
  uint32_t NewHead();
  uint32_t NewEntry(uint32_t keyword, uint32_t value) {
    const uint32_t index = Allocate();
    CParseNode& node = Node(index);
    node.m_keyword = keyword;
    node.m_value = value;
    return index;
  }
  CParseNode& Node(uint32_t index) { return m_blocks[index >> kBlockShift][index & kBlockMask]; }
  const CParseNode& Node(uint32_t index) const { return m_blocks[index >> kBlockShift][index & kBlockMask]; }
  CParseNode* NodePointer(uint32_t index) const { return index == kNone ? nullptr : &m_blocks[index >> kBlockShift][index & kBlockMask]; }
  uint32_t IndexOf(const CParseNode* node) const;
  // One more than the highest node number given.
  uint32_t NodeLimit() const { return m_nextNode; }

  // The number of a text, given a new number when it is not known yet.
  // Throws std::invalid_argument when the texts outgrow what can be stored.
  uint32_t Intern(std::string_view text);
  // The same with the text's hash (HashText) already taken; a caller that
  // knows a text early fetches its slot of the table (PrefetchSlot) and
  // interns it after other work.
  uint32_t Intern(std::string_view text, uint64_t hash);
  static uint64_t HashText(std::string_view text) { return Hash(text); }
  void PrefetchSlot(uint64_t hash) const {
    __builtin_prefetch(&m_slots[Home(static_cast<uint32_t>(hash >> 32)) & (m_slots.size() - 1)]);
  }
  // The number of a known text, or kNoText.
  static constexpr uint32_t kNoText = 0xFFFFFFFF;
  uint32_t Find(std::string_view text) const;
  std::string_view Text(uint32_t number) const {
    const char* at = TextAddress(number);
    uint32_t length;
    std::memcpy(&length, at, sizeof(length));
    return std::string_view(at + sizeof(length), length);
  }
  uint32_t TextCount() const { return static_cast<uint32_t>(m_texts.size()); }
  // Where a text is stored (its length, then its bytes), for fetching it
  // into the cache ahead of reading it.
  const char* TextAddress(uint32_t number) const {
    return m_textBlocks[m_texts[number] >> 16].get() + (m_texts[number] & 0xFFFF);
  }
  // Every text is followed by at least this many bytes of the store that
  // may be read (they are no part of the text), so that a reader can take
  // eight bytes at a time without looking at the length first.
  static constexpr size_t kTextSlack = 8;
  // Makes room in the table of texts for `texts` texts in all, so that it
  // does not grow (and hash every text again) while they are added.
  void ReserveTexts(size_t texts);

 private:
  // A block of nodes: the first slot holds the block's header (its store and
  // number), so that a node reaches its store; blocks are aligned to their
  // size.
  static constexpr uint32_t kBlockShift = 11;
  static constexpr uint32_t kBlockNodes = 1u << kBlockShift;
  static constexpr uint32_t kBlockMask = kBlockNodes - 1;
  static constexpr size_t kBlockBytes = kBlockNodes * sizeof(CParseNode);
  struct BlockHeader {
    const CParseTreeStore* store;
    uint32_t number;
    uint32_t unused;
  };
  static_assert(sizeof(BlockHeader) == sizeof(CParseNode));
  friend class CParseNode;
  struct BlockDeleter {
    void operator()(CParseNode* block) const;
  };

  uint32_t Allocate() {
    if ((m_nextNode & kBlockMask) == 0 || m_blocks.empty()) AddBlock();
    const uint32_t index = m_nextNode++;
    new (&Node(index)) CParseNode();
    return index;
  }
  void AddBlock();
  void GrowSlots();
  void Rehash(size_t size);
  static uint64_t Hash(std::string_view text);
  // The first slot of a text, from its tag alone, so that the table grows
  // without reading the texts again.
  static size_t Home(uint32_t tag) { return static_cast<size_t>((uint64_t{tag} * 0x9E3779B97F4A7C15ull) >> 32); }
  uint32_t Lookup(std::string_view text, uint64_t hash, size_t* slot) const;

  std::vector<std::unique_ptr<CParseNode[], BlockDeleter>> m_blocks;
  uint32_t m_nextNode = 1;

  // Texts: each stored once as its length (4 bytes) and its bytes in blocks
  // of 64 KB (a longer text in a block of its own); a text's place is its
  // block number (high 16 bits) and offset (low 16 bits).
  static constexpr size_t kTextBlockBytes = 64 * 1024;
  std::vector<std::unique_ptr<char[]>> m_textBlocks;
  size_t m_textBlockSize = 0;  // of the open block
  size_t m_textBlockUsed = 0;
  size_t m_openBlock = 0;  // the block that takes the short texts
  std::vector<uint32_t> m_texts;  // place of each text
  // Open addressing: the high half of a text's hash (its tag) and its
  // number + 1; 0 when free.
  std::vector<uint64_t> m_slots;
};

inline const CParseTreeStore& CParseNode::Store() const {
  const auto* header = reinterpret_cast<const CParseTreeStore::BlockHeader*>(
      reinterpret_cast<uintptr_t>(this) & ~static_cast<uintptr_t>(CParseTreeStore::kBlockBytes - 1));
  return *header->store;
}

inline CParseNode* CParseNode::GetChild() const { return Store().NodePointer(m_child); }
inline CParseNode* CParseNode::GetNext() const { return Store().NodePointer(m_next); }
inline std::string_view CParseNode::GetKeyword() const { return IsHead() ? std::string_view() : Store().Text(m_keyword); }
inline std::string_view CParseNode::GetValue() const { return IsHead() ? std::string_view() : Store().Text(m_value); }

}  // namespace Qvpf
