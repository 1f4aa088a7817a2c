// The texts of the custom forms dialog: the selected form's size
// ("CustomFormSizeInfo") and the allowed width and length range in the
// current unit (string 20505 with six inserts).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wstring.h"
#include "ui/dialogs/customform/keptformregistry.h"
#include "ui/display/controls/texts/statictext.h"

namespace Qvpf {

// Fills a resource text's "%1" .. "%n" inserts through the platform's
// message formatter with `inserts` (strings only). A text that names an
// insert past them, "%0", or an insert with a format of its own ("%1!d!")
// is returned as it stands, so that nothing is read past the arguments.
WString FillInserts(const WString& text, const std::vector<WString>& inserts);

// One length (tenths of a millimetre) as the range text shows it: unit 0
// millimetres with one decimal, 1 inches with two, 2 whole points; numbers
// with a fraction through `fractionPattern` (string 50128, its first "."
// standing for `separator`).
WString FormatFormLength(int32_t tenths, int32_t unit, const WString& fractionPattern,
                                const WString& separator);

class CStaticText_FormSizeInfo : public CStaticText, public CKeptFormRegistry {
 public:
  CStaticText_FormSizeInfo(CSystemUIInfo* owner, IDataMgr* dataMgr, HWND dialog, const std::string& name,
                           const std::string& displayName, int32_t titleStringId)
      : CStaticText(owner, dataMgr, dialog, name, displayName, titleStringId), CKeptFormRegistry(dataMgr) {}
  LRESULT OnRefresh(CMsgInfo& message) override;
};

class CStaticText_FormInfo : public CStaticText {
 public:
  using CStaticText::CStaticText;
  LRESULT OnPageActivate(CMsgInfo& message) override;
  LRESULT OnRefresh(CMsgInfo& message) override;

  // The range from the description; false when a bound cannot be read.
  bool LoadRange();
  WString BuildText(int32_t unit);
  const WString& GetRangeText() const { return m_text; }

 private:
  void Show();

  WString m_text;
  int32_t m_unit = 0;
  int32_t m_minLength = 0;
  int32_t m_maxLength = 0;
  int32_t m_minWidth = 0;
  int32_t m_maxWidth = 0;
};

}  // namespace Qvpf
