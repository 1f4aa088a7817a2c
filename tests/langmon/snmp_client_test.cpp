// The SNMP client of network ports: the version choice over a scripted
// library, the community settings, and requests to snmpd on loopback
// through the SNMP message library. (snmpd's helpers include the host's
// socket headers: this file is built on its own, apart from the tests that
// include the platform's.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "interfaces/qvsnmp.h"
#include "langmon/lmsnmp.h"
#include "langmon/lmutil.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/snmp_agent.h"

namespace {

using qvlm::SnmpClient;

constexpr const char* kIdentifierObject = "1.3.6.1.4.1.32473.8.64.4.2.1.7.2.28110202";
// A column without an instance number. CommunityAgent adds .1, .2 and .10 to it for the single
// entries and walks the bare column.
constexpr const char* kJobNames = "1.3.6.1.4.1.32473.8.59.6.1.1.3";
// Exactly 32 characters, counting the space at the end. Without that space there would be 31, and
// unscrambling would fail as it does for "short key" below.
constexpr const char* kKey = "Abc Defgh Ijklmn Opqrs Tuvw Xyz ";

// Writes one string value under the monitor's registry key, creating the key when it is not there
// yet. The ASSERT macros leave only this helper: after a failure here the calling test is marked
// failed but runs on.
void SetMonitorString(const WCHAR* name, const std::u16string& value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QV\\Status Monitor", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // The size is in bytes and counts the terminating zero: "ChangeCN00" has 10 characters, so (10 +
  // 1) * 2 = 22 bytes are stored.
  ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>((value.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

class SnmpClientTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The remembered request form is shared by the whole process and outlives a test. With -1 the
    // next request starts from the community form; without this line, the SNMPv3 form kept by one
    // test would change the requests counted in the next.
    qvlm::SnmpMode().store(-1);
  }
  void TearDown() override {
    // Undoes what StartAgent set, so that a later test in the same process is not sent to the port
    // of an agent that has gone.
    unsetenv("QV_SNMP_PORT");
    PlatformTest::TearDown();
  }
  // Puts the built SNMP module where the client looks for it, under the driver folder of this
  // test's root. Until this has run, CreateSnmpClient returns null.
  void InstallLibrary() {
    namespace fs = std::filesystem;
    const std::string folder = qvplat::HostPath(u"C:\\Windows\\System32\\spool\\drivers\\x64\\3");
    fs::create_directories(folder);
    fs::copy_file(QV_SNMP_MODULE, folder + "/QVSNMP.DLL", fs::copy_options::overwrite_existing);
  }
  // The user name and both passwords must be the ones that Version3OnlyAgent gives its agent,
  // character for character, or the two sides cannot authenticate.
  void SetVersion3Settings() {
    SetMonitorString(u"SnmpUser", u"qvmonitor");
    SetMonitorString(u"SnmpAuthPassword", u"Kq5Wq9Su0Nx7Rb9Ml6Rb");
    SetMonitorString(u"SnmpPrivacyPassword", u"Tg0Gu8Ze0Bw2Le9Fk8Eb");
  }
  // Starts `agent`; false (the test skipped) without snmpd.
  bool StartAgent(adctest::SnmpAgent& agent, const std::string& community) {
    if (!adctest::SnmpAgent::Available()) return false;
    std::string error;
    // A failed start is recorded but not fatal, and the function still returns true: only a
    // missing snmpd leads to a skip.
    EXPECT_TRUE(agent.Start(std::filesystem::path(Root()) / "snmpd", community, error)) << error;
    // The port is known only once the agent has started, so the variable is set after Start and
    // before a test makes its first request.
    setenv("QV_SNMP_PORT", std::to_string(agent.Port()).c_str(), 1);
    return true;
  }
};

// --- The version choice, over a library whose answers the test scripts.

struct ScriptedAgent {
  // The tests fill this struct by position, as in {false, true, {}}, so the order of the members
  // matters: community, SNMPv3, then the list of requests.
  bool takesCommunity = true;
  bool takesVersion3 = false;
  std::vector<int> modes;  // the form of every request made
};
// The client's callbacks have no argument for test data, so the scripted agent is reached through
// this pointer. Each test that uses ScriptedClient points it at its own local object before the
// first request.
ScriptedAgent* g_agent = nullptr;

// Stands in for the library's get and get-next calls. The mode is noted before the answer is
// decided, so refused attempts appear in the list too and the tests can check the exact order of
// tries.
int ScriptedGet(const QvSnmpTarget* target, const char*, QvSnmpAnswer* answer) {
  g_agent->modes.push_back(target->mode);
  const bool ok = target->mode == kQvSnmpVersion3 ? g_agent->takesVersion3 : g_agent->takesCommunity;
  if (!ok) return kQvSnmpNoAnswer;
  answer->type = kQvSnmpInteger;
  answer->integer = 7;
  return kQvSnmpOk;
}

// Builds a client by hand, without the library or any name lookup. The memory comes from the same
// heap helper family that FreeSnmpClient works with, and it is cleared, so the fields not set here
// are zero.
SnmpClient* ScriptedClient(bool version3) {
  auto* client = static_cast<SnmpClient*>(qvlm::HeapAllocCleared(sizeof(SnmpClient)));
  std::strcpy(client->host, "127.0.0.1");
  std::strcpy(client->community, "public");
  // Tells the client whether it may fall back to SNMPv3 at all.
  client->haveVersion3 = version3;
  client->get = ScriptedGet;
  client->getNext = ScriptedGet;
  return client;
}

// Runs three calls' worth of changes on one client: the agent is rewritten between requests while
// the remembered form carries over, so each step starts from the form the last one left.
TEST_F(SnmpClientTest, VersionChoiceFollowsTheAgentAndGoesBackAfterAFailure) {
  ScriptedAgent agent{false, true, {}};
  g_agent = &agent;
  SnmpClient* client = ScriptedClient(true);
  LONG value = 0;
  // Only SNMPv3 answers: the community form first, then SNMPv3, which is
  // kept for the next request.
  EXPECT_EQ(qvlm::SnmpGet(client, &value, "1.3.6.1"), 1);
  EXPECT_EQ(value, 7);
  EXPECT_EQ(qvlm::SnmpMode().load(), 2);
  EXPECT_EQ(qvlm::SnmpGet(client, &value, "1.3.6.1"), 1);
  // The first call made two requests, 0 and then 2; the second went straight to 2. A list of {0,
  // 2, 0, 2} would mean that the choice had been forgotten.
  EXPECT_EQ(agent.modes, (std::vector<int>{0, 2, 2}));
  // The printer now answers only the community: the SNMPv3 failure
  // switches back on the retry.
  agent = {true, false, {}};
  // Assigning a new agent also emptied the list, so the check below sees this call's requests
  // only. g_agent still points at the same object.
  EXPECT_EQ(qvlm::SnmpGet(client, &value, "1.3.6.1"), 1);
  EXPECT_EQ(agent.modes, (std::vector<int>{2, 0}));
  EXPECT_EQ(qvlm::SnmpMode().load(), 0);
  // Neither answers: one form and the other, then failure.
  agent = {false, false, {}};
  // The kept form is 0 after the step before, so the order is community first, then SNMPv3. Each
  // form is tried once and the call gives up.
  EXPECT_EQ(qvlm::SnmpGet(client, &value, "1.3.6.1"), 0);
  EXPECT_EQ(agent.modes, (std::vector<int>{0, 2}));
  qvlm::FreeSnmpClient(client);
}

// The agent would answer SNMPv3, so a result of 0 after a single request shows that the client
// never tried that form.
TEST_F(SnmpClientTest, WithoutVersion3SettingsNoVersion3RequestIsMade) {
  ScriptedAgent agent{false, true, {}};
  g_agent = &agent;
  SnmpClient* client = ScriptedClient(false);
  LONG value = 0;
  EXPECT_EQ(qvlm::SnmpGet(client, &value, "1.3.6.1"), 0);
  EXPECT_EQ(agent.modes, (std::vector<int>{0}));
  EXPECT_EQ(qvlm::SnmpMode().load(), 0);
  qvlm::FreeSnmpClient(client);
}

// --- Settings.

TEST_F(SnmpClientTest, CommunityFromTheSettings) {
  EXPECT_EQ(qvlm::ReadSnmpCommunity(), nullptr);  // no "SelectCN"
  char scrambled[64] = {};
  ASSERT_TRUE(qvlm::ScrambleCommunity("s3cret-Net", kKey, scrambled, sizeof(scrambled)));
  // Makes sure that the text stored below really differs from the plain community; otherwise the
  // reads could pass without any unscrambling.
  EXPECT_STRNE(scrambled, "s3cret-Net");
  std::u16string stored;
  // Each scrambled byte becomes one UTF-16 unit of the same value. The cast to unsigned char comes
  // first because a plain char may be signed: byte 0xE9 must become 0x00E9, not 0xFFE9.
  for (const char* p = scrambled; *p; ++p) stored += static_cast<char16_t>(static_cast<unsigned char>(*p));
  SetMonitorString(u"CommunityKey", qvplat::FromUtf8(kKey));
  struct Case {
    const char16_t* select;
    const char* community;  // nullptr: none
  };
  // "SelectCN" holds the name of the value to read. "ChangeCN00" and "Change" are both written in
  // the loop and give the stored community. "ChangeCN01" and "Other" are never written and give
  // "public". "ChangeCN0" gives no community at all.
  for (const Case& c : {Case{u"ChangeCN00", "s3cret-Net"}, Case{u"Change", "s3cret-Net"}, Case{u"ChangeCN01", "public"},
                        Case{u"Other", "public"}, Case{u"ChangeCN0", nullptr}}) {
    SetMonitorString(u"SelectCN", c.select);
    SetMonitorString(u"ChangeCN00", stored);
    SetMonitorString(u"Change", stored);
    char* community = qvlm::ReadSnmpCommunity();
    if (c.community) {
      // Fatal, so that the comparison below does not work on a null pointer.
      ASSERT_NE(community, nullptr) << prntest::Narrow(c.select);
      EXPECT_STREQ(community, c.community) << prntest::Narrow(c.select);
    } else {
      EXPECT_EQ(community, nullptr) << prntest::Narrow(c.select);
    }
    // The caller owns the returned string and frees it; the null of the last case may be passed as
    // well.
    qvlm::HeapFreeIfAny(community);
  }
  // A key that is not 32 letters and spaces unscrambles nothing.
  SetMonitorString(u"SelectCN", u"ChangeCN00");
  SetMonitorString(u"CommunityKey", u"short key");
  // "SelectCN" names a good value again, so only the key can be the reason for the null result.
  EXPECT_EQ(qvlm::ReadSnmpCommunity(), nullptr);
}

TEST_F(SnmpClientTest, WithoutTheLibraryAPortHasNoClient) {
  // The address is a plain number and the community is given, so the missing library alone makes
  // this fail.
  EXPECT_EQ(qvlm::CreateSnmpClient("127.0.0.1", "public"), nullptr);
  InstallLibrary();
  SnmpClient* client = qvlm::CreateSnmpClient("localhost", nullptr);
  ASSERT_NE(client, nullptr);
  // The host name is stored as a resolved address. Which of the two it is depends on how the
  // machine resolves localhost, so both are accepted.
  EXPECT_TRUE(std::string(client->host) == "127.0.0.1" || std::string(client->host) == "::1") << client->host;
  // A null community argument turns into "public".
  EXPECT_STREQ(client->community, "public");
  qvlm::FreeSnmpClient(client);
  // The top-level name .invalid is reserved and never resolves. The library is in place by now, so
  // the failure comes from the name lookup.
  EXPECT_EQ(qvlm::CreateSnmpClient("no-such-host.invalid", nullptr), nullptr);
}

// --- Against snmpd.

TEST_F(SnmpClientTest, CommunityAgent) {
  adctest::SnmpAgent agent;
  // An identifier longer than 255 characters ends with its ";".
  std::string identifier = "MFG:QV;MDL:QV Color MFP C4510;CMD:PJL,POSTSCRIPT;STS:";
  while (identifier.size() < 700) identifier += "ABCDEFGH";
  // The text before this has 53 characters plus 81 groups of eight, 701 in all, so the finished
  // identifier is 702 long. That is well past 255 and still fits the buffer of 2048.
  identifier += ";";
  agent.Override(kIdentifierObject, "octet_str", "\"" + identifier + "\"");
  agent.Override("1.3.6.1.2.1.43.5.1.1.10.1", "integer", "9");
  agent.Override(std::string(kJobNames) + ".1", "octet_str", "\"JOBA\"");
  agent.Override(std::string(kJobNames) + ".2", "octet_str", "\"JOBB\"");
  // Instance 10 follows 2 because object identifiers are ordered by number. Sorted as text, it
  // would come between 1 and 2.
  agent.Override(std::string(kJobNames) + ".10", "octet_str", "\"JOBC\"");
  // An entry in a later column of the same table. A walk that ran on past its own column would
  // reach it.
  agent.Override("1.3.6.1.4.1.32473.8.59.6.1.1.9.1", "integer", "17");
  if (!StartAgent(agent, "n3twork")) GTEST_SKIP() << "snmpd is not installed";
  InstallLibrary();
  SnmpClient* client = qvlm::CreateSnmpClient("127.0.0.1", "n3twork");
  ASSERT_NE(client, nullptr);
  char text[2048];
  ASSERT_EQ(qvlm::SnmpGet(client, text, sizeof(text), kIdentifierObject), 1);
  EXPECT_EQ(std::string(text), identifier);
  EXPECT_EQ(qvlm::SnmpMode().load(), 0);
  char small[16];
  // A buffer that is too small is not an error: 16 bytes take the first 15 characters and the
  // terminating zero.
  ASSERT_EQ(qvlm::SnmpGet(client, small, sizeof(small), kIdentifierObject), 1);
  EXPECT_EQ(std::string(small), identifier.substr(0, 15));
  LONG value = 0;
  EXPECT_EQ(qvlm::SnmpGet(client, &value, "1.3.6.1.2.1.43.5.1.1.10.1"), 1);
  EXPECT_EQ(value, 9);
  // Another type, a missing instance: failures.
  EXPECT_EQ(qvlm::SnmpGet(client, &value, kIdentifierObject), 0);
  EXPECT_EQ(qvlm::SnmpGet(client, text, sizeof(text), "1.3.6.1.2.1.43.5.1.1.10.1"), 0);
  EXPECT_EQ(qvlm::SnmpGet(client, &value, "1.3.6.1.2.1.43.5.1.1.10"), 0);
  // The walk stays in its column.
  ASSERT_EQ(qvlm::SnmpWalk(client, kJobNames), 1);
  std::vector<std::string> names, ids;
  char name[256], id[256];
  // SnmpWalk is called once, and this loop then takes the results one at a time until 0 comes
  // back. The two null arguments are outputs that the test does not need.
  while (qvlm::SnmpNextResult(client, name, nullptr, nullptr, id)) {
    names.push_back(name);
    ids.push_back(id);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"JOBA", "JOBB", "JOBC"}));
  // The identifier that comes back is the full one, with the instance number included.
  EXPECT_EQ(ids.back(), std::string(kJobNames) + ".10");
  // A walk that has reached its end stays there: asking again gives 0 once more.
  EXPECT_EQ(qvlm::SnmpNextResult(client, name, nullptr, nullptr, id), 0);
  qvlm::FreeSnmpClient(client);
}

TEST_F(SnmpClientTest, Version3OnlyAgent) {
  adctest::SnmpAgent agent;
  agent.Version3User("qvmonitor", "Kq5Wq9Su0Nx7Rb9Ml6Rb", "Tg0Gu8Ze0Bw2Le9Fk8Eb");
  agent.Override("1.3.6.1.2.1.43.5.1.1.10.1", "integer", "4");
  if (!StartAgent(agent, "")) GTEST_SKIP() << "snmpd is not installed";
  InstallLibrary();
  // Stored before the client is made, so that the client has the SNMPv3 user from its start.
  SetVersion3Settings();
  SnmpClient* client = qvlm::CreateSnmpClient("127.0.0.1", "public");
  ASSERT_NE(client, nullptr);
  LONG value = 0;
  // The community form times out; SNMPv3 answers and is kept.
  ASSERT_EQ(qvlm::SnmpGet(client, &value, "1.3.6.1.2.1.43.5.1.1.10.1"), 1);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(qvlm::SnmpMode().load(), 2);
  // Cleared so that the 4 checked below can only come from the second request.
  value = 0;
  EXPECT_EQ(qvlm::SnmpGet(client, &value, "1.3.6.1.2.1.43.5.1.1.10.1"), 1);
  EXPECT_EQ(value, 4);
  qvlm::FreeSnmpClient(client);
}

}  // namespace
