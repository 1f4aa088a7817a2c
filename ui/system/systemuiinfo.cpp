/*
 * Holds what the user interface knows about its printer and caller. The constructor copies handle,
 * name and permission from the sheet's parameters, and GetCallerKind classifies the caller on
 * first use and keeps the answer. CPrintingUIInfo fills the same members from a bare printer
 * handle.
 */
#include "ui/system/systemuiinfo.h"

#include <vector>

#include "framework/util/driverinfo.h"
#include "ui/system/callerkind.h"

namespace Qvpf {

CSystemUIInfo::CSystemUIInfo(HANDLE propertySheet, POEMUIPSPARAM parameters, PFNCOMPROPSHEET callback,
                             int32_t uiKind)
    : m_uiKind(uiKind), m_propertySheet(propertySheet), m_parameters(parameters), m_callback(callback) {
  m_hasParameters = parameters != nullptr;
  if (parameters == nullptr) return;
  m_printer = parameters->hPrinter;
  if (parameters->pPrinterName != nullptr) m_printerName = parameters->pPrinterName;
  // Device and document sheets report missing rights through different flags, so the kind selects
  // the bit to test.
  const DWORD denied = uiKind == kUiKindDevice ? DPS_NOPERMISSION : DM_NOPERMISSION;
  m_mayChange = (parameters->dwFlags & denied) == 0;
}

bool CSystemUIInfo::GetHelpFilePath(WString& path) {
  path = FindDependentFile(m_printer, WSTR(".chm"));
  return !path.empty();
}

SettingsOccasion CSystemUIInfo::GetCallerKind(HWND window, int32_t* titleMatch) {
  // Later calls return the stored answer whatever window they pass. The first one still reads
  // m_parameters, so that block must be valid until then.
  if (m_callerKind == kOccasionNone) {
    int32_t input = 3;
    if (m_hasParameters) {
      if (m_uiKind == kUiKindDevice)
        input = 0;
      else
        input = (m_parameters->dwFlags & DM_USER_DEFAULT) != 0 ? 1 : 2;
    }
    // Stays as it is unless ClassifyCaller gets as far as comparing titles.
    int32_t match = kTitleNotExamined;
    m_callerKind = ClassifyCaller(window, GetPrinterDriverName(m_printer), input, match);
    m_titleMatch = match;
  }
  if (titleMatch != nullptr) *titleMatch = m_titleMatch;
  return m_callerKind;
}

void ShowSaveFailure(HWND window, const CSystemUIInfo& owner) {
  MessageBoxW(window,
              WSTR("The settings could not be saved. You may lack the rights to change this printer's settings."),
              owner.GetPrinterName().empty() ? WSTR("Printer settings") : owner.GetPrinterName().c_str(),
              MB_OK | MB_ICONERROR);
}

WString ReadPrinterName4(HANDLE printer) {
  if (printer == nullptr) return {};
  DWORD needed = 0;
  GetPrinterW(printer, 4, nullptr, 0, &needed);
  // needed is still 0 when the size query fails outright, so this covers that case too.
  if (needed < sizeof(PRINTER_INFO_4W)) return {};
  std::vector<BYTE> buffer(needed);
  if (!GetPrinterW(printer, 4, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
  // pPrinterName points into buffer, so the name is copied before the buffer is released.
  return info->pPrinterName != nullptr ? WString(info->pPrinterName) : WString();
}

// Null parameters make GetCallerKind start from input kind 3, print time.
CPrintingUIInfo::CPrintingUIInfo(HANDLE printer) : CSystemUIInfo(nullptr, nullptr, nullptr, kUiKindDocument) {
  if (printer == nullptr) return;
  m_printer = printer;
  m_printerName = ReadPrinterName4(printer);
  m_mayChange = true;
}

}  // namespace Qvpf
