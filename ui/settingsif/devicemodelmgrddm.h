// The device-model manager of a settings session: a full device-model
// manager (the session reads and writes ordinary features through it) that
// also serves settings by internal identifier. It owns one adapter per
// family of settings and routes each identifier to the adapter that
// registered it first, with one look-up per request. The adapters are made
// once, at the first LoadSettings, and then kept: which ones exist depends
// on the model code and on the page description language of that moment.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/manager/devicemodelmgr.h"
#include "platform/wstring.h"
#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

class CDdmFeature;

class CDeviceModelMgrDdm : public CDeviceModelMgr {
 public:
  CDeviceModelMgrDdm();
  // The feature-mapping object first, then the identifier map, then the
  // adapters in registration order, then the base.
  ~CDeviceModelMgrDdm() override;

  // The base's load, then EnsureAdapters.
  void LoadSettings(HANDLE printer, SettingsOccasion occasion, bool markLoaded) override;

  // By identifier: the adapter registered first for `id` answers; an
  // identifier that no adapter registered gives E_FAIL.
  HRESULT SetDdmInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  HRESULT GetDdmInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetDdmTextA(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const char* text, DWORD length) override;
  HRESULT GetDdmTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WCHAR** text) override;
  HRESULT GetDdmTextA(DEVMODEW* devmode, DWORD devmodeSize, WORD id, char* buffer, DWORD* length) override;
  HRESULT SetDdmLogfontW(WORD id, const LOGFONTW& font) override;
  HRESULT SetDdmLogfontA(WORD id, const LOGFONTA& font) override;
  HRESULT GetDdmLogfontW(WORD id, LOGFONTW* font) override;
  HRESULT GetDdmLogfontA(WORD id, LOGFONTA* font) override;
  // Every adapter's identifiers in registration order, asked afresh and not
  // filtered: an identifier that two adapters report is listed twice.
  void GetDdmIds(std::vector<uint16_t>& ids) override;
  // 0 with `kind` untouched for an identifier no adapter registered.
  int32_t GetDdmValueSize(WORD id, int32_t* kind) override;
  // Empties `values` first; false for an identifier no adapter registered.
  bool EnumDdmValues(WORD id, std::vector<int32_t>& values) override;

  // Makes the feature-mapping object and the adapters the first time;
  // nothing afterwards.
  virtual void EnsureAdapters();

  // The adapter registered first for `id`, or null.
  CDdmAdapter* FindAdapter(WORD id) const;
  // The feature-mapping object (null until the adapters are made).
  CDdmFeature* DdmFeature() const { return m_ddmFeature.get(); }
  const std::vector<std::unique_ptr<CDdmAdapter>>& Adapters() const { return m_adapters; }
  bool AdaptersCreated() const { return m_adaptersCreated; }

 protected:
  // The factory: the adapters of the registration tables, in their order,
  // under their conditions.
  void CreateAdapters();
  // Takes the adapter and maps each of its identifiers (0 aside) that no
  // earlier adapter holds.
  void RegisterAdapter(std::unique_ptr<CDdmAdapter> adapter);

 private:
  std::unique_ptr<CDdmFeature> m_ddmFeature;
  std::vector<std::unique_ptr<CDdmAdapter>> m_adapters;
  // The identifiers below kDenseIds by their number (a read finds its
  // adapter by one index), the rest by a map.
  static constexpr uint16_t kDenseIds = 8192;
  std::vector<CDdmAdapter*> m_byId;
  std::unordered_map<uint16_t, CDdmAdapter*> m_idMap;
  bool m_adaptersCreated = false;
};

}  // namespace Qvpf
