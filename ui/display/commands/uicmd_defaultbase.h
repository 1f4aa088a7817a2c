// The base of the commands that work on a list of features (the defaults
// commands and the favorites store): the feature filters that decide which
// features a reset or a saved set of settings takes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/util/critsec.h"

#include "ui/display/uicommand.h"

namespace Qvpf {

class IDataMgr;

// Lists of feature or display names that depend on the description alone,
// kept for the process per description, so that printers of other models
// in the same process get lists of their own. A list is filled on the
// first request that finds it empty, under a lock (sheets on two threads
// may ask at once), and never removed, so a reference handed out stays
// valid.
class CDescriptionLists {
 public:
  using Fill = std::function<void(std::vector<std::string>&)>;
  std::vector<std::string>& Get(const std::string& identity, const Fill& fill);

 private:
  CCriticalSection2 m_lock;
  std::map<std::string, std::vector<std::string>> m_lists;
};

// Which description the data manager works with: its folder and the
// identity hash of its files; empty for a description the loader did not
// identify (no folder, no hash), which cannot be told from another.
std::string DescriptionIdentityOf(IDataMgr* dataMgr);

// Sheet kinds: the settings of a document or of the device.
inline constexpr int32_t kSheetDocumentProperties = 1;
inline constexpr int32_t kSheetDeviceProperties = 2;

class CUICmd_DefaultBase : public CUICommand {
 public:
  CUICmd_DefaultBase(IDataMgr* dataMgr, int32_t sheetKind) : m_dataMgr(dataMgr), m_sheetKind(sheetKind) {}

  // Drops every feature whose "*InvocationFeature:" is "True".
  virtual void RemoveInvocationFeatures(std::vector<std::string>& features);
  // Keeps only the features for which IsNotNoData holds.
  virtual void RemoveNoDataFeatures(std::vector<std::string>& features);
  // Keeps only the features for which IsNotTemporary holds.
  virtual void RemoveTemporaryFeatures(std::vector<std::string>& features);
  // A feature that maps to one of the core driver ("*GPDKeywordMap:" or
  // "*PPDKeywordMap:"), or one whose "*OEMDataType:" can be read and is not
  // "TEMPORARY".
  virtual bool IsNotTemporary(const std::string& feature);
  // Puts each feature back to its "DefaultOption", in order: the special
  // pages by emptying the document's list, a text feature by its text, any
  // other feature through the constraints (resolved without messages) or,
  // without `withConstraints`, set directly.
  virtual void ResetFeatures(const std::vector<std::string>& features, bool withConstraints);
  // The first "*DataType:" value split into at least two items, the first
  // "STR" (text) or "BYTE" (bytes).
  virtual bool IsStringFeature(const std::string& feature);
  virtual bool IsByteArrayFeature(const std::string& feature);
  // The default text, or the empty text for a feature without a default.
  virtual void ResetTextToDefault(const std::string& feature);
  // Only a feature with a default whose option differs from it is changed.
  virtual void ResetOptionToDefault(const std::string& feature, bool withConstraints);
  // As IsNotTemporary, with "NODATA".
  virtual bool IsNotNoData(const std::string& feature);
  virtual bool IsInvocationFeature(const std::string& feature);

  // A "PRINTER_PROPERTY" feature stays on a device sheet only, every other
  // feature (also one without "*Featuretype:") on a document sheet only.
  void KeepSheetModeFeatures(std::vector<std::string>& features);
  // Drops every feature whose first "*OEMDataType:" value is "EXTERNAL".
  void RemoveExternalFeatures(std::vector<std::string>& features);
  // While "IsEnableChangeHF" reads "True" the header and footer settings are
  // locked for the user: their 17 features are dropped.
  void RemoveHeaderFooterFeatures(std::vector<std::string>& features);

  // The 17 header and footer features, in their fixed order.
  static const std::vector<std::string>& HeaderFooterFeatures();

  IDataMgr* GetDataMgr() const { return m_dataMgr; }
  int32_t GetSheetKind() const { return m_sheetKind; }

 protected:
  // The first value of a feature attribute; false when it cannot be read.
  bool FirstFeatureAttribute(const std::string& feature, const std::string& keyword, std::string& value);
  bool HasFeatureAttribute(const std::string& feature, const std::string& keyword);
  bool IsHeaderFooterLocked();
  // DescriptionIdentityOf the command's data manager.
  std::string DescriptionIdentity() const;

 private:
  bool KeepsData(const std::string& feature, const char* noDataKind);
  bool DataTypeStartsWith(const std::string& feature, const char* kind);

  IDataMgr* m_dataMgr;
  int32_t m_sheetKind;
  // Each feature's "*DataType:" kind as DataTypeStartsWith last found it
  // ("STR", "BYTE", or empty for neither), for the description it was read
  // from: a favorite's comparison asks it of every feature at each refresh.
  const void* m_dataTypesOf = nullptr;
  std::map<std::string, std::string, std::less<>> m_dataTypes;
};

}  // namespace Qvpf
