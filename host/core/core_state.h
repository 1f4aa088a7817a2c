// The state behind a CoreDriver and its interface objects (internal to
// host/core). Every public operation takes the state's lock; pointers handed
// out (lists, option texts, attribute data) point into storage that lives as
// long as the state.
#pragma once

#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "host/core/core_com.h"
#include "host/core/core_driver.h"
#include "host/core/core_settings.h"

namespace prnhost::core {

// The name of an interface the core knows ("IPrintCoreHelperPS"), else
// "other".
const char* CoreInterfaceName(REFIID riid);

class CoreState {
 public:
  explicit CoreState(CoreModel model);

  const CoreModel& Model() const { return model_; }
  HRESULT QueryInterface(REFIID riid, void** ppv);

  // Base helper operations.
  HRESULT GetOption(const DEVMODEW* devmode, DWORD cbSize, PCSTR feature, PCSTR* option);
  HRESULT SetOptions(PDEVMODEW devmode, DWORD cbSize, BOOL resolve, const PRINT_FEATURE_OPTION* pairs, DWORD count,
                     PDWORD written, PDWORD result);
  HRESULT EnumConstrainedOptions(const DEVMODEW* devmode, DWORD cbSize, PCSTR feature, PCSTR** list, PDWORD count);
  HRESULT WhyConstrained(const DEVMODEW* devmode, DWORD cbSize, PCSTR feature, PCSTR option,
                         const PRINT_FEATURE_OPTION** pairs, PDWORD count);
  HRESULT EnumFeatures(PCSTR** list, PDWORD count);
  HRESULT EnumOptions(PCSTR feature, PCSTR** list, PDWORD count);
  HRESULT GetFontSubstitution(PCWSTR trueType, PCWSTR* device);
  HRESULT SetFontSubstitution(PCWSTR trueType, PCWSTR device);

  // Attribute answers of the PostScript core; a null name asks for the list
  // of names. E_INVALIDARG for an unknown feature, option or attribute.
  HRESULT GlobalAttribute(PCSTR name, const AttributeValue*& value);
  HRESULT FeatureAttribute(PCSTR feature, PCSTR name, const AttributeValue*& value);
  HRESULT OptionAttribute(PCSTR feature, PCSTR option, PCSTR name, const AttributeValue*& value);
  // Copies an answer into a caller's buffer (the user-interface and
  // rendering helpers): E_OUTOFMEMORY with the size needed when it does not fit.
  static HRESULT CopyAttribute(HRESULT found, const AttributeValue* value, PDWORD type, PBYTE data, DWORD cbSize,
                               PDWORD needed);

  // Multi-string answers into a caller's buffer.
  HRESULT FeatureListTo(PSTR buffer, DWORD cbSize, PDWORD needed);
  HRESULT OptionListTo(PCSTR feature, PSTR buffer, DWORD cbSize, PDWORD needed);
  HRESULT OptionsTo(const DEVMODEW* devmode, DWORD devmodeSize, PCSTR requested, DWORD cbIn, PSTR buffer,
                    DWORD cbSize, PDWORD needed);
  HRESULT ConstrainedTo(const DEVMODEW* devmode, DWORD devmodeSize, PCSTR feature, PSTR buffer, DWORD cbSize,
                        PDWORD needed);
  HRESULT WhyTo(const DEVMODEW* devmode, DWORD devmodeSize, PCSTR feature, PCSTR option, PSTR buffer, DWORD cbSize,
                PDWORD needed);

  // The user-interface session.
  POEMUIOBJ BeginSession(PDEVMODEW devmode, DWORD cbSize);
  void EndSession();
  // The session's devmode for a call naming `object`; false when the object
  // is not the current session's.
  bool SessionDevmode(POEMUIOBJ object, PDEVMODEW& devmode, DWORD& cbSize);
  HRESULT SessionSetOptions(POEMUIOBJ object, DWORD flags, PCSTR buffer, DWORD cbIn, PDWORD result);

  HRESULT WriteSpool(PDEVOBJ pdevobj, const void* data, DWORD size, DWORD* written);

  // Driver-level operations (CoreDriver).
  WORD PrivateSize() const { return CorePrivateSize(model_); }
  void SetPluginSize(DWORD size);
  DWORD PluginSize() const;
  std::vector<BYTE> DefaultDevmode(std::u16string_view deviceName) const;
  std::vector<BYTE> Validate(const DEVMODEW* devmode, DWORD cbSize) const;
  void SetCurrent(const DEVMODEW* devmode, DWORD cbSize);
  std::vector<BYTE> Current() const;
  std::vector<BYTE> SavePrinter() const;
  bool LoadPrinter(const std::vector<BYTE>& bytes);
  std::map<std::u16string, std::u16string> Fonts() const;
  void SetSpoolWriter(CoreDriver::SpoolWriter writer);
  std::vector<std::string> Log() const;
  void ClearLog();
  // Whether helper calls are written to the call log (on from the start).
  void SetRecording(bool on);
  std::vector<std::string> Queries() const;
  void ClearQueries();

  CoreHelperPS helperPS;
  CoreHelperUni helperUni;
  CoreUI coreUI;
  CorePS2 corePS2;

 private:
  // Unlocked helpers.
  HRESULT Target(const DEVMODEW* in, DWORD cbSize, const DEVMODEW*& devmode, DWORD& size) const;
  CoreSettings LoadSettings(const DEVMODEW* devmode, DWORD size) const;
  // The same into `settings`, whose storage is reused.
  void LoadSettingsInto(const DEVMODEW* devmode, DWORD size, CoreSettings& settings) const;
  void StoreSettings(DEVMODEW* devmode, const CoreSettings& settings, const std::vector<int>& changed);
  HRESULT SetOptionsLocked(PDEVMODEW devmode, DWORD cbSize, bool resolve, const PRINT_FEATURE_OPTION* pairs,
                           DWORD count, PDWORD written, PDWORD result, const char* caller);
  std::vector<BYTE> BuildDevmode(const DEVMODEW* publicPart, const CoreSettings& settings,
                                 const BYTE* pluginPart) const;
  const char* Intern(const std::string& text);
  void Record(std::string line);
  static HRESULT PutMultiSz(const std::vector<std::string>& items, PSTR buffer, DWORD cbSize, PDWORD needed);

  mutable std::recursive_mutex lock_;
  CoreModel model_;
  // The model's identity, computed once: the model does not change after
  // the state is made, and every devmode read checks it.
  DWORD identity_ = 0;
  CoreSettings defaults_;  // the model's defaults, computed once
  CoreSettings printer_;   // the printer settings' values (other slots unused)
  // The settings GetOption and SetOptions work on, and the features a
  // SetOptions call sets and changes: kept between calls so that a call
  // needs no storage of its own (used under the lock, never nested).
  CoreSettings work_;
  // The settings GetOption read last, with the bytes of the devmode and the
  // printer settings they were read from: a sheet's refresh asks for one
  // feature after another of the same devmode, and decoding the whole
  // devmode for each of them was most of a read's cost. The decoding
  // depends on nothing else (the model, its identity and its defaults never
  // change), so equal bytes and printer values give the same settings.
  CoreSettings decoded_;
  std::vector<BYTE> decodedBytes_;
  std::vector<LONG> decodedPrinter_;
  bool decodedValid_ = false;
  std::vector<int> set_;
  std::vector<int> changed_;
  bool recording_ = true;
  DWORD pluginSize_ = 0;
  std::vector<BYTE> current_;
  std::vector<const char*> featureList_;
  std::vector<std::vector<const char*>> optionLists_;
  std::set<std::string> interned_;
  std::map<std::string, std::vector<const char*>> listCache_;
  std::map<std::string, std::vector<PRINT_FEATURE_OPTION>> pairCache_;
  std::map<std::string, AttributeValue> nameLists_;
  std::map<std::u16string, std::u16string> fonts_;
  std::set<std::u16string> fontTexts_;
  OEMUIPROCS uiProcs_{};
  OEMUIOBJ uiObject_{};
  bool sessionOpen_ = false;
  PDEVMODEW sessionDevmode_ = nullptr;
  DWORD sessionSize_ = 0;
  CoreDriver::SpoolWriter spoolWriter_;
  std::deque<std::string> log_;
  std::deque<std::string> queries_;
};

}  // namespace prnhost::core
