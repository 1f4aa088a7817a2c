/*
 * Finds the current unit in a small table of string ids and writes the loaded name into the dialog
 * item.
 */
#include "platform/wstring.h"
#include "ui/display/controls/texts/statictext_units.h"

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {

namespace {
struct UnitString {
  const char* option;
  UINT string;
};
constexpr UnitString kUnitStrings[] = {{"Millimeter", 13093}, {"Inches", 13094}, {"Point", 35235}};
}  // namespace

LRESULT CStaticText_Units::OnRefresh(CMsgInfo&) {
  GetChangeFlags();
  WString text;
  std::string unit;
  if (SUCCEEDED(m_dataMgr->GetOptionString("Units", unit))) {
    for (const UnitString& u : kUnitStrings) {
      if (unit == u.option && !m_dataMgr->LoadDescriptionString(u.string, text)) text.clear();
    }
  }
  // Written even when empty: a failed read, a unit outside the table or a failed load blanks the
  // item instead of leaving an old unit on show.
  SetDlgItemTextW(GetDialogWindow(), GetItemId(), text.c_str());
  UpdateState();
  return 1;
}

}  // namespace Qvpf
