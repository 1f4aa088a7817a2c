// Rules that turn the current options of several related features into one
// decision of the finisher, the paper path or the output bins: the tray
// number of a tray index, the sheet size of a booklet, the orientation of
// the printed sheet, the staple, punch and folding codes, the numeric paper
// codes of the application settings interface and the mailbox output bin.
//
// All reads go through the manager's GetOptionString (a failed read, or a
// null manager, counts as an empty option); option names compare exactly.
#pragma once

#include <cstdint>
#include <string>

#include "framework/datamgr/idatamgr.h"
#include "framework/manager/idevicemodelmgr.h"
#include "platform/win32.h"

namespace Qvpf {

// The option-list selectors of "PaperSize" used by the paper codes.
inline constexpr DWORD kPaperGroupFixed = 1;      // the description's paper sizes
inline constexpr DWORD kPaperGroupUserForms = 8;  // the per-user forms
inline constexpr DWORD kPaperGroupSpooler = 20;   // the spooler's forms

// The printer's tray number of a tray index. 0 is tray 1; with the
// high-capacity tray composition "4TrayHC" the indexes from 3 on move up by
// two, otherwise the indexes from 5 on move up by one. An unreadable
// composition leaves the index as it is.
DWORD MapTrayNumber(IDataMgr* data, DWORD index);

// False only when "pfsst_A3Device" reads "False".
bool IsA3Device(IDeviceModelMgr* manager);

// Whether (paper, booklet output) is one of the device's booklet pairs.
bool IsSupportedBookletPair(IDeviceModelMgr* manager, const std::string& paper, const std::string& output);

// The paper size a booklet is laid out on; always true.
bool SelectBookletPaperSize(IDeviceModelMgr* manager, const std::string& paper, const std::string& output,
                            std::string& size);

// SelectBookletPaperSize corrected for the signature sizes the device's
// PostScript booklet supports ("A4" in place of an unsupported size).
bool GetBookletSheetSize(IDeviceModelMgr* manager, const std::string& paper, const std::string& output,
                         std::string& size);

// "Portrait" or "Landscape": the orientation of the printed sheet, turned
// by the N-up layouts that rotate the page (every one but 4, 9 and 16 up).
std::string GetEffectiveOrientation(IDeviceModelMgr* manager);

// The finisher's codes: staple position 0-15, punch position 0-5, folding
// type 0-6.
int32_t GetMixSizeStaplePosition(IDeviceModelMgr* manager);
int32_t GetMixSizePunchPosition(IDeviceModelMgr* manager);
int32_t GetMixSizeFoldingType(IDeviceModelMgr* manager);

// The application-settings code of a "PaperSize" option as decimal text:
// "0" for "NotDefined" or when a group list cannot be read, the option's
// "*DdmMap:" value for a fixed size, 20000 + index for a spooler form,
// 10000 + index for a per-user form, "256" for any other option without a
// well-formed "*DdmMap:" value.
std::string GetDdmMapValue(IDeviceModelMgr* manager, const std::string& option);

// The "PaperSize" option of a code (the reverse of GetDdmMapValue), or
// "NotDefined".
std::string FindPaperSizeByDdmMap(IDeviceModelMgr* manager, const std::string& code);

// Moves the output to a mailbox bin ("MailBin3": "OutputMethod" "MailBin3",
// "OutputBin" "MainBin3") when the system chooses the mailbox bin and the
// current output allows the move; true when both were set.
bool SetMailboxOutputBin(IDeviceModelMgr* manager, const std::string& mailbox);

}  // namespace Qvpf
