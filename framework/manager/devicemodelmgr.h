// The device-model manager. It owns the three device models (in its model
// container) and one feature object per feature it answers for, and routes
// every request: to the feature object of that name, or, for a setting of
// the PostScript core that no feature object wraps ("%" names, "RESDLL" and
// core features that a description feature maps), straight to the core
// model. The attribute and font questions fall back to the core model
// without conditions.
//
// Set-up: construct, hand over the core helper, the public DEVMODE, the
// printer handle, the private devmode and the description (slots 1 to 5 and
// 48, any order), then Initialize. The first successful Initialize builds
// the models and the features; every later one rebinds the models to what
// was handed over since and keeps every feature object.
//
// The manager takes no locks: one thread at a time uses it.
//
// Operations 64 to 93 follow those of IDeviceModelMgr in their fixed order;
// the settings-interface manager and the rendering plug-in's manager derive
// from this class and override some of them.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/model/devicemodelcontainer.h"
#include "framework/util/namehash.h"
#include "platform/wingdi.h"

namespace Qvpf {

class CFeature;
class CFinalSolutionsInfo;
class ICstHandler;
struct DevmodeEmulationHolder;

// Process-wide: 1 while the process serves the PostScript core, 0 for the
// Unidrv core (and before any core was published). It is the core kind of
// the settings storage (GetCoreDriverKind), read as a flag, so the two can
// never disagree.
int32_t CoreIsPostScript();
void SetCoreIsPostScript(int32_t isPostScript);

// Hash of the feature map (nearly every option read looks a feature up
// here): a request with a narrow pointer builds no string.
using FeatureNameHash = NameHash;
using FeatureMap = std::unordered_map<std::string, std::unique_ptr<CFeature>, FeatureNameHash, std::equal_to<>>;

class CDeviceModelMgr : public IDeviceModelMgr {
 public:
  CDeviceModelMgr();
  // 0: features first (they point to the models), then the constraint
  // handler, the security-marking object and the devmode-emulation rules,
  // the name vectors, last the models.
  ~CDeviceModelMgr() override;

  // 1-63: IDeviceModelMgr.
  void SetCoreHelperPS(IPrintCoreHelperPS* helper) override;
  void SetCoreHelperUni(IPrintCoreHelperUni* helper) override;
  void SetDeviceDescription(CDeviceDescription_PlugIn* description) override;
  void SetPublicDevmode(DEVMODEW* devmode) override;
  void SetPrivateDevmode(PrivateDevmode* privateDevmode) override;
  HRESULT Initialize(bool forUserInterface) override;
  HRESULT GetValue(const std::string& feature, BYTE* buffer, DWORD* size) override;
  HRESULT GetOptionWide(const std::string& feature, WString& option) override;
  HRESULT GetOptionInt(const std::string& feature, int32_t& value) override;
  HRESULT GetOptionString(const std::string& feature, std::string& option) override;
  HRESULT GetOption(const char* feature, const char** option) override;
  HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                               const char** option) override;
  HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                              const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                              DWORD* result) override;
  HRESULT SetValue(const std::string& feature, const BYTE* data, DWORD size) override;
  HRESULT SetOptionWide(const std::string& feature, const WString& option) override;
  HRESULT SetOptionInt(const std::string& feature, int32_t value) override;
  HRESULT SetOptionString(const std::string& feature, const std::string& option) override;
  HRESULT SetOptionPair(const PRINT_FEATURE_OPTION& pair, DWORD* result) override;
  HRESULT SetOption(const char* feature, const char* option, DWORD* result) override;
  HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                             const char* option) override;
  HRESULT GetFeatureNames(std::vector<std::string>& names) override;
  HRESULT GetFeatureNameList(std::list<std::string>& names) override;
  HRESULT GetFeatureArray(const char*** names, DWORD* count) override;
  // Whether GetFeatureArray's array lists the name: what a search of the
  // array answers, through a set of its texts made at the first question
  // once the array is complete.
  bool ListsFeatureName(std::string_view name);
  HRESULT GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD filter) override;
  HRESULT GetOptionNameList(const std::string& feature, std::list<std::string>& names, DWORD filter) override;
  HRESULT GetOptionArray(const char* feature, const char*** options, DWORD* count, DWORD filter) override;
  HRESULT GetGlobalAttributeString(const std::string& keyword, std::string& value) override;
  HRESULT GetGlobalAttribute(const char* keyword, DWORD* type, const BYTE** data, DWORD* size) override;
  HRESULT GetGlobalAttributeList(const char* keyword, CDDAttribute* list) override;
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override;
  HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                              DWORD* size) override;
  HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& keyword,
                                 std::vector<std::string>& values) override;
  HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                             const BYTE** data, DWORD* size) override;
  int32_t GetFeaturePropertyKindString(const std::string& feature) override;
  int32_t GetFeaturePropertyKind(const char* feature) override;
  int32_t GetFeatureInputTypeString(const std::string& feature) override;
  int32_t GetFeatureInputType(const char* feature) override;
  int32_t GetOptionIndexString(const std::string& feature, const std::string& option) override;
  int32_t GetOptionIndex(const char* feature, const char* option) override;
  bool GetFeatureDisplayNameString(const std::string& feature, WString& name) override;
  HRESULT GetFeatureDisplayName(const char* feature, const WCHAR** name) override;
  bool GetOptionDisplayNameString(const std::string& feature, const std::string& option,
                                  WString& name) override;
  HRESULT GetOptionDisplayName(const char* feature, const char* option, const WCHAR** name) override;
  std::unique_ptr<SettingsMap> CreateSettingsMap() override;
  void ApplySettingsMap(const SettingsMap& settings) override;
  bool SaveSettings(HANDLE printer, SettingsOccasion occasion) override;
  void LoadSettings(HANDLE printer, SettingsOccasion occasion, bool markLoaded) override;
  void SetPrinterHandle(HANDLE printer) override;
  HANDLE GetPrinterHandle() override;
  CDeviceDescription_PlugIn* GetDeviceDescription() override;
  bool IsSettingsLoaded() override;
  HRESULT GetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR** deviceFont) override;
  HRESULT SetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR* deviceFont) override;
  DEVMODEW* GetPublicDevmode() override;
  HRESULT GetDeviceFontNames(std::vector<std::string>& names) override;
  HRESULT GetDeviceFontSubstitutes(const std::string& font, std::vector<WString>& faces) override;
  HRESULT GetDeviceFontAttributeList(const std::string& font, const std::string& attribute,
                                     std::vector<std::string>& values) override;
  HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, const BYTE** data,
                                 DWORD* size) override;
  SettingsOccasion GetSettingsOccasion() override;
  bool IsInitializedForUI() override;
  bool IsDevmodeEmulationOn() override;
  CVsbInfo* GetVsbInfo() override;
  bool IsCustomizedDriver() override;

  // 64-75: the settings interface for applications, by numeric identifier.
  // This class serves no identifier: the value operations answer E_FAIL,
  // GetDdmIds leaves the list unchanged, GetDdmValueSize answers 0 (kind
  // untouched), EnumDdmValues empties the list and answers false.
  virtual HRESULT SetDdmInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value);
  virtual HRESULT GetDdmInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value);
  virtual HRESULT SetDdmTextA(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const char* text, DWORD length);
  virtual HRESULT GetDdmTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WCHAR** text);
  virtual HRESULT GetDdmTextA(DEVMODEW* devmode, DWORD devmodeSize, WORD id, char* buffer, DWORD* length);
  virtual HRESULT SetDdmLogfontW(WORD id, const LOGFONTW& font);
  virtual HRESULT SetDdmLogfontA(WORD id, const LOGFONTA& font);
  virtual HRESULT GetDdmLogfontW(WORD id, LOGFONTW* font);
  virtual HRESULT GetDdmLogfontA(WORD id, LOGFONTA* font);
  virtual void GetDdmIds(std::vector<uint16_t>& ids);
  virtual int32_t GetDdmValueSize(WORD id, int32_t* kind);
  virtual bool EnumDdmValues(WORD id, std::vector<int32_t>& values);

  // 76-84: print-time constraints, public paper size, occasion.
  virtual bool RunPrintTimeConstraints();
  virtual bool RefreshConstraints();
  virtual bool IsFeatureEnabled(const std::string& feature);
  virtual void SetPublicPaperSize(int16_t paperSize, int32_t paperSizeSet);
  virtual void GetPublicPaperSize(int16_t* paperSize, int32_t* paperSizeSet);
  virtual int32_t PrePrintTimeCheck();
  virtual bool CollectPrintingStartSolutions(CFinalSolutionsInfo& solutions);
  virtual bool ApplyFinalSolutions(CFinalSolutionsInfo& solutions);
  virtual void SetSettingsOccasion(SettingsOccasion occasion);
  // 85: a text beginning with "@" replaced by the first result of that
  // description macro; false when the macro cannot be evaluated.
  virtual bool ExpandMacroValue(std::string& text);
  // 86: a plain feature object for every public-devmode feature not yet in
  // the map.
  virtual void AddPublicModelFeatures();
  // 87-93: defaults and customization.
  virtual void ResetListedFeatures(SettingsOccasion occasion);
  virtual void ResetToDefaults(SettingsOccasion occasion);
  virtual void ResetPlugInFeatures();
  virtual bool IsFeatureCustomizable(const std::string& feature);
  virtual bool IsPlugInFeature(const std::string& name);
  virtual void SetDefaultOption(const std::string& feature);
  virtual bool GetFeatureCategory(int32_t* category, const std::string& feature);

  // Why the settings storage refuses `option` for the feature whatever the
  // other settings (StoredValueRefusal, and a margins entry's paper that it
  // cannot keep), in the user's words, for callers
  // that check a value before they set it; empty when no rule refuses it.
  std::string GetOptionRefusal(const std::string& feature, const std::string& option);

  // The feature object of a name, or null.
  CFeature* FindFeature(const char* feature) const;
  CFeature* FindFeature(std::string_view feature) const;
  // The name a print-time solution is set under (ApplyFinalSolutions): a
  // name with a feature object, "PaperSize", "PageSize", "Resolution" and a
  // name beginning with "%" stay as they are; any other name is a setting
  // of the core driver and gets "%" in front.
  std::string PrintTimeSettingName(const std::string& feature) const;

  // Read access for the derived managers, the host and tests.
  CDeviceModelContainer& Models() { return m_models; }
  const std::vector<std::string>& ListedFeatures() const { return m_listedFeatures; }
  int32_t CoreStartIndex() const { return m_coreStartIndex; }
  bool IsInitialized() const { return m_initialized != 0; }

 protected:
  // The feature set, built once by the first Initialize: false when model 0
  // or model 1 is missing or cannot list its features.
  bool CreateFeatures();
  bool CollectMappedCoreKeywords(CDeviceModel* plugInModel, std::vector<NodeHandle>& nodes,
                                 std::vector<const char*>& mappedCoreNames, const char** coreNames,
                                 DWORD coreCount);
  bool AppendCoreFeatureNames(const std::vector<const char*>& mappedCoreNames, const char** coreNames,
                              DWORD coreCount);
  bool CreatePlugInFeature(const std::vector<NodeHandle>& nodes);
  bool CreateCoreFeatureWrappers();
  // Stores the feature under its name unless the name is taken (the first
  // object of a name stays; a later one is deleted). False when not stored.
  bool InsertFeature(const char* name, std::unique_ptr<CFeature> feature);

 private:
  HRESULT RouteGetOption(const char* feature, const char** option);
  HRESULT RouteSetOption(const char* feature, const char* option, DWORD* result);

  SettingsOccasion m_settingsOccasion = kOccasionNone;
  HANDLE m_printer = nullptr;
  BYTE m_settingsLoaded = 0;
  DEVMODEW* m_publicDevmode = nullptr;
  IPrintCoreHelperPS* m_coreHelperPS = nullptr;
  IPrintCoreHelperUni* m_coreHelperUni = nullptr;
  CDeviceDescription_PlugIn* m_description = nullptr;
  PrivateDevmode* m_privateDevmode = nullptr;
  CDeviceModelContainer m_models;
  FeatureMap m_features;
  std::vector<std::string> m_listedFeatures;
  // Description features first, then the core's; the pointers point into
  // the description's texts and into m_coreFeatureNames.
  std::vector<const char*> m_featureNames;
  std::vector<std::string> m_coreFeatureNames;
  // The texts of m_featureNames, made from its first m_featureNameSetCount
  // entries (the array only grows while the features are made).
  std::unordered_set<std::string_view> m_featureNameSet;
  size_t m_featureNameSetCount = 0;
  int32_t m_coreStartIndex = 0;
  ICstHandler* m_cstHandler = nullptr;
  int16_t m_publicPaperSize = 0;
  int32_t m_publicPaperSizeSet = 0;
  CVsbInfo* m_vsbInfo = nullptr;
  DevmodeEmulationHolder* m_devmodeEmulation = nullptr;
  BYTE m_forUserInterface = 0;
  BYTE m_initialized = 0;
  BYTE m_customizedDriver = 0;
  // GetFeatureCategory's answers, each worked out from the description's
  // attributes under the "PDLKind" option they were asked with: a sheet's
  // refresh asks the category of every feature.
  struct KnownCategory {
    bool stored = false;
    int32_t category = 0;
  };
  KnownCategory WorkOutFeatureCategory(const std::string& feature, bool pdlRead, const std::string& pdl);
  const CDeviceDescription_PlugIn* m_categoriesOf = nullptr;
  bool m_categoriesPdlRead = false;
  std::string m_categoriesPdl;
  std::unordered_map<std::string, KnownCategory, FeatureNameHash, std::equal_to<>> m_categories;
  // Whether a feature's "*DataType:" makes its "DefaultOption" raw bytes
  // (listed as hex).
  bool DefaultIsByteArray(const std::string& feature);
};

}  // namespace Qvpf
