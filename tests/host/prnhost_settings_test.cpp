// The host tool keeps every setting it reports: command-line mistakes are
// usage errors, names and values are checked before anything changes, a
// feature the occasion does not store is refused, what is saved reads back,
// concurrent and killed commands lose nothing, and a registry or system root
// that cannot be used is reported as such.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry/registry_dump.h"
#include "tests/host/host_tool_fixture.h"

namespace {

using HostSettingsTest = prntest::HostToolTest;

size_t LineCount(const std::string& text) {
  size_t lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

TEST_F(HostSettingsTest, CommandLineMistakesAreUsageErrorsWithOneLineOfUsage) {
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"set " + printer_ + " --bogus Copies=2", "prnhost set: unknown option --bogus\n"},
      {"get " + printer_ + " --occasion", "prnhost get: --occasion needs a value\n"},
      {"set " + printer_ + " --yes=1 Copies=2", "prnhost set: --yes takes no value\n"},
      {"options " + printer_ + " \"$(printf '\\377\\376')\"", "prnhost options: argument 3 is not valid UTF-8\n"},
      {"get " + printer_ + " \"$(printf 'Pa\\303')\"", "prnhost get: argument 3 is not valid UTF-8\n"},
      {"get " + printer_ + " \"$(printf '\\355\\240\\200')\"", "prnhost get: argument 3 is not valid UTF-8\n"},
      {"printers --all", "prnhost printers: unknown option --all\n"},
  };
  for (const Case& c : cases) {
    int status = 0;
    const std::string out = Run(c.arguments, &status);
    EXPECT_EQ(status, 2) << c.arguments << "\n" << out;
    EXPECT_EQ(out.rfind(c.message, 0), 0u) << c.arguments << "\n" << out;
    // The message and the command's synopsis, not its whole help.
    EXPECT_EQ(LineCount(out), 2u) << out;
    EXPECT_NE(out.find("\nusage: prnhost "), std::string::npos) << out;
  }
  EXPECT_EQ(RunOk("set -h"), RunOk("set --help"));
  EXPECT_NE(RunOk("why -h").find("usage: prnhost why --printer NAME"), std::string::npos);
  // The default occasion is the same for every command.
  EXPECT_NE(RunOk("settings " + printer_ + " load").find("loaded for occasion 0 "), std::string::npos);
}

// Each refusal names what is allowed, and the valid change given before it
// on the same command line is not made either.
TEST_F(HostSettingsTest, NamesAndValuesAreCheckedBeforeAnythingChanges) {
  const std::string longName(40, 'n');
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"set Copies=5 Copies=100000", "Copies takes a whole number from 1 to 999"},
      {"set Copies=5 Copies=-1", "Copies takes a whole number from 1 to 999"},
      {"set Copies=5 Copies=abc", "Copies takes a whole number from 1 to 999"},
      {"set Copies=5 Copies=1.5", "Copies takes a whole number from 1 to 999"},
      {"set Copies=5 CustomPageWidth=-5", "CustomPageWidth takes a whole number from 900 to 3048"},
      {"set Copies=5 SpecifyZoomValue=12345678", "SpecifyZoomValue takes a whole number from 25 to 400"},
      {"set --occasion 1 Copies=5 JobOwnerName=" + longName, "JobOwnerName holds at most 31 characters, not 40"},
      {"set Copies=5 Duplex=Bogus", "Duplex has no option Bogus (its options: None, DuplexLongEdge, DuplexShortEdge)"},
      {"set Copies=5 Duplexx=None", "unknown feature Duplexx (the closest: Duplex"},
      {"why Duplex=Sideways", "Duplex has no option Sideways (its options: None, DuplexLongEdge, DuplexShortEdge)"},
      {"get NoFeature", "unknown feature NoFeature ('prnhost options' lists the features)"},
      {"get duplex", "unknown feature duplex (the closest: Duplex, "},
      // A minimum that its readers would take for none is no minimum.
      {"set Copies=5 MinDigitPasscode=99", "MinDigitPasscode takes a whole number from 0 to 12"},
      {"set Copies=5 MinDigitPasscode=13", "MinDigitPasscode takes a whole number from 0 to 12"},
      {"set Copies=5 MinDigitPasscode=04", "MinDigitPasscode takes a whole number from 0 to 12"},
      {"set Copies=5 MinDigitPasscode=", "MinDigitPasscode takes a whole number from 0 to 12"},
  };
  for (const Case& c : cases) {
    const size_t blank = c.arguments.find(' ');
    int status = 0;
    const std::string out = Run(c.arguments.substr(0, blank) + " " + printer_ + c.arguments.substr(blank), &status);
    EXPECT_EQ(status, 2) << c.arguments << "\n" << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << c.arguments << "\n" << out;
  }
  EXPECT_EQ(RunOk("get " + printer_ + " Copies Duplex CustomPageWidth MinDigitPasscode"),
            "Copies=1\nDuplex=None\nCustomPageWidth=2100\nMinDigitPasscode=0\n");
  // The storage itself refuses, with the reason, what the settings command
  // hands it.
  int status = 0;
  const std::string stored = Run("settings " + printer_ + " save MinDigitPasscode=99", &status);
  EXPECT_EQ(status, 1) << stored;
  EXPECT_NE(stored.find("MinDigitPasscode takes a whole number from 0 to 12"), std::string::npos) << stored;
  EXPECT_EQ(RunOk("get " + printer_ + " MinDigitPasscode"), "MinDigitPasscode=0\n");
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 1 JobOwnerName"), "JobOwnerName=\n");
  // Within the limits the values are taken as they are.
  RunOk("set " + printer_ + " Copies=999 CustomPageWidth=900 MinDigitPasscode=12 --occasion 1 JobOwnerName=" +
        std::string(31, 'n'));
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 1 MinDigitPasscode"), "MinDigitPasscode=12\n");
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 1 Copies CustomPageWidth JobOwnerName"),
            "Copies=999\nCustomPageWidth=900\nJobOwnerName=" + std::string(31, 'n') + "\n");
}

TEST_F(HostSettingsTest, NoWriteIsDropped) {
  // The device settings do not store the job owner: refused, not "applied".
  int status = 0;
  std::string out = Run("set " + printer_ + " JobOwnerName=abc", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("prnhost set: JobOwnerName was not changed: occasion 0 (device settings) does not store it; "
                     "it is stored at occasion 1 (printer default document settings), 2 (user preferences) and 3 "
                     "(application document properties)"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("applied"), std::string::npos) << out;
  out = Run("set " + printer_ + " SettingName=fav", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("no occasion stores it"), std::string::npos) << out;

  // The user's own non-devmode values read back, through set and through
  // the settings storage; the printer's stay the printer's.
  RunOk("set " + printer_ + " --occasion 1 HeaderFooterText=printer");
  out = RunOk("set " + printer_ + " --occasion 2 HeaderFooterText=mine");
  EXPECT_NE(out.find("PrinterPreference: False -> True"), std::string::npos) << out;
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 2 HeaderFooterText"), "HeaderFooterText=mine\n");
  RunOk("settings " + printer_ + " save --occasion 2 --set HeaderFooterText=again");
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 2 HeaderFooterText"), "HeaderFooterText=again\n");
  EXPECT_NE(RunOk("settings " + printer_ + " load --occasion 2 --get HeaderFooterText")
                .find("HeaderFooterText = again (non-devmode, loaded)"),
            std::string::npos);
  EXPECT_EQ(RunOk("get " + printer_ + " --occasion 1 HeaderFooterText"), "HeaderFooterText=printer\n");

  // A change that the core takes back (its constraints want the tray
  // installed) keeps the old option and is not reported as applied.
  out = Run("set " + printer_ + " InputSlot=Tray3", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("InputSlot=Tray3: not applied, kept Auto\n"), std::string::npos) << out;

  // A value of the PCL printer's private section reads back from the
  // section that was stored, for the printer and for the user.
  InstallSample("qvp4510");
  const std::string pcl = "--printer 'QV Mono Laser P4510 PCL'";
  for (const char* occasion : {"2", "1"}) {
    out = RunOk("set " + pcl + " --occasion " + occasion + " wmDensity=50");
    EXPECT_NE(out.find("wmDensity=50\n"), std::string::npos) << out;
    EXPECT_EQ(RunOk("get " + pcl + " --occasion " + occasion + " wmDensity"), "wmDensity=50\n");
  }
}

// Favorites whose names share their first 62 characters keep their own
// keys; a name too long for a key of its own, or for the field, is refused.
TEST_F(HostSettingsTest, FavoritesWithLongNamesNeverShareAKey) {
  const std::string stem(62, 'F');
  RunOk("settings " + printer_ + " save --occasion 5 --set SettingName=" + stem + "A --set HeaderFooterText=a");
  RunOk("settings " + printer_ + " save --occasion 5 --set SettingName=" + stem + "B --set HeaderFooterText=b");
  for (const char* last : {"A", "B"}) {
    const std::string out = RunOk("settings " + printer_ + " load --occasion 5 --set SettingName=" + stem + last +
                                  " --get HeaderFooterText");
    EXPECT_NE(out.find(std::string("HeaderFooterText = ") + static_cast<char>(std::tolower(last[0])) + " ("),
              std::string::npos)
        << out;
  }
  int status = 0;
  std::string out = Run("settings " + printer_ + " save --occasion 5 --set SettingName=" + stem + "ZZ", &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("a favorite's name holds at most 63 characters, not 64"), std::string::npos) << out;
  out = Run("set " + printer_ + " --occasion 5 SettingName=" + stem + "ZZ Copies=2", &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("SettingName holds at most 63 characters, not 64"), std::string::npos) << out;
  // A text the settings storage would cut short is refused too.
  out = Run("settings " + printer_ + " save --occasion 1 --set JobOwnerName=" + std::string(40, 'j'), &status);
  EXPECT_EQ(status, 2) << out;
  EXPECT_NE(out.find("--set JobOwnerName: the value does not fit; JobOwnerName holds "), std::string::npos) << out;
}

TEST_F(HostSettingsTest, SettingsSaveKeepsWhatItDoesNotChange) {
  RunOk("set " + printer_ + " --occasion 1 JobOwnerName=owner HeaderFooterText=hf HeaderFooterPosition=Top");
  RunOk("settings " + printer_ + " save --occasion 1 --set MailNotify=On");
  const std::string out = RunOk("settings " + printer_ +
                                " load --occasion 1 --get JobOwnerName --get HeaderFooterText"
                                " --get HeaderFooterPosition --get MailNotify");
  for (const char* line : {"JobOwnerName = owner (", "HeaderFooterText = hf (", "HeaderFooterPosition = Top (",
                           "MailNotify = On ("})
    EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

TEST_F(HostSettingsTest, ListingsAbbreviateBinaryValuesAndExplainUnknownNamesOnce) {
  const std::string note = "A display name ? is one that neither the description";
  for (const std::string command : {"options ", "features "}) {
    const std::string out = RunOk(command + printer_);
    const size_t first = out.find(note);
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_EQ(out.find(note, first + 1), std::string::npos) << command;
    EXPECT_EQ(out.find("\"unknown\""), std::string::npos) << command;
    EXPECT_NE(out.find("SpecialPagesSummary ? = 0000000000000000... (8283 bytes)\n"), std::string::npos) << out;
    for (size_t start = 0, end; start < out.size(); start = end + 1) {
      end = std::min(out.find('\n', start), out.size());
      EXPECT_LE(end - start, 160u) << command << out.substr(start, 200);
    }
  }
}

// The printer's data and the registry list a long binary value (the
// feature-data caches run to kilobytes) by its size and first bytes, both
// alike; "printer-data get" and "registry --whole" give it whole.
TEST_F(HostSettingsTest, LongBinaryValuesAreListedCutAndReadWhole) {
  std::string hex;
  for (int i = 0; i < 100; ++i) hex += "0123456789abcdef"[i % 16] + std::string("0");
  RunOk("printer-data " + printer_ + " set Long --type binary " + hex);
  RunOk("printer-data " + printer_ + " set Short --type binary 0102");
  const std::string key =
      "'HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\QV Color MFP C4510 PS\\PrinterDriverData'";
  std::string first;
  for (int i = 0; i < 32; ++i) first += std::string(" ") + "0123456789ABCDEF"[i % 16] + "0";
  const std::string list = RunOk("printer-data " + printer_ + " list");
  EXPECT_NE(list.find("Long                             binary    (100 bytes)" + first + " ...\n"), std::string::npos)
      << list;
  EXPECT_NE(list.find("Short                            binary    01 02\n"), std::string::npos) << list;
  EXPECT_NE(RunOk("registry " + key).find("\"Long\" = REG_BINARY (100 bytes)" + first + " ...\n"), std::string::npos);
  std::string whole;
  for (size_t i = 0; i < hex.size(); i += 2) whole += (i ? " " : "") + hex.substr(i, 2);
  EXPECT_EQ(RunOk("printer-data " + printer_ + " get Long"), "Long binary " + whole + "\n");
  const std::string all = RunOk("registry " + key + " --whole");
  EXPECT_EQ(all.find(" ..."), std::string::npos) << all;
  EXPECT_NE(all.find("\"Long\" = REG_BINARY (100 bytes)" + first + "\n"), std::string::npos) << all;
}

// A store write that fails in the middle of a save fails the command, and
// its transaction leaves every stored value as it was.
TEST_F(HostSettingsTest, AStoreWriteThatFailsFailsTheCommandAndChangesNothing) {
  RunOk("settings " + printer_ + " save --occasion 1 --set JobOwnerName=owner --set HeaderFooterText=hf");
  auto stored = [&] { return RunOk("registry HKLM --whole") + RunOk("registry HKCU --whole"); };
  const std::string before = stored();
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {"settings " + printer_ + " save --occasion 1 --set JobOwnerName=other --set HeaderFooterText=new",
       "prnhost settings: the settings were not saved: cannot write HeaderFooterText in the printer data\n"},
      {"set " + printer_ + " --occasion 1 JobOwnerName=other",
       "prnhost set: the settings were not stored: cannot write HeaderFooterText in the printer data\n"},
  };
  for (const Case& c : cases) {
    int status = 0;
    // HeaderFooterText is written between the other values of its store.
    const std::string out = prntest::RunShell("QV_REGISTRY_WRITE_FAULT=HeaderFooterText " + Command(c.arguments) + " 2>&1", &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_EQ(stored(), before) << c.arguments;
  }
  EXPECT_NE(RunOk("settings " + printer_ + " load --occasion 1 --get JobOwnerName").find("JobOwnerName = owner ("),
            std::string::npos);
}

// Four processes that change different features at once, each one of the
// DEVMODE and one of the other stores, held behind a registry write of this
// process until all four wait for their turn: a set that read the settings
// before its turn came would write back the others' old values. Every
// feature ends at its new value.
TEST_F(HostSettingsTest, ConcurrentSetsLoseNoUpdate) {
  const std::vector<std::string> sets = {"Copies=106 SecurePrintUserID=v6", "SpecifyZoomValue=106 SNMPCommunityName=v6",
                                         "CustomPageWidth=2006 DocPropFileName=v6",
                                         "CustomPageLength=2006 SecurePrintPasscode=v6"};
  std::string script = "writers=; ";
  for (size_t i = 0; i < sets.size(); ++i)
    script += Command("set " + printer_ + " " + sets[i]) + " >'" + Root() + "/set" + std::to_string(i) +
              ".out' 2>&1 & writers=\"$writers $!\"; ";
  // Each writer's own status: a set that fails fails the run.
  script += "for writer in $writers; do wait $writer || exit 1; done";
  int status = -1;
  bool queued = false;
  {
    qvplat::RegistryTransaction hold;
    ASSERT_EQ(hold.Status(), ERROR_SUCCESS);
    const long long turns = qvplat::test::RegistryWriterTurns();
    // Started without a fork of this process, whose registry has a write
    // open (the shell and the tool start afresh).
    pid_t shell = 0;
    const char* argv[] = {"sh", "-c", script.c_str(), nullptr};
    ASSERT_EQ(posix_spawn(&shell, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
    // On the real clock: each set takes its place in the writers' queue
    // (its first write), or the shell ends early when one fails.
    pid_t ended = 0;
    for (int i = 0; i < 12000 && !queued && ended == 0; ++i) {
      queued = qvplat::test::RegistryWriterTurns() >= turns + static_cast<long long>(sets.size());
      if (!queued) ended = waitpid(shell, &status, WNOHANG);
      if (!queued && ended == 0) usleep(5000);
    }
    hold.Commit();
    if (ended == 0) waitpid(shell, &status, 0);
  }
  std::string outputs;
  for (size_t i = 0; i < sets.size(); ++i) {
    std::ifstream in(Root() + "/set" + std::to_string(i) + ".out");
    outputs += std::string(std::istreambuf_iterator<char>(in), {});
  }
  EXPECT_TRUE(queued) << "the sets did not all wait for their turn\n" << outputs;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << outputs;
  std::string expected, names;
  for (const std::string& set : sets) {
    std::istringstream words(set);
    for (std::string pair; words >> pair;) {
      expected += pair + "\n";
      names += " " + pair.substr(0, pair.find('='));
    }
  }
  EXPECT_EQ(RunOk("get " + printer_ + names), expected);
}

// A set of six features, kept in the DEVMODE, in printer data and in the
// user driver settings, killed at moments spread over its run, leaves all
// six old values or all six new ones.
TEST_F(HostSettingsTest, KilledSetLeavesAllOldOrAllNewValues) {
  const std::string names =
      " Copies CustomPageWidth SpeedModeSetting PhonebookExpansion SNMPCommunityName FaxKit2";
  const std::string a = "Copies=11 CustomPageWidth=1111 SpeedModeSetting=True PhonebookExpansion=True "
                        "SNMPCommunityName=a FaxKit2=True";
  const std::string b = "Copies=22 CustomPageWidth=2222 SpeedModeSetting=False PhonebookExpansion=False "
                        "SNMPCommunityName=b FaxKit2=False";
  auto lines = [](std::string words) {
    for (char& c : words) c = c == ' ' ? '\n' : c;
    return words + "\n";
  };
  RunOk("set " + printer_ + " " + a);
  const std::string command = "exec " + Command("set " + printer_ + " " + b) + " >/dev/null 2>&1";
  for (int delay = 5; delay <= 125; delay += 6) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    const std::string now = RunOk("get " + printer_ + names);
    EXPECT_TRUE(now == lines(a) || now == lines(b)) << "killed after " << delay << " ms:\n" << now;
    if (now != lines(a)) RunOk("set " + printer_ + " " + a);
  }
}

// A description of a million nested blocks ends at once with the nesting
// error, and the parser's messages give the file and line.
TEST_F(HostSettingsTest, DescribeLimitsNestingAndGivesFileAndLine) {
  const std::string deep = Root() + "/deep.kwl";
  {
    std::ofstream out(deep);
    for (int i = 0; i < 1000000; ++i) out << "*F: x\n{\n";
    for (int i = 0; i < 1000000; ++i) out << "}\n";
  }
  const std::string shut = Root() + "/shut.kwl";
  std::ofstream(shut) << "*F: x\n{\n*A: \"two\nlines\"\n}\n}\n";
  struct Case {
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {deep, "prnhost describe: " + deep + ":130: blocks are nested more than 64 levels deep\n"},
      {shut, "prnhost describe: " + shut + ":6: too many close braces\n"},
  };
  for (const Case& c : cases) {
    int status = 0;
    EXPECT_EQ(Run("describe --file '" + c.file + "'", &status), c.message);
    EXPECT_EQ(status, 1);
  }
}

TEST_F(HostSettingsTest, UnusableRegistryOrSystemRootIsAnError) {
  int status = 0;
  const std::string file = Root() + "/a-file";
  std::ofstream(file) << "x";
  struct Case {
    std::string environment;
    std::string message;
  };
  const Case cases[] = {
      {"QV_SYSTEM_ROOT=", "prnhost printers: the system root: QV_SYSTEM_ROOT is empty\n"},
      {"QV_SYSTEM_ROOT=relative/root", "prnhost printers: the system root relative/root: not an absolute path\n"},
      {"QV_SYSTEM_ROOT='" + file + "'", "prnhost printers: the system root " + file + ": not a folder\n"},
      {"QV_SYSTEM_ROOT='" + file + "/below'", "prnhost printers: the system root " + file + "/below: "},
  };
  for (const Case& c : cases) {
    const std::string out = Run("--help >/dev/null; " + c.environment + " '" + tool_ + "' printers", &status);
    EXPECT_EQ(status, 1) << c.environment << "\n" << out;
    EXPECT_EQ(out.rfind(c.message, 0), 0u) << c.environment << "\n" << out;
  }

  // A damaged database is told as such, not as "No printers".
  const std::string damaged = Root() + "/damaged";
  std::filesystem::create_directories(damaged);
  std::ofstream(damaged + "/registry.db") << std::string(8192, 'Z');
  std::string out = Run("--help >/dev/null; QV_SYSTEM_ROOT='" + damaged + "' '" + tool_ + "' printers", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_EQ(out, "prnhost printers: the registry cannot be read: the registry database " + damaged + "/registry.db is damaged\n");

  if (geteuid() != 0) GTEST_SKIP() << "ownership and read-only cases need root";
  // A root owned by someone else.
  ASSERT_EQ(chown(Root().c_str(), 65534, 65534), 0);
  out = Run("printers", &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_EQ(out, "prnhost printers: the system root " + Root() + ": owned by another user\n");

  // That user, with a database that only root may write: nothing is said
  // to be applied, the old value stays.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(Root()))
    ASSERT_EQ(lchown(entry.path().c_str(), 65534, 65534), 0);
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string path = Root() + "/registry.db" + suffix;
    if (chown(path.c_str(), 0, 0) == 0) chmod(path.c_str(), 0444);
  }
  const std::string asNobody = "--help >/dev/null; setpriv --reuid=65534 --regid=65534 --clear-groups env ";
  if (Run(asNobody + "'" + tool_ + "' --help", &status); status != 0)
    GTEST_SKIP() << "the tool cannot be run as another user here";
  out = Run(asNobody + Command("set " + printer_ + " Copies=9"), &status);
  EXPECT_EQ(status, 1) << out;
  EXPECT_EQ(out, "prnhost set: the settings cannot be changed: the registry database " + Root() +
                     "/registry.db is read-only\n");
  EXPECT_EQ(Run(asNobody + Command("get " + printer_ + " Copies"), &status), "Copies=1\n");
}

}  // namespace
