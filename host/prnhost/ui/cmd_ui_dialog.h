// prnhost ui dialog: one dialog of a resource DLL with a recording dialog
// procedure, driven by user actions.
#pragma once

#include <string>
#include <utility>

#include "host/prnhost/command.h"
#include "platform/win32.h"
#include "ui/system/systemuiinfo.h"

namespace prnhost {

// The sheet context a property sheet of the printer would hand its pages.
class HostSheetInfo : public Qvpf::CSystemUIInfo {
 public:
  HostSheetInfo(HANDLE printer, std::u16string name, bool mayChange, int32_t uiKind, Qvpf::SettingsOccasion caller)
      : CSystemUIInfo(nullptr, nullptr, nullptr, uiKind) {
    m_printer = printer;
    m_printerName = std::move(name);
    m_mayChange = mayChange;
    m_callerKind = caller;
  }
};

// The words after "ui dialog". Exit code 0, 3 when an action was impossible.
// The usage text follows "prnhost ui dialog ".
int RunUiDialog(const Args& args);
extern const char kUiDialogUsage[];
// The second form, --printer NAME --name LAYOUT: a feature dialog of the
// printer made and run by the plug-in's own code. Exit code 0; 3 when an
// action was impossible; 4 when no dialog is made for the name.
int RunUiDialogForPrinter(const Args& args);
// A resource DLL as --module names it (a host path, a name the loader
// finds, a file of the printer driver folder), loaded as data; null with
// the last error set when it cannot be.
HMODULE LoadResourceModule(const std::string& name);

}  // namespace prnhost
