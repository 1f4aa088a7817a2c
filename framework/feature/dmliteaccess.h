// Single feature values read and written where no device-model manager
// exists or is wanted: the devmode handler of both plug-ins (merge,
// conversion, defaults), the document events at print time and the
// rendering plug-in. The accessor works from the context its user hands
// over (printer, compiled description, public DEVMODE, the plug-in's
// private devmode section, optionally the core helper) and a small layout
// of its own: the features the description keeps in the private devmode
// ("OEMDM_MUST"), in printer data ("PRINTERDATA") and in the public DEVMODE
// ("PUBDM").
//
// The devmode and printer-data layouts are the settings storage's: read
// from its layout caches in printer data when they belong to the
// description (and pass the cache checks of the storage-layout engine),
// otherwise computed by the same layout routine, so that every value sits
// at the offset the settings storage uses.
//
// Values are looked up in this order: the customization (a locked feature
// of a customized driver answers its customized default), the private
// devmode's feature area (numbers mapped to option names through the
// options' "*Value:"), printer data under "DriverSettings", the public
// DEVMODE (through a temporary public-devmode model), and last the core
// driver through its helper and the description's keyword maps.
//
// Outside input is checked: a devmode record is read or written only when
// it lies inside the feature area of the section given (whose own header
// must carry the plug-ins' signature and a size that covers the header),
// a number that does not fit its field is refused, and an answer of the
// core that no option maps to is a failure.
//
// An accessor lives for one operation of its user; it owns only its lists.
// The description, the DEVMODEs, the printer handle and the core helper
// belong to the caller and must outlive it. No locks.
//
// Printer data is read on every call unless the owner asks the accessor to
// keep what it read (KeepPrinterDataValues): the devmode handler does, so
// that the rules it runs after every merge do not read the registry each
// time. A kept value answers for the time given and is then read again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/description/devicedescription.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"
#include "platform/wingdi.h"

namespace Qvpf {

// One feature of the accessor's layout.
struct LiteLayoutRecord {
  std::string order;   // "*DMOrder:" value; empty when none or read from a cache
  std::string name;    // the feature name (value of its "*Feature:" node)
  NodeHandle node;     // the "*Feature:" node
  DWORD size = 0;      // bytes the value takes in its store
  DWORD offset = 0;    // position in the private devmode's feature area (devmode list only)
};

// The printer-data sub-key of the values of "PRINTERDATA" features.
inline constexpr WCHAR kDriverSettingsKey[] = WSTR("DriverSettings");

class CDMLiteAccess {
 public:
  // Keeps the context; the lists stay empty until LoadLayout.
  // `privateDevmode` points at the start of the section (its 28-byte
  // header). `privateDevmodeSize`, when not 0, is the number of bytes the
  // caller knows to be there; the section's own size field must not claim
  // more.
  CDMLiteAccess(HANDLE printer, CDeviceDescription_PlugIn* description, DEVMODEW* publicDevmode,
                BYTE* privateDevmode, IPrintCoreHelper* coreHelper, DWORD privateDevmodeSize = 0);
  CDMLiteAccess(const CDMLiteAccess&) = delete;
  CDMLiteAccess& operator=(const CDMLiteAccess&) = delete;
  virtual ~CDMLiteAccess();

  // Builds the three lists; true (a missing or stale cache is not an
  // error, a description that cannot be walked leaves lists empty).
  virtual bool LoadLayout();
  // The value as a number: a locked feature's customized default, else the
  // public DEVMODE's answer, each read as a leading decimal integer.
  virtual HRESULT GetOption(std::string_view feature, int32_t& value);
  // The option text from the first source that knows the feature.
  virtual HRESULT GetOptionMapped(std::string_view feature, std::string& option);
  // Through SetOption with the decimal text; when that fails, into the
  // private devmode's feature area. 1 when the lock refuses.
  virtual HRESULT SetOptionInt(std::string_view feature, int32_t value);
  // Into the public DEVMODE, else through the core helper. 1 when refused.
  // Never writes the private devmode or printer data.
  virtual HRESULT SetOption(std::string_view feature, const std::string& option);
  virtual HRESULT GetOptionNames(const std::string& feature, std::vector<std::string>& options);
  // GetFeatureKeywordValues, with "*DefaultOption:" answered by
  // "*CustomizedDefault:" first on a customized driver.
  virtual HRESULT GetFeatureKeywordList(const std::string& feature, const std::string& keyword,
                                        std::vector<std::string>& values);
  // "*GPDKeywordMap:", "*DdmMap:", "*PPDKeywordMap:" of an option.
  virtual HRESULT GetOptionKeywordList(const std::string& feature, const std::string& option,
                                       const std::string& keyword, std::vector<std::string>& values);
  // The value of the keyword's first top-level entry.
  virtual HRESULT GetGlobalAttributeString(const std::string& keyword, std::string& value);
  virtual DEVMODEW* GetPublicDevmode();
  // Points the accessor at other devmodes (and core helper) of the same
  // printer and description; the lists stay as loaded.
  void SetDevmodes(DEVMODEW* publicDevmode, BYTE* privateDevmode, DWORD privateDevmodeSize,
                   IPrintCoreHelper* coreHelper);
  // Keeps each printer-data value read (or the "*DefaultOption:" answered
  // when printer data holds none) for `milliseconds`: later reads of the
  // feature within that time answer what was read, without the registry.
  // 0, the default, reads printer data on every call. Changing it forgets
  // what was kept.
  void KeepPrinterDataValues(DWORD milliseconds);
  // Forgets the kept values: the next read of each goes to printer data.
  void ForgetPrinterDataValues();
  // When the first of the kept values is due to be read again: `now` plus
  // the freshness when none is kept.
  ULONGLONG KeptPrinterDataDue(ULONGLONG now) const;

  // A non-empty "*PDCTID:" or "*CustomizedDriver: True"; computed once.
  virtual bool IsCustomizedDriver();
  // "*DefaultOption:", "*CustomizeFlag:", "*GPDKeywordMap:",
  // "*PPDKeywordMap:", "*CustomizedDefault:" of a feature, at most one
  // text appended.
  virtual HRESULT GetFeatureKeywordValues(const std::string& feature, const std::string& keyword,
                                          std::vector<std::string>& values);

  // The lists, for inspection.
  const std::vector<LiteLayoutRecord>& DevmodeList() const { return m_devmodeList; }
  const std::vector<LiteLayoutRecord>& PrinterDataList() const { return m_printerDataList; }
  const std::vector<LiteLayoutRecord>& PublicList() const { return m_publicList; }
  // Whether the devmode and printer-data lists came from the caches.
  bool DevmodeListFromCache() const { return m_devmodeFromCache; }
  bool PrinterDataListFromCache() const { return m_printerDataFromCache; }

 private:
  bool ReadLayoutCache(const WCHAR* valueName, std::vector<LiteLayoutRecord>& list);
  void FillFromLayout(int32_t category, std::vector<LiteLayoutRecord>& list);
  const LiteLayoutRecord* FindRecord(const std::vector<LiteLayoutRecord>& list, std::string_view name) const;
  // The records of the three lists sorted by name (the first of equal names
  // first), made at the end of LoadLayout: every rule of a merge looks its
  // features up, and a walk of the lists was most of a later merge's time.
  void IndexLists();
  // The options of a devmode record with their "*Value:" numbers, in
  // description order up to the first option whose node or value cannot be
  // read; read from the description once per layout (it does not change).
  struct OptionValue {
    int32_t value = 0;
    std::string option;
  };
  struct RecordOptions {
    bool read = false;
    bool listed = false;  // the feature has an option list
    std::vector<OptionValue> options;
  };
  const RecordOptions& OptionsOf(const LiteLayoutRecord& record);
  bool FindFeatureNode(std::string_view feature, NodeHandle& node);
  // The bytes of the private devmode's feature area that may be read and
  // written; false when there is no usable section.
  bool FeatureArea(BYTE*& area, DWORD& size) const;
  // The record's bytes inside the feature area, or null.
  BYTE* RecordBytes(const LiteLayoutRecord& record) const;
  // Whether the feature is locked; its customized default in `option`, and
  // in `haveDefault` whether that default could be read.
  bool GetLockedDefault(const std::string& feature, std::string& option, bool& haveDefault);
  bool IsChangeAllowed(std::string_view feature, const std::string& option);
  // The printer-data value, kept or read (ReadPrinterDataValue).
  HRESULT ReadPrinterDataOption(std::string_view feature, std::string& option);
  HRESULT ReadPrinterDataValue(std::string_view feature, std::string& option);
  HRESULT GetPublicOption(std::string_view feature, std::string& option);
  HRESULT GetOptionFromCore(std::string_view feature, std::string& option);
  HRESULT SetOptionToCore(const std::string& feature, const std::string& option);
  HRESULT GetCoreFeatureKeyword(const std::string& feature, std::string& keyword);
  HRESULT GetCoreOptionKeyword(const std::string& feature, const std::string& option, std::string& keyword);
  HRESULT GetPaperSizeOptionNames(std::vector<std::string>& options);
  HRESULT GetKeywordValue(const NodeHandle* node, const std::string& keyword, std::string& value);
  const char* KeywordMapName() const;
  DWORD PublicDevmodeSize() const;

  HANDLE m_printer;
  CDeviceDescription_PlugIn* m_description;
  DEVMODEW* m_publicDevmode;
  BYTE* m_privateDevmode;
  DWORD m_privateDevmodeSize;
  IPrintCoreHelper* m_coreHelper;
  std::vector<LiteLayoutRecord> m_devmodeList;
  std::vector<LiteLayoutRecord> m_printerDataList;
  std::vector<LiteLayoutRecord> m_publicList;
  // Positions of each list's records sorted by name (IndexLists).
  std::vector<uint32_t> m_devmodeByName;
  std::vector<uint32_t> m_printerDataByName;
  std::vector<uint32_t> m_publicByName;
  // One entry per devmode record, filled on first use (OptionsOf).
  std::vector<RecordOptions> m_devmodeOptions;
  bool m_devmodeFromCache = false;
  bool m_printerDataFromCache = false;
  bool m_customized = false;
  bool m_customizedKnown = false;

  // A printer-data value kept, with the answer it gave and when it was read
  // (GetTickCount64).
  struct KeptPrinterDataValue {
    std::string feature;
    std::string option;
    HRESULT result = E_FAIL;
    ULONGLONG readAt = 0;
  };
  std::vector<KeptPrinterDataValue> m_keptPrinterData;
  DWORD m_printerDataFreshness = 0;
};

// Leading decimal integer of a text: blanks, an optional sign, digits up to
// the first other character; 0 without digits. Saturates at the 32-bit
// limits.
int32_t ReadLeadingInteger(const std::string& text);

}  // namespace Qvpf
