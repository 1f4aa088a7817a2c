#include "ui/devcaps/devcapshandler.h"

#include <cstddef>
#include <cstring>

#include "framework/devmode/privatedevmode.h"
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

bool CDevCaps_Handler::Answer(int pass, WORD code, PVOID output, DWORD coreAnswer, DWORD* result) {
  CDevCaps* capability = FindOrCreate(code);
  if (capability == nullptr || result == nullptr) return false;
  return capability->GetCapability(code, pass, output, coreAnswer, result);
}

namespace {

// The two spans the settings' identity covers.
struct IdentitySpans {
  const BYTE* section = nullptr;
  size_t sectionBytes = 0;
  const BYTE* fields = nullptr;
  size_t fieldBytes = 0;
};

IdentitySpans SettingsSpans(const DEVMODEW* publicDevmode, const BYTE* section, DWORD sectionSize) {
  IdentitySpans spans;
  if (section != nullptr && sectionSize > kOemPrivateHeaderSize) {
    spans.section = section + kOemPrivateHeaderSize;
    spans.sectionBytes = sectionSize - kOemPrivateHeaderSize;
  }
  const size_t from = offsetof(DEVMODEW, dmFields);
  const size_t to = offsetof(DEVMODEW, dmFormName);
  if (publicDevmode != nullptr && publicDevmode->dmSize >= to) {
    spans.fields = reinterpret_cast<const BYTE*>(publicDevmode) + from;
    spans.fieldBytes = to - from;
  }
  return spans;
}

bool SameBytes(const std::vector<BYTE>& kept, const BYTE* data, size_t size) {
  return kept.size() == size && (size == 0 || std::memcmp(kept.data(), data, size) == 0);
}

}  // namespace

DWORD CDevCaps_Handler::SettingsIdentity(const DEVMODEW* publicDevmode, const BYTE* section, DWORD sectionSize) {
  const IdentitySpans spans = SettingsSpans(publicDevmode, section, sectionSize);
  DWORD crc = 0;
  if (spans.section != nullptr) crc = DevCapsCrc32(spans.section, spans.sectionBytes, crc);
  if (spans.fields != nullptr) crc = DevCapsCrc32(spans.fields, spans.fieldBytes, crc);
  return crc;
}

void CDevCaps_Handler::SetQuerySettings(const DEVMODEW* publicDevmode, const BYTE* section, DWORD sectionSize) {
  const IdentitySpans spans = SettingsSpans(publicDevmode, section, sectionSize);
  if (!SameBytes(m_identitySection, spans.section, spans.sectionBytes) ||
      !SameBytes(m_identityPublic, spans.fields, spans.fieldBytes)) {
    m_identity = SettingsIdentity(publicDevmode, section, sectionSize);
    m_identitySection.assign(spans.section, spans.section + spans.sectionBytes);
    m_identityPublic.assign(spans.fields, spans.fields + spans.fieldBytes);
  }
  m_cache->SetSettingsIdentity(m_identity);
  for (const auto& capability : m_capabilities) capability->SetSettingsIdentity(m_identity);
}

}  // namespace Qvpf
