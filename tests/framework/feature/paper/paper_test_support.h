// The fixture of the paper-size feature tests: a real device-model manager
// over the sample printer (its description or a small one written as text)
// with an in-memory core driver, in which the paper features under test are
// made over the manager's models and answer every request the manager gets
// for their names, so that they reach one another through the manager as
// they do in the plug-ins. Also: a PostScript core whose page sizes have
// geometry of their own. The description's macro evaluator is installed
// for the option filters ("@CM_" + feature) as the plug-ins install it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/description/resourcehandler.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/constraint/cstmacro.h"
#include "framework/util/qvfile.h"
#include "framework/description/kwltree.h"
#include "framework/description/compileddescription.h"
#include "framework/feature/feature.h"
#include "framework/feature/optionmacro.h"
#include "framework/feature/paper/paperfeatureutil.h"
#include "framework/manager/devicemodelmgr.h"
#include "framework/paper/form.h"
#include "framework/storage/preservation_layout.h"
#include "framework/util/driverinfo.h"
#include "framework/util/strutil.h"
#include "platform/testhooks.h"
#include "tests/framework/manager/manager_fixture.h"

namespace papertest {

// A manager that hands the requests for some feature names to objects the
// test made, and whose devmode emulation a test switches.
class PaperManager : public Qvpf::CDeviceModelMgr {
 public:
  // The objects are borrowed: the fixture's features_ owns them. Each new manager starts with an
  // empty table, so features have to be added again after every Start.
  std::map<std::string, Qvpf::CFeature*> routed;
  bool emulation = false;

  // A null or unlisted name yields null, and the overrides below then fall back to the real
  // manager. They all follow this pattern, so an override left out would let its requests bypass
  // the feature under test.
  Qvpf::CFeature* Routed(const char* name) const {
    if (name == nullptr) return nullptr;
    auto it = routed.find(name);
    return it == routed.end() ? nullptr : it->second;
  }

  HRESULT GetOption(const char* feature, const char** option) override {
    // The null check covers the routed case only; the base class gets the pointer as it came.
    if (Qvpf::CFeature* f = Routed(feature)) return option ? f->GetOption(option) : E_FAIL;
    return CDeviceModelMgr::GetOption(feature, option);
  }
  HRESULT GetOptionFromDevmode(const DEVMODEW* devmode, DWORD size, const char* feature,
                               const char** option) override {
    if (Qvpf::CFeature* f = Routed(feature)) return option ? f->GetOptionFromDevmode(devmode, size, option) : E_FAIL;
    return CDeviceModelMgr::GetOptionFromDevmode(devmode, size, feature, option);
  }
  HRESULT SetOptionsInDevmode(DEVMODEW* devmode, DWORD size, BOOL resolve, const PRINT_FEATURE_OPTION* pairs,
                              DWORD count, DWORD* written, DWORD* result) override {
    if (pairs != nullptr && count > 0) {
      // The first pair's feature decides for the whole batch: if PageSize is routed and comes
      // first, its object also receives the pairs for other features that follow.
      if (Qvpf::CFeature* f = Routed(pairs[0].pszFeature)) {
        // Stand in for outputs the caller left out, so the feature is always given valid pointers.
        DWORD w = 0, r = 0;
        return f->SetOptionsInDevmode(devmode, size, resolve, pairs, count, written ? written : &w,
                                      result ? result : &r);
      }
    }
    return CDeviceModelMgr::SetOptionsInDevmode(devmode, size, resolve, pairs, count, written, result);
  }
  HRESULT SetOption(const char* feature, const char* option, DWORD* result) override {
    if (Qvpf::CFeature* f = Routed(feature)) {
      DWORD r = 0;
      return option ? f->SetOption(option, result ? result : &r) : E_FAIL;
    }
    return CDeviceModelMgr::SetOption(feature, option, result);
  }
  HRESULT SetOptionPair(const PRINT_FEATURE_OPTION& pair, DWORD* result) override {
    // Goes through SetOption, so pairs are routed by the same rule as separate names.
    return SetOption(pair.pszFeature, pair.pszOption, result);
  }
  HRESULT GetOptionArray(const char* feature, const char*** options, DWORD* count, DWORD filter) override {
    // The manager's filter is handed on as the flags of GetOptionList.
    if (Qvpf::CFeature* f = Routed(feature)) return f->GetOptionList(options, count, filter);
    return CDeviceModelMgr::GetOptionArray(feature, options, count, filter);
  }
  HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                             const BYTE** data, DWORD* size) override {
    if (Qvpf::CFeature* f = Routed(feature)) return f->GetOptionAttribute(option, attribute, type, data, size);
    return CDeviceModelMgr::GetOptionAttribute(feature, option, attribute, type, data, size);
  }
  HRESULT GetFeatureAttribute(const char* feature, const char* attribute, DWORD* type, const BYTE** data,
                              DWORD* size) override {
    if (Qvpf::CFeature* f = Routed(feature)) return f->GetAttribute(attribute, type, data, size);
    return CDeviceModelMgr::GetFeatureAttribute(feature, attribute, type, data, size);
  }
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    if (Qvpf::CFeature* f = Routed(feature.c_str())) {
      DWORD type = 0;
      const BYTE* data = nullptr;
      DWORD size = 0;
      const HRESULT hr = f->GetAttribute(keyword.c_str(), &type, &data, &size);
      if (hr != S_OK) return hr;
      // The whole attribute becomes one appended entry, whatever its text holds, and entries
      // already in values are kept.
      values.push_back(Qvpf::AttributeText(type, data, size));
      return S_OK;
    }
    return CDeviceModelMgr::GetFeatureAttributeList(feature, keyword, values);
  }
  HRESULT GetOptionDisplayName(const char* feature, const char* option, const WCHAR** name) override {
    if (Qvpf::CFeature* f = Routed(feature)) {
      DWORD type = 0;
      const BYTE* data = nullptr;
      DWORD size = 0;
      const HRESULT hr = f->GetOptionAttribute(option, "DisplayName", &type, &data, &size);
      if (hr != S_OK) return hr;
      // The result is passed on as wide characters without conversion, so a display name answered
      // as narrow text is refused.
      if (type != Qvpf::kAttributeUnicode || data == nullptr) return E_FAIL;
      *name = reinterpret_cast<const WCHAR*>(data);
      return S_OK;
    }
    return CDeviceModelMgr::GetOptionDisplayName(feature, option, name);
  }
  bool IsDevmodeEmulationOn() override { return emulation; }
};

// A PostScript core whose "PageSize" options have a size, an imageable area
// (PostScript coordinates: left, upper edge, right, lower edge, from the
// lower left corner) and a display name each, whose "CustomPageSize" has
// hardware margins (left, top, right, bottom) and custom-size parameters,
// and that logs every pair it is given.
class PaperCoreHelper : public prntest::FakeCoreHelper {
 public:
  // Lengths are in thousandths of a millimetre: A4's 210 mm by 297 mm is 210000 by 297000.
  struct Paper {
    WString displayName;
    // Must stay directly before height: the PaperDimension answer starts at this member and spans
    // two LONGs.
    LONG width;
    LONG height;
    LONG area[4];
  };

  // The keys of papers have to match the option names that Features lists, or an enumerated size
  // would have no attributes. Each area lies 4200 inside the sheet. With y counted upwards from
  // the lower left corner, A4 gets left 4200, upper edge 297000 - 4200 = 292800, right 210000 -
  // 4200 = 205800 and lower edge 4200.
  PaperCoreHelper() : prntest::FakeCoreHelper(Features()) {
    const LONG letterW = 215900, letterH = 279400, a4W = 210000, a4H = 297000;
    papers["Letter"] = {WSTR("Letter"), letterW, letterH, {4200, letterH - 4200, letterW - 4200, 4200}};
    papers["Legal"] = {WSTR("Legal"), 215900, 355600, {4200, 355600 - 4200, 215900 - 4200, 4200}};
    papers["A4"] = {WSTR("A4"), a4W, a4H, {4200, a4H - 4200, a4W - 4200, 4200}};
    papers["A5"] = {WSTR("A5"), 148000, 210000, {4200, 210000 - 4200, 148000 - 4200, 4200}};
    papers["A3"] = {WSTR("A3"), 297000, 420000, {4200, 420000 - 4200, 297000 - 4200, 4200}};
    papers["B5"] = {WSTR("B5 (JIS)"), 182000, 257000, {4200, 257000 - 4200, 182000 - 4200, 4200}};
    // Has no size of its own, so the zeros are never answered: GetOptionAttribute serves margins
    // and parameters for this option instead.
    papers["CustomPageSize"] = {WSTR("Custom Page Size"), 0, 0, {0, 0, 0, 0}};
    // The fields are order, minimum and maximum, so widths from 90 mm to 304.8 mm are allowed. The
    // entries after the first two keep their zeros from the initialiser.
    params[0] = {1, 90000, 304800};    // width
    params[1] = {2, 139000, 1200000};  // height
  }

  // Static because the constructor calls it to build the base class, before this object's own
  // members exist.
  static std::vector<Feature> Features() {
    auto features = prntest::FakeCoreHelper::SampleFeatures();
    // Relies on the first sample feature being PageSize, the name that GetOptionAttribute looks
    // for.
    features[0].options = {"Letter", "Legal", "A4", "A5", "A3", "B5", "CustomPageSize"};
    features.push_back({"%CustomPageSize", {}, ""});
    return features;
  }

  std::map<std::string, Paper> papers;
  LONG hwMargins[4] = {4200, 4200, 4200, 4200};
  CUSTOMSIZEPARAM params[5] = {};
  // Entries look like "PageSize=A4", in the order given, across all calls.
  std::vector<std::string> pairsSet;

  HRESULT STDMETHODCALLTYPE GetOptionAttribute(PCSTR feature, PCSTR option, PCSTR attribute, PDWORD type,
                                               PBYTE* data, PDWORD size) override {
    // Other features and null arguments are left to the base class; from here on the three strings
    // can be used without checks.
    if (feature == nullptr || option == nullptr || attribute == nullptr || std::strcmp(feature, "PageSize") != 0)
      return prntest::FakeCoreHelper::GetOptionAttribute(feature, option, attribute, type, data, size);
    auto paper = papers.find(option);
    if (paper == papers.end()) return E_INVALIDARG;
    const std::string what = attribute;
    // Comes before the split below because the custom size has a display name as well. The byte
    // count includes the terminator, so "A4" gives 6.
    if (what == "DisplayName") {
      return Answer(6, paper->second.displayName.c_str(), (paper->second.displayName.size() + 1) * 2, type, data,
                    size);
    }
    // The custom option answers just these two attributes besides its name. Asking it for
    // PaperDimension or ImageableArea fails, so code under test cannot mistake it for a sheet of
    // size zero.
    if (std::strcmp(option, "CustomPageSize") == 0) {
      if (what == "HWMargins") return Answer(9, hwMargins, sizeof(hwMargins), type, data, size);
      if (what == "ParamCustomPageSize") return Answer(10, params, sizeof(params), type, data, size);
      return E_INVALIDARG;
    }
    if (what == "PaperDimension") return Answer(8, &paper->second.width, 2 * sizeof(LONG), type, data, size);
    if (what == "ImageableArea") return Answer(9, paper->second.area, sizeof(paper->second.area), type, data, size);
    return E_INVALIDARG;
  }
  HRESULT STDMETHODCALLTYPE SetOptions(PDEVMODEW devmode, DWORD cb, BOOL resolve, const PRINT_FEATURE_OPTION* pairs,
                                       DWORD count, PDWORD written, PDWORD result) override {
    // Logs before the base class sees the batch, so pairs it refuses are recorded too. The null
    // check guards this loop alone.
    for (DWORD i = 0; pairs != nullptr && i < count; ++i)
      pairsSet.push_back(std::string(pairs[i].pszFeature) + "=" + pairs[i].pszOption);
    return prntest::FakeCoreHelper::SetOptions(devmode, cb, resolve, pairs, count, written, result);
  }

 private:
  // Hands out the address of the helper's own data without copying; the cast is there only because
  // the interface type is not const. Callers must neither free nor write it, and a test that
  // changes papers or hwMargins changes earlier answers with it.
  static HRESULT Answer(DWORD kind, const void* bytes, size_t count, PDWORD type, PBYTE* data, PDWORD size) {
    if (type) *type = kind;
    if (data) *data = static_cast<PBYTE>(const_cast<void*>(bytes));
    if (size) *size = static_cast<DWORD>(count);
    return S_OK;
  }
};

// The outcome of one attribute request, made by Ask or AskFeature. It starts as a failure with an
// odd type value, so outputs that a feature never wrote can be told from real ones. The data still
// belongs to whoever answered, so read it before changing the feature.
struct Answer {
  HRESULT hr = E_UNEXPECTED;
  DWORD type = 0xEEEE;
  const BYTE* data = nullptr;
  DWORD size = 0;

  std::string Text() const { return hr == S_OK ? Qvpf::AttributeText(type, data, size) : "<fails>"; }
  // A failed or unconvertible answer gives an empty vector, not zeros, so Numbers(2) on a failure
  // differs from a real {0, 0}.
  std::vector<int32_t> Numbers(size_t count) const {
    std::vector<int32_t> values(count, 0);
    if (hr != S_OK || !Qvpf::AttributeNumbers(type, data, size, values.data(), count)) return {};
    return values;
  }
};

// A test calls Start or StartUnidrv first, then Add for each feature under test, and after that
// asks the features directly or through the manager. WithSample, when used, comes before Start.
// The names in angle brackets that the helpers return stand for failure, so a comparison shows it
// in the test output.
class PaperFeatureTest : public mgrtest::ManagerTest {
 protected:
  void SetUp() override {
    mgrtest::ManagerTest::SetUp();
    // The shared resource and form objects outlive a single test, so they are dropped at both ends
    // to keep one test's forms and texts out of the next.
    Qvpf::CResourceAccess::ReleaseShared();
    Qvpf::ReleaseFormRegistry();
    SetCountry(49);
    Qvpf::InstallConstraintMacroEvaluator();
    // The public DEVMODE starts as an A4 sheet chosen by its paper number.
    PublicDevmode()->dmFields = 0x2;
    PublicDevmode()->dmPaperSize = 9;
  }
  void TearDown() override {
    // The evaluator is global, so it is removed here to undo the installation in SetUp.
    Qvpf::SetOptionMacroEvaluator(nullptr);
    // Features hold pointers to the manager and its models, so they go first, then the manager,
    // and the base class's printer setup last.
    features_.clear();
    manager_.reset();
    Qvpf::ReleaseFormRegistry();
    Qvpf::CResourceAccess::ReleaseShared();
    mgrtest::ManagerTest::TearDown();
  }

  // Replaces the whole locale, so settings other than country and measure fall back to their
  // defaults.
  static void SetCountry(DWORD country) {
    qvplat::test::LocaleSettings locale;
    locale.country = country;
    locale.measure = 0;
    qvplat::test::SetLocale(locale);
  }

  // The sample's description with `extra` entries after it, compiled from a
  // file in the driver's folder (so that the sample's includes are found).
  std::string WithSample(const std::string& extra) {
    const WString kwl = Qvpf::FindDependentFile(Printer(), WSTR(".kwl"));
    const WString path = kwl.substr(0, kwl.find_last_of(WCH('\\')) + 1) + WSTR("papertest.kwl");
    const std::string name = Qvpf::WideToUtf8(kwl.substr(kwl.find_last_of(WCH('\\')) + 1));
    // The include comes first, so the extra entries are read after the sample's own.
    const std::string text = "#INCLUDE " + name + "\n" + extra;
    Qvpf::CQvFile file;
    EXPECT_TRUE(file.Open(path.c_str(), Qvpf::CQvFile::kModeWrite));
    file.Write(text.data(), static_cast<DWORD>(text.size()));
    // Closed before the tree reads the same path back.
    file.Close();
    Qvpf::CKwlTree tree(path);
    // Stays for the rest of the test: each later Start without a text uses this description
    // instead of the plain sample.
    sampleWithExtra_ = std::make_unique<Qvpf::CDeviceDescription_PlugIn_bin>(Qvpf::CompiledDescription::Compile(tree));
    sampleWithExtra_->SetBaseDirectory(kwl);
    return text;
  }

  // A manager over the description `text` (null: the sample's own, or the
  // one WithSample made last) with the PostScript core `paperCore_`.
  void Start(const char* text = nullptr) {
    // Features point to the manager that is replaced below, so they must go before it.
    features_.clear();
    if (text != nullptr) {
      description_ = Describe(text);
      description_->SetBaseDirectory(Qvpf::FindDependentFile(Printer(), WSTR(".kwl")));
    }
    manager_ = std::make_unique<PaperManager>();
    manager_->SetPrinterHandle(Printer());
    // A text given to this call wins, then the description made by WithSample, then the plain
    // sample.
    Qvpf::CDeviceDescription_PlugIn* description =
        text != nullptr ? description_.get() : sampleWithExtra_ ? sampleWithExtra_.get() : Description();
    manager_->SetDeviceDescription(description);
    manager_->SetPublicDevmode(PublicDevmode());
    // The section has to be laid out from the same description that the manager was given, or
    // feature offsets would not match the buffer.
    manager_->SetPrivateDevmode(NewSection(description));
    manager_->SetCoreHelperPS(&paperCore_);
    // All inputs must be set by now. A failed assertion leaves only this function, so the calling
    // test still runs on.
    ASSERT_EQ(manager_->Initialize(true), S_OK);
    manager_->SetSettingsOccasion(1);
  }
  // The same with the Unidrv core (over the same in-memory core).
  void StartUnidrv(const char* text) {
    features_.clear();
    // The text is required here: there is no fallback to the sample or to what WithSample made.
    description_ = Describe(text);
    description_->SetBaseDirectory(Qvpf::FindDependentFile(Printer(), WSTR(".kwl")));
    // Wraps paperCore_, which stays the single core object behind both ways of starting.
    uni_ = std::make_unique<prntest::FakeUniHelper>(paperCore_);
    manager_ = std::make_unique<PaperManager>();
    manager_->SetPrinterHandle(Printer());
    manager_->SetDeviceDescription(description_.get());
    manager_->SetPublicDevmode(PublicDevmode());
    manager_->SetPrivateDevmode(NewSection(description_.get()));
    manager_->SetCoreHelperUni(uni_.get());
    ASSERT_EQ(manager_->Initialize(true), S_OK);
    manager_->SetSettingsOccasion(1);
  }

  Qvpf::CDeviceDescription_PlugIn* Desc() { return manager_->GetDeviceDescription(); }

  // A private devmode section as the devmode handler makes it: the header,
  // then the feature area of the description's devmode layout.
  BYTE* NewSection(Qvpf::CDeviceDescription_PlugIn* description) {
    // The size follows from the description: the fixed header plus the area that its devmode
    // features need, so a 40 byte area gives the header size plus 40. The buffer is zeroed before
    // the default header is written. It is section_ itself, so a new call makes the earlier
    // pointer unusable.
    std::vector<Qvpf::FeatureLayoutRecord> records;
    DWORD areaSize = 0;
    EXPECT_TRUE(Qvpf::ComputeFeatureLayout(description, Qvpf::kCategoryDevmode, records, &areaSize));
    section_.assign(Qvpf::kOemPrivateHeaderSize + areaSize, 0);
    EXPECT_TRUE(Qvpf::WriteDefaultOemPrivateHeader(section_.data(), section_.size(),
                                                   static_cast<DWORD>(section_.size()), false));
    return section_.data();
  }

  // A feature of class T for the description's "*Feature:" entry `name`,
  // answering the manager's requests for that name.
  template <class T>
  T* Add(const char* name, BYTE needOptionUpdate = 1) {
    // T must have a constructor taking the models, the node's value, the manager, the node and the
    // update flag. The name has to exist in the description passed to Start; a missing one is
    // reported, but the function goes on.
    Qvpf::NodeHandle node;
    EXPECT_EQ(Desc()->FindNode(nullptr, &node, "*Feature:", name), S_OK) << name;
    auto feature = std::make_unique<T>(&manager_->Models(), Desc()->GetNodeValue(&node), manager_.get(), node,
                                       needOptionUpdate);
    T* raw = feature.get();
    // From here the manager's requests for this name reach the new object. Adding the same name
    // again redirects them to the later one, while the earlier object lives on in features_. The
    // returned pointer is good until the next Start or TearDown.
    manager_->routed[name] = raw;
    features_.push_back(std::move(feature));
    return raw;
  }

  // Copies the names, so the result survives later calls that rebuild the feature's list. An empty
  // list and a failure stay distinguishable.
  static std::vector<std::string> List(Qvpf::CFeature& feature, DWORD flags = 0) {
    const char** options = nullptr;
    DWORD count = 0;
    if (feature.GetOptionList(&options, &count, flags) != S_OK) return {"<fails>"};
    return std::vector<std::string>(options, options + count);
  }
  // Asks the feature itself, unlike Current, which takes the way through the manager.
  static std::string OptionOf(Qvpf::CFeature& feature) {
    const char* option = nullptr;
    if (feature.GetOption(&option) != S_OK || option == nullptr) return "<fails>";
    return option;
  }
  // The buffer must begin with a DEVMODEW, and its full length is passed as the size, private
  // parts included.
  static std::string OptionIn(Qvpf::CFeature& feature, std::vector<BYTE>& devmode) {
    const char* option = nullptr;
    if (feature.GetOptionFromDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()), static_cast<DWORD>(devmode.size()),
                                     &option) != S_OK ||
        option == nullptr)
      return "<fails>";
    return option;
  }
  static Answer Ask(Qvpf::CFeature& feature, const char* option, const char* attribute) {
    Answer a;
    a.hr = feature.GetOptionAttribute(option, attribute, &a.type, &a.data, &a.size);
    return a;
  }
  static Answer AskFeature(Qvpf::CFeature& feature, const char* attribute) {
    Answer a;
    a.hr = feature.GetAttribute(attribute, &a.type, &a.data, &a.size);
    return a;
  }
  // Drops the result word and reports just the HRESULT.
  static HRESULT Set(Qvpf::CFeature& feature, const char* option) {
    DWORD result = 0;
    return feature.SetOption(option, &result);
  }
  // Works for routed and unrouted names alike, so it also shows what a feature under test stored
  // in another one.
  std::string Current(const char* feature) {
    std::string option;
    return manager_->GetOptionString(feature, option) == S_OK ? option : "<fails>";
  }
  void Store(const char* feature, const std::string& option) {
    ASSERT_EQ(manager_->SetOptionString(feature, option), S_OK) << feature << "=" << option;
  }

  // A DEVMODE other than the bound one, in the PostScript core's layout:
  // the public part, a core part of 120 bytes (its size word at 114), then
  // a private section of the current layout.
  std::vector<BYTE> ForeignDevmode() {
    // Needs a prior Start, since section_ supplies the private size. Only that size is taken over:
    // the new section gets a default header and zeros, not the current settings. With an 80 byte
    // section, dmDriverExtra is 120 + 80 = 200.
    constexpr DWORD kCorePart = 120;
    std::vector<BYTE> buffer(sizeof(DEVMODEW) + kCorePart + section_.size(), 0);
    auto* devmode = reinterpret_cast<DEVMODEW*>(buffer.data());
    devmode->dmSize = sizeof(DEVMODEW);
    devmode->dmDriverExtra = static_cast<WORD>(kCorePart + section_.size());
    const WORD corePart = kCorePart;
    // The stored size must equal kCorePart, because the private section is placed exactly that far
    // behind the public part.
    std::memcpy(buffer.data() + sizeof(DEVMODEW) + Qvpf::kPsCoreSizeWordOffset, &corePart, sizeof(corePart));
    BYTE* section = buffer.data() + sizeof(DEVMODEW) + kCorePart;
    EXPECT_TRUE(Qvpf::WriteDefaultOemPrivateHeader(section, section_.size(), static_cast<DWORD>(section_.size()), false));
    return buffer;
  }
  // The manager's counterpart of OptionIn: a routed name is answered by its feature, others by the
  // real manager.
  std::string OptionInDevmode(const char* feature, std::vector<BYTE>& devmode) {
    const char* option = nullptr;
    if (manager_->GetOptionFromDevmode(reinterpret_cast<DEVMODEW*>(devmode.data()),
                                       static_cast<DWORD>(devmode.size()), feature, &option) != S_OK ||
        option == nullptr)
      return "<fails>";
    return option;
  }

  // A form of the spooler's database, added as a user would.
  void AddSpoolerForm(const WString& name, LONG width, LONG height, DWORD flags = FORM_USER) {
    // Sizes are in thousandths of a millimetre, as the spooler expects, and the imageable area
    // covers the whole sheet. The name is cast because FORM_INFO_1W has no const member for it;
    // AddFormW only reads it.
    FORM_INFO_1W info = {};
    info.Flags = flags;
    info.pName = const_cast<LPWSTR>(name.c_str());
    info.Size = {width, height};
    info.ImageableArea = {0, 0, width, height};
    ASSERT_TRUE(AddFormW(Printer(), 1, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }
  // A per-user form of the forms registry.
  void AddLocalForm(const WString& name, int32_t width, int32_t height) {
    // Call it after Start, because the registry is requested for the current manager. The registry
    // is released in TearDown.
    Qvpf::FormRecord record;
    record.formType = Qvpf::kFormTypeLocal;
    record.formName = name;
    record.width = width;
    record.height = height;
    ASSERT_TRUE(Qvpf::GetFormRegistry(manager_.get())->AddForm(record));
  }

  // Members are destroyed in reverse order, so features_ goes before manager_, and the manager
  // before the core helpers, the section and the descriptions it was given. Keep this order when
  // adding members.
  PaperCoreHelper paperCore_;
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description_;
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> sampleWithExtra_;
  // The manager works directly on this buffer, so it must not be resized between Start calls.
  std::vector<BYTE> section_;
  std::unique_ptr<prntest::FakeUniHelper> uni_;
  std::unique_ptr<PaperManager> manager_;
  std::vector<std::unique_ptr<Qvpf::CFeature>> features_;
};

}  // namespace papertest
