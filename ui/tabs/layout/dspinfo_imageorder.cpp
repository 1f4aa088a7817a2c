/*
 * Picks an option's name at each call from the current "MultipleUp", so one index can read
 * differently from call to call.
 */
#include "ui/tabs/layout/dspinfo_imageorder.h"

#include <utility>

#include "ui/display/controls/ctrlbase.h"

namespace Qvpf {

// The base gets no feature yet; it is bound later.
CDspInfo_ImageOrder::CDspInfo_ImageOrder(IDataMgr* dataMgr, WString regularHorzName,
                                         WString converseHorzName)
    : CDspInfo_Select(dataMgr, nullptr),
      m_regularHorzName(std::move(regularHorzName)),
      m_converseHorzName(std::move(converseHorzName)) {}

WString CDspInfo_ImageOrder::GetOptionDisplayName(unsigned index) {
  if (m_dataMgr != nullptr && HasCurrentOption(m_dataMgr, "MultipleUp", "2Up")) {
    const std::string option = GetOptionName(index);
    if (option == "Regular_Horz") return m_regularHorzName;
    if (option == "Converse_Horz") return m_converseHorzName;
  }
  // Other options, and other page counts, keep their usual names.
  return CDspInfo_Select::GetOptionDisplayName(index);
}

}  // namespace Qvpf
