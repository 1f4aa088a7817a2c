// The data manager: the one object through which every page, dialog,
// control and feature adapter of the user interface reaches the device
// model, the layout of the property pages, the constraint handler and the
// resource DLLs. Almost every operation is forwarded unchanged to one of
// the four (see CDataMgr); the operations keep their fixed order, on which
// the user interface's callers rely.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "framework/manager/idevicemodelmgr.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"

namespace Qvpf {

class CCstMessageCreator;
class CDDAttribute;
class CFinalSolutionsInfo;
class CCstFeaturesInfo;
class CCstOptionsInfo;
class CWhyCstInfo;
class ICstHandler;
class ILayoutHandler;
class IResourceHandler;

class IDataMgr {
 public:
  IDataMgr() = default;
  IDataMgr(const IDataMgr&) = delete;
  IDataMgr& operator=(const IDataMgr&) = delete;

  // 0
  virtual ~IDataMgr() = default;

  // 1-4: the four targets, kept, not owned.
  virtual void SetDeviceModelMgr(IDeviceModelMgr* manager) = 0;
  virtual void SetLayoutHandler(ILayoutHandler* layout) = 0;
  virtual void SetCstHandler(ICstHandler* handler) = 0;
  virtual void SetResourceHandler(IResourceHandler* resources) = 0;
  // 5-10: what the manager is handed; 6 keeps the core driver's
  // user-interface helper and the object that identifies this plug-in's
  // calls to it.
  virtual void SetCoreHelperPS(IPrintCoreHelperPS* helper) = 0;
  virtual void SetCoreUI(IPrintCoreUI2* coreUI, POEMUIOBJ coreUIObject) = 0;
  virtual void SetCoreHelperUni(IPrintCoreHelperUni* helper) = 0;
  virtual void SetDeviceDescription(CDeviceDescription_PlugIn* description) = 0;
  virtual void SetPublicDevmode(DEVMODEW* devmode) = 0;
  virtual void SetPrivateDevmode(PrivateDevmode* privateDevmode) = 0;

  // 11-22: reads and writes of the manager; "UsedPSMemory" set by option
  // text goes to the core's printer-memory setting instead.
  virtual HRESULT GetValue(const std::string& feature, BYTE* buffer, DWORD* size) = 0;
  virtual HRESULT GetOptionWide(const std::string& feature, WString& option) = 0;
  virtual HRESULT GetOptionInt(const std::string& feature, int32_t& value) = 0;
  virtual HRESULT GetOptionString(const std::string& feature, std::string& option) = 0;
  virtual HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                       const char** option) = 0;
  virtual HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                      const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                      DWORD* result) = 0;
  virtual HRESULT SetValue(const std::string& feature, const BYTE* data, DWORD size) = 0;
  virtual HRESULT SetOptionWide(const std::string& feature, const WString& option) = 0;
  virtual HRESULT SetOptionInt(const std::string& feature, int32_t value) = 0;
  virtual HRESULT SetOptionString(const std::string& feature, const std::string& option) = 0;
  virtual HRESULT SetOptionPair(const PRINT_FEATURE_OPTION& pair, DWORD* result) = 0;
  virtual HRESULT SetOption(const char* feature, const char* option, DWORD* result) = 0;

  // 23-27: the user's change of one option under the constraints: with the
  // messages of the default creator (owned by the window), with a creator
  // of the caller's, or resolved and applied without any message. True
  // when the change was applied.
  virtual bool ChangeOptionIntWithMessages(const std::string& feature, int32_t option, ICstHandler* handler,
                                           HWND owner) = 0;
  virtual bool ChangeOptionByActionInt(const std::string& feature, int32_t option, ICstHandler* handler,
                                       CCstMessageCreator* creator) = 0;
  virtual bool ChangeOptionWithMessages(const std::string& feature, const std::string& option, ICstHandler* handler,
                                        HWND owner) = 0;
  virtual bool ChangeOptionByAction(const std::string& feature, const std::string& option, ICstHandler* handler,
                                    CCstMessageCreator* creator) = 0;
  virtual bool ResolveOptionChange(const std::string& feature, const std::string& option, ICstHandler* handler) = 0;

  // 28-35
  virtual HRESULT GetFeatureNames(std::vector<std::string>& names) = 0;
  virtual HRESULT GetFeatureNameList(std::list<std::string>& names) = 0;
  virtual HRESULT GetFeatureArray(const char*** names, DWORD* count) = 0;
  virtual HRESULT GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD filter) = 0;
  virtual HRESULT GetOptionNameList(const std::string& feature, std::list<std::string>& names, DWORD filter) = 0;
  virtual HRESULT GetGlobalAttributeString(const std::string& keyword, std::string& value) = 0;
  virtual HRESULT GetGlobalAttribute(const char* keyword, DWORD* type, const BYTE** data, DWORD* size) = 0;
  virtual HRESULT GetGlobalAttributeList(const char* keyword, CDDAttribute* list) = 0;
  // 36-39: "*Bitmap:" of a feature, "*Bitmap:" and "*Icon:" of an option
  // come as two texts (name, resource), the resource's "@" macro resolved.
  virtual HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                          std::vector<std::string>& values) = 0;
  virtual HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                                      DWORD* size) = 0;
  virtual HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                         const std::string& keyword, std::vector<std::string>& values) = 0;
  virtual HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                                     const BYTE** data, DWORD* size) = 0;
  // 40-49
  virtual int32_t GetFeaturePropertyKindString(const std::string& feature) = 0;
  virtual int32_t GetFeaturePropertyKind(const char* feature) = 0;
  virtual int32_t GetFeatureInputTypeString(const std::string& feature) = 0;
  virtual int32_t GetFeatureInputType(const char* feature) = 0;
  virtual int32_t GetOptionIndexString(const std::string& feature, const std::string& option) = 0;
  virtual int32_t GetOptionIndex(const char* feature, const char* option) = 0;
  virtual bool GetFeatureDisplayNameString(const std::string& feature, WString& name) = 0;
  virtual HRESULT GetFeatureDisplayName(const char* feature, const WCHAR** name) = 0;
  virtual bool GetOptionDisplayNameString(const std::string& feature, const std::string& option,
                                          WString& name) = 0;
  virtual HRESULT GetOptionDisplayName(const char* feature, const char* option, const WCHAR** name) = 0;
  // 50-56
  virtual std::unique_ptr<SettingsMap> CreateSettingsMap() = 0;
  virtual void ApplySettingsMap(const SettingsMap& settings) = 0;
  virtual bool SaveSettings(HANDLE printer, SettingsOccasion occasion) = 0;
  virtual void LoadSettings(HANDLE printer, SettingsOccasion occasion, bool markLoaded) = 0;
  virtual void SetPrinterHandle(HANDLE printer) = 0;
  virtual HANDLE GetPrinterHandle() = 0;
  virtual bool IsSettingsLoaded() = 0;
  // 57-63
  virtual HRESULT GetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR** deviceFont) = 0;
  virtual HRESULT SetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR* deviceFont) = 0;
  virtual DEVMODEW* GetPublicDevmode() = 0;
  virtual HRESULT GetDeviceFontNames(std::vector<std::string>& names) = 0;
  virtual HRESULT GetDeviceFontSubstitutes(const std::string& font, std::vector<WString>& faces) = 0;
  virtual HRESULT GetDeviceFontAttributeList(const std::string& font, const std::string& attribute,
                                             std::vector<std::string>& values) = 0;
  virtual HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, const BYTE** data,
                                         DWORD* size) = 0;

  // 64-75: the layout handler's operations 2 to 13; the operations on a
  // named node throw std::invalid_argument for a name that is not a node.
  virtual bool GetResourceDll(std::list<WString>& names) = 0;
  virtual bool QueryResourceOption(const std::string& kind, WString& name) = 0;
  virtual bool EnumTopLevels(const std::string& hierarchy, std::list<std::string>& names) = 0;
  virtual bool EnumTabs(const std::string& hierarchy, std::list<std::string>& names) = 0;
  virtual bool EnumHierarchy(const std::string& name, std::list<std::string>& names, bool sort) = 0;
  virtual bool EnumLayout(const std::string& name, std::list<std::string>& names, bool documentOrder) = 0;
  virtual bool GetResource(const std::string& name, const std::string& attribute, WString& dll,
                           UINT& id) = 0;
  virtual bool GetFeature(const std::string& name, std::string& feature) = 0;
  virtual bool GetFeatureList(const std::string& name, std::vector<std::string>& features) = 0;
  virtual int32_t GetLayoutTypeID(const std::string& name) = 0;
  virtual std::string GetLayoutAttrID(const std::string& keyword, const std::string& name) = 0;
  virtual int32_t GetLayoutLevel(const std::string& name) = 0;

  // 76-83: the constraint handler's questions (reserved arguments: null, 0).
  virtual bool CollectConstrainedFeatures(const void* reserved, int32_t reservedValue,
                                          CCstFeaturesInfo& features) = 0;
  virtual bool CollectConstrainedOptions(const void* reserved, int32_t reservedValue, const std::string& feature,
                                         CCstOptionsInfo& options) = 0;
  virtual bool EvaluateOption(const void* reserved, int32_t reservedValue, const std::string& feature,
                              const std::string& option, CWhyCstInfo& why) = 0;
  virtual bool EvaluateOptionWithSwitches(const void* reserved, int32_t reservedValue, const std::string& feature,
                                          const std::string& option, CWhyCstInfo& why) = 0;
  virtual bool ResolveChangeWithLayoutRules(const void* reserved, int32_t reservedValue, const std::string& feature,
                                            const std::string& option, CFinalSolutionsInfo& solutions) = 0;
  virtual bool RefreshConstrainedFeatures() = 0;
  virtual int32_t GetFeatureConstraintKind(const std::string& feature) = 0;
  virtual bool EvaluateMacroTarget(const std::string& expression, const std::string& feature,
                                   std::vector<std::string>& options) = 0;

  // 84-88: the resource DLLs.
  virtual HMODULE FindResourceModule(const WString& dllList, DWORD id, LPCWSTR type) = 0;
  virtual void SetResourceDirectory(const WString& directory) = 0;
  // A string of the default string DLL of the manager's description.
  virtual bool LoadDescriptionString(UINT id, WString& text) = 0;
  virtual bool LoadDefaultString(CDeviceDescription_PlugIn* description, UINT id, WString& text) = 0;
  virtual bool LoadResourceString(const WString& dllList, UINT id, WString& text) = 0;

  // 89-92: the kept targets.
  virtual IDeviceModelMgr* GetDeviceModelMgr() = 0;
  virtual ICstHandler* GetCstHandler() = 0;
  virtual ILayoutHandler* GetLayoutHandler() = 0;
  virtual IResourceHandler* GetResourceHandler() = 0;
};

}  // namespace Qvpf
