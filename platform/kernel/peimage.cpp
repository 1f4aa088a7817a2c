// The PE resource reader and the readers of the resource formats (string
// blocks, version trees, dialog templates, bitmaps, icon groups).
//
// A PE file is read the way the platform's loader maps it: the section table
// places each section's raw bytes at its relative virtual address, the rest
// of the section up to its aligned virtual size reads as zeros, and every
// address of the resource directory is resolved through that table. Every
// read is checked against the section it falls in and against the file.
#include "platform/kernel/peimage.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace qvplat {
namespace {

WORD U16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
DWORD U32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}
LONG I32(const BYTE* p) { return static_cast<LONG>(U32(p)); }

bool IsPowerOfTwo(DWORD v) { return v != 0 && (v & (v - 1)) == 0; }
uint64_t AlignUp(uint64_t v, uint64_t a) { return (v + a - 1) / a * a; }

char16_t UpperChar(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<char16_t>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  return c;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  }
  return true;
}

const BYTE kEmpty[4] = {0, 0, 0, 0};

}  // namespace

// ---------------------------------------------------------------------------
// ResourceId

ResourceId ResourceId::Int(WORD id) {
  ResourceId r;
  r.id = id;
  return r;
}

ResourceId ResourceId::Name(std::u16string_view name) {
  ResourceId r;
  r.isName = true;
  r.name.assign(name);
  return r;
}

ResourceId ResourceId::FromParam(LPCWSTR param) {
  if (param == nullptr) return Name(u"");
  if (IS_INTRESOURCE(param)) return Int(LOWORD(reinterpret_cast<ULONG_PTR>(param)));
  std::u16string_view text(param);
  if (text.size() >= 2 && text[0] == u'#') {
    // "#123" names the integer resource 123.
    DWORD value = 0;
    bool digits = true;
    for (size_t i = 1; i < text.size() && digits; ++i) {
      if (text[i] < u'0' || text[i] > u'9') {
        digits = false;
      } else {
        value = value * 10 + static_cast<DWORD>(text[i] - u'0');
        if (value > 0xFFFF) digits = false;
      }
    }
    if (digits) return Int(static_cast<WORD>(value));
  }
  return Name(text);
}

bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b) { return EqualNoCase(a, b); }

bool ResourceId::Matches(const ResourceId& other) const {
  if (isName != other.isName) return false;
  return isName ? EqualNoCase(name, other.name) : id == other.id;
}

// ---------------------------------------------------------------------------
// PeImage

struct PeParser {
  struct Section {
    uint64_t va;
    uint64_t extent;  // virtual size rounded up to the section alignment
    uint64_t rawPtr;
    uint64_t rawLen;  // raw bytes that the section maps
  };

  static constexpr size_t kMaxNameBytes = 16u << 20;
  static constexpr size_t kMaxPaddedTotal = 64u << 20;

  explicit PeParser(PeImage& target) : image(target) {}

  PeImage& image;
  std::vector<Section> sections;
  uint64_t base = 0;
  std::unordered_set<uint32_t> visited;
  // Set by Budget() from the file's size.
  size_t entryBudget = 0;
  size_t nameBudget = 0;
  size_t paddedBudget = 0;
  // Names read once, by their offset: every entry naming the same string
  // shares one id.
  std::unordered_map<uint32_t, const ResourceId*> names;
  // Copies of data made once, by address and size.
  std::map<std::pair<uint64_t, uint64_t>, const BYTE*> copies;

  // Each directory entry takes 8 bytes of the file and each name its own
  // bytes, so the counts a well-formed file can reach follow from its size;
  // data copies (unaligned or zero-filled) are held to the file's size.
  void Budget(size_t fileSize) {
    entryBudget = std::min(PeImage::kMaxEntries, fileSize / 8);
    nameBudget = std::min(kMaxNameBytes, fileSize);
    paddedBudget = std::min(kMaxPaddedTotal, fileSize);
  }

  const Section* SectionOf(uint64_t rva, uint64_t n) const {
    for (const Section& s : sections) {
      if (rva >= s.va && rva - s.va < s.extent && n <= s.extent - (rva - s.va)) return &s;
    }
    return nullptr;
  }

  // Copies n bytes at an address; bytes past the section's raw data read as
  // zeros. False when the range is not inside one section.
  bool Copy(uint64_t rva, void* out, size_t n) const {
    const Section* s = SectionOf(rva, n);
    if (s == nullptr) return false;
    if (n == 0) return true;
    uint64_t off = rva - s->va;
    BYTE* o = static_cast<BYTE*>(out);
    std::memset(o, 0, n);
    if (off < s->rawLen) {
      size_t avail = static_cast<size_t>(std::min<uint64_t>(n, s->rawLen - off));
      std::memcpy(o, image.file_.data() + s->rawPtr + off, avail);
    }
    return true;
  }

  // The file's own bytes at an address, when all n of them lie in the raw
  // data of one section. The directory's tables, names and data entries are
  // read only from there: in the zero-filled tail every entry would read as
  // a valid one, as many as the tail is long, whatever the file's size.
  const BYTE* Raw(uint64_t rva, uint64_t n) const {
    const Section* s = SectionOf(rva, n);
    if (s == nullptr) return nullptr;
    uint64_t off = rva - s->va;
    if (off > s->rawLen || n > s->rawLen - off) return nullptr;
    return image.file_.data() + s->rawPtr + off;
  }

  // Stable, aligned bytes of one resource's data. The file's own bytes when
  // they lie in the raw data at an address aligned to four; otherwise a copy
  // (bounded in size, and made once for entries that share the data).
  const BYTE* Data(uint64_t rva, uint64_t n) {
    if (n == 0) return kEmpty;
    const Section* s = SectionOf(rva, n);
    if (s == nullptr) return nullptr;
    uint64_t off = rva - s->va;
    if (off + n <= s->rawLen && (s->rawPtr + off) % 4 == 0) return image.file_.data() + s->rawPtr + off;
    auto known = copies.find({rva, n});
    if (known != copies.end()) return known->second;
    if (n > PeImage::kMaxPaddedResource || n > paddedBudget) return nullptr;
    paddedBudget -= static_cast<size_t>(n);
    std::vector<BYTE> copy(static_cast<size_t>(n));
    Copy(rva, copy.data(), copy.size());
    image.padded_.push_back(std::move(copy));
    const BYTE* data = image.padded_.back().data();
    copies.emplace(std::make_pair(rva, n), data);
    return data;
  }

  const ResourceId* ReadName(uint32_t offset) {
    auto known = names.find(offset);
    if (known != names.end()) return known->second;
    const BYTE* len = Raw(base + offset, 2);
    if (len == nullptr) return nullptr;
    size_t count = U16(len);
    if (count * 2 > nameBudget) return nullptr;
    const BYTE* chars = Raw(base + offset + 2, count * 2);
    if (chars == nullptr) return nullptr;
    nameBudget -= count * 2;
    std::u16string name(count, u'\0');
    for (size_t i = 0; i < count; ++i) name[i] = static_cast<char16_t>(U16(chars + i * 2));
    const ResourceId* id = &image.ids_.emplace_back(ResourceId::Name(name));
    names.emplace(offset, id);
    return id;
  }

  // One directory of the three levels (types, names, languages); an entry
  // pointing below the languages is refused. A directory is read once: a
  // second reference to it (a loop, or two entries sharing a subdirectory)
  // is left out.
  void Walk(uint32_t offset, int level, const ResourceId* type, const ResourceId* name) {
    if (!visited.insert(offset).second) {
      ++image.skipped_;
      return;
    }
    const BYTE* header = Raw(base + offset, 16);
    if (header == nullptr) {
      ++image.skipped_;
      return;
    }
    uint32_t count = static_cast<uint32_t>(U16(header + 12)) + U16(header + 14);
    for (uint32_t i = 0; i < count; ++i) {
      const BYTE* entry = Raw(base + offset + 16 + 8ull * i, 8);
      if (entryBudget == 0 || entry == nullptr) {
        image.skipped_ += count - i;
        return;
      }
      --entryBudget;
      DWORD nameField = U32(entry);
      DWORD dataField = U32(entry + 4);
      const ResourceId* id = nullptr;
      WORD number = static_cast<WORD>(nameField & 0xFFFF);
      if (nameField & 0x80000000u) {
        id = level == 3 ? nullptr : ReadName(nameField & 0x7FFFFFFFu);
        if (id == nullptr) {
          ++image.skipped_;
          continue;
        }
      } else if (level != 3) {
        id = &image.ids_.emplace_back(ResourceId::Int(number));
      }
      if (dataField & 0x80000000u) {
        if (level == 3) {
          ++image.skipped_;
          continue;
        }
        Walk(dataField & 0x7FFFFFFFu, level + 1, level == 1 ? id : type, level == 2 ? id : name);
        continue;
      }
      if (level != 3) {
        ++image.skipped_;
        continue;
      }
      const BYTE* dataEntry = Raw(base + dataField, 16);
      if (dataEntry == nullptr) {
        ++image.skipped_;
        continue;
      }
      DWORD rva = U32(dataEntry);
      DWORD size = U32(dataEntry + 4);
      const BYTE* data = Data(rva, size);
      if (data == nullptr) {
        ++image.skipped_;
        continue;
      }
      ResourceEntry resource;
      resource.type = type;
      resource.name = name;
      resource.language = number;
      resource.data = data;
      resource.size = size;
      resource.codePage = U32(dataEntry + 8);
      image.entries_.push_back(resource);
    }
  }
};

std::unique_ptr<PeImage> PeImage::Parse(std::vector<BYTE> bytes, DWORD* error) {
  auto bad = [error]() -> std::unique_ptr<PeImage> {
    if (error) *error = ERROR_BAD_EXE_FORMAT;
    return nullptr;
  };
  if (bytes.size() > kMaxFileSize) return bad();
  std::unique_ptr<PeImage> image(new PeImage);
  image->file_ = std::move(bytes);
  const BYTE* f = image->file_.data();
  const uint64_t size = image->file_.size();

  // DOS header, then the PE signature and the file header.
  if (size < 64 || f[0] != 'M' || f[1] != 'Z') return bad();
  const uint64_t pe = U32(f + 0x3C);
  if (pe + 24 > size || std::memcmp(f + pe, "PE\0\0", 4) != 0) return bad();
  const uint64_t coff = pe + 4;
  image->machine_ = U16(f + coff);
  const unsigned sectionCount = U16(f + coff + 2);
  const uint64_t optSize = U16(f + coff + 16);

  // Optional header: PE32 or PE32+, with the data directories.
  const uint64_t opt = coff + 20;
  if (optSize < 2 || opt + optSize > size) return bad();
  uint64_t dirOffset = 0;
  uint64_t countOffset = 0;
  switch (U16(f + opt)) {
    case 0x10B:
      dirOffset = 96;
      countOffset = 92;
      break;
    case 0x20B:
      dirOffset = 112;
      countOffset = 108;
      break;
    default:
      return bad();
  }
  if (optSize < dirOffset) return bad();
  const DWORD sectionAlign = U32(f + opt + 32);
  const DWORD fileAlign = U32(f + opt + 36);
  if (!IsPowerOfTwo(sectionAlign) || !IsPowerOfTwo(fileAlign) || sectionAlign < fileAlign) return bad();
  const uint64_t dirCount = std::min<uint64_t>(U32(f + opt + countOffset), (optSize - dirOffset) / 8);
  DWORD resourceRva = 0;
  if (dirCount > 2) resourceRva = U32(f + opt + dirOffset + 16);

  // Section table: ascending, non-overlapping, inside the file.
  if (sectionCount > kMaxSections) return bad();
  const uint64_t table = opt + optSize;
  if (table + 40ull * sectionCount > size) return bad();
  PeParser parser(*image);
  parser.Budget(image->file_.size());
  uint64_t previousEnd = 0;
  for (unsigned i = 0; i < sectionCount; ++i) {
    const BYTE* s = f + table + 40ull * i;
    const uint64_t virtualSize = U32(s + 8);
    const uint64_t va = U32(s + 12);
    const uint64_t rawSize = U32(s + 16);
    const uint64_t rawPtr = U32(s + 20);
    if (rawSize != 0 && rawPtr + rawSize > size) return bad();
    const uint64_t extent = AlignUp(virtualSize != 0 ? virtualSize : rawSize, sectionAlign);
    if (va % sectionAlign != 0 || va + extent > 0x100000000ull || va < previousEnd) return bad();
    if (extent == 0) continue;
    previousEnd = va + extent;
    parser.sections.push_back({va, extent, rawPtr, std::min(rawSize, extent)});
  }

  if (resourceRva == 0) return image;
  parser.base = resourceRva;
  if (parser.Raw(resourceRva, 16) == nullptr) return bad();
  image->hasResources_ = true;
  parser.Walk(0, 1, nullptr, nullptr);
  image->BuildIndex();
  return image;
}

void PeImage::BuildIndex() {
  for (size_t i = 0; i < entries_.size(); ++i) {
    const ResourceEntry& e = entries_[i];
    if (e.type->isName) continue;
    integerTypes_.push_back(e.type->id);
    if (!e.name->isName)
      integerIndex_.emplace_back(static_cast<uint32_t>(e.type->id) << 16 | e.name->id, static_cast<uint32_t>(i));
  }
  std::sort(integerTypes_.begin(), integerTypes_.end());
  integerTypes_.erase(std::unique(integerTypes_.begin(), integerTypes_.end()), integerTypes_.end());
  // Stable: the entries of one key keep their directory order, which the
  // choice of a language below falls back on.
  std::stable_sort(integerIndex_.begin(), integerIndex_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

const ResourceEntry* PeImage::Find(const ResourceId& type, const ResourceId& name, LANGID language,
                                   DWORD* error) const {
  auto fail = [error](DWORD code) -> const ResourceEntry* {
    if (error) *error = code;
    return nullptr;
  };
  if (!hasResources_) return fail(ERROR_RESOURCE_DATA_NOT_FOUND);
  bool typeSeen = false;
  std::vector<const ResourceEntry*> found;
  if (!type.isName && !name.isName) {
    typeSeen = std::binary_search(integerTypes_.begin(), integerTypes_.end(), type.id);
    const uint32_t key = static_cast<uint32_t>(type.id) << 16 | name.id;
    auto at = std::lower_bound(integerIndex_.begin(), integerIndex_.end(), key,
                               [](const auto& item, uint32_t k) { return item.first < k; });
    for (; at != integerIndex_.end() && at->first == key; ++at) found.push_back(&entries_[at->second]);
  } else {
    for (const ResourceEntry& e : entries_) {
      if (!e.type->Matches(type)) continue;
      typeSeen = true;
      if (e.name->Matches(name)) found.push_back(&e);
    }
  }
  if (found.empty()) return fail(typeSeen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  const LANGID preferred[] = {language, MAKELANGID(PRIMARYLANGID(language), SUBLANG_NEUTRAL),
                              MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                              MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), 0x0409};
  for (LANGID want : preferred) {
    for (const ResourceEntry* e : found) {
      if (e->language == want) return e;
    }
  }
  return found.front();
}

bool PeImage::Owns(const ResourceEntry* entry) const {
  if (entries_.empty() || entry == nullptr) return false;
  auto p = reinterpret_cast<uintptr_t>(entry);
  auto first = reinterpret_cast<uintptr_t>(entries_.data());
  auto last = reinterpret_cast<uintptr_t>(entries_.data() + entries_.size());
  return p >= first && p < last && (p - first) % sizeof(ResourceEntry) == 0;
}

// ---------------------------------------------------------------------------
// String blocks

bool StringFromBlock(std::span<const BYTE> block, unsigned index, const WCHAR** text, size_t* length) {
  if (index > 15) return false;
  size_t off = 0;
  for (unsigned i = 0;; ++i) {
    if (off + 2 > block.size()) return false;
    size_t count = U16(block.data() + off);
    if (off + 2 + count * 2 > block.size()) return false;
    if (i == index) {
      *text = reinterpret_cast<const WCHAR*>(block.data() + off + 2);
      *length = count;
      return true;
    }
    off += 2 + count * 2;
  }
}

// ---------------------------------------------------------------------------
// Version trees

namespace {

struct VersionNode {
  size_t start = 0;
  size_t end = 0;  // start + wLength
  WORD valueLength = 0;
  WORD type = 0;
  std::u16string key;
  size_t value = 0;     // offset of the value
  size_t children = 0;  // offset of the first child
};

bool ReadVersionNode(std::span<const BYTE> block, size_t start, size_t limit, VersionNode* node) {
  if (start + 6 > limit) return false;
  const BYTE* b = block.data();
  WORD length = U16(b + start);
  if (length < 6 || start + length > limit) return false;
  node->start = start;
  node->end = start + length;
  node->valueLength = U16(b + start + 2);
  node->type = U16(b + start + 4);
  node->key.clear();
  size_t p = start + 6;
  for (;;) {
    if (p + 2 > node->end) return false;
    char16_t c = static_cast<char16_t>(U16(b + p));
    p += 2;
    if (c == 0) break;
    node->key += c;
  }
  p = AlignUp(p, 4);
  size_t valueBytes = node->type == 1 ? size_t{node->valueLength} * 2 : node->valueLength;
  if (p > node->end || valueBytes > node->end - p) {
    // A text value whose length counts bytes, as some writers emit it.
    if (node->type == 1 && p <= node->end && node->valueLength <= node->end - p) {
      valueBytes = node->valueLength;
    } else {
      return false;
    }
  }
  node->value = p;
  node->children = AlignUp(p + valueBytes, 4);
  return true;
}

}  // namespace

bool QueryVersionValue(std::span<const BYTE> block, std::u16string_view subBlock, const BYTE** value, UINT* length) {
  VersionNode node;
  if (!ReadVersionNode(block, 0, block.size(), &node)) return false;
  if (!EqualNoCase(node.key, u"VS_VERSION_INFO")) return false;
  size_t pos = 0;
  while (pos < subBlock.size()) {
    while (pos < subBlock.size() && subBlock[pos] == u'\\') ++pos;
    if (pos >= subBlock.size()) break;
    size_t next = subBlock.find(u'\\', pos);
    if (next == std::u16string_view::npos) next = subBlock.size();
    std::u16string_view want = subBlock.substr(pos, next - pos);
    pos = next;
    bool found = false;
    VersionNode child;
    for (size_t c = node.children; c < node.end;) {
      if (!ReadVersionNode(block, c, node.end, &child)) return false;
      if (EqualNoCase(child.key, want)) {
        found = true;
        break;
      }
      c = AlignUp(child.end, 4);
    }
    if (!found) return false;
    node = child;
  }
  if (node.start == 0 && node.valueLength == 0) return false;
  *value = block.data() + node.value;
  *length = node.valueLength;
  return true;
}

// ---------------------------------------------------------------------------
// Dialog templates

namespace {

struct TemplateReader {
  std::span<const BYTE> bytes;
  size_t pos = 0;
  bool ok = true;

  bool Need(size_t n) {
    if (!ok || n > bytes.size() || pos > bytes.size() - n) ok = false;
    return ok;
  }
  WORD Word() {
    if (!Need(2)) return 0;
    WORD v = U16(bytes.data() + pos);
    pos += 2;
    return v;
  }
  DWORD Dword() {
    if (!Need(4)) return 0;
    DWORD v = U32(bytes.data() + pos);
    pos += 4;
    return v;
  }
  BYTE Byte() {
    if (!Need(1)) return 0;
    return bytes[pos++];
  }
  void Align4() {
    pos = AlignUp(pos, 4);
    if (pos > bytes.size()) {
      // Trailing padding of the last item may be missing.
      pos = bytes.size();
    }
  }
  std::u16string Sz() {
    std::u16string s;
    for (;;) {
      WORD c = Word();
      if (!ok || c == 0) break;
      s += static_cast<char16_t>(c);
    }
    return s;
  }
  // sz_Or_Ord: 0x0000 none, 0xFFFF and an ordinal, or a string.
  ResourceId SzOrOrd() {
    if (!Need(2)) return ResourceId::Name(u"");
    WORD first = U16(bytes.data() + pos);
    if (first == 0xFFFF) {
      pos += 2;
      return ResourceId::Int(Word());
    }
    return ResourceId::Name(Sz());
  }
};

}  // namespace

bool ParseDialogTemplate(std::span<const BYTE> bytes, DialogTemplateInfo* info) {
  DialogTemplateInfo local;
  DialogTemplateInfo& d = info ? *info : local;
  d = DialogTemplateInfo();
  TemplateReader r{bytes};
  if (bytes.size() >= 4 && U16(bytes.data()) == 1 && U16(bytes.data() + 2) == 0xFFFF) {
    d.extended = true;
    r.pos = 4;
    d.helpId = r.Dword();
    d.exStyle = r.Dword();
    d.style = r.Dword();
  } else {
    d.style = r.Dword();
    d.exStyle = r.Dword();
  }
  WORD count = r.Word();
  d.x = static_cast<SHORT>(r.Word());
  d.y = static_cast<SHORT>(r.Word());
  d.cx = static_cast<SHORT>(r.Word());
  d.cy = static_cast<SHORT>(r.Word());
  d.menu = r.SzOrOrd();
  d.windowClass = r.SzOrOrd();
  d.title = r.Sz();
  if (d.style & QV_DS_SETFONT) {
    d.hasFont = true;
    d.pointSize = r.Word();
    if (d.extended) {
      d.weight = r.Word();
      d.italic = r.Byte();
      d.charSet = r.Byte();
    }
    d.typeface = r.Sz();
  }
  if (!r.ok) return false;
  d.items.reserve(std::min<size_t>(count, bytes.size() / 18));
  for (WORD i = 0; i < count; ++i) {
    r.Align4();
    DialogTemplateItem item;
    if (d.extended) {
      item.helpId = r.Dword();
      item.exStyle = r.Dword();
      item.style = r.Dword();
    } else {
      item.style = r.Dword();
      item.exStyle = r.Dword();
    }
    item.x = static_cast<SHORT>(r.Word());
    item.y = static_cast<SHORT>(r.Word());
    item.cx = static_cast<SHORT>(r.Word());
    item.cy = static_cast<SHORT>(r.Word());
    item.id = d.extended ? r.Dword() : r.Word();
    item.windowClass = r.SzOrOrd();
    item.title = r.SzOrOrd();
    WORD extra = r.Word();
    if (!r.ok) return false;
    const size_t dataStart = r.pos;
    size_t dataSize = extra;
    if (!d.extended && extra != 0) {
      // The size word of a standard template counts itself.
      if (extra < 2) return false;
      dataSize = extra - 2u;
    }
    if (dataSize > bytes.size() - dataStart) return false;
    item.creationData = bytes.subspan(dataStart, dataSize);
    r.pos = dataStart + dataSize;
    d.items.push_back(std::move(item));
  }
  return r.ok;
}

// ---------------------------------------------------------------------------
// Bitmaps and icon groups

bool CheckBitmapResource(std::span<const BYTE> bytes) {
  const BYTE* b = bytes.data();
  const uint64_t size = bytes.size();
  if (size < 12) return false;
  const uint64_t headerSize = U32(b);
  uint64_t width = 0;
  uint64_t height = 0;
  unsigned bitCount = 0;
  DWORD compression = 0;
  uint64_t imageSize = 0;
  uint64_t tableBytes = 0;
  if (headerSize == 12) {
    // BITMAPCOREHEADER: 16-bit sizes, three-byte colour entries.
    width = U16(b + 4);
    height = U16(b + 6);
    if (U16(b + 8) != 1) return false;
    bitCount = U16(b + 10);
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24) return false;
    if (bitCount <= 8) tableBytes = 3ull << bitCount;
  } else {
    if (headerSize < 40 || headerSize > size) return false;
    LONG w = I32(b + 4);
    LONG h = I32(b + 8);
    if (U16(b + 12) != 1) return false;
    bitCount = U16(b + 14);
    compression = U32(b + 16);
    imageSize = U32(b + 20);
    const uint64_t used = U32(b + 32);
    if (w <= 0 || h == 0 || h == INT32_MIN) return false;
    width = static_cast<uint64_t>(w);
    height = static_cast<uint64_t>(h < 0 ? -static_cast<int64_t>(h) : h);
    switch (bitCount) {
      case 0:
        // Embedded JPEG or PNG.
        if (compression != 4 && compression != 5) return false;
        break;
      case 1:
      case 4:
      case 8:
        if (used > (1ull << bitCount)) return false;
        tableBytes = 4 * (used != 0 ? used : 1ull << bitCount);
        break;
      case 16:
      case 24:
      case 32:
        tableBytes = 4 * used;
        break;
      default:
        return false;
    }
    if (compression == 3 || compression == 6) {
      // Colour masks follow a 40-byte header.
      if (bitCount != 16 && bitCount != 32) return false;
      if (headerSize == 40) tableBytes += compression == 3 ? 12 : 16;
    }
  }
  if (width > 0x10000 || height > 0x10000) return false;
  const uint64_t pixels = headerSize + tableBytes;
  if (pixels > size) return false;
  switch (compression) {
    case 0:
    case 3:
    case 6: {
      const uint64_t stride = (width * bitCount + 31) / 32 * 4;
      return stride * height <= size - pixels;
    }
    case 1:
    case 2:
      if ((compression == 1 && bitCount != 8) || (compression == 2 && bitCount != 4)) return false;
      return imageSize <= size - pixels && size > pixels;
    case 4:
    case 5:
      return imageSize != 0 && imageSize <= size - pixels;
    default:
      return false;
  }
}

bool ParseGroupIcon(std::span<const BYTE> bytes, std::vector<GroupIconEntry>* entries) {
  const BYTE* b = bytes.data();
  if (bytes.size() < 6 || U16(b) != 0) return false;
  const WORD type = U16(b + 2);
  const size_t count = U16(b + 4);
  if ((type != 1 && type != 2) || 6 + 14 * count > bytes.size()) return false;
  entries->clear();
  entries->reserve(count);
  for (size_t i = 0; i < count; ++i) {
    const BYTE* e = b + 6 + 14 * i;
    GroupIconEntry entry;
    if (type == 1) {
      entry.width = e[0];
      entry.height = e[1];
      entry.colorCount = e[2];
    } else {
      // Cursor directories hold 16-bit sizes, the height doubled.
      WORD w = U16(e);
      WORD h = static_cast<WORD>(U16(e + 2) / 2);
      entry.width = w >= 256 ? 0 : static_cast<BYTE>(w);
      entry.height = h >= 256 ? 0 : static_cast<BYTE>(h);
    }
    entry.planes = U16(e + 4);
    entry.bitCount = U16(e + 6);
    entry.bytesInRes = U32(e + 8);
    entry.id = U16(e + 12);
    entries->push_back(entry);
  }
  return true;
}

}  // namespace qvplat
