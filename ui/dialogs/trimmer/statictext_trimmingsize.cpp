#include "ui/dialogs/trimmer/statictext_trimmingsize.h"

#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "platform/winwindow.h"
#include "ui/dialogs/trimmer/statictext_displaytrimwidth.h"
#include "ui/display/controls/edits/editbox_decimal.h"

namespace Qvpf {
namespace {

// The display name comes from the description: every insert it may name
// (%1 to %99) reads a slot of this array, so an insert other than %1 and
// %2 finds an empty text instead of memory past the two arguments.
constexpr size_t kInsertSlots = 100;

}  // namespace

LRESULT CStaticText_TrimmingSize::OnRefresh(CMsgInfo&) {
  GetChangeFlags();
  std::string units;
  if (FAILED(m_dataMgr->GetOptionString("Units", units))) units.clear();
  const bool inches = units == "Inches";
  int32_t width = 0;
  if (FAILED(m_dataMgr->GetOptionInt("TrimWidth", width))) width = 0;
  WString separator;
  if (FAILED(m_dataMgr->GetOptionWide("DecimalComma", separator)) || separator.empty()) separator = WSTR(".");
  const WString number =
      inches ? CEditBox_Decimal::FormatDecimal(TenthsMmToHundredthsInch(width), 100, 2, separator, false)
             : CEditBox_Decimal::FormatDecimal(width, 10, 1, separator, false);
  const WString unit = inches ? WSTR("\"") : WSTR("mm");
  WString format;
  if (m_adapter != nullptr) format = m_adapter->GetFeatureDisplayName();
  WString text;
  if (!format.empty()) {
    static const WCHAR kEmpty[] = WSTR("");
    std::vector<DWORD_PTR> inserts(kInsertSlots, reinterpret_cast<DWORD_PTR>(kEmpty));
    inserts[0] = reinterpret_cast<DWORD_PTR>(number.c_str());
    inserts[1] = reinterpret_cast<DWORD_PTR>(unit.c_str());
    LPWSTR buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, format.c_str(), 0,
        0, reinterpret_cast<LPWSTR>(&buffer), 0, reinterpret_cast<va_list*>(inserts.data()));
    if (length != 0 && buffer != nullptr) text.assign(buffer, length);
    if (buffer != nullptr) LocalFree(buffer);
  }
  if (m_controlWindow != nullptr) SetWindowTextW(m_controlWindow, text.c_str());
  UpdateState();
  return 1;
}

}  // namespace Qvpf
