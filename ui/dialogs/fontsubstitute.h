// The font-substitution table: which outline (TrueType) fonts the printer
// replaces by which of its own device fonts.
//
// CFontSubstitute presents the table; Create picks the variant for the core
// driver in use:
// - CFontSubstitutePS (the PostScript core): the table lives in the core and
//   is read and written one font at a time through the data manager; the
//   device fonts offered are those the printer's information context
//   enumerates.
// - CFontSubstituteUni (any other core): the plug-in keeps the table, in
//   memory and as the printer data "FontSubTable" (REG_BINARY: pairs of
//   UTF-16LE NUL-terminated strings, outline font then the device font's
//   "*ZFMName:", ascending, closed by an empty name) and "FontSubTableSize"
//   (REG_DWORD, its byte length); the device fonts offered are the
//   description's, by display name.
//
// Every choice list begins with the display name of "DontSubstiture", the
// choice that asks for no substitution. Names compare by UTF-16 code units,
// exactly. Each caller creates its own object, uses it on its thread and
// deletes it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "platform/win32.h"
#include "platform/wingdi.h"

namespace Qvpf {

// Outline font name -> device-font display name.
using FontSubstitutionTable = std::map<WString, WString>;

class CFontSubstitute {
 public:
  // The variant for the core named by "PluginType", its fonts enumerated;
  // null when memory is exhausted. Owned by the caller.
  static std::unique_ptr<CFontSubstitute> Create(IDataMgr* dataMgr, HANDLE printer);

  virtual ~CFontSubstitute();
  CFontSubstitute(const CFontSubstitute&) = delete;
  CFontSubstitute& operator=(const CFontSubstitute&) = delete;

  // The don't-substitute text, then the device fonts.
  virtual HRESULT GetDeviceFontChoices(std::vector<WString>& choices);
  // Inserts the sorted outline fonts in front of what `fonts` holds; E_FAIL
  // (and `fonts` untouched) when there are none.
  virtual HRESULT GetTrueTypeFonts(std::vector<WString>& fonts);
  virtual HRESULT GetSubstitution(const WString& trueType, WString& device);
  // The don't-substitute text removes a substitution.
  virtual HRESULT SetSubstitution(const WString& trueType, const WString& device);
  // False when the table could not be stored.
  virtual bool Save();
  // Adds the stored entries the table lacks.
  virtual void Load();
  // The table the description's "*SubstFont:" lists give, saved unless empty.
  virtual void LoadDefaults();
  virtual void GetTable(FontSubstitutionTable& table);
  virtual void SetTable(FontSubstitutionTable table);
  virtual void AddTrueTypeFont(const WString& name);
  virtual void EnumerateFonts();

 protected:
  CFontSubstitute(IDataMgr* dataMgr, HANDLE printer);
  // The display name of "DontSubstiture"; empty when it cannot be had.
  bool DontSubstituteText(WString& text) const;
  WString DontSubstituteText() const;

  IDataMgr* m_dataMgr;
  HANDLE m_printer;
  HDC m_screen;
  std::vector<WString> m_trueTypeFonts;
};

class CFontSubstitutePS final : public CFontSubstitute {
 public:
  CFontSubstitutePS(IDataMgr* dataMgr, HANDLE printer);
  ~CFontSubstitutePS() override;

  HRESULT GetDeviceFontChoices(std::vector<WString>& choices) override;
  HRESULT GetSubstitution(const WString& trueType, WString& device) override;
  HRESULT SetSubstitution(const WString& trueType, const WString& device) override;
  // Sets the first printer property that maps onto a core keyword to its own
  // option, so that the core stores its settings, substitutions included.
  bool Save() override;
  void EnumerateFonts() override;
  void AddDeviceFont(const WString& name);

 private:
  HDC m_infoContext = nullptr;
  std::vector<WString> m_deviceFonts;
};

class CFontSubstituteUni final : public CFontSubstitute {
 public:
  CFontSubstituteUni(IDataMgr* dataMgr, HANDLE printer);

  HRESULT GetDeviceFontChoices(std::vector<WString>& choices) override;
  HRESULT GetSubstitution(const WString& trueType, WString& device) override;
  HRESULT SetSubstitution(const WString& trueType, const WString& device) override;
  bool Save() override;
  void Load() override;
  void LoadDefaults() override;
  void GetTable(FontSubstitutionTable& table) override;
  void SetTable(FontSubstitutionTable table) override;
  void EnumerateFonts() override;

  enum class NameMapKey { ZfmName, DisplayName };
  // Device fonts with a "*ZFMName:": ZFM name -> display name, or display
  // name -> ZFM name. A later font overwrites an earlier one of the same key.
  HRESULT BuildFontNameMap(std::map<WString, WString>& map, NameMapKey key);

 private:
  FontSubstitutionTable m_table;
};

// The "FontSubTable" bytes of `table`, names mapped to the device fonts'
// "*ZFMName:" values by `zfmNames` (an empty string where it has none).
std::vector<BYTE> EncodeFontSubTable(const FontSubstitutionTable& table,
                                     const std::map<WString, WString>& zfmNames);
// Hands each pair of "FontSubTable" bytes to `pair` in order, ZFM names as
// stored. The walk stops at the empty name, at the data's end, or before a
// string that the data does not hold whole.
void DecodeFontSubTable(const std::vector<BYTE>& data,
                        const std::function<void(WString&& trueType, WString&& zfm)>& pair);

}  // namespace Qvpf
