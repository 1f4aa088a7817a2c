// The device-model manager's interface: the single entry for every question
// about a printer feature and for every change of an option. The user
// interface (through the data-manager facade), the devmode handler and the
// settings storage, the constraint engine, the job header maker and the
// rendering plug-in ask the manager, never a device model or a feature.
//
// Conventions:
// - feature, option and keyword names are narrow UTF-8 texts compared
//   exactly (case-sensitive, whole string);
// - texts handed out by pointer stay owned by the feature, model or
//   description that answered; the string-object, vector and list forms copy;
// - results are COM codes; an operation succeeds only with exactly S_OK
//   (S_FALSE is a feature refusing to change a locked option).
//
// The 64 operations keep their order: the derived managers of the rendering
// plug-in and of the settings interface, and the callers that hold only this
// interface, rely on it.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/description/devicedescription.h"
#include "framework/model/devicemodel.h"
#include "framework/storage/storagetypes.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"
#include "platform/wingdi.h"

namespace Qvpf {

class CDDAttribute;
class CVsbInfo;

// A copy of the current settings: feature name -> option name, in byte order
// of the names.
using SettingsMap = std::map<std::string, std::string>;

// Answers of GetFeaturePropertyKind and GetFeatureInputType.
inline constexpr int32_t kPropertyKindNone = 0;
inline constexpr int32_t kPropertyKindDocument = 1;
inline constexpr int32_t kPropertyKindPrinter = 2;
inline constexpr int32_t kInputTypeInteger = 2;
inline constexpr int32_t kInputTypePickOne = 6;
inline constexpr int32_t kInputTypeText = 7;
inline constexpr int32_t kInputTypeAction = 8;
inline constexpr int32_t kInputTypeNone = 11;

class IDeviceModelMgr {
 public:
  IDeviceModelMgr() = default;
  IDeviceModelMgr(const IDeviceModelMgr&) = delete;
  IDeviceModelMgr& operator=(const IDeviceModelMgr&) = delete;

  // 0
  virtual ~IDeviceModelMgr() = default;

  // 1-5: what the embedding object hands over before Initialize; kept, not
  // owned (the core helpers without a reference).
  virtual void SetCoreHelperPS(IPrintCoreHelperPS* helper) = 0;
  virtual void SetCoreHelperUni(IPrintCoreHelperUni* helper) = 0;
  virtual void SetDeviceDescription(CDeviceDescription_PlugIn* description) = 0;
  virtual void SetPublicDevmode(DEVMODEW* devmode) = 0;
  virtual void SetPrivateDevmode(PrivateDevmode* privateDevmode) = 0;
  // 6: the first call builds the models and the features, later calls
  // rebind the models to what was handed over since.
  virtual HRESULT Initialize(bool forUserInterface) = 0;

  // 7-10: typed reads.
  virtual HRESULT GetValue(const std::string& feature, BYTE* buffer, DWORD* size) = 0;
  virtual HRESULT GetOptionWide(const std::string& feature, WString& option) = 0;
  virtual HRESULT GetOptionInt(const std::string& feature, int32_t& value) = 0;
  virtual HRESULT GetOptionString(const std::string& feature, std::string& option) = 0;
  // 11-12: the current option, or the option stored in a given devmode.
  virtual HRESULT GetOption(const char* feature, const char** option) = 0;
  virtual HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                       const char** option) = 0;
  // 13: the whole request goes to the feature of the first pair.
  virtual HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                      const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                      DWORD* result) = 0;
  // 14-17: typed writes.
  virtual HRESULT SetValue(const std::string& feature, const BYTE* data, DWORD size) = 0;
  virtual HRESULT SetOptionWide(const std::string& feature, const WString& option) = 0;
  virtual HRESULT SetOptionInt(const std::string& feature, int32_t value) = 0;
  virtual HRESULT SetOptionString(const std::string& feature, const std::string& option) = 0;
  // 18-20
  virtual HRESULT SetOptionPair(const PRINT_FEATURE_OPTION& pair, DWORD* result) = 0;
  virtual HRESULT SetOption(const char* feature, const char* option, DWORD* result) = 0;
  virtual HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                     const char* option) = 0;

  // 21-26: the listed features and their options.
  virtual HRESULT GetFeatureNames(std::vector<std::string>& names) = 0;
  virtual HRESULT GetFeatureNameList(std::list<std::string>& names) = 0;
  virtual HRESULT GetFeatureArray(const char*** names, DWORD* count) = 0;
  virtual HRESULT GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD filter) = 0;
  virtual HRESULT GetOptionNameList(const std::string& feature, std::list<std::string>& names, DWORD filter) = 0;
  virtual HRESULT GetOptionArray(const char* feature, const char*** options, DWORD* count, DWORD filter) = 0;

  // 27-33: attributes.
  virtual HRESULT GetGlobalAttributeString(const std::string& keyword, std::string& value) = 0;
  virtual HRESULT GetGlobalAttribute(const char* keyword, DWORD* type, const BYTE** data, DWORD* size) = 0;
  virtual HRESULT GetGlobalAttributeList(const char* keyword, CDDAttribute* list) = 0;
  virtual HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                          std::vector<std::string>& values) = 0;
  virtual HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                                      DWORD* size) = 0;
  virtual HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option,
                                         const std::string& keyword, std::vector<std::string>& values) = 0;
  virtual HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                                     const BYTE** data, DWORD* size) = 0;

  // 34-43: kinds, positions and display names.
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

  // 44-45: a copy of the listed features' current options, and applying it.
  virtual std::unique_ptr<SettingsMap> CreateSettingsMap() = 0;
  virtual void ApplySettingsMap(const SettingsMap& settings) = 0;

  // 46-47: the settings stores for an occasion.
  virtual bool SaveSettings(HANDLE printer, SettingsOccasion occasion) = 0;
  virtual void LoadSettings(HANDLE printer, SettingsOccasion occasion, bool markLoaded) = 0;

  // 48-51
  virtual void SetPrinterHandle(HANDLE printer) = 0;
  virtual HANDLE GetPrinterHandle() = 0;
  virtual CDeviceDescription_PlugIn* GetDeviceDescription() = 0;
  virtual bool IsSettingsLoaded() = 0;

  // 52-58: fonts.
  virtual HRESULT GetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR** deviceFont) = 0;
  virtual HRESULT SetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR* deviceFont) = 0;
  virtual DEVMODEW* GetPublicDevmode() = 0;
  virtual HRESULT GetDeviceFontNames(std::vector<std::string>& names) = 0;
  virtual HRESULT GetDeviceFontSubstitutes(const std::string& font, std::vector<WString>& faces) = 0;
  virtual HRESULT GetDeviceFontAttributeList(const std::string& font, const std::string& attribute,
                                             std::vector<std::string>& values) = 0;
  virtual HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, const BYTE** data,
                                         DWORD* size) = 0;

  // 59-63: state.
  virtual SettingsOccasion GetSettingsOccasion() = 0;
  virtual bool IsInitializedForUI() = 0;
  virtual bool IsDevmodeEmulationOn() = 0;
  virtual CVsbInfo* GetVsbInfo() = 0;
  virtual bool IsCustomizedDriver() = 0;
};

}  // namespace Qvpf
