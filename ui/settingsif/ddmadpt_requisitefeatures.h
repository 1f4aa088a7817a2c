// The six basic settings that printers of languages other than PostScript
// always offer: where the description gives one of their features no
// identifier of its own, this adapter answers the identifier with a fixed
// value and accepts every write without changing anything. It registers
// last, so it never takes an identifier that another adapter serves.
#pragma once

#include <cstdint>
#include <vector>

#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

class CDdmAdpt_RequisiteFeatures : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;

  // The fixed value; S_OK, leaving the value alone, for another identifier.
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  // The identifier of each basic feature without a "*DdmMap:", asked of
  // the description at every call.
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;
  // Whether any identifier is left to serve; the factory registers the
  // adapter only then.
  virtual bool HasFeatureIds();
};

}  // namespace Qvpf
