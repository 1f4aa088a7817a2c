/*
 * Forwards feature, option and font-substitution calls to the core driver's helper object, and
 * saves and restores the core's document settings as favorites in the per-user registry. The
 * shared base class holds the helper pointer and tests it before use; the derived classes differ
 * in which helper they accept and in whether they answer attributes. Favorites are built from the
 * same operations: the feature list comes from EnumFeatures, is filtered through
 * GetFeatureAttribute, and each option then passes through GetOption or SetOption. Setting a
 * helper drops the remembered feature list, which MayAnswerFeature reads again at its next call.
 */
#include "framework/model/devicemodel_core.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "framework/storage/userregistry.h"
#include "framework/model/devicemodel_public.h"
#include "framework/util/strutil.h"

namespace Qvpf {

namespace {

// Runs one settings call of the helper. The core is foreign code: whatever
// it throws ends here as E_FAIL, so that one failing call leaves the model
// (and the plug-in) usable. Thread cancellation still unwinds.
template <typename Call>
HRESULT Guarded(Call&& call) {
  try {
    return call();
  } catch (const abi::__forced_unwind&) {
    // The GNU C library carries out thread cancellation as a forced unwind and aborts the process
    // when a handler swallows it, so this handler has to stay in front of the general one.
    throw;
  } catch (...) {
    return E_FAIL;
  }
}

// An attribute query of the helper, whose data pointer is not const.
template <typename Query>
HRESULT AskAttribute(const BYTE** data, Query&& query) {
  // The answer goes to a local first, so the caller's pointer changes only after a success. A null
  // data is passed on as null and left to the helper to judge.
  PBYTE answer = nullptr;
  HRESULT hr = query(data != nullptr ? &answer : nullptr);
  if (SUCCEEDED(hr) && data != nullptr) *data = answer;
  return hr;
}

// Null pointers give false. "%F" with "DisplayName" matches; "F" with "DisplayName" or "%F" with
// "OpenGroupType" does not and goes to the helper.
bool IsSynthesizedDisplayName(const char* feature, const char* attribute) {
  return feature != nullptr && feature[0] == '%' && attribute != nullptr &&
         std::strcmp(attribute, "DisplayName") == 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// Common behaviour of both cores.

HRESULT CDeviceModel_GpdPpd::EnumFeatures(const char*** features, DWORD* count) {
  if (m_helper == nullptr) return E_FAIL;
  return m_helper->EnumFeatures(features, count);
}

// The listed names describe the previous helper, so they go with it; otherwise MayAnswerFeature
// would judge the new helper by the old list. The display names stay, because callers may still
// hold pointers to them.
void CDeviceModel_GpdPpd::SetHelper(IPrintCoreHelper* helper) {
  m_helper = helper;
  m_listedFeatures.clear();
  m_listState = ListState::kUnread;
}

bool CDeviceModel_GpdPpd::MayAnswerFeature(const char* feature) {
  if (feature == nullptr) return true;
  if (m_listState == ListState::kUnread) {
    const char** features = nullptr;
    DWORD count = 0;
    // Set before the call, so that a failure or an exception on the way leaves the list marked
    // unreadable. It is then not asked for again until SetHelper, and names gathered so far are
    // ignored.
    m_listState = ListState::kUnreadable;
    // A null array is accepted only with a count of 0. That is a readable empty list, for which
    // every non-null name is answered with false.
    if (EnumFeatures(&features, &count) == S_OK && (features != nullptr || count == 0)) {
      for (DWORD i = 0; i < count; ++i)
        if (features[i] != nullptr) m_listedFeatures.emplace(features[i]);
      m_listState = ListState::kRead;
    }
  }
  return m_listState != ListState::kRead || m_listedFeatures.find(std::string_view(feature)) != m_listedFeatures.end();
}

HRESULT CDeviceModel_GpdPpd::EnumOptions(const char* feature, const char*** options, DWORD* count) {
  if (m_helper == nullptr) return E_FAIL;
  return m_helper->EnumOptions(feature, options, count);
}

HRESULT CDeviceModel_GpdPpd::GetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR** deviceFont) {
  if (m_helper == nullptr) return E_FAIL;
  return m_helper->GetFontSubstitution(trueTypeFace, deviceFont);
}

HRESULT CDeviceModel_GpdPpd::GetOption(const char* feature, const char** option) {
  if (m_helper == nullptr) return E_FAIL;
  return Guarded([&] { return m_helper->GetOption(nullptr, 0, feature, option); });
}

HRESULT CDeviceModel_GpdPpd::GetOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char* feature,
                                                  const char** option) {
  if (m_helper == nullptr) return E_FAIL;
  return Guarded([&] { return m_helper->GetOption(devmode, devmodeSize, feature, option); });
}

HRESULT CDeviceModel_GpdPpd::SetFontSubstitution(const WCHAR* trueTypeFace, const WCHAR* deviceFont) {
  if (m_helper == nullptr) return E_FAIL;
  return m_helper->SetFontSubstitution(trueTypeFace, deviceFont);
}

HRESULT CDeviceModel_GpdPpd::SetOption(const PRINT_FEATURE_OPTION* pair, DWORD* result) {
  if (m_helper == nullptr) return E_FAIL;
  DWORD written = 0;
  return Guarded([&] { return m_helper->SetOptions(nullptr, 0, TRUE, pair, 1, &written, result); });
}

HRESULT CDeviceModel_GpdPpd::SetOptionsInDevmode(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                                 const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                                 DWORD* result) {
  if (m_helper == nullptr) return E_FAIL;
  return Guarded(
      [&] { return m_helper->SetOptions(devmode, devmodeSize, resolveConflicts, pairs, count, written, result); });
}

// Writes the outputs only on success and expects them to be non-null. The size is in bytes with
// the terminator: with a two-byte WCHAR the keyword "A4" gives (2 + 1) * 2 = 6.
bool CDeviceModel_GpdPpd::MakeDisplayName(const char* keyword, const BYTE** data, DWORD* size) {
  WString text = Utf8ToWide(keyword);
  if (text.empty()) return false;
  const WString& kept = m_displayNames.emplace_back(std::move(text));
  *data = reinterpret_cast<const BYTE*>(kept.c_str());
  *size = static_cast<DWORD>((kept.size() + 1) * sizeof(WCHAR));
  return true;
}

bool CDeviceModel_GpdPpd::GetDocumentFeatureNames(std::vector<std::string>& names) {
  names.clear();
  const char** features = nullptr;
  DWORD count = 0;
  // The names were cleared before, so a false result comes with an empty list. A success code
  // other than S_OK also counts as a failure.
  if (EnumFeatures(&features, &count) != S_OK) return false;
  for (DWORD i = 0; features != nullptr && i < count; ++i) {
    if (features[i] != nullptr) names.emplace_back(features[i]);
  }

  // A public-devmode feature is that model's: the first core feature of its
  // name leaves the list.
  const char* const* publicNames = PublicFeatureNames();
  // One occurrence is removed for each public name: from the core names A, B, A and the public
  // name A the list B, A remains.
  for (DWORD i = 0; i < kPublicFeatureCount; ++i) {
    const char* publicName = publicNames[i];
    auto it = std::find(names.begin(), names.end(), publicName);
    if (it != names.end()) names.erase(it);
  }

  // Installable options describe the printer, not a document.
  std::erase_if(names, [this](const std::string& name) {
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    // A feature whose group cannot be read stays in the list. CDeviceModel_Gpd fails this query
    // for each feature, so nothing is removed for the Unidrv core.
    if (GetFeatureAttribute(name.c_str(), "OpenGroupType", &type, &data, &size) != S_OK) return false;
    if (type != kAttributeAscii || data == nullptr) return false;
    const char* text = reinterpret_cast<const char*>(data);
    // The reported size bounds the search for the terminator, so an unterminated answer is not
    // read past its end. A size of 19 with the terminator included leaves the 18 characters to
    // compare.
    return std::string(text, strnlen(text, size)) == "InstallableOptions";
  });
  return true;
}

void CDeviceModel_GpdPpd::SaveSettingsToUserRegistry(HANDLE printer, WString favorite) {
  if (printer == nullptr || favorite.empty()) return;
  std::vector<std::string> features;
  if (!GetDocumentFeatureNames(features)) return;
  const WString subKey = MakeFavoriteKeyName(favorite);
  for (const std::string& feature : features) {
    const char* option = nullptr;
    // A feature that cannot be read is skipped without ending the save, so the others still reach
    // the registry.
    if (GetOption(feature.c_str(), &option) != S_OK || option == nullptr) continue;
    // A name that does not convert would write the key's default value.
    const WString name = Utf8ToWide(feature);
    if (name.empty()) continue;
    WritePrinterUserString(printer, subKey, name, Utf8ToWide(option));
  }
}

void CDeviceModel_GpdPpd::LoadSettingsFromUserRegistry(HANDLE printer, WString favorite) {
  if (printer == nullptr || favorite.empty()) return;
  std::vector<std::string> features;
  if (!GetDocumentFeatureNames(features)) return;
  const WString subKey = MakeFavoriteKeyName(favorite);
  // One feature at a time, in the core's order: the core resolves the
  // conflicts of each setting before the next one is made.
  for (const std::string& feature : features) {
    const WString name = Utf8ToWide(feature);
    if (name.empty()) continue;
    WString value;
    // A feature without a stored value keeps the core's current setting; a favorite is laid over
    // the settings and does not reset them first.
    if (!ReadPrinterUserString(printer, subKey, name, value)) continue;
    const std::string option = WideToUtf8(value);
    PRINT_FEATURE_OPTION pair{feature.c_str(), option.c_str()};
    DWORD result = 0;
    // The result is not looked at, so one refused setting does not stop those after it. The pair
    // only borrows its two texts, which is why both strings live until the call returns.
    SetOption(&pair, &result);
  }
}

// ---------------------------------------------------------------------------
// The PostScript core.

HRESULT CDeviceModel_Ppd::GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type,
                                              const BYTE** data, DWORD* size) {
  // Tested before the helper, so these display names are answered even while the model has none.
  // The outputs are checked here because MakeDisplayName writes through them, whereas the other
  // path passes them on as they are.
  if (IsSynthesizedDisplayName(feature, attribute)) {
    if (type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
    if (!MakeDisplayName(feature, data, size)) return E_FAIL;
    *type = kAttributeUnicode;
    return S_OK;
  }
  if (HelperPS() == nullptr) return E_FAIL;
  return AskAttribute(data, [&](PBYTE* answer) {
    return HelperPS()->GetFeatureAttribute(feature, attribute, type, answer, size);
  });
}

HRESULT CDeviceModel_Ppd::GetGlobalAttribute(const char* attribute, DWORD* type, const BYTE** data, DWORD* size) {
  if (HelperPS() == nullptr) return E_FAIL;
  return AskAttribute(data, [&](PBYTE* answer) { return HelperPS()->GetGlobalAttribute(attribute, type, answer, size); });
}

HRESULT CDeviceModel_Ppd::GetOptionAttribute(const char* feature, const char* option, const char* attribute,
                                             DWORD* type, const BYTE** data, DWORD* size) {
  if (IsSynthesizedDisplayName(feature, attribute)) {
    // Every option of a "%" feature is shown by its keyword.
    if (option == nullptr || type == nullptr || data == nullptr || size == nullptr) return E_INVALIDARG;
    if (!MakeDisplayName(option, data, size)) return E_FAIL;
    *type = kAttributeUnicode;
    return S_OK;
  }
  if (HelperPS() == nullptr) return E_FAIL;
  return AskAttribute(data, [&](PBYTE* answer) {
    return HelperPS()->GetOptionAttribute(feature, option, attribute, type, answer, size);
  });
}

// The pointer is stored as the common base type and HelperPS casts it back unchecked, so no other
// kind of helper may reach SetHelper in this class.
void CDeviceModel_Ppd::SetCoreHelperPS(IPrintCoreHelperPS* helper) { SetHelper(helper); }

void CDeviceModel_Ppd::SetCoreHelperUni(IPrintCoreHelperUni*) {}

// ---------------------------------------------------------------------------
// The Unidrv core.

HRESULT CDeviceModel_Gpd::GetFeatureAttribute(const char*, const char*, DWORD*, const BYTE**, DWORD*) {
  // A failure here, unlike the S_OK of the base class, keeps callers from reading outputs that
  // were not written.
  return E_FAIL;
}

HRESULT CDeviceModel_Gpd::GetGlobalAttribute(const char*, DWORD*, const BYTE**, DWORD*) { return E_FAIL; }

HRESULT CDeviceModel_Gpd::GetOptionAttribute(const char*, const char*, const char*, DWORD*, const BYTE**, DWORD*) {
  return E_FAIL;
}

void CDeviceModel_Gpd::SetCoreHelperPS(IPrintCoreHelperPS*) {}

void CDeviceModel_Gpd::SetCoreHelperUni(IPrintCoreHelperUni* helper) { SetHelper(helper); }

}  // namespace Qvpf
