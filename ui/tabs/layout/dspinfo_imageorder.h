// The adapter of "ImageOrder": while two pages share a sheet
// ("MultipleUp" "2Up") the horizontal orders read as the two texts given
// at construction, since left-to-right and right-to-left are then all
// there is to choose.
#pragma once

#include <string>

#include "platform/wstring.h"
#include "ui/display/adapters/dspinfo_select.h"

namespace Qvpf {

class CDspInfo_ImageOrder : public CDspInfo_Select {
 public:
  CDspInfo_ImageOrder(IDataMgr* dataMgr, WString regularHorzName, WString converseHorzName);
  ~CDspInfo_ImageOrder() override = default;

  WString GetOptionDisplayName(unsigned index) override;

 private:
  WString m_regularHorzName;
  WString m_converseHorzName;
};

}  // namespace Qvpf
