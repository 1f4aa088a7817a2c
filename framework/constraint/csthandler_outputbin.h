// The output-bin rule handler: a decorator over a constraint handler whose
// only own rule is its resolution. Whatever change is asked for, it works
// out the "OutputBin" option that the present finishing settings call for
// (finisher model, stacker, output method, stapling, punching, folding,
// booklets, covers from the interposer, offset stacking) and reports it as
// the one pair of the final set when it differs from the current output
// bin. Every other operation goes to the base handler.
//
// The device-model manager runs one when printing starts and applies its
// single pair; the property sheet and the output-bin display control make
// one over the data-manager facade's handler and manager.
#pragma once

#include <cstdint>
#include <string>

#include "framework/constraint/csthandler_override.h"
#include "framework/manager/idevicemodelmgr.h"

namespace Qvpf {

// Finisher codes of OutputBinConditions::finisher.
inline constexpr uint8_t kOutBinFinisherNone = 0;
inline constexpr uint8_t kOutBinFinisherLight = 1;
inline constexpr uint8_t kOutBinFinisherB = 2;
inline constexpr uint8_t kOutBinFinisherC = 3;
inline constexpr uint8_t kOutBinFinisherD = 4;
inline constexpr uint8_t kOutBinFinisherCBooklet = 5;
inline constexpr uint8_t kOutBinFinisherDFold = 6;
inline constexpr uint8_t kOutBinFinisherSB = 7;
inline constexpr uint8_t kOutBinFinisherA = 10;
inline constexpr uint8_t kOutBinFinisherOther = 15;

// Output-method codes of OutputBinConditions::outputMethod ("MailBin1" to
// "MailBin10" are 3 to 12). An option outside the list, or an unreadable
// one, is kOutBinMethodUnknown, which keeps "CenterTray".
inline constexpr uint8_t kOutBinMethodNone = 0;
inline constexpr uint8_t kOutBinMethodLargeStack = 1;
inline constexpr uint8_t kOutBinMethodFaceUp = 2;
inline constexpr uint8_t kOutBinMethodMailBin1 = 3;
inline constexpr uint8_t kOutBinMethodMailBin10 = 12;
inline constexpr uint8_t kOutBinMethodFaceDown = 13;
inline constexpr uint8_t kOutBinMethodTop = 14;
inline constexpr uint8_t kOutBinMethodHCStack = 18;
inline constexpr uint8_t kOutBinMethodUnknown = 0xFF;

// The settings the output bin follows from. The flags are 0 or 1.
struct OutputBinConditions {
  uint8_t finisher = kOutBinFinisherNone;
  uint8_t stacker = 0;           // "Stacker" is not "False"
  uint8_t outputMethod = kOutBinMethodNone;
  uint32_t offsetCatchTray = 0;  // "OffsetCatchTray" is "True"
  uint8_t offsetStacking = 0;    // "OffsetStacking" is not "None"
  uint8_t staplePosition = 0;    // GetMixSizeStaplePosition; 11 is the booklet staple
  uint8_t pageLayout = 0;        // "PageLayout": "None" 0, "Poster" 1, any other 2
  uint32_t foldAndStaple = 0;    // "BookletFinishing" is "FoldAndStaple"
  uint8_t punchPosition = 0;     // GetMixSizePunchPosition
  uint8_t folding = 0;           // GetMixSizeFoldingType
  uint32_t innerOutputTray = 0;  // "InnerOutputTray" is "True"
  uint32_t interposer = 0;       // a cover or separator comes from the interposer
};

class CCstHandler_OutputBin : public CCstHandler_Override {
 public:
  // Neither pointer is owned.
  CCstHandler_OutputBin(ICstHandler* base, IDeviceModelMgr* manager)
      : CCstHandler_Override(base), m_manager(manager) {}

  // The requested feature and option are not used: adds ("OutputBin", the
  // bin the settings call for) when it differs from the current option.
  // The base handler's resolution is not run. Always true.
  bool ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                     const std::string& option, CFinalSolutionsInfo& solutions) override;

  // Fills the conditions from the present settings; an unreadable setting
  // reads as an empty text.
  virtual void ReadOutputConditions(OutputBinConditions& conditions);
  // The bin for the conditions (reading "JobType", the paper features and
  // the description's globals as it goes). Always true.
  virtual bool GetOutputBinName(const OutputBinConditions& conditions, std::string& name);

 private:
  std::string OptionOf(const std::string& feature);
  bool ReadOption(const std::string& feature, std::string& option);
  std::string AFinisherBin();

  IDeviceModelMgr* m_manager;
};

}  // namespace Qvpf
