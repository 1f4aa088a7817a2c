#include "framework/storage/printerdriversettings.h"

#include <array>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/devmode/privatedevmode.h"
#include "framework/storage/featuredatacache.h"
#include "framework/storage/preservation.h"
#include "framework/storage/preservationstores.h"
#include "framework/storage/valuerules.h"
#include "framework/util/featuresetepoch.h"
#include "framework/util/log.h"
#include "framework/util/namehash.h"
#include "framework/util/strutil.h"
#include "framework/storage/preservationnames.h"

namespace Qvpf {

// ---------------------------------------------------------------------------
// CPreservingMemory

CPreservingMemory::~CPreservingMemory() { CPreservingMemory::Release(); }

void CPreservingMemory::Release() {
  if (m_owned) delete[] m_data;
  m_data = nullptr;
  m_size = 0;
  m_owned = 0;
}

bool CPreservingMemory::Allocate(DWORD size) {
  Release();
  if (size == 0) return true;
  m_data = new (std::nothrow) BYTE[size]();
  if (!m_data) return false;
  m_size = size;
  m_owned = 1;
  return true;
}

void CPreservingMemory::Borrow(BYTE* data, DWORD size) {
  Release();
  m_data = data;
  m_size = data ? size : 0;
}

// ---------------------------------------------------------------------------
// The storage codes by occasion

namespace {


// Rows: occasions 0 to 6; columns: categories 0 to 7 (8 shares 7's column).
constexpr int32_t kSaveCodes[7][8] = {
    {7, 0, 7, 1, 7, 7, 7, 6},  // 0 device settings
    {7, 7, 0, 7, 7, 0, 7, 6},  // 1 printer default document settings
    {7, 7, 1, 7, 7, 1, 7, 6},  // 2 user preferences
    {7, 7, 1, 7, 7, 4, 7, 6},  // 3 application document properties
    {7, 7, 7, 7, 1, 7, 7, 6},  // 4 print time
    {2, 7, 7, 7, 7, 2, 7, 7},  // 5 favorite
    {7, 7, 7, 7, 7, 4, 7, 7},  // 6 document-properties transfer
};
constexpr int32_t kLoadCodes[7][8] = {
    {7, 0, 1, 1, 1, 7, 7, 6},  // 0
    {7, 0, 0, 1, 1, 0, 7, 6},  // 1
    {7, 0, 1, 1, 1, 1, 7, 6},  // 2
    {7, 0, 1, 1, 1, 4, 7, 6},  // 3
    {7, 0, 1, 1, 1, 4, 7, 6},  // 4
    {2, 7, 7, 7, 7, 2, 7, 7},  // 5
    {7, 7, 7, 7, 7, 4, 7, 7},  // 6
};

int32_t CodeOf(const int32_t (&table)[7][8], SettingsOccasion occasion, int32_t category) {
  if (occasion < 0 || occasion > 6 || category < 0 || category >= kCategoryCount) return kStorageNowhere;
  return table[occasion][category < 7 ? category : 7];
}

}  // namespace

int32_t SaveStorageCode(SettingsOccasion occasion, int32_t category) { return CodeOf(kSaveCodes, occasion, category); }

int32_t LoadStorageCode(SettingsOccasion occasion, int32_t category) { return CodeOf(kLoadCodes, occasion, category); }

// ---------------------------------------------------------------------------
// CPrinterDriverSettings

struct CPrinterDriverSettings::Impl {
  std::array<std::unique_ptr<CPreservation>, kCategoryCount> stores;
  std::array<CPreservingMemory, kCategoryCount> buffers;
  // The description whose rules a set value must keep (StoredValueRefusal).
  CDeviceDescription_PlugIn* description = nullptr;
  // Whether store 0's own area is the attached section's feature area. When
  // an attached section is taken back, store 0 keeps a zero-filled block of
  // its own (it has no way to forget an area) and answers no request.
  bool devmodeAttached = false;

  // Which categories' stores have a feature, by name: a read asks the
  // stores in turn and most of them lack the feature, so each read looked
  // its name up four to five times (a sheet reads some 1,000 options).
  // Checked at each read against the stores' feature sets: a store made or
  // deleted and a layout's change each count in FeatureSetEpoch, so one
  // number tells what the stores and their layout generations would.
  // Each category's feature object of the name, null where its store
  // lacks it (the objects live as long as their store's layout generation).
  using Holders = std::array<CFeatureOnDevmode*, kCategoryCount>;
  std::unordered_map<std::string, Holders, NameHash, NameEqual> holders;
  uint64_t holdersEpoch = 0;

  // Each byte-string feature's last decoded text and its bytes: the bytes
  // follow from the text alone, and comparing a text of thousands of
  // digits costs a small part of decoding it again (the special pages'
  // list is read whole at each opening of its page). One entry for each
  // byte-string feature read.
  struct DecodedBytes {
    std::string text;
    std::vector<BYTE> bytes;
  };
  std::unordered_map<std::string, DecodedBytes, NameHash, NameEqual> decoded;

  // The feature objects of the categories whose stores have the feature.
  const Holders& HoldersOf(const char* name) { return HoldersOf(HashedName(name)); }
  // `name.text` ends with a NUL, as the stores' look-ups take it.
  const Holders& HoldersOf(const HashedName& name) {
    const uint64_t epoch = FeatureSetEpoch();
    if (epoch != holdersEpoch) {
      holders.clear();
      holdersEpoch = epoch;
    }
    auto it = holders.find(name);
    if (it != holders.end()) return it->second;
    Holders found{};
    for (int32_t category = 0; category < kCategoryCount; ++category)
      found[category] = stores[category] ? stores[category]->FindFeature(name.text.data()) : nullptr;
    return holders.emplace(std::string(name.text), found).first->second;
  }

  // The narrow text of a store's value on its own area.
  bool OwnValue(int32_t category, const char* name, std::string& text) {
    const char* value = nullptr;
    if (!stores[category] || FAILED(stores[category]->GetValue(nullptr, name, &value)) || !value) return false;
    text = value;
    return true;
  }

  // The names that steer the stores, handed over before every load and save.
  void HandOverNames(bool forLoad) {
    std::string text;
    if (OwnValue(kCategoryTemporary, kSettingNameA, text)) {
      const WString value = Utf8ToWide(text);
      stores[kCategoryDevmode]->StoreCachedString(WSTR("SettingName"), value);
      stores[kCategoryNonDev]->StoreCachedString(WSTR("SettingName"), value);
    }
    if (devmodeAttached && OwnValue(kCategoryDevmode, kDocPropFileNameA, text))
      stores[kCategoryNonDev]->StoreCachedString(WSTR("DocPropFileName"), Utf8ToWide(text));
    if (forLoad && devmodeAttached && OwnValue(kCategoryDevmode, kPrinterPreferenceA, text))
      stores[kCategoryNonDev]->StoreCachedString(WSTR("PrinterPreference"), Utf8ToWide(text));
  }
};

CPrinterDriverSettings::CPrinterDriverSettings(CDeviceDescription_PlugIn* description, HANDLE printer,
                                               BYTE* privateDevmode)
    : m_impl(std::make_unique<Impl>()) {
  m_impl->description = description;
  for (int32_t category = 0; category < kCategoryCount; ++category) {
    m_impl->stores[category] = CreateCategoryStore(category);
    m_impl->stores[category]->SetPrinter(printer);
  }
  if (description) {
    for (int32_t category = 0; category < kCategoryCount; ++category)
      InitializeCategoryLayout(*m_impl->stores[category], description, printer, category, true);
    // Every category but the devmode's keeps its values in an area of its
    // own, whatever the layout's outcome.
    for (int32_t category = 1; category < kCategoryCount; ++category) {
      CPreservingMemory& buffer = m_impl->buffers[category];
      CPreservation& store = *m_impl->stores[category];
      if (buffer.Allocate(store.GetAreaSize()) && buffer.Data()) store.SetAreaBuffer(buffer.Data(), buffer.Size());
    }
    // The layout caches just read or written belong to this description.
    CFeatureDataCache().WriteIdentity(printer, description->GetIdentityHash());
  }
  AttachPrivateDevmode(privateDevmode);
}

CPrinterDriverSettings::~CPrinterDriverSettings() {
  for (auto& store : m_impl->stores) {
    if (!store) continue;
    store->ClearLayout();
    store.reset();
  }
  for (auto& buffer : m_impl->buffers) buffer.Release();
}

CPreservation* CPrinterDriverSettings::GetStore(int32_t category) const {
  if (category < 0 || category >= kCategoryCount) return nullptr;
  return m_impl->stores[category].get();
}

void CPrinterDriverSettings::AttachPrivateDevmode(BYTE* privateDevmode) {
  CPreservation& store = *m_impl->stores[kCategoryDevmode];
  CPreservingMemory& buffer = m_impl->buffers[kCategoryDevmode];
  const DWORD areaSize = store.GetAreaSize();
  // The section is used only when its own size covers the header and the
  // whole area: one written for a smaller layout would let the values reach
  // past it.
  bool usable = false;
  if (privateDevmode) {
    DWORD sectionSize = 0;
    std::memcpy(&sectionSize, privateDevmode, sizeof(sectionSize));
    usable = sectionSize >= kOemPrivateHeaderSize && sectionSize - kOemPrivateHeaderSize >= areaSize;
  }
  const bool hadSection = m_impl->devmodeAttached;
  if (usable) {
    buffer.Borrow(privateDevmode + kOemPrivateHeaderSize, areaSize);
    m_impl->devmodeAttached = store.SetAreaBuffer(buffer.Data(), areaSize);
  } else {
    buffer.Release();
    m_impl->devmodeAttached = false;
    if (hadSection && buffer.Allocate(areaSize) && buffer.Data()) store.SetAreaBuffer(buffer.Data(), areaSize);
  }
  // Which bound reads the store answers has changed (AnswersBoundFeature).
  if (m_impl->devmodeAttached != hadSection) NoteFeatureSetChange();
}

bool CPrinterDriverSettings::GetCategoryBuffer(const DEVMODEW* devmode, DWORD devmodeSize, int32_t category,
                                               FeatureArea& area) {
  area = FeatureArea();
  if (category != kCategoryDevmode) return true;
  if (!devmode) return m_impl->devmodeAttached;
  const DWORD areaSize = m_impl->stores[kCategoryDevmode]->GetAreaSize();
  // Before a core has published itself the devmodes are laid out as the
  // PostScript core lays them out.
  int32_t core = GetCoreDriverKind();
  if (core != kCoreUnidrv) core = kCorePostScript;
  const PrivateDevmodeLocation location =
      LocateOemPrivateDevmode(devmode, devmodeSize, static_cast<DWORD>(core));
  if (location.status != PrivateDevmodeStatus::kFound || !location.section) return false;
  const OemPrivateDevmodeHeader header = ReadOemPrivateHeader(location.section, location.available);
  if (header.size < kOemPrivateHeaderSize || header.size - kOemPrivateHeaderSize < areaSize) return false;
  if (location.available < kOemPrivateHeaderSize || location.available - kOemPrivateHeaderSize < areaSize)
    return false;
  area.data = location.section + kOemPrivateHeaderSize;
  area.size = areaSize;
  return true;
}

HRESULT CPrinterDriverSettings::GetValue(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                         std::string& text) {
  if (!feature) return E_FAIL;
  const char* value = nullptr;
  const HRESULT hr = GetValueText(devmode, devmodeSize, HashedName(feature), &value);
  if (SUCCEEDED(hr)) text = value;
  return hr;
}

HRESULT CPrinterDriverSettings::GetValueText(const DEVMODEW* devmode, DWORD devmodeSize, const HashedName& feature,
                                             const char** text) {
  // A store without the feature fails the read whatever its area: only the
  // stores that have it are asked, in the same order.
  const Impl::Holders& holders = m_impl->HoldersOf(feature);
  for (int32_t category = 0; category < kCategoryCount; ++category) {
    if (holders[category] == nullptr) continue;
    FeatureArea area;
    if (!GetCategoryBuffer(devmode, devmodeSize, category, area)) continue;
    const char* value = nullptr;
    const HRESULT hr = m_impl->stores[category]->GetValueOf(area.data ? &area : nullptr, holders[category],
                                                            feature.text.data(), &value);
    if (FAILED(hr)) continue;
    *text = value ? value : "";
    return hr;
  }
  return E_FAIL;
}

bool CPrinterDriverSettings::AnswersBoundFeature(const char* feature) {
  if (!feature) return false;
  const Impl::Holders& holders = m_impl->HoldersOf(feature);
  for (int32_t category = 0; category < kCategoryCount; ++category) {
    if (holders[category] != nullptr && (category != kCategoryDevmode || m_impl->devmodeAttached)) return true;
  }
  return false;
}

bool CPrinterDriverSettings::HoldsFeature(const char* feature) {
  if (!feature) return false;
  for (const CFeatureOnDevmode* holder : m_impl->HoldersOf(feature))
    if (holder != nullptr) return true;
  return false;
}

HRESULT CPrinterDriverSettings::SetValue(DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                         const std::string& text) {
  if (!feature) return E_FAIL;
  if (const std::string why = StoredValueRefusal(m_impl->description, feature, text.c_str()); !why.empty()) {
    CLog log;
    // The start of the text only: it may come from a file or a caller.
    WriteLogText(log, "refused " + std::string(feature) + "=" + text.substr(0, 16) + ": " + why);
    return E_INVALIDARG;
  }
  for (int32_t category = 0; category < kCategoryCount; ++category) {
    FeatureArea area;
    if (!GetCategoryBuffer(devmode, devmodeSize, category, area)) continue;
    const HRESULT hr = m_impl->stores[category]->SetValue(area.data ? &area : nullptr, feature, text.c_str());
    if (SUCCEEDED(hr)) return hr;
  }
  return E_FAIL;
}

HRESULT CPrinterDriverSettings::GetBinaryValue(const char* feature, BYTE* buffer, DWORD* size) {
  if (!feature || !size) return E_FAIL;
  const HashedName name(feature);
  const char* text = nullptr;
  if (FAILED(GetValueText(nullptr, 0, name, &text))) return E_FAIL;
  auto kept = m_impl->decoded.find(name);
  if (kept == m_impl->decoded.end() || kept->second.text != text) {
    // Kept in full whatever the caller's buffer; a text of no bytes or
    // none that decode is answered as it stands.
    DWORD needed = 0;
    if (HexToBytes(text, nullptr, needed) != E_OUTOFMEMORY) return HexToBytes(text, buffer, *size);
    std::vector<BYTE> bytes(needed);
    if (HexToBytes(text, bytes.data(), needed) != S_OK) return HexToBytes(text, buffer, *size);
    if (kept == m_impl->decoded.end())
      kept = m_impl->decoded.emplace(std::string(name.text), Impl::DecodedBytes{}).first;
    kept->second.text = text;
    kept->second.bytes = std::move(bytes);
  }
  const std::vector<BYTE>& bytes = kept->second.bytes;
  if (bytes.size() > *size) {
    *size = static_cast<DWORD>(bytes.size());
    return E_OUTOFMEMORY;
  }
  if (buffer == nullptr) return E_POINTER;
  std::memcpy(buffer, bytes.data(), bytes.size());
  return S_OK;
}

HRESULT CPrinterDriverSettings::SetBinaryValue(const char* feature, const BYTE* bytes, DWORD length) {
  if (!feature || (!bytes && length != 0)) return E_FAIL;
  return SetValue(nullptr, 0, feature, BytesToHex(bytes, length));
}

int32_t CPrinterDriverSettings::GetFeatureState(int32_t category, const char* feature) {
  if (category < 0 || category >= kCategoryCount || !feature) return kValueNotLoaded;
  return m_impl->stores[category]->GetFeatureState(feature);
}

bool CPrinterDriverSettings::Save(HANDLE printer, SettingsOccasion occasion) {
  m_impl->HandOverNames(false);
  // The printer's data goes first: it is what a handle without the right to
  // administer the printer may not write. When it fails, the other stores
  // are left as they were, so that a refused save leaves no half of the
  // settings stored (the per-user half of the device options, say).
  for (const bool printerData : {true, false}) {
    for (int32_t category = 0; category < kCategoryCount; ++category) {
      const int32_t code = SaveStorageCode(occasion, category);
      if ((code == kStoragePrinterData) != printerData) continue;
      CPreservation& store = *m_impl->stores[category];
      if (category >= kCategoryDeviceOptions) store.SetOccasion(occasion);
      store.SaveAll(printer, code);
      if (printerData && !store.SaveFailure().empty()) return false;
    }
  }
  return SaveFailure().empty();
}

std::string CPrinterDriverSettings::SaveFailure() const {
  for (int32_t category = 0; category < kCategoryCount; ++category) {
    const CPreservation& store = *m_impl->stores[category];
    if (!store.SaveFailure().empty()) return WideToUtf8(store.SaveFailure()) + " in the " + store.SaveFailurePlace();
  }
  return std::string();
}

bool CPrinterDriverSettings::Load(HANDLE printer, SettingsOccasion occasion) {
  m_impl->HandOverNames(true);
  for (int32_t category = 0; category < kCategoryCount; ++category) {
    CPreservation& store = *m_impl->stores[category];
    if (category >= kCategoryDeviceOptions) store.SetOccasion(occasion);
    store.LoadAll(printer, LoadStorageCode(occasion, category), occasion);
  }
  return true;
}

}  // namespace Qvpf
