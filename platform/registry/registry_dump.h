// Internal services of the registry for the rest of the platform and the host
// tool: keys by full path, a text dump of a key tree, and a transaction that
// groups several registry calls into one atomic write. Plug-in code never
// includes this header.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/winreg.h"

namespace qvplat {

// Splits "HKLM\SOFTWARE\..." into its predefined root and the rest. The root
// may be spelt short (HKLM, HKCU, HKCR, HKU) or long (HKEY_LOCAL_MACHINE,
// ...), in any case; only "\" separates, as "/" may be part of a key name.
// False for an unknown root.
bool SplitRegistryPath(std::u16string_view path, HKEY* root, std::u16string* subKey);

// Opens (or, with `create`, creates) a key by its full path text. Returns the
// Reg* error code; *result is NULL on failure.
LONG OpenRegistryPath(std::u16string_view path, REGSAM access, HKEY* result, bool create = false);

// Appends the tree of `key` to `out` as UTF-8 text: for each key (the key
// itself first, then its sub-keys depth first, in enumeration order) a line
// "[<path>]" with `path` as the name of `key`, then one line per value:
//   "<name>" = <type> <readable data>       (the default value is written @)
// Strings are quoted with C-style escapes and flagged when their stored form
// lacks the terminator or has an odd byte; numbers are written in hex and
// decimal; other data as DescribeBinary writes it, with `shownBytes`.
// Returns ERROR_SUCCESS or the first error.
LONG DumpRegistryTree(HKEY key, std::u16string_view path, std::string& out, size_t shownBytes = 0);
// The same for a key named by its full path.
LONG DumpRegistryPath(std::u16string_view path, std::string& out, size_t shownBytes = 0);

// Binary data as a person reads it: "(N bytes)" and the bytes in hex, 32 a
// line. With `shownBytes` other than 0, longer data shows only its first
// `shownBytes` bytes, followed by "...", so that a listing of values stays
// readable (the feature-data caches run to tens of kilobytes).
std::string DescribeBinary(const BYTE* data, size_t size, size_t shownBytes = 0);
// The bytes a listing shows of a long binary value: one line's worth.
inline constexpr size_t kListedBinaryBytes = 32;

// One write transaction over several registry calls of this thread: the
// calls made while it is alive see each other's changes and become visible
// to other processes and threads together at Commit, or not at all when it
// is destroyed without a successful Commit (or the process dies). It waits
// for the writers of other processes and blocks the registry calls of the
// process's other threads until it ends. Transactions nest; an inner one
// commits into the outer one. Do not fork while one is open.
class RegistryTransaction {
 public:
  RegistryTransaction();
  ~RegistryTransaction();
  RegistryTransaction(const RegistryTransaction&) = delete;
  RegistryTransaction& operator=(const RegistryTransaction&) = delete;

  // ERROR_SUCCESS when the transaction began; the registry's error otherwise
  // (then Commit returns it too and nothing is written).
  LONG Status() const { return status_; }
  LONG Commit();

 private:
  LONG status_;
  bool active_ = false;
  int level_ = 0;
  unsigned long long connection_ = 0;
};

// Whether the calling thread holds the registry's lock of this process (it
// is inside a registry call or a RegistryTransaction), so that the registry
// calls of the other threads wait for it. A thread that holds it must not
// wait for another thread that may be waiting for the registry.
bool RegistryHeldByThisThread();

// Holds the registry's lock of this process for a scope, without a
// transaction: the registry calls of the process's other threads wait until
// it ends (so several reads see no write of this process between them),
// this thread's run as usual. The holder must not wait for another thread.
class RegistryHold {
 public:
  RegistryHold();
  ~RegistryHold();
  RegistryHold(const RegistryHold&) = delete;
  RegistryHold& operator=(const RegistryHold&) = delete;
};

// Host path of the registry database of the current system root.
std::string RegistryDatabasePath();

// The state of the registry as a cache of records made from many registry
// reads sees it: the database and the generation of its last commit. Two
// equal states mean that no commit of any process came between. `Settled`
// is true only when the last commit counted is complete, so that reads made
// next see exactly that state, until the state changes.
struct RegistryState {
  unsigned long long connection = 0;
  long long generation = -1;  // -1: nothing may be kept
  bool Keepable() const { return generation >= 0; }
  bool operator==(const RegistryState& other) const {
    return connection == other.connection && generation == other.generation;
  }
};
// The current state; not keepable inside a transaction of this process, on
// a read-only root or when the registry cannot be opened.
RegistryState CurrentRegistryState();
// The current state when no commit is under way (else not keepable). A
// cache takes it before its reads and keeps what it read only when
// CurrentRegistryState() still gives the same afterwards.
RegistryState SettledRegistryState();

namespace test {
// Makes every write of a value named `valueName` (RegSetValueExW, names
// compared as the registry compares them) fail with `error`, writing
// nothing; an empty name removes the fault. The default, which
// ResetPlatform restores, comes from QV_REGISTRY_WRITE_FAULT=NAME (with
// ERROR_REGISTRY_IO_FAILED); without it no write fails.
void SetRegistryWriteFault(const std::u16string& valueName, LONG error = ERROR_REGISTRY_IO_FAILED);
// How many turns the writers' queue of the current root's database has
// handed out (0 before the first write): a writer has taken its place in
// the queue once the count has grown.
long long RegistryWriterTurns();
}  // namespace test

// Case folding of key and value names: every UTF-16 unit mapped to its simple
// upper-case form, as the registry compares names.
std::u16string FoldRegistryName(std::u16string_view name);
// The same folding in place, unit by unit (a fold never changes the length).
void FoldRegistryUnits(char16_t* units, size_t count);

}  // namespace qvplat
