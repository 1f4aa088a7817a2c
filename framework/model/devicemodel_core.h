// Model 1 of the container: the core printer driver behind its helper
// interface. CDeviceModel_GpdPpd answers the settings operations through
// either core (IPrintCoreHelper is the common base of both helpers) and keeps
// the favorites of the core's settings in the printer's per-user key;
// CDeviceModel_Ppd adds the PostScript core's attribute queries (with display
// names made up for the core's own "%" features, which the core leaves
// without texts); CDeviceModel_Gpd stands for the Unidrv core, whose helper
// answers no attributes.
//
// The helper pointer is kept without a reference: the core driver keeps its
// helper alive for as long as it keeps the plug-in. Every operation that needs
// the helper answers E_FAIL while the model has none. GetOption, SetOption,
// GetOptionFromDevmode and SetOptionsInDevmode run guarded: an exception
// leaving the helper's call is turned into E_FAIL and the model stays usable.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/model/devicemodel.h"
#include "framework/util/namehash.h"
#include "platform/wstring.h"

namespace Qvpf {

class CDeviceModel_GpdPpd : public CDeviceModel {
 public:
  explicit CDeviceModel_GpdPpd(IPrintCoreHelper* helper) : m_helper(helper) {}
  ~CDeviceModel_GpdPpd() override = default;

  HRESULT EnumFeatures(const char*** features, DWORD* count) override;
  HRESULT EnumOptions(const char* feature, const char*** options, DWORD* count) override;
  HRESULT GetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR** deviceFont) override;
  // The core's current settings (no devmode).
  HRESULT GetOption(const char* feature, const char** option) override;
  HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                               const char** option) override;
  HRESULT SetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR* deviceFont) override;
  // One pair into the core's current settings, conflicts resolved.
  HRESULT SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) override;
  // Everything passed to the helper's SetOptions as it is.
  HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                              const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                              DWORD* result) override;
  HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                              DWORD* size) override = 0;
  HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override = 0;
  HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                             const BYTE** data, DWORD* size) override = 0;
  // The document features of the core, each written as one value under the
  // favorite's sub-key of the printer's per-user key, and read back.
  void SaveSettingsToUserRegistry(HANDLE printer, WString favorite) override;
  void LoadSettingsFromUserRegistry(HANDLE printer, WString favorite) override;

  // The core's features in its order without the eighteen features of the
  // public-devmode model and without those of the "InstallableOptions"
  // group; false when the core cannot list its features.
  virtual bool GetDocumentFeatureNames(std::vector<std::string>& names);
  // The core answers the features it lists (EnumFeatures) and no other:
  // false for a name the list lacks. The list is read once per helper; true
  // for every name while it cannot be read.
  bool MayAnswerFeature(const char* feature) override;

 protected:
  IPrintCoreHelper* Helper() const { return m_helper; }
  void SetHelper(IPrintCoreHelper* helper);
  // A copy of `keyword` as wide text, kept until the model is destroyed:
  // the display name of a feature or option the core gives no text for.
  // False when the keyword cannot be converted.
  bool MakeDisplayName(const char* keyword, const BYTE** data, DWORD* size);

 private:
  IPrintCoreHelper* m_helper;
  // The names the helper lists, read at the first MayAnswerFeature.
  std::unordered_set<std::string, NameHash, std::equal_to<>> m_listedFeatures;
  enum class ListState : uint8_t { kUnread, kRead, kUnreadable };
  ListState m_listState = ListState::kUnread;
  // A list, so that a text handed out never moves.
  std::list<WString> m_displayNames;
};

// Over the PostScript core.
class CDeviceModel_Ppd : public CDeviceModel_GpdPpd {
 public:
  explicit CDeviceModel_Ppd(IPrintCoreHelperPS* helper) : CDeviceModel_GpdPpd(helper) {}

  HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                              DWORD* size) override;
  HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
  HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                             const BYTE** data, DWORD* size) override;
  void SetCoreHelperPS(IPrintCoreHelperPS* helper) override;
  // Ignored: the model keeps the PostScript core it was made for.
  void SetCoreHelperUni(IPrintCoreHelperUni* helper) override;

 private:
  // Only SetCoreHelperPS and the constructor set the helper.
  IPrintCoreHelperPS* HelperPS() const { return static_cast<IPrintCoreHelperPS*>(Helper()); }
};

// Over the Unidrv core: no attribute answers.
class CDeviceModel_Gpd : public CDeviceModel_GpdPpd {
 public:
  explicit CDeviceModel_Gpd(IPrintCoreHelperUni* helper) : CDeviceModel_GpdPpd(helper) {}

  HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                              DWORD* size) override;
  HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
  HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                             const BYTE** data, DWORD* size) override;
  // Ignored: the model keeps the Unidrv core it was made for.
  void SetCoreHelperPS(IPrintCoreHelperPS* helper) override;
  void SetCoreHelperUni(IPrintCoreHelperUni* helper) override;
};

}  // namespace Qvpf
