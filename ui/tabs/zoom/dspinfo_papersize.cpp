#include "ui/tabs/zoom/dspinfo_papersize.h"

#include "framework/datamgr/idatamgr.h"
#include "framework/util/strutil.h"
#include "ui/display/textformat.h"

namespace Qvpf {
namespace {

// A custom dimension in the feature's tenths of a millimetre as whole
// millimetres; 0 when it cannot be read.
WString Millimetres(IDataMgr* dataMgr, const char* feature) {
  int32_t value = 0;
  if (dataMgr == nullptr || FAILED(dataMgr->GetOptionInt(feature, value))) value = 0;
  return Utf8ToWide(std::to_string(value / 10));
}

}  // namespace

WString CDspInfo_PaperSize::GetOptionDisplayName(unsigned index) {
  const WString name = CDspInfo_Select::GetOptionDisplayName(index);
  if (GetOptionName(index) != "SpecifySize") return name;
  const WString width = Millimetres(m_dataMgr, "CustomPageWidth");
  const WString length = Millimetres(m_dataMgr, "CustomPageLength");
  // The name comes from the description: only its "%s" take the two
  // sizes, and the result is never cut, whatever the name's length.
  m_customName = FormatStringArgs(name, {width, length}, name.size() + width.size() + length.size() + 1);
  return m_customName;
}

}  // namespace Qvpf
