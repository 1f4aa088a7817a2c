// The printer's paper forms by slot, read-only: slot n (1 to 20) is the form
// at index n - 1 of the form list, the common forms first and the user's
// own after them. The list is fetched on every call, so that a form added
// or removed elsewhere shows at once; a slot beyond the list reads 0 or the
// empty name. Writes are accepted and change nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wstring.h"
#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

// Widths (5889 to 5908) and lengths (5909 to 5928) in tenths of a
// millimetre.
class CDdmAdpt_CustomPaperSize : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
};

// Names (5929 to 5948).
class CDdmAdpt_CustomPaperName : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  HRESULT GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, WString& text) override;
  HRESULT SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WString& text) override;
};

}  // namespace Qvpf
