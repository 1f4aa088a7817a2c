// The operations of a core driver behind its interface objects.
#include "host/core/core_state.h"

#include <algorithm>
#include <cstring>

namespace prnhost::core {

namespace {

// Shared cap of the call log and the list of queried interfaces. Each drops its oldest entry once
// it grows past this.
constexpr size_t kLogLimit = 4096;
constexpr DWORD kPrinterSettingsSignature = 0x53435651;  // bytes "QVCS"
// Bounds of a stored font-substitution table: pairs, and UTF-16 units of a
// font name (a face name has at most 31).
constexpr DWORD kMaxStoredFontPairs = 4096;
constexpr DWORD kMaxStoredFontName = 256;

// Splits a list of zero-terminated strings that ends with an empty one, never reading past cbIn.
// "A\0B\0\0" with cbIn 5 gives A and B; with cbIn 4 the closing zero is out of reach and the
// result is false. Items read before a failure stay in the vector, so callers must discard it.
bool ReadMultiSz(PCSTR buffer, DWORD cbIn, std::vector<std::string>& items) {
  DWORD i = 0;
  for (;;) {
    if (i >= cbIn) return false;  // no terminating empty string within cbIn
    const char* start = buffer + i;
    DWORD n = 0;
    while (i + n < cbIn && start[n] != '\0') ++n;
    // The string ran up to the end of the buffer without a terminator.
    if (i + n >= cbIn) return false;
    // An empty string closes the list. A buffer holding just one zero is thus a valid list without
    // items.
    if (n == 0) return true;
    items.emplace_back(start, n);
    i += n + 1;
  }
}

template <class T>
void Put(std::vector<BYTE>& out, T v) {
  // Appends the raw bytes in the machine's own byte order. memcpy is used because the position in
  // the buffer need not be aligned for T.
  size_t at = out.size();
  out.resize(at + sizeof(T));
  std::memcpy(out.data() + at, &v, sizeof(T));
}

}  // namespace

CoreState::CoreState(CoreModel model)
    : helperPS(*this), helperUni(*this), coreUI(*this), corePS2(*this), model_(std::move(model)) {
  // The identity is written into private devmode parts and saved printer settings, and is compared
  // when they are read back.
  identity_ = model_.Identity();
  defaults_ = DefaultSettings(model_);
  printer_ = defaults_;
  work_ = defaults_;
  set_.reserve(8);
  changed_.reserve(8);
  for (const auto& f : model_.features) {
    // These lists hold pointers into the model's own strings, which is why the model must not
    // change after construction.
    featureList_.push_back(f.keyword.c_str());
    std::vector<const char*> options;
    if (f.kind == ValueKind::PickOne)
      for (const auto& o : f.options) options.push_back(o.keyword.c_str());
    // Added for every feature, even one without a list of options, so that the index here equals
    // the feature's index in the model.
    optionLists_.push_back(std::move(options));
  }
  if (model_.kind == CoreKind::PostScript) {
    fonts_ = {{u"Arial", u"Helvetica"},
              {u"Courier New", u"Courier"},
              {u"Times New Roman", u"Times-Roman"},
              {u"Symbol", u"Symbol"}};
  }
  uiProcs_ = OEMUIPROCS{nullptr, nullptr};
  uiObject_ = OEMUIOBJ{sizeof(OEMUIOBJ), &uiProcs_};
  // Has to come last: building a devmode uses the model, the identity and the printer's settings
  // set above.
  current_ = DefaultDevmode(u"");
}

// Gives a fixed name for the query log. The returned text is a literal, so the log may keep the
// pointer.
const char* CoreInterfaceName(REFIID riid) {
  static const struct {
    const IID* iid;
    const char* name;
  } kNames[] = {{&IID_IUnknown, "IUnknown"},
                {&IID_IPrintCoreHelper, "IPrintCoreHelper"},
                {&IID_IPrintCoreHelperPS, "IPrintCoreHelperPS"},
                {&IID_IPrintCoreHelperUni, "IPrintCoreHelperUni"},
                {&IID_IPrintCoreUI2, "IPrintCoreUI2"},
                {&IID_IPrintOemDriverUI, "IPrintOemDriverUI"},
                {&IID_IPrintCorePS2, "IPrintCorePS2"}};
  for (const auto& row : kNames)
    if (*row.iid == riid) return row.name;
  return "other";
}

HRESULT CoreState::QueryInterface(REFIID riid, void** ppv) {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    // Recorded before any check, so refused and malformed queries show up in the list too.
    queries_.push_back(CoreInterfaceName(riid));
    if (queries_.size() > kLogLimit) queries_.pop_front();
  }
  if (ppv == nullptr) return E_POINTER;
  *ppv = nullptr;
  const bool ps = model_.kind == CoreKind::PostScript;
  IUnknown* found = nullptr;
  // Plain IUnknown is always answered by the same helper object for a given model kind, as COM
  // identity requires. The base helper interface is answered by the helper of that kind.
  if (riid == IID_IUnknown || riid == IID_IPrintCoreHelper) {
    found = ps ? static_cast<IUnknown*>(static_cast<IPrintCoreHelperPS*>(&helperPS))
               : static_cast<IUnknown*>(static_cast<IPrintCoreHelperUni*>(&helperUni));
  } else if (riid == IID_IPrintCoreHelperPS && ps) {
    found = static_cast<IPrintCoreHelperPS*>(&helperPS);
  } else if (riid == IID_IPrintCoreHelperUni && !ps) {
    found = static_cast<IPrintCoreHelperUni*>(&helperUni);
  } else if ((riid == IID_IPrintCoreUI2 || riid == IID_IPrintOemDriverUI) && ps) {
    found = static_cast<IPrintCoreUI2*>(&coreUI);
  } else if (riid == IID_IPrintCorePS2 && ps) {
    found = static_cast<IPrintCorePS2*>(&corePS2);
  }
  // Interfaces of the other driver kind end up here, for example the PostScript helper asked of a
  // core whose model isn't PostScript.
  if (found == nullptr) return E_NOINTERFACE;
  // The caller receives its own reference and has to release it.
  found->AddRef();
  *ppv = found;
  return S_OK;
}

// ---------------------------------------------------------------------------
// Settings of a devmode.

HRESULT CoreState::Target(const DEVMODEW* in, DWORD cbSize, const DEVMODEW*& devmode, DWORD& size) const {
  // Without a devmode the core works on its own state. While a sheet is
  // open that state is the devmode the sheet edits and gives back on OK, so
  // that what the plug-in's pages set through the helper ends up in it.
  if (in == nullptr && sessionOpen_ && sessionDevmode_ != nullptr) {
    in = sessionDevmode_;
    cbSize = sessionSize_;
  }
  if (in == nullptr) {
    devmode = reinterpret_cast<const DEVMODEW*>(current_.data());
    size = static_cast<DWORD>(current_.size());
    return S_OK;
  }
  // The buffer must reach past dmSize and dmDriverExtra before these two may be read. They lie
  // just before dmFields, at offset 72.
  if (cbSize < offsetof(DEVMODEW, dmFields)) return E_INVALIDARG;
  // The sizes a devmode declares must fit the buffer: dmSize 220 with dmDriverExtra 100 needs 320
  // bytes, so a cbSize of 300 is refused.
  if (in->dmSize < offsetof(DEVMODEW, dmFields) || static_cast<DWORD>(in->dmSize) + in->dmDriverExtra > cbSize)
    return E_INVALIDARG;
  devmode = in;
  // The declared size is passed on rather than cbSize, so spare bytes behind the devmode are
  // ignored.
  size = static_cast<DWORD>(in->dmSize) + in->dmDriverExtra;
  return S_OK;
}

CoreSettings CoreState::LoadSettings(const DEVMODEW* devmode, DWORD size) const {
  CoreSettings s;
  LoadSettingsInto(devmode, size, s);
  return s;
}

// Builds the settings in layers, each overriding the one before: defaults, the private part, the
// public fields, then the printer's own values. The order matters, because a printer setting found
// in a devmode must not win over the one kept in printer_.
void CoreState::LoadSettingsInto(const DEVMODEW* devmode, DWORD size, CoreSettings& s) const {
  s = defaults_;
  ReadPrivatePart(model_, identity_, devmode, size, s);
  ReadPublicFields(model_, devmode, s);
  for (size_t i = 0; i < model_.features.size(); ++i)
    if (model_.features[i].sticky == Sticky::Printer) s.values[i] = printer_.values[i];
  // The page region follows the page size.
  int size_ = model_.FindFeature("PageSize"), region = model_.FindFeature("PageRegion");
  // The region takes the option with the same keyword as the page size. If it has no such option
  // it keeps its value.
  if (size_ >= 0 && region >= 0) {
    int o = model_.FindOption(region, OptionKeyword(model_, s, size_));
    if (o >= 0) s.values[region] = o;
  }
}

// The counterpart of LoadSettingsInto. Printer settings go to printer_ and so affect every devmode
// read afterwards, while the private and public parts go to this devmode alone.
void CoreState::StoreSettings(DEVMODEW* devmode, const CoreSettings& settings, const std::vector<int>& changed) {
  for (size_t i = 0; i < model_.features.size(); ++i)
    if (model_.features[i].sticky == Sticky::Printer) printer_.values[i] = settings.values[i];
  // Skipped when the driver's extra space can't hold the private part, which would otherwise be
  // written past its end.
  if (devmode->dmDriverExtra >= PrivateSize()) WritePrivatePart(model_, identity_, settings, devmode);
  WritePublicFields(model_, settings, changed, devmode);
}

// Looks up one setting in a devmode, or in the session's or current one if none is given. The
// answer is a pointer owned by this object, not a copy for the caller to free, and it is left
// untouched on failure.
HRESULT CoreState::GetOption(const DEVMODEW* devmode, DWORD cbSize, PCSTR feature, PCSTR* option) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (recording_)
    Record(std::string("GetOption(") + (devmode ? "devmode," : "current,") + (feature ? feature : "(null)") + ")");
  if (feature == nullptr || option == nullptr) return E_INVALIDARG;
  const DEVMODEW* dm = nullptr;
  DWORD size = 0;
  if (HRESULT hr = Target(devmode, cbSize, dm, size); FAILED(hr)) return hr;
  int f = model_.FindFeature(feature);
  if (f < 0) return E_INVALIDARG;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(dm);
  // Repeated reads of an unchanged devmode reuse the last decoded settings. The printer's values
  // are compared as well, since they flow into the result without being part of the devmode's
  // bytes.
  if (!decodedValid_ || decodedBytes_.size() != size || std::memcmp(decodedBytes_.data(), bytes, size) != 0 ||
      decodedPrinter_ != printer_.values) {
    LoadSettingsInto(dm, size, decoded_);
    decodedBytes_.assign(bytes, bytes + size);
    decodedPrinter_ = printer_.values;
    decodedValid_ = true;
  }
  const CoreSettings& s = decoded_;
  if (model_.features[f].kind == ValueKind::CustomSize) {
    // Readable only while the devmode holds a custom page size.
    int page = model_.FindFeature("PageSize");
    if (page < 0 || OptionKeyword(model_, s, page) != "CustomPageSize") return E_FAIL;
  }
  if (model_.features[f].kind == ValueKind::PickOne) {
    // An option's keyword lives as long as the model.
    const std::string_view keyword = OptionKeyword(model_, s, f);
    if (keyword.empty()) return E_FAIL;
    *option = keyword.data();
    return S_OK;
  }
  // Numbers and texts have no keyword in the model to point to, so their text is built here and
  // interned to outlive the call.
  std::string text = ValueText(model_, s, f);
  if (text.empty()) return E_FAIL;
  *option = Intern(text);
  return S_OK;
}

HRESULT CoreState::SetOptions(PDEVMODEW devmode, DWORD cbSize, BOOL resolve, const PRINT_FEATURE_OPTION* pairs,
                              DWORD count, PDWORD written, PDWORD result) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return SetOptionsLocked(devmode, cbSize, resolve != FALSE, pairs, count, written, result, "SetOptions");
}

// Does the work for both ways of setting options; the caller already holds the lock. It decodes
// the devmode, applies the pairs in order, deals with conflicts and writes the result back.
HRESULT CoreState::SetOptionsLocked(PDEVMODEW devmode, DWORD cbSize, bool resolve, const PRINT_FEATURE_OPTION* pairs,
                                    DWORD count, PDWORD written, PDWORD result, const char* caller) {
  if (recording_) {
    std::string line = std::string(caller) + "(" + (devmode ? "devmode" : "current") + ",resolve=" +
                       (resolve ? "1" : "0");
    for (DWORD i = 0; pairs != nullptr && i < count; ++i)
      line += std::string(",") + (pairs[i].pszFeature ? pairs[i].pszFeature : "(null)") + "=" +
              (pairs[i].pszOption ? pairs[i].pszOption : "(null)");
    Record(line + ")");
  }
  if (pairs == nullptr || count == 0) return E_INVALIDARG;
  const DEVMODEW* target = nullptr;
  DWORD size = 0;
  if (HRESULT hr = Target(devmode, cbSize, target, size); FAILED(hr)) return hr;
  // The settings are kept in the private part, so a devmode without room for it can't take them.
  if (target->dmDriverExtra < PrivateSize()) return E_INVALIDARG;
  DEVMODEW* dm = const_cast<DEVMODEW*>(target);  // the caller's or the current devmode

  // A member reused between calls to save allocations, like set_ and changed_ below. The lock is
  // what keeps calls from sharing it at the same time.
  CoreSettings& s = work_;
  LoadSettingsInto(dm, size, s);
  const int pageSize = model_.FindFeature("PageSize"), pageRegion = model_.FindFeature("PageRegion");
  std::vector<int>& set = set_;
  set.clear();
  DWORD done = 0;
  HRESULT hr = S_OK;
  // Stops at the first bad pair but doesn't undo the earlier ones. With three pairs of which the
  // second names an unknown feature, the first is still stored, written gets 1 and the call
  // returns E_INVALIDARG.
  for (DWORD i = 0; i < count; ++i) {
    if (pairs[i].pszFeature == nullptr || pairs[i].pszOption == nullptr) {
      hr = E_INVALIDARG;
      break;
    }
    int f = model_.FindFeature(pairs[i].pszFeature);
    LONG value = 0;
    // Parsing goes into a copy, so that text which fails to parse can't leave a half-changed
    // custom size in the settings.
    CustomPageSizeValue custom = s.custom;
    if (f < 0 || FAILED(ParseValueText(model_, f, pairs[i].pszOption, value, custom))) {
      hr = E_INVALIDARG;
      break;
    }
    s.values[f] = value;
    set.push_back(f);
    if (model_.features[f].kind == ValueKind::CustomSize) {
      s.custom = custom;
      // Giving custom dimensions also selects the custom page size, and marks that feature as set.
      // Otherwise the dimensions would be stored but not in effect.
      if (pageSize >= 0) {
        int o = model_.FindOption(pageSize, "CustomPageSize");
        if (o >= 0) s.values[pageSize] = o;
        set.push_back(pageSize);
      }
    }
    // Keeps the page region in step at once, the same rule that LoadSettingsInto applies when
    // reading.
    if (pageSize >= 0 && pageRegion >= 0 && (f == pageSize || model_.features[f].kind == ValueKind::CustomSize)) {
      int o = model_.FindOption(pageRegion, OptionKeyword(model_, s, pageSize));
      if (o >= 0) s.values[pageRegion] = o;
    }
    ++done;
  }

  std::vector<int>& changed = changed_;
  // Starts with the features the pairs set. Those that conflict resolution moves are added below,
  // so their public fields get written as well.
  changed.assign(set.begin(), set.end());
  DWORD outcome = SETOPTIONS_RESULT_NO_CONFLICT;
  if (resolve) {
    std::vector<int> resolved;
    if (ResolveConflicts(model_, s, set, resolved)) outcome = SETOPTIONS_RESULT_CONFLICT_RESOLVED;
    changed.insert(changed.end(), resolved.begin(), resolved.end());
  }
  // Checked last and on the final settings, so a conflict that is still there outranks a report of
  // others resolved. Without resolve, this is the only conflict check made.
  if (!Conflicts(model_, s).empty()) outcome = SETOPTIONS_RESULT_CONFLICT_REMAINED;
  // Runs even after a bad pair, which is how the earlier pairs take effect.
  StoreSettings(dm, s, changed);
  if (written != nullptr) *written = done;
  if (result != nullptr) *result = outcome;
  return hr;
}

HRESULT CoreState::EnumConstrainedOptions(const DEVMODEW* devmode, DWORD cbSize, PCSTR feature, PCSTR** list,
                                          PDWORD count) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (feature == nullptr || list == nullptr || count == nullptr) return E_INVALIDARG;
  const DEVMODEW* dm = nullptr;
  DWORD size = 0;
  if (HRESULT hr = Target(devmode, cbSize, dm, size); FAILED(hr)) return hr;
  int f = model_.FindFeature(feature);
  if (f < 0) return E_INVALIDARG;
  CoreSettings s = LoadSettings(dm, size);
  // The key spells out the answer: feature 3 with options 0 and 2 constrained gives "3:0,2,".
  // Different answers therefore get separate cache entries.
  std::string key = std::to_string(f) + ":";
  std::vector<const char*> found;
  for (size_t o = 0; o < model_.features[f].options.size(); ++o) {
    if (!IsConstrained(model_, s, f, static_cast<int>(o))) continue;
    found.push_back(model_.features[f].options[o].keyword.c_str());
    key += std::to_string(o) + ",";
  }
  auto& cached = listCache_[key];
  cached = std::move(found);
  *list = cached.empty() ? nullptr : cached.data();
  *count = static_cast<DWORD>(cached.size());
  return S_OK;
}

// Names the settings that rule out one option under the devmode's current values. An option
// without constraints succeeds with a null list and a count of 0.
HRESULT CoreState::WhyConstrained(const DEVMODEW* devmode, DWORD cbSize, PCSTR feature, PCSTR option,
                                  const PRINT_FEATURE_OPTION** pairs, PDWORD count) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (feature == nullptr || option == nullptr || pairs == nullptr || count == nullptr) return E_INVALIDARG;
  const DEVMODEW* dm = nullptr;
  DWORD size = 0;
  if (HRESULT hr = Target(devmode, cbSize, dm, size); FAILED(hr)) return hr;
  int f = model_.FindFeature(feature);
  int o = model_.FindOption(f, option);
  if (f < 0 || o < 0) return E_INVALIDARG;
  CoreSettings s = LoadSettings(dm, size);
  std::vector<std::pair<int, int>> why;
  IsConstrained(model_, s, f, o, &why);
  std::string key = std::to_string(f) + "." + std::to_string(o) + ":";
  std::vector<PRINT_FEATURE_OPTION> out;
  for (auto [wf, wo] : why) {
    // The value's text is interned because the record only holds a pointer to it.
    out.push_back(PRINT_FEATURE_OPTION{model_.features[wf].keyword.c_str(), Intern(ValueText(model_, s, wf))});
    key += std::to_string(wf) + "=" + std::to_string(wo) + ",";
  }
  auto& cached = pairCache_[key];
  cached = std::move(out);
  *pairs = cached.empty() ? nullptr : cached.data();
  *count = static_cast<DWORD>(cached.size());
  return S_OK;
}

// Hands out the list built in the constructor. It belongs to this object and the caller must not
// free it.
HRESULT CoreState::EnumFeatures(PCSTR** list, PDWORD count) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (list == nullptr || count == nullptr) return E_INVALIDARG;
  *list = featureList_.data();
  *count = static_cast<DWORD>(featureList_.size());
  return S_OK;
}

// Unlike OptionListTo, this succeeds with an empty list for a feature that has no options to
// choose from.
HRESULT CoreState::EnumOptions(PCSTR feature, PCSTR** list, PDWORD count) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (feature == nullptr || list == nullptr || count == nullptr) return E_INVALIDARG;
  int f = model_.FindFeature(feature);
  if (f < 0) return E_INVALIDARG;
  // Settings given by a number or a text have no options to list.
  auto& options = optionLists_[f];
  *list = options.empty() ? nullptr : options.data();
  *count = static_cast<DWORD>(options.size());
  return S_OK;
}

// A font without a substitute is no error: the call succeeds with a null device name. The name
// returned comes from fontTexts_ and not from the table, as SetFontSubstitution may later replace
// or erase the table's entry.
HRESULT CoreState::GetFontSubstitution(PCWSTR trueType, PCWSTR* device) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (trueType == nullptr || trueType[0] == 0 || device == nullptr) return E_INVALIDARG;
  auto it = fonts_.find(reinterpret_cast<const char16_t*>(trueType));
  if (it == fonts_.end()) {
    *device = nullptr;
    return S_OK;
  }
  *device = reinterpret_cast<PCWSTR>(fontTexts_.insert(it->second).first->c_str());
  return S_OK;
}

HRESULT CoreState::SetFontSubstitution(PCWSTR trueType, PCWSTR device) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (trueType == nullptr || trueType[0] == 0) return E_INVALIDARG;
  const std::u16string key(reinterpret_cast<const char16_t*>(trueType));
  // A null or empty device font removes the pair, so this call never puts an empty device name in
  // the table.
  if (device == nullptr || device[0] == 0) fonts_.erase(key);
  else fonts_[key] = reinterpret_cast<const char16_t*>(device);
  return S_OK;
}

// ---------------------------------------------------------------------------
// Attributes.

HRESULT CoreState::GlobalAttribute(PCSTR name, const AttributeValue*& value) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Without a name the answer is the list of attribute names, in the same form as ReadMultiSz
  // takes: names A and B become the bytes A, 0, B, 0, 0.
  if (name == nullptr) {
    auto& list = nameLists_["\x01globals"];
    // An unknown type marks an entry just created. The list is filled once and then reused, as the
    // model's attributes stay the same.
    if (list.type == kADT_UNKNOWN) {
      list.type = kADT_ASCII;
      for (const auto& [k, v] : model_.globals) {
        list.data.insert(list.data.end(), k.begin(), k.end());
        list.data.push_back(0);
      }
      list.data.push_back(0);
    }
    value = &list;
    return S_OK;
  }
  auto it = model_.globals.find(name);
  if (it == model_.globals.end()) return E_INVALIDARG;
  value = &it->second;
  return S_OK;
}

// Works like GlobalAttribute, but within one feature. The value points into the model or the list
// cache, so nothing is copied until CopyAttribute.
HRESULT CoreState::FeatureAttribute(PCSTR feature, PCSTR name, const AttributeValue*& value) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (feature == nullptr) return E_INVALIDARG;
  int f = model_.FindFeature(feature);
  if (f < 0) return E_INVALIDARG;
  const auto& attributes = model_.features[f].attributes;
  if (name == nullptr) {
    auto& list = nameLists_[std::string("\x01") + feature];
    if (list.type == kADT_UNKNOWN) {
      list.type = kADT_ASCII;
      for (const auto& [k, v] : attributes) {
        list.data.insert(list.data.end(), k.begin(), k.end());
        list.data.push_back(0);
      }
      list.data.push_back(0);
    }
    value = &list;
    return S_OK;
  }
  auto it = attributes.find(name);
  if (it == attributes.end()) return E_INVALIDARG;
  value = &it->second;
  return S_OK;
}

HRESULT CoreState::OptionAttribute(PCSTR feature, PCSTR option, PCSTR name, const AttributeValue*& value) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (feature == nullptr || option == nullptr) return E_INVALIDARG;
  int f = model_.FindFeature(feature);
  int o = model_.FindOption(f, option);
  if (f < 0 || o < 0) return E_INVALIDARG;
  const auto& attributes = model_.features[f].options[o].attributes;
  if (name == nullptr) {
    // The other leading byte keeps the name lists of options apart from those of features in the
    // shared cache.
    auto& list = nameLists_[std::string("\x02") + feature + "." + option];
    if (list.type == kADT_UNKNOWN) {
      list.type = kADT_ASCII;
      for (const auto& [k, v] : attributes) {
        list.data.insert(list.data.end(), k.begin(), k.end());
        list.data.push_back(0);
      }
      list.data.push_back(0);
    }
    value = &list;
    return S_OK;
  }
  auto it = attributes.find(name);
  if (it == attributes.end()) return E_INVALIDARG;
  value = &it->second;
  return S_OK;
}

// Second half of an attribute call: it takes the lookup's result and passes a failure straight
// through, in which case value is never touched.
HRESULT CoreState::CopyAttribute(HRESULT found, const AttributeValue* value, PDWORD type, PBYTE data, DWORD cbSize,
                                 PDWORD needed) {
  if (FAILED(found)) return found;
  if (type == nullptr || needed == nullptr) return E_INVALIDARG;
  *type = value->type;
  *needed = static_cast<DWORD>(value->data.size());
  // Type and size are already filled in at this point, so a caller can ask with a null buffer
  // first, allocate the size reported and call again.
  if (data == nullptr || cbSize < value->data.size()) return E_OUTOFMEMORY;
  if (!value->data.empty()) std::memcpy(data, value->data.data(), value->data.size());
  return S_OK;
}

// ---------------------------------------------------------------------------
// Multi-string answers.

HRESULT CoreState::PutMultiSz(const std::vector<std::string>& items, PSTR buffer, DWORD cbSize, PDWORD needed) {
  if (needed == nullptr) return E_INVALIDARG;
  // Starts at 1 for the closing zero. "A4" and "Letter" need 3 + 7 + 1 = 11 bytes, and an empty
  // list needs 1.
  size_t total = 1;
  for (const auto& item : items) total += item.size() + 1;
  *needed = static_cast<DWORD>(total);
  // Nothing is written to a buffer that is too small, not even a partial list. The size needed has
  // been reported by then.
  if (buffer == nullptr || cbSize < total) return E_OUTOFMEMORY;
  char* p = buffer;
  for (const auto& item : items) {
    std::memcpy(p, item.c_str(), item.size() + 1);
    p += item.size() + 1;
  }
  *p = '\0';
  return S_OK;
}

HRESULT CoreState::FeatureListTo(PSTR buffer, DWORD cbSize, PDWORD needed) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::vector<std::string> items;
  for (const auto& f : model_.features) items.push_back(f.keyword);
  return PutMultiSz(items, buffer, cbSize, needed);
}

HRESULT CoreState::OptionListTo(PCSTR feature, PSTR buffer, DWORD cbSize, PDWORD needed) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (feature == nullptr) return E_INVALIDARG;
  int f = model_.FindFeature(feature);
  if (f < 0) return E_INVALIDARG;
  if (model_.features[f].kind != ValueKind::PickOne) return E_NOTIMPL;  // no options to list
  std::vector<std::string> items;
  for (const auto& o : model_.features[f].options) items.push_back(o.keyword);
  return PutMultiSz(items, buffer, cbSize, needed);
}

// Answers with keyword and value in turn, for the requested features in the order asked, or for
// all of them in the model's order when no request is given.
HRESULT CoreState::OptionsTo(const DEVMODEW* devmode, DWORD devmodeSize, PCSTR requested, DWORD cbIn, PSTR buffer,
                             DWORD cbSize, PDWORD needed) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const DEVMODEW* dm = nullptr;
  DWORD size = 0;
  if (HRESULT hr = Target(devmode, devmodeSize, dm, size); FAILED(hr)) return hr;
  std::vector<int> features;
  if (requested == nullptr) {
    for (size_t i = 0; i < model_.features.size(); ++i) features.push_back(static_cast<int>(i));
  } else {
    std::vector<std::string> names;
    if (!ReadMultiSz(requested, cbIn, names)) return E_INVALIDARG;
    for (const auto& n : names)
      if (int f = model_.FindFeature(n); f >= 0) features.push_back(f);  // unknown names are left out
  }
  CoreSettings s = LoadSettings(dm, size);
  const int page = model_.FindFeature("PageSize");
  std::vector<std::string> items;
  for (int f : features) {
    // The custom dimensions mean something only while the custom page size is selected, so they
    // are left out otherwise.
    if (model_.features[f].kind == ValueKind::CustomSize && (page < 0 || ValueText(model_, s, page) != "CustomPageSize"))
      continue;
    std::string v = ValueText(model_, s, f);
    // Skipped before the keyword is added, since a keyword without a value would shift every pair
    // after it. An empty string would also read as the end of the list.
    if (v.empty()) continue;
    items.push_back(model_.features[f].keyword);
    items.push_back(v);
  }
  return PutMultiSz(items, buffer, cbSize, needed);
}

HRESULT CoreState::ConstrainedTo(const DEVMODEW* devmode, DWORD devmodeSize, PCSTR feature, PSTR buffer,
                                 DWORD cbSize, PDWORD needed) {
  // The lock is recursive, so the nested call can take it again. Holding it here keeps the cached
  // list in place until it has been copied into items.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  PCSTR* list = nullptr;
  DWORD count = 0;
  if (HRESULT hr = EnumConstrainedOptions(devmode, devmodeSize, feature, &list, &count); FAILED(hr)) return hr;
  std::vector<std::string> items(list, list + count);
  return PutMultiSz(items, buffer, cbSize, needed);
}

// Flattens the pairs of WhyConstrained into one list, feature and option in turn.
HRESULT CoreState::WhyTo(const DEVMODEW* devmode, DWORD devmodeSize, PCSTR feature, PCSTR option, PSTR buffer,
                         DWORD cbSize, PDWORD needed) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const PRINT_FEATURE_OPTION* pairs = nullptr;
  DWORD count = 0;
  if (HRESULT hr = WhyConstrained(devmode, devmodeSize, feature, option, &pairs, &count); FAILED(hr)) return hr;
  std::vector<std::string> items;
  for (DWORD i = 0; i < count; ++i) {
    items.push_back(pairs[i].pszFeature);
    items.push_back(pairs[i].pszOption);
  }
  return PutMultiSz(items, buffer, cbSize, needed);
}

// ---------------------------------------------------------------------------
// The user-interface session and spooling.

POEMUIOBJ CoreState::BeginSession(PDEVMODEW devmode, DWORD cbSize) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  sessionOpen_ = true;
  // Only the pointer is kept. The devmode must stay in place until EndSession, and it must not be
  // reallocated, because Target hands it out whenever a call brings no devmode.
  sessionDevmode_ = devmode;
  sessionSize_ = cbSize;
  return &uiObject_;
}

void CoreState::EndSession() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  sessionOpen_ = false;
  sessionDevmode_ = nullptr;
  sessionSize_ = 0;
}

// Accepts only the object that BeginSession returned, and only while the session is open.
bool CoreState::SessionDevmode(POEMUIOBJ object, PDEVMODEW& devmode, DWORD& cbSize) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!sessionOpen_ || object != &uiObject_) return false;
  devmode = sessionDevmode_;
  cbSize = sessionSize_;
  return true;
}

HRESULT CoreState::SessionSetOptions(POEMUIOBJ object, DWORD flags, PCSTR buffer, DWORD cbIn, PDWORD result) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  PDEVMODEW devmode = nullptr;
  DWORD size = 0;
  if (!SessionDevmode(object, devmode, size)) return E_INVALIDARG;
  // The flags must be exactly one of the two values; zero or a combination is refused.
  if (flags != SETOPTIONS_FLAG_RESOLVE_CONFLICT && flags != SETOPTIONS_FLAG_KEEP_CONFLICT) return E_INVALIDARG;
  if (buffer == nullptr) return E_INVALIDARG;
  std::vector<std::string> items;
  // The strings must form whole pairs: "PageSize\0A4\0\0" holds two strings and gives one pair,
  // while an odd number is refused.
  if (!ReadMultiSz(buffer, cbIn, items) || items.empty() || items.size() % 2 != 0) return E_INVALIDARG;
  std::vector<PRINT_FEATURE_OPTION> pairs;
  // The pairs point into items, which has to stay unchanged until SetOptionsLocked returns.
  for (size_t i = 0; i < items.size(); i += 2)
    pairs.push_back(PRINT_FEATURE_OPTION{items[i].c_str(), items[i + 1].c_str()});
  DWORD written = 0;
  return SetOptionsLocked(devmode, size, flags == SETOPTIONS_FLAG_RESOLVE_CONFLICT, pairs.data(),
                          static_cast<DWORD>(pairs.size()), &written, result, "CoreUI.SetOptions");
}

HRESULT CoreState::WriteSpool(PDEVOBJ pdevobj, const void* data, DWORD size, DWORD* written) {
  CoreDriver::SpoolWriter writer;
  {
    // The writer is copied under the lock but called outside it, so a slow write doesn't block
    // other calls, and replacing the writer meanwhile doesn't affect this one.
    std::lock_guard<std::recursive_mutex> guard(lock_);
    writer = spoolWriter_;
  }
  if (written != nullptr) *written = 0;
  // A null pointer is fine for a write of zero bytes, which still reaches the writer.
  if (data == nullptr && size != 0) return E_INVALIDARG;
  if (!writer) return E_FAIL;
  return writer(pdevobj, data, size, written);
}

// ---------------------------------------------------------------------------
// Devmodes and the driver-level operations.

void CoreState::SetPluginSize(DWORD size) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // dmDriverExtra is a WORD: the plug-in's room is bounded by it.
  pluginSize_ = std::min<DWORD>(size, 0xFFFFu - PrivateSize());
  // Rebuilds the current devmode for the new layout. If the size has changed, the old plug-in part
  // no longer fits and Validate leaves the new one zeroed.
  current_ = Validate(reinterpret_cast<const DEVMODEW*>(current_.data()), static_cast<DWORD>(current_.size()));
}

DWORD CoreState::PluginSize() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return pluginSize_;
}

// Lays out a full devmode as the public part, the core's private part and the plug-in's part, in
// that order. publicPart must be a whole DEVMODEW, and pluginPart, if given, must hold pluginSize_
// bytes; without it that area stays zero.
std::vector<BYTE> CoreState::BuildDevmode(const DEVMODEW* publicPart, const CoreSettings& settings,
                                          const BYTE* pluginPart) const {
  const WORD s = PrivateSize();
  std::vector<BYTE> out(sizeof(DEVMODEW) + s + pluginSize_, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
  std::memcpy(dm, publicPart, sizeof(DEVMODEW));
  // Set after the copy, because the copied header may carry the sizes of a differently built
  // devmode and the offsets below rely on these.
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = static_cast<WORD>(s + pluginSize_);
  WritePrivatePart(model_, identity_, settings, dm);
  if (pluginPart != nullptr && pluginSize_ > 0) std::memcpy(out.data() + sizeof(DEVMODEW) + s, pluginPart, pluginSize_);
  return out;
}

std::vector<BYTE> CoreState::DefaultDevmode(std::u16string_view deviceName) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  DEVMODEW pub{};
  // A longer device name is cut to 31 units, and the zeroed structure supplies the terminator.
  size_t n = std::min<size_t>(deviceName.size(), CCHDEVICENAME - 1);
  std::memcpy(pub.dmDeviceName, deviceName.data(), n * sizeof(char16_t));
  pub.dmSpecVersion = DM_SPECVERSION;
  pub.dmDriverVersion = model_.kind == CoreKind::PostScript ? 0x0600 : 0x0500;
  pub.dmSize = sizeof(DEVMODEW);
  pub.dmFields = DM_ORIENTATION | DM_SCALE | DM_COPIES | DM_TTOPTION | DM_ICMMETHOD | DM_ICMINTENT | DM_MEDIATYPE;
  pub.dmOrientation = DMORIENT_PORTRAIT;
  pub.dmScale = 100;
  pub.dmCopies = 1;
  pub.dmColor = DMCOLOR_MONOCHROME;
  pub.dmDuplex = DMDUP_SIMPLEX;
  pub.dmTTOption = model_.kind == CoreKind::PostScript ? DMTT_SUBDEV : DMTT_DOWNLOAD;
  pub.dmICMMethod = DMICMMETHOD_SYSTEM;
  pub.dmICMIntent = DMICM_CONTRAST;
  pub.dmMediaType = DMMEDIA_STANDARD;
  CoreSettings s = DefaultSettings(model_);
  // A default devmode still reflects how the printer is set up, so its printer settings come from
  // printer_ and not from the model's defaults.
  for (size_t i = 0; i < model_.features.size(); ++i)
    if (model_.features[i].sticky == Sticky::Printer) s.values[i] = printer_.values[i];
  // Every feature is listed as changed, so that WritePublicFields considers them all and not just
  // a few.
  std::vector<int> all;
  for (size_t i = 0; i < model_.features.size(); ++i) all.push_back(static_cast<int>(i));
  WritePublicFields(model_, s, all, &pub);
  return BuildDevmode(&pub, s, nullptr);
}

// Turns any devmode into one with this core's layout. A null or malformed one gives the default
// devmode, and a usable one keeps its settings and, where it fits, its plug-in part.
std::vector<BYTE> CoreState::Validate(const DEVMODEW* devmode, DWORD cbSize) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  const DEVMODEW* dm = nullptr;
  DWORD size = 0;
  if (devmode == nullptr || FAILED(Target(devmode, cbSize, dm, size))) return DefaultDevmode(u"");
  std::vector<BYTE> base = DefaultDevmode(u"");
  DEVMODEW pub;
  std::memcpy(&pub, base.data(), sizeof(DEVMODEW));
  // Lays the input over the defaults, so a shorter structure keeps default values at its end. With
  // dmSize 156 the first 156 bytes come from the input and the other 64 from the default.
  std::memcpy(&pub, dm, std::min<size_t>(dm->dmSize, sizeof(DEVMODEW)));
  CoreSettings s = DefaultSettings(model_);
  // Only the answer whether the private part is this model's own matters here; LoadSettings then
  // decodes the settings in full.
  const bool ours = ReadPrivatePart(model_, identity_, dm, size, s);
  s = LoadSettings(dm, size);
  const BYTE* plugin = nullptr;
  // The plug-in's bytes are carried over only if the private part was recognised and the extra
  // size matches exactly. Otherwise their position or length would be a guess.
  if (ours && dm->dmDriverExtra == PrivateSize() + pluginSize_)
    plugin = reinterpret_cast<const BYTE*>(dm) + dm->dmSize + PrivateSize();
  return BuildDevmode(&pub, s, plugin);
}

// The input is validated first, so current_ always has the full layout. Passing null resets it to
// the default devmode.
void CoreState::SetCurrent(const DEVMODEW* devmode, DWORD cbSize) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  current_ = Validate(devmode, cbSize);
}

std::vector<BYTE> CoreState::Current() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return current_;
}

std::vector<BYTE> CoreState::SavePrinter() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::vector<BYTE> out;
  Put<DWORD>(out, kPrinterSettingsSignature);
  Put<DWORD>(out, identity_);
  // All features' values are stored, not just the printer's, so that the position gives the
  // feature. LoadPrinter picks out the ones it wants.
  Put<DWORD>(out, static_cast<DWORD>(printer_.values.size()));
  for (LONG v : printer_.values) Put<LONG>(out, v);
  // The font-substitution table is the printer's too, as the core driver
  // keeps it with the printer: after the values, the number of pairs, then
  // each outline font and device font as a length and its UTF-16 units.
  Put<DWORD>(out, static_cast<DWORD>(fonts_.size()));
  for (const auto& [trueType, device] : fonts_) {
    // The length counts UTF-16 units, not bytes. The pair Arial and Helvetica takes 4 + 10 + 4 +
    // 18 = 36 bytes.
    for (const std::u16string* name : {&trueType, &device}) {
      Put<DWORD>(out, static_cast<DWORD>(name->size()));
      for (char16_t c : *name) Put<WORD>(out, static_cast<WORD>(c));
    }
  }
  return out;
}

// Reads what SavePrinter wrote. Everything is parsed into local copies first, so a false return
// leaves both the settings and the font table as they were.
bool CoreState::LoadPrinter(const std::vector<BYTE>& bytes) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  auto get = [&bytes](size_t at, DWORD& v) {
    if (at + 4 > bytes.size()) return false;
    std::memcpy(&v, bytes.data() + at, 4);
    return true;
  };
  DWORD sig = 0, identity = 0, count = 0;
  if (!get(0, sig) || !get(4, identity) || !get(8, count)) return false;
  // The identity and the count tie the data to this model, since values are matched to features by
  // position alone. The size is computed in 64 bits so that the multiplication can't wrap.
  if (sig != kPrinterSettingsSignature || identity != identity_ || count != model_.features.size() ||
      bytes.size() < 12 + 4ull * count)
    return false;
  // The font table after the values; settings stored before it was kept
  // end with the values and keep the table as it is.
  std::map<std::u16string, std::u16string> fonts = fonts_;
  if (size_t at = 12 + 4ull * count; at != bytes.size()) {
    DWORD pairs = 0;
    if (!get(at, pairs) || pairs > kMaxStoredFontPairs) return false;
    at += 4;
    fonts.clear();
    for (DWORD i = 0; i < pairs; ++i) {
      std::u16string names[2];
      for (std::u16string& name : names) {
        DWORD length = 0;
        // get has already shown that four bytes are there, so the subtraction can't go below zero.
        // Comparing against the remaining bytes keeps the copy loop inside the buffer.
        if (!get(at, length) || length == 0 || length > kMaxStoredFontName || bytes.size() - at - 4 < 2ull * length)
          return false;
        at += 4;
        for (DWORD k = 0; k < length; ++k, at += 2) {
          WORD unit = 0;
          std::memcpy(&unit, bytes.data() + at, 2);
          name.push_back(static_cast<char16_t>(unit));
        }
      }
      fonts[names[0]] = names[1];
    }
    // Leftover bytes after the last pair mean that the data isn't in the expected form.
    if (at != bytes.size()) return false;
  }
  CoreSettings loaded = printer_;
  for (DWORD i = 0; i < count; ++i) {
    DWORD raw = 0;
    get(12 + 4 * i, raw);
    LONG v = static_cast<LONG>(raw);
    const auto& f = model_.features[i];
    // A choice must be a valid option index and a number must lie within its limits. A value that
    // fails is skipped and the printer keeps its present one, while the rest still load.
    bool valid = f.kind == ValueKind::PickOne ? (v >= 0 && v < static_cast<LONG>(f.options.size()))
                                              : (f.kind != ValueKind::Number || (v >= f.numberMin && v <= f.numberMax));
    if (f.sticky == Sticky::Printer && valid) loaded.values[i] = v;
  }
  // Both parts are replaced together, after the last point where loading can fail.
  printer_ = std::move(loaded);
  fonts_ = std::move(fonts);
  return true;
}

std::map<std::u16string, std::u16string> CoreState::Fonts() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return fonts_;
}

void CoreState::SetSpoolWriter(CoreDriver::SpoolWriter writer) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  spoolWriter_ = std::move(writer);
}

// Returns a copy, so the caller can go through it without the lock while new lines are added.
std::vector<std::string> CoreState::Log() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return {log_.begin(), log_.end()};
}

void CoreState::ClearLog() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  log_.clear();
}

std::vector<std::string> CoreState::Queries() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return {queries_.begin(), queries_.end()};
}

void CoreState::ClearQueries() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  queries_.clear();
}

// Keeps one copy of each text and returns a pointer to it. Callers hold the lock.
const char* CoreState::Intern(const std::string& text) { return interned_.insert(text).first->c_str(); }

void CoreState::SetRecording(bool on) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  recording_ = on;
}

// Expects the lock to be held. The callers test recording_ themselves, which saves building the
// line when recording is off.
void CoreState::Record(std::string line) {
  log_.push_back(std::move(line));
  if (log_.size() > kLogLimit) log_.pop_front();
}

}  // namespace prnhost::core
