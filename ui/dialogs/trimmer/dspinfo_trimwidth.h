// The number adapter of the trim-width controls: everything a control sees
// (value and range) is the shown trim width, half the long edge less the
// stored "TrimWidth"; the range is the stored one mirrored.
#pragma once

#include <cstdint>

#include "ui/display/adapters/dspinfo_value.h"

namespace Qvpf {

class CDspInfo_TrimWidth : public CDspInfo_Value {
 public:
  // Not bound yet: the framework binds it to the control's feature.
  explicit CDspInfo_TrimWidth(IDataMgr* dataMgr) : CDspInfo_Value(dataMgr, nullptr) {}

  // The stored value converted; true when the held value changed.
  bool ReadValue() override;
  // Stores the held value converted back when it differs. Nothing is
  // written while the long edge cannot be had: the conversion would then
  // store a value computed from nothing over the user's own.
  bool WriteValue() override;
  // The stored minimum and maximum converted, so their ends swap.
  int32_t GetMaxValue() override;
  int32_t GetMinValue() override;
};

}  // namespace Qvpf
