// The tray paper adapter: for each input tray position, the paper loaded
// in it (size, feed direction, type, width, length and colour), held in the
// per-tray features that automatic device configuration fills from the
// printer ("PaperSize_Tray1" and its siblings). 20 positions of six kinds
// make 120 identifiers; only positions 1 to 7 and 11 have features, and 11
// reads the "Tray8" ones. A high-capacity feeder moves trays between
// positions ("HCFTray"). Every read and write works on the devmode given
// with the call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

struct FormRecord;

// The kinds of value of a tray position.
enum TrayPaperKind : uint8_t {
  kTrayPaperSize = 1,
  kTrayFeedDirection = 2,
  kTrayPaperType = 3,
  kTrayPaperWidth = 4,
  kTrayPaperLength = 5,
  kTrayPaperColor = 6,
};

// One identifier: its kind and position (1 to 20). The table ends with a
// row of identifier 0.
struct TrayPaperFeature {
  uint16_t id;
  uint8_t kind;
  uint8_t position;
};

inline constexpr size_t kTrayPaperIdCount = 120;
using TrayPaperTable = std::array<TrayPaperFeature, kTrayPaperIdCount + 1>;
// In the order GetFeatureIds lists the identifiers.
extern const TrayPaperTable TrayPaperFeatureTable;

// The identifier of a kind at a position; 0 for neither.
uint16_t TrayPaperId(int kind, int position);

class CDdmAdpt_PaperInDevice : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;

  // For each position, width, length, size, feed direction, type and
  // colour; positions 1 to 15, then 16 to 20.
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
  // The values depend on the description; none are listed.
  bool EnumValues(WORD id, std::vector<int32_t>& values) override;

  // The identifier of the same kind at the position the feeder option
  // `hcfTray` exchanges it with; `id` itself when there is none.
  static uint16_t ExchangeHcfTrayId(uint16_t id, const char* hcfTray);
  // The kind and the feature of an identifier (an empty name for a
  // position without a feature); false for an identifier not in the table.
  static bool LookUpTrayFeature(uint16_t id, int* kind, std::string* feature);

 private:
  struct Call;

  // The readers and writers of each kind, on the position after the
  // feeder's exchange and the feature of that position.
  HRESULT GetTrayPaperSize(Call& call, int position, const std::string& feature, int32_t* value);
  HRESULT GetTrayPaperType(Call& call, const std::string& feature, int32_t* value);
  HRESULT GetTrayPaperDimension(Call& call, int position, const std::string& feature, int32_t* value);
  HRESULT GetTrayPaperColor(Call& call, const std::string& feature, int32_t* value);
  HRESULT SetTrayPaperSize(Call& call, int position, const std::string& feature, int32_t value);
  HRESULT SetTrayFeedDirection(Call& call, const std::string& feature, int32_t value);
  HRESULT SetTrayPaperType(Call& call, const std::string& feature, int32_t value);
  HRESULT SetTrayPaperDimension(Call& call, int position, const std::string& feature, int32_t value);
  HRESULT SetTrayPaperColor(Call& call, const std::string& feature, int32_t value);

  // The code of the tray's option among the options of `optionsOf` (its
  // first "*DdmMap:" value); `none` when the tray holds no such option.
  HRESULT ReadCodedOption(Call& call, const std::string& feature, const char* optionsOf, int32_t none,
                          int32_t* value);
  // The first option of `optionsOf` (not "SameAsPaperSize") whose first
  // "*DdmMap:" value is `code`, written to the tray's feature; E_FAIL when
  // no option carries the code.
  HRESULT WriteOptionOfCode(Call& call, const std::string& feature, const char* optionsOf, int32_t code);
  // The tray's width or length in tenths of a millimetre; false when it
  // cannot be read or does not fit in 32 bits.
  bool ReadDimension(Call& call, const std::string& feature, int32_t* tenths);
  // The first "*DdmMap:" value of an option; false when it has none.
  bool FirstCode(const char* feature, const std::string& option, int32_t* code);

  bool ReadOption(Call& call, const char* feature, std::string& option);
  HRESULT ReadTrayOption(Call& call, const std::string& feature, std::string& option);
  HRESULT WriteTrayOption(Call& call, const std::string& feature, const std::string& option);
  const std::vector<FormRecord>& Forms(Call& call);
  void ReadFeederState(Call& call);
  int FeederState(Call& call);
  uint16_t Exchanged(Call& call, uint16_t id);
  bool IsFeedReversed(Call& call);
  bool IsLeftOut(Call& call, int position);
};

}  // namespace Qvpf
