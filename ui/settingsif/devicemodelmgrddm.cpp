/*
 * Routes settings requests by internal identifier to the adapter registered for it.
 * RegisterAdapter takes ownership of an adapter and enters raw pointers to it in two look-up
 * tables, a vector for low identifiers and a map for high ones. FindAdapter reads those tables for
 * the by-identifier requests, which forward their arguments and return the adapter's answer.
 * LoadSettings fills the tables through EnsureAdapters; until then they are empty and such
 * requests fail.
 */
#include "ui/settingsif/devicemodelmgrddm.h"

#include "ui/settingsif/ddmfeature.h"

namespace Qvpf {

CDeviceModelMgrDdm::CDeviceModelMgrDdm() = default;

CDeviceModelMgrDdm::~CDeviceModelMgrDdm() {
  m_ddmFeature.reset();
  // Both tables hold raw pointers to objects owned by m_adapters, so they are emptied before the
  // adapters go.
  m_idMap.clear();
  m_byId.clear();
  // The loop fixes the order of destruction, front to back; the standard does not specify the
  // order in which clear() destroys elements.
  for (auto& adapter : m_adapters) adapter.reset();
  m_adapters.clear();
}

void CDeviceModelMgrDdm::LoadSettings(HANDLE printer, SettingsOccasion occasion, bool markLoaded) {
  CDeviceModelMgr::LoadSettings(printer, occasion, markLoaded);
  EnsureAdapters();
}

void CDeviceModelMgrDdm::EnsureAdapters() {
  if (m_adaptersCreated) return;
  // The feature-mapping object is made before CreateAdapters runs, so DdmFeature() is already
  // non-null while the adapters are built.
  if (!m_ddmFeature) m_ddmFeature = std::make_unique<CDdmFeature>(this);
  CreateAdapters();
  m_adaptersCreated = true;
}

void CDeviceModelMgrDdm::RegisterAdapter(std::unique_ptr<CDdmAdapter> adapter) {
  if (!adapter) return;
  CDdmAdapter* registered = adapter.get();
  m_adapters.push_back(std::move(adapter));
  std::vector<uint16_t> ids;
  registered->GetFeatureIds(ids);
  // The vector grows only as far as the highest low identifier seen: 5 and 300 leave it with 301
  // slots, the unregistered ones null. Identifier 9000 is not below 8192 and goes to the map,
  // where emplace keeps an earlier adapter's entry.
  for (uint16_t id : ids) {
    if (id == 0) continue;
    if (id >= kDenseIds) {
      m_idMap.emplace(id, registered);
      continue;
    }
    if (id >= m_byId.size()) m_byId.resize(static_cast<size_t>(id) + 1, nullptr);
    if (m_byId[id] == nullptr) m_byId[id] = registered;
  }
}

CDdmAdapter* CDeviceModelMgrDdm::FindAdapter(WORD id) const {
  // The vector never has more than 8192 slots, so identifiers kept in the map cannot pass this
  // test. One past its end but below 8192, such as 400 with 301 slots, was never registered and
  // needs no map search.
  if (id < m_byId.size()) return m_byId[id];
  if (id < kDenseIds) return nullptr;
  const auto it = m_idMap.find(id);
  return it == m_idMap.end() ? nullptr : it->second;
}

HRESULT CDeviceModelMgrDdm::SetDdmInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) {
  CDdmAdapter* adapter = FindAdapter(id);
  return adapter ? adapter->SetInt(devmode, devmodeSize, id, value) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) {
  CDdmAdapter* adapter = FindAdapter(id);
  return adapter ? adapter->GetInt(devmode, devmodeSize, id, value) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::SetDdmTextA(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const char* text,
                                        DWORD length) {
  CDdmAdapter* adapter = FindAdapter(id);
  return adapter ? adapter->SetTextA(devmode, devmodeSize, id, text, length) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WCHAR** text) {
  CDdmAdapter* adapter = FindAdapter(id);
  return adapter ? adapter->GetTextWPtr(devmode, devmodeSize, id, text) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmTextA(DEVMODEW* devmode, DWORD devmodeSize, WORD id, char* buffer,
                                        DWORD* length) {
  CDdmAdapter* adapter = FindAdapter(id);
  return adapter ? adapter->GetTextA(devmode, devmodeSize, id, buffer, length) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::SetDdmLogfontW(WORD id, const LOGFONTW& font) {
  CDdmAdapter* adapter = FindAdapter(id);
  return adapter ? adapter->SetLogfontW(id, font) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::SetDdmLogfontA(WORD id, const LOGFONTA& font) {
  CDdmAdapter* adapter = FindAdapter(id);
  return adapter ? adapter->SetLogfontA(id, font) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmLogfontW(WORD id, LOGFONTW* font) {
  CDdmAdapter* adapter = FindAdapter(id);
  return adapter ? adapter->GetLogfontW(id, font) : E_FAIL;
}

HRESULT CDeviceModelMgrDdm::GetDdmLogfontA(WORD id, LOGFONTA* font) {
  CDdmAdapter* adapter = FindAdapter(id);
  return adapter ? adapter->GetLogfontA(id, font) : E_FAIL;
}

void CDeviceModelMgrDdm::GetDdmIds(std::vector<uint16_t>& ids) {
  for (const auto& adapter : m_adapters) adapter->GetFeatureIds(ids);
}

// The adapter reports the kind through a DdmValueKind local, because the caller's pointer is to an
// int32_t; the answer is copied back after the call.
int32_t CDeviceModelMgrDdm::GetDdmValueSize(WORD id, int32_t* kind) {
  CDdmAdapter* adapter = FindAdapter(id);
  if (adapter == nullptr) return 0;
  if (kind == nullptr) return adapter->GetValueSize(id, nullptr);
  // An adapter that does not know the identifier leaves the kind as the
  // caller had it.
  auto answer = static_cast<DdmValueKind>(*kind);
  const int32_t size = adapter->GetValueSize(id, &answer);
  *kind = answer;
  return size;
}

bool CDeviceModelMgrDdm::EnumDdmValues(WORD id, std::vector<int32_t>& values) {
  values.clear();
  CDdmAdapter* adapter = FindAdapter(id);
  return adapter != nullptr && adapter->EnumValues(id, values);
}

}  // namespace Qvpf
