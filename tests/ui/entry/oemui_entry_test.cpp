// The COM entry of the plug-in: the class factory's codes and the module's
// object and lock counts, GetInfo, the publication of the core's helpers,
// and the entry callback's debugger lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testhooks.h"
#include "platform/winsys.h"
#include "tests/support/entry_tables.h"
#include "tests/support/user_locale.h"
#include "tests/ui/ui_test_support.h"
#include "ui/display/dspcreator.h"
#include "ui/entry/module.h"

namespace {

using uitest::PluginObjectTest;

// Drives the plug-in the way a host does: it asks for a class factory, has it create the plug-in
// object, calls that object and releases it. The object and lock counts belong to the module, not
// to a test, so the tests that take the factory also give it back, and a reference left over would
// show in the unload test's first assertion. Tables supply the class, interface and GetInfo cases,
// while the fixture tests run the object against a core driver. The last test works on
// process-wide state and clears the registrations it causes.
TEST(PluginEntry, ClassObjectByClassAndInterface) {
  for (const prntest::entry::ClassObjectRow& c : prntest::entry::kUiClassObjectRows) {
    SCOPED_TRACE(c.name);
    // The count is read afresh for each row and compared relatively, so a row does not depend on
    // what is alive elsewhere.
    const LONG objects = prnui::ObjectCount();
    // A non-null start value makes the refusal check mean something: the pointer ends as null only
    // if the call itself writes null.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(prnui::GetClassObject(*c.clsid, *c.iid, &object), c.expect);
    if (c.expect == S_OK) {
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(prnui::ObjectCount(), objects + 1);
      // The rows name different interfaces, but each COM interface begins with IUnknown, so the
      // reference can be dropped without knowing which one was asked for.
      static_cast<IUnknown*>(object)->Release();
    } else {
      EXPECT_EQ(object, nullptr);
    }
    EXPECT_EQ(prnui::ObjectCount(), objects);
  }
  EXPECT_EQ(prnui::GetClassObject(CLSID_OEMUI, IID_IClassFactory, nullptr), E_POINTER);
}

TEST(PluginEntry, UnloadWaitsForObjectsAndLocks) {
  // The test checks an absolute object count further down, so nothing may be alive or locked when
  // it starts; otherwise it stops here.
  ASSERT_EQ(prnui::CanUnloadNow(), S_OK);
  IClassFactory* factory = nullptr;
  ASSERT_EQ(prnui::GetClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  // The factory counts as an object of the module, so holding it alone is enough to refuse the
  // unload.
  EXPECT_EQ(prnui::CanUnloadNow(), S_FALSE);

  void* object = reinterpret_cast<void*>(1);
  // The factory serves here only as a convenient non-null outer object; aggregation is refused and
  // the out pointer is cleared.
  EXPECT_EQ(factory->CreateInstance(factory, IID_IPrintOemUI2, &object), CLASS_E_NOAGGREGATION);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(factory->CreateInstance(nullptr, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(prnui::ObjectCount(), 1);  // the failed query destroyed the new object
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object), S_OK);
  auto* ui = static_cast<IPrintOemUI2*>(object);
  void* again = nullptr;
  // The older interface is answered with the same pointer and one more reference, so the count is
  // 2 and the Release below leaves 1.
  EXPECT_EQ(ui->QueryInterface(IID_IPrintOemUI, &again), S_OK);
  EXPECT_EQ(again, object);
  EXPECT_EQ(ui->Release(), 1u);

  // The lock has to be taken while the factory is still held, because LockServer is called through
  // it. The two releases then remove both objects and leave the lock as the only reason to stay
  // loaded.
  factory->LockServer(TRUE);
  EXPECT_EQ(factory->Release(), 0u);
  EXPECT_EQ(ui->Release(), 0u);
  EXPECT_EQ(prnui::CanUnloadNow(), S_FALSE);  // the lock alone
  // The factory is gone by now, so the lock is dropped through the module's own function.
  prnui::ServerUnlocked();
  EXPECT_EQ(prnui::CanUnloadNow(), S_OK);
}

TEST(PluginEntry, GetInfoAnswersAndRefusals) {
  IClassFactory* factory = nullptr;
  ASSERT_EQ(prnui::GetClassObject(CLSID_OEMUI, IID_IClassFactory, reinterpret_cast<void**>(&factory)), S_OK);
  void* object = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, &object), S_OK);
  // The created object does not need its factory, which can go before the object is used.
  factory->Release();
  auto* ui = static_cast<IPrintOemUI2*>(object);
  for (const prntest::entry::UiGetInfoRow& c : prntest::entry::kUiGetInfoRows) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " size " << c.size);
    // The buffer is zeroed for each row, so a value cannot be carried over from the row before.
    DWORD buffer[2] = {0, 0};
    // The size starts at a marker, which lets a row expect either a written size or an untouched
    // one.
    DWORD needed = prntest::entry::kNeededUntouched;
    // Failing rows compare the thread's last error, so an older code must not be left to match by
    // chance.
    SetLastError(0);
    EXPECT_EQ(ui->GetInfo(c.mode, buffer, c.size, &needed), c.expect);
    EXPECT_EQ(needed, c.needed);
    if (c.expect == S_OK)
      EXPECT_EQ(buffer[0], c.value);
    else
      EXPECT_EQ(GetLastError(), c.error);
  }
  SetLastError(0);
  // With neither a buffer nor a place for the needed size there is nothing to answer into, and the
  // call fails with a parameter error even for a known mode.
  EXPECT_EQ(ui->GetInfo(OEMGI_GETSIGNATURE, nullptr, 4, nullptr), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ui->Release();
}

TEST_F(PluginObjectTest, PublicationTakesTheHelperThenTheUserInterfaceHelper) {
  struct Case {
    bool unidrv;
    std::vector<HRESULT> results;
    std::vector<std::vector<std::string>> asked;
    int32_t kind;
  };
  // Each result belongs to one call on the same object. With PostScript the first call takes the
  // helper, the second the user interface helper, and the third fails without asking. With Unidrv
  // the first call asks for the PostScript helper and then for its own; the second asks for the
  // user interface helper and fails.
  const Case cases[] = {
      {false, {S_OK, S_OK, E_FAIL}, {{"IPrintCoreHelperPS"}, {"IPrintCoreUI2"}, {}}, Qvpf::kCorePostScript},
      {true, {S_OK, E_FAIL}, {{"IPrintCoreHelperPS", "IPrintCoreHelperUni"}, {"IPrintCoreUI2"}}, Qvpf::kCoreUnidrv},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unidrv ? "Unidrv" : "PostScript");
    std::string error;
    auto core = c.unidrv ? prnhost::core::CoreDriver::OpenUnidrv(prntest::SampleGpd(), error)
                         : prnhost::core::CoreDriver::OpenPostScript(prntest::SamplePpd(), error);
    ASSERT_NE(core, nullptr) << error;
    // The object remembers between calls what it has already taken, so each core gets a new one.
    IPrintOemUI2* ui = Make();
    for (size_t i = 0; i < c.results.size(); ++i) {
      // Clearing the log before the call leaves in it just the interfaces this call asked for.
      core->ClearQueryLog();
      EXPECT_EQ(ui->PublishDriverInterface(core->Published()), c.results[i]) << i;
      EXPECT_EQ(core->QueryLog(), c.asked[i]) << i;
    }
    EXPECT_EQ(Qvpf::GetCoreDriverKind(), c.kind);
    EXPECT_EQ(ui->Release(), 0u);
  }
}

TEST_F(PluginObjectTest, UnsupportedCallsAndCapabilityFilter) {
  Start();
  EXPECT_EQ(object_->PrinterEvent(const_cast<PWSTR>(kPrinter), PRINTER_EVENT_CACHE_REFRESH, 0, 0), E_NOTIMPL);
  EXPECT_EQ(object_->DevQueryPrintEx(nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
  EXPECT_EQ(object_->HideStandardUI(1), S_OK);
  EXPECT_EQ(object_->CommonUIProp(3, nullptr), E_FAIL);
  DWORD result = 0;
  // A Unidrv-only capability with the PostScript core, and a section of
  // another size: the core keeps its answers.
  std::vector<BYTE> devmode = core_->DefaultDevmode(kPrinter);
  EXPECT_EQ(object_->DeviceCapabilities(nullptr, Printer(), nullptr, DC_BINS, nullptr, prntest::Dm(devmode),
                                        nullptr, 0, &result),
            E_NOTIMPL);
  Size();
  ASSERT_EQ(Default(devmode), S_OK);
  // The header is changed only after Default has filled the section, so the section is complete
  // except for these fields.
  Qvpf::WriteOemPrivateHeaderFields(Section(devmode), 28, 40);
  EXPECT_EQ(object_->DeviceCapabilities(nullptr, Printer(), nullptr, DC_PAPERS, nullptr, prntest::Dm(devmode),
                                        Section(devmode), 0, &result),
            E_NOTIMPL);
  INT eventResult = 0;
  EXPECT_EQ(object_->DocumentEvent(Printer(), nullptr, 1, 0, nullptr, 0, nullptr, &eventResult), S_OK);
  EXPECT_EQ(eventResult, 0);
}

// The attach also sets the user's character-type locale (process-wide on
// this platform); the detach puts back the one before.
TEST(PluginEntry, EntryCallbackWritesTheDebuggerLinesAndRegistersTheDisplayClasses) {
  const prntest::UserLocaleScope locale;
  // With the table emptied first, the registration found below can only come from the attach.
  Qvpf::CDspCreator::ClearRegistrations();
  qvplat::test::CaptureDebugOutput(true);
  EXPECT_TRUE(prnui::ProcessEntry(nullptr, DLL_PROCESS_ATTACH));
  EXPECT_TRUE(Qvpf::CDspCreator::IsRegistered(Qvpf::CDspCreator::Table::Tab, "TAB_T010_SpecialPages"));
  EXPECT_EQ(prntest::UserLocaleScope::Ctype(), "C.UTF-8");
  // The attach has filled the process-wide table, and later tests should not find its classes
  // there.
  Qvpf::CDspCreator::ClearRegistrations();
  // Only the low word of the reason counts: 0x10000 with DLL_PROCESS_DETACH, which is 0, has a low
  // word of 0 and still runs the detach, as its debugger line shows.
  EXPECT_TRUE(prnui::ProcessEntry(nullptr, 0x10000 | DLL_PROCESS_DETACH));
  EXPECT_EQ(prntest::UserLocaleScope::Ctype(), "C");
  // A thread's attach succeeds but writes no line, so the captured list below holds just two.
  EXPECT_TRUE(prnui::ProcessEntry(nullptr, DLL_THREAD_ATTACH));
  EXPECT_EQ(qvplat::test::CapturedDebugOutput(),
            (std::vector<std::u16string>{u"UI Process attach.\n", u"UI Process detach.\n"}));
  qvplat::test::CaptureDebugOutput(false);
}

}  // namespace
