#include "framework/description/compileddescription.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "framework/description/kwltree.h"
#include "framework/util/qvfile.h"

namespace Qvpf {

uint16_t DescriptionHash(const char* text, size_t length) {
  uint16_t h = 0;
  for (size_t i = 0; i < length; ++i) {
    // The byte as a signed 8-bit value: bytes from 0x80 on add negatively.
    h = static_cast<uint16_t>(h * 137 + static_cast<int>(static_cast<signed char>(text[i])));
  }
  return h;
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

std::unique_ptr<CompiledDescription> CompiledDescription::Compile(const CKwlTree& tree) {
  return Compile(tree.GetRoot());
}

std::unique_ptr<CompiledDescription> CompiledDescription::Compile(const CParseNode* root) {
  std::unique_ptr<CompiledDescription> out(new CompiledDescription());
  const CParseNode* firstTop = root ? root->GetNext() : nullptr;

  // 1. The distinct texts of every entry (head nodes and what hangs below
  //    them are skipped), in ascending bytewise order.
  std::unordered_map<std::string_view, uint32_t> indexOf;
  {
    std::vector<const CParseNode*> lists;
    if (firstTop) lists.push_back(firstTop);
    while (!lists.empty()) {
      const CParseNode* n = lists.back();
      lists.pop_back();
      for (; n != nullptr; n = n->GetNext()) {
        indexOf.emplace(n->GetKeyword(), 0);
        indexOf.emplace(n->GetValue(), 0);
        if (n->GetChild() && n->GetChild()->GetNext()) lists.push_back(n->GetChild()->GetNext());
      }
    }
  }
  if (indexOf.size() > kMaxTexts) {
    throw std::invalid_argument("the description holds " + std::to_string(indexOf.size()) +
                                " distinct keywords and values, more than the " + std::to_string(kMaxTexts) +
                                " a compiled description can index");
  }
  std::vector<std::string_view> texts;
  texts.reserve(indexOf.size());
  for (const auto& entry : indexOf) texts.push_back(entry.first);
  // string_view compares bytes as unsigned char, shorter first on a prefix.
  std::sort(texts.begin(), texts.end());
  const size_t stringCount = texts.size() + 1;
  out->m_offsetStore.resize(stringCount);
  out->m_offsetStore[0] = static_cast<uint32_t>(stringCount);
  size_t poolSize = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    indexOf[texts[i]] = static_cast<uint32_t>(i + 1);
    poolSize += texts[i].size() + 1;
  }
  if (poolSize > 0xFFFFFFFFull / 2) throw std::invalid_argument("the description is too large to compile");
  out->m_poolStore.resize(poolSize);
  size_t offset = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    out->m_offsetStore[i + 1] = static_cast<uint32_t>(offset);
    std::memcpy(out->m_poolStore.data() + offset, texts[i].data(), texts[i].size());
    offset += texts[i].size();
    out->m_poolStore[offset++] = '\0';
  }

  // 2. The node table, breadth-first: each list as consecutive records and
  //    a terminator; a parent's child field points at its list.
  std::vector<DescriptionNodeRecord>& nodes = out->m_nodeStore;
  nodes.push_back(DescriptionNodeRecord{});
  std::deque<std::pair<size_t, const CParseNode*>> queue;
  queue.emplace_back(0, firstTop);
  while (!queue.empty()) {
    auto [parent, first] = queue.front();
    queue.pop_front();
    nodes[parent].child = static_cast<uint32_t>(nodes.size());
    for (const CParseNode* n = first; n != nullptr; n = n->GetNext()) {
      DescriptionNodeRecord record{};
      record.keyword = static_cast<uint16_t>(indexOf[n->GetKeyword()]);
      record.value = static_cast<uint16_t>(indexOf[n->GetValue()]);
      // The hashes of the texts as they are read back: up to a zero byte
      // that a text may hold.
      record.keywordHash = DescriptionHash(n->GetKeyword().c_str());
      record.valueHash = DescriptionHash(n->GetValue().c_str());
      const size_t index = nodes.size();
      nodes.push_back(record);
      if (n->GetChild() != nullptr) queue.emplace_back(index, n->GetChild()->GetNext());
    }
    nodes.push_back(DescriptionNodeRecord{});
    if (nodes.size() > 0x0FFFFFFFull) throw std::invalid_argument("the description is too large to compile");
  }
  nodes[0].child = static_cast<uint32_t>(nodes.size());

  // 3. The header.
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
// a tree whose every list ends with a terminator.
bool Validate(const BYTE* data, size_t size) {
  using H = CompiledDescriptionHeader;
  if (data == nullptr || size <= H::kSize || size > 0xFFFFFFFFull) return false;
  H h;
  std::memcpy(&h, data, sizeof(h));
  if (h.headerSize != H::kSize || h.nodeTableOffset != h.headerSize) return false;
  const uint64_t nodesEnd = uint64_t{h.nodeTableOffset} + 12ull * h.nodeCount;
  const uint64_t offsetsEnd = uint64_t{h.stringTableOffset} + 4ull * h.stringCount;
  const uint64_t poolEnd = uint64_t{h.poolOffset} + h.poolSize;
  if (h.nodeTableOffset > size || h.stringTableOffset > size || h.poolOffset > size) return false;
  if (uint64_t{h.stringTableOffset} != nodesEnd || uint64_t{h.poolOffset} != offsetsEnd) return false;
  if (uint64_t{h.totalSize} != poolEnd || uint64_t{h.totalSize} != size) return false;
  if (h.nodeCount < 2 || h.stringCount < 1) return false;

  const auto* nodes = reinterpret_cast<const DescriptionNodeRecord*>(data + h.nodeTableOffset);
  const auto* offsets = reinterpret_cast<const uint32_t*>(data + h.stringTableOffset);
  const char* pool = reinterpret_cast<const char*>(data + h.poolOffset);
  if (nodes[0].child != h.nodeCount) return false;
  if ((offsets[0] & 0xFFFF) != h.stringCount) return false;
  if (nodes[0].keyword != 0 || nodes[0].value != 0 || nodes[0].keywordHash != 0 || nodes[0].valueHash != 0)
    return false;

  // Strings: every offset inside the pool, and the pool ends with a zero
  // byte, so every string ends inside it.
  if ((h.poolSize == 0) != (h.stringCount == 1)) return false;
  if (h.poolSize > 0 && pool[h.poolSize - 1] != '\0') return false;
  std::vector<uint16_t> hashes(h.stringCount, 0);
  for (uint32_t i = 1; i < h.stringCount; ++i) {
    if (offsets[i] >= h.poolSize) return false;
    hashes[i] = DescriptionHash(pool + offsets[i]);
  }

  // Nodes: indexes inside their tables, hashes those of the texts, and the
  // last record a terminator (so a walk from any node ends in the table).
  const uint32_t count = h.nodeCount;
  if (nodes[count - 1].keyword != 0) return false;
  for (uint32_t i = 1; i < count; ++i) {
    const DescriptionNodeRecord& n = nodes[i];
    if (n.keyword == 0) continue;
    if (n.keyword >= h.stringCount || n.value == 0 || n.value >= h.stringCount) return false;
    if (n.child >= count || n.child == 1) return false;
    if (n.keywordHash != hashes[n.keyword] || n.valueHash != hashes[n.value]) return false;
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
      if (i >= count || seen[i]) return false;
      seen[i] = true;
      if (nodes[i].keyword == 0) break;
      if (nodes[i].child != 0) lists.push_back(nodes[i].child);
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<CompiledDescription> CompiledDescription::FromBytes(const BYTE* data, size_t size) {
  if (data == nullptr || size <= CompiledDescriptionHeader::kSize || size > 0xFFFFFFFFull) return Empty();
  // Copied first, so that the tables are read from an aligned buffer.
  std::unique_ptr<BYTE[]> buffer(new BYTE[size]);
  std::memcpy(buffer.get(), data, size);
  return FromBuffer(std::move(buffer), size);
}

std::unique_ptr<CompiledDescription> CompiledDescription::FromBuffer(std::unique_ptr<BYTE[]> buffer, size_t size) {
  if (!Validate(buffer.get(), size)) return Empty();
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
  if (size <= CompiledDescriptionHeader::kSize) return Empty();
  CQvFile file;
  if (!file.Open(path.c_str(), CQvFile::kModeRead)) return Empty();
  // Read the whole file into one buffer and validate it in place.
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size]);
  if (!buffer) return Empty();
  DWORD got = 0;
  while (got < size) {
    const DWORD n = file.Read(buffer.get() + got, size - got);
    if (n == 0) break;
    got += n;
  }
  if (got != size) return Empty();
  // The size by name and the bytes read must agree with the file itself.
  BYTE extra;
  if (file.Read(&extra, 1) != 0) return Empty();
  file.Close();
  return FromBuffer(std::move(buffer), size);
}

}  // namespace Qvpf
