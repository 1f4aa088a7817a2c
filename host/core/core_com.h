// The interface objects of a core driver. Each forwards to the core's state;
// QueryInterface of any of them answers every interface the core offers.
#pragma once

#include <atomic>

#include "platform/prcomoem.h"

namespace prnhost::core {

// Puts COM objects over one CoreState for plug-ins to call. A plug-in can start from the helper
// that CoreDriver::Published() returns and reach the other objects through QueryInterface, which
// ends in CoreObjectBase::Query whichever object was asked. The helpers take a DEVMODEW where
// settings matter and hand results out as pointers; the user-interface and rendering objects take
// a POEMUIOBJ or PDEVOBJ and fill buffers of the caller. Since the objects hold the state by
// reference, it has to outlive every call made through them, whatever their counts say.
class CoreState;

// Reference counting shared by the objects: counted, never freeing (the
// objects belong to the CoreDriver).
class CoreObjectBase {
 protected:
  // Only binds the reference. The objects are members of the CoreState, so the state may still be
  // under construction at this point and must not be read yet.
  explicit CoreObjectBase(CoreState& state) : state_(state) {}
  // riid may name an interface that another of the core's objects implements, so the pointer
  // stored in *ppv need not be the object that was asked. Later AddRef and Release calls then act
  // on the count of the object received.
  HRESULT Query(REFIID riid, void** ppv);
  // The pre-increment yields the new count, which is what AddRef returns: 2 on the first call.
  ULONG Add() { return ++refs_; }
  // A count of one stays as it is: from 2 a call returns 1, and a further call returns 1 again.
  // Callers can't wait for a zero as the sign that an object is gone.
  ULONG Drop() { return refs_ > 1 ? --refs_ : refs_.load(); }
  CoreState& state_;

 private:
  // Each object has its own count, begun at one for its owner, so references taken on a helper
  // don't show on the objects reached from it.
  std::atomic<ULONG> refs_{1};
};

// The calls both core helpers answer alike (IPrintCoreHelper), forwarded to
// the core's state; instantiated for the PostScript and the Unidrv helper.
template <class Interface>
class CoreHelperCommon : public Interface, public CoreObjectBase {
 public:
  // The setting calls below are only declared here; a helper over a further Interface links only
  // once the template is instantiated for it too.
  explicit CoreHelperCommon(CoreState& state) : CoreObjectBase(state) {}
  // The three IUnknown methods are repeated in each object class because CoreObjectBase does not
  // derive from IUnknown and so cannot override the interface's pure virtuals itself.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return Query(riid, ppv); }
  ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }
  // Answers with a pointer to text instead of filling a buffer. The text stays the core's:
  // CoreDriver::GetOption copies it and frees nothing.
  HRESULT STDMETHODCALLTYPE GetOption(const DEVMODEW* pDevmode, DWORD cbSize, PCSTR pszFeatureRequested,
                                      PCSTR* ppszOption) override;
  // The outcome comes back in three parts: the HRESULT, the number of pairs written and the result
  // word. CoreDriver::SetOptions passes on the first and the last and drops the number.
  HRESULT STDMETHODCALLTYPE SetOptions(PDEVMODEW pDevmode, DWORD cbSize, BOOL bResolveConflicts,
                                       const PRINT_FEATURE_OPTION* pFOPairs, DWORD cPairs, PDWORD pcPairsWritten,
                                       PDWORD pdwResult) override;
  // Hands out an array of keyword pointers with its length in pdwNumOptions. No buffer size comes
  // in, unlike CoreUI::EnumConstrainedOptions, which writes a list into the caller's memory.
  HRESULT STDMETHODCALLTYPE EnumConstrainedOptions(const DEVMODEW* pDevmode, DWORD cbSize, PCSTR pszFeatureKeyword,
                                                   PCSTR** pConstrainedOptionList, PDWORD pdwNumOptions) override;
  HRESULT STDMETHODCALLTYPE WhyConstrained(const DEVMODEW* pDevmode, DWORD cbSize, PCSTR pszFeatureKeyword,
                                           PCSTR pszOptionKeyword, const PRINT_FEATURE_OPTION** ppFOConstraints,
                                           PDWORD pdwNumOptions) override;
  HRESULT STDMETHODCALLTYPE EnumFeatures(PCSTR** pFeatureList, PDWORD pdwNumFeatures) override;
  HRESULT STDMETHODCALLTYPE EnumOptions(PCSTR pszFeatureKeyword, PCSTR** pOptionList, PDWORD pdwNumOptions) override;
  HRESULT STDMETHODCALLTYPE GetFontSubstitution(PCWSTR pszTrueTypeFontName, PCWSTR* ppszDevFontName) override;
  HRESULT STDMETHODCALLTYPE SetFontSubstitution(PCWSTR pszTrueTypeFontName, PCWSTR pszDevFontName) override;
  HRESULT STDMETHODCALLTYPE CreateInstanceOfMSXMLObject(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID* ppv) override;
};

// Adds attribute queries to the common calls. The inherited constructor is enough, as the class
// has no fields of its own beside the base's state and count.
class CoreHelperPS final : public CoreHelperCommon<IPrintCoreHelperPS> {
 public:
  using CoreHelperCommon::CoreHelperCommon;
  // pdwDataType tells the caller how to read the bytes, since attributes are kept as text,
  // numbers, booleans or raw binary; pcbSize gives their length.
  HRESULT STDMETHODCALLTYPE GetGlobalAttribute(PCSTR pszAttribute, PDWORD pdwDataType, PBYTE* ppbData,
                                               PDWORD pcbSize) override;
  HRESULT STDMETHODCALLTYPE GetFeatureAttribute(PCSTR pszFeatureKeyword, PCSTR pszAttribute, PDWORD pdwDataType,
                                                PBYTE* ppbData, PDWORD pcbSize) override;
  HRESULT STDMETHODCALLTYPE GetOptionAttribute(PCSTR pszFeatureKeyword, PCSTR pszOptionKeyword, PCSTR pszAttribute,
                                               PDWORD pdwDataType, PBYTE* ppbData, PDWORD pcbSize) override;
};

class CoreHelperUni final : public CoreHelperCommon<IPrintCoreHelperUni> {
 public:
  using CoreHelperCommon::CoreHelperCommon;
  HRESULT STDMETHODCALLTYPE CreateGDLSnapshot(PDEVMODEW, DWORD, DWORD, LPSTREAM* ppSnapshotStream) override;
  HRESULT STDMETHODCALLTYPE CreateDefaultGDLSnapshot(DWORD, LPSTREAM* ppSnapshotStream) override;
};

// CoreDriver::CoreUI() hands this object out for the PostScript core alone. Its calls find their
// devmode through the POEMUIOBJ, so they belong between BeginUISession and EndUISession.
class CoreUI final : public IPrintCoreUI2, public CoreObjectBase {
 public:
  explicit CoreUI(CoreState& state) : CoreObjectBase(state) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return Query(riid, ppv); }
  ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }
  HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID, PCSTR, PVOID, DWORD, PDWORD, PDWORD) override;
  HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE, PCSTR, PCSTR) override;
  HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(PVOID, PVOID, DWORD, DWORD) override;
  // cbIn is the size of the request list and cbSize that of the output buffer; pcbNeeded reports
  // the room the answer takes.
  HRESULT STDMETHODCALLTYPE GetOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pmszFeaturesRequested, DWORD cbIn,
                                       PSTR pmszFeatureOptionBuf, DWORD cbSize, PDWORD pcbNeeded) override;
  // Unlike the helper's SetOptions it takes one text list instead of an array of pairs, and has no
  // parameter for conflict resolution or for a count of pairs written.
  HRESULT STDMETHODCALLTYPE SetOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pmszFeatureOptionBuf, DWORD cbIn,
                                       PDWORD pdwResult) override;
  HRESULT STDMETHODCALLTYPE EnumConstrainedOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                                   PSTR pmszConstrainedOptionList, DWORD cbSize,
                                                   PDWORD pcbNeeded) override;
  HRESULT STDMETHODCALLTYPE WhyConstrained(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                           PCSTR pszOptionKeyword, PSTR pmszReasonList, DWORD cbSize,
                                           PDWORD pcbNeeded) override;
  HRESULT STDMETHODCALLTYPE GetGlobalAttribute(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszAttribute,
                                               PDWORD pdwDataType, PBYTE pbData, DWORD cbSize,
                                               PDWORD pcbNeeded) override;
  HRESULT STDMETHODCALLTYPE GetFeatureAttribute(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                                PCSTR pszAttribute, PDWORD pdwDataType, PBYTE pbData, DWORD cbSize,
                                                PDWORD pcbNeeded) override;
  HRESULT STDMETHODCALLTYPE GetOptionAttribute(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                               PCSTR pszOptionKeyword, PCSTR pszAttribute, PDWORD pdwDataType,
                                               PBYTE pbData, DWORD cbSize, PDWORD pcbNeeded) override;
  HRESULT STDMETHODCALLTYPE EnumFeatures(POEMUIOBJ poemuiobj, DWORD dwFlags, PSTR pmszFeatureList, DWORD cbSize,
                                         PDWORD pcbNeeded) override;
  HRESULT STDMETHODCALLTYPE EnumOptions(POEMUIOBJ poemuiobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                        PSTR pmszOptionList, DWORD cbSize, PDWORD pcbNeeded) override;
  HRESULT STDMETHODCALLTYPE QuerySimulationSupport(HANDLE, DWORD, PBYTE, DWORD, PDWORD) override;
};

// The rendering side's view: it can query options and attributes and write to the spooler, but has
// no SetOptions or constraint calls, so settings can't be changed through it.
class CorePS2 final : public IPrintCorePS2, public CoreObjectBase {
 public:
  explicit CorePS2(CoreState& state) : CoreObjectBase(state) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override { return Query(riid, ppv); }
  ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }
  // Depends on the writer given to CoreDriver::SetSpoolWriter, which therefore has to be installed
  // before a plug-in starts to render.
  HRESULT STDMETHODCALLTYPE DrvWriteSpoolBuf(PDEVOBJ pdevobj, PVOID pBuffer, DWORD cbSize,
                                             DWORD* pdwResult) override;
  HRESULT STDMETHODCALLTYPE GetOptions(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pmszFeaturesRequested, DWORD cbIn,
                                       PSTR pmszFeatureOptionBuf, DWORD cbSize, PDWORD pcbNeeded) override;
  HRESULT STDMETHODCALLTYPE GetGlobalAttribute(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszAttribute,
                                               PDWORD pdwDataType, PBYTE pbData, DWORD cbSize,
                                               PDWORD pcbNeeded) override;
  HRESULT STDMETHODCALLTYPE GetFeatureAttribute(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                                PCSTR pszAttribute, PDWORD pdwDataType, PBYTE pbData, DWORD cbSize,
                                                PDWORD pcbNeeded) override;
  HRESULT STDMETHODCALLTYPE GetOptionAttribute(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                               PCSTR pszOptionKeyword, PCSTR pszAttribute, PDWORD pdwDataType,
                                               PBYTE pbData, DWORD cbSize, PDWORD pcbNeeded) override;
  HRESULT STDMETHODCALLTYPE EnumFeatures(PDEVOBJ pdevobj, DWORD dwFlags, PSTR pmszFeatureList, DWORD cbSize,
                                         PDWORD pcbNeeded) override;
  HRESULT STDMETHODCALLTYPE EnumOptions(PDEVOBJ pdevobj, DWORD dwFlags, PCSTR pszFeatureKeyword,
                                        PSTR pmszOptionList, DWORD cbSize, PDWORD pcbNeeded) override;
};

}  // namespace prnhost::core
