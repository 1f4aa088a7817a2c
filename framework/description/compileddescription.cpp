#include "framework/description/compileddescription.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "framework/description/kwltree.h"
#include "framework/description/poolhash.h"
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

// A text being sorted: eight of its bytes from the depth being sorted on,
// read as a big-endian number (zeros past its end), so that comparing
// numbers compares those bytes; with the text's number and length, so that
// ordering by length and splitting a run read nothing of the texts.
struct TextSortKey {
  uint64_t chunk;
  uint32_t text;
  uint32_t length;
};
static_assert(sizeof(TextSortKey) == 16);

// The store keeps readable bytes after every text (kTextSlack), so the
// eight bytes are loaded at once and those past the text's end cleared.
uint64_t ChunkAt(std::string_view text, size_t depth) {
  static_assert(CParseTreeStore::kTextSlack >= 8);
  if (depth >= text.size()) return 0;
  uint64_t chunk;
  std::memcpy(&chunk, text.data() + depth, 8);
  const size_t left = text.size() - depth;
  if (left < 8) chunk &= ~uint64_t{0} >> (8 * (8 - left));  // the first `left` bytes are the low ones
  return __builtin_bswap64(chunk);  // the first byte the most significant (the layout is little-endian)
}

// The radix sort's digits: 11 bits of the chunk each (the last 9), so six
// passes at most.
constexpr int kDigitBits = 11;
constexpr int kDigits = 6;
constexpr size_t kDigitValues = size_t{1} << kDigitBits;

struct SortScratch {
  std::vector<TextSortKey> keys;
  std::vector<uint32_t> counts;  // kDigits * kDigitValues
};

// Sorts texts bytewise, eight bytes at a time: by the chunk at `depth`, then
// each run of equal chunks by the next eight bytes. In a run, the texts that
// end within the chunk differ only in their length (trailing zero bytes look
// like the padding) and come first, shorter first; they are prefixes of the
// longer ones. Far fewer byte comparisons than comparing whole texts, since
// most texts of a description share their first bytes with many others.
// Sorts by chunk: a long range by its digits from the least significant on
// (stable, so the order of the more significant digits holds), only the
// digits in which some keys differ; a short one by comparison.
void SortByChunk(TextSortKey* begin, TextSortKey* end, SortScratch& scratch) {
  const size_t n = static_cast<size_t>(end - begin);
  if (n < 2) return;
  if (n < 256) {
    std::sort(begin, end, [](const TextSortKey& a, const TextSortKey& b) { return a.chunk < b.chunk; });
    return;
  }
  // The bits in which some key differs from the first.
  uint64_t differ = 0;
  const uint64_t first = begin->chunk;
  for (const TextSortKey* k = begin; k != end; ++k) differ |= k->chunk ^ first;
  if (differ == 0) return;
  int active[kDigits];
  int digits = 0;
  for (int d = 0; d < kDigits; ++d) {
    if ((differ >> (kDigitBits * d)) & (kDigitValues - 1)) active[digits++] = d;
  }
  scratch.counts.resize(kDigits * kDigitValues);
  uint32_t* const counts = scratch.counts.data();
  for (int i = 0; i < digits; ++i) std::fill_n(counts + active[i] * kDigitValues, kDigitValues, 0u);
  for (const TextSortKey* k = begin; k != end; ++k) {
    for (int i = 0; i < digits; ++i) {
      const int d = active[i];
      ++counts[d * kDigitValues + ((k->chunk >> (kDigitBits * d)) & (kDigitValues - 1))];
    }
  }
  if (scratch.keys.size() < n) scratch.keys.resize(n);
  TextSortKey* from = begin;
  TextSortKey* to = scratch.keys.data();
  for (int i = 0; i < digits; ++i) {
    const int d = active[i];
    uint32_t* offsets = counts + d * kDigitValues;
    uint32_t sum = 0;
    for (size_t v = 0; v < kDigitValues; ++v) {
      const uint32_t c = offsets[v];
      offsets[v] = sum;
      sum += c;
    }
    const int shift = kDigitBits * d;
    for (const TextSortKey* k = from; k != from + n; ++k) to[offsets[(k->chunk >> shift) & (kDigitValues - 1)]++] = *k;
    std::swap(from, to);
  }
  if (from != begin) std::copy(from, from + n, begin);
}

// How many keys ahead the texts are fetched.
constexpr ptrdiff_t kAhead = 8;

void SortTexts(const CParseTreeStore& store, TextSortKey* begin, TextSortKey* end) {
  SortScratch scratch;
  struct Range {
    TextSortKey* begin;
    TextSortKey* end;
    size_t depth;
  };
  // The ranges still to sort, instead of recursion: texts that share a long
  // beginning take one step per eight bytes of it.
  std::vector<Range> work{{begin, end, 0}};
  while (!work.empty()) {
    const Range range = work.back();
    work.pop_back();
    // The texts lie apart in the store: each is asked for a few keys ahead.
    for (TextSortKey* k = range.begin; k != range.end; ++k) {
      if (range.end - k > kAhead) __builtin_prefetch(store.TextAddress(k[kAhead].text));
      k->chunk = ChunkAt(store.Text(k->text), range.depth);
    }
    SortByChunk(range.begin, range.end, scratch);
    for (TextSortKey* run = range.begin; run != range.end;) {
      TextSortKey* runEnd = run + 1;
      while (runEnd != range.end && runEnd->chunk == run->chunk) ++runEnd;
      if (runEnd - run > 1) {
        const size_t next = range.depth + 8;
        TextSortKey* longer = std::partition(run, runEnd, [&](const TextSortKey& k) { return k.length <= next; });
        std::sort(run, longer, [](const TextSortKey& a, const TextSortKey& b) { return a.length < b.length; });
        if (runEnd - longer > 1) work.push_back({longer, runEnd, next});
      }
      run = runEnd;
    }
  }
}

}  // namespace

std::unique_ptr<CompiledDescription> CompiledDescription::Compile(const CParseNode* root) {
  std::unique_ptr<CompiledDescription> out(new CompiledDescription());
  const CParseTreeStore* store = root != nullptr ? &root->Store() : nullptr;
  const uint32_t firstTop = store != nullptr ? store->Node(store->IndexOf(root)).m_next : 0;

  // 1. The size of the node table, and which texts it uses: each list's
  //    entries and a terminator, node 0; head nodes, and what hangs below
  //    them, are skipped. rankOf[text] is 1 for a text in use for now.
  std::vector<uint16_t> rankOf(store != nullptr ? store->TextCount() : 0, 0);
  size_t count = 1;
  {
    std::vector<uint32_t> lists{firstTop};
    while (!lists.empty()) {
      uint32_t n = lists.back();
      lists.pop_back();
      for (; n != 0;) {
        const CParseNode& node = store->Node(n);
        ++count;
        rankOf[node.m_keyword] = 1;
        rankOf[node.m_value] = 1;
        if (node.m_child != 0) lists.push_back(store->Node(node.m_child).m_next);
        n = node.m_next;
      }
      ++count;
    }
  }
  if (count > 0x0FFFFFFFull) throw std::invalid_argument("the description is too large to compile");

  // 2. The texts in use get the indexes 1, 2, ... in ascending bytewise
  //    order (a prefix before the longer text).
  std::vector<TextSortKey> keys;
  {
    size_t used = 0;
    for (uint16_t mark : rankOf) used += mark;
    if (used > kMaxTexts) {
      throw std::invalid_argument("the description holds more than the " + std::to_string(kMaxTexts) +
                                  " distinct keywords and values that a compiled description can index");
    }
    keys.reserve(used);
  }
  for (uint32_t t = 0; t < rankOf.size(); ++t) {
    if (rankOf[t] != 0) keys.push_back({0, t, static_cast<uint32_t>(store->Text(t).size())});
  }
  SortTexts(*store, keys.data(), keys.data() + keys.size());
  const size_t stringCount = keys.size() + 1;
  size_t poolSize = 0;
  for (const TextSortKey& key : keys) poolSize += size_t{key.length} + 1;
  if (poolSize > 0xFFFFFFFFull / 2) throw std::invalid_argument("the description is too large to compile");
  out->m_offsetStore.resize(stringCount);
  out->m_offsetStore[0] = static_cast<uint32_t>(stringCount);
  out->m_poolStore.resize(poolSize);
  size_t offset = 0;
  for (size_t rank = 1; rank < stringCount; ++rank) {
    if (rank + kAhead < stringCount) __builtin_prefetch(store->TextAddress(keys[rank + kAhead - 1].text));
    const uint32_t t = keys[rank - 1].text;
    const std::string_view text = store->Text(t);
    rankOf[t] = static_cast<uint16_t>(rank);
    out->m_offsetStore[rank] = static_cast<uint32_t>(offset);
    if (!text.empty()) std::memcpy(out->m_poolStore.data() + offset, text.data(), text.size());
    offset += text.size();
    out->m_poolStore[offset++] = '\0';
  }
  std::vector<TextSortKey>().swap(keys);
  // The hashes are those of the texts as they are read back, up to a zero
  // byte that a text may hold: the pool's, as the check of a loaded block
  // takes them, a few hundred at a time, kept in 16 bits.
  std::vector<uint16_t> hashOf(stringCount, 0);
  for (size_t first = 1; first < stringCount;) {
    constexpr size_t kStep = 256;
    uint32_t hashes[kStep + 1];  // hashes[1] to hashes[n]: the texts from `first` on
    const size_t n = std::min(kStep, stringCount - first);
    HashPoolTexts(out->m_offsetStore.data() + first - 1, static_cast<uint32_t>(n + 1), out->m_poolStore.data(),
                  poolSize, hashes);
    std::copy(hashes + 1, hashes + 1 + n, hashOf.begin() + static_cast<ptrdiff_t>(first));
    first += n;
  }

  // 3. The node table, breadth-first: each list as consecutive records and
  //    a terminator; a parent's child field points at its list. The lists
  //    are written in the order of their parents in the table, so the table
  //    itself is the queue: while a record waits for its list, its child
  //    field holds the tree's head of that list.
  std::vector<DescriptionNodeRecord>& nodes = out->m_nodeStore;
  nodes.reserve(count);
  nodes.push_back(DescriptionNodeRecord{});
  auto writeList = [&](uint32_t n) {
    for (; n != 0;) {
      const CParseNode& node = store->Node(n);
      DescriptionNodeRecord record;
      record.keyword = rankOf[node.m_keyword];
      record.value = rankOf[node.m_value];
      record.keywordHash = hashOf[record.keyword];
      record.valueHash = hashOf[record.value];
      record.child = node.m_child;
      nodes.push_back(record);
      n = node.m_next;
    }
    nodes.push_back(DescriptionNodeRecord{});
  };
  writeList(firstTop);
  for (size_t i = 1; i < nodes.size(); ++i) {
    if (nodes[i].keyword == 0 || nodes[i].child == 0) continue;
    const uint32_t head = nodes[i].child;
    nodes[i].child = static_cast<uint32_t>(nodes.size());
    writeList(store->Node(head).m_next);
  }
  nodes[0].child = static_cast<uint32_t>(nodes.size());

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

// The hash table's entry of string index 0 and of the indexes past the
// table: no 16-bit hash equals it.
constexpr uint32_t kNoText = 0x10000;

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
  // One hash for each string index, and kNoText for index 0 and for the
  // entry after the table, which the node pass reads for a value index 0
  // and for every index past the table (clamped): no node's 16-bit hash
  // equals it, so the hash comparison alone refuses them, and the table is
  // not cleared beyond the strings.
  std::unique_ptr<uint32_t[]> hashes(new uint32_t[size_t{h.stringCount} + 1]);
  hashes[0] = kNoText;
  hashes[h.stringCount] = kNoText;
  if (!HashPoolTexts(offsets, h.stringCount, pool, h.poolSize, hashes.get()))
    return "a string offset lies outside the string pool";

  // Nodes: indexes inside their tables, hashes those of the texts, and the
  // last record a terminator (so a walk from any node ends in the table).
  const uint32_t count = h.nodeCount;
  if (nodes[count - 1].keyword != 0) return "the last node is not a terminator";
  const uint32_t strings = h.stringCount;
  const uint32_t* const hashOf = hashes.get();
  if (IsCompiledNodeTableSound(nodes, count, hashOf, strings)) return nullptr;

  // Anything else is walked list by list, which finds the first fault in the
  // order of the walk, or accepts a sound table laid out another way. The
  // test of one entry (not a terminator), with the first condition it fails.
  auto entryFault = [&](const DescriptionNodeRecord& n) -> const char* {
    if (n.keyword >= strings || n.value == 0 || n.value >= strings)
      return "a node's keyword or value index lies outside the string table";
    if (n.child >= count || n.child == 1) return "a node's child index lies outside the node table";
    if (n.keywordHash != hashOf[n.keyword] || n.valueHash != hashOf[n.value]) return "a node's hash is not that of its text";
    return nullptr;
  };

  // Lists: from the top-level list at node 1, every list reached is walked
  // once, and each entry tested on the way, before its child list is taken;
  // a node reached twice (a shared or overlapping list, a loop) makes the
  // block invalid. The lists wait in the order they are found.
  // The lists wait in a queue: each is the child list of a distinct entry,
  // so there are fewer than `count`.
  std::unique_ptr<uint32_t[]> lists(new uint32_t[count]);
  size_t listCount = 0;
  std::unique_ptr<uint8_t[]> seen(new uint8_t[count]());
  lists[listCount++] = 1;
  for (size_t next = 0; next < listCount; ++next) {
    for (uint32_t i = lists[next];; ++i) {
      if (i >= count) return "a node list runs past the node table";
      if (seen[i]) return "a node is reached through two lists";
      seen[i] = 1;
      const DescriptionNodeRecord& n = nodes[i];
      if (n.keyword == 0) break;
      if (const char* fault = entryFault(n)) return fault;
      if (n.child != 0) lists[listCount++] = n.child;
    }
  }
  // The entries that no list reaches (a compiled table has none) pass the
  // same test.
  seen[0] = 1;
  for (const uint8_t* at = seen.get(); (at = static_cast<const uint8_t*>(std::memchr(at, 0, count - static_cast<size_t>(at - seen.get())))) != nullptr; ++at) {
    const DescriptionNodeRecord& n = nodes[at - seen.get()];
    if (n.keyword == 0) continue;
    if (const char* fault = entryFault(n)) return fault;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<CompiledDescription> CompiledDescription::FromBytes(const BYTE* data, size_t size) {
  if (data == nullptr || size <= CompiledDescriptionHeader::kSize) return Invalid("it holds no more than a header");
  if (size > 0xFFFFFFFFull) return Invalid("it is larger than 4 GB");
  // Copied first, so that the tables are checked and read in an aligned
  // buffer.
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

std::unique_ptr<CompiledDescription> CompiledDescription::ReadCacheFile(const WString& path) {
  // The size is taken from the open file: a look-up by name costs the
  // platform as much as the opening.
  struct CacheFileReader : CQvFile {
    HANDLE Handle() const { return m_handle; }
  } file;
  if (!file.Open(path.c_str(), CQvFile::kModeRead)) return Invalid("it is missing or cannot be opened");
  // The handle's size (one host call; the file has not been read yet).
  LARGE_INTEGER handleSize{};
  if (!GetFileSizeEx(file.Handle(), &handleSize) || handleSize.QuadPart < 0)
    return Invalid("its size cannot be measured");
  const ULONGLONG fullSize = static_cast<ULONGLONG>(handleSize.QuadPart);
  if (fullSize <= CompiledDescriptionHeader::kSize) return Invalid("it holds no more than a header");
  if (fullSize > 0xFFFFFFFFull) return Invalid("it is larger than 4 GB");
  const DWORD size = static_cast<DWORD>(fullSize);
  // Read the whole file into one buffer and validate it in place.
  std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size]);
  if (!buffer) return Invalid("there is no memory to read it");
  // Straight from the handle: the whole file in one call, then one byte
  // more, which must not be there.
  DWORD got = 0;
  while (got < size) {
    DWORD n = 0;
    if (!ReadFile(file.Handle(), buffer.get() + got, size - got, &n, nullptr) || n == 0) break;
    got += n;
  }
  // The size of the open file and the bytes read must agree.
  BYTE extra;
  DWORD more = 0;
  if (got != size || (ReadFile(file.Handle(), &extra, 1, &more, nullptr) && more != 0))
    return Invalid("it changed size while it was read");
  file.Close();
  return FromBuffer(std::move(buffer), size);
}

}  // namespace Qvpf
