#include "ui/devcaps/devcapshandler.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "framework/devmode/privatedevmode.h"
#include "framework/storage/preservation_layout.h"
#include "ui/devcaps/devcapclasses.h"

namespace Qvpf {

CDevCaps_Handler::CDevCaps_Handler(IDeviceModelMgr* manager, bool postScriptCore, HANDLE printer)
    : m_manager(manager),
      m_postScriptCore(postScriptCore),
      m_printer(printer),
      m_cache(std::make_unique<CDevCapsCache>(printer)) {}

CDevCaps_Handler::~CDevCaps_Handler() = default;

CDevCaps* CDevCaps_Handler::CreateCapability(WORD code) {
  CDevCapsCache* cache = m_cache.get();
  switch (code) {
    case DC_PAPERS:
    case DC_PAPERSIZE:
    case DC_PAPERNAMES:
      if (m_postScriptCore) return new CDevCap_PaperCaps_PS(m_manager, cache, m_printer);
      return new CDevCap_PaperCaps_Uni(m_manager, cache);
    case DC_MINEXTENT:
    case DC_MAXEXTENT:
      return new CDevCap_xxxExtentCaps(m_manager, cache);
    case DC_BINS:
    case DC_BINNAMES:
      return new CDevCap_InputBinCaps(m_manager, cache, m_printer);
    case DC_DUPLEX:
      return new CDevCap_Duplex(m_manager, cache);
    case DC_ENUMRESOLUTIONS:
      return new CDevCap_EnumResolutions(m_manager, cache);
    case DC_TRUETYPE:
      return new CDevCap_TrueType(m_manager);
    case DC_ORIENTATION:
      return new CDevCap_OrientationCaps(m_manager);
    case DC_COLLATE:
      if (m_postScriptCore) return new CDevCap_CollateCaps_PS(m_manager);
      return new CDevCap_CollateCaps(m_manager);
    case DC_STAPLE:
      return new CDevCap_Staple(m_manager, cache);
    case DC_COLORDEVICE:
      if (m_postScriptCore) return nullptr;
      return new CDevCap_ColorDevice(m_manager, cache);
    case DC_NUP:
      return new CDevCap_NupCaps(m_manager);
    default:
      return nullptr;
  }
}

CDevCaps* CDevCaps_Handler::FindOrCreate(WORD code) {
  for (const auto& capability : m_capabilities)
    if (capability->Handles(code)) return capability.get();
  std::unique_ptr<CDevCaps> created(CreateCapability(code));
  if (created == nullptr) return nullptr;
  created->SetSettingsIdentity(m_identity);
  m_capabilities.push_back(std::move(created));
  return m_capabilities.back().get();
}

namespace {

// The compare unit of the kept settings.
constexpr DWORD kBlock = 32;

// Values at most this many bytes apart share one stretch: the bytes
// between fit in the compare block that a stretch of their own would need.
constexpr DWORD kRunJoinGap = kBlock;

// The public fields the identity covers.
constexpr size_t kPublicFrom = offsetof(DEVMODEW, dmFields);
constexpr size_t kPublicTo = offsetof(DEVMODEW, dmFormName);

// Whether the 32-byte blocks at `offsets` of `now` and `kept` are equal,
// without a branch for each block.
bool SameBlocksPlain(const BYTE* now, const BYTE* kept, const DWORD* offsets, size_t count) {
  uint64_t differ = 0;
  for (size_t i = 0; i < count; ++i) {
    uint64_t a[4], b[4];
    std::memcpy(a, now + offsets[i], kBlock);
    std::memcpy(b, kept + offsets[i], kBlock);
    differ |= (a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2]) | (a[3] ^ b[3]);
  }
  return differ == 0;
}

#if defined(__x86_64__) || defined(__i386__)
// The same with one 32-byte compare a block, two blocks a turn.
[[gnu::target("avx2")]] bool SameBlocksAvx2(const BYTE* now, const BYTE* kept, const DWORD* offsets, size_t count) {
  __m256i first = _mm256_setzero_si256(), second = _mm256_setzero_si256();
  size_t i = 0;
  for (; i + 2 <= count; i += 2) {
    first = _mm256_or_si256(first, _mm256_xor_si256(
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(now + offsets[i])),
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + offsets[i]))));
    second = _mm256_or_si256(second, _mm256_xor_si256(
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(now + offsets[i + 1])),
                                         _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + offsets[i + 1]))));
  }
  if (i < count)
    first = _mm256_or_si256(first, _mm256_xor_si256(
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(now + offsets[i])),
                                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kept + offsets[i]))));
  const __m256i differ = _mm256_or_si256(first, second);
  return _mm256_testz_si256(differ, differ) != 0;
}
#endif

bool SameBlocks(const BYTE* now, const BYTE* kept, const DWORD* offsets, size_t count) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool haveAvx2 = __builtin_cpu_supports("avx2");
  if (haveAvx2) return SameBlocksAvx2(now, kept, offsets, count);
#endif
  return SameBlocksPlain(now, kept, offsets, count);
}

// The blocks that cover `runs` of an area at least one block long: each run
// from its start in steps of a block, the last one ending where the run
// does (the first block of the area for a run that ends before it).
std::vector<DWORD> CoveringBlocks(const std::vector<CDevCaps_Handler::AreaRun>& runs) {
  std::vector<DWORD> blocks;
  for (const CDevCaps_Handler::AreaRun& run : runs) {
    const DWORD end = run.offset + run.size;
    DWORD at = run.offset;
    for (; at + kBlock < end; at += kBlock) blocks.push_back(at);
    blocks.push_back(end >= kBlock ? end - kBlock : 0);
  }
  return blocks;
}

bool CoveredValue(const FeatureLayoutRecord& record) {
  return record.pickOne != 0 || (record.dataType != kDataStr && record.elementCount == 1);
}

}  // namespace

std::vector<CDevCaps_Handler::AreaRun> CDevCaps_Handler::IdentityRuns(const std::vector<FeatureLayoutRecord>* layout,
                                                                     DWORD areaSize) {
  std::vector<AreaRun> runs;
  if (areaSize == 0) return runs;
  // The layout must place every value inside this area, one after the
  // other, and fill it: a section of another layout counts whole.
  bool fits = layout != nullptr;
  DWORD end = 0;
  for (size_t i = 0; fits && i < layout->size(); ++i) {
    const FeatureLayoutRecord& record = (*layout)[i];
    const uint64_t size = static_cast<uint64_t>(record.elementSize) * record.elementCount;
    fits = record.offset == end && size <= areaSize - end;
    if (fits) end += static_cast<DWORD>(size);
  }
  if (!fits || end != areaSize) return {AreaRun{0, areaSize}};
  for (const FeatureLayoutRecord& record : *layout) {
    const DWORD size = record.ByteSize();
    if (size == 0 || !CoveredValue(record)) continue;
    if (!runs.empty() && record.offset - (runs.back().offset + runs.back().size) <= kRunJoinGap)
      runs.back().size = record.offset + size - runs.back().offset;
    else
      runs.push_back(AreaRun{record.offset, size});
  }
  // Each stretch at least a word long (its neighbours' bytes with it).
  if (areaSize >= 8)
    for (AreaRun& run : runs)
      if (run.size < 8) {
        run.offset = run.offset <= areaSize - 8 ? run.offset : areaSize - 8;
        run.size = 8;
      }
  return runs;
}

void CDevCaps_Handler::SetQuerySettings(const DEVMODEW* publicDevmode, const BYTE* section, DWORD sectionSize,
                                        CDeviceDescription_PlugIn* description) {
  const BYTE* area = nullptr;
  DWORD areaSize = 0;
  if (section != nullptr && sectionSize > kOemPrivateHeaderSize) {
    area = section + kOemPrivateHeaderSize;
    areaSize = sectionSize - kOemPrivateHeaderSize;
  }
  // The stretches once per description and area size; the identity is
  // summed again over the new ones.
  if (!m_haveRuns || description != m_runsDescription || areaSize != m_runsArea) {
    std::vector<FeatureLayoutRecord> layout;
    DWORD layoutSize = 0;
    const bool laidOut =
        description != nullptr && ComputeFeatureLayout(description, kCategoryDevmode, layout, &layoutSize) &&
        layoutSize == areaSize;
    m_runs = IdentityRuns(laidOut ? &layout : nullptr, areaSize);
    m_blocks = areaSize >= kBlock ? CoveringBlocks(m_runs) : std::vector<DWORD>();
    m_keptArea.assign(areaSize, 0);
    m_runsDescription = description;
    m_runsArea = areaSize;
    m_haveRuns = true;
    m_haveKept = false;
  }
  const BYTE* fields = nullptr;
  if (publicDevmode != nullptr && publicDevmode->dmSize >= kPublicTo)
    fields = reinterpret_cast<const BYTE*>(publicDevmode) + kPublicFrom;

  bool same = m_haveKept && m_keptPublic == (fields != nullptr);
  if (same && areaSize >= kBlock)
    same = SameBlocks(area, m_keptArea.data(), m_blocks.data(), m_blocks.size());
  else if (same && areaSize > 0)
    same = std::memcmp(area, m_keptArea.data(), areaSize) == 0;
  if (same && fields != nullptr) same = std::memcmp(fields, m_keptFields, kPublicTo - kPublicFrom) == 0;
  if (same) return;
  if (areaSize >= kBlock)
    for (DWORD offset : m_blocks) std::memcpy(m_keptArea.data() + offset, area + offset, kBlock);
  else if (areaSize > 0)
    std::memcpy(m_keptArea.data(), area, areaSize);
  if (fields != nullptr) std::memcpy(m_keptFields, fields, kPublicTo - kPublicFrom);
  m_keptPublic = fields != nullptr;
  m_haveKept = true;
  // The sum over the stretches in order, then the public fields.
  DWORD identity = 0;
  for (const AreaRun& run : m_runs) identity = DevCapsCrc32(area + run.offset, run.size, identity);
  if (fields != nullptr) identity = DevCapsCrc32(fields, kPublicTo - kPublicFrom, identity);
  m_identity = identity;
  m_cache->SetSettingsIdentity(m_identity);
  for (const auto& capability : m_capabilities) capability->SetSettingsIdentity(m_identity);
}

}  // namespace Qvpf
