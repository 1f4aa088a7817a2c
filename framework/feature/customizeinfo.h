// Queries about the customization of a driver, made outside the feature
// objects: by the devmode handler, the constraint engine and the manager's
// first initialisation. Each query object is built on the stack for one
// task, over a device-model manager or, where no manager exists, over a
// light description accessor (CDMLiteAccess). With a manager they see what
// the feature objects answer; with an accessor they read the description.
//
// A customized driver is one whose description names a product ("*PDCTID:"
// not empty) or says "*CustomizedDriver: True". On such a driver a feature
// may carry "*CustomizeFlag:" (DefaultOption, NotChange) and
// "*CustomizedDefault:"; a feature marked NotChange is locked to its
// customized default.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/model/customizestate.h"
#include "platform/win32.h"

namespace Qvpf {

class CDMLiteAccess;
class IDeviceModelMgr;

class CCustomizeInfo {
 public:
  // Either may be null; with neither every query fails.
  CCustomizeInfo(IDeviceModelMgr* manager, CDMLiteAccess* access) : m_manager(manager), m_access(access) {}
  virtual ~CCustomizeInfo() = default;

  // With a manager: its GetFeatureAttributeList(feature, attribute). With
  // only an accessor: its feature keyword list, "DefaultOption" asked as
  // "*DefaultOption:". Neither: E_FAIL.
  HRESULT GetCustomizeAttribute(const std::string& feature, const std::string& attribute,
                                std::vector<std::string>& values);
  // "*CustomizeFlag:" parsed into `state` (its first value); false when it
  // cannot be read or gives no value.
  bool GetCustomizeState(const std::string& feature, CCustomizeState& state);
  bool IsLocked(const std::string& feature);
  bool HasCustomizedDefault(const std::string& feature);
  // The first value of "DefaultOption"; false when it cannot be read or
  // gives no value.
  bool GetCustomizedDefault(const std::string& feature, std::string& option);
  // Locked, and locked to exactly `option`.
  bool IsLockedToOption(const std::string& feature, const std::string& option);
  // Needs a manager: `option` is the customized default and the feature's
  // current option.
  bool IsCustomizedDefaultCurrent(const std::string& feature, const std::string& option);

 private:
  IDeviceModelMgr* m_manager;
  CDMLiteAccess* m_access;
};

// Customized-driver states.
inline constexpr DWORD kNotCustomized = 0;
inline constexpr DWORD kCustomizedByProductId = 1;  // "*PDCTID:" is not empty
inline constexpr DWORD kCustomizedByFlag = 2;       // "*CustomizedDriver:" is "True"

class CDriverCustomizeInfo {
 public:
  // Either of manager and accessor may be null; with neither, the state is
  // the number kept in the printer's data "CustomizedDriver".
  CDriverCustomizeInfo(IDeviceModelMgr* manager, CDMLiteAccess* access, HANDLE printer)
      : m_manager(manager), m_access(access), m_printer(printer) {}
  virtual ~CDriverCustomizeInfo() = default;

  // Detects the state once per object, then answers whether the driver is
  // customized. `detected`, when given, receives the detection's answer, or
  // 1 when it had already run.
  bool IsCustomizedDriver(BYTE* detected = nullptr);
  // Sets the state to 0, then: with a manager or an accessor, a non-empty
  // "*PDCTID:" gives 1, else "*CustomizedDriver:" equal to "True" gives 2;
  // with neither, the printer's 32-bit data "CustomizedDriver" becomes the
  // state (false when it cannot be read). Marks the object detected and
  // answers true.
  bool DetectCustomizedDriver();
  // Detects first when needed; when detected, writes the state as the
  // printer's data "CustomizedDriver" (REG_DWORD). False when nothing was
  // written.
  bool StoreCustomizedDriverFlag();

  bool IsDetected() const { return m_detected != 0; }
  DWORD GetState() const { return m_state; }

 private:
  // The description's global value of `keyword`, through the manager or
  // the accessor.
  bool ReadGlobal(const char* keyword, std::string& value);

  IDeviceModelMgr* m_manager;
  CDMLiteAccess* m_access;
  HANDLE m_printer;
  BYTE m_detected = 0;
  DWORD m_state = kNotCustomized;
};

}  // namespace Qvpf
