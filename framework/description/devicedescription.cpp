/*
 * Answers lookups in a compiled device description: nodes by keyword, by keyword and value, or by
 * position among equal keywords, and the value texts of matching nodes. ListOf turns a node handle
 * into the index of its first child, and from there a walk runs over consecutive records until one
 * with keyword 0. Repeated lookups go through sorted indexes and cached arrays, built at first use
 * and kept because the record stays the same. The lookups of the binary plug-in that return an
 * HRESULT hold m_lock, which also covers these caches. Text pointers handed out lead into the
 * record's pool and end with the plug-in object.
 */
#include "framework/description/devicedescription.h"

#include <algorithm>
#include <cstring>

namespace Qvpf {

namespace {

// The array handed out when nothing matched: a single null pointer.
const char* g_emptyValueArray[1] = {nullptr};

// The index of the list starting at `first` kept in `indexes`, made at its
// first use: (key of the node, node) pairs sorted, so that nodes of equal
// keys stay in the list's order.
template <typename Key, typename KeyOf>
const std::vector<std::pair<Key, DWORD>>& KeptListIndex(
    std::unordered_map<DWORD, std::vector<std::pair<Key, DWORD>>>& indexes, const CompiledDescription& compiled,
    DWORD first, KeyOf keyOf) {
  // The empty index is inserted first and filled through the reference. An unordered_map keeps its
  // elements in place when it grows, so references returned earlier stay usable.
  auto [it, added] = indexes.try_emplace(first);
  if (added) {
    std::vector<std::pair<Key, DWORD>>& index = it->second;
    // Siblings have ascending node numbers, so sorting the pairs by key and then by number is what
    // preserves list order. The walk relies on the terminating record; it knows no other end.
    for (DWORD i = first; compiled.Node(i).keyword != 0; ++i) index.emplace_back(keyOf(compiled.Node(i)), i);
    std::sort(index.begin(), index.end());
  }
  return it->second;
}

}  // namespace

// ---------------------------------------------------------------------------
// CDeviceDescription_PlugIn

HRESULT CDeviceDescription_PlugIn::FindNodes(const NodeHandle*, const char*, std::vector<NodeHandle>&) { return S_OK; }

// The base class answers like a description without nodes: its FindNodes succeeds and adds
// nothing, and the value getters return null.
const char* CDeviceDescription_PlugIn::GetValueAt(DWORD) { return nullptr; }

const char* CDeviceDescription_PlugIn::GetNodeValue(const NodeHandle*) { return nullptr; }

// Appends the pieces between parentheses and commas, without surrounding blanks and newlines; what
// items already holds stays. "A(10, 20)" gives "A", "10" and "20". Only a null text returns false;
// an empty one returns true and adds nothing.
bool CDeviceDescription_PlugIn::SplitValueList(const char* text, std::vector<std::string>& items) {
  if (text == nullptr) return false;
  const std::string s = text;
  static const char kSpace[] = " \n";
  size_t i = 0;
  while (i < s.size()) {
    const size_t a = s.find_first_not_of(kSpace, i);
    if (a == std::string::npos) break;  // only blanks are left
    const size_t c = s.find_first_of("(,)", a);
    size_t d;
    if (c == 0 || c == std::string::npos) {
      d = s.find_last_not_of(kSpace);
    } else {
      // Searching back from just before the delimiter drops blanks in front of it. In "A,,B" the
      // second round has a and c at 2 and finds d at 1, before a, which marks an empty item.
      d = s.find_last_not_of(kSpace, c - 1);
    }
    if (d != std::string::npos && d >= a) {
      items.push_back(s.substr(a, d - a + 1));
    } else {
      // The delimiter stands right at a: an empty item.
      items.push_back(s.substr(a, (c == std::string::npos ? s.size() : c) - a));
    }
    // Without a further delimiter the item reached the end of the text. A text ending in a
    // delimiter leaves through the loop condition instead, so "A," adds no empty item after "A".
    if (c == std::string::npos) break;
    i = c + 1;
  }
  return true;
}

// Takes the path of a file and keeps its folder with the trailing backslash: "C:\kwl\x.kwlb" gives
// "C:\kwl\". A path without a backslash leaves the old folder in place.
void CDeviceDescription_PlugIn::SetBaseDirectory(const WString& path) {
  const size_t slash = path.rfind(WCH('\\'));
  if (slash == WString::npos) return;
  m_baseDirectory = path.substr(0, slash + 1);
}

// ---------------------------------------------------------------------------
// CDeviceDescription_PlugIn_bin

CDeviceDescription_PlugIn_bin::CDeviceDescription_PlugIn_bin(std::unique_ptr<CompiledDescription> compiled)
    : m_compiled(compiled ? std::move(compiled) : CompiledDescription::Empty()) {}

// The cached arrays hold pointers into the record's pool, so they go before the record does.
CDeviceDescription_PlugIn_bin::~CDeviceDescription_PlugIn_bin() {
  m_valueArrays.clear();
  m_compiled.reset();
}

// Returns 0 for "no list", which is free for this use because node 0 is no entry. A null handle
// means the top level, starting at node 1. Index 0 must be refused before its child field is read,
// since that field holds the node count and not a link.
DWORD CDeviceDescription_PlugIn_bin::ListOf(const NodeHandle* node) const {
  const DWORD count = m_compiled->NodeCount();
  if (node == nullptr) return count >= 2 ? 1 : 0;
  if (node->index == 0 || node->index >= count) return 0;
  const DWORD child = m_compiled->Node(node->index).child;
  return child < count ? child : 0;
}

// The callers compute hash and length once per search. The hash covers the whole text, so it can
// speed up only the exact test, where strcmp still settles equal hashes of different texts. With
// prefix set, "*Opt" matches "*Option:".
bool CDeviceDescription_PlugIn_bin::KeywordMatches(DWORD index, const char* keyword, uint16_t hash, size_t length,
                                                   bool prefix) const {
  const DescriptionNodeRecord& record = m_compiled->Node(index);
  const char* text = m_compiled->Text(record.keyword);
  if (prefix) return std::strncmp(text, keyword, length) == 0;
  return record.keywordHash == hash && std::strcmp(text, keyword) == 0;
}

// List terminators take up node numbers too, so an index within the table may still have no value;
// it gives null like node 0 and numbers past the end.
const char* CDeviceDescription_PlugIn_bin::ValueText(DWORD index) const {
  if (index == 0 || index >= m_compiled->NodeCount()) return nullptr;
  const DescriptionNodeRecord& record = m_compiled->Node(index);
  if (record.keyword == 0) return nullptr;
  return m_compiled->Text(record.value);
}

// Appends matches from one list level in list order, without descending. Finding nothing is S_OK,
// unlike in FindNode and FindNthNode, so callers must look at the vector.
HRESULT CDeviceDescription_PlugIn_bin::FindNodes(const NodeHandle* node, const char* keyword,
                                                 std::vector<NodeHandle>& nodes) {
  CCriticalSection2Guard guard(m_lock);
  if (keyword == nullptr) return S_OK;
  const DWORD first = ListOf(node);
  if (first == 0) return S_OK;
  const uint16_t hash = DescriptionHash(keyword);
  const size_t length = std::strlen(keyword);
  for (DWORD i = first; m_compiled->Node(i).keyword != 0; ++i) {
    if (KeywordMatches(i, keyword, hash, length, false)) nodes.push_back(NodeHandle{nullptr, i});
  }
  return S_OK;
}

// Copies the texts, so the results do not depend on the lifetime of this object. ValueText cannot
// return null here, as the loop stops at the terminator.
HRESULT CDeviceDescription_PlugIn_bin::GetValueStrings(const NodeHandle* node, std::vector<std::string>& values,
                                                       const char* keyword, bool prefix) {
  CCriticalSection2Guard guard(m_lock);
  if (keyword == nullptr) return S_OK;
  const DWORD first = ListOf(node);
  if (first == 0) return S_OK;
  const uint16_t hash = DescriptionHash(keyword);
  const size_t length = std::strlen(keyword);
  for (DWORD i = first; m_compiled->Node(i).keyword != 0; ++i) {
    if (KeywordMatches(i, keyword, hash, length, prefix)) values.emplace_back(ValueText(i));
  }
  return S_OK;
}

// Counts first, then fills an array of exactly that size plus a closing null. It takes no lock
// itself; GetValueArray calls it with the lock held. The array belongs to the caller and is
// allocated even for a count of 0, but the early returns leave *values untouched.
DWORD CDeviceDescription_PlugIn_bin::BuildValueArray(const NodeHandle* node, const char*** values,
                                                     const char* keyword, bool prefix) {
  if (keyword == nullptr || *keyword == '\0') return 0;
  const DWORD first = ListOf(node);
  if (first == 0) return 0;
  const uint16_t hash = DescriptionHash(keyword);
  const size_t length = std::strlen(keyword);
  DWORD count = 0;
  for (DWORD i = first; m_compiled->Node(i).keyword != 0; ++i) {
    if (KeywordMatches(i, keyword, hash, length, prefix)) ++count;
  }
  if (values != nullptr) {
    const char** array = new const char*[count + 1];
    DWORD n = 0;
    for (DWORD i = first; m_compiled->Node(i).keyword != 0 && n < count; ++i) {
      if (KeywordMatches(i, keyword, hash, length, prefix)) array[n++] = ValueText(i);
    }
    array[count] = nullptr;
    *values = array;
  }
  return count;
}

// The array returned stays the property of this object and must not be deleted by the caller. No
// match is S_OK with a count of 0.
HRESULT CDeviceDescription_PlugIn_bin::GetValueArray(const NodeHandle* node, const char*** values, DWORD* count,
                                                     const char* keyword, bool prefix) {
  CCriticalSection2Guard guard(m_lock);
  if (keyword == nullptr) return E_FAIL;
  const DWORD first = ListOf(node);
  if (first != 0) {
    // The compiled record never changes: an answer, empty or not, stays right.
    m_arrayKey.assign(reinterpret_cast<const char*>(&first), sizeof first);
    // The key is the four bytes of the list start, the mode letter and the keyword. With the first
    // five bytes at fixed places, different requests cannot produce the same key.
    m_arrayKey.push_back(prefix ? 'p' : 'e');
    m_arrayKey.append(keyword);
    auto cached = m_valueArrays.find(std::string_view(m_arrayKey));
    if (cached == m_valueArrays.end()) {
      const char** built = nullptr;
      CachedArray entry;
      // A count of 0 is cached as well, without an array, so that a repeated miss costs no new
      // walk. built is still null if the keyword was empty, which delete[] accepts.
      entry.count = BuildValueArray(node, &built, keyword, prefix);
      if (entry.count > 0)
        entry.values.reset(built);
      else
        delete[] built;
      cached = m_valueArrays.emplace(m_arrayKey, std::move(entry)).first;
    }
    if (cached->second.count > 0) {
      if (values) *values = cached->second.values.get();
      if (count) *count = cached->second.count;
      return S_OK;
    }
  }
  // A shared array with just the closing null lets callers walk the result without testing the
  // count first.
  if (values) *values = g_emptyValueArray;
  if (count) *count = 0;
  return S_OK;
}

// Misses differ by path: an unknown feature gives E_FAIL, any other pair not found gives
// E_INVALIDARG. The handle is written only on success.
HRESULT CDeviceDescription_PlugIn_bin::FindNode(const NodeHandle* node, NodeHandle* found, const char* keyword,
                                                const char* value) {
  CCriticalSection2Guard guard(m_lock);
  if (found == nullptr || keyword == nullptr || value == nullptr) return E_FAIL;
  if (*keyword == '\0') return E_INVALIDARG;
  if (std::strcmp(keyword, "*Feature:") == 0) {
    // Top-level features through the feature index, whatever node is given.
    if (!m_featureIndexBuilt) {
      const uint16_t hash = DescriptionHash(keyword);
      const size_t length = std::strlen(keyword);
      if (m_compiled->NodeCount() >= 2) {
        for (DWORD i = 1; m_compiled->Node(i).keyword != 0; ++i) {
          if (KeywordMatches(i, keyword, hash, length, false)) m_featureIndex.emplace(ValueText(i), i);
        }
      }
      // A flag of its own is needed because a description without features leaves the index empty,
      // which would otherwise look like one not yet built.
      m_featureIndexBuilt = true;
    }
    auto it = m_featureIndex.find(std::string_view(value));
    if (it == m_featureIndex.end()) return E_FAIL;
    found->reserved = nullptr;
    found->index = it->second;
    return S_OK;
  }
  const DWORD first = ListOf(node);
  if (first == 0) return E_INVALIDARG;
  // The macros and the options are looked up by name many times a refresh,
  // the top-level list holding thousands of nodes: through the list's index.
  const uint32_t key = static_cast<uint32_t>(DescriptionHash(keyword)) << 16 | DescriptionHash(value);
  const std::vector<std::pair<uint32_t, DWORD>>& index = ListIndex(first);
  // Real nodes start at 1, so the pair with node 0 sorts before all of them and lower_bound lands
  // on the first node with this key.
  for (auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(key, DWORD{0}));
       it != index.end() && it->first == key; ++it) {
    // Different texts can share both hashes, so the texts decide. Among true duplicates the one
    // standing first in the list is returned.
    const DescriptionNodeRecord& record = m_compiled->Node(it->second);
    if (std::strcmp(m_compiled->Text(record.value), value) == 0 &&
        std::strcmp(m_compiled->Text(record.keyword), keyword) == 0) {
      found->reserved = nullptr;
      found->index = it->second;
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

// Keys carry the keyword hash in the upper 16 bits and the value hash in the lower, so 0x1234 and
// 0x5678 make 0x12345678. FindNode builds its search key the same way; the two must change
// together.
const std::vector<std::pair<uint32_t, DWORD>>& CDeviceDescription_PlugIn_bin::ListIndex(DWORD first) {
  return KeptListIndex(m_listIndex, *m_compiled, first, [](const DescriptionNodeRecord& record) {
    return static_cast<uint32_t>(record.keywordHash) << 16 | record.valueHash;
  });
}

// Counts n from 0 among the nodes whose keyword matches exactly: with "*Option:" at nodes 5, 7 and
// 9, n = 1 finds node 7. Too large an n gives E_INVALIDARG.
HRESULT CDeviceDescription_PlugIn_bin::FindNthNode(const NodeHandle* node, NodeHandle* found, const char* keyword,
                                                   DWORD n) {
  CCriticalSection2Guard guard(m_lock);
  if (found == nullptr || keyword == nullptr) return E_FAIL;
  if (*keyword == '\0') return E_INVALIDARG;
  const DWORD first = ListOf(node);
  if (first == 0) return E_INVALIDARG;
  // A feature's attributes are read by keyword many times a sheet (some 900
  // reads, each walking the feature's options and attributes): through the
  // list's keyword index, whose equal hashes keep the list's order.
  const uint16_t hash = DescriptionHash(keyword);
  const std::vector<std::pair<uint16_t, DWORD>>& index = KeywordIndex(first);
  DWORD seen = 0;
  for (auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(hash, DWORD{0}));
       it != index.end() && it->first == hash; ++it) {
    // Another keyword with the same hash must not be counted, or n would point at the wrong node.
    if (std::strcmp(m_compiled->Text(m_compiled->Node(it->second).keyword), keyword) != 0) continue;
    if (seen++ == n) {
      found->reserved = nullptr;
      found->index = it->second;
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

// ListIndex cannot serve here: it orders nodes of equal keywords by value hash, which would lose
// the list order that n counts in.
const std::vector<std::pair<uint16_t, DWORD>>& CDeviceDescription_PlugIn_bin::KeywordIndex(DWORD first) {
  return KeptListIndex(m_keywordIndex, *m_compiled, first,
                       [](const DescriptionNodeRecord& record) { return record.keywordHash; });
}

const char* CDeviceDescription_PlugIn_bin::GetValueAt(DWORD index) { return ValueText(index); }

const char* CDeviceDescription_PlugIn_bin::GetNodeValue(const NodeHandle* node) {
  return node ? ValueText(node->index) : nullptr;
}

// A null node is S_OK with both outputs untouched, and is tested before the outputs are. The size
// includes the terminating zero, so "A4" gives 3.
HRESULT CDeviceDescription_PlugIn_bin::GetNodeValueAndSize(const NodeHandle* node, const char** value, DWORD* size) {
  CCriticalSection2Guard guard(m_lock);
  if (node == nullptr) return S_OK;
  if (value == nullptr || size == nullptr) return E_INVALIDARG;
  const char* text = ValueText(node->index);
  if (text == nullptr) return E_INVALIDARG;
  *value = text;
  *size = static_cast<DWORD>(std::strlen(text) + 1);
  return S_OK;
}

// Holds the lock over both steps, and each step takes it again, so the lock has to be re-entrant.
// A failed search passes on the result of FindNthNode.
HRESULT CDeviceDescription_PlugIn_bin::GetNthValue(const NodeHandle* node, const char** value, DWORD* size,
                                                   const char* keyword, DWORD n) {
  CCriticalSection2Guard guard(m_lock);
  if (value == nullptr || keyword == nullptr || *keyword == '\0') return E_INVALIDARG;
  NodeHandle found;
  HRESULT hr = FindNthNode(node, &found, keyword, n);
  if (hr != S_OK) return hr;
  DWORD ignored = 0;
  // GetNodeValueAndSize insists on a size pointer, while here the caller may leave it out.
  return GetNodeValueAndSize(&found, value, size ? size : &ignored);
}

// The root is the first top-level node. The answer is true even for an empty record, where
// ValueText then gives null for node 1.
bool CDeviceDescription_PlugIn_bin::GetRootNode(NodeHandle* node) {
  if (node) {
    node->reserved = nullptr;
    node->index = 1;
  }
  return true;
}

// A null child pointer makes this a plain test for children. From the index returned, siblings
// follow one by one until GetValueAt gives null at the terminator.
bool CDeviceDescription_PlugIn_bin::GetFirstChild(const NodeHandle* node, NodeHandle* child) {
  if (node == nullptr) return GetRootNode(child);
  const DWORD first = ListOf(node);
  if (first == 0) return false;
  if (child) {
    child->reserved = nullptr;
    child->index = first;
  }
  return true;
}

}  // namespace Qvpf
