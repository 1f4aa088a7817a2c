// The registry shared by several processes: forked children write into the
// database of the test's system root while the parent watches, kills them or
// waits for them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/registry/registry_dump.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

using RegistryProcessTest = prntest::PlatformTest;

// Runs `body` in a forked child, which leaves with its result as exit code.
template <class F>
pid_t Spawn(F body) {
  pid_t pid = fork();
  if (pid == 0) {
    int code = 99;
    try {
      code = body();
    } catch (...) {
    }
    _exit(code);
  }
  return pid;
}

// The exit code, or 128 + the signal that ended the process.
int Wait(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

LONG SetBytes(HKEY key, const std::u16string& name, const std::string& bytes) {
  return RegSetValueExW(key, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(bytes.data()),
                        static_cast<DWORD>(bytes.size()));
}

LONG SetDword(HKEY key, const std::u16string& name, DWORD value) {
  return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

std::string GetBytes(HKEY key, const std::u16string& name) {
  DWORD size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return "<missing>";
  std::string data(size, '\0');
  if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(data.data()), &size) !=
      ERROR_SUCCESS)
    return "<unreadable>";
  data.resize(size);
  return data;
}

// A DWORD value, or 0xFFFFFFFF when it cannot be read whole.
DWORD GetDword(HKEY key, const std::u16string& name) {
  DWORD value = 0, size = sizeof(value);
  if (RegQueryValueExW(key, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
          ERROR_SUCCESS ||
      size != sizeof(value))
    return 0xFFFFFFFFu;
  return value;
}

// Value `index` at generation `gen`: the two numbers, then one repeated byte;
// the length varies with both, so a torn or truncated write shows.
std::string Payload(DWORD gen, DWORD index) {
  size_t size = 8 + 16384 + (gen * 7919u + index * 104729u) % 49152u;
  std::string data(size, static_cast<char>((gen * 31u + index * 7u) & 0xFF));
  std::memcpy(&data[0], &gen, 4);
  std::memcpy(&data[4], &index, 4);
  return data;
}

// The generation of a whole payload of `index`; false for anything else.
bool WholePayload(const std::string& data, DWORD index, DWORD* gen) {
  if (data.size() < 8) return false;
  DWORD g = 0, i = 0;
  std::memcpy(&g, data.data(), 4);
  std::memcpy(&i, data.data() + 4, 4);
  if (i != index || data != Payload(g, index)) return false;
  *gen = g;
  return true;
}

std::u16string Numbered(const std::u16string& stem, int n) {
  std::u16string name = stem;
  for (char c : std::to_string(n)) name.push_back(static_cast<char16_t>(c));
  return name;
}

TEST_F(RegistryProcessTest, AKilledWriterLeavesEveryValueWholeAndLosesNoCommit) {
  constexpr DWORD kValues = 6;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Crash", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  for (DWORD i = 0; i < kValues; ++i) ASSERT_EQ(SetBytes(key, Numbered(u"v", i), Payload(0, i)), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"pairA", 0), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"pairB", 0), ERROR_SUCCESS);

  std::mt19937 random(20240611);
  for (DWORD round = 1; round <= 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int reports[2];
    ASSERT_EQ(pipe(reports), 0);
    // The child rewrites every value over and over (each write one call),
    // then the pair in one transaction, and reports each success.
    const DWORD first = round * 1000000;
    pid_t child = Spawn([&] {
      close(reports[0]);
      for (DWORD gen = first;; ++gen) {
        for (DWORD i = 0; i <= kValues; ++i) {
          if (i < kValues) {
            if (SetBytes(key, Numbered(u"v", i), Payload(gen, i)) != ERROR_SUCCESS) return 1;
          } else {
            qvplat::RegistryTransaction tx;
            if (SetDword(key, u"pairA", gen) != ERROR_SUCCESS || SetDword(key, u"pairB", gen) != ERROR_SUCCESS)
              return 2;
            if (tx.Commit() != ERROR_SUCCESS) return 3;
          }
          DWORD report[2] = {i, gen};
          if (write(reports[1], report, sizeof(report)) != sizeof(report)) return 4;
        }
      }
    });
    ASSERT_GT(child, 0);
    close(reports[1]);

    std::vector<DWORD> confirmed(kValues + 1, 0);
    auto readReport = [&] {
      DWORD report[2];
      if (read(reports[0], report, sizeof(report)) != sizeof(report)) return false;
      if (report[0] <= kValues) confirmed[report[0]] = report[1];
      return true;
    };
    // Let it get going, then kill it at some moment of its loop.
    for (int n = 0; n < 2 * static_cast<int>(kValues + 1); ++n) ASSERT_TRUE(readReport());
    usleep(random() % 15000);
    kill(child, SIGKILL);
    EXPECT_EQ(Wait(child), 128 + SIGKILL);
    while (readReport()) {
    }
    close(reports[0]);

    for (DWORD i = 0; i < kValues; ++i) {
      DWORD gen = 0;
      ASSERT_TRUE(WholePayload(GetBytes(key, Numbered(u"v", i)), i, &gen)) << "value " << i << " is torn";
      EXPECT_GE(gen, confirmed[i]) << "value " << i << " lost a committed write";
    }
    DWORD a = GetDword(key, u"pairA"), b = GetDword(key, u"pairB");
    EXPECT_EQ(a, b) << "the pair was written in one transaction";
    EXPECT_GE(a, confirmed[kValues]);
  }
  RegCloseKey(key);
}

TEST_F(RegistryProcessTest, ConcurrentWritersLoseNothing) {
  constexpr int kChildren = 4;
  constexpr DWORD kRounds = 30;
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Counters", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(SetDword(key, u"shared", 0), ERROR_SUCCESS);

  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> children;
  for (int c = 0; c < kChildren; ++c) {
    children.push_back(Spawn([&, c] {
      close(start[1]);
      char byte;
      if (read(start[0], &byte, 1) != 0) return 10;  // everyone starts when the pipe closes
      const std::u16string own = Numbered(u"counter", c), plain = Numbered(u"plain", c);
      for (DWORD round = 0; round < kRounds; ++round) {
        {
          // Read-modify-write of the shared counter and one's own, together.
          qvplat::RegistryTransaction tx;
          if (tx.Status() != ERROR_SUCCESS) return 1;
          DWORD shared = GetDword(key, u"shared");
          DWORD mine = round ? GetDword(key, own) : 0;
          if (SetDword(key, u"shared", shared + 1) != ERROR_SUCCESS || SetDword(key, own, mine + 1) != ERROR_SUCCESS)
            return 2;
          if (tx.Commit() != ERROR_SUCCESS) return 3;
        }
        // Single writes and the same key made by everyone at once.
        if (SetDword(key, plain, round + 1) != ERROR_SUCCESS) return 4;
        HKEY sub = nullptr;
        if (RegCreateKeyExW(key, u"Common\\Leaf", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub, nullptr) !=
            ERROR_SUCCESS)
          return 5;
        RegCloseKey(sub);
      }
      return 0;
    }));
    ASSERT_GT(children.back(), 0);
  }
  close(start[0]);
  close(start[1]);
  for (pid_t child : children) EXPECT_EQ(Wait(child), 0);

  EXPECT_EQ(GetDword(key, u"shared"), kChildren * kRounds);
  for (int c = 0; c < kChildren; ++c) {
    EXPECT_EQ(GetDword(key, Numbered(u"counter", c)), kRounds) << c;
    EXPECT_EQ(GetDword(key, Numbered(u"plain", c)), kRounds) << c;
  }
  HKEY common = nullptr;
  ASSERT_EQ(RegOpenKeyExW(key, u"Common", 0, KEY_READ, &common), ERROR_SUCCESS);
  DWORD subKeys = 0;
  ASSERT_EQ(RegQueryInfoKeyW(common, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subKeys, 1u);
  RegCloseKey(common);
  RegCloseKey(key);
}

// Writers that wait for a transaction of another process get their turns in
// the order they came, and one killed while it waits holds up nobody.
TEST_F(RegistryProcessTest, WaitingWritersAreServedInTheOrderTheyCame) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Turns", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(SetBytes(key, u"order", ""), ERROR_SUCCESS);
  // Each writer appends its mark to "order" in one transaction; the first
  // holds its transaction until told to end it.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  auto append = [&](char mark, bool hold) {
    qvplat::RegistryTransaction tx;
    if (tx.Status() != ERROR_SUCCESS) return 1;
    if (SetBytes(key, u"order", GetBytes(key, u"order") + mark) != ERROR_SUCCESS) return 2;
    char byte = 0;
    if (hold && (write(ready[1], "r", 1) != 1 || read(go[0], &byte, 1) != 1)) return 3;
    return tx.Commit() == ERROR_SUCCESS ? 0 : 4;
  };
  const pid_t holder = Spawn([&] { return append('H', true); });
  ASSERT_GT(holder, 0);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);

  std::vector<pid_t> waiters;
  for (char mark : std::string("12345")) {
    const long long turns = qvplat::test::RegistryWriterTurns();
    waiters.push_back(Spawn([&, mark] { return append(mark, false); }));
    ASSERT_GT(waiters.back(), 0);
    // On the real clock: the child takes its place in the queue.
    for (int i = 0; i < 2000 && qvplat::test::RegistryWriterTurns() == turns; ++i) usleep(5000);
    ASSERT_GT(qvplat::test::RegistryWriterTurns(), turns) << "writer " << mark << " did not queue";
  }
  kill(waiters[2], SIGKILL);
  EXPECT_EQ(Wait(waiters[2]), 128 + SIGKILL);
  ASSERT_EQ(write(go[1], "g", 1), 1);
  EXPECT_EQ(Wait(holder), 0);
  for (size_t i : {0, 1, 3, 4}) EXPECT_EQ(Wait(waiters[i]), 0) << i;
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
  EXPECT_EQ(GetBytes(key, u"order"), "H1245");
  RegCloseKey(key);
}

// Another process that runs its steps on request, one at a time, while this
// one keeps its own connection (and what it has learnt of the keys) open.
class Peer {
 public:
  explicit Peer(std::vector<std::function<LONG()>> steps) {
    int ask[2], answer[2];
    if (pipe(ask) != 0 || pipe(answer) != 0) return;
    pid_ = Spawn([&] {
      close(ask[1]);
      close(answer[0]);
      unsigned char step = 0;
      while (read(ask[0], &step, 1) == 1) {
        LONG rc = step < steps.size() ? steps[step]() : -1;
        if (write(answer[1], &rc, sizeof(rc)) != sizeof(rc)) return 1;
      }
      return 0;
    });
    close(ask[0]);
    close(answer[1]);
    ask_ = ask[1];
    answer_ = answer[0];
  }
  ~Peer() { Stop(); }
  bool Started() const { return pid_ > 0; }
  LONG Run(unsigned char step) {
    LONG rc = -2;
    if (write(ask_, &step, 1) != 1 || read(answer_, &rc, sizeof(rc)) != sizeof(rc)) return -3;
    return rc;
  }
  int Stop() {
    if (pid_ <= 0) return -1;
    close(ask_);
    close(answer_);
    int code = Wait(pid_);
    pid_ = 0;
    return code;
  }

 private:
  pid_t pid_ = 0;
  int ask_ = -1, answer_ = -1;
};

LONG CreateWithValue(const char16_t* path, DWORD value) {
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return rc;
  rc = SetDword(key, u"v", value);
  RegCloseKey(key);
  return rc;
}

LONG OpenAndClose(HKEY base, const char16_t* path) {
  HKEY key = nullptr;
  LONG rc = RegOpenKeyExW(base, path, 0, KEY_READ, &key);
  if (rc == ERROR_SUCCESS) RegCloseKey(key);
  return rc;
}

DWORD GetValueAt(const char16_t* path) {
  DWORD value = 0, size = sizeof(value);
  LONG rc = RegGetValueW(HKEY_LOCAL_MACHINE, path, u"v", RRF_RT_REG_DWORD, nullptr, &value, &size);
  return rc == ERROR_SUCCESS ? value : 0xFFFF0000u | static_cast<DWORD>(rc);
}

// Keys this process has opened, and so knows the way to, are deleted, made
// again and made new by another process: every open, read and handle here
// follows at once.
TEST_F(RegistryProcessTest, KeysKnownHereFollowAnotherProcessAtOnce) {
  const char16_t* kLeaf = u"SOFTWARE\\Peer\\A\\B";
  ASSERT_EQ(CreateWithValue(kLeaf, 1), ERROR_SUCCESS);
  Peer peer({
      [] { return RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Peer\\A"); },
      [&] { return CreateWithValue(kLeaf, 2); },
      [] { return CreateWithValue(u"SOFTWARE\\Peer\\New", 3); },
      [] { return SHDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Peer"); },
      [&] { return CreateWithValue(kLeaf, 7); },
      [&] {
        HKEY key = nullptr;
        LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kLeaf, 0, KEY_ALL_ACCESS, &key);
        if (rc != ERROR_SUCCESS) return rc;
        rc = RegDeleteValueW(key, u"v");
        RegCloseKey(key);
        return rc;
      },
  });
  ASSERT_TRUE(peer.Started());

  // Learn the way, twice, and keep handles.
  HKEY leaf = nullptr, a = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kLeaf, 0, KEY_READ, &leaf), ERROR_SUCCESS);
  ASSERT_EQ(OpenAndClose(HKEY_LOCAL_MACHINE, u"software\\peer\\a\\b"), ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Peer\\A", 0, KEY_READ, &a), ERROR_SUCCESS);
  ASSERT_EQ(OpenAndClose(a, u"B"), ERROR_SUCCESS);
  EXPECT_EQ(GetValueAt(kLeaf), 1u);
  EXPECT_EQ(OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Peer\\New"), ERROR_FILE_NOT_FOUND);

  // Deleted there: gone here, and the handles tell their keys are gone.
  ASSERT_EQ(peer.Run(0), ERROR_SUCCESS);
  EXPECT_EQ(OpenAndClose(HKEY_LOCAL_MACHINE, kLeaf), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(OpenAndClose(a, u"B"), ERROR_KEY_DELETED);
  EXPECT_EQ(GetDword(leaf, u"v"), 0xFFFFFFFFu);
  EXPECT_EQ(RegQueryValueExW(leaf, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(GetValueAt(kLeaf), 0xFFFF0000u | ERROR_FILE_NOT_FOUND);

  // Made again there under the same names: the new key here, the old handles
  // still of the deleted one.
  ASSERT_EQ(peer.Run(1), ERROR_SUCCESS);
  HKEY again = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kLeaf, 0, KEY_READ, &again), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(again, u"v"), 2u);
  EXPECT_EQ(GetValueAt(kLeaf), 2u);
  EXPECT_EQ(RegQueryValueExW(leaf, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  EXPECT_EQ(OpenAndClose(a, u"B"), ERROR_KEY_DELETED);

  // Values read here, written and deleted there.
  EXPECT_EQ(GetDword(again, u"v"), 2u);
  ASSERT_EQ(peer.Run(4), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(again, u"v"), 7u);
  EXPECT_EQ(GetValueAt(kLeaf), 7u);
  ASSERT_EQ(peer.Run(5), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(again, u"v"), 0xFFFFFFFFu);
  EXPECT_EQ(GetValueAt(kLeaf), 0xFFFF0000u | ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(peer.Run(4), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(again, u"v"), 7u);

  // A key that was missing here is found once it is made there.
  ASSERT_EQ(peer.Run(2), ERROR_SUCCESS);
  EXPECT_EQ(OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Peer\\New"), ERROR_SUCCESS);

  // The whole tree deleted there: creating here makes it anew.
  ASSERT_EQ(peer.Run(3), ERROR_SUCCESS);
  EXPECT_EQ(OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Peer"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExW(again, u"v", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
  HKEY made = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kLeaf, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &made, &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  EXPECT_EQ(GetDword(made, u"v"), 0xFFFFFFFFu);

  RegCloseKey(made);
  RegCloseKey(again);
  RegCloseKey(a);
  RegCloseKey(leaf);
  EXPECT_EQ(peer.Stop(), 0);
}

// The current user's hive deleted and made again by another process (as a
// fresh profile would be): HKEY_CURRENT_USER here finds the new one.
TEST_F(RegistryProcessTest, TheCurrentUsersKeysFollowAnotherProcess) {
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"here", 1), ERROR_SUCCESS);
  Peer peer({
      [] { return RegDeleteTreeW(HKEY_CURRENT_USER, nullptr); },
      [] {
        HKEY key = nullptr;
        LONG rc = RegCreateKeyExW(HKEY_CURRENT_USER, u"Printers\\Fresh", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr);
        if (rc == ERROR_SUCCESS) RegCloseKey(key);
        return rc;
      },
  });
  ASSERT_TRUE(peer.Started());
  EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"here"), 1u);
  ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"gone soon", 1), ERROR_SUCCESS);
  EXPECT_EQ(OpenAndClose(HKEY_CURRENT_USER, u"Printers\\Fresh"), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(peer.Run(0), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"here"), 0xFFFFFFFFu);
  ASSERT_EQ(peer.Run(1), ERROR_SUCCESS);
  EXPECT_EQ(OpenAndClose(HKEY_CURRENT_USER, u"Printers\\Fresh"), ERROR_SUCCESS);
  EXPECT_EQ(peer.Stop(), 0);
}

// Inside a transaction this process's own changes count, and a rolled-back
// deletion leaves the key where it was.
TEST_F(RegistryProcessTest, KeysKnownHereFollowThisProcesssTransactions) {
  ASSERT_EQ(CreateWithValue(u"SOFTWARE\\Own\\Leaf", 5), ERROR_SUCCESS);
  ASSERT_EQ(OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Own\\Leaf"), ERROR_SUCCESS);
  {
    qvplat::RegistryTransaction tx;
    ASSERT_EQ(tx.Status(), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Own\\Leaf"), ERROR_SUCCESS);
    EXPECT_EQ(OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Own\\Leaf"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(GetValueAt(u"SOFTWARE\\Own\\Leaf"), 0xFFFF0000u | ERROR_FILE_NOT_FOUND);
  }  // rolled back
  EXPECT_EQ(GetValueAt(u"SOFTWARE\\Own\\Leaf"), 5u);
  {
    qvplat::RegistryTransaction tx;
    ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Own\\Leaf"), ERROR_SUCCESS);
    ASSERT_EQ(tx.Commit(), ERROR_SUCCESS);
  }
  EXPECT_EQ(OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Own\\Leaf"), ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(CreateWithValue(u"SOFTWARE\\Own\\Leaf", 6), ERROR_SUCCESS);
  EXPECT_EQ(GetValueAt(u"SOFTWARE\\Own\\Leaf"), 6u);
}

// This process's own value writes keep what it learnt of the other keys and
// values: what it wrote reads anew, and so does whatever another process
// committed before or between those writes.
TEST_F(RegistryProcessTest, WhatIsKnownHereFollowsThisProcesssOwnValueWrites) {
  ASSERT_EQ(CreateWithValue(u"SOFTWARE\\Own\\A", 1), ERROR_SUCCESS);
  ASSERT_EQ(CreateWithValue(u"SOFTWARE\\Own\\B", 2), ERROR_SUCCESS);
  Peer peer({
      [] { return CreateWithValue(u"SOFTWARE\\Own\\B", 20); },
      [] { return CreateWithValue(u"SOFTWARE\\Own\\New", 30); },
  });
  ASSERT_TRUE(peer.Started());
  HKEY a = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Own\\A", 0, KEY_ALL_ACCESS, &a), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(a, u"v"), 1u);
  EXPECT_EQ(GetDword(a, u"w"), 0xFFFFFFFFu);
  EXPECT_EQ(GetValueAt(u"SOFTWARE\\Own\\B"), 2u);
  EXPECT_EQ(OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Own\\New"), ERROR_FILE_NOT_FOUND);

  // Written here, one name in another case: those values anew, the rest as before.
  ASSERT_EQ(SetDword(a, u"V", 3), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(a, u"w", 4), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(a, u"v"), 3u);
  EXPECT_EQ(GetDword(a, u"w"), 4u);
  EXPECT_EQ(GetValueAt(u"SOFTWARE\\Own\\A"), 3u);
  EXPECT_EQ(GetValueAt(u"SOFTWARE\\Own\\B"), 2u);
  ASSERT_EQ(RegDeleteValueW(a, u"W"), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(a, u"w"), 0xFFFFFFFFu);

  // Another process's commit between what was learnt here and a write here.
  ASSERT_EQ(peer.Run(0), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(a, u"v", 5), ERROR_SUCCESS);
  EXPECT_EQ(GetValueAt(u"SOFTWARE\\Own\\B"), 20u);
  ASSERT_EQ(peer.Run(1), ERROR_SUCCESS);
  ASSERT_EQ(SetDword(a, u"v", 6), ERROR_SUCCESS);
  EXPECT_EQ(OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Own\\New"), ERROR_SUCCESS);
  EXPECT_EQ(GetDword(a, u"v"), 6u);

  // A transaction that writes a value and makes a key, and one rolled back.
  EXPECT_EQ(OpenAndClose(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Own\\Later"), ERROR_FILE_NOT_FOUND);
  {
    qvplat::RegistryTransaction tx;
    ASSERT_EQ(SetDword(a, u"v", 7), ERROR_SUCCESS);
    ASSERT_EQ(CreateWithValue(u"SOFTWARE\\Own\\Later", 8), ERROR_SUCCESS);
    ASSERT_EQ(tx.Commit(), ERROR_SUCCESS);
  }
  EXPECT_EQ(GetValueAt(u"SOFTWARE\\Own\\Later"), 8u);
  EXPECT_EQ(GetDword(a, u"v"), 7u);
  {
    qvplat::RegistryTransaction tx;
    ASSERT_EQ(SetDword(a, u"v", 9), ERROR_SUCCESS);
  }
  EXPECT_EQ(GetDword(a, u"v"), 7u);
  RegCloseKey(a);
  EXPECT_EQ(peer.Stop(), 0);
}

}  // namespace
