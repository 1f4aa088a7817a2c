// The compiled form of a device description: a flat, position-independent
// block of a 44-byte header, a table of 12-byte node records, a table of
// string offsets and a pool of zero-terminated strings. The same bytes are
// the content of binary description files (".kwlb") and of the cache file
// (".kwlc") that the loader writes so that later processes skip parsing.
// All numbers are little-endian.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace Qvpf {

class CKwlTree;
class CParseNode;

static_assert(std::endian::native == std::endian::little, "the compiled layout is read in place");

struct CompiledDescriptionHeader {
  static constexpr DWORD kSize = 44;
  static constexpr DWORD kMagicCompiled = 0x4B574C42;  // "KWLB" read as a big-endian number
  static constexpr DWORD kMagicCache = 0x4B574C43;     // "KWLC"
  static constexpr DWORD kInvalidHash = 0xFFFFFFFF;    // hash of the empty record of an invalid file

  uint32_t zero;               // 0: a binary description starts with two zero bytes
  uint32_t magic;              // never checked when reading
  uint32_t identityHash;       // 0 after compiling; the file-set hash in a cache file
  uint16_t version;            // 1, never checked when reading
  uint16_t headerSize;         // 44
  uint32_t totalSize;          // of the whole block
  uint32_t nodeCount;          // node 0 and list terminators included
  uint16_t stringCount;        // entry 0 included
  uint16_t reserved;           // 0
  uint32_t poolSize;           // bytes
  uint32_t nodeTableOffset;    // = headerSize
  uint32_t stringTableOffset;  // = nodeTableOffset + 12 * nodeCount
  uint32_t poolOffset;         // = stringTableOffset + 4 * stringCount
};
static_assert(sizeof(CompiledDescriptionHeader) == 44);
static_assert(offsetof(CompiledDescriptionHeader, version) == 12);
static_assert(offsetof(CompiledDescriptionHeader, totalSize) == 16);
static_assert(offsetof(CompiledDescriptionHeader, stringCount) == 24);
static_assert(offsetof(CompiledDescriptionHeader, poolSize) == 28);
static_assert(offsetof(CompiledDescriptionHeader, poolOffset) == 40);

// One node. A record whose keyword index is 0 ends a sibling list. Node 0
// is no entry: all zero except the child field, which holds the node count.
struct DescriptionNodeRecord {
  uint16_t keyword;      // string index; 0 ends the list
  uint16_t value;        // string index
  uint16_t keywordHash;  // DescriptionHash of the keyword text
  uint16_t valueHash;    // DescriptionHash of the value text
  uint32_t child;        // first node of the child list; 0 when none
};
static_assert(sizeof(DescriptionNodeRecord) == 12);

// 16-bit hash of a text: h = h * 137 + byte, the byte taken as a signed
// 8-bit value, modulo 65536.
uint16_t DescriptionHash(const char* text);
uint16_t DescriptionHash(const char* text, size_t length);

class CompiledDescription {
 public:
  // At most this many distinct keyword and value texts (the string count,
  // entry 0 included, is a 16-bit field).
  static constexpr size_t kMaxTexts = 65534;

  // Compiles a parse tree (magic KWLB, hash 0). Throws std::invalid_argument
  // when the tree holds more than kMaxTexts distinct texts.
  static std::unique_ptr<CompiledDescription> Compile(const CParseNode* root);
  static std::unique_ptr<CompiledDescription> Compile(const CKwlTree& tree);
  // Reads a cache file or a binary description file and validates it;
  // always a record, the empty one when the file is missing or invalid.
  static std::unique_ptr<CompiledDescription> ReadCacheFile(const WString& path);
  // The same validation over bytes in memory (the whole file).
  static std::unique_ptr<CompiledDescription> FromBytes(const BYTE* data, size_t size);
  // The record of a missing or invalid file: a header of zeros except hash
  // 0xFFFFFFFF and total size 44, and no tables.
  static std::unique_ptr<CompiledDescription> Empty();

  CompiledDescription(const CompiledDescription&) = delete;
  CompiledDescription& operator=(const CompiledDescription&) = delete;
  ~CompiledDescription();

  // False for the empty record of a missing or invalid file.
  bool IsValid() const { return m_valid; }
  // Why a file read as the empty record was refused (the first check it
  // failed); empty for a valid record and for Empty().
  const std::string& InvalidReason() const { return m_invalidReason; }
  CompiledDescriptionHeader& Header() { return m_header; }
  const CompiledDescriptionHeader& Header() const { return m_header; }
  DWORD NodeCount() const { return m_header.nodeCount; }
  DWORD StringCount() const { return m_header.stringCount; }
  const DescriptionNodeRecord& Node(DWORD index) const { return m_nodes[index]; }
  const DescriptionNodeRecord* Nodes() const { return m_nodes; }
  const uint32_t* StringOffsets() const { return m_offsets; }
  const char* Pool() const { return m_pool; }
  // The text of a string index (1 to string count - 1).
  const char* Text(DWORD index) const { return m_pool + m_offsets[index]; }

  // The whole block as it is written to a file: header, node table,
  // string-offset table, pool.
  std::vector<BYTE> Serialize() const;

 private:
  CompiledDescription() = default;
  // The empty record, with the reason it stands for a refused file.
  static std::unique_ptr<CompiledDescription> Invalid(const char* reason);
  // Validates a whole-file buffer (from new[], so aligned) and takes it over.
  static std::unique_ptr<CompiledDescription> FromBuffer(std::unique_ptr<BYTE[]> buffer, size_t size);

  // Set when read from a file (the sections point into it); empty after
  // compiling (the sections are the vectors below).
  std::unique_ptr<BYTE[]> m_fileBuffer;
  CompiledDescriptionHeader m_header{};
  const DescriptionNodeRecord* m_nodes = nullptr;
  const uint32_t* m_offsets = nullptr;
  const char* m_pool = nullptr;
  std::vector<DescriptionNodeRecord> m_nodeStore;
  std::vector<uint32_t> m_offsetStore;
  std::vector<char> m_poolStore;
  bool m_valid = false;
  std::string m_invalidReason;
};

// Frees a compiled record (the file buffer or the four sections).
void DeleteCompiledDescription(CompiledDescription* compiled);

}  // namespace Qvpf
