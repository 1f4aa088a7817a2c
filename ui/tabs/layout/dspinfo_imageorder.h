// The adapter of "ImageOrder": while two pages share a sheet
// ("MultipleUp" "2Up") the horizontal orders read as the two texts given
// at construction, since left-to-right and right-to-left are then all
// there is to choose.
#pragma once

#include <string>

#include "ui/display/adapters/dspinfo_select.h"

namespace Qvpf {

class CDspInfo_ImageOrder : public CDspInfo_Select {
 public:
  CDspInfo_ImageOrder(IDataMgr* dataMgr, std::u16string regularHorzName, std::u16string converseHorzName);
  ~CDspInfo_ImageOrder() override = default;

  std::u16string GetOptionDisplayName(unsigned index) override;

 private:
  std::u16string m_regularHorzName;
  std::u16string m_converseHorzName;
};

}  // namespace Qvpf
