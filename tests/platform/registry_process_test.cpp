// The registry shared by several processes: forked children write into the
// database of the test's system root while the parent watches, kills them or
// waits for them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/registry_dump.h"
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

}  // namespace
