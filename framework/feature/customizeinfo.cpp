/*
 * Answers questions about a driver's customization from description keywords, read through the
 * manager or, when there is none, through the light accessor. CCustomizeInfo keeps no results: its
 * feature queries go through GetCustomizeAttribute and read again on each call.
 * CDriverCustomizeInfo caches its answer in m_state, valid once m_detected is set. With neither
 * source it falls back to the number in the printer's data, which StoreCustomizedDriverFlag
 * writes.
 */
#include "framework/feature/customizeinfo.h"

#include "framework/feature/dmliteaccess.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/util/printerdata.h"

namespace Qvpf {

namespace {
constexpr WCHAR kCustomizedDriverValue[] = WSTR("CustomizedDriver");
}  // namespace

// ---------------------------------------------------------------------------
// CCustomizeInfo

HRESULT CCustomizeInfo::GetCustomizeAttribute(const std::string& feature, const std::string& attribute,
                                              std::vector<std::string>& values) {
  // The manager's result is final: when it fails, the accessor is not tried, even if both were
  // given.
  if (m_manager != nullptr) return m_manager->GetFeatureAttributeList(feature, attribute, values);
  if (m_access != nullptr)
    return m_access->GetFeatureKeywordList(feature, attribute == "DefaultOption" ? "*DefaultOption:" : attribute,
                                           values);
  return E_FAIL;
}

bool CCustomizeInfo::GetCustomizeState(const std::string& feature, CCustomizeState& state) {
  std::vector<std::string> values;
  // A success code other than S_OK, such as S_FALSE, counts as failure; the empty test protects
  // front() below.
  if (GetCustomizeAttribute(feature, "*CustomizeFlag:", values) != S_OK || values.empty()) return false;
  state.ParseCustomizeFlag(values.front());
  return true;
}

// A flag that cannot be read gives the same answer as a feature that is not locked.
bool CCustomizeInfo::IsLocked(const std::string& feature) {
  CCustomizeState state;
  return GetCustomizeState(feature, state) && state.IsLocked();
}

bool CCustomizeInfo::HasCustomizedDefault(const std::string& feature) {
  CCustomizeState state;
  return GetCustomizeState(feature, state) && state.HasCustomizedDefault();
}

bool CCustomizeInfo::GetCustomizedDefault(const std::string& feature, std::string& option) {
  std::vector<std::string> values;
  if (GetCustomizeAttribute(feature, "DefaultOption", values) != S_OK || values.empty()) return false;
  option = values.front();
  return true;
}

bool CCustomizeInfo::IsLockedToOption(const std::string& feature, const std::string& option) {
  std::string locked;
  // The default is read only for a locked feature, and the comparison is exact, including case.
  return IsLocked(feature) && GetCustomizedDefault(feature, locked) && locked == option;
}

bool CCustomizeInfo::IsCustomizedDefaultCurrent(const std::string& feature, const std::string& option) {
  if (m_manager == nullptr) return false;
  std::string customized;
  if (!GetCustomizedDefault(feature, customized) || customized != option) return false;
  std::string current;
  return m_manager->GetOptionString(feature, current) == S_OK && current == option;
}

// ---------------------------------------------------------------------------
// CDriverCustomizeInfo

bool CDriverCustomizeInfo::ReadGlobal(const char* keyword, std::string& value) {
  // Keeps text from an earlier keyword out of this answer, since DetectCustomizedDriver reuses one
  // string for both reads.
  value.clear();
  if (m_manager != nullptr) return m_manager->GetGlobalAttributeString(keyword, value) == S_OK;
  if (m_access != nullptr) return m_access->GetGlobalAttributeString(keyword, value) == S_OK;
  return false;
}

bool CDriverCustomizeInfo::DetectCustomizedDriver() {
  m_state = kNotCustomized;
  if (m_manager != nullptr || m_access != nullptr) {
    std::string value;
    // The product id is tried first, so a driver with both keywords gets state 1. With neither
    // keyword the state stays 0 but still counts as detected.
    if (ReadGlobal("*PDCTID:", value) && !value.empty()) {
      m_state = kCustomizedByProductId;
    } else if (ReadGlobal("*CustomizedDriver:", value) && value == "True") {
      m_state = kCustomizedByFlag;
    }
  } else {
    DWORD stored = 0;
    // Returning before m_detected is set means the next question tries the printer's data again.
    if (m_printer == nullptr || !GetPrinterDataDword(m_printer, WSTR(""), kCustomizedDriverValue, stored)) return false;
    m_state = stored;
  }
  m_detected = 1;
  return true;
}

bool CDriverCustomizeInfo::IsCustomizedDriver(BYTE* detected) {
  BYTE answer = 1;
  // A 0 in `detected` together with a false result means the state could not be determined, not
  // that the driver is known to be uncustomized.
  if (m_detected == 0) answer = DetectCustomizedDriver() ? 1 : 0;
  if (detected != nullptr) *detected = answer;
  return m_state != kNotCustomized;
}

bool CDriverCustomizeInfo::StoreCustomizedDriverFlag() {
  if (m_detected == 0) DetectCustomizedDriver();
  // The detection's result is judged by m_detected, so an undetermined state is never written over
  // the stored number.
  if (m_detected == 0 || m_printer == nullptr) return false;
  return SetPrinterDataDword(m_printer, WSTR(""), kCustomizedDriverValue, m_state);
}

}  // namespace Qvpf
