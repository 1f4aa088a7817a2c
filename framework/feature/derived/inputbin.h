// "InputBin", the plug-in's paper source, kept in step with the PostScript
// core's "InputSlot". Each "InputBin" option may name an "InputSlot" option
// through its "*PPDKeywordMap:" entry; the option map is built at
// construction even when the feature itself names no core keyword.
//
// With the PostScript core a read corrects whichever side is out of step:
// when the core's "InputSlot" is an option that an "InputBin" option maps to
// (the first in option-name order that the macro
// "@CM_InputBin_CannotSelectWhen_HCFTray", evaluated for "InputBin", does not
// exclude), "InputBin" takes
// that option; otherwise "InputSlot" is set back to the slot of the current
// "InputBin". A set also sets "InputSlot". With the Unidrv core the feature
// is a plain description feature.
#pragma once

#include <string>

#include "framework/feature/feature.h"

namespace Qvpf {

class CFeature_InputBin : public CFeature_PlugIn {
 public:
  CFeature_InputBin(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                    const NodeHandle& node, BYTE needOptionUpdate = 0);
  ~CFeature_InputBin() override;

  HRESULT GetOptionImpl(const char** option) override;
  HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) override;
  HRESULT SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                  DWORD* result) override;
  HRESULT SetOptionImpl(const char* option, DWORD* result) override;

  // True when "InputSlot" cannot be read, when the option maps to no slot,
  // or when its slot is the current (or the devmode's) "InputSlot".
  bool MatchesInputSlot(const char* option);
  bool MatchesInputSlotInDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char* option);
  // Sets "InputSlot" (current, or in the devmode) to the option's slot when
  // the option has one; results are not looked at.
  void SetInputSlot(const char* option);
  void SetInputSlotInDevmode(DEVMODEW* devmode, DWORD devmodeSize, const char* option);
  // Brings the two sides in step, as described above. AdoptInputSlot
  // replaces `option` by the adopted "InputBin" option; the devmode form
  // corrects the devmode and leaves `option` as it was read.
  void AdoptInputSlot(const char*& option);
  void AdoptInputSlotInDevmode(DEVMODEW* devmode, DWORD devmodeSize, const char*& option);

 private:
  // The core is the PostScript core (model 1 is not the GPD model).
  bool IsPostScriptCore() const;
  // The first option of the map, in name order, whose slot is `slot` and
  // that the "CannotSelectWhen_HCFTray" macro does not exclude; null when
  // none. The name points into the map.
  const char* FindAdoptableOption(const std::string& slot);
};

}  // namespace Qvpf
