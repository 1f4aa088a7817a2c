// Model 0 of every container: the device model over the plug-in's own
// compiled device description. It answers the description's features,
// options and attributes, resolves the display texts and pictures that the
// description keeps in the model's resource DLLs ("RESDLL." references),
// and keeps the current settings of its features in a settings store that
// places each feature by its storage category (private devmode, printer
// data, per-user registry, ...).
//
// Answers that need work (resource strings, display names, pictures, the
// fixed paper geometry) are computed once and kept in the attribute cache,
// which owns their buffers: a repeated query returns the same pointer. The
// model takes no locks of its own; even its read operations fill the cache.
#pragma once

#include <set>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/description/devicedescription.h"
#include "framework/description/resourcehandler.h"
#include "framework/model/datacache.h"
#include "framework/model/devicemodel.h"
#include "framework/util/namehash.h"
#include "platform/wstring.h"

namespace Qvpf {

class CPrinterDriverSettings;

class CDeviceModel_PlugIn : public CDeviceModel {
 public:
  // Throws std::invalid_argument("CDeviceModel_PlugIn") without a
  // description. Creates the settings store over (description, printer,
  // private devmode) and a resource handler over the description's folder.
  CDeviceModel_PlugIn(CDeviceDescription_PlugIn* description, PrivateDevmode* privateDevmode, HANDLE printer);
  ~CDeviceModel_PlugIn() override;

  // The model interface.
  HRESULT GetFeatureNodes(std::vector<NodeHandle>& nodes) override;
  HRESULT EnumFeatures(const char*** features, DWORD* count) override;
  HRESULT EnumNodeOptions(const NodeHandle* feature, const char*** options, DWORD* count) override;
  HRESULT EnumOptions(const char* feature, const char*** options, DWORD* count) override;
  HRESULT GetValue(const char* feature, BYTE* buffer, DWORD* size) override;
  HRESULT GetOption(const char* feature, const char** option) override;
  // The settings answer and take only the features their stores hold.
  bool MayAnswerFeature(const char* feature) override;
  // Without an attached section the devmode store answers no bound read.
  bool MayAnswerBoundFeature(const char* feature) override;
  HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                               const char** option) override;
  HRESULT SetValue(const char* feature, const BYTE* data, DWORD size) override;
  HRESULT SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) override;
  HRESULT SetOptionInDevmode(DEVMODEW* devmode, DWORD devmodeSize, const PRINT_FEATURE_OPTION* pair,
                             DWORD* result) override;
  HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                              const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                              DWORD* result) override;
  HRESULT GetNodeAttribute(const NodeHandle* feature, const char* attribute, DWORD* type, const BYTE** data,
                           DWORD* size) override;
  HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                              DWORD* size) override;
  HRESULT GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) override;
  HRESULT GetOptionNodeAttribute(const NodeHandle* feature, const char* option, const char* attribute,
                                 DWORD* type, const BYTE** data, DWORD* size) override;
  HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                             const BYTE** data, DWORD* size) override;
  HRESULT GetGlobalAttributeList(const char* keyword, CDDAttribute* list) override;
  HRESULT GetNodeAttributeList(const NodeHandle* node, const char* keyword, CDDAttribute* list) override;
  HRESULT GetFeatureAttributeList(const char* feature, const char* keyword, CDDAttribute* list) override;
  HRESULT GetNodeOptionAttributeList(const NodeHandle* feature, const char* option, const char* keyword,
                                     CDDAttribute* list) override;
  HRESULT GetOptionAttributeList(const char* feature, const char* option, const char* keyword,
                                 CDDAttribute* list) override;
  bool SaveSettings(HANDLE printer, SettingsOccasion occasion) override;
  bool LoadSettings(HANDLE printer, SettingsOccasion occasion) override;
  void SetPrivateDevmode(PrivateDevmode* privateDevmode) override;
  HRESULT EnumDeviceFonts(const char*** fonts, DWORD* count) override;
  HRESULT GetDeviceFontAttribute(const char* font, const char* attribute, DWORD* type, const BYTE** data,
                                 DWORD* size) override;
  HRESULT GetDeviceFontAttributeList(const char* font, const char* keyword, CDDAttribute* list) override;
  int32_t GetFeatureState(int32_t category, const char* feature) override;

  // Own operations. `node` is a feature's (or device font's) node; an out
  // triple is (type, data, size). Answers handed out through `const BYTE**`
  // are owned by the model (cache, description or interned list); answers
  // handed out through a unique_ptr belong to the caller.
  virtual HRESULT GetOptionNodeText(const NodeHandle* node, const char* option, const char* keyword, DWORD* type,
                                    const BYTE** data, DWORD* size);
  virtual HRESULT GetRootAttributeValue(const char* keyword, const BYTE** data, DWORD* size);
  virtual HRESULT GetNodeResolvedValue(const NodeHandle* node, const char* keyword, std::unique_ptr<BYTE[]>& data,
                                       DWORD* size);
  virtual HRESULT GetNodeAttributeValue(const NodeHandle* node, const char* keyword, const BYTE** data,
                                        DWORD* size);
  virtual HRESULT GetOptionResolvedValue(const NodeHandle* node, const char* option, const char* keyword,
                                         std::unique_ptr<BYTE[]>& data, DWORD* size);
  virtual HRESULT GetOptionAttributeValue(const NodeHandle* node, const char* option, const char* keyword,
                                          const BYTE** data, DWORD* size);
  virtual HRESULT GetFeatureOptionAttributeValue(const char* feature, const char* option, const char* keyword,
                                                 const BYTE** data, DWORD* size);
  virtual HRESULT GetBoolAttribute(const NodeHandle* node, const char* keyword, DWORD* type, const BYTE** data,
                                   DWORD* size);
  virtual HRESULT GetBinaryAttribute(const NodeHandle* node, const char* keyword, DWORD* type, const BYTE** data,
                                     DWORD* size);
  virtual HRESULT GetDisplayName(const NodeHandle* node, DWORD* type, const BYTE** data, DWORD* size);
  virtual HRESULT GetOptionDisplayName(const NodeHandle* node, const char* option, DWORD* type, const BYTE** data,
                                       DWORD* size);
  virtual HRESULT GetRegisterName(const NodeHandle* node, const char* option, DWORD* type, const BYTE** data,
                                  DWORD* size);
  virtual HRESULT GetDefaultOption(const NodeHandle* node, DWORD* type, const BYTE** data, DWORD* size);
  virtual HRESULT GetImageableArea(const char* feature, const char* option, DWORD* type, const BYTE** data,
                                   DWORD* size);
  virtual HRESULT GetPaperDimension(const char* feature, const char* option, DWORD* type, const BYTE** data,
                                    DWORD* size);
  virtual HRESULT GetHWMargins(const char* feature, const char* option, DWORD* type, const BYTE** data,
                               DWORD* size);
  virtual HRESULT GetMaxMediaHeight(const char* feature, const char* option, DWORD* type, const BYTE** data,
                                    DWORD* size);
  virtual HRESULT GetMaxMediaWidth(const char* feature, const char* option, DWORD* type, const BYTE** data,
                                   DWORD* size);
  virtual HRESULT GetBitmap(const NodeHandle* node, DWORD* type, const BYTE** data, DWORD* size);
  virtual HRESULT GetCachedOptionAttribute(const NodeHandle* node, const char* option, const char* attribute,
                                           DWORD* type, const BYTE** data, DWORD* size);
  virtual HRESULT GetAttributeList(const NodeHandle* node, const char* keyword, CDDAttribute* list);
  // Wide text (UNICODE): the value converted from UTF-8, or the resource
  // string a "RESDLL.StringRes." value refers to. The buffer holds
  // characters x 2 + 2 bytes and belongs to the caller.
  virtual HRESULT GetResolvedValue(const NodeHandle* node, const char* keyword, DWORD* type,
                                   std::unique_ptr<BYTE[]>& data, DWORD* size);
  // Narrow text (ASCII): the value as the description holds it, or the
  // resource string a "RESDLL.StringRes." value refers to (cached).
  virtual HRESULT GetAttributeValue(const NodeHandle* node, const char* keyword, DWORD* type, const BYTE** data,
                                    DWORD* size);
  virtual HRESULT GetNodeNameText(const NodeHandle* node, DWORD* type, std::unique_ptr<BYTE[]>& data,
                                  DWORD* size);
  virtual HRESULT GetOptionNameText(const NodeHandle* node, const char* option, DWORD* type,
                                    std::unique_ptr<BYTE[]>& data, DWORD* size);
  virtual HRESULT GetOptionRegisterNameText(const NodeHandle* node, const char* option, DWORD* type,
                                            std::unique_ptr<BYTE[]>& data, DWORD* size);
  // Picture values "feature.option.id" resolved to "<dll list>=<id>"; the
  // buffer belongs to the caller.
  virtual HRESULT GetNodeBitmapResource(const NodeHandle* node, DWORD* type, std::unique_ptr<BYTE[]>& data,
                                        DWORD* size);
  virtual HRESULT GetNodeNameResource(const NodeHandle* node, const char* option, const char* keyword, DWORD* type,
                                      std::unique_ptr<BYTE[]>& data, DWORD* size);
  // "*" + name + ":"; empty for a null name.
  virtual std::string MakeKeyword(const char* name);
  // "*%*" node value "*%*" option "*%*" attribute "*%*"; absent parts leave
  // only their separators.
  virtual std::string MakeCacheKey(const char* nodeValue, const char* option, const char* attribute);
  // "RESDLL.<option>.<id>" anywhere in the text: the DLL list of that
  // option of "RESDLL" and the decimal id. The id part must be a decimal
  // number (digits up to its end); anything else is no reference.
  virtual bool ParseResourceReference(const char* text, WString& dllList, UINT* id);
  virtual HRESULT GetDeviceFontResolvedValue(const char* font, const char* keyword, std::unique_ptr<BYTE[]>& data,
                                             DWORD* size);
  virtual HRESULT GetDeviceFontNameText(const char* font, DWORD* type, std::unique_ptr<BYTE[]>& data,
                                        DWORD* size);
  // A wide copy of the text with a stable address for the model's life; an
  // equal text already kept is reused.
  virtual const WCHAR* InternWideString(const char* text);

  HRESULT GetDeviceFontDisplayName(const char* font, DWORD* type, const BYTE** data, DWORD* size);

  CDeviceDescription_PlugIn* Description() const { return m_description; }
  CPrinterDriverSettings* Settings() const { return m_settings.get(); }

 private:
  // The option's "*Option:" node under the feature node.
  HRESULT FindOptionNode(const NodeHandle* node, const char* option, NodeHandle* optionNode);
  // The stored option text handed out with a stable address.
  const char* KeepOptionText(const HashedName& feature, std::string_view text);
  const char* FindOptionText(const char* feature, const std::string& text);
  // MakeCacheKey's text made on the stack where it fits: a key is made at
  // every cached read (some 1,200 a sheet), and most are short.
  class CacheKey {
   public:
    CacheKey(const char* nodeValue, const char* option, const char* attribute);
    std::string_view View() const { return m_long.empty() ? std::string_view(m_short, m_length) : m_long; }

   private:
    char m_short[120];
    size_t m_length = 0;
    std::string m_long;
  };
  // A cached answer of `key`, else `compute`'s result put into the cache.
  template <typename Compute>
  HRESULT Cached(std::string_view key, DWORD* type, const BYTE** data, DWORD* size, Compute compute);
  HRESULT ResolvePictureValue(const char* value, DWORD* type, std::unique_ptr<BYTE[]>& data, DWORD* size);
  // The static "unknown" answer of the display-name fallbacks.
  static void AnswerUnknown(DWORD* type, const BYTE** data, DWORD* size);
  // Fixed paper geometry, cached under (feature, option, attribute).
  HRESULT FixedGeometry(const char* feature, const char* option, const char* attribute, DWORD type,
                        const void* value, DWORD valueSize, DWORD* outType, const BYTE** data, DWORD* size);

  CDeviceDescription_PlugIn* m_description;
  std::unique_ptr<CPrinterDriverSettings> m_settings;
  std::unique_ptr<CResourceHandler> m_resources;
  CDataCache m_cache;
  std::set<WString> m_interned;
  // Answers of GetOption that are not option names of the description
  // (text and number values), kept for the model's life like every other
  // answer it hands out.
  std::set<std::string> m_valueTexts;
  // KeepOptionText's last answer by feature: the text it was given and the
  // pointer it handed out. The answer follows from the text and the
  // description alone, which never changes under a model, so it is given
  // again only for the same text (every refresh of a page reads each of its
  // options through here, and the feature's and the option's nodes were
  // looked up anew each time).
  std::unordered_map<std::string, std::pair<std::string, const char*>, NameHash, NameEqual> m_keptOptions;
};

}  // namespace Qvpf
