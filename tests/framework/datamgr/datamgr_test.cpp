// The data-manager facade over the sample printer: forwarding to the
// manager, the layout, the constraint handler and the resources; the
// printer-memory request; option changes by action; bitmap references.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <list>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/datamgr/cstinterface.h"
#include "framework/datamgr/datamgr.h"
#include "framework/datamgr/datamgrparts.h"
#include "framework/datamgr/layouthandler.h"
#include "framework/description/resourcehandler.h"
#include "framework/description/resourcestrings.h"
#include "framework/util/strutil.h"
#include "platform/wstring.h"
#include "tests/framework/datamgr/fake_cst_handler.h"
#include "tests/framework/manager/manager_fixture.h"

namespace {

using Qvpf::CDataMgr;
using prntest::FakeCstHandler;

// The core's user-interface helper: records every SetOptions request.
class FakeCoreUI : public IPrintCoreUI2 {
 public:
  // One SetOptions call as it arrived. The bytes are a copy of the request, so a test can compare
  // them after the caller's buffer is gone.
  struct Request {
    POEMUIOBJ object;
    DWORD flags;
    std::string bytes;
  };
  std::vector<Request> requests;
  // What SetOptions returns. A request is recorded whatever this is, so a test can set a failure
  // here and still see what was sent.
  HRESULT answer = S_OK;

  // Clears the out pointer before refusing, as COM asks, so a caller that ignores the result holds
  // null and not garbage.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
    if (ppv) *ppv = nullptr;
    return E_NOINTERFACE;
  }
  // The helper is a plain member of the fixture, so the count is a constant and Release must not
  // delete anything.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Apart from SetOptions, the driver operations of this interface answer E_NOTIMPL, so code that
  // came to lean on one of them would meet a failure here.
  HRESULT STDMETHODCALLTYPE DrvGetDriverSetting(PVOID, PCSTR, PVOID, DWORD, PDWORD, PDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DrvUpgradeRegistrySetting(HANDLE, PCSTR, PCSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DrvUpdateUISetting(PVOID, PVOID, DWORD, DWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetOptions(POEMUIOBJ, DWORD, PCSTR, DWORD, PSTR, DWORD, PDWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetOptions(POEMUIOBJ object, DWORD flags, PCSTR buffer, DWORD size,
                                       PDWORD result) override {
    // The copy is made by the given size because the request carries zero bytes inside it; a
    // string built from the pointer alone would end after "%PSMemory".
    requests.push_back({object, flags, std::string(buffer, size)});
    // The result pointer is optional. It is filled in even when `answer` is a failure, so a test
    // should judge the failure by the returned code.
    if (result) *result = SETOPTIONS_RESULT_NO_CONFLICT;
    return answer;
  }
  HRESULT STDMETHODCALLTYPE EnumConstrainedOptions(POEMUIOBJ, DWORD, PCSTR, PSTR, DWORD, PDWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE WhyConstrained(POEMUIOBJ, DWORD, PCSTR, PCSTR, PSTR, DWORD, PDWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetGlobalAttribute(POEMUIOBJ, DWORD, PCSTR, PDWORD, PBYTE, DWORD, PDWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetFeatureAttribute(POEMUIOBJ, DWORD, PCSTR, PCSTR, PDWORD, PBYTE, DWORD,
                                                PDWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetOptionAttribute(POEMUIOBJ, DWORD, PCSTR, PCSTR, PCSTR, PDWORD, PBYTE, DWORD,
                                               PDWORD) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE EnumFeatures(POEMUIOBJ, DWORD, PSTR, DWORD, PDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumOptions(POEMUIOBJ, DWORD, PCSTR, PSTR, DWORD, PDWORD) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QuerySimulationSupport(HANDLE, DWORD, PBYTE, DWORD, PDWORD) override { return E_NOTIMPL; }
};

// A layout that answers every operation with the name it was asked and
// throws for the name "NoSuchNode", as the layout handler does for a name
// that is no node.
class FakeLayout : public Qvpf::ILayoutHandler {
 public:
  // Log of the operations in the order they came, each with its arguments in the text. One
  // comparison of the whole vector then shows a missing, repeated, reordered or altered call.
  std::vector<std::string> calls;

  bool Initialize(Qvpf::CDeviceDescription_PlugIn*, Qvpf::IDeviceModelMgr*) override { return true; }
  bool GetResourceDll(std::list<WString>& names) override {
    names.push_back(WSTR("R.DLL"));
    return Called("GetResourceDll");
  }
  // Gives the same module name for any kind and puts the kind in the log. The default creator test
  // expects this very name as its module.
  bool QueryResourceOption(const std::string& kind, WString& name) override {
    name = WSTR("QVC4510R.DLL");
    return Called("QueryResourceOption:" + kind);
  }
  bool EnumTopLevels(const std::string& hierarchy, std::list<std::string>& names) override {
    names.push_back("TOP");
    return Called("EnumTopLevels:" + hierarchy);
  }
  // Accepts the exact name "DOCPROP" and throws before anything is logged. The list is replaced
  // here, while EnumTopLevels appends to it.
  bool EnumTabs(const std::string& hierarchy, std::list<std::string>& names) override {
    if (hierarchy != "DOCPROP") throw std::invalid_argument("CRootInterpreter::EnumTabs");
    names = {"TAB_T013_Basic"};
    return Called("EnumTabs:" + hierarchy);
  }
  // The flag becomes part of the logged text, so a facade that dropped or inverted it would show
  // up in the comparison of calls.
  bool EnumHierarchy(const std::string& name, std::list<std::string>&, bool sort) override {
    return Called("EnumHierarchy:" + name + (sort ? ",sorted" : ""));
  }
  bool EnumLayout(const std::string& name, std::list<std::string>&, bool documentOrder) override {
    return Called("EnumLayout:" + Checked(name) + (documentOrder ? ",document" : ""));
  }
  // The text output stays untouched and the id is a constant, so the caller can tell that the id
  // came through the facade.
  bool GetResource(const std::string& name, const std::string& attribute, WString&, UINT& id) override {
    id = 1001;
    return Called("GetResource:" + Checked(name) + "," + attribute);
  }
  bool GetFeature(const std::string& name, std::string& feature) override {
    feature = "PaperSize";
    return Called("GetFeature:" + Checked(name));
  }
  bool GetFeatureList(const std::string& name, std::vector<std::string>&) override {
    return Called("GetFeatureList:" + Checked(name));
  }
  // The number differs from the 2 of GetLayoutLevel, so a facade that mixed up the two forwards
  // would return the wrong one.
  int32_t GetLayoutTypeID(const std::string& name) override {
    Called("GetLayoutTypeID:" + Checked(name));
    return 9;
  }
  std::string GetLayoutAttrID(const std::string& keyword, const std::string& name) override {
    Called("GetLayoutAttrID:" + keyword + "," + Checked(name));
    return "topic";
  }
  int32_t GetLayoutLevel(const std::string& name) override {
    Called("GetLayoutLevel:" + Checked(name));
    return 2;
  }

 private:
  // Answers true so that an operation can log and return in one expression; the operations that
  // return a value of another type ignore it.
  bool Called(const std::string& call) {
    calls.push_back(call);
    return true;
  }
  // Runs while the log text is still being put together, so a name that throws leaves no entry in
  // `calls`. The returned reference is the argument itself and lives as long as that does.
  static const std::string& Checked(const std::string& name) {
    if (name == "NoSuchNode") throw std::invalid_argument("CLayoutHandler::GetInterpreter()");
    return name;
  }
};

// What the default message creator was made with.
struct CreatorRecord {
  // Address of the facade that asked for the creator, kept for comparison.
  Qvpf::IDataMgr* dataMgr = nullptr;
  WString module;
  HWND owner = nullptr;
  int made = 0;
  // Should equal `made` once the calls are over, since each creator is meant to serve one call.
  int destroyed = 0;
};
// The factory is a pair of plain functions that can capture nothing, so they reach the test's
// record through this pointer. It must point to a record for as long as the pair is installed.
CreatorRecord* g_creator = nullptr;
alignas(8) char g_creatorToken[8];

// Notes the arguments and hands out the token. The module name is copied, so the record stays
// valid after the caller's string is gone.
Qvpf::CCstMessageCreator* MakeCreator(Qvpf::IDataMgr& dataMgr, const WString& module, HWND owner) {
  g_creator->dataMgr = &dataMgr;
  g_creator->module = module;
  g_creator->owner = owner;
  ++g_creator->made;
  return reinterpret_cast<Qvpf::CCstMessageCreator*>(g_creatorToken);
}
// Counts and frees nothing, because the token is static storage.
void DestroyCreator(Qvpf::CCstMessageCreator*) { ++g_creator->destroyed; }

// Joins a real manager over the sample printer with fakes for the layout, the constraint handler
// and the core's helper, so a test can tell which target the facade called and what came back.
class DataMgrTest : public mgrtest::ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    // The shared resource access is static and outlasts a single test, so it is dropped here and
    // again in TearDown; a test then neither inherits one nor leaves one behind.
    Qvpf::CResourceAccess::ReleaseShared();
    HandOver(manager_);
    manager_.SetPrivateDevmode(nullptr);
    // A fatal failure here leaves SetUp at once and Google Test skips the test body, so no test
    // runs against a facade without targets by accident.
    ASSERT_EQ(manager_.Initialize(true), S_OK);
    manager_.LoadSettings(Printer(), 0, true);
    // The facade is given addresses of this fixture's own members, so they must remain in place
    // for as long as it may use them.
    facade_.SetDeviceModelMgr(&manager_);
    facade_.SetLayoutHandler(&layout_);
    facade_.SetCstHandler(&handler_);
    facade_.SetCoreUI(&coreUI_, reinterpret_cast<POEMUIOBJ>(&uiObject_));
  }
  void TearDown() override {
    Qvpf::CResourceAccess::ReleaseShared();
    ManagerTest::TearDown();
  }

  // Builds the expected request independently of the code under test: the keyword with its zero,
  // the value, then two zeros. The length is the value's plus 12, so "4096" gives 16 bytes.
  std::string Request(const std::string& value) {
    // The length 10 takes in the nine characters of "%PSMemory" and the literal's own terminating
    // zero, which separates the keyword from the value.
    std::string bytes("%PSMemory", 10);
    bytes += value;
    bytes.push_back('\0');
    bytes.push_back('\0');
    return bytes;
  }

  Qvpf::CDeviceModelMgr manager_;
  FakeLayout layout_;
  FakeCstHandler handler_;
  FakeCoreUI coreUI_;
  // Serves by its address alone, as a recognisable object handle that the core helper should get
  // back unchanged.
  int uiObject_ = 0;
  // Declared last and so destroyed first, before the manager, layout, handler and core helper it
  // was pointed at.
  CDataMgr facade_;
};

TEST_F(DataMgrTest, ForwardsToTheManager) {
  EXPECT_EQ(facade_.GetDeviceModelMgr(), &manager_);
  EXPECT_EQ(facade_.GetPrinterHandle(), Printer());
  EXPECT_TRUE(facade_.IsSettingsLoaded());
  ASSERT_EQ(facade_.SetOptionString("HeaderFooterPosition", "Top"), S_OK);
  std::string option;
  EXPECT_EQ(facade_.GetOptionString("HeaderFooterPosition", option), S_OK);
  EXPECT_EQ(option, "Top");
  EXPECT_EQ(facade_.SetOptionInt("Copies", 3), S_OK);
  int32_t copies = 0;
  EXPECT_EQ(facade_.GetOptionInt("Copies", copies), S_OK);
  EXPECT_EQ(copies, 3);
  std::vector<std::string> names;
  EXPECT_EQ(facade_.GetFeatureNames(names), S_OK);
  // The manager's own list is the expected value, so the test does not depend on which features
  // the sample has.
  std::vector<std::string> direct;
  manager_.GetFeatureNames(direct);
  EXPECT_EQ(names, direct);
  WString display, expected;
  // Return code and text are both compared with a direct call, each into its own string, so a
  // facade that forwarded but lost the output would fail.
  EXPECT_EQ(facade_.GetFeatureDisplayNameString("OutputColor", display),
            manager_.GetFeatureDisplayNameString("OutputColor", expected));
  EXPECT_EQ(display, expected);
  EXPECT_EQ(facade_.GetOptionIndexString("OutputBin", "SideTray"),
            manager_.GetOptionIndexString("OutputBin", "SideTray"));
  // The manager's refusal must reach the caller; this name is not the one the facade treats
  // specially.
  EXPECT_EQ(facade_.SetOptionString("NoSuchFeature", "X"), E_FAIL);
}

// A facade without targets answers failures instead of crashing.
TEST_F(DataMgrTest, EmptyFacadeAnswersFailures) {
  CDataMgr empty;
  // Starts non-empty so that the check below proves the failed read clears the output and does not
  // merely leave it alone.
  std::string option = "x";
  EXPECT_EQ(empty.GetOptionString("Copies", option), E_FAIL);
  EXPECT_TRUE(option.empty());
  EXPECT_EQ(empty.SetOptionString("Copies", "2"), E_FAIL);
  EXPECT_EQ(empty.GetPrinterHandle(), nullptr);
  std::list<std::string> tabs;
  EXPECT_FALSE(empty.EnumTabs("DOCPROP", tabs));
  EXPECT_EQ(empty.GetLayoutTypeID("TAB_T013_Basic"), 0);
  EXPECT_FALSE(empty.RefreshConstrainedFeatures());
  EXPECT_FALSE(empty.ChangeOptionWithMessages("Copies", "2", nullptr, nullptr));
  WString text;
  EXPECT_FALSE(empty.LoadDescriptionString(Qvpf::kIdsFormSizeMetric, text));
  DWORD result = 0;
  EXPECT_EQ(empty.SetPSMemory("4096", &result), E_FAIL);
}

// "UsedPSMemory" by option text goes to the core's "%PSMemory" with the
// exact request and nothing to the manager; the integer, wide and value
// forms, and a second pair, go to the manager.
TEST_F(DataMgrTest, UsedPSMemoryGoesToTheCore) {
  // The literal is in two pieces because "\04096" would be read as the octal escape \040 followed
  // by "96". The explicit length, 10 + 4 + 2 = 16, keeps the inner zeros.
  const std::string expected("%PSMemory\0" "4096\0\0", 16);
  // Checks the helper against bytes written out by hand, since the test of long values relies on
  // it.
  ASSERT_EQ(Request("4096"), expected);
  // Starts at 7 so that the comparison after the loop shows the core's result was written back
  // through the facade.
  DWORD result = 7;
  EXPECT_EQ(facade_.SetOptionString("UsedPSMemory", "4096"), S_OK);
  EXPECT_EQ(facade_.SetOption("UsedPSMemory", "4096", &result), S_OK);
  const PRINT_FEATURE_OPTION pair{"UsedPSMemory", "4096"};
  EXPECT_EQ(facade_.SetOptionPair(pair, &result), S_OK);
  DWORD written = 0;
  // A list holding just the memory pair takes the same route as the single forms.
  EXPECT_EQ(facade_.SetOptionsInDevmode(nullptr, 0, FALSE, &pair, 1, &written, &result), S_OK);
  // One request for each of the four forms above. This must be fatal, as a loop over an empty list
  // would pass without checking anything.
  ASSERT_EQ(coreUI_.requests.size(), 4u);
  for (const auto& request : coreUI_.requests) {
    EXPECT_EQ(request.bytes, expected);
    EXPECT_EQ(request.flags, static_cast<DWORD>(SETOPTIONS_FLAG_KEEP_CONFLICT));
    EXPECT_EQ(request.object, reinterpret_cast<POEMUIOBJ>(&uiObject_));
  }
  EXPECT_EQ(result, static_cast<DWORD>(SETOPTIONS_RESULT_NO_CONFLICT));

  // Not by option text, or not first: the manager's, which sets the
  // sample's own "UsedPSMemory" (a name without a feature object would go
  // to the PostScript core).
  const int coreSets = core_.setCalls;
  EXPECT_EQ(facade_.SetOptionInt("UsedPSMemory", 2048), S_OK);
  int32_t memory = 0;
  EXPECT_EQ(facade_.GetOptionInt("UsedPSMemory", memory), S_OK);
  EXPECT_EQ(memory, 2048);
  facade_.SetOptionWide("UsedPSMemory", WSTR("4096"));
  // Covers both the integer and the wide form: neither may raise the PostScript core's count taken
  // before them.
  EXPECT_EQ(core_.setCalls, coreSets);
  // The memory pair stands second here, which is what sends the whole list to the manager.
  const PRINT_FEATURE_OPTION pairs[] = {{"Copies", "2"}, {"UsedPSMemory", "4096"}};
  facade_.SetOptionsInDevmode(nullptr, 0, FALSE, pairs, 2, &written, &result);
  // Still the four from the first half, so the integer form, the wide form and the two-pair list
  // sent nothing to the helper.
  EXPECT_EQ(coreUI_.requests.size(), 4u);
}

// The request is built to the value's length: a value far past the 52
// characters a fixed buffer held arrives whole, and nothing overruns.
TEST_F(DataMgrTest, LongMemoryValueArrivesWhole) {
  // With 12 bytes around the value, 52 characters make 64 bytes and 53 make 65, so the pair
  // straddles that size. Length 0 shows that an empty value is still sent, as 12 bytes.
  for (size_t length : {0u, 1u, 52u, 53u, 64u, 4000u}) {
    const std::string value(length, '7');
    // Emptied for each length so that the request at index 0 is the one just made.
    coreUI_.requests.clear();
    DWORD result = 0;
    EXPECT_EQ(facade_.SetPSMemory(value, &result), S_OK);
    ASSERT_EQ(coreUI_.requests.size(), 1u);
    EXPECT_EQ(coreUI_.requests[0].bytes.size(), length + 12) << length;
    EXPECT_EQ(coreUI_.requests[0].bytes, Request(value)) << length;
  }
  // A value ends at its first zero byte; the core's refusal is the answer.
  EXPECT_EQ(CDataMgr::BuildPSMemoryRequest(std::string("12\0" "34", 5)), Request("12"));
  // A code other than E_FAIL, so the check shows the core's own answer is returned and not a
  // general failure.
  coreUI_.answer = E_INVALIDARG;
  EXPECT_EQ(facade_.SetOptionString("UsedPSMemory", "x"), E_INVALIDARG);
  // The helper would still answer E_INVALIDARG, so E_FAIL below shows that the facade itself
  // refused once it had no helper.
  facade_.SetCoreUI(nullptr, nullptr);
  EXPECT_EQ(facade_.SetOptionString("UsedPSMemory", "4096"), E_FAIL);
}

// Every layout operation goes to the layout with its arguments unchanged,
// and its exceptions reach the caller.
TEST_F(DataMgrTest, ForwardsToTheLayoutAndLetsItsExceptionsThrough) {
  std::list<std::string> names;
  std::list<WString> dlls;
  WString dll;
  UINT id = 0;
  std::string feature;
  std::vector<std::string> features;
  EXPECT_TRUE(facade_.GetResourceDll(dlls));
  EXPECT_TRUE(facade_.QueryResourceOption("String", dll));
  EXPECT_EQ(dll, WSTR("QVC4510R.DLL"));
  EXPECT_TRUE(facade_.EnumTopLevels("DEVPROP", names));
  EXPECT_TRUE(facade_.EnumTabs("DOCPROP", names));
  EXPECT_TRUE(facade_.EnumHierarchy("Root", names, true));
  EXPECT_TRUE(facade_.EnumLayout("TAB_T013_Basic", names, true));
  EXPECT_TRUE(facade_.GetResource("CMB_T013_PaperSize", "Title", dll, id));
  EXPECT_EQ(id, 1001u);
  EXPECT_TRUE(facade_.GetFeature("CMB_T013_PaperSize", feature));
  EXPECT_EQ(feature, "PaperSize");
  EXPECT_TRUE(facade_.GetFeatureList("CMB_T013_PaperSize", features));
  EXPECT_EQ(facade_.GetLayoutTypeID("CMB_T013_PaperSize"), 9);
  EXPECT_EQ(facade_.GetLayoutAttrID("*HelpTopic:", "TAB_T013_Basic"), "topic");
  EXPECT_EQ(facade_.GetLayoutLevel("CMB_T013_PaperSize"), 2);
  // The whole log is compared in order, which also proves that each operation above reached the
  // layout exactly once.
  EXPECT_EQ(layout_.calls,
            (std::vector<std::string>{"GetResourceDll", "QueryResourceOption:String", "EnumTopLevels:DEVPROP",
                                      "EnumTabs:DOCPROP", "EnumHierarchy:Root,sorted",
                                      "EnumLayout:TAB_T013_Basic,document", "GetResource:CMB_T013_PaperSize,Title",
                                      "GetFeature:CMB_T013_PaperSize", "GetFeatureList:CMB_T013_PaperSize",
                                      "GetLayoutTypeID:CMB_T013_PaperSize",
                                      "GetLayoutAttrID:*HelpTopic:,TAB_T013_Basic",
                                      "GetLayoutLevel:CMB_T013_PaperSize"}));
  // The fake throws while checking the name, so the exception has to cross the facade; turning it
  // into a default level would fail here.
  EXPECT_THROW(facade_.GetLayoutLevel("NoSuchNode"), std::invalid_argument);
  // The lower-case name must arrive as given: a facade that normalised the case would find the
  // tabs and not throw.
  EXPECT_THROW(facade_.EnumTabs("docprop", names), std::invalid_argument);
}

TEST_F(DataMgrTest, ForwardsToTheConstraintHandler) {
  // This single entry supplies both the one constrained feature and the kind 8 expected below.
  handler_.kinds = {{"Duplex", 8}};
  handler_.macros["@CM_X"] = {"A", "B"};
  Qvpf::CCstFeaturesInfo features;
  EXPECT_TRUE(facade_.CollectConstrainedFeatures(nullptr, 0, features));
  EXPECT_EQ(features.GetFeatures().size(), 1u);
  Qvpf::CCstOptionsInfo options;
  EXPECT_TRUE(facade_.CollectConstrainedOptions(nullptr, 0, "Duplex", options));
  Qvpf::CWhyCstInfo why;
  EXPECT_TRUE(facade_.EvaluateOption(nullptr, 0, "Duplex", "On", why));
  EXPECT_TRUE(facade_.EvaluateOptionWithSwitches(nullptr, 0, "Duplex", "Off", why));
  EXPECT_TRUE(facade_.RefreshConstrainedFeatures());
  EXPECT_EQ(facade_.GetFeatureConstraintKind("Duplex"), 8);
  std::vector<std::string> results;
  EXPECT_TRUE(facade_.EvaluateMacroTarget("@CM_X", "", results));
  EXPECT_EQ(results, (std::vector<std::string>{"A", "B"}));
  // The set is keyed by the changed feature and option, and holds the change itself plus one
  // consequence; hence the two solutions.
  handler_.finalSets[{"Duplex", "On"}] = {{"Duplex", "On"}, {"Staple", "Off"}};
  Qvpf::CFinalSolutionsInfo solutions;
  EXPECT_TRUE(facade_.ResolveChangeWithLayoutRules(nullptr, 0, "Duplex", "On", solutions));
  EXPECT_EQ(solutions.GetSolutions().size(), 2u);
  // EvaluateOption arrives as the Ex form with its clear flag, while the variant with switches
  // keeps its own name. The refresh, kind, macro and resolve requests are not in this log; the
  // refresh has its own count.
  EXPECT_EQ(handler_.calls, (std::vector<std::string>{"CollectConstrainedFeatures", "CollectConstrainedOptions:Duplex",
                                                       "EvaluateOptionEx:Duplex=On,clear",
                                                       "EvaluateOptionWithSwitches:Duplex=Off"}));
  EXPECT_EQ(handler_.refreshes, 1);
}

// The change goes to the handler given, not the kept one; the action gets
// the facade's manager and the evaluation; the action is deleted.
TEST_F(DataMgrTest, ChangeOptionByAction) {
  // A second handler beside the one SetUp gave the facade, so the logs tell which of them was
  // used.
  FakeCstHandler other;
  // Lends its address as a creator that is compared but must not be called.
  int creatorToken = 0;
  auto* creator = reinterpret_cast<Qvpf::CCstMessageCreator*>(&creatorToken);
  EXPECT_TRUE(facade_.ChangeOptionByAction("HeaderFooterPosition", "Bottom", &other, creator));
  ASSERT_EQ(other.actionLog.size(), 1u);
  EXPECT_EQ(other.actionLog[0].call, "Execute");
  EXPECT_EQ(other.actionLog[0].manager, &manager_);
  EXPECT_EQ(other.actionLog[0].handler, &other);
  EXPECT_EQ(other.actionLog[0].creator, creator);
  EXPECT_EQ(other.actionLog[0].whyMessage, "WHY_HeaderFooterPosition");
  EXPECT_EQ(other.actionsDestroyed, 1);
  // The kept handler saw nothing, so the argument took precedence over it.
  EXPECT_TRUE(handler_.calls.empty());
  // Read from the manager directly: the change must have been stored and not just reported as
  // done.
  EXPECT_EQ(mgrtest::ManagerTest::Option(manager_, "HeaderFooterPosition"), "Bottom");

  // The integer form: the value as decimal text.
  EXPECT_TRUE(facade_.ChangeOptionByActionInt("Copies", -5, &other, creator));
  EXPECT_EQ(other.actionLog.back().option, "-5");

  // Refused, and no action at all.
  other.actionApplies = false;
  EXPECT_FALSE(facade_.ChangeOptionByAction("HeaderFooterPosition", "Top", &other, creator));
  // A refused action leaves the earlier value in place.
  EXPECT_EQ(mgrtest::ManagerTest::Option(manager_, "HeaderFooterPosition"), "Bottom");
  // Now the handler yields no action, and the facade has to answer false without one to run. The
  // null handler after it is refused too, although the facade keeps a handler of its own.
  other.makeAction = false;
  EXPECT_FALSE(facade_.ChangeOptionByAction("HeaderFooterPosition", "Top", &other, creator));
  EXPECT_FALSE(facade_.ChangeOptionByAction("HeaderFooterPosition", "Top", nullptr, creator));
}

TEST_F(DataMgrTest, ResolveOptionChangeUsesNoMessages) {
  EXPECT_TRUE(facade_.ResolveOptionChange("HeaderFooterPosition", "Top", &handler_));
  // The log shows "ResolveAndApply" where the change with a creator shows "Execute"; this is how
  // the two paths are told apart.
  ASSERT_EQ(handler_.actionLog.size(), 1u);
  EXPECT_EQ(handler_.actionLog[0].call, "ResolveAndApply");
  EXPECT_EQ(handler_.actionLog[0].manager, &manager_);
  handler_.actionApplies = false;
  // The refusal comes back as false and the value stays at the "Top" set by the first change.
  handler_.actionKind = Qvpf::kCstNotAllow;
  EXPECT_FALSE(facade_.ResolveOptionChange("HeaderFooterPosition", "Bottom", &handler_));
  EXPECT_EQ(mgrtest::ManagerTest::Option(manager_, "HeaderFooterPosition"), "Top");
}

// The default creator: over the facade, the "String" module of the layout
// and the owner window, for the one call.
TEST_F(DataMgrTest, ChangeWithMessagesUsesTheDefaultCreator) {
  CreatorRecord record;
  // Set before the factory is installed, because MakeCreator writes through it.
  g_creator = &record;
  // The factory is shared by the whole process, so the previous one is kept to be put back.
  const auto previous = Qvpf::SetDefaultMessageCreatorFactory({&MakeCreator, &DestroyCreator});
  int window = 0;
  const HWND owner = reinterpret_cast<HWND>(&window);
  // Two calls, by text and by integer, each of which makes and destroys a creator of its own;
  // hence the counts of 2 below.
  EXPECT_TRUE(facade_.ChangeOptionWithMessages("HeaderFooterPosition", "Top", &handler_, owner));
  EXPECT_TRUE(facade_.ChangeOptionIntWithMessages("Copies", 2, &handler_, owner));
  // Restored before any check, since the fatal one below could leave the test early and let later
  // tests run with a factory whose record is gone.
  Qvpf::SetDefaultMessageCreatorFactory(previous);
  g_creator = nullptr;
  EXPECT_EQ(record.made, 2);
  EXPECT_EQ(record.destroyed, 2);
  // The creator is made over the facade and not over the manager behind it.
  EXPECT_EQ(record.dataMgr, &facade_);
  EXPECT_EQ(record.module, WSTR("QVC4510R.DLL"));
  EXPECT_EQ(record.owner, owner);
  ASSERT_EQ(handler_.actionLog.size(), 2u);
  EXPECT_EQ(handler_.actionLog[0].creator, reinterpret_cast<Qvpf::CCstMessageCreator*>(g_creatorToken));
  EXPECT_EQ(handler_.actionLog[1].option, "2");

  // Without a factory the standard creator serves, deleted after the call.
  EXPECT_TRUE(facade_.ChangeOptionWithMessages("HeaderFooterPosition", "None", &handler_, owner));
  // Just the pointer's value is looked at: the creator it named is already deleted.
  EXPECT_NE(handler_.actionLog.back().creator, nullptr);
}

// Bitmap and icon references through a feature object of the test's own.
TEST_F(DataMgrTest, BitmapReferences) {
  mgrtest::TestManager manager;
  // The attributes are filled in first because InsertFeature takes the object over and leaves this
  // pointer empty.
  auto feature = std::make_unique<mgrtest::TableFeature>("Pic", &manager);
  feature->attributes["*Bitmap:"] = mgrtest::TableFeature::Text("picture=@CM_Pic");
  feature->optionAttributes["A"]["*Icon:"] = mgrtest::TableFeature::Text("icon=12");
  feature->optionAttributes["B"]["*Icon:"] = mgrtest::TableFeature::Text("icon=@CM_Icon");
  feature->optionAttributes["C"]["*Bitmap:"] = mgrtest::TableFeature::Text("plain");
  feature->optionAttributes["D"]["*Bitmap:"] = mgrtest::TableFeature::Text("one=@CM_None");
  ASSERT_TRUE(manager.InsertFeature("Pic", std::move(feature)));
  // Two results, of which the first is used: "picture=@CM_Pic" becomes "picture" and "301".
  handler_.macros["@CM_Pic"] = {"301", "302"};
  handler_.macros["@CM_Icon"] = {"77"};
  // With no result the reference stays as written, which is why option D gives "@CM_None".
  handler_.macros["@CM_None"] = {};
  facade_.SetDeviceModelMgr(&manager);

  std::vector<std::string> values;
  EXPECT_EQ(facade_.GetFeatureAttributeList("Pic", "*Bitmap:", values), S_OK);
  EXPECT_EQ(values, (std::vector<std::string>{"picture", "301"}));
  struct Case {
    const char* option;
    const char* keyword;
    std::vector<std::string> expected;
  };
  // A has a plain number after the equals sign and keeps it; B has a macro, replaced by its result
  // 77; C has no equals sign, so its text serves as both parts; D falls back to the macro's name.
  for (const Case& c : {Case{"A", "*Icon:", {"icon", "12"}}, Case{"B", "*Icon:", {"icon", "77"}},
                        Case{"C", "*Bitmap:", {"plain", "plain"}}, Case{"D", "*Bitmap:", {"one", "@CM_None"}}}) {
    values.clear();
    EXPECT_EQ(facade_.GetOptionAttributeList("Pic", c.option, c.keyword, values), S_OK) << c.option;
    EXPECT_EQ(values, c.expected) << c.option;
  }
  // The manager's failure passes through.
  values.clear();
  // The feature exists but has no option Z; after it, a feature the manager does not have at all.
  // Neither may leave anything in the list.
  EXPECT_NE(facade_.GetOptionAttributeList("Pic", "Z", "*Icon:", values), S_OK);
  EXPECT_TRUE(values.empty());
  EXPECT_NE(facade_.GetFeatureAttributeList("Other", "*Bitmap:", values), S_OK);
  // The local manager ends with this test while the facade lives on in the fixture, so it is
  // pointed back at the fixture's manager.
  facade_.SetDeviceModelMgr(&manager_);
}

TEST_F(DataMgrTest, DescriptionStringsThroughTheResources) {
  // Reads real resources from the sample's own folder, so the strings below are those of the
  // resource module.
  Qvpf::CResourceHandler resources(Description()->GetBaseDirectory());
  facade_.SetResourceHandler(&resources);
  WString viaManager, viaDescription;
  ASSERT_TRUE(facade_.LoadDescriptionString(Qvpf::kIdsFormSizeMetric, viaManager));
  ASSERT_TRUE(facade_.LoadDefaultString(Description(), Qvpf::kIdsFormSizeMetric, viaDescription));
  EXPECT_EQ(viaManager, viaDescription);
  // Compared with literal text as well, because two equally wrong strings would satisfy the
  // comparison before it.
  EXPECT_EQ(viaManager, WSTR("%1 (%2 x %3 mm)"));
  WString text;
  EXPECT_TRUE(facade_.LoadResourceString(WSTR("QVC4510R.DLL"), Qvpf::kIdsFormSizeMetric, text));
  EXPECT_EQ(text, viaManager);
  EXPECT_NE(facade_.FindResourceModule(WSTR("QVC4510R.DLL"), 0, nullptr), nullptr);
}

}  // namespace

namespace {

// Answers every id with the number of the question, so that a kept string
// shows as an old number; an id above 1000 is not found.
class CountingResources : public Qvpf::IResourceHandler {
 public:
  HMODULE FindResourceModule(const WString&, DWORD, LPCWSTR) override { return nullptr; }
  void SetResourceDirectory(const WString&) override {}
  bool LoadDefaultString(Qvpf::CDeviceDescription_PlugIn*, UINT id, WString& text) override {
    // Counted before the id is judged, so questions that find nothing are seen too.
    ++asked;
    // Leaves the caller's text alone, which the last checks of the test depend on.
    if (id > 1000) return false;
    // The first question for id 7 gives "7#1" and the second "7#2", so a string loaded again from
    // the same handler differs from the kept one.
    text = Qvpf::Utf8ToWide(std::to_string(id) + "#" + std::to_string(asked));
    return true;
  }
  bool LoadResourceString(const WString&, UINT, WString&) override { return false; }
  int asked = 0;
};

TEST_F(DataMgrTest, KeptDescriptionStringsAreLoadedAgainWhenTheirSourceChanges) {
  CountingResources resources, other;
  facade_.SetResourceHandler(&resources);
  WString text;
  // Loads the string once, so that each row below starts with one already kept.
  ASSERT_TRUE(facade_.LoadDescriptionString(7, text));
  ASSERT_EQ(text, WSTR("7#1"));
  struct Case {
    const char* change;
    std::function<void()> apply;
    bool loadedAgain;
  };
  // Remembered because one row takes the description away and the next puts it back.
  Qvpf::CDeviceDescription_PlugIn* description = Description();
  // The rows run in order on one facade and build on each other: "the handler back" is a change
  // only because the row before it set another. The last row leaves `resources` in use, which the
  // count after the loop needs.
  const Case cases[] = {
      {"nothing", [] {}, false},
      {"another handler", [&] { facade_.SetResourceHandler(&other); }, true},
      {"the handler back", [&] { facade_.SetResourceHandler(&resources); }, true},
      {"another description", [&] { manager_.SetDeviceDescription(nullptr); }, true},
      {"the description back", [&] { manager_.SetDeviceDescription(description); }, true},
      {"the resource folder", [&] { facade_.SetResourceDirectory(WSTR("C:\\elsewhere")); }, true},
  };
  for (const Case& c : cases) {
    c.apply();
    // Both counters are added because the handler changes between rows. The text could not show
    // the reload: the first answer of `other` is "7#1", the same as the string already kept.
    const int before = resources.asked + other.asked;
    ASSERT_TRUE(facade_.LoadDescriptionString(7, text)) << c.change;
    EXPECT_EQ(resources.asked + other.asked - before, c.loadedAgain ? 1 : 0) << c.change;
    // Asked a second time, the string is the kept one.
    const WString first = text;
    ASSERT_TRUE(facade_.LoadDescriptionString(7, text)) << c.change;
    // A second load from the same handler would raise the number after the "#", so equal text
    // means the kept string was given.
    EXPECT_EQ(text, first) << c.change;
  }
  // A string not found is not kept: each question asks again, and the text
  // is left alone.
  const int before = resources.asked;
  text = WSTR("unchanged");
  EXPECT_FALSE(facade_.LoadDescriptionString(2000, text));
  EXPECT_FALSE(facade_.LoadDescriptionString(2000, text));
  // Both failed questions reached the handler, so a failure is not remembered as an answer.
  EXPECT_EQ(resources.asked - before, 2);
  EXPECT_EQ(text, WSTR("unchanged"));
  // The two handlers are locals and the facade outlives them, so it lets go of them here.
  facade_.SetResourceHandler(nullptr);
}

}  // namespace
