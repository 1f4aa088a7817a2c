// Automatic device configuration: asks the printer which options are
// installed, how it is set up and which paper each tray holds, and turns the
// answers into options of the description's installable-option features,
// per-tray paper settings, and the printer's network address and community
// name. Made on the caller's stack for one run, with the caller's owner
// window and data-manager facade.
//
// Modes: 1 (the configuration tab's button): after opening, the address and
// community are read back and stored in their features, the options
// applied, then the layout rules resolved; 2: the address is read back and
// returned, nothing applied; 3 (a page initialising its data): nothing read
// back, the options applied.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "platform/win32.h"
#include "ui/adc/adcinterface.h"

namespace Qvpf {

using AdcOptionMap = std::map<std::string, std::string>;

class CADCInfomationControl {
 public:
  CADCInfomationControl(HWND owner, IDataMgr* dataMgr);
  virtual ~CADCInfomationControl();
  CADCInfomationControl(const CADCInfomationControl&) = delete;
  CADCInfomationControl& operator=(const CADCInfomationControl&) = delete;

  // 0: the whole run; the result of opening (0, 8 or a failure code), or 1
  // when the preparation or the application failed. `address` receives the
  // stored network address in mode 3 or after a successful read-back.
  virtual DWORD Run(WORD mode, std::string& address);
  // 1: Run in mode 1, then the bidirectional feature and "ADCResult" tell
  // the outcome.
  virtual DWORD RunAndReport(std::string& address);
  // 2
  virtual bool ReadDeviceAddress(DWORD openResult);
  // 3
  virtual bool ApplyDeviceOptions();

  // The local path holds: the description allows it, the printer has
  // bidirectional support and a parallel or USB port.
  bool IsLocalADCAllowed();
  // Starts the model's local status program for the printer.
  bool LaunchLocalWebMonitor();

  // The interface the next Run uses instead of making one (it is owned from
  // then on); for callers that reach the device another way.
  void UseInterface(std::unique_ptr<CADCInterface> adcInterface) { m_interface = std::move(adcInterface); }

  // The parts of a run, in the order Run calls them.
  bool PrepareDeviceAccess();
  DWORD OpenDevice();
  bool ReadPrinterNames();

  // The installable options for the names of "InstallableOptionList".
  void MapInstalledOptions(const std::vector<std::string>& names);
  void MapRomVersion();
  void MapFinisherType();
  void MapPunchHoles();
  void MapTrayComposition();
  void MapNormalCreepSize();
  void MapThickCreepSize();
  // The per-tray settings; S_OK or E_FAIL (the map then empty).
  HRESULT MapTrayPapers(AdcOptionMap& trays);
  void ClearCustomPaperNames();
  std::string FindPaperSizeOption(const TrayInfoRecord& record);
  std::string MapPaperType(const TrayInfoRecord& record);
  std::string MapPaperColor(const TrayInfoRecord& record);

  // The option the map holds for the feature when not empty, else its
  // current option.
  std::string GetMappedOrCurrentOption(const std::string& feature);
  // The limit of a "ROMVersion" option; 0 when it cannot be read.
  DWORD GetRomLimit(const std::string& option);
  // "a.b.c" as a x 65536 | b x 256 | c (missing parts 0); false for a text
  // that is not one.
  static bool ParseVersionText(const std::string& text, DWORD& version);
  bool IsOptionHidden(const std::string& feature, const std::string& option);
  std::string FindOptionBySilvaneName(const std::string& feature, const std::string& name);

  const AdcOptionMap& OptionMap() const { return m_options; }
  const std::string& NetworkAddress() const { return m_networkAddress; }
  const std::string& CommunityName() const { return m_communityName; }
  const std::string& LibraryPath() const { return m_libraryPath; }
  const std::string& PortName() const { return m_portName; }
  WORD Mode() const { return m_mode; }

  // The tables of the device's paper types and colours, {device name,
  // option}, searched from the first row.
  struct MediaOptionRow {
    const char* deviceName;
    const char* option;
  };
  static const std::vector<MediaOptionRow>& MediaTypeOptionTable();
  static const std::vector<MediaOptionRow>& MediaColorOptionTable();

  // A device text that may be used: terminated within its field and free of
  // control bytes.
  static bool IsUsableDeviceText(const char* field, size_t size, std::string& text);
  // An address that may become "NetworkAddress": a numeric IPv4 or IPv6
  // text, or a host name of letters, digits, '.' and '-' (1-255 characters).
  static bool IsAcceptableAddress(const std::string& address);

 private:
  bool ReadBoolean(const std::string& name, bool& value);
  bool ReadInteger(const std::string& name, int32_t& value);
  void PutBoolean(const std::string& feature, const std::string& attribute);
  void PutIntegerIs(const std::string& feature, const std::string& attribute, int32_t expected);
  void PutIntegerNonZero(const std::string& feature, const std::string& attribute);
  void MapInstalledMemory();
  void MapHcfTray();
  void MapOffsetCatchTray();
  void MapMailboxPermission(const std::string& name);
  void MapCreepSize(const char* feature, const char* attribute);
  std::string FirstDefaultOption(const std::string& feature);
  bool RefuseLockedOptions();
  void ShowMessage116();
  std::string MapMediaName(const char* field, size_t size, const char* customPrefix,
                           const std::vector<MediaOptionRow>& table, const char* feature);
  void CloseOpenDevice();
  // PRINTER_INFO_2W of the facade's printer into `buffer`; null when it
  // cannot be read.
  const PRINTER_INFO_2W* ReadPrinterInfo(std::vector<BYTE>& buffer);

  IDataMgr* m_dataMgr;
  void* m_device = nullptr;
  HWND m_owner;
  WORD m_languageId = 0;
  WORD m_mode = 0;
  std::string m_deviceLibrary;
  std::string m_deviceObjectId;
  std::string m_libraryPath;
  std::string m_resolutionLibrary;
  std::string m_driverName;
  std::string m_portName;
  std::string m_printerName;
  std::string m_networkAddress;
  std::string m_communityName;
  AdcOptionMap m_options;
  std::unique_ptr<CADCInterface> m_interface;
  bool m_localAllowed = false;
  bool m_localAllowedKnown = false;
  // The current option of "TrimmerSquareFold" before this run set any.
  std::string m_trimmerBefore;
};

}  // namespace Qvpf
