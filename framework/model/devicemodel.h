// The one interface of the three device models: the plug-in's own compiled
// description (model 0), the core driver through its helper interface
// (model 1) and the public DEVMODE (model 2). The container holds them side
// by side; a feature without a feature class of its own is answered by the
// first model, in index order, that succeeds.
//
// Conventions shared by every model:
// - names of features, options and keywords are narrow UTF-8 texts; name
//   arrays are arrays of narrow pointers with a separate count;
// - text and data handed out stay owned by the model (or the description or
//   core helper behind it) and stay valid at least as long as the model;
// - an attribute answer is (data type, data pointer, size in bytes) with the
//   core helper's attribute data types (kAttribute* below);
// - results are COM codes: S_OK, E_FAIL, E_INVALIDARG.
//
// The base class answers every operation: the queries and setters from
// GetFeatureNodes to ReservedSecond succeed producing nothing, the list and
// device-font queries fail, the settings operations do nothing. Every
// concrete model answers a feature it does not know with a failure in
// GetOption, GetOptionFromDevmode, SetOption and SetOptionsInDevmode, which
// the loops over the models rely on; MayAnswerFeature tells such a feature
// without asking for it.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/description/devicedescription.h"
#include "framework/storage/storagetypes.h"
#include "platform/prcomoem.h"
#include "platform/wingdi.h"
#include "platform/win32.h"

namespace Qvpf {

class CDDAttribute;

// Index of a model in the container.
using ModelIndex = int32_t;
inline constexpr ModelIndex kModelPlugIn = 0;
inline constexpr ModelIndex kModelCore = 1;
inline constexpr ModelIndex kModelPublic = 2;

// Attribute data types of an attribute answer.
inline constexpr DWORD kAttributeBool = 1;     // one byte
inline constexpr DWORD kAttributeInt = 2;
inline constexpr DWORD kAttributeLong = 3;
inline constexpr DWORD kAttributeDword = 4;
inline constexpr DWORD kAttributeAscii = 5;    // narrow text, size with the terminator
inline constexpr DWORD kAttributeUnicode = 6;  // wide text, bytes with the terminator
inline constexpr DWORD kAttributeBinary = 7;
inline constexpr DWORD kAttributeSize = 8;     // two 32-bit values
inline constexpr DWORD kAttributeRect = 9;     // left, top, right, bottom

// The plug-in's private devmode section (its 28-byte header, then the
// feature area), as the models receive it.
using PrivateDevmode = BYTE;

class CDeviceModel {
 public:
  CDeviceModel() = default;
  CDeviceModel(const CDeviceModel&) = delete;
  CDeviceModel& operator=(const CDeviceModel&) = delete;
  virtual ~CDeviceModel() = default;

  virtual HRESULT GetFeatureNodes(std::vector<NodeHandle>& nodes);
  virtual HRESULT ReservedFirst();
  virtual HRESULT EnumFeatures(const char*** features, DWORD* count);
  virtual HRESULT EnumNodeOptions(const NodeHandle* feature, const char*** options, DWORD* count);
  virtual HRESULT EnumOptions(const char* feature, const char*** options, DWORD* count);
  virtual HRESULT GetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR** deviceFont);
  // The value of a feature that is not a pick-one list.
  virtual HRESULT GetValue(const char* feature, BYTE* buffer, DWORD* size);
  virtual HRESULT GetOption(const char* feature, const char** option);
  virtual HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                       const char** option);
  virtual HRESULT SetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR* deviceFont);
  virtual HRESULT SetValue(const char* feature, const BYTE* data, DWORD size);
  virtual HRESULT SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result);
  virtual HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD devmodeSize, const PRINT_FEATURE_OPTION* pair,
                                     DWORD* result);
  virtual HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                      const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                      DWORD* result);
  virtual HRESULT GetNodeAttribute(const NodeHandle* feature, const char* attribute, DWORD* type,
                                   const BYTE** data, DWORD* size);
  virtual HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                      const BYTE** data, DWORD* size);
  virtual HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size);
  virtual HRESULT GetOptionNodeAttribute(const NodeHandle* feature, const char* option, const char* attribute,
                                         DWORD* type, const BYTE** data, DWORD* size);
  virtual HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                     DWORD* type, const BYTE** data, DWORD* size);
  virtual HRESULT ReservedSecond();
  virtual HRESULT GetGlobalAttributeList(const char* keyword, CDDAttribute* list);
  virtual HRESULT GetNodeAttributeList(const NodeHandle* node, const char* keyword, CDDAttribute* list);
  virtual HRESULT GetFeatureAttributeList(const char* feature, const char* keyword, CDDAttribute* list);
  virtual HRESULT GetNodeOptionAttributeList(const NodeHandle* feature, const char* option,
                                             const char* keyword, CDDAttribute* list);
  virtual HRESULT GetOptionAttributeList(const char* feature, const char* option, const char* keyword,
                                         CDDAttribute* list);
  virtual bool SaveSettings(HANDLE printer, SettingsOccasion occasion);
  virtual bool LoadSettings(HANDLE printer, SettingsOccasion occasion);
  virtual void SetPublicDevmode(DEVMODEW* devmode);
  virtual void SetPrivateDevmode(PrivateDevmode* privateDevmode);
  virtual void SetCoreHelperPS(IPrintCoreHelperPS* helper);
  virtual void SetCoreHelperUni(IPrintCoreHelperUni* helper);
  virtual void SaveSettingsToUserRegistry(HANDLE printer, WString favorite);
  virtual void LoadSettingsFromUserRegistry(HANDLE printer, WString favorite);
  virtual HRESULT EnumDeviceFonts(const char*** fonts, DWORD* count);
  virtual HRESULT ReservedThird();
  virtual HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type,
                                         const BYTE** data, DWORD* size);
  virtual HRESULT GetDeviceFontAttributeList(const char* font, const char* keyword, CDDAttribute* list);
  // State number of the feature's value in the category's store.
  virtual int32_t GetFeatureState(int32_t category, const char* feature);
  // False only when the model fails GetOption, GetOptionFromDevmode and
  // SetOption for the feature whatever the settings, for as long as it stays
  // bound as it is and the stores' feature sets stay (FeatureSetEpoch): the
  // fall-back over the models then leaves it out. True when the model
  // cannot tell (the base class).
  virtual bool MayAnswerFeature(const char* feature);
  // The same for the reads and single sets of the bound settings alone
  // (GetOption, SetOption), under the same terms and while the bound
  // devmode stays attached or detached: false also where only a devmode
  // given with the read could answer. The base class answers
  // MayAnswerFeature.
  virtual bool MayAnswerBoundFeature(const char* feature);
};

}  // namespace Qvpf
