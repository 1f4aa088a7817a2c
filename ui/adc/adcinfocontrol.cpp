// The run of automatic device configuration: the interface, the
// preparation, opening the device, the read-back of the address and the
// application of the mapped options.
#include <cstring>
#include <list>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/feature/customizeinfo.h"
#include "framework/message/cstmessages_plain.h"
#include "framework/rules/settingsqueries.h"
#include "framework/util/strutil.h"
#include "platform/winspool.h"
#include "ui/adc/adcinfocontrol.h"

namespace Qvpf {

namespace {

constexpr DWORD kAdcNetworkAddressSize = 256;
constexpr DWORD kAdcCommunityNameSize = 32;
constexpr UINT kAdcLanguageIdString = 8308;
constexpr UINT kAdcReadString = 30107;
constexpr UINT kAdcNotReadString = 30108;
// The first buffer for the driver's level-3 record: the sample's is 4.5 KiB
// (a score of dependent files with their folder), and a record that does
// not fit is packed by the spooler twice.
constexpr size_t kAdcDriverInfoSize = 16 * 1024;

// The decimal number at the start of a text (0 when there is none).
WORD LeadingNumber(const WString& text) {
  DWORD value = 0;
  for (WCHAR c : text) {
    if (c < WCH('0') || c > WCH('9')) break;
    value = value * 10 + static_cast<DWORD>(c - WCH('0'));
    // Testing inside the loop keeps the DWORD from wrapping, since the value is at most 65535
    // before the next digit. "1033,x" gives 1033; "70000" passes the WORD range at its fifth digit
    // and gives 0, the same as no number.
    if (value > 0xFFFF) return 0;
  }
  return static_cast<WORD>(value);
}

}  // namespace

CADCInfomationControl::CADCInfomationControl(HWND owner, IDataMgr* dataMgr) : m_dataMgr(dataMgr), m_owner(owner) {}

CADCInfomationControl::~CADCInfomationControl() { CloseOpenDevice(); }

// The handle is cleared before the call, so a second close does nothing. OpenDevice on a refusal,
// Run at its end and the destructor can therefore all call it.
void CADCInfomationControl::CloseOpenDevice() {
  if (m_device == nullptr) return;
  void* device = m_device;
  m_device = nullptr;
  if (m_interface) m_interface->CloseDevice(device);
}

DWORD CADCInfomationControl::Run(WORD mode, std::string& address) {
  if (m_dataMgr == nullptr) return kAdcFailure;
  // The choice between local and network access is made on the first run and kept for later runs
  // of this object.
  if (!m_interface) {
    if (IsLocalADCAllowed())
      m_interface = std::make_unique<CADCIFLocal>(m_dataMgr->GetPrinterHandle());
    else
      m_interface = std::make_unique<CADCIFNet>();
  }
  m_mode = mode;
  DWORD result = kAdcFailure;
  if (PrepareDeviceAccess()) result = OpenDevice();
  // Mode 3 skips the read-back and hands out the address PrepareDeviceAccess loaded. In the other
  // modes a false read-back leaves the caller's address untouched and applies no options.
  if (mode == 3 || ReadDeviceAddress(result)) {
    address = m_networkAddress;
    // Options need kAdcSuccess itself, not just an accepted answer, and mode 2 asks for the
    // address alone. A refusal over locked options turns the result into a failure, though mode 1
    // has already stored the address by then.
    if (result == kAdcSuccess && mode != 2 && !ApplyDeviceOptions()) result = kAdcFailure;
  }
  CloseOpenDevice();
  return result;
}

DWORD CADCInfomationControl::RunAndReport(std::string& address) {
  const DWORD result = Run(1, address);
  std::string bidi;
  // The two reports use different tests: an accepted answer other than kAdcSuccess would set this
  // feature to On and still show the not-read text below.
  if (GetBidiFeatureName(m_dataMgr, bidi) == S_OK) m_dataMgr->SetOptionString(bidi, IsAdcAccepted(result) ? "On" : "Off");
  WString text;
  if (m_dataMgr->LoadDescriptionString(result == kAdcSuccess ? kAdcReadString : kAdcNotReadString, text))
    m_dataMgr->SetOptionWide("ADCResult", text);
  return result;
}

// The names are converted into members because the record's strings do not outlive the local
// buffer. A null field becomes an empty name, and a failed read leaves the earlier names in place.
bool CADCInfomationControl::ReadPrinterNames() {
  std::vector<BYTE> buffer;
  const PRINTER_INFO_2W* printer = ReadPrinterInfo(buffer);
  if (printer == nullptr) return false;
  m_driverName = printer->pDriverName ? WideToAnsi(printer->pDriverName) : std::string();
  m_portName = printer->pPortName ? WideToAnsi(printer->pPortName) : std::string();
  m_printerName = printer->pPrinterName ? WideToAnsi(printer->pPrinterName) : std::string();
  return true;
}

bool CADCInfomationControl::PrepareDeviceAccess() {
  WString stringModule;
  if (!m_dataMgr->QueryResourceOption("String", stringModule)) return false;
  // The address is loaded ahead of the checks on printer and library, so mode 3 can still return
  // it when one of those fails.
  m_networkAddress.clear();
  m_dataMgr->GetOptionString("NetworkAddress", m_networkAddress);
  WString language;
  // A language of 0 means none is known; OpenDevice then leaves out the language attribute.
  m_languageId = m_dataMgr->LoadResourceString(stringModule, kAdcLanguageIdString, language) ? LeadingNumber(language) : 0;
  if (!ReadPrinterNames()) return false;

  // The library lies in the folder of the driver's first dependent file.
  m_libraryPath.clear();
  HANDLE printer = m_dataMgr->GetPrinterHandle();
  // A first buffer that most drivers fit, then one of the size asked for.
  // The wide record: only the first dependent file is turned into the
  // ANSI code page, not every name of the record.
  std::vector<BYTE> buffer(kAdcDriverInfoSize, 0);
  DWORD needed = 0;
  bool read = GetPrinterDriverW(printer, nullptr, 3, buffer.data(), static_cast<DWORD>(buffer.size()), &needed) != FALSE;
  // Only a buffer that is too small is worth a second call; the spooler has then put the size it
  // wants in needed.
  if (!read && GetLastError() == ERROR_INSUFFICIENT_BUFFER && needed != 0) {
    buffer.assign(needed, 0);
    read = GetPrinterDriverW(printer, nullptr, 3, buffer.data(), needed, &needed) != FALSE;
  }
  {
    if (read) {
      const auto* driver = reinterpret_cast<const DRIVER_INFO_3W*>(buffer.data());
      std::string library;
      // The dependent files are a list of zero-terminated names closed by an empty one, so an
      // empty first name means an empty list.
      if (driver->pDependentFiles != nullptr && *driver->pDependentFiles != WCH('\0') &&
          m_dataMgr->GetGlobalAttributeString("*DriverADCDLL:", library) == S_OK && !library.empty()) {
        const std::string first = WideToAnsi(driver->pDependentFiles);
        const size_t slash = first.find_last_of("\\/");
        // With a first file C:\drv\3\a.dll and a library x.dll the path becomes C:\drv\3\x.dll. A
        // name without a folder leaves the path empty, which fails the preparation below.
        if (slash != std::string::npos) m_libraryPath = first.substr(0, slash + 1) + library;
      }
    }
  }
  if (m_libraryPath.empty()) return false;

  m_resolutionLibrary.clear();
  m_deviceLibrary.clear();
  m_deviceObjectId.clear();
  m_communityName.clear();
  // From here on nothing fails the preparation: these values are optional, and one that is not
  // found is passed on empty.
  m_dataMgr->GetGlobalAttributeString("*AddResoDLL:", m_resolutionLibrary);
  m_dataMgr->GetGlobalAttributeString("*DeviceDLL:", m_deviceLibrary);
  m_dataMgr->GetGlobalAttributeString("*SysObjectID:", m_deviceObjectId);
  m_dataMgr->GetOptionString("CommunityName", m_communityName);
  return true;
}

DWORD CADCInfomationControl::OpenDevice() {
  if (!m_interface || !m_interface->SetLibrary(m_libraryPath)) return kAdcFailure;
  m_device = m_interface->OpenDevice(m_resolutionLibrary, m_deviceLibrary, 0);
  if (m_device == nullptr) return kAdcFailure;

  DWORD result = kAdcSuccess;
  // Keeps the latest answer as the result, so the caller gets the code of the step that was
  // refused; the accepted flag then skips all later steps.
  auto step = [&](DWORD answer) {
    result = answer;
    return IsAdcAccepted(answer);
  };
  bool accepted = true;
  if (m_languageId != 0) accepted = step(m_interface->SetAttribute(m_device, "_QVZADC_LangId", &m_languageId));
  if (accepted) accepted = step(m_interface->SetAttribute(m_device, "_QVZADC_Mode", &m_mode));
  // The stored address is offered to the device library only in modes 2 and 3, and only when there
  // is one.
  if (accepted && (m_mode == 2 || m_mode == 3) && !m_networkAddress.empty())
    accepted = step(m_interface->SetAttribute(m_device, "_QVZADC_EWSTryAddress", m_networkAddress.c_str()));
  if (accepted) accepted = step(m_interface->SetAttribute(m_device, "_QVZADC_CommunityName", m_communityName.c_str()));
  if (accepted)
    accepted = step(m_interface->SelectDevice(m_device, m_owner, m_portName, m_driverName, m_deviceObjectId));
  // After a refusal no handle remains. After acceptance the device stays open for the read-back
  // and the options, and Run closes it.
  if (!accepted) CloseOpenDevice();
  return result;
}

bool CADCInfomationControl::ReadDeviceAddress(DWORD openResult) {
  if (m_mode == 2 && openResult != kAdcSuccess) return false;
  std::string address;
  if (IsAdcAccepted(openResult) && m_interface && m_device != nullptr) {
    char buffer[kAdcNetworkAddressSize] = {};
    if (!IsAdcAccepted(m_interface->GetValueString(m_device, "_QVZADC_NetworkAddress", 0, buffer, sizeof(buffer))))
      return false;
    // Only an address that is one replaces the stored address.
    std::string read;
    address = IsUsableDeviceText(buffer, sizeof(buffer), read) && IsAcceptableAddress(read) ? read : m_networkAddress;
    // Outside mode 1 the address stays in this object for Run to return; the NetworkAddress option
    // is not written.
    if (m_mode != 1) {
      m_networkAddress = address;
      return true;
    }
    char community[kAdcCommunityNameSize] = {};
    // The community name is read before the address is stored, so a refusal here changes neither
    // option.
    if (!IsAdcAccepted(
            m_interface->GetValueString(m_device, "_QVZADC_CommunityName", 0, community, sizeof(community))))
      return false;
    std::string name;
    if (IsUsableDeviceText(community, sizeof(community), name) && name != m_communityName) {
      m_communityName = name;
      m_dataMgr->SetOptionString("CommunityName", name);
    }
  }
  // When the device was not opened or accepted, the address is still empty here, and this clears
  // the stored one.
  m_dataMgr->SetOptionString("NetworkAddress", address);
  m_networkAddress = address;
  return true;
}

void CADCInfomationControl::ShowMessage116() {
  WString stringModule;
  if (!m_dataMgr->QueryResourceOption("String", stringModule)) return;
  CCstMessage_116 message(m_dataMgr, stringModule, m_owner);
  message.Show();
}

// Checks the whole set before ApplyDeviceOptions writes any of it, so one conflict discards
// everything. A locked feature is no conflict when the device reports the very option it is locked
// to.
bool CADCInfomationControl::RefuseLockedOptions() {
  CCustomizeInfo customize(m_dataMgr->GetDeviceModelMgr(), nullptr);
  for (const auto& [feature, option] : m_options) {
    if (customize.IsLocked(feature) && !customize.IsLockedToOption(feature, option)) {
      ShowMessage116();
      // Clearing invalidates the loop's references, so the function must return at once.
      m_options.clear();
      return true;
    }
  }
  return false;
}

bool CADCInfomationControl::ApplyDeviceOptions() {
  std::list<std::string> listed;
  m_dataMgr->GetOptionNameList("InstallableOptionList", listed, 0);
  m_options.clear();
  MapInstalledOptions(std::vector<std::string>(listed.begin(), listed.end()));
  if (RefuseLockedOptions()) return false;
  for (const auto& [feature, option] : m_options) m_dataMgr->SetOptionString(feature, option);

  AdcOptionMap trays;
  // A failed tray mapping leaves the tray options as they are and does not fail the run.
  if (MapTrayPapers(trays) == S_OK)
    for (const auto& [feature, option] : trays) m_dataMgr->SetOptionString(feature, option);

  // The layout rules run after the device's options are set, so that they work on the new values;
  // their solutions are then written over the current settings.
  if (m_mode == 1) {
    CFinalSolutionsInfo solutions;
    if (m_dataMgr->ResolveChangeWithLayoutRules(nullptr, 0, "AllProp", "OPEN", solutions))
      for (const ConstraintSolution& pair : solutions.GetSolutions()) m_dataMgr->SetOptionString(pair.feature, pair.option);
  }
  return true;
}

}  // namespace Qvpf
