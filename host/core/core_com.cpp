// The interface objects of a core driver: argument checks of each method and
// forwarding to the core's state.
#include "host/core/core_com.h"

#include "host/core/core_state.h"

namespace prnhost::core {

namespace {

// Stands in for the data of an empty attribute value, so a successful query gives a pointer that
// is not null together with a size of 0. Callers get it through a const_cast, so they must not
// write through it.
const BYTE kNoData[1] = {0};

// The answer of an attribute query of IPrintCoreHelperPS: the data stays the
// core's. The outputs are written only on success.
HRESULT Hand(HRESULT found, const AttributeValue* value, PDWORD type, PBYTE* data, PDWORD size) {
  // The value is read only past this line. The callers start it as null and pass on the lookup's
  // result unchecked, so this test must stay ahead of the first use of value.
  if (FAILED(found)) return found;
  *type = value->type;
  *data = value->data.empty() ? const_cast<PBYTE>(kNoData) : const_cast<PBYTE>(value->data.data());
  *size = static_cast<DWORD>(value->data.size());
  // Any success code from the lookup comes out as plain S_OK; only failure codes reach the caller
  // unchanged.
  return S_OK;
}

// The devmode of a rendering call: the public devmode of the device
// context, whose size is its public part and driver extra.
const DEVMODEW* DevmodeOf(PDEVOBJ pdevobj, DWORD& size) {
  // Set before the null check, so that a missing devmode goes on as a null pointer with a length
  // of 0 and never with a stale size.
  size = 0;
  // A null result is no error here. CorePS2::GetOptions hands it to the state as it is, and the
  // state's answer decides what the caller sees.
  if (pdevobj == nullptr || pdevobj->pPublicDM == nullptr) return nullptr;
  // The size comes from the devmode's own two fields, not from a length the caller gives: a dmSize
  // of 220 with a dmDriverExtra of 200 gives 420. Both fields are 16 bits wide, so the sum always
  // fits the DWORD.
  size = static_cast<DWORD>(pdevobj->pPublicDM->dmSize) + pdevobj->pPublicDM->dmDriverExtra;
  return pdevobj->pPublicDM;
}

}  // namespace

// The object keeps no list of interfaces here. The state decides which object answers for an
// identifier, so a new interface has to be made known there.
HRESULT CoreObjectBase::Query(REFIID riid, void** ppv) { return state_.QueryInterface(riid, ppv); }

// ---------------------------------------------------------------------------
// IPrintCoreHelper, of both helpers

template <class Interface>
HRESULT CoreHelperCommon<Interface>::GetOption(const DEVMODEW* pDevmode, DWORD cbSize, PCSTR pszFeatureRequested,
                                               PCSTR* ppszOption) {
  // In these template methods state_ is written without this->, which compiles only while it is a
  // member of the template itself or of a base that does not depend on Interface. The arguments go
  // on unchecked, so null pointers and short sizes are the state's to answer.
  return state_.GetOption(pDevmode, cbSize, pszFeatureRequested, ppszOption);
}
template <class Interface>
HRESULT CoreHelperCommon<Interface>::SetOptions(PDEVMODEW pDevmode, DWORD cbSize, BOOL bResolveConflicts,
                                                const PRINT_FEATURE_OPTION* pFOPairs, DWORD cPairs,
                                                PDWORD pcPairsWritten, PDWORD pdwResult) {
  // The helper changes the devmode its caller passes, with the size the caller states.
  // CoreUI::SetOptions takes no devmode and names a session instead.
  return state_.SetOptions(pDevmode, cbSize, bResolveConflicts, pFOPairs, cPairs, pcPairsWritten, pdwResult);
}
template <class Interface>
HRESULT CoreHelperCommon<Interface>::EnumConstrainedOptions(const DEVMODEW* pDevmode, DWORD cbSize,
                                                            PCSTR pszFeatureKeyword, PCSTR** pConstrainedOptionList,
                                                            PDWORD pdwNumOptions) {
  // The helper interfaces give out a pointer to a list, while the CoreUI method of the same name
  // fills a buffer of the caller's through ConstrainedTo. The two forms therefore use different
  // functions of the state.
  return state_.EnumConstrainedOptions(pDevmode, cbSize, pszFeatureKeyword, pConstrainedOptionList, pdwNumOptions);
}
template <class Interface>
HRESULT CoreHelperCommon<Interface>::WhyConstrained(const DEVMODEW* pDevmode, DWORD cbSize, PCSTR pszFeatureKeyword,
                                                    PCSTR pszOptionKeyword,
                                                    const PRINT_FEATURE_OPTION** ppFOConstraints,
                                                    PDWORD pdwNumOptions) {
  return state_.WhyConstrained(pDevmode, cbSize, pszFeatureKeyword, pszOptionKeyword, ppFOConstraints,
                               pdwNumOptions);
}
template <class Interface>
HRESULT CoreHelperCommon<Interface>::EnumFeatures(PCSTR** pFeatureList, PDWORD pdwNumFeatures) {
  return state_.EnumFeatures(pFeatureList, pdwNumFeatures);
}
template <class Interface>
HRESULT CoreHelperCommon<Interface>::EnumOptions(PCSTR pszFeatureKeyword, PCSTR** pOptionList,
                                                 PDWORD pdwNumOptions) {
  return state_.EnumOptions(pszFeatureKeyword, pOptionList, pdwNumOptions);
}
template <class Interface>
HRESULT CoreHelperCommon<Interface>::GetFontSubstitution(PCWSTR pszTrueTypeFontName, PCWSTR* ppszDevFontName) {
  return state_.GetFontSubstitution(pszTrueTypeFontName, ppszDevFontName);
}
template <class Interface>
HRESULT CoreHelperCommon<Interface>::SetFontSubstitution(PCWSTR pszTrueTypeFontName, PCWSTR pszDevFontName) {
  return state_.SetFontSubstitution(pszTrueTypeFontName, pszDevFontName);
}
template <class Interface>
HRESULT CoreHelperCommon<Interface>::CreateInstanceOfMSXMLObject(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID* ppv) {
  // COM expects an interface output to be null when a call fails. Clearing it keeps a caller that
  // releases whatever it got from using an uninitialised pointer.
  if (ppv != nullptr) *ppv = nullptr;
  return E_NOTIMPL;
}

// The template's method bodies are in this source file only, so other files can link to them only
// through these explicit instantiations. A helper over a further interface needs a line of its own
// here.
template class CoreHelperCommon<IPrintCoreHelperPS>;
template class CoreHelperCommon<IPrintCoreHelperUni>;

// ---------------------------------------------------------------------------
// IPrintCoreHelperPS

HRESULT CoreHelperPS::GetGlobalAttribute(PCSTR pszAttribute, PDWORD pdwDataType, PBYTE* ppbData, PDWORD pcbSize) {
  // Hand writes through all three outputs without testing them, so they are checked first, before
  // any lookup. The attribute name is not checked here and reaches the state even when null.
  if (pdwDataType == nullptr || ppbData == nullptr || pcbSize == nullptr) return E_POINTER;
  const AttributeValue* value = nullptr;
  HRESULT hr = state_.GlobalAttribute(pszAttribute, value);
  // The caller receives a pointer to the bytes the state holds, not a copy. CoreUI and CorePS2
  // answer the same lookup by copying into the caller's buffer.
  return Hand(hr, value, pdwDataType, ppbData, pcbSize);
}
HRESULT CoreHelperPS::GetFeatureAttribute(PCSTR pszFeatureKeyword, PCSTR pszAttribute, PDWORD pdwDataType,
                                          PBYTE* ppbData, PDWORD pcbSize) {
  if (pdwDataType == nullptr || ppbData == nullptr || pcbSize == nullptr) return E_POINTER;
  const AttributeValue* value = nullptr;
  HRESULT hr = state_.FeatureAttribute(pszFeatureKeyword, pszAttribute, value);
  return Hand(hr, value, pdwDataType, ppbData, pcbSize);
}
HRESULT CoreHelperPS::GetOptionAttribute(PCSTR pszFeatureKeyword, PCSTR pszOptionKeyword, PCSTR pszAttribute,
                                         PDWORD pdwDataType, PBYTE* ppbData, PDWORD pcbSize) {
  if (pdwDataType == nullptr || ppbData == nullptr || pcbSize == nullptr) return E_POINTER;
  const AttributeValue* value = nullptr;
  HRESULT hr = state_.OptionAttribute(pszFeatureKeyword, pszOptionKeyword, pszAttribute, value);
  return Hand(hr, value, pdwDataType, ppbData, pcbSize);
}

// ---------------------------------------------------------------------------
// IPrintCoreHelperUni

HRESULT CoreHelperUni::CreateGDLSnapshot(PDEVMODEW, DWORD, DWORD, LPSTREAM* ppSnapshotStream) {
  // The stream output is cleared even though the call is refused, so the caller never holds a
  // pointer that was not set.
  if (ppSnapshotStream != nullptr) *ppSnapshotStream = nullptr;
  return E_NOTIMPL;
}
HRESULT CoreHelperUni::CreateDefaultGDLSnapshot(DWORD, LPSTREAM* ppSnapshotStream) {
  if (ppSnapshotStream != nullptr) *ppSnapshotStream = nullptr;
  return E_NOTIMPL;
}

// ---------------------------------------------------------------------------
// IPrintCoreUI2

HRESULT CoreUI::DrvGetDriverSetting(PVOID, PCSTR, PVOID, DWORD, PDWORD, PDWORD) { return E_NOTIMPL; }
// Refused without reading the arguments.
HRESULT CoreUI::DrvUpgradeRegistrySetting(HANDLE, PCSTR, PCSTR) { return E_NOTIMPL; }
HRESULT CoreUI::DrvUpdateUISetting(PVOID, PVOID, DWORD, DWORD) { return E_NOTIMPL; }

HRESULT CoreUI::GetOptions(POEMUIOBJ poemuiobj, DWORD, PCSTR pmszFeaturesRequested, DWORD cbIn,
                           PSTR pmszFeatureOptionBuf, DWORD cbSize, PDWORD pcbNeeded) {
  PDEVMODEW dm = nullptr;
  DWORD size = 0;
  // The UI methods find their devmode through the session behind poemuiobj. When there is none
  // they return at once, and *pcbNeeded keeps whatever the caller had in it, so it means nothing
  // after E_INVALIDARG.
  if (!state_.SessionDevmode(poemuiobj, dm, size)) return E_INVALIDARG;
  return state_.OptionsTo(dm, size, pmszFeaturesRequested, cbIn, pmszFeatureOptionBuf, cbSize, pcbNeeded);
}
HRESULT CoreUI::SetOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pmszFeatureOptionBuf, DWORD cbIn,
                           PDWORD pdwResult) {
  // Unlike the other session methods here, this one passes on poemuiobj itself and the flags. The
  // state finds the session's devmode on its own, and an unknown session gets the state's answer,
  // not an E_INVALIDARG from here.
  return state_.SessionSetOptions(poemuiobj, dwFlags, pmszFeatureOptionBuf, cbIn, pdwResult);
}
HRESULT CoreUI::EnumConstrainedOptions(POEMUIOBJ poemuiobj, DWORD, PCSTR pszFeatureKeyword,
                                       PSTR pmszConstrainedOptionList, DWORD cbSize, PDWORD pcbNeeded) {
  PDEVMODEW dm = nullptr;
  DWORD size = 0;
  if (!state_.SessionDevmode(poemuiobj, dm, size)) return E_INVALIDARG;
  return state_.ConstrainedTo(dm, size, pszFeatureKeyword, pmszConstrainedOptionList, cbSize, pcbNeeded);
}
HRESULT CoreUI::WhyConstrained(POEMUIOBJ poemuiobj, DWORD, PCSTR pszFeatureKeyword, PCSTR pszOptionKeyword,
                               PSTR pmszReasonList, DWORD cbSize, PDWORD pcbNeeded) {
  PDEVMODEW dm = nullptr;
  DWORD size = 0;
  if (!state_.SessionDevmode(poemuiobj, dm, size)) return E_INVALIDARG;
  return state_.WhyTo(dm, size, pszFeatureKeyword, pszOptionKeyword, pmszReasonList, cbSize, pcbNeeded);
}
HRESULT CoreUI::GetGlobalAttribute(POEMUIOBJ poemuiobj, DWORD, PCSTR pszAttribute, PDWORD pdwDataType, PBYTE pbData,
                                   DWORD cbSize, PDWORD pcbNeeded) {
  PDEVMODEW dm = nullptr;
  DWORD size = 0;
  // The devmode and its size are not used afterwards: attributes are looked up without them. The
  // call only makes sure that poemuiobj belongs to a session.
  if (!state_.SessionDevmode(poemuiobj, dm, size)) return E_INVALIDARG;
  const AttributeValue* value = nullptr;
  HRESULT hr = state_.GlobalAttribute(pszAttribute, value);
  // The lookup's result is passed on untested, together with a value that may still be null.
  // CopyAttribute therefore has to look at hr before it touches value.
  return CoreState::CopyAttribute(hr, value, pdwDataType, pbData, cbSize, pcbNeeded);
}
HRESULT CoreUI::GetFeatureAttribute(POEMUIOBJ poemuiobj, DWORD, PCSTR pszFeatureKeyword, PCSTR pszAttribute,
                                    PDWORD pdwDataType, PBYTE pbData, DWORD cbSize, PDWORD pcbNeeded) {
  PDEVMODEW dm = nullptr;
  DWORD size = 0;
  if (!state_.SessionDevmode(poemuiobj, dm, size)) return E_INVALIDARG;
  const AttributeValue* value = nullptr;
  HRESULT hr = state_.FeatureAttribute(pszFeatureKeyword, pszAttribute, value);
  return CoreState::CopyAttribute(hr, value, pdwDataType, pbData, cbSize, pcbNeeded);
}
HRESULT CoreUI::GetOptionAttribute(POEMUIOBJ poemuiobj, DWORD, PCSTR pszFeatureKeyword, PCSTR pszOptionKeyword,
                                   PCSTR pszAttribute, PDWORD pdwDataType, PBYTE pbData, DWORD cbSize,
                                   PDWORD pcbNeeded) {
  PDEVMODEW dm = nullptr;
  DWORD size = 0;
  if (!state_.SessionDevmode(poemuiobj, dm, size)) return E_INVALIDARG;
  const AttributeValue* value = nullptr;
  HRESULT hr = state_.OptionAttribute(pszFeatureKeyword, pszOptionKeyword, pszAttribute, value);
  return CoreState::CopyAttribute(hr, value, pdwDataType, pbData, cbSize, pcbNeeded);
}
HRESULT CoreUI::EnumFeatures(POEMUIOBJ poemuiobj, DWORD, PSTR pmszFeatureList, DWORD cbSize, PDWORD pcbNeeded) {
  PDEVMODEW dm = nullptr;
  DWORD size = 0;
  // The feature list does not depend on the devmode, so this is purely a check of the session.
  // CorePS2::EnumFeatures gives the same list without any check.
  if (!state_.SessionDevmode(poemuiobj, dm, size)) return E_INVALIDARG;
  return state_.FeatureListTo(pmszFeatureList, cbSize, pcbNeeded);
}
HRESULT CoreUI::EnumOptions(POEMUIOBJ poemuiobj, DWORD, PCSTR pszFeatureKeyword, PSTR pmszOptionList, DWORD cbSize,
                            PDWORD pcbNeeded) {
  PDEVMODEW dm = nullptr;
  DWORD size = 0;
  if (!state_.SessionDevmode(poemuiobj, dm, size)) return E_INVALIDARG;
  // Only the feature keyword selects the options listed; the session's current settings have no
  // part in it.
  return state_.OptionListTo(pszFeatureKeyword, pmszOptionList, cbSize, pcbNeeded);
}
HRESULT CoreUI::QuerySimulationSupport(HANDLE, DWORD, PBYTE, DWORD, PDWORD) { return E_NOTIMPL; }

// ---------------------------------------------------------------------------
// IPrintCorePS2

HRESULT CorePS2::DrvWriteSpoolBuf(PDEVOBJ pdevobj, PVOID pBuffer, DWORD cbSize, DWORD* pdwResult) {
  return state_.WriteSpool(pdevobj, pBuffer, cbSize, pdwResult);
}
HRESULT CorePS2::GetOptions(PDEVOBJ pdevobj, DWORD, PCSTR pmszFeaturesRequested, DWORD cbIn,
                            PSTR pmszFeatureOptionBuf, DWORD cbSize, PDWORD pcbNeeded) {
  DWORD size = 0;
  // With a null pdevobj or no public devmode, OptionsTo receives null and 0. No error is returned
  // here, in contrast to the session check in CoreUI::GetOptions.
  const DEVMODEW* dm = DevmodeOf(pdevobj, size);
  return state_.OptionsTo(dm, size, pmszFeaturesRequested, cbIn, pmszFeatureOptionBuf, cbSize, pcbNeeded);
}
HRESULT CorePS2::GetGlobalAttribute(PDEVOBJ, DWORD, PCSTR pszAttribute, PDWORD pdwDataType, PBYTE pbData,
                                    DWORD cbSize, PDWORD pcbNeeded) {
  // The device object is ignored, so the answer is the same for every device context over this
  // state, and a null pdevobj is accepted.
  const AttributeValue* value = nullptr;
  HRESULT hr = state_.GlobalAttribute(pszAttribute, value);
  return CoreState::CopyAttribute(hr, value, pdwDataType, pbData, cbSize, pcbNeeded);
}
HRESULT CorePS2::GetFeatureAttribute(PDEVOBJ, DWORD, PCSTR pszFeatureKeyword, PCSTR pszAttribute, PDWORD pdwDataType,
                                     PBYTE pbData, DWORD cbSize, PDWORD pcbNeeded) {
  const AttributeValue* value = nullptr;
  HRESULT hr = state_.FeatureAttribute(pszFeatureKeyword, pszAttribute, value);
  return CoreState::CopyAttribute(hr, value, pdwDataType, pbData, cbSize, pcbNeeded);
}
HRESULT CorePS2::GetOptionAttribute(PDEVOBJ, DWORD, PCSTR pszFeatureKeyword, PCSTR pszOptionKeyword,
                                    PCSTR pszAttribute, PDWORD pdwDataType, PBYTE pbData, DWORD cbSize,
                                    PDWORD pcbNeeded) {
  const AttributeValue* value = nullptr;
  HRESULT hr = state_.OptionAttribute(pszFeatureKeyword, pszOptionKeyword, pszAttribute, value);
  return CoreState::CopyAttribute(hr, value, pdwDataType, pbData, cbSize, pcbNeeded);
}
HRESULT CorePS2::EnumFeatures(PDEVOBJ, DWORD, PSTR pmszFeatureList, DWORD cbSize, PDWORD pcbNeeded) {
  return state_.FeatureListTo(pmszFeatureList, cbSize, pcbNeeded);
}
HRESULT CorePS2::EnumOptions(PDEVOBJ, DWORD, PCSTR pszFeatureKeyword, PSTR pmszOptionList, DWORD cbSize,
                             PDWORD pcbNeeded) {
  // Calls the same state function as CoreUI::EnumOptions, so a change to that function's list or
  // size handling shows in both the UI and the rendering interface.
  return state_.OptionListTo(pszFeatureKeyword, pmszOptionList, cbSize, pcbNeeded);
}

}  // namespace prnhost::core
