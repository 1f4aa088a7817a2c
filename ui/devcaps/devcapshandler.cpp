#include "ui/devcaps/devcapshandler.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Values at most this many bytes apart share one stretch: comparing the
// bytes between costs less than one more compare call.
constexpr DWORD kRunJoinGap = 128;

// The public fields the identity covers.
constexpr size_t kPublicFrom = offsetof(DEVMODEW, dmFields);
constexpr size_t kPublicTo = offsetof(DEVMODEW, dmFormName);

uint64_t Word(const BYTE* bytes) {
  uint64_t word = 0;
  std::memcpy(&word, bytes, sizeof(word));
  return word;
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
  // Each stretch at least a word long (its neighbours' bytes with it), so
  // that a short one is compared as words.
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
    m_runsDescription = description;
    m_runsArea = areaSize;
    m_haveRuns = true;
    m_haveKept = false;
  }
  const BYTE* fields = nullptr;
  if (publicDevmode != nullptr && publicDevmode->dmSize >= kPublicTo)
    fields = reinterpret_cast<const BYTE*>(publicDevmode) + kPublicFrom;

  bool same = m_haveKept && m_keptPublic == (fields != nullptr);
  size_t at = 0;
  for (size_t i = 0; same && i < m_runs.size(); ++i) {
    const BYTE* kept = m_kept.data() + at;
    const BYTE* now = area + m_runs[i].offset;
    const DWORD size = m_runs[i].size;
    // A short stretch as two words that may overlap (cheaper than a call).
    if (size >= 8 && size <= 16)
      same = (Word(kept) ^ Word(now)) == 0 && (Word(kept + size - 8) ^ Word(now + size - 8)) == 0;
    else
      same = std::memcmp(kept, now, size) == 0;
    at += size;
  }
  if (same && fields != nullptr) same = std::memcmp(m_kept.data() + at, fields, kPublicTo - kPublicFrom) == 0;
  if (same) return;
  // The kept copy keeps its capacity: the same layout needs no new block.
  m_kept.clear();
  for (const AreaRun& run : m_runs) m_kept.insert(m_kept.end(), area + run.offset, area + run.offset + run.size);
  if (fields != nullptr) m_kept.insert(m_kept.end(), fields, fields + (kPublicTo - kPublicFrom));
  m_keptPublic = fields != nullptr;
  m_haveKept = true;
  // Objects made later get the identity from FindOrCreate.
  m_identity = DevCapsCrc32(m_kept.data(), m_kept.size());
  m_cache->SetSettingsIdentity(m_identity);
  for (const auto& capability : m_capabilities) capability->SetSettingsIdentity(m_identity);
}

}  // namespace Qvpf
