// The storage-layout engine and store base: one CPreservation per storage
// category computes (or reads from its printer-data cache) the category's
// layout, owns one typed value view per feature, answers value requests on
// its area and loads and saves the values in the places its storage code
// selects. The stores of the nine categories derive from it
// (preservationstores.h).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/description/devicedescription.h"
#include "framework/storage/featureondevmode.h"
#include "framework/storage/preservation_layout.h"
#include "framework/storage/storagetypes.h"
#include "framework/util/featuresetepoch.h"
#include "framework/util/namehash.h"
#include "platform/win32.h"

namespace Qvpf {

class CPreservation {
 public:
  // Initial area size, before the first layout.
  static constexpr DWORD kInitialAreaSize = 65536;

  CPreservation();
  CPreservation(const CPreservation&) = delete;
  CPreservation& operator=(const CPreservation&) = delete;

  // The virtual operations keep this order.
  virtual ~CPreservation();
  virtual void SetPrinter(HANDLE printer);
  // Computes or reads the category's layout and creates the feature
  // objects. With `write` a computed layout is written as the category's
  // cache (the settings manager); without it a valid cache is read but
  // never written (the devmode handler's own devmode store). A cache whose
  // records do not fit the description or their area is ignored and the
  // layout computed again.
  virtual bool InitializeLayout(CDeviceDescription_PlugIn* description, HANDLE printer, const char* dataType,
                                const char* featureType, const char* featureProperty, bool write);
  virtual void CreateFeatureObjects(const FeatureLayoutRecord* records, size_t count);
  virtual bool SelectFeatures(CDeviceDescription_PlugIn* description, const char* dataType, const char* featureType,
                              const char* featureProperty, std::vector<NodeHandle>& nodes);
  virtual bool FillLayoutRecord(const NodeHandle& featureNode, FeatureLayoutRecord& record);
  virtual bool ReadDataType(const NodeHandle& featureNode, FeatureLayoutRecord& record);
  virtual bool ReadInputType(const NodeHandle& featureNode, FeatureLayoutRecord& record);
  virtual bool ReadSecurity(const NodeHandle& featureNode, FeatureLayoutRecord& record);
  virtual bool ReadDefaultOption(const NodeHandle& featureNode, FeatureLayoutRecord& record);
  virtual bool ReadDMOrder(const NodeHandle& featureNode, FeatureLayoutRecord& record);
  virtual const WCHAR* GetLayoutCacheName(const char* dataType, const char* featureType,
                                             const char* featureProperty);
  // The shared layout routine (ComputeFeatureLayout) from the current area
  // size.
  virtual bool BuildLayout(CDeviceDescription_PlugIn* description, const char* dataType, const char* featureType,
                           const char* featureProperty, std::vector<FeatureLayoutRecord>& records);
  // A different code, or code 2 again, invalidates every value first.
  virtual void SetStorageCode(int32_t code);
  // Forgets the description (the result: whether one was set) and deletes
  // every feature object.
  virtual bool ClearLayout();
  // Counts the changes of the store's feature set (CreateFeatureObjects
  // adding one, ClearLayout): whoever remembers which features the store
  // has checks it against this.
  uint64_t LayoutGeneration() const { return m_layoutGeneration; }
  virtual DWORD GetAreaSize();
  // False for a null buffer or a size below the area size; otherwise the
  // buffer becomes the own area (not owned).
  virtual bool SetAreaBuffer(BYTE* buffer, DWORD size);
  // `area` null: the own area. E_FAIL for an unknown name or a value the
  // feature refuses; on success the state becomes 2 (modified).
  virtual HRESULT SetValue(const FeatureArea* area, const char* name, const char* text);
  // Loads a not-loaded value first (current storage code), then reads it.
  // The text stays valid as long as the feature object.
  virtual HRESULT GetValue(const FeatureArea* area, const char* name, const char** text);
  // GetValue of the store's own feature object `feature` (FindFeature of
  // `name`, already looked up).
  HRESULT GetValueOf(const FeatureArea* area, CFeatureOnDevmode* feature, const char* name, const char** text);
  // Writes every value; a write that fails does not stop the others, and
  // the first one is kept for SaveFailure.
  virtual void SaveAll(HANDLE printer, int32_t code);
  virtual void LoadAll(HANDLE printer, int32_t code, SettingsOccasion occasion);
  virtual void SetOccasion(SettingsOccasion occasion);
  virtual SettingsOccasion GetOccasion();
  // kValueNotLoaded for an unknown name.
  virtual int32_t GetFeatureState(const char* name);
  virtual int32_t GetLoadMark();
  virtual bool GetDataTypeInfo(const NodeHandle& featureNode, std::string& typeName, DWORD& count);
  virtual const char* GetAttribute(const NodeHandle& featureNode, const char* keyword);
  virtual HRESULT WriteFeatureValue(const FeatureArea* area, CFeatureOnDevmode* feature, const char* text);
  virtual void InvalidateAll();
  // Per store: the write and read of one value for a storage code; the base
  // answers false.
  virtual bool WriteStoredValue(int32_t code, const WString& name, const WString& text);
  virtual bool ReadStoredValue(int32_t code, const WString& name, WString& text);
  // Read helpers (sub-key or INI section, name, value).
  virtual bool ReadDocPropValue(const WString& section, const WString& name, WString& value);
  virtual bool ReadIniValue(const WString& section, const WString& name, WString& value);
  virtual bool ReadUserValueOrPrinterData(const WString& subKey, const WString& name,
                                          WString& value);
  virtual bool ReadUserValueOrDefault(const WString& subKey, const WString& name,
                                      WString& value);
  virtual bool ReadPrinterDataValue(const WString& subKey, const WString& name, WString& value);
  // The feature's default text; the load mark becomes 0.
  virtual bool ReadDefaultValue(const WString& name, WString& value);
  // A slot kept for the order of the operations; answers false.
  virtual bool ReservedFalse();
  // Write helpers (sub-key or INI section, name, value).
  virtual bool WriteIniValue(const WString& section, const WString& name, const WString& value);
  virtual bool WriteUserValue(const WString& subKey, const WString& name, const WString& value);
  virtual bool WritePrinterDataValue(const WString& subKey, const WString& name,
                                     const WString& value);
  // Nothing here; the devmode store sorts.
  virtual void SortLayout(std::vector<FeatureLayoutRecord>& records);
  virtual void AssignOffsets(DWORD& areaSize, std::vector<FeatureLayoutRecord>& records);
  virtual bool LoadStoredValue(int32_t code, const char* name, CFeatureOnDevmode* feature);

  // The names that steer the stores ("SettingName", "DocPropFileName",
  // "PrinterPreference"). Storing replaces an existing entry.
  void StoreCachedString(const WString& name, const WString& value);
  bool ReadCachedString(const WString& name, WString& value) const;

  int32_t GetStorageCode() const { return m_storageCode; }
  HANDLE GetPrinter() const { return m_printer; }
  CDeviceDescription_PlugIn* GetDescription() const { return m_description; }
  // The feature of a name, null when the store has none.
  CFeatureOnDevmode* FindFeature(const char* name) const;
  const std::map<std::string, std::unique_ptr<CFeatureOnDevmode>, std::less<>>& Features() const { return m_features; }
  // The layout records in area order, as computed or read, and whether they
  // came from the printer-data cache.
  const std::vector<FeatureLayoutRecord>& LayoutRecords() const { return m_records; }
  bool LayoutFromCache() const { return m_layoutFromCache; }
  // The own area (null data until SetAreaBuffer).
  const FeatureArea& OwnArea() const { return m_area; }
  // The name of the first value whose write failed during the last SaveAll
  // and where it went ("printer data", "per-user key", ...); empty when
  // every write went through.
  const WString& SaveFailure() const { return m_saveFailure; }
  const char* SaveFailurePlace() const { return m_saveFailurePlace; }

 protected:
  // The area to use: `area` when given, else the own one; null when neither
  // has bytes.
  const FeatureArea* AreaOf(const FeatureArea* area) const;
  // The INI file path from "DocPropFileName", when it is one the store may
  // use (see IsAcceptedDocPropPath); empty otherwise.
  WString DocPropFilePath() const;
  // Whether a value travels in its stored (scrambled, Base64) form: the
  // feature is marked "Encrypt", or its name is one the store always keeps
  // encoded (the account passwords of the PRINTERDATA store).
  bool IsStoredEncoded(const std::string& name, CFeatureOnDevmode* feature) const;
  // Keeps the first failed write of a save (see SaveFailure).
  void NoteFailedWrite(const WString& name, const char* place);

  int32_t m_storageCode = kStorageNowhere;
  // Found by the caller's name as it stands (every option read looks a
  // feature up; a key made for each look-up was most of its cost). Changed
  // only by CreateFeatureObjects and ClearLayout, which keep m_featureIndex
  // beside it: a read asks each category's store in turn, so most look-ups
  // miss, and a hashed miss costs less than the map's string compares.
  std::map<std::string, std::unique_ptr<CFeatureOnDevmode>, std::less<>> m_features;
  std::unordered_map<std::string_view, CFeatureOnDevmode*, NameHash, std::equal_to<>> m_featureIndex;
  uint64_t m_layoutGeneration = 0;
  HANDLE m_printer = nullptr;
  CDeviceDescription_PlugIn* m_description = nullptr;
  int32_t m_loadMark = kValueNotLoaded;
  // Set by ReadDefaultValue: the value being loaded is its default.
  bool m_defaultRead = false;
  DWORD m_areaSize = kInitialAreaSize;
  FeatureArea m_area;
  std::map<WString, WString> m_stringCache;
  SettingsOccasion m_occasion = kOccasionNone;
  std::vector<FeatureLayoutRecord> m_records;
  bool m_layoutFromCache = false;
  std::set<std::string> m_alwaysEncoded;
  // The wide name and text of the last load, kept so that the loads a read
  // makes (devmode values are "loaded" from nowhere on every read) reuse
  // their buffers instead of allocating.
  WString m_loadName;
  WString m_loadText;
  WString m_saveFailure;
  const char* m_saveFailurePlace = "";
};

// True when `path` names a file directly in the process's temporary folder
// (GetTempPathW; folders compared without regard to case, either slash), with
// a file name that is not empty and holds no ".." and no ':'. The
// document-properties file named by a devmode's "DocPropFileName" is used
// only then; any other path counts as no file.
bool IsAcceptedDocPropPath(const WString& path);
// The place a failed save names for a value that went to the
// document-properties file while "DocPropFileName" named none it may use.
extern const char kNoDocPropFile[];

}  // namespace Qvpf
