// The settings storage of the description's device model: one store per
// storage category, each given its layout and its area, every value request
// routed to the store that knows the feature, and whole settings sets loaded
// and saved by occasion.
#pragma once

#include <memory>
#include <string>

#include "framework/description/devicedescription.h"
#include "framework/storage/storagetypes.h"
#include "framework/util/namehash.h"
#include "platform/wingdi.h"
#include "platform/win32.h"

namespace Qvpf {

class CPreservation;
struct FeatureArea;

// A buffer that is either owned (allocated here, freed here) or borrowed
// (someone else's bytes, never freed here). Empty at construction.
class CPreservingMemory {
 public:
  CPreservingMemory() = default;
  CPreservingMemory(const CPreservingMemory&) = delete;
  CPreservingMemory& operator=(const CPreservingMemory&) = delete;
  // Frees the buffer when owned.
  virtual ~CPreservingMemory();
  // Frees the buffer when owned, then holds nothing.
  virtual void Release();

  // Releases, then holds a new zero-filled block of `size` bytes (nothing
  // for 0); false when memory runs out.
  bool Allocate(DWORD size);
  // Releases, then holds `data` (not owned).
  void Borrow(BYTE* data, DWORD size);

  BYTE* Data() const { return m_data; }
  DWORD Size() const { return m_size; }
  bool Owned() const { return m_owned != 0; }

 private:
  BYTE* m_data = nullptr;
  DWORD m_size = 0;
  uint8_t m_owned = 0;
};

// The storage code each category's store uses for an occasion (the column
// of categories 7 and 8 is one); kStorageNowhere outside 0..6 or 0..8.
int32_t SaveStorageCode(SettingsOccasion occasion, int32_t category);
int32_t LoadStorageCode(SettingsOccasion occasion, int32_t category);

class CPrinterDriverSettings {
 public:
  // With a description, the nine layouts are settled here (from the printer
  // data caches when they belong to the description); then the private
  // devmode section (or null) is attached.
  CPrinterDriverSettings(CDeviceDescription_PlugIn* description, HANDLE printer, BYTE* privateDevmode);
  CPrinterDriverSettings(const CPrinterDriverSettings&) = delete;
  CPrinterDriverSettings& operator=(const CPrinterDriverSettings&) = delete;
  virtual ~CPrinterDriverSettings();

  // The devmode store's area becomes the section's feature area (28 bytes
  // after its start); null attaches nothing.
  virtual void AttachPrivateDevmode(BYTE* privateDevmode);
  // A byte-string feature's stored hex text decoded into the buffer; a
  // buffer that is too small gets the needed size and E_OUTOFMEMORY.
  virtual HRESULT GetBinaryValue(const char* feature, BYTE* buffer, DWORD* size);
  // The feature's value as text, from the first store in category order
  // that answers; the devmode store reads inside `devmode` when one is given,
  // else the attached section. E_FAIL when no store knows the feature.
  virtual HRESULT GetValue(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature, std::string& text);
  // The same read without the copy: the store's own text (never null on
  // S_OK), valid until the next call on these settings. The name's text
  // ends with a NUL.
  HRESULT GetValueText(const DEVMODEW* devmode, DWORD devmodeSize, const HashedName& feature, const char** text);
  // Whether a store holds the feature: GetValue and SetValue fail for any
  // other name whatever the devmode, until a store's feature set changes
  // (FeatureSetEpoch).
  bool HoldsFeature(const char* feature);
  // Whether a store could answer GetValue and take SetValue for the feature
  // without a devmode given: the devmode store only while a section is
  // attached. Holds until a store's feature set changes or a section is
  // attached or taken back (both count in FeatureSetEpoch).
  bool AnswersBoundFeature(const char* feature);
  virtual HRESULT SetBinaryValue(const char* feature, const BYTE* bytes, DWORD length);
  // E_INVALIDARG, nothing written and a note in the log, for a text that a
  // rule of StoredValueRefusal refuses; else the first store in category
  // order that takes the feature (E_FAIL when none does).
  virtual HRESULT SetValue(DEVMODEW* devmode, DWORD devmodeSize, const char* feature, const std::string& text);
  // False when a store's write failed (the other values are written all
  // the same); SaveFailure then names the first such value.
  virtual bool Save(HANDLE printer, SettingsOccasion occasion);
  virtual bool Load(HANDLE printer, SettingsOccasion occasion);
  // The first value whose write failed in the last Save and where it went,
  // as "NAME in the printer data"; empty when every write went through.
  std::string SaveFailure() const;
  // kValueNotLoaded for a category above 8.
  virtual int32_t GetFeatureState(int32_t category, const char* feature);
  // The area a value request of `category` works on. True with an empty
  // area (the store's own) without a devmode or for categories 1 to 8. For
  // category 0 with a devmode: the feature area of the devmode's private
  // section, found by the current core's rule within `devmodeSize` bytes;
  // false when the section is missing or bad, or its size does not cover
  // the header and the whole area. Without a devmode, category 0 is false
  // while no usable private section is attached.
  virtual bool GetCategoryBuffer(const DEVMODEW* devmode, DWORD devmodeSize, int32_t category, FeatureArea& area);

  // The store of a category (0 to 8), null otherwise; owned here.
  CPreservation* GetStore(int32_t category) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace Qvpf
