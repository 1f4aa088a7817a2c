/*
 * Gives each operation of the model interface a default body, so that a concrete model overrides
 * just what it can serve. Apart from the bound-feature question at the end, which is handed on to
 * MayAnswerFeature, the bodies use neither their arguments nor any state. Output parameters keep
 * what the caller put there even where the result is S_OK, so a caller has to initialise them
 * before the call and look at them afterwards as well as at the result.
 */
#include "framework/model/devicemodel.h"

namespace Qvpf {

HRESULT CDeviceModel::GetFeatureNodes(std::vector<NodeHandle>&) { return S_OK; }
HRESULT CDeviceModel::ReservedFirst() { return S_OK; }
// Neither output is written: a caller that starts with a null array and a count of 0 sees an empty
// list, one that leaves them unset reads indeterminate values.
HRESULT CDeviceModel::EnumFeatures(const char***, DWORD*) { return S_OK; }
HRESULT CDeviceModel::EnumNodeOptions(const NodeHandle*, const char***, DWORD*) { return S_OK; }
HRESULT CDeviceModel::EnumOptions(const char*, const char***, DWORD*) { return S_OK; }
HRESULT CDeviceModel::GetFontSubstitution(const WCHAR*, const WCHAR**) { return S_OK; }
HRESULT CDeviceModel::GetValue(const char*, BYTE*, DWORD*) { return S_OK; }
HRESULT CDeviceModel::GetOption(const char*, const char**) { return S_OK; }
HRESULT CDeviceModel::GetOptionFromDevmode(const DEVMODEW*, DWORD, const char*, const char**) { return S_OK; }
HRESULT CDeviceModel::SetFontSubstitution(const WCHAR*, const WCHAR*) { return S_OK; }
HRESULT CDeviceModel::SetValue(const char*, const BYTE*, DWORD) { return S_OK; }
HRESULT CDeviceModel::SetOption(const PRINT_FEATURE_OPTION*, DWORD*) { return S_OK; }
// CDeviceModel_GpdPpd inherits this body, so a core model reports success here with the devmode
// unchanged; its way into a devmode is SetOptionsInDevmode.
HRESULT CDeviceModel::SetOptionInDevmode(DEVMODEW*, DWORD, const PRINT_FEATURE_OPTION*, DWORD*) { return S_OK; }
HRESULT CDeviceModel::SetOptionsInDevmode(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD, DWORD*,
                                          DWORD*) {
  return S_OK;
}
HRESULT CDeviceModel::GetNodeAttribute(const NodeHandle*, const char*, DWORD*, const BYTE**, DWORD*) {
  return S_OK;
}
HRESULT CDeviceModel::GetFeatureAttribute(const char*, const char*, DWORD*, const BYTE**, DWORD*) { return S_OK; }
HRESULT CDeviceModel::GetGlobalAttribute(const char*, DWORD*, const BYTE**, DWORD*) { return S_OK; }
HRESULT CDeviceModel::GetOptionNodeAttribute(const NodeHandle*, const char*, const char*, DWORD*, const BYTE**,
                                             DWORD*) {
  return S_OK;
}
HRESULT CDeviceModel::GetOptionAttribute(const char*, const char*, const char*, DWORD*, const BYTE**, DWORD*) {
  return S_OK;
}
HRESULT CDeviceModel::ReservedSecond() { return S_OK; }
// The list queries fail instead of succeeding empty, so an untouched CDDAttribute is not taken for
// a parsed list.
HRESULT CDeviceModel::GetGlobalAttributeList(const char*, CDDAttribute*) { return E_FAIL; }
HRESULT CDeviceModel::GetNodeAttributeList(const NodeHandle*, const char*, CDDAttribute*) { return E_FAIL; }
HRESULT CDeviceModel::GetFeatureAttributeList(const char*, const char*, CDDAttribute*) { return E_FAIL; }
HRESULT CDeviceModel::GetNodeOptionAttributeList(const NodeHandle*, const char*, const char*, CDDAttribute*) {
  return E_FAIL;
}
HRESULT CDeviceModel::GetOptionAttributeList(const char*, const char*, const char*, CDDAttribute*) {
  return E_FAIL;
}
// Having nothing to save counts as success, so a model without a store does not make a save over
// several models fail.
bool CDeviceModel::SaveSettings(HANDLE, SettingsOccasion) { return true; }
bool CDeviceModel::LoadSettings(HANDLE, SettingsOccasion) { return true; }
void CDeviceModel::SetPublicDevmode(DEVMODEW*) {}
void CDeviceModel::SetPrivateDevmode(PrivateDevmode*) {}
void CDeviceModel::SetCoreHelperPS(IPrintCoreHelperPS*) {}
void CDeviceModel::SetCoreHelperUni(IPrintCoreHelperUni*) {}
void CDeviceModel::SaveSettingsToUserRegistry(HANDLE, WString) {}
void CDeviceModel::LoadSettingsFromUserRegistry(HANDLE, WString) {}
HRESULT CDeviceModel::EnumDeviceFonts(const char***, DWORD*) { return E_FAIL; }
HRESULT CDeviceModel::ReservedThird() { return E_FAIL; }
HRESULT CDeviceModel::GetDeviceFontAttribute(const char*, const char*, DWORD*, const BYTE**, DWORD*) {
  return E_FAIL;
}
HRESULT CDeviceModel::GetDeviceFontAttributeList(const char*, const char*, CDDAttribute*) { return E_FAIL; }
int32_t CDeviceModel::GetFeatureState(int32_t, const char*) { return kValueNotLoaded; }
bool CDeviceModel::MayAnswerFeature(const char*) { return true; }

// The call is virtual: a model that overrides only MayAnswerFeature gets the matching answer here
// as well.
bool CDeviceModel::MayAnswerBoundFeature(const char* feature) { return MayAnswerFeature(feature); }

}  // namespace Qvpf
