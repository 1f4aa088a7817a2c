// The predefined watermarks of a printer model: the options of the
// description's "WaterMarkDefaultList", each one watermark named by its
// "*Name:" attribute, read once and loaded into the current "wm" settings on
// request. Nothing writes them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/wingdi.h"

namespace Qvpf {

class IDataMgr;

class CWaterMarkPreDef {
 public:
  // Reads the names of the list through `dataMgr`; keeps no pointer to it.
  explicit CWaterMarkPreDef(IDataMgr* dataMgr);
  CWaterMarkPreDef(const CWaterMarkPreDef&) = delete;
  CWaterMarkPreDef& operator=(const CWaterMarkPreDef&) = delete;

  virtual ~CWaterMarkPreDef() = default;
  // Exact (case-sensitive) search among the names.
  virtual bool Contains(const WString& name) const;
  // The named watermark into the "wm" settings of `dataMgr`; E_FAIL when the
  // name is not predefined, else S_OK (the single sets are not checked: the
  // device model decides what it takes).
  virtual HRESULT LoadWatermark(IDataMgr* dataMgr, const WString& name);
  virtual uint32_t GetCount() const;
  // The same as GetCount: the list holds what the description lists.
  virtual uint32_t GetCapacity() const;
  // In the order of the description's options, each name once.
  virtual const std::vector<WString>& GetNames() const;
  // The font keywords of the option into `font`, zero-filled first.
  virtual void ReadLogFont(IDataMgr* dataMgr, const std::string& option, LOGFONTW& font);
  // The text split at every "|" (a run of bars is one separator; pieces are
  // not trimmed), each piece through MapFontKeyword, the results ORed.
  virtual int32_t MapFontFlags(const std::string& text);
  // A font constant name's value, else the text read as atoi reads it.
  virtual int32_t MapFontKeyword(const std::string& text);
  // The first value of the option's attribute; without the attribute, the
  // first "DefaultOption" of its fallback feature; else empty.
  virtual std::string GetTextAttribute(IDataMgr* dataMgr, const std::string& option, const std::string& keyword);
  // True only for exactly "True".
  virtual bool GetBoolAttribute(IDataMgr* dataMgr, const std::string& option, const std::string& keyword);
  // The option's attribute as UTF-16; without it, the fallback feature's
  // first "DefaultOption" from UTF-8; else empty.
  virtual WString GetWideTextAttribute(IDataMgr* dataMgr, const std::string& option,
                                              const std::string& keyword);
  // GetTextAttribute as a decimal number (0 for an empty text).
  virtual int32_t GetIntAttribute(IDataMgr* dataMgr, const std::string& option, const std::string& keyword);

  // The option keyword that carries a predefined name; empty for none.
  std::string OptionOf(const WString& name) const;

 private:
  std::string m_listFeature;
  std::vector<WString> m_names;
  std::map<WString, std::string> m_options;
  // Entry keyword to the "wm" feature whose default stands in for it.
  std::map<std::string, std::string> m_fallbacks;
};

// The font constant names that predefined watermarks may use, with their
// values; built on first use and kept for the process.
const std::map<std::string, int32_t>& WatermarkFontConstants();

}  // namespace Qvpf
