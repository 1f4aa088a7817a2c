#include "framework/description/compileddescription.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "framework/description/kwltree.h"
#include "framework/util/qvfile.h"

namespace Qvpf {

uint16_t DescriptionHash(const char* text, size_t length) {
  // h = h * 137 + byte for each byte, the byte taken as a signed 8-bit value
  // (bytes from 0x80 on add negatively), modulo 65536. Four bytes per step:
  // h * 137^4 + b0 * 137^3 + b1 * 137^2 + b2 * 137 + b3, so that the
  // multiplications of one step do not wait for each other.
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(text[i]))); };
  constexpr uint32_t k1 = 137, k2 = k1 * k1, k3 = k2 * k1, k4 = k3 * k1;
  uint32_t h = 0;
  size_t i = 0;
  for (; i + 4 <= length; i += 4) h = h * k4 + b(i) * k3 + b(i + 1) * k2 + b(i + 2) * k1 + b(i + 3);
  for (; i < length; ++i) h = h * k1 + b(i);
  return static_cast<uint16_t>(h);
}

uint16_t DescriptionHash(const char* text) { return text ? DescriptionHash(text, std::strlen(text)) : 0; }

CompiledDescription::~CompiledDescription() = default;

void DeleteCompiledDescription(CompiledDescription* compiled) { delete compiled; }

std::unique_ptr<CompiledDescription> CompiledDescription::Empty() {
  std::unique_ptr<CompiledDescription> record(new CompiledDescription());
  record->m_header.identityHash = CompiledDescriptionHeader::kInvalidHash;
  record->m_header.totalSize = CompiledDescriptionHeader::kSize;
  return record;
}

std::unique_ptr<CompiledDescription> CompiledDescription::Invalid(const char* reason) {
  std::unique_ptr<CompiledDescription> record = Empty();
  record->m_invalidReason = reason;
  return record;
}

std::unique_ptr<CompiledDescription> CompiledDescription::Compile(const CKwlTree& tree) {
  return Compile(tree.GetRoot());
}

namespace {

// The distinct texts of a tree, each given a number in the order first
// seen: an open-addressing table whose slots hold a text's number and part
// of its hash, so that most probes compare no text. Each distinct text is
// copied once into blocks of its own; the texts that recur (keywords, common
// values) stay together in the cache instead of being read from wherever
// their first node lies.
class TextTable {
 public:
  // Room for about `expected` texts without growing.
  explicit TextTable(size_t expected) {
    size_t capacity = 1024;
    while (capacity < expected * 2) capacity *= 2;
    m_slots.assign(capacity, 0);
    m_texts.reserve(expected);
    m_tags.reserve(expected);
  }

  uint32_t Intern(std::string_view text) {
    const uint64_t hash = Hash(text);
    const uint32_t tag = static_cast<uint32_t>(hash >> 32);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = static_cast<size_t>(hash) & mask;; i = (i + 1) & mask) {
      const uint32_t slot = m_slots[i];
      if (slot == 0) {
        const uint32_t id = static_cast<uint32_t>(m_texts.size());
        m_texts.push_back(Store(text));
        m_tags.push_back(tag);
        m_slots[i] = id + 1;
        if (m_texts.size() * 2 > m_slots.size()) Grow();
        return id;
      }
      if (m_tags[slot - 1] == tag && m_texts[slot - 1] == text) return slot - 1;
    }
  }

  const std::vector<std::string_view>& Texts() const { return m_texts; }

 private:
  static constexpr size_t kBlockSize = 64 * 1024;

  static uint64_t Hash(std::string_view text) {
    // Eight bytes at a time, mixed by multiplication.
    uint64_t h = 0x9E3779B97F4A7C15ull ^ text.size();
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
      uint64_t word;
      std::memcpy(&word, text.data() + i, 8);
      h = (h ^ word) * 0xFF51AFD7ED558CCDull;
      h ^= h >> 32;
    }
    uint64_t tail = 0;
    std::memcpy(&tail, text.data() + i, text.size() - i);
    h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 29);
  }

  std::string_view Store(std::string_view text) {
    if (text.size() > kBlockSize / 4) {
      m_large.emplace_back(text);
      return m_large.back();
    }
    if (m_blocks.empty() || m_blockUsed + text.size() > kBlockSize) {
      m_blocks.emplace_back(new char[kBlockSize]);
      m_blockUsed = 0;
    }
    char* at = m_blocks.back().get() + m_blockUsed;
    std::memcpy(at, text.data(), text.size());
    m_blockUsed += text.size();
    return std::string_view(at, text.size());
  }

  void Grow() {
    std::vector<uint32_t> slots(m_slots.size() * 2, 0);
    const size_t mask = slots.size() - 1;
    for (uint32_t id = 0; id < m_texts.size(); ++id) {
      size_t i = static_cast<size_t>(Hash(m_texts[id])) & mask;
      while (slots[i] != 0) i = (i + 1) & mask;
      slots[i] = id + 1;
    }
    m_slots.swap(slots);
  }

  std::vector<uint32_t> m_slots;      // text number + 1, 0 for a free slot
  std::vector<std::string_view> m_texts;
  std::vector<uint32_t> m_tags;       // the high half of each text's hash
  std::vector<std::unique_ptr<char[]>> m_blocks;
  size_t m_blockUsed = 0;
  std::deque<std::string> m_large;    // texts too long for a block
};

}  // namespace

std::unique_ptr<CompiledDescription> CompiledDescription::Compile(const CParseNode* root) {
  std::unique_ptr<CompiledDescription> out(new CompiledDescription());
  const CParseNode* firstTop = root ? root->GetNext() : nullptr;

  // 1. The node table, breadth-first: each list as consecutive records and a
  //    terminator; a parent's child field points at its list. Head nodes,
  //    and what hangs below them, are skipped. The texts are numbered in the
  //    order first seen for now (keyword and value fields hold those
  //    numbers until step 3).
  std::vector<DescriptionNodeRecord>& nodes = out->m_nodeStore;
  {
    // The node count first, so that the tables are allocated once.
    size_t count = 1;
    std::vector<const CParseNode*> lists{firstTop};
    while (!lists.empty()) {
      const CParseNode* n = lists.back();
      lists.pop_back();
      for (; n != nullptr; n = n->GetNext()) {
        ++count;
        if (n->GetChild() != nullptr) lists.push_back(n->GetChild()->GetNext());
      }
      ++count;
    }
    nodes.reserve(count);
  }
  // Most descriptions repeat their texts: about one distinct text for two
  // nodes.
  TextTable table(nodes.capacity() / 2);
  auto intern = [&](std::string_view text) {
    const uint32_t id = table.Intern(text) + 1;
    if (id > kMaxTexts) {
      throw std::invalid_argument("the description holds more than the " + std::to_string(kMaxTexts) +
                                  " distinct keywords and values that a compiled description can index");
    }
    return static_cast<uint16_t>(id);
  };
  nodes.push_back(DescriptionNodeRecord{});
  std::deque<std::pair<size_t, const CParseNode*>> queue;
  queue.emplace_back(0, firstTop);
  while (!queue.empty()) {
    auto [parent, first] = queue.front();
    queue.pop_front();
    nodes[parent].child = static_cast<uint32_t>(nodes.size());
    for (const CParseNode* n = first; n != nullptr; n = n->GetNext()) {
      const std::string_view keyword = n->GetKeyword();
      const std::string_view value = n->GetValue();
      DescriptionNodeRecord record{};
      // The texts' numbers in the order first seen for now; step 3 turns
      // them into string indexes.
      record.keyword = intern(keyword);
      record.value = intern(value);
      const size_t index = nodes.size();
      nodes.push_back(record);
      if (n->GetChild() != nullptr) queue.emplace_back(index, n->GetChild()->GetNext());
    }
    nodes.push_back(DescriptionNodeRecord{});
    if (nodes.size() > 0x0FFFFFFFull) throw std::invalid_argument("the description is too large to compile");
  }
  nodes[0].child = static_cast<uint32_t>(nodes.size());

  // 2. The distinct texts get the indexes 1, 2, ... in ascending bytewise
  //    order (a prefix before the longer text).
  const std::vector<std::string_view>& texts = table.Texts();
  // Sorted by the first sixteen bytes read as big-endian numbers (the same
  // order as comparing those bytes), the rest compared only on a tie.
  struct SortKey {
    uint64_t high;
    uint64_t low;
    uint32_t id;
  };
  auto prefix = [](std::string_view text, size_t from) {
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) {
      key <<= 8;
      if (from + i < text.size()) key |= static_cast<unsigned char>(text[from + i]);
    }
    return key;
  };
  std::vector<SortKey> keys(texts.size());
  for (uint32_t i = 0; i < keys.size(); ++i) keys[i] = {prefix(texts[i], 0), prefix(texts[i], 8), i};
  std::sort(keys.begin(), keys.end(), [&](const SortKey& a, const SortKey& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return texts[a.id] < texts[b.id];  // string_view compares bytes as unsigned char
  });
  std::vector<uint32_t> order(texts.size());
  for (size_t i = 0; i < keys.size(); ++i) order[i] = keys[i].id;
  std::vector<uint16_t> indexOf(texts.size() + 1, 0);
  const size_t stringCount = texts.size() + 1;
  out->m_offsetStore.resize(stringCount);
  out->m_offsetStore[0] = static_cast<uint32_t>(stringCount);
  size_t poolSize = 0;
  for (size_t rank = 0; rank < order.size(); ++rank) {
    indexOf[order[rank] + 1] = static_cast<uint16_t>(rank + 1);
    poolSize += texts[order[rank]].size() + 1;
  }
  if (poolSize > 0xFFFFFFFFull / 2) throw std::invalid_argument("the description is too large to compile");
  out->m_poolStore.resize(poolSize);
  size_t offset = 0;
  for (size_t rank = 0; rank < order.size(); ++rank) {
    const std::string_view text = texts[order[rank]];
    out->m_offsetStore[rank + 1] = static_cast<uint32_t>(offset);
    std::memcpy(out->m_poolStore.data() + offset, text.data(), text.size());
    offset += text.size();
    out->m_poolStore[offset++] = '\0';
  }

  // 3. The string indexes of the records.
  //    The hashes are those of the texts as they are read back: up to a
  //    zero byte that a text may hold; each distinct text is hashed once.
  std::vector<uint16_t> hashOf(texts.size() + 1, 0);
  for (size_t id = 0; id < texts.size(); ++id) {
    const std::string_view text = texts[id];
    hashOf[id + 1] = DescriptionHash(text.data(), std::min(text.size(), text.find('\0')));
  }
  for (size_t i = 1; i < nodes.size(); ++i) {
    DescriptionNodeRecord& record = nodes[i];
    if (record.keyword == 0) continue;  // a terminator
    record.keywordHash = hashOf[record.keyword];
    record.valueHash = hashOf[record.value];
    record.keyword = indexOf[record.keyword];
    record.value = indexOf[record.value];
  }

  // 4. The header.
  CompiledDescriptionHeader& h = out->m_header;
  h.zero = 0;
  h.magic = CompiledDescriptionHeader::kMagicCompiled;
  h.identityHash = 0;
  h.version = 1;
  h.headerSize = CompiledDescriptionHeader::kSize;
  h.nodeCount = static_cast<uint32_t>(nodes.size());
  h.stringCount = static_cast<uint16_t>(stringCount);
  h.reserved = 0;
  h.poolSize = static_cast<uint32_t>(poolSize);
  h.nodeTableOffset = CompiledDescriptionHeader::kSize;
  const uint64_t stringTable = uint64_t{h.nodeTableOffset} + 12ull * h.nodeCount;
  const uint64_t pool = stringTable + 4ull * stringCount;
  const uint64_t total = pool + poolSize;
  if (total > 0xFFFFFFFFull) throw std::invalid_argument("the description is too large to compile");
  h.stringTableOffset = static_cast<uint32_t>(stringTable);
  h.poolOffset = static_cast<uint32_t>(pool);
  h.totalSize = static_cast<uint32_t>(total);

  out->m_nodes = nodes.data();
  out->m_offsets = out->m_offsetStore.data();
  out->m_pool = out->m_poolStore.data();
  out->m_valid = true;
  return out;
}

std::vector<BYTE> CompiledDescription::Serialize() const {
  std::vector<BYTE> bytes;
  if (!m_valid) return bytes;
  bytes.resize(m_header.totalSize);
  std::memcpy(bytes.data(), &m_header, sizeof(m_header));
  std::memcpy(bytes.data() + m_header.nodeTableOffset, m_nodes, 12ull * m_header.nodeCount);
  std::memcpy(bytes.data() + m_header.stringTableOffset, m_offsets, 4ull * m_header.stringCount);
  if (m_header.poolSize > 0) std::memcpy(bytes.data() + m_header.poolOffset, m_pool, m_header.poolSize);
  return bytes;
}

namespace {

// Every check a compiled block must pass before anything is read through
// it. The layout checks come first (offsets, counts, sizes), then the
// content: node 0, every string index, child index and hash, every string
// offset, the terminated pool, and that the lists reached from the top form
// a tree whose every list ends with a terminator. Null when the block
// passes, otherwise the first check it fails.
const char* FindCompiledDescriptionFault(const BYTE* data, size_t size) {
  using H = CompiledDescriptionHeader;
  if (data == nullptr || size <= H::kSize) return "it holds no more than a header";
  if (size > 0xFFFFFFFFull) return "it is larger than 4 GB";
  H h;
  std::memcpy(&h, data, sizeof(h));
  if (h.headerSize != H::kSize || h.nodeTableOffset != h.headerSize)
    return "the header size or the node table's offset is not 44";
  const uint64_t nodesEnd = uint64_t{h.nodeTableOffset} + 12ull * h.nodeCount;
  const uint64_t offsetsEnd = uint64_t{h.stringTableOffset} + 4ull * h.stringCount;
  const uint64_t poolEnd = uint64_t{h.poolOffset} + h.poolSize;
  if (h.nodeTableOffset > size || h.stringTableOffset > size || h.poolOffset > size)
    return "a table's offset lies past the end of the file";
  if (uint64_t{h.stringTableOffset} != nodesEnd || uint64_t{h.poolOffset} != offsetsEnd)
    return "the tables do not follow one another";
  if (uint64_t{h.totalSize} != poolEnd || uint64_t{h.totalSize} != size)
    return "the total size in the header is not the file's size";
  if (h.nodeCount < 2 || h.stringCount < 1) return "the node or string count is too small";

  const auto* nodes = reinterpret_cast<const DescriptionNodeRecord*>(data + h.nodeTableOffset);
  const auto* offsets = reinterpret_cast<const uint32_t*>(data + h.stringTableOffset);
  const char* pool = reinterpret_cast<const char*>(data + h.poolOffset);
  if (nodes[0].child != h.nodeCount) return "node 0 does not hold the node count";
  if ((offsets[0] & 0xFFFF) != h.stringCount) return "string entry 0 does not hold the string count";
  if (nodes[0].keyword != 0 || nodes[0].value != 0 || nodes[0].keywordHash != 0 || nodes[0].valueHash != 0)
    return "node 0 is not empty";

  // Strings: every offset inside the pool, and the pool ends with a zero
  // byte, so every string ends inside it.
  if ((h.poolSize == 0) != (h.stringCount == 1)) return "the string pool's size does not fit the string count";
  if (h.poolSize > 0 && pool[h.poolSize - 1] != '\0') return "the string pool does not end with a zero byte";
  std::vector<uint16_t> hashes(h.stringCount, 0);
  for (uint32_t i = 1; i < h.stringCount; ++i) {
    if (offsets[i] >= h.poolSize) return "a string offset lies outside the string pool";
    hashes[i] = DescriptionHash(pool + offsets[i]);
  }

  // Nodes: indexes inside their tables, hashes those of the texts, and the
  // last record a terminator (so a walk from any node ends in the table).
  const uint32_t count = h.nodeCount;
  if (nodes[count - 1].keyword != 0) return "the last node is not a terminator";
  for (uint32_t i = 1; i < count; ++i) {
    const DescriptionNodeRecord& n = nodes[i];
    if (n.keyword == 0) continue;
    if (n.keyword >= h.stringCount || n.value == 0 || n.value >= h.stringCount)
      return "a node's keyword or value index lies outside the string table";
    if (n.child >= count || n.child == 1) return "a node's child index lies outside the node table";
    if (n.keywordHash != hashes[n.keyword] || n.valueHash != hashes[n.value])
      return "a node's hash is not that of its text";
  }

  // Lists: from the top-level list at node 1, every list reached is walked
  // once; a node reached twice (a shared or overlapping list, a loop) makes
  // the block invalid.
  std::vector<bool> seen(count, false);
  std::vector<uint32_t> lists{1};
  while (!lists.empty()) {
    uint32_t i = lists.back();
    lists.pop_back();
    for (;; ++i) {
      if (i >= count) return "a node list runs past the node table";
      if (seen[i]) return "a node is reached through two lists";
      seen[i] = true;
      if (nodes[i].keyword == 0) break;
      if (nodes[i].child != 0) lists.push_back(nodes[i].child);
    }
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<CompiledDescription> CompiledDescription::FromBytes(const BYTE* data, size_t size) {
  if (const char* fault = FindCompiledDescriptionFault(data, size)) return Invalid(fault);
  // Copied first, so that the tables are read from an aligned buffer.
  std::unique_ptr<BYTE[]> buffer(new BYTE[size]);
  std::memcpy(buffer.get(), data, size);
  return FromBuffer(std::move(buffer), size);
}

std::unique_ptr<CompiledDescription> CompiledDescription::FromBuffer(std::unique_ptr<BYTE[]> buffer, size_t size) {
  if (const char* fault = FindCompiledDescriptionFault(buffer.get(), size)) return Invalid(fault);
  std::unique_ptr<CompiledDescription> out(new CompiledDescription());
  out->m_fileBuffer = std::move(buffer);
  const BYTE* base = out->m_fileBuffer.get();
  std::memcpy(&out->m_header, base, sizeof(out->m_header));
  out->m_nodes = reinterpret_cast<const DescriptionNodeRecord*>(base + out->m_header.nodeTableOffset);
  out->m_offsets = reinterpret_cast<const uint32_t*>(base + out->m_header.stringTableOffset);
  out->m_pool = reinterpret_cast<const char*>(base + out->m_header.poolOffset);
  out->m_valid = true;
  return out;
}

std::unique_ptr<CompiledDescription> CompiledDescription::ReadCacheFile(const std::u16string& path) {
  const DWORD size = GetFileSizeByName(path.c_str());
  if (size <= CompiledDescriptionHeader::kSize) return Invalid("it is missing or holds no more than a header");
  CQvFile file;
  if (!file.Open(path.c_str(), CQvFile::kModeRead)) return Invalid("it cannot be opened");
  // Read the whole file into one buffer and validate it in place.
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size]);
  if (!buffer) return Invalid("there is no memory to read it");
  DWORD got = 0;
  while (got < size) {
    const DWORD n = file.Read(buffer.get() + got, size - got);
    if (n == 0) break;
    got += n;
  }
  // The size by name and the bytes read must agree with the file itself.
  BYTE extra;
  if (got != size || file.Read(&extra, 1) != 0) return Invalid("it changed size while it was read");
  file.Close();
  return FromBuffer(std::move(buffer), size);
}

}  // namespace Qvpf
