// The forms registry over the sample printer: the spooler's forms database
// of the platform as the common source, the user's registry as the local
// source.
#include "framework/paper/form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

#include "framework/description/resourcehandler.h"
#include "framework/paper/paperinfo.h"
#include "framework/util/strutil.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "tests/support/fake_devicemodelmgr.h"
#include "tests/support/sample_printer.h"

namespace {

using PaperManager = prntest::FakeDeviceModelMgr;
using Qvpf::FormRecord;

// The path is spelled out here and not taken from the registry, so KeyPath can be checked against
// it and values can be planted under it directly.
constexpr WCHAR kFormsKey[] = WSTR("Software\\QV\\QV Color MFP C4510\\CustomForms");

class FormRegistryTest : public prntest::SamplePrinterTest {
 protected:
  void SetUp() override {
    SamplePrinterTest::SetUp();
    // Both objects are shared by the whole process; one left from before would bring its old
    // settings into this test.
    Qvpf::CResourceAccess::ReleaseShared();
    Qvpf::ReleaseFormRegistry();
    manager.printer = Printer();
    // The two maxima are read when the sources are built, so a test that needs another value sets
    // it before the first Registry() call or releases the registry first.
    manager.globals["*MaxCommonForm:"] = "64";
    manager.globals["*MaxLocalForm:"] = "32";
    manager.options["DecimalComma"] = ".";
    qvplat::test::LocaleSettings metric;
    // Measure 0 selects metric display names such as "210 x 297 mm"; a default LocaleSettings
    // stands for U.S. measures.
    metric.measure = 0;
    qvplat::test::SetLocale(metric);
  }
  void TearDown() override {
    // Released before the base class tears down, since the registry still holds a printer handle.
    Qvpf::ReleaseFormRegistry();
    Qvpf::CResourceAccess::ReleaseShared();
    SamplePrinterTest::TearDown();
  }

  // Not a plain getter: it returns the same object until ReleaseFormRegistry, but each call
  // initialises that object again from the manager, rebinding the printer handle and the
  // separator. Pointers obtained before a release must not be used after it.
  Qvpf::CForm* Registry() { return Qvpf::GetFormRegistry(&manager); }

  static FormRecord Local(const WString& name, int width, int height) {
    // Sizes are in thousandths of a millimetre, so 210000 is 210 mm. The imageable area is left
    // unset; forms read back from the local source carry the whole sheet.
    FormRecord record;
    record.formType = Qvpf::kFormTypeLocal;
    record.formName = name;
    record.width = width;
    record.height = height;
    return record;
  }
  static FormRecord Common(const WString& name, int width, int height, DWORD flags = FORM_USER) {
    FormRecord record = Local(name, width, height);
    record.formType = Qvpf::kFormTypeCommon;
    record.flags = flags;
    record.SetWholeSheetImageable();
    return record;
  }
  // A spooler form added behind the registry's back.
  static void AddSpoolerForm(HANDLE printer, const WString& name, DWORD flags = FORM_USER) {
    // Goes straight to the spooler, so lists that are already loaded do not show the form until
    // Reload. The ASSERT ends only this helper, not the calling test.
    FORM_INFO_1W info = {};
    info.Flags = flags;
    info.pName = const_cast<LPWSTR>(name.c_str());
    info.Size = {100000, 150000};
    info.ImageableArea = {0, 0, 100000, 150000};
    ASSERT_TRUE(AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&info))) << GetLastError();
  }
  // A DWORD under the CustomForms key, written directly.
  static void WriteValue(const WString& subKey, const WString& name, DWORD value) {
    ASSERT_TRUE(Qvpf::WriteUserDwordValue(WString(kFormsKey) + WSTR("\\") + subKey, name, value));
  }
  std::vector<FormRecord> Collect(DWORD selection, bool otherList) {
    std::vector<FormRecord> forms;
    EXPECT_TRUE(Registry()->CollectForms(forms, selection, otherList));
    return forms;
  }
  static std::vector<WString> Names(const std::vector<FormRecord>& forms) {
    std::vector<WString> names;
    for (const auto& form : forms) names.push_back(form.formName);
    return names;
  }

  PaperManager manager;
};

// The sample's resource DLL names the model's twenty printer forms: a
// printer form under one of them is listed and, with the right to change
// forms, can be changed.
TEST_F(FormRegistryTest, TheSampleNamesItsPrinterForms) {
  Qvpf::CForm* registry = Registry();
  const auto& names = registry->CommonSource()->DriverFormNames();
  ASSERT_EQ(names.size(), 20u);
  for (const auto& name : names) EXPECT_FALSE(name.empty());
  EXPECT_EQ(names.front(), WSTR("QV Postcard"));
  EXPECT_EQ(names.back(), WSTR("QV 8K"));
  AddSpoolerForm(Printer(), names[5], FORM_PRINTER);
  AddSpoolerForm(Printer(), WSTR("Someone Else's Tray"), FORM_PRINTER);
  registry->Reload();
  // Both added forms are printer forms, but the second one's name is not among the driver's names,
  // so only the first is listed.
  EXPECT_EQ(Names(Collect(Qvpf::kFormSelectCommon, false)), std::vector<WString>{names[5]});
  FormRecord form;
  ASSERT_TRUE(registry->FindFormByFormName(names[5], Qvpf::kFormTypeCommon, form));
  EXPECT_TRUE(registry->CanChangeForm(form, Qvpf::kFormAccessAddChange));
  form.width = 110000;
  // The right edge moves with the width, so the imageable area still spans the whole sheet.
  form.imageableRight = 110000;
  EXPECT_TRUE(registry->UpdateForm(form));
}

TEST_F(FormRegistryTest, LocalFormsLiveUnderTheEncodedName) {
  Qvpf::CForm* registry = Registry();
  ASSERT_TRUE(registry->AddForm(Local(WSTR("A4x"), 210000, 297000)));
  DWORD value = 0;
  // Each UTF-16 unit of the name becomes four hex digits: A is 0041, 4 is 0034 and x is 0078,
  // which joined give 004100340078. The size is stored as two values under that key.
  ASSERT_TRUE(Qvpf::ReadUserDwordValue(WString(kFormsKey) + WSTR("\\004100340078"), WSTR("FormWidth"), value));
  EXPECT_EQ(value, 210000u);
  ASSERT_TRUE(Qvpf::ReadUserDwordValue(WString(kFormsKey) + WSTR("\\004100340078"), WSTR("FormLength"), value));
  EXPECT_EQ(value, 297000u);

  const auto forms = Collect(Qvpf::kFormSelectLocal, false);
  ASSERT_EQ(forms.size(), 1u);
  EXPECT_EQ(forms[0].id, 256);
  EXPECT_EQ(forms[0].optionName, "QVL_1");
  EXPECT_EQ(forms[0].formType, Qvpf::kFormTypeLocal);
  EXPECT_EQ(forms[0].imageableRight, 210000);
  EXPECT_EQ(forms[0].imageableBottom, 297000);
  EXPECT_EQ(forms[0].displayName, WSTR("A4x (210 x 297 mm)"));

  // The same name again overwrites the size: still one form.
  ASSERT_TRUE(registry->AddForm(Local(WSTR("A4x"), 100000, 200000)));
  FormRecord found;
  ASSERT_TRUE(registry->FindFormByFormName(WSTR("A4x"), Qvpf::kFormTypeLocal, found));
  EXPECT_EQ(found.width, 100000);
  EXPECT_EQ(registry->CountLocalForms(), 1);
  ASSERT_TRUE(registry->FindFormByOptionName("QVL_1", found));
  EXPECT_EQ(found.formName, WSTR("A4x"));
  // The local name compares exactly.
  DWORD flags = 7;
  EXPECT_TRUE(registry->FormNameExists(WSTR("A4x"), Qvpf::kFormTypeLocal, flags));
  EXPECT_EQ(flags, 0u);
  EXPECT_FALSE(registry->FormNameExists(WSTR("a4X"), Qvpf::kFormTypeLocal, flags));

  // Deletion goes by type and name, so a size of 0 will do here; the second attempt finds no such
  // form and fails.
  ASSERT_TRUE(registry->DeleteForm(Local(WSTR("A4x"), 0, 0)));
  EXPECT_EQ(registry->CountLocalForms(), 0);
  EXPECT_FALSE(registry->DeleteForm(Local(WSTR("A4x"), 0, 0)));
  // A form without a size is not written.
  EXPECT_FALSE(registry->AddForm(Local(WSTR("Empty"), 0, 297000)));
  EXPECT_FALSE(registry->AddForm(Local(WSTR("Negative"), -5, 297000)));
}

TEST_F(FormRegistryTest, DisplayNamesFollowTheMeasureAndTheSeparator) {
  qvplat::test::SetLocale(qvplat::test::LocaleSettings{});  // U.S. measures
  manager.options["DecimalComma"] = ",";
  Qvpf::CForm* registry = Registry();
  ASSERT_TRUE(registry->AddForm(Local(WSTR("A4x"), 210000, 297000)));
  FormRecord found;
  ASSERT_TRUE(registry->FindFormByOptionName("QVL_1", found));
  // 210000 / 25400 is 8.267 and 297000 / 25400 is 11.692: digits past the first decimal are cut
  // off, not rounded, which gives 11,6 and not 11,7. The comma is the manager's separator.
  EXPECT_EQ(found.displayName, WSTR("A4x (8,2 x 11,6 in.)"));
}

TEST_F(FormRegistryTest, LocalMaximumLimitsTheList) {
  WriteValue(WSTR("0041"), WSTR("FormWidth"), 100000);
  WriteValue(WSTR("0041"), WSTR("FormLength"), 100000);
  WriteValue(WSTR("0042"), WSTR("FormWidth"), 100000);
  WriteValue(WSTR("0042"), WSTR("FormLength"), 100000);
  // The empty string stands for an absent entry. A missing, a zero and a non-numeric maximum each
  // mean that no local form is listed, though two are stored.
  for (const char* max : {"", "0", "none"}) {
    Qvpf::ReleaseFormRegistry();
    if (*max == '\0')
      manager.globals.erase("*MaxLocalForm:");
    else
      manager.globals["*MaxLocalForm:"] = max;
    EXPECT_EQ(Registry()->CountLocalForms(), 0) << max;
  }
  Qvpf::ReleaseFormRegistry();
  manager.globals["*MaxLocalForm:"] = "1";
  // With room for one form, the one under the first key is kept: 0041, which is "A".
  EXPECT_EQ(Names(Collect(Qvpf::kFormSelectLocal, false)), std::vector<WString>{WSTR("A")});
  EXPECT_EQ(Registry()->GetMaxLocalForms(&manager), 1);
  EXPECT_EQ(Registry()->GetMaxCommonForms(&manager), 64);
}

TEST_F(FormRegistryTest, UnreadableLocalFormStopsTheLoad) {
  WriteValue(WSTR("0041"), WSTR("FormWidth"), 100000);
  WriteValue(WSTR("0041"), WSTR("FormLength"), 100000);
  WriteValue(WSTR("0042"), WSTR("FormLength"), 100000);  // no width
  WriteValue(WSTR("0043"), WSTR("FormWidth"), 100000);
  WriteValue(WSTR("0043"), WSTR("FormLength"), 100000);
  Qvpf::CFormLocal local(Printer(), 32, WSTR("."));
  // Loading stops at 0042, which has no width. The form read before it stays in the list, and 0043
  // is not reached although it is complete.
  EXPECT_FALSE(local.Load());
  EXPECT_EQ(Names(local.GetForms(false)), std::vector<WString>{WSTR("A")});

  // A size beyond 32-bit lengths stops it the same way.
  WriteValue(WSTR("0042"), WSTR("FormWidth"), 0x80000000u);
  // 0x80000000 is 2147483648, one above the largest signed 32-bit value.
  EXPECT_FALSE(local.Load());
  EXPECT_EQ(local.GetForms(false).size(), 1u);
  WriteValue(WSTR("0042"), WSTR("FormWidth"), 90000);
  EXPECT_TRUE(local.Load());
  // Three, not four: a new load replaces the list of the earlier one.
  EXPECT_EQ(local.GetForms(false).size(), 3u);
}

TEST_F(FormRegistryTest, KeysThatAreNoEncodedNameArePassedOver) {
  // Each key breaks a rule of the encoding: "Foo" is no hex text, "0000" would decode to a null
  // character, "00410" is not a multiple of four digits long and "004g" ends in a letter outside
  // hex. Each gets a usable size, so only the name can exclude it.
  for (const WCHAR* key : {WSTR("Foo"), WSTR("0000"), WSTR("00410"), WSTR("004g")}) {
    WriteValue(key, WSTR("FormWidth"), 1);
    WriteValue(key, WSTR("FormLength"), 1);
  }
  WriteValue(WSTR("0041"), WSTR("FormWidth"), 100000);
  WriteValue(WSTR("0041"), WSTR("FormLength"), 100000);
  Qvpf::CFormLocal local(Printer(), 32, WSTR("."));
  EXPECT_TRUE(local.Load());
  ASSERT_EQ(local.GetForms(false).size(), 1u);
  // The skipped keys use up no option number, so the real form is still the first.
  EXPECT_EQ(local.GetForms(false)[0].optionName, "QVL_1");
}

TEST_F(FormRegistryTest, LocalFormsArePerUserAndShared) {
  ASSERT_TRUE(Registry()->AddForm(Local(WSTR("Shared"), 100000, 100000)));

  // A second printer of the same description sees the same forms.
  PRINTER_INFO_2W info = {};
  info.pPrinterName = const_cast<LPWSTR>(WSTR("Second Printer"));
  info.pPortName = const_cast<LPWSTR>(WSTR("USB001"));
  info.pDriverName = const_cast<LPWSTR>(kDriver);
  info.pPrintProcessor = const_cast<LPWSTR>(WSTR("winprint"));
  HANDLE second = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(second, nullptr) << GetLastError();
  Qvpf::CFormLocal other(second, 32, WSTR("."));
  // Both printers use the same driver and the path carries no printer name, so they share one list
  // of local forms.
  EXPECT_EQ(other.KeyPath(), kFormsKey);
  EXPECT_TRUE(other.Load());
  EXPECT_EQ(Names(other.GetForms(false)), std::vector<WString>{WSTR("Shared")});

  // Another user has none.
  qvplat::test::SetUserName(WSTR("someone else"));
  EXPECT_FALSE(other.Load());  // the key does not exist for that user
  Qvpf::CFormLocal fresh(second, 32, WSTR("."));
  fresh.Load();
  EXPECT_TRUE(fresh.GetForms(false).empty());
  ClosePrinter(second);
}

TEST_F(FormRegistryTest, CommonFormsAndTheOtherList) {
  Qvpf::CForm* registry = Registry();
  // Only built-in forms: none listed, all of them other forms.
  EXPECT_EQ(registry->CountCommonForms(), 0);
  const auto builtIn = Collect(Qvpf::kFormSelectCommon, true);
  ASSERT_FALSE(builtIn.empty());
  EXPECT_EQ(builtIn[0].formName, WSTR("Letter"));
  EXPECT_EQ(builtIn[0].id, 1);
  EXPECT_EQ(builtIn[0].optionName, "QVC_1");
  EXPECT_EQ(builtIn[0].flags, DWORD{FORM_BUILTIN});
  // Ids are positions in the spooler's list counted from 1, so a form appended after n built-in
  // ones gets n + 1.
  const int32_t next = static_cast<int32_t>(builtIn.size()) + 1;

  ASSERT_TRUE(registry->AddForm(Common(WSTR("Photo"), 100000, 150000)));
  // AddForm refreshes the lists itself, so no Reload is needed, unlike after AddSpoolerForm.
  auto listed = Collect(Qvpf::kFormSelectCommon, false);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].id, next);
  EXPECT_EQ(listed[0].optionName, "QVC_" + std::to_string(next));
  EXPECT_EQ(listed[0].displayName, WSTR("Photo (100 x 150 mm)"));
  EXPECT_EQ(listed[0].imageableRight, 100000);
  EXPECT_EQ(listed[0].imageableBottom, 150000);
  EXPECT_EQ(listed[0].imageableTop, 0);

  // Common forms come first; selection 3 gives both.
  ASSERT_TRUE(registry->AddForm(Local(WSTR("Mine"), 90000, 90000)));
  EXPECT_EQ(Names(Collect(Qvpf::kFormSelectAll, false)), (std::vector<WString>{WSTR("Photo"), WSTR("Mine")}));

  // A user form whose name begins with a backslash, a printer form not
  // named like a driver form and a built-in form are other forms.
  AddSpoolerForm(Printer(), WSTR("\\\\server\\Form"));
  AddSpoolerForm(Printer(), WSTR("Tray Form"), FORM_PRINTER);
  registry->Reload();
  EXPECT_EQ(Names(Collect(Qvpf::kFormSelectCommon, false)), std::vector<WString>{WSTR("Photo")});
  const auto others = Names(Collect(Qvpf::kFormSelectCommon, true));
  EXPECT_NE(std::find(others.begin(), others.end(), WSTR("\\\\server\\Form")), others.end());
  EXPECT_NE(std::find(others.begin(), others.end(), WSTR("Tray Form")), others.end());

  // Under one of the driver form names the printer form is listed.
  registry->CommonSource()->SetDriverFormNames({WSTR("Envelope Tray"), WSTR("Tray Form")});
  // Forms are sorted into the two lists while loading, so the new driver form names take effect
  // only with this reload.
  registry->Reload();
  EXPECT_EQ(Names(Collect(Qvpf::kFormSelectCommon, false)), (std::vector<WString>{WSTR("Photo"), WSTR("Tray Form")}));

  // The spooler's names ignore case; the common source asks afresh.
  DWORD flags = 0;
  EXPECT_TRUE(registry->FormNameExists(WSTR("tRAY fORM"), Qvpf::kFormTypeCommon, flags));
  EXPECT_EQ(flags, DWORD{FORM_PRINTER});
  EXPECT_TRUE(registry->FormNameExists(WSTR("a4"), Qvpf::kFormTypeCommon, flags));
  EXPECT_EQ(flags, DWORD{FORM_BUILTIN});
  EXPECT_FALSE(registry->FormNameExists(WSTR("Mine"), Qvpf::kFormTypeCommon, flags));

  FormRecord changed = listed[0];
  changed.width = 110000;
  changed.imageableRight = 110000;
  ASSERT_TRUE(registry->UpdateForm(changed));
  FormRecord found;
  ASSERT_TRUE(registry->FindFormByFormName(WSTR("Photo"), Qvpf::kFormTypeCommon, found));
  EXPECT_EQ(found.width, 110000);
  ASSERT_TRUE(registry->DeleteForm(found));
  EXPECT_FALSE(registry->FindFormByFormName(WSTR("Photo"), Qvpf::kFormTypeCommon, found));
  // A failed change leaves the lists alone.
  EXPECT_FALSE(registry->DeleteForm(found));
  EXPECT_FALSE(registry->AddForm(Common(WSTR("A4"), 1, 1)));
}

TEST_F(FormRegistryTest, CommonMaximumZeroPutsEveryFormAside) {
  manager.globals["*MaxCommonForm:"] = "0";
  AddSpoolerForm(Printer(), WSTR("Photo"));
  EXPECT_EQ(Registry()->CountCommonForms(), 0);
  const auto others = Names(Collect(Qvpf::kFormSelectCommon, true));
  // The form is still loaded, behind the built-in ones; the maximum only moves it from the listed
  // forms to the others.
  EXPECT_EQ(others.back(), WSTR("Photo"));
}

TEST_F(FormRegistryTest, LaterInitialisationRebindsWithoutLoading) {
  Qvpf::CForm* registry = Registry();
  AddSpoolerForm(Printer(), WSTR("Photo"));
  // Another handle and separator, no reload: the list stays as it was.
  manager.printer = Open(PRINTER_ACCESS_USE);
  manager.options["DecimalComma"] = ",";
  manager.globals["*MaxCommonForm:"] = "0";
  // Initialising again gives the same object the new handle and separator but loads nothing, so
  // the count below is still 0 although the spooler already holds "Photo".
  ASSERT_EQ(Qvpf::GetFormRegistry(&manager), registry);
  EXPECT_EQ(registry->CountCommonForms(), 0);
  EXPECT_EQ(registry->CommonSource()->GetPrinter(), manager.printer);
  EXPECT_EQ(registry->LocalSource()->GetDecimalSeparator(), WSTR(","));
  // The maximum was fixed when the sources were built.
  registry->Reload();
  EXPECT_EQ(registry->CountCommonForms(), 1);
  EXPECT_FALSE(registry->Initialize(nullptr));
}

TEST_F(FormRegistryTest, WriteProbeFindsTheAccessLevel) {
  const struct {
    bool administrator;
    bool usersManageForms;
    int32_t expected;
  } cases[] = {{true, false, 3}, {false, true, 2}, {false, false, 1}};
  for (const auto& c : cases) {
    // The probe's answer is kept until the registry is released, so each case needs a new one,
    // with the rights set before it probes.
    Qvpf::ReleaseFormRegistry();
    qvplat::test::SetSpoolerRights({c.administrator, c.usersManageForms});
    Qvpf::CForm* registry = Registry();
    EXPECT_EQ(registry->CanWriteFormsDatabase(), c.expected);
    // Kept for the process, whatever changes later.
    qvplat::test::SetSpoolerRights({true, false});
    EXPECT_EQ(registry->CanWriteFormsDatabase(), c.expected);
  }
  qvplat::test::SetSpoolerRights({true, false});
  // No outcome leaves a form behind: the administrator's probe removed its
  // form, and a user who may add but not delete wrote none.
  DWORD flags = 0;
  Qvpf::CForm* registry = Registry();
  EXPECT_FALSE(registry->FormNameExists(WSTR("FormForTryDBAccess"), Qvpf::kFormTypeCommon, flags));
  EXPECT_FALSE(registry->FormNameExists(WSTR("FormForTryDBAccess0"), Qvpf::kFormTypeCommon, flags));
}

TEST_F(FormRegistryTest, WriteProbeNamesAccumulateDigits) {
  AddSpoolerForm(Printer(), WSTR("FormForTryDBAccess"));
  AddSpoolerForm(Printer(), WSTR("FormForTryDBAccess0"));
  // Candidate names grow by a running counter: FormForTryDBAccess is taken, adding 0 gives
  // FormForTryDBAccess0, also taken, and adding 1 gives FormForTryDBAccess01, which the probe can
  // use and must remove again at both levels.
  for (const bool administrator : {true, false}) {
    Qvpf::ReleaseFormRegistry();
    qvplat::test::SetSpoolerRights({administrator, true});
    EXPECT_EQ(Registry()->CanWriteFormsDatabase(), administrator ? 3 : 2);
    // The forms that were there stay; the one the probe tried is gone.
    DWORD flags = 0;
    EXPECT_TRUE(Registry()->FormNameExists(WSTR("FormForTryDBAccess0"), Qvpf::kFormTypeCommon, flags));
    EXPECT_FALSE(Registry()->FormNameExists(WSTR("FormForTryDBAccess01"), Qvpf::kFormTypeCommon, flags));
  }
}

TEST_F(FormRegistryTest, WriteProbeEndsWhenTheNamesRunOut) {
  // Every candidate the spooler can hold is taken: the next one is too long
  // for a form name and the probe answers "no write access".
  WString name = WSTR("FormForTryDBAccess");
  // Builds the names in the same way as the probe. The base has 18 characters; the counters 0 to 9
  // add one digit each, up to 28, and from 10 on two each, so the last name that fits has 62 and
  // the next would have 64. That makes 28 forms.
  for (int counter = 0; name.size() <= 63; ++counter) {
    AddSpoolerForm(Printer(), name);
    name += Qvpf::Utf8ToWide(std::to_string(counter));
  }
  EXPECT_EQ(Registry()->CanWriteFormsDatabase(), 1);
  // Without sources there is nothing to probe and nothing is kept.
  Qvpf::CForm unbound;
  EXPECT_EQ(unbound.CanWriteFormsDatabase(), 1);
}

TEST_F(FormRegistryTest, WhoMayChangeAForm) {
  Qvpf::CForm* registry = Registry();
  registry->CommonSource()->SetDriverFormNames({WSTR("Tray Form")});
  // The access level is passed in, so nothing is probed here. A local form can be changed at level
  // 1, while a common user form needs 3. The built-in form is refused even at 3, and a printer
  // form passes only under a driver form name, here "Tray Form".
  const struct {
    FormRecord record;
    int32_t access;
    bool expected;
  } cases[] = {
      {Local(WSTR("Mine"), 1, 1), 1, true},
      {Common(WSTR("Photo"), 1, 1), 3, true},
      {Common(WSTR("Photo"), 1, 1), 2, false},
      {Common(WSTR("Photo"), 1, 1), 1, false},
      {Common(WSTR("Letter"), 1, 1, FORM_BUILTIN), 3, false},
      {Common(WSTR("Tray Form"), 1, 1, FORM_PRINTER), 3, true},
      {Common(WSTR("Other Tray"), 1, 1, FORM_PRINTER), 3, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(registry->CanChangeForm(c.record, c.access), c.expected) << Qvpf::WideToUtf8(c.record.formName);
  FormRecord fixed;
  fixed.formType = Qvpf::kFormTypeFixed;
  EXPECT_FALSE(registry->CanChangeForm(fixed, 3));
  EXPECT_FALSE(registry->AddForm(fixed));
}

TEST_F(FormRegistryTest, SpoolerPositionsAreCheckedAgainstTheArray) {
  Qvpf::CFormDBAccess access(Printer());
  Qvpf::CSpoolerFormList forms;
  ASSERT_TRUE(forms.Load(access));
  ASSERT_GT(forms.Count(), 100u);
  ASSERT_NE(forms.AtPosition(1), nullptr);
  EXPECT_EQ(Qvpf::CSpoolerFormList::NameOf(*forms.AtPosition(1)), WSTR("Letter"));
  // Positions count from 1 and indexes from 0, so the last position, Count(), is the entry at
  // index Count() - 1, and Count() + 1 is already outside.
  EXPECT_EQ(forms.AtPosition(forms.Count()), forms.AtIndex(forms.Count() - 1));
  EXPECT_NE(forms.AtPosition(forms.Count()), nullptr);
  for (int64_t position : {int64_t{0}, int64_t{-1}, int64_t{-32768}, int64_t{forms.Count()} + 1, int64_t{1} << 40})
    EXPECT_EQ(forms.AtPosition(position), nullptr) << position;
  EXPECT_EQ(forms.FindByName(WSTR("a4")), 8);
  EXPECT_EQ(forms.FindByName(WSTR("No Such Form")), -1);

  // A closed handle enumerates nothing.
  Qvpf::CFormDBAccess none(nullptr);
  EXPECT_FALSE(forms.Load(none));
  // The failed load also drops the entries that the earlier load had put there.
  EXPECT_EQ(forms.Count(), 0u);
  EXPECT_EQ(forms.AtPosition(1), nullptr);
}

TEST_F(FormRegistryTest, TheLockIsReentrantAndShared) {
  // GetFormRegistry holds the lock while it initialises; a caller that
  // already holds it may call again.
  EnterCriticalSection(Qvpf::FormsLock());
  Qvpf::CForm* registry = Registry();
  // Registry() entered the same critical section again from this thread. Each enter needs its own
  // leave, so the lock is free only after the call below.
  EXPECT_EQ(registry->CountLocalForms(), 0);
  LeaveCriticalSection(Qvpf::FormsLock());

  // Changes and lists from two threads at once stay consistent.
  std::atomic<bool> failed{false};
  // Both threads use the pointer fetched above and not Registry(), which would initialise the
  // object again. They report through the atomic flag, which is checked after both have been
  // joined.
  std::thread writer([&] {
    for (int i = 0; i < 10; ++i)
      if (!registry->AddForm(Local(WSTR("F") + Qvpf::Utf8ToWide(std::to_string(i)), 1000 + i, 1000))) failed = true;
  });
  std::thread reader([&] {
    for (int i = 0; i < 20; ++i) {
      // The reader walks its own copy of the list, so a change made after CollectForms returns
      // cannot disturb the loop; an empty option name would betray a half-built entry.
      std::vector<FormRecord> forms;
      registry->CollectForms(forms, Qvpf::kFormSelectAll, false);
      for (const auto& form : forms)
        if (form.optionName.empty()) failed = true;
      registry->Reload();
    }
  });
  writer.join();
  reader.join();
  EXPECT_FALSE(failed);
  EXPECT_EQ(registry->CountLocalForms(), 10);
}

}  // namespace

namespace {

class PrinterInfoRequestTest : public prntest::SamplePrinterTest {};

TEST_F(PrinterInfoRequestTest, LevelFiveRequestIsReadyToLoad) {
  // The record starts with leftovers of another request, a 4-byte buffer and level 2. Initialising
  // must drop the buffer and set level 5, so that the load that follows does not reuse either.
  Qvpf::PrinterInfoBuffer record;
  record.buffer.reset(new BYTE[4]);
  record.level = 2;
  Qvpf::InitPrinterInfo5(record, Printer());
  EXPECT_EQ(record.buffer, nullptr);
  EXPECT_EQ(record.level, 5u);
  ASSERT_TRUE(Qvpf::LoadPrinterInfo(record));
  const auto* info = reinterpret_cast<const PRINTER_INFO_5W*>(record.buffer.get());
  EXPECT_EQ(WString(info->pPrinterName), kPrinter);
  EXPECT_EQ(WString(info->pPortName), WSTR("USB001"));
}

}  // namespace
