// The module's entry points, the class factory and the calls a core makes
// before any document.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "framework/feature/optionmacro.h"
#include "framework/plugin/psmodulecontext.h"
#include "platform/winreg.h"
#include "ps/main/classfactory.h"
#include "tests/ps/render_fixture.h"
#include "tests/support/entry_tables.h"
#include "tests/support/user_locale.h"

namespace pstest {
namespace {

// Calls the loaded module as its host would, through the class factory and the exported functions,
// and checks its answers before a document exists. Load() brings the module in, the factory or
// Make() gives an object, and canUnloadNow_ shows after the releases whether a count was left
// behind. Tests that need a device go on with Start() and EnablePdev().
class RenderEntryTest : public RenderPluginTest {};

TEST_F(RenderEntryTest, FactoryServesOnlyTheRenderingClassAndCountsItsObjects) {
  Load();
  void* object = nullptr;
  for (const prntest::entry::ClassObjectRow& c : prntest::entry::kRenderClassObjectRows) {
    // Rows that succeed would hand out a counted object, so they are left out here; the refused
    // ones must leave the pointer null and the module free to unload.
    if (c.expect == S_OK) continue;
    EXPECT_EQ(getClassObject_(*c.clsid, *c.iid, &object), c.expect) << c.name;
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(canUnloadNow_(), S_OK);
  }

  IClassFactory* factory = nullptr;
  ASSERT_EQ(getClassObject_(CLSID_OEMRENDER, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  // Any non-null outer pointer has to be refused before it is used. This one points to an int, so
  // a call through it could not work.
  int outer = 0;
  EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(&outer), IID_IPrintOemPS2, &object),
            CLASS_E_NOAGGREGATION);
  // The class is right but the rendering object does not offer this interface. The S_OK two lines
  // down shows that the failed attempt left no object counted.
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
  factory->Release();
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(RenderEntryTest, LockServerHoldsTheModule) {
  Load();
  IClassFactory* factory = nullptr;
  ASSERT_EQ(getClassObject_(CLSID_OEMRENDER, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  // The lock belongs to the module and not to the factory it was set through: it survives the
  // release of this factory, and a second factory takes it off again.
  factory->LockServer(TRUE);
  factory->Release();
  EXPECT_EQ(canUnloadNow_(), S_FALSE);
  ASSERT_EQ(getClassObject_(CLSID_OEMRENDER, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  factory->LockServer(FALSE);
  factory->Release();
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(RenderEntryTest, GetInfoAnswers) {
  Load();
  IPrintOemPS2* object = Make();
  ASSERT_NE(object, nullptr);
  for (const prntest::entry::RenderGetInfoRow& c : prntest::entry::kRenderGetInfoRows) {
    // Reset for each row, so a row that writes nothing is seen as 0 and not as the value of the
    // row before.
    DWORD value = 0, needed = 0;
    EXPECT_EQ(object->GetInfo(c.mode, &value, sizeof(value), &needed), c.result) << c.mode;
    EXPECT_EQ(value, c.value) << c.mode;
    EXPECT_EQ(needed, prntest::entry::kRenderGetInfoNeeded);
  }
  BYTE small[3] = {};
  DWORD needed = 0;
  EXPECT_EQ(object->GetInfo(OEMGI_GETSIGNATURE, small, 3, &needed), E_FAIL);
  // A buffer that is too small still gets the needed size reported, which lets the caller try
  // again with 4 bytes.
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(object->GetInfo(OEMGI_GETSIGNATURE, small, 4, nullptr), E_INVALIDARG);
  object->Release();
  EXPECT_EQ(canUnloadNow_(), S_OK);
}

TEST_F(RenderEntryTest, PublishTakesTheHelperThenTheCoreAndTheHookTableIsFixed) {
  Load();
  std::string error;
  auto core = prnhost::core::CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
  ASSERT_NE(core, nullptr) << error;
  IPrintOemPS2* object = Make();
  EXPECT_EQ(object->PublishDriverInterface(nullptr), E_INVALIDARG);
  // Emptied so that the comparison after the next call covers just that call's queries.
  core->ClearQueryLog();
  EXPECT_EQ(object->PublishDriverInterface(core->Published()), S_OK);
  // The first publish takes the helper and asks for nothing more. The second goes on to the core
  // interface, and the third fails because both are already held.
  EXPECT_EQ(core->QueryLog(), std::vector<std::string>{"IPrintCoreHelperPS"});
  EXPECT_EQ(object->PublishDriverInterface(core->Published()), S_OK);
  EXPECT_EQ(core->QueryLog().back(), "IPrintCorePS2");
  EXPECT_EQ(object->PublishDriverInterface(core->Published()), E_FAIL);

  DRVENABLEDATA ded{};
  EXPECT_EQ(object->EnableDriver(0, sizeof(ded), nullptr), E_INVALIDARG);
  ASSERT_EQ(object->EnableDriver(0x00030000, sizeof(ded), &ded), S_OK);
  EXPECT_EQ(ded.iDriverVersion, 0x00010000u);
  ASSERT_EQ(ded.c, 4u);
  // The table is compared in sequence, so moving an entry in the module fails here even when the
  // same four hooks are present.
  const ULONG order[4] = {32, 24, 35, 34};
  for (ULONG i = 0; i < 4; ++i) {
    EXPECT_EQ(ded.pdrvfn[i].iFunc, order[i]);
    EXPECT_NE(ded.pdrvfn[i].pfn, nullptr);
  }
  EXPECT_EQ(object->DevMode(OEMDM_SIZE, nullptr), E_INVALIDARG);
  EXPECT_EQ(object->DisableDriver(), S_OK);
  // The object is released while the core it was published with still exists; the core goes at the
  // end of the scope.
  object->Release();
}

TEST_F(RenderEntryTest, CommandAndWritesBeforeTheDocumentFail) {
  Start();
  EnablePdev();
  EXPECT_EQ(Inject(PSINJECT_BEGINSTREAM), E_FAIL);
  DWORD result = 0;
  // Null arguments answer E_INVALIDARG even though there is no document, so they are checked
  // before the document state that gives E_FAIL.
  EXPECT_EQ(object_->Command(nullptr, PSINJECT_BEGINSTREAM, nullptr, 0, &result), E_INVALIDARG);
  EXPECT_EQ(object_->Command(&pdev_.devobj, PSINJECT_BEGINSTREAM, nullptr, 0, nullptr), E_INVALIDARG);
  EXPECT_EQ(CoreWrite("x"), E_FAIL);
  // The 7 is a mark: a null buffer is answered with S_OK and the count is not written at all.
  DWORD written = 7;
  EXPECT_EQ(object_->WritePrinter(&pdev_.devobj, nullptr, 4, &written), S_OK);
  EXPECT_EQ(written, 7u);
}

TEST_F(RenderEntryTest, StartDocWithoutNameOrJobCreatesNoDocument) {
  Start();
  EnablePdev();
  auto startDoc = AsHook<HookStartDoc>(Hook(kIndexStartDoc));
  EXPECT_FALSE(startDoc(surface_.Get(), nullptr, 5));
  EXPECT_FALSE(startDoc(surface_.Get(), const_cast<LPWSTR>(u"doc"), 0));
  EXPECT_FALSE(startDoc(nullptr, const_cast<LPWSTR>(u"doc"), 5));
  // The three refused calls must leave no entry in the log, and the command after them still fails
  // for want of a document.
  EXPECT_TRUE(log_.empty());
  EXPECT_EQ(Inject(PSINJECT_BEGINSTREAM), E_FAIL);
}

// The module's key (its string 1) under HKEY_LOCAL_MACHINE.
constexpr char16_t kRenderKey[] = u"SOFTWARE\\QvPrintDriver\\prnrender";

// Creates the key if it is not there yet. ASSERT_EQ leaves just this helper when it fails, so the
// calling test runs on.
void SetRenderValue(const char16_t* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRenderKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
  RegCloseKey(key);
}

bool TraceFileExists() {
  WCHAR temp[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, temp);
  // The module names its trace in the platform's form of the temporary folder, so the path is
  // mapped to the host's file system before the test looks for it.
  return std::filesystem::exists(qvplat::HostPath(std::u16string(temp) + u"prnrender.dll.log"));
}

TEST_F(RenderEntryTest, DebugLevelFromTheModulesKeySwitchesTheTrace) {
  // Without the key (as delivered) nothing is written.
  Load();
  void* object = nullptr;
  getClassObject_(CLSID_OEMUI, IID_IClassFactory, &object);
  EXPECT_FALSE(TraceFileExists());
  // The module is freed before the value changes, so that the next Load() starts it anew with the
  // new level in place.
  FreeLibrary(module_);
  module_ = nullptr;

  // Level 6 leaves the request below without a trace, while level 4 lets it through: for this
  // message a lower number means more output.
  SetRenderValue(u"DebugLevel", 6);
  Load();
  getClassObject_(CLSID_OEMUI, IID_IClassFactory, &object);
  EXPECT_FALSE(TraceFileExists());
  FreeLibrary(module_);
  module_ = nullptr;

  SetRenderValue(u"DebugLevel", 4);
  Load();
  getClassObject_(CLSID_OEMUI, IID_IClassFactory, &object);
  EXPECT_TRUE(TraceFileExists());
}

// What the attach changes beyond the module's own state is put back at the
// detach: the character-type locale, which belongs to the whole process on
// this platform (the module loaded and freed), and the option filters'
// evaluator of an image that links the plug-in's code (the entry called in
// this program).
TEST_F(RenderEntryTest, DetachPutsBackWhatTheAttachChangedInTheProcess) {
  const prntest::UserLocaleScope locale;
  Load();
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
  FreeLibrary(module_);
  module_ = nullptr;
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");

  // The test program links the plug-in's code, so the entry called below changes this program's
  // own evaluator and context. Both are kept here and put back at the end for the tests that
  // follow.
  const Qvpf::OptionMacroEvaluator evaluator = Qvpf::GetOptionMacroEvaluator();
  const Qvps::PsModuleContext context = Qvps::GetPsModuleContext();
  // Cleared first, so that a non-null value after the attach can only come from the attach.
  Qvpf::SetOptionMacroEvaluator(nullptr);
  ASSERT_TRUE(Qvps::RenderProcessEntry(nullptr, DLL_PROCESS_ATTACH));
  EXPECT_NE(Qvpf::GetOptionMacroEvaluator(), nullptr);
  EXPECT_TRUE(Qvps::RenderProcessEntry(nullptr, DLL_PROCESS_DETACH));
  EXPECT_EQ(Qvpf::GetOptionMacroEvaluator(), nullptr);
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");

  Qvpf::SetOptionMacroEvaluator(evaluator);
  Qvps::GetPsModuleContext() = context;
}

}  // namespace
}  // namespace pstest
