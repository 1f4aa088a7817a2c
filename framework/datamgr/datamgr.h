// The data-manager facade of the user-interface plug-in. It keeps four
// pointers (device-model manager, constraint handler, layout handler,
// resource handler) and the core driver's user-interface helper, owns none
// of them, and forwards almost every call unchanged, reaching its targets
// through GetDeviceModelMgr, GetCstHandler, GetLayoutHandler and
// GetResourceHandler (so that a derived facade can substitute them). Its
// own logic:
// - "UsedPSMemory" set by option text is the PostScript core's printer
//   memory "%PSMemory", set through the core's user-interface helper;
// - the user's change of an option under the constraints (an action of the
//   evaluated kind, with or without messages);
// - "*Bitmap:" and "*Icon:" references split into name and resource, an
//   "@" macro resource resolved by the constraint handler.
//
// A target that was never set gives the operation's failure answer (E_FAIL,
// false, 0, null or an empty text) instead of a crash. The layout
// handler's exceptions for unknown node names reach the caller.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "platform/wstring.h"

namespace Qvpf {

class CDataMgr : public IDataMgr {
 public:
  CDataMgr() = default;
  // Frees nothing: the owner of the facade owns its targets.
  ~CDataMgr() override = default;

  void SetDeviceModelMgr(IDeviceModelMgr* manager) override;
  void SetLayoutHandler(ILayoutHandler* layout) override;
  void SetCstHandler(ICstHandler* handler) override;
  void SetResourceHandler(IResourceHandler* resources) override;
  void SetCoreHelperPS(IPrintCoreHelperPS* helper) override;
  void SetCoreUI(IPrintCoreUI2* coreUI, POEMUIOBJ coreUIObject) override;
  void SetCoreHelperUni(IPrintCoreHelperUni* helper) override;
  void SetDeviceDescription(CDeviceDescription_PlugIn* description) override;
  void SetPublicDevmode(DEVMODEW* devmode) override;
  void SetPrivateDevmode(PrivateDevmode* privateDevmode) override;

  HRESULT GetValue(const std::string& feature, BYTE* buffer, DWORD* size) override;
  HRESULT GetOptionWide(const std::string& feature, WString& option) override;
  HRESULT GetOptionInt(const std::string& feature, int32_t& value) override;
  HRESULT GetOptionString(const std::string& feature, std::string& option) override;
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

  bool ChangeOptionIntWithMessages(const std::string& feature, int32_t option, ICstHandler* handler,
                                   HWND owner) override;
  bool ChangeOptionByActionInt(const std::string& feature, int32_t option, ICstHandler* handler,
                               CCstMessageCreator* creator) override;
  bool ChangeOptionWithMessages(const std::string& feature, const std::string& option, ICstHandler* handler,
                                HWND owner) override;
  bool ChangeOptionByAction(const std::string& feature, const std::string& option, ICstHandler* handler,
                            CCstMessageCreator* creator) override;
  bool ResolveOptionChange(const std::string& feature, const std::string& option, ICstHandler* handler) override;

  HRESULT GetFeatureNames(std::vector<std::string>& names) override;
  HRESULT GetFeatureNameList(std::list<std::string>& names) override;
  HRESULT GetFeatureArray(const char*** names, DWORD* count) override;
  HRESULT GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD filter) override;
  HRESULT GetOptionNameList(const std::string& feature, std::list<std::string>& names, DWORD filter) override;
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

  bool GetResourceDll(std::list<WString>& names) override;
  bool QueryResourceOption(const std::string& kind, WString& name) override;
  bool EnumTopLevels(const std::string& hierarchy, std::list<std::string>& names) override;
  bool EnumTabs(const std::string& hierarchy, std::list<std::string>& names) override;
  bool EnumHierarchy(const std::string& name, std::list<std::string>& names, bool sort) override;
  bool EnumLayout(const std::string& name, std::list<std::string>& names, bool documentOrder) override;
  bool GetResource(const std::string& name, const std::string& attribute, WString& dll, UINT& id) override;
  bool GetFeature(const std::string& name, std::string& feature) override;
  bool GetFeatureList(const std::string& name, std::vector<std::string>& features) override;
  int32_t GetLayoutTypeID(const std::string& name) override;
  std::string GetLayoutAttrID(const std::string& keyword, const std::string& name) override;
  int32_t GetLayoutLevel(const std::string& name) override;

  bool CollectConstrainedFeatures(const void* reserved, int32_t reservedValue, CCstFeaturesInfo& features) override;
  bool CollectConstrainedOptions(const void* reserved, int32_t reservedValue, const std::string& feature,
                                 CCstOptionsInfo& options) override;
  bool EvaluateOption(const void* reserved, int32_t reservedValue, const std::string& feature,
                      const std::string& option, CWhyCstInfo& why) override;
  bool EvaluateOptionWithSwitches(const void* reserved, int32_t reservedValue, const std::string& feature,
                                  const std::string& option, CWhyCstInfo& why) override;
  bool ResolveChangeWithLayoutRules(const void* reserved, int32_t reservedValue, const std::string& feature,
                                    const std::string& option, CFinalSolutionsInfo& solutions) override;
  bool RefreshConstrainedFeatures() override;
  int32_t GetFeatureConstraintKind(const std::string& feature) override;
  bool EvaluateMacroTarget(const std::string& expression, const std::string& feature,
                           std::vector<std::string>& options) override;

  HMODULE FindResourceModule(const WString& dllList, DWORD id, LPCWSTR type) override;
  void SetResourceDirectory(const WString& directory) override;
  bool LoadDescriptionString(UINT id, WString& text) override;
  bool LoadDefaultString(CDeviceDescription_PlugIn* description, UINT id, WString& text) override;
  bool LoadResourceString(const WString& dllList, UINT id, WString& text) override;

  IDeviceModelMgr* GetDeviceModelMgr() override;
  ICstHandler* GetCstHandler() override;
  ILayoutHandler* GetLayoutHandler() override;
  IResourceHandler* GetResourceHandler() override;

  // 93: the feature's "*Bitmap:" as two texts, the text before and the text
  // after its first "=" (a resource beginning with "@" replaced by the
  // first option its macro yields); E_FAIL for fewer than two texts.
  virtual HRESULT GetFeatureBitmap(const std::string& feature, std::vector<std::string>& values);
  // 94: the same for an option's "*Bitmap:" or "*Icon:"; the option's value
  // must be exactly one text (a text without "=" gives itself twice).
  virtual HRESULT GetOptionBitmap(const std::string& feature, const std::string& option, const std::string& keyword,
                                  std::vector<std::string>& values);
  // 95: the core's "%PSMemory" set to the value through the core's
  // user-interface helper (SETOPTIONS_FLAG_KEEP_CONFLICT); E_FAIL without a
  // helper. The value ends at its first zero byte.
  virtual HRESULT SetPSMemory(const std::string& value, DWORD* result);

  // The request SetPSMemory hands the core: the multi-string "%PSMemory",
  // the value, an empty string; exactly 10 + length + 2 bytes, whatever the
  // value's length.
  static std::string BuildPSMemoryRequest(const std::string& value);

 private:
  IDeviceModelMgr* m_manager = nullptr;
  ICstHandler* m_cstHandler = nullptr;
  ILayoutHandler* m_layout = nullptr;
  IResourceHandler* m_resources = nullptr;
  IPrintCoreUI2* m_coreUI = nullptr;
  POEMUIOBJ m_coreUIObject = nullptr;
  // The strings LoadDescriptionString found, by id, and the handler and
  // description they came from: the pages ask the same few (the titles'
  // suffixes) once for each control. A string not found is asked again.
  std::unordered_map<UINT, WString> m_descriptionStrings;
  const void* m_stringsHandler = nullptr;
  const void* m_stringsDescription = nullptr;
};

}  // namespace Qvpf
