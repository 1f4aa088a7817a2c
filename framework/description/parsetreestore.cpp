#include "framework/description/parsetreestore.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace Qvpf {

void CParseTreeStore::BlockDeleter::operator()(CParseNode* block) const {
  ::operator delete(block, std::align_val_t(kBlockBytes));
}

CParseTreeStore::CParseTreeStore() {
  m_slots.assign(1024, 0);
  // A description of a few hundred kilobytes has a dozen text blocks.
  m_textBlocks.reserve(16);
  Intern(std::string_view());  // text 0
}

CParseTreeStore::~CParseTreeStore() = default;

void CParseTreeStore::AddBlock() {
  if (m_nextNode >= 0xFFFFF000u) throw std::invalid_argument("the description has too many entries");
  // A new block; its first slot is the header.
  void* raw = ::operator new(kBlockBytes, std::align_val_t(kBlockBytes));
  auto* header = new (raw) BlockHeader{this, static_cast<uint32_t>(m_blocks.size()), 0};
  (void)header;
  m_blocks.emplace_back(static_cast<CParseNode*>(raw));
  if ((m_nextNode & kBlockMask) == 0) ++m_nextNode;
}

uint32_t CParseTreeStore::NewHead() {
  const uint32_t index = Allocate();
  Node(index).m_value = index;  // the last node of an empty list is its head
  return index;
}

uint32_t CParseTreeStore::IndexOf(const CParseNode* node) const {
  const auto* header = reinterpret_cast<const BlockHeader*>(reinterpret_cast<uintptr_t>(node) &
                                                            ~static_cast<uintptr_t>(kBlockBytes - 1));
  return (header->number << kBlockShift) |
         static_cast<uint32_t>(node - reinterpret_cast<const CParseNode*>(header));
}

uint64_t CParseTreeStore::Hash(std::string_view text) {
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
  if (i < text.size()) std::memcpy(&tail, text.data() + i, text.size() - i);
  h = (h ^ tail) * 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 29);
}

// The text's number, or kNoText with *slot the free slot where it belongs.
uint32_t CParseTreeStore::Lookup(std::string_view text, uint64_t hash, size_t* slot) const {
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  const size_t mask = m_slots.size() - 1;
  for (size_t i = Home(tag) & mask;; i = (i + 1) & mask) {
    const uint64_t entry = m_slots[i];
    if (entry == 0) {
      *slot = i;
      return kNoText;
    }
    if (static_cast<uint32_t>(entry >> 32) == tag) {
      const uint32_t number = static_cast<uint32_t>(entry) - 1;
      if (SameText(Text(number), text)) return number;
    }
  }
}

uint32_t CParseTreeStore::Find(std::string_view text) const {
  size_t slot;
  return Lookup(text, Hash(text), &slot);
}

uint32_t CParseTreeStore::Intern(std::string_view text) { return Intern(text, Hash(text)); }

uint32_t CParseTreeStore::Intern(std::string_view text, uint64_t hash) {
  size_t slot;
  const uint32_t known = Lookup(text, hash, &slot);
  if (known != kNoText) return known;

  const size_t need = sizeof(uint32_t) + text.size();
  if (text.size() > 0xFFFFFFFFull - sizeof(uint32_t) || m_texts.size() >= 0xFFFFFFF0u ||
      m_textBlocks.size() >= 0xFFFF)
    throw std::invalid_argument("the description is too large");
  char* at;
  uint32_t place;
  if (need > kTextBlockBytes / 4 && need > m_textBlockSize - m_textBlockUsed) {
    // A long text gets a block of its own; the open block stays open.
    m_textBlocks.emplace_back(new char[need + kTextSlack]);
    at = m_textBlocks.back().get();
    place = static_cast<uint32_t>(m_textBlocks.size() - 1) << 16;
  } else {
    if (m_textBlockUsed + need > m_textBlockSize) {
      // The blocks grow to 64 KB, so that a small description takes little.
      m_textBlockSize = m_textBlocks.empty() ? kTextBlockBytes / 8 : std::min(kTextBlockBytes, m_textBlockSize * 2);
      while (m_textBlockSize < need) m_textBlockSize *= 2;
      m_textBlocks.emplace_back(new char[m_textBlockSize + kTextSlack]);
      m_openBlock = m_textBlocks.size() - 1;
      m_textBlockUsed = 0;
    }
    at = m_textBlocks[m_openBlock].get() + m_textBlockUsed;
    place = (static_cast<uint32_t>(m_openBlock) << 16) | static_cast<uint32_t>(m_textBlockUsed);
    m_textBlockUsed += need;
  }
  const uint32_t length = static_cast<uint32_t>(text.size());
  std::memcpy(at, &length, sizeof(length));
  if (!text.empty()) std::memcpy(at + sizeof(length), text.data(), text.size());

  const uint32_t number = static_cast<uint32_t>(m_texts.size());
  m_texts.push_back(place);
  m_slots[slot] = (hash & 0xFFFFFFFF00000000ull) | (number + 1);
  if (m_texts.size() * 4 > m_slots.size() * 3) GrowSlots();
  return number;
}

void CParseTreeStore::ReserveTexts(size_t texts) {
  // The table holds at most three quarters of its slots (see Intern).
  size_t size = m_slots.size();
  while (texts * 4 > size * 3 && size < (size_t{1} << 31)) size *= 2;
  if (size != m_slots.size()) Rehash(size);
  // The places too, at least doubling: each file of a description asks for
  // a little more, and the table would otherwise move for each.
  if (texts > m_texts.capacity()) m_texts.reserve(std::max(texts, 2 * m_texts.capacity()));
}

void CParseTreeStore::GrowSlots() { Rehash(m_slots.size() * 2); }

void CParseTreeStore::Rehash(size_t size) {
  std::vector<uint64_t> slots(size, 0);
  const size_t mask = slots.size() - 1;
  for (const uint64_t entry : m_slots) {
    if (entry == 0) continue;
    size_t i = Home(static_cast<uint32_t>(entry >> 32)) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = entry;
  }
  m_slots.swap(slots);
}

}  // namespace Qvpf
