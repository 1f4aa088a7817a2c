// The registry on an embedded SQLite database, one file per system root
// (<root>/registry.db), shared by every process that works on that root.
//
// Keys are rows of `keys` (id, parent id, folded name, name as written, class,
// volatile flag, last write time); values are rows of `vals` (key id, folded
// name, name as written, type, the exact bytes written). Names are stored as
// UTF-16 blobs, so that any name survives unchanged; the folded form (see
// registry_casefold.cpp) carries the unique indexes that make lookups
// case-insensitive. Ordering by id gives creation order. A handle holds the
// key's id and a random serial drawn when the key was made (an id may come
// back after a rolled-back transaction, the pair does not), so a handle of a
// deleted key can tell that its key is gone.
//
// The database runs in WAL mode with a busy timeout. Every write is one
// transaction (BEGIN IMMEDIATE, so writers queue instead of failing), every
// multi-statement read one read transaction; a process killed in the middle
// of a write leaves the last committed state. Writers of all processes take
// their turns in the order they came, through a queue of file locks beside
// the database (see EnterWriterQueue). Within a process one
// connection serves every thread under a recursive lock; the connection is
// opened lazily, reopened when the system root changes, closed before a fork
// and never used by a child, which opens its own.
#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal.h"
#include "platform/registry/registry_dump.h"
#include "platform/winfile.h"  // ExpandEnvironmentStringsW for RegGetValueW
#include "platform/winreg.h"

namespace qvplat {
namespace {

using Id = sqlite3_int64;

constexpr Id kMachineId = 1;  // HKEY_LOCAL_MACHINE
constexpr Id kUsersId = 2;    // HKEY_USERS; its children are the users' hives
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 30000;
constexpr size_t kMaxKeyNameChars = 255;
constexpr size_t kMaxValueNameChars = 16383;

// Generic and maximum rights that a key open may ask for.
constexpr REGSAM kGenericRead = 0x80000000u;
constexpr REGSAM kGenericWrite = 0x40000000u;
constexpr REGSAM kGenericExecute = 0x20000000u;
constexpr REGSAM kGenericAll = 0x10000000u;
constexpr REGSAM kMaximumAllowed = 0x02000000u;

// Failures travel as exceptions inside this file and leave every public
// function as its return code.
struct RegError {
  LONG code;
};
[[noreturn]] void Fail(LONG code) { throw RegError{code}; }

LONG FromSqlite(int rc) {
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return ERROR_BUSY;
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
      return ERROR_NOT_ENOUGH_MEMORY;
    case SQLITE_FULL:
      return ERROR_DISK_FULL;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_SCHEMA:
    case SQLITE_FORMAT:
      return ERROR_BADDB;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return ERROR_ACCESS_DENIED;
    default:
      return ERROR_REGISTRY_IO_FAILED;
  }
}

void Check(int rc) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE) Fail(FromSqlite(rc));
}

// A recursive lock that the child of a fork can set up afresh.
class RegLock {
 public:
  RegLock() { Init(); }
  void Init() {
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&mutex_, &attr);
    pthread_mutexattr_destroy(&attr);
    held_ = 0;
    owner_.store(pthread_t{}, std::memory_order_relaxed);
  }
  void lock() {
    pthread_mutex_lock(&mutex_);
    if (held_++ == 0) owner_.store(pthread_self(), std::memory_order_relaxed);
  }
  void unlock() {
    if (--held_ == 0) owner_.store(pthread_t{}, std::memory_order_relaxed);
    pthread_mutex_unlock(&mutex_);
  }
  // Read by any thread: only the holder itself can see its own id there.
  bool HeldByThisThread() const {
    const pthread_t owner = owner_.load(std::memory_order_relaxed);
    return owner != pthread_t{} && pthread_equal(owner, pthread_self());
  }

 private:
  pthread_mutex_t mutex_;
  int held_ = 0;  // the holder's depth, changed under the lock
  std::atomic<pthread_t> owner_{};
};

// A relative key path: its components as written, each followed by one
// backslash, and `key`: room for the id of the key the path starts from, then
// the components folded. `key` names the path in the cache of paths.
constexpr size_t kIdUnits = sizeof(Id) / sizeof(char16_t);

struct KeyPath {
  std::u16string name;
  std::u16string key;
  // One component that may hold backslashes of its own (a user's hive is
  // named as the user is); such a path is never kept, since its key could
  // name a path of several components.
  bool whole = false;
  bool empty() const { return name.empty(); }
  bool Keepable() const { return !whole || name.find(u'\\') + 1 == name.size(); }
};

// A key found by its path, as of one state of the database.
struct CachedKey {
  Id id;
  Id serial;
  Id baseSerial;  // serial of the key the path starts from (0 for a predefined key)
};

// A value as of one state of the database, or the fact that there is none.
struct CachedValue {
  bool present;
  DWORD type;
  std::string data;
};

constexpr size_t kMaxCachedEntries = 4096;
// A value is kept up to a printer's devmode and more (a run of the device
// configuration reads two of them per record); all kept values together
// stay within kMaxCachedBytes, so memory stays bounded whatever is read.
constexpr size_t kMaxCachedValueBytes = 16 * 1024;
constexpr size_t kMaxCachedBytes = 1024 * 1024;
constexpr size_t kGenerationBytes = sizeof(long long);
static_assert(std::atomic_ref<long long>::is_always_lock_free, "the shared generation needs a lock-free word");

struct Store {
  RegLock lock;
  sqlite3* db = nullptr;
  pid_t pid = 0;                 // process that opened `db`
  std::string path;              // database file of `db`
  unsigned long long rootSerial = 0;  // SystemRootSerial() that `path` was found for
  int depth = 0;                 // open transactions and savepoints
  unsigned long long connection = 0;  // changes whenever `db` is replaced
  std::map<const char*, sqlite3_stmt*> statements;
  std::vector<sqlite3*> inherited;    // connections of a parent process, never touched
  int queueFd = -1;                   // the writers' queue of `db` (-1: none)
  off_t queueSlot = -1;               // the slot this process holds in it (-1: none)
  // What this process has learnt of the database, as of the commit whose
  // generation is `tag`: paths walked (keyed by the start key's id and the
  // folded path), keys seen alive (id to serial) and small values (keyed by
  // the key's id and the folded name). Every commit stores a new generation
  // in the database and, before it commits, in `generation`, a word mapped
  // from a file beside the database and shared by every process of the
  // root. A call uses what is learnt only while that word still holds `tag`.
  long long* generation = nullptr;  // null: nothing is kept
  bool changes = false;             // the database has its table of changes
  long long tag = -1;
  std::unordered_map<std::u16string, CachedKey> paths;
  std::unordered_map<Id, Id> alive;
  std::unordered_map<std::u16string, CachedValue> values;
  size_t valueBytes = 0;  // data held in `values`
  // Buffers that each call fills again, so that a call that finds what it
  // needs kept allocates nothing here.
  KeyPath walk;            // the path the call was given
  KeyPath rootWalk;        // the path of HKEY_CURRENT_USER or HKEY_CLASSES_ROOT
  std::u16string valueKey; // a value's name in the cache
  // The outermost write of this process: whether everything it did was
  // setting or deleting values (no key made, deleted or renamed), and
  // those values' names in the cache. Such a write leaves the rest of what
  // is kept true, so its commit keeps it when nobody committed since.
  bool valuesOnly = false;
  std::vector<std::u16string> writtenValues;
};

Store& TheStore() {
  // Never destroyed: fork handlers and late registry calls may still use it.
  static Store* store = new Store;
  return *store;
}

void ForgetCaches(Store& s) {
  s.paths.clear();
  s.alive.clear();
  s.values.clear();
  s.valueBytes = 0;
  s.tag = -1;
}

void UnmapGeneration(Store& s) {
  if (s.generation) munmap(s.generation, kGenerationBytes);
  s.generation = nullptr;
}

// --- The writers' queue -------------------------------------------------------
//
// SQLite serves the writers that wait for its write lock in no order: each
// sleeps and tries again, and whoever tries just after the lock comes free
// takes it. With several processes that each hold a write transaction for
// a whole command, one of them can keep losing until its busy time-out runs
// out. So every outermost write first takes a ticket in `<database>.queue`
// and waits for the writers of the tickets before it; only then does it
// ask SQLite for the write lock, which is free by then (or soon, when a
// writer outside the queue, such as the set-up of a new database, has it).
//
// The queue is made of POSIX record locks, which the system drops when a
// process dies, so a killed writer never blocks the ones behind it. Bytes 0
// to 7 of the file hold the next ticket and bytes 8 to 15 the last ticket
// that got through; a lock on byte 0 guards the ticket counter. A writer
// holds a lock on its ticket's slot byte from the moment it takes the
// ticket (under the guard, so its successor can never see the slot free
// too early) until its transaction ends; its successor waits for that lock.
// The queue only orders the writers: SQLite's lock still keeps them apart,
// so a counter that could not be read or written costs only the order.
constexpr off_t kQueueTicketOffset = 0;
constexpr off_t kQueueServedOffset = 8;
constexpr off_t kQueueSlotBase = 4096;
constexpr long long kQueueSlots = 4096;

// Sets (F_WRLCK) or clears (F_UNLCK) a lock on one byte; with `wait`,
// blocks until it can be set.
bool LockQueueByte(int fd, off_t at, short type, bool wait) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = at;
  lock.l_len = 1;
  int rc;
  do {
    rc = fcntl(fd, wait ? F_SETLKW : F_SETLK, &lock);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// Whether a writer still holds the byte's lock.
bool QueueByteHeld(int fd, off_t at) {
  if (LockQueueByte(fd, at, F_WRLCK, false)) {
    LockQueueByte(fd, at, F_UNLCK, false);
    return false;
  }
  return errno == EAGAIN || errno == EACCES;
}

long long ReadQueueCounter(int fd, off_t at) {
  long long value = 0;
  return pread(fd, &value, sizeof(value), at) == static_cast<ssize_t>(sizeof(value)) && value > 0 ? value : 0;
}

void WriteQueueCounter(int fd, off_t at, long long value) {
  if (pwrite(fd, &value, sizeof(value), at) != static_cast<ssize_t>(sizeof(value))) {
    // A counter that could not be written only makes the order or the
    // time-out below less exact; SQLite's lock still keeps writers apart.
  }
}

off_t QueueSlot(long long ticket) { return kQueueSlotBase + static_cast<off_t>(ticket % kQueueSlots); }

void LeaveWriterQueue(Store& s) noexcept {
  if (s.queueSlot >= 0 && s.queueFd >= 0) LockQueueByte(s.queueFd, s.queueSlot, F_UNLCK, false);
  s.queueSlot = -1;
}

// Waits for this process's turn to write: for the writer of the ticket
// before its own, and when that one was killed while it waited (its slot
// is free but it never got through), for the one before it, and so on. The
// wait ends with ERROR_BUSY only when the queue has not moved for the busy
// time-out (a writer ahead holds its transaction that long), as SQLite's
// own wait would; writers that keep coming and going never make it run
// out. The wait is on the real clock whatever clock the platform follows.
void EnterWriterQueue(Store& s) {
  const int fd = s.queueFd;
  if (fd < 0 || s.queueSlot >= 0) return;
  // Without the guard (a file system without record locks) the writers
  // fall back on SQLite's wait.
  if (!LockQueueByte(fd, 0, F_WRLCK, true)) return;
  const long long ticket = ReadQueueCounter(fd, kQueueTicketOffset);
  WriteQueueCounter(fd, kQueueTicketOffset, ticket + 1);
  const bool holding = LockQueueByte(fd, QueueSlot(ticket), F_WRLCK, true);
  LockQueueByte(fd, 0, F_UNLCK, false);
  if (!holding) return;
  s.queueSlot = QueueSlot(ticket);
  long long served = ReadQueueCounter(fd, kQueueServedOffset);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  auto pause = std::chrono::microseconds(500);
  for (long long ahead = ticket - 1; ahead >= 0 && ticket - ahead < kQueueSlots;) {
    if (!QueueByteHeld(fd, QueueSlot(ahead))) {
      if (ReadQueueCounter(fd, kQueueServedOffset) > ahead) break;
      --ahead;
      continue;
    }
    const long long now = ReadQueueCounter(fd, kQueueServedOffset);
    if (now != served) {
      served = now;
      deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    } else if (std::chrono::steady_clock::now() >= deadline) {
      LeaveWriterQueue(s);
      Fail(ERROR_BUSY);
    }
    std::this_thread::sleep_for(pause);
    pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
  }
  WriteQueueCounter(fd, kQueueServedOffset, std::max(ticket + 1, ReadQueueCounter(fd, kQueueServedOffset)));
}

void OpenWriterQueue(Store& s, const std::string& database) {
  const std::string file = database + ".queue";
  s.queueFd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
}

// Closing any descriptor of the file drops this process's locks on it, so
// the queue has one descriptor per connection.
void CloseWriterQueue(Store& s) noexcept {
  LeaveWriterQueue(s);
  if (s.queueFd >= 0) close(s.queueFd);
  s.queueFd = -1;
}

void Close(Store& s) {
  CloseWriterQueue(s);
  for (auto& entry : s.statements) sqlite3_finalize(entry.second);
  s.statements.clear();
  ForgetCaches(s);
  UnmapGeneration(s);
  s.changes = false;
  if (s.db) sqlite3_close_v2(s.db);
  s.db = nullptr;
  s.depth = 0;
  ++s.connection;
}

// Drops a connection that another process opened: closing it here could
// disturb the parent's locks and files, so it is only forgotten.
void Abandon(Store& s) {
  // The parent's record locks are its own: the child holds none of them,
  // and closing its copy of the descriptor leaves the parent's in place.
  s.queueSlot = -1;
  if (s.queueFd >= 0) close(s.queueFd);
  s.queueFd = -1;
  if (s.db) s.inherited.push_back(s.db);
  s.db = nullptr;
  s.statements.clear();
  ForgetCaches(s);
  UnmapGeneration(s);
  s.changes = false;
  s.depth = 0;
  ++s.connection;
}

void Exec(sqlite3* db, const char* sql) {
  int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) Fail(FromSqlite(rc));
}

// The first column of the first row of a one-off query, as text.
std::string QueryText(sqlite3* db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
  if (rc != SQLITE_OK) Fail(FromSqlite(rc));
  rc = sqlite3_step(st);
  std::string text;
  if (rc == SQLITE_ROW) {
    const unsigned char* p = sqlite3_column_text(st, 0);
    if (p) text = reinterpret_cast<const char*>(p);
  }
  sqlite3_finalize(st);
  Check(rc);
  return text;
}

// A cached prepared statement, reset when the scope ends.
class Stmt {
 public:
  Stmt(Store& s, const char* sql) {
    auto it = s.statements.find(sql);
    if (it == s.statements.end()) {
      sqlite3_stmt* st = nullptr;
      int rc = sqlite3_prepare_v3(s.db, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
      if (rc != SQLITE_OK) Fail(FromSqlite(rc));
      it = s.statements.emplace(sql, st).first;
    }
    st_ = it->second;
  }
  ~Stmt() {
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
  }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  Stmt& Int(int index, Id value) {
    Check(sqlite3_bind_int64(st_, index, value));
    return *this;
  }
  // The bytes must stay alive until the statement has run.
  Stmt& Blob(int index, const void* data, size_t size) {
    static const char kEmpty = 0;  // a null pointer would bind SQL NULL
    Check(sqlite3_bind_blob64(st_, index, size ? data : &kEmpty, size, SQLITE_STATIC));
    return *this;
  }
  Stmt& Name(int index, std::u16string_view name) { return Blob(index, name.data(), name.size() * sizeof(char16_t)); }

  // True while there is a row.
  bool Step() {
    int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(FromSqlite(rc));
  }
  void Run() { Step(); }

  Id ColInt(int col) { return sqlite3_column_int64(st_, col); }
  bool ColNull(int col) { return sqlite3_column_type(st_, col) == SQLITE_NULL; }
  // The column's bytes, valid until the statement steps or resets.
  const void* ColData(int col, size_t* size) {
    const void* p = sqlite3_column_blob(st_, col);
    int n = sqlite3_column_bytes(st_, col);
    *size = p && n > 0 ? static_cast<size_t>(n) : 0;
    return p;
  }
  std::string ColBytes(int col) {
    const void* p = sqlite3_column_blob(st_, col);
    int n = sqlite3_column_bytes(st_, col);
    return p && n > 0 ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
  }
  std::u16string ColName(int col) {
    const void* p = sqlite3_column_blob(st_, col);
    size_t units = static_cast<size_t>(sqlite3_column_bytes(st_, col)) / sizeof(char16_t);
    std::u16string name(units, u'\0');
    if (p && units) std::memcpy(name.data(), p, units * sizeof(char16_t));
    return name;
  }

 private:
  sqlite3_stmt* st_;
};

// Statements without results, prepared once per connection like the others:
// the transaction statements run on almost every call.
void Do(Store& s, const char* sql) { Stmt(s, sql).Run(); }

void TryDo(Store& s, const char* sql) noexcept {
  try {
    Stmt(s, sql).Run();
  } catch (...) {
  }
}

const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS keys("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " parent INTEGER NOT NULL,"
    " fold BLOB NOT NULL,"
    " name BLOB NOT NULL,"
    " class BLOB NOT NULL DEFAULT x'',"
    " volatile INTEGER NOT NULL DEFAULT 0,"
    " written INTEGER NOT NULL DEFAULT 0,"
    " serial INTEGER NOT NULL DEFAULT (random()));"
    "CREATE UNIQUE INDEX IF NOT EXISTS keys_by_name ON keys(parent, fold);"
    "CREATE TABLE IF NOT EXISTS vals("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " key INTEGER NOT NULL,"
    " fold BLOB NOT NULL,"
    " name BLOB NOT NULL,"
    " type INTEGER NOT NULL,"
    " data BLOB NOT NULL);"
    "CREATE UNIQUE INDEX IF NOT EXISTS vals_by_name ON vals(key, fold);"
    "CREATE TABLE IF NOT EXISTS changes(id INTEGER PRIMARY KEY, generation INTEGER NOT NULL);"
    "INSERT OR IGNORE INTO changes VALUES(1, 0);";

Id Now() { return static_cast<Id>(NowFileTime()); }

void CreateSchema(Store& s) {
  Exec(s.db, kSchema);
  const std::u16string machine = u"MACHINE";
  const std::u16string users = u"USER";
  for (auto [id, name] : {std::pair<Id, const std::u16string*>{kMachineId, &machine}, {kUsersId, &users}}) {
    Stmt(s, "INSERT OR IGNORE INTO keys(id, parent, fold, name, written) VALUES(?1, 0, ?2, ?2, ?3)")
        .Int(1, id)
        .Name(2, *name)
        .Int(3, Now())
        .Run();
  }
  Exec(s.db, "PRAGMA user_version = 1");
}

// Maps the shared generation word, `<database>.gen`. Without it (or without
// the table of changes, in a database that could not take it) the registry
// works as well, only without keeping anything between calls.
void MapGeneration(Store& s, const std::string& database) {
  const std::string file = database + ".gen";
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  struct stat st {};
  void* word = MAP_FAILED;
  if (fstat(fd, &st) == 0 &&
      (st.st_size >= static_cast<off_t>(kGenerationBytes) || ftruncate(fd, kGenerationBytes) == 0))
    word = mmap(nullptr, kGenerationBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  close(fd);
  if (word != MAP_FAILED) s.generation = static_cast<long long*>(word);
}

// A database made before the table of changes existed gets it, if it can be
// written.
bool EnsureChangesTable(sqlite3* db) {
  const char* kHas = "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'changes'";
  if (QueryText(db, kHas) == "1") return true;
  if (sqlite3_exec(db,
                   "BEGIN IMMEDIATE;"
                   "CREATE TABLE IF NOT EXISTS changes(id INTEGER PRIMARY KEY, generation INTEGER NOT NULL);"
                   "INSERT OR IGNORE INTO changes VALUES(1, 0);"
                   "COMMIT",
                   nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

// A file name as an SQLite URI path: every byte but the unreserved ones and
// "/" percent-encoded.
std::string UriPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

// Whether this process can write the database: the file itself and, for
// the write-ahead log and its index beside it, its folder.
bool DatabaseWritable(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  if (access(folder.c_str(), W_OK | X_OK) != 0) return false;
  return access(path.c_str(), W_OK) == 0 || errno == ENOENT;
}

// A database this process cannot write (a read-only system root) is read
// all the same: read-only, through its write-ahead log when its index can
// be used, else as an unchanging file (nobody can write it either: its
// folder takes no log). Every write then fails with ERROR_ACCESS_DENIED.
sqlite3* OpenReadOnly(const std::string& path) {
  if (access(path.c_str(), R_OK) != 0) Fail(errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
  for (const char* mode : {"?mode=ro", "?immutable=1"}) {
    sqlite3* db = nullptr;
    const std::string uri = UriPath(path) + mode;
    int rc = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return db;
    sqlite3_close_v2(db);
    if (rc == SQLITE_NOMEM) Fail(ERROR_NOT_ENOUGH_MEMORY);
  }
  Fail(ERROR_ACCESS_DENIED);
}

void Open(Store& s, const std::string& path) {
  sqlite3* db = nullptr;
  const bool readOnly = !DatabaseWritable(path);
  if (readOnly) {
    db = OpenReadOnly(path);
  } else {
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
      sqlite3_close_v2(db);
      Fail(rc == SQLITE_NOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_REGISTRY_IO_FAILED);
    }
  }
  s.db = db;
  s.pid = ProcessId();
  s.path = path;
  s.depth = 0;
  ++s.connection;
  try {
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    if (readOnly) {
      // Nothing is made or upgraded; nothing read is kept between calls
      // (the shared generation word cannot be mapped for writing).
      const std::string version = QueryText(db, "PRAGMA user_version");
      if (version == "0") Fail(ERROR_ACCESS_DENIED);  // a new database that cannot be set up
      if (version != std::to_string(kSchemaVersion)) Fail(ERROR_BADDB);
      return;
    }
    if (QueryText(db, "PRAGMA journal_mode = WAL") != "wal") Fail(ERROR_REGISTRY_IO_FAILED);
    // In WAL mode NORMAL keeps every commit atomic and survives a killed
    // process; only a power cut may lose the last commits.
    Exec(db, "PRAGMA synchronous = NORMAL");
    std::string version = QueryText(db, "PRAGMA user_version");
    if (version != std::to_string(kSchemaVersion)) {
      if (version != "0") Fail(ERROR_BADDB);
      Exec(db, "BEGIN IMMEDIATE");
      try {
        version = QueryText(db, "PRAGMA user_version");
        if (version == "0")
          CreateSchema(s);
        else if (version != std::to_string(kSchemaVersion))
          Fail(ERROR_BADDB);
        Exec(db, "COMMIT");
      } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
      }
    }
    s.changes = EnsureChangesTable(db);
    if (s.changes) MapGeneration(s, path);
    OpenWriterQueue(s, path);
  } catch (...) {
    Close(s);
    throw;
  }
}

void EnsureOpen(Store& s) {
  if (s.db && s.pid != ProcessId()) Abandon(s);
  // The database's path follows the root alone: worked out again only when
  // the root has changed, not on every call.
  const unsigned long long serial = SystemRootSerial();
  if (s.db && serial != 0 && serial == s.rootSerial) return;
  std::string path = RegistryDatabasePath();
  // Within a transaction the connection stays, whatever happens to the root.
  if (s.db && s.depth == 0 && s.path != path) Close(s);
  if (!s.db) Open(s, path);
  // A connection kept through a transaction on another root is looked at
  // again on the next call.
  s.rootSerial = s.path == path ? serial : 0;
}

// Write transactions: the outermost is BEGIN IMMEDIATE ... COMMIT, inner
// ones are savepoints, so a failing call inside a RegistryTransaction
// undoes only its own part.
int BeginWrite(Store& s) {
  int level = s.depth + 1;
  if (level == 1) {
    EnterWriterQueue(s);
    try {
      Do(s, "BEGIN IMMEDIATE");
    } catch (...) {
      LeaveWriterQueue(s);
      throw;
    }
    s.valuesOnly = true;
    s.writtenValues.clear();
  } else
    Exec(s.db, ("SAVEPOINT w" + std::to_string(level)).c_str());
  s.depth = level;
  return level;
}

// Gives the write about to be committed a generation above every one
// before it, in the database and in the shared word. Writers hold the write
// lock here, so they do this one at a time; the word changes before the
// commit, so no process keeps what it learnt before the commit once the
// commit is done. A writer that dies before its commit only leaves the word
// ahead of the database, and then nothing is kept until the next commit.
// Returns whether the database and the shared word both held `kept` before
// (no commit of anyone came between that state and this write).
bool StampGeneration(Store& s, long long kept, long long* next) {
  *next = -1;
  if (!s.changes) return false;
  long long stored = 0;
  {
    Stmt st(s, "SELECT generation FROM changes WHERE id = 1");
    if (st.Step()) stored = st.ColInt(0);
  }
  long long word = stored;
  if (s.generation) word = std::atomic_ref<long long>(*s.generation).load(std::memory_order_acquire);
  *next = std::max(word, stored) + 1;
  Stmt(s, "INSERT OR REPLACE INTO changes(id, generation) VALUES(1, ?1)").Int(1, *next).Run();
  if (s.generation) std::atomic_ref<long long>(*s.generation).store(*next, std::memory_order_seq_cst);
  return kept >= 0 && stored == kept && word == kept;
}

// After a commit of this process that only set or deleted values on the
// state that was kept: what was kept of those values goes, the rest now
// describes the new generation.
void KeepThroughOwnCommit(Store& s, long long generation) {
  for (const std::u16string& entry : s.writtenValues) {
    auto it = s.values.find(entry);
    if (it == s.values.end()) continue;
    s.valueBytes -= it->second.data.size();
    s.values.erase(it);
  }
  s.tag = generation;
}

void CommitWrite(Store& s, int level) {
  if (level == 1) {
    const long long kept = s.valuesOnly && s.generation ? s.tag : -1;
    long long next = -1;
    const bool carry = StampGeneration(s, kept, &next);
    if (!carry) ForgetCaches(s);
    Do(s, "COMMIT");
    LeaveWriterQueue(s);
    if (carry) KeepThroughOwnCommit(s, next);
  } else
    Exec(s.db, ("RELEASE w" + std::to_string(level)).c_str());
  s.depth = level - 1;
}

void RollbackWrite(Store& s, int level) noexcept {
  if (!s.db) return;
  if (level == 1) {
    ForgetCaches(s);
    TryDo(s, "ROLLBACK");
    LeaveWriterQueue(s);
  } else {
    std::string name = "w" + std::to_string(level);
    sqlite3_exec(s.db, ("ROLLBACK TO " + name).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(s.db, ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
  }
  s.depth = level - 1;
}

// A write call's transaction. `value` names in the cache the one value a
// call sets or deletes; a write without it may change keys.
class WriteScope {
 public:
  explicit WriteScope(Store& s, const std::u16string* value = nullptr)
      : s_(s), level_(BeginWrite(s)), connection_(s.connection) {
    try {
      if (value != nullptr && s.writtenValues.size() < kMaxCachedEntries)
        s.writtenValues.push_back(*value);
      else
        s.valuesOnly = false;
    } catch (...) {
      s.valuesOnly = false;
    }
  }
  ~WriteScope() {
    if (!done_ && connection_ == s_.connection) RollbackWrite(s_, level_);
  }
  void Commit() {
    CommitWrite(s_, level_);
    done_ = true;
  }

 private:
  Store& s_;
  int level_;
  unsigned long long connection_;
  bool done_ = false;
};

// A read transaction, so that the queries of one call see one state.
class ReadScope {
 public:
  explicit ReadScope(Store& s) : s_(s), outer_(s.depth == 0) {
    if (outer_) Do(s, "BEGIN");
    ++s_.depth;
  }
  ~ReadScope() {
    --s_.depth;
    if (!outer_) return;
    try {
      Do(s_, "COMMIT");
    } catch (...) {
      TryDo(s_, "ROLLBACK");
    }
  }

 private:
  Store& s_;
  bool outer_;
};

// --- Handles ---------------------------------------------------------------

struct KeyObject : KernelObject {
  Id id = 0;
  Id serial = 0;
  REGSAM access = 0;
  std::string database;
};

struct KeyRef {
  Id id;
  Id serial;  // 0 for the predefined keys, which stand for whatever key has the id
  REGSAM access;
  bool predefined;
};

bool IsPredefined(HKEY h) {
  ULONG_PTR v = reinterpret_cast<ULONG_PTR>(h);
  return v >= 0xFFFFFFFF80000000ull && v <= 0xFFFFFFFF800000FFull;
}

REGSAM GrantedAccess(REGSAM desired) {
  REGSAM granted = desired;
  if (desired & kGenericRead) granted |= KEY_READ;
  if (desired & kGenericWrite) granted |= KEY_WRITE;
  if (desired & kGenericExecute) granted |= KEY_EXECUTE;
  if (desired & (kGenericAll | kMaximumAllowed)) granted |= KEY_ALL_ACCESS;
  return granted & KEY_ALL_ACCESS;
}

void Require(const KeyRef& key, REGSAM rights) {
  if ((key.access & rights) != rights) Fail(ERROR_ACCESS_DENIED);
}

Id SerialOf(Store& s, Id id) {
  Stmt st(s, "SELECT serial FROM keys WHERE id = ?1");
  return st.Int(1, id).Step() ? st.ColInt(0) : 0;
}

// Checks, inside the transaction of a call, that the key is still there.
void RequireKey(Store& s, const KeyRef& key) {
  Stmt st(s, "SELECT serial FROM keys WHERE id = ?1");
  if (!st.Int(1, key.id).Step() || (key.serial && st.ColInt(0) != key.serial)) Fail(ERROR_KEY_DELETED);
}

Id FindChild(Store& s, Id parent, std::u16string_view folded) {
  Stmt st(s, "SELECT id FROM keys WHERE parent = ?1 AND fold = ?2");
  return st.Int(1, parent).Name(2, folded).Step() ? st.ColInt(0) : 0;
}

bool IsVolatile(Store& s, Id id) {
  Stmt st(s, "SELECT volatile FROM keys WHERE id = ?1");
  return st.Int(1, id).Step() && st.ColInt(0) != 0;
}

void Touch(Store& s, Id id) { Stmt(s, "UPDATE keys SET written = ?2 WHERE id = ?1").Int(1, id).Int(2, Now()).Run(); }

Id InsertKey(Store& s, Id parent, std::u16string_view name, std::u16string_view folded, std::u16string_view cls,
             bool isVolatile) {
  Stmt(s, "INSERT INTO keys(parent, fold, name, class, volatile, written) VALUES(?1, ?2, ?3, ?4, ?5, ?6)")
      .Int(1, parent)
      .Name(2, folded)
      .Name(3, name)
      .Name(4, cls)
      .Int(5, isVolatile ? 1 : 0)
      .Int(6, Now())
      .Run();
  Id id = sqlite3_last_insert_rowid(s.db);
  Touch(s, parent);
  return id;
}

// --- Paths ------------------------------------------------------------------

size_t Length(LPCWSTR text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  return n;
}

void FoldPath(KeyPath& path) {
  path.key.reserve(kIdUnits + path.name.size());
  path.key.assign(kIdUnits, u'\0');
  path.key += path.name;
  FoldRegistryUnits(path.key.data() + kIdUnits, path.name.size());
}

// Splits a relative key path. Runs of backslashes count as one and a
// trailing one is allowed; a leading one is a bad path, as for the platform.
// One pass writes the components, each closed by a backslash, and their
// folded form.
KeyPath& ParsePath(LPCWSTR text, KeyPath& path) {
  path.whole = false;
  const size_t length = Length(text);
  if (length && text[0] == u'\\') Fail(ERROR_BAD_PATHNAME);
  // At most every unit and a closing backslash.
  path.name.resize(length + 1);
  path.key.resize(kIdUnits + length + 1);
  char16_t* name = path.name.data();
  char16_t* folded = path.key.data() + kIdUnits;
  size_t n = 0, component = 0;
  for (size_t i = 0; i < length; ++i) {
    const char16_t c = text[i];
    if (c == u'\\') {
      if (component) {
        name[n] = folded[n] = u'\\';
        ++n;
        component = 0;
      }
      continue;
    }
    if (++component > kMaxKeyNameChars) Fail(ERROR_INVALID_PARAMETER);
    name[n] = c;
    if (c < 0x80) {
      folded[n] = c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
    } else {
      folded[n] = c;
      FoldRegistryUnits(folded + n, 1);
    }
    ++n;
  }
  if (component) {
    name[n] = folded[n] = u'\\';
    ++n;
  }
  path.name.resize(n);
  path.key.resize(kIdUnits + n);
  std::fill_n(path.key.data(), kIdUnits, u'\0');
  return path;
}

KeyPath& ParsePath(Store& s, LPCWSTR text) { return ParsePath(text, s.walk); }

// A path of one component, whatever it holds.
KeyPath& OneName(std::u16string_view name, KeyPath& path) {
  path.name.assign(name);
  path.name.push_back(u'\\');
  path.whole = true;
  FoldPath(path);
  return path;
}

// Calls part(name, folded, last) for each component while it returns true.
template <class F>
void ForEachPart(const KeyPath& path, F&& part) {
  const std::u16string_view name(path.name);
  const std::u16string_view folded = std::u16string_view(path.key).substr(kIdUnits);
  if (path.whole) {
    part(name.substr(0, name.size() - 1), folded.substr(0, folded.size() - 1), true);
    return;
  }
  size_t at = 0;
  while (at < name.size()) {
    // Each component is followed by a backslash, so its end is found.
    const size_t end = name.find(u'\\', at);
    if (!part(name.substr(at, end - at), folded.substr(at, end - at), end + 1 == name.size())) return;
    at = end + 1;
  }
}

Id Walk(Store& s, Id start, const KeyPath& path) {
  Id cur = start;
  ForEachPart(path, [&](std::u16string_view, std::u16string_view folded, bool) {
    cur = FindChild(s, cur, folded);
    return cur != 0;
  });
  return cur;
}

// --- What a process keeps between calls --------------------------------------------

// Whether what is kept describes the database as it is now: no transaction
// of this process is open (its changes are not kept) and no commit has
// happened since.
bool CachesCurrent(const Store& s) {
  return s.depth == 0 && s.generation && s.tag >= 0 &&
         std::atomic_ref<long long>(*s.generation).load(std::memory_order_acquire) == s.tag;
}

// Whether a read that is about to start may keep what it finds: outside
// every transaction of this process.
bool MayKeep(const Store& s) { return s.depth == 0 && s.generation; }

// Called with the generation stored in the state a read has just seen,
// before it keeps anything of it: what was kept of another state goes.
void Retag(Store& s, long long generation) {
  if (generation == s.tag) return;
  ForgetCaches(s);
  s.tag = generation;
}

long long StoredGeneration(Store& s) {
  Stmt st(s, "SELECT generation FROM changes WHERE id = 1");
  return st.Step() ? st.ColInt(0) : -1;
}

bool FindCached(Store& s, const KeyRef& base, KeyPath& path, Id* id, Id* serial) {
  std::memcpy(path.key.data(), &base.id, sizeof(Id));
  auto it = s.paths.find(path.key);
  if (it == s.paths.end() || it->second.baseSerial != base.serial) return false;
  *id = it->second.id;
  *serial = it->second.serial;
  return true;
}

void RememberPath(Store& s, const KeyRef& base, KeyPath& path, Id id, Id serial) {
  if (s.paths.size() >= kMaxCachedEntries) s.paths.clear();
  std::memcpy(path.key.data(), &base.id, sizeof(Id));
  s.paths.insert_or_assign(path.key, CachedKey{id, serial, base.serial});
}

// The key at `path` below `base`, with its serial; 0 when there is none.
// Fails with ERROR_KEY_DELETED when `base` is gone. A path found missing is
// kept too (id 0): keys looked for and not there are common, and any commit
// that could create one changes the generation.
Id FindKey(Store& s, const KeyRef& base, KeyPath& path, Id* serial) {
  Id id = 0;
  if (CachesCurrent(s) && path.Keepable() && FindCached(s, base, path, &id, serial)) return id;
  const bool keep = MayKeep(s) && path.Keepable();
  ReadScope read(s);
  const long long generation = keep ? StoredGeneration(s) : -1;
  RequireKey(s, base);
  id = Walk(s, base.id, path);
  *serial = id ? SerialOf(s, id) : 0;
  if (keep && generation >= 0) {
    Retag(s, generation);
    RememberPath(s, base, path, id, *serial);
  }
  return id;
}

// Keys that exist on every system and hold one another: the predefined keys
// make their own keys on first use.
Id EnsureKeys(Store& s, Id start, KeyPath& path) {
  const KeyRef root{start, 0, KEY_ALL_ACCESS, true};
  Id serial = 0;
  if (Id id = FindKey(s, root, path, &serial)) return id;
  WriteScope write(s);
  Id cur = start;
  ForEachPart(path, [&](std::u16string_view name, std::u16string_view folded, bool) {
    Id child = FindChild(s, cur, folded);
    cur = child ? child : InsertKey(s, cur, name, folded, u"", false);
    return true;
  });
  write.Commit();
  return cur;
}

KeyRef Resolve(Store& s, HKEY h) {
  if (IsPredefined(h)) {
    Id id = 0;
    if (h == HKEY_LOCAL_MACHINE)
      id = kMachineId;
    else if (h == HKEY_USERS)
      id = kUsersId;
    else if (h == HKEY_CURRENT_USER)
      id = EnsureKeys(s, kUsersId, OneName(UserName(), s.rootWalk));
    else if (h == HKEY_CLASSES_ROOT)
      id = EnsureKeys(s, kMachineId, ParsePath(u"SOFTWARE\\Classes", s.rootWalk));
    else
      Fail(ERROR_INVALID_HANDLE);
    return {id, 0, KEY_ALL_ACCESS, true};
  }
  auto key = LookupHandleAs<KeyObject>(reinterpret_cast<HANDLE>(h));
  // A handle of an earlier system root refers to nothing here.
  if (!key || key->database != s.path) Fail(ERROR_INVALID_HANDLE);
  return {key->id, key->serial, key->access, false};
}

HKEY NewHandle(Store& s, Id id, Id serial, REGSAM access) {
  auto key = std::make_shared<KeyObject>();
  key->id = id;
  key->serial = serial;
  key->access = GrantedAccess(access);
  key->database = s.path;
  return reinterpret_cast<HKEY>(InsertHandle(std::move(key)));
}

// --- Names -------------------------------------------------------------------

std::u16string ValueName(LPCWSTR name) { return name ? std::u16string(name, Length(name)) : std::u16string(); }

// --- Locking wrapper -----------------------------------------------------------

template <class F>
LSTATUS Run(F&& body) {
  Store& s = TheStore();
  std::lock_guard<RegLock> guard(s.lock);
  try {
    EnsureOpen(s);
    return body(s);
  } catch (const RegError& e) {
    return e.code;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (const std::length_error&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

// --- Deleting ------------------------------------------------------------------

// The roots and the users' hives cannot be deleted.
bool IsProtected(Store& s, Id id) {
  if (id == kMachineId || id == kUsersId) return true;
  Stmt st(s, "SELECT parent FROM keys WHERE id = ?1");
  return st.Int(1, id).Step() && st.ColInt(0) == kUsersId;
}

Id ParentOf(Store& s, Id id) {
  Stmt st(s, "SELECT parent FROM keys WHERE id = ?1");
  return st.Int(1, id).Step() ? st.ColInt(0) : 0;
}

bool HasSubKeys(Store& s, Id id) { return Stmt(s, "SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1").Int(1, id).Step(); }
bool HasValues(Store& s, Id id) { return Stmt(s, "SELECT 1 FROM vals WHERE key = ?1 LIMIT 1").Int(1, id).Step(); }

// Deletes every key below `id` with their values; `id` keeps its values.
void DeleteDescendants(Store& s, Id id) {
  Stmt(s,
       "WITH RECURSIVE t(id) AS (SELECT id FROM keys WHERE parent = ?1"
       " UNION ALL SELECT keys.id FROM keys JOIN t ON keys.parent = t.id)"
       " DELETE FROM vals WHERE key IN (SELECT id FROM t)")
      .Int(1, id)
      .Run();
  Stmt(s,
       "WITH RECURSIVE t(id) AS (SELECT id FROM keys WHERE parent = ?1"
       " UNION ALL SELECT keys.id FROM keys JOIN t ON keys.parent = t.id)"
       " DELETE FROM keys WHERE id IN (SELECT id FROM t)")
      .Int(1, id)
      .Run();
  Touch(s, id);
}

// Deletes a key that has no sub-keys left.
void DeleteLeaf(Store& s, Id id) {
  if (IsProtected(s, id) || HasSubKeys(s, id)) Fail(ERROR_ACCESS_DENIED);
  Id parent = ParentOf(s, id);
  Stmt(s, "DELETE FROM vals WHERE key = ?1").Int(1, id).Run();
  Stmt(s, "DELETE FROM keys WHERE id = ?1").Int(1, id).Run();
  Touch(s, parent);
}

LSTATUS DeleteKey(HKEY hKey, LPCWSTR lpSubKey) {
  if (!lpSubKey) return ERROR_INVALID_PARAMETER;
  return Run([&](Store& s) -> LSTATUS {
    KeyPath& parts = ParsePath(s, lpSubKey);
    KeyRef base = Resolve(s, hKey);
    WriteScope write(s);
    RequireKey(s, base);
    Id target = Walk(s, base.id, parts);
    if (!target) Fail(ERROR_FILE_NOT_FOUND);
    DeleteLeaf(s, target);
    write.Commit();
    return ERROR_SUCCESS;
  });
}

// --- Values --------------------------------------------------------------------

struct Value {
  DWORD type = REG_NONE;
  std::string data;
};

// A value's name in the cache: the id of its key, then its folded name
// (`name` as given: the caller folds it or gives it folded).
void SetValueEntry(std::u16string& entry, Id key, std::u16string_view name) {
  entry.assign(kIdUnits + name.size(), u'\0');
  std::memcpy(entry.data(), &key, sizeof(Id));
  if (!name.empty()) std::memcpy(entry.data() + kIdUnits, name.data(), name.size() * sizeof(char16_t));
}

std::u16string ValueEntry(Id key, std::u16string_view folded) {
  std::u16string entry;
  SetValueEntry(entry, key, folded);
  return entry;
}

// Reads a value of a key and checks the key, from what is kept or in one
// statement, which needs no transaction of its own. Calls use(type, bytes,
// size) while the bytes are valid and returns true; false when the key has
// no such value. Fails with ERROR_KEY_DELETED when the key is gone (or is
// another key of that id).
template <class F>
bool WithValue(Store& s, Id key, Id serial, LPCWSTR name, F&& use) {
  const size_t length = Length(name);
  std::u16string& entry = s.valueKey;
  SetValueEntry(entry, key, std::u16string_view(name ? name : u"", length));
  FoldRegistryUnits(entry.data() + kIdUnits, length);
  if (CachesCurrent(s)) {
    auto known = s.alive.find(key);
    if (known != s.alive.end()) {
      if (serial && known->second != serial) Fail(ERROR_KEY_DELETED);
      auto it = s.values.find(entry);
      if (it != s.values.end()) {
        if (!it->second.present) return false;
        use(it->second.type, it->second.data.data(), it->second.data.size());
        return true;
      }
    }
  }
  const bool keep = MayKeep(s);
  Stmt st(s, keep ? "SELECT k.serial, v.type, v.data, (SELECT generation FROM changes WHERE id = 1) FROM keys AS k"
                    " LEFT JOIN vals AS v ON v.key = k.id AND v.fold = ?2 WHERE k.id = ?1"
                  : "SELECT k.serial, v.type, v.data FROM keys AS k"
                    " LEFT JOIN vals AS v ON v.key = k.id AND v.fold = ?2 WHERE k.id = ?1");
  const std::u16string_view folded = std::u16string_view(entry).substr(kIdUnits);
  if (!st.Int(1, key).Name(2, folded).Step() || (serial && st.ColInt(0) != serial)) Fail(ERROR_KEY_DELETED);
  const bool present = !st.ColNull(1);
  DWORD type = 0;
  size_t size = 0;
  const void* data = nullptr;
  if (present) {
    type = static_cast<DWORD>(st.ColInt(1));
    data = st.ColData(2, &size);
  }
  if (keep && !st.ColNull(3) && size <= kMaxCachedValueBytes) {
    Retag(s, st.ColInt(3));
    if (s.alive.size() >= kMaxCachedEntries) s.alive.clear();
    if (s.values.size() >= kMaxCachedEntries || s.valueBytes + size > kMaxCachedBytes) {
      s.values.clear();
      s.valueBytes = 0;
    }
    s.alive.insert_or_assign(key, st.ColInt(0));
    CachedValue value{present, type, std::string()};
    if (size) value.data.assign(static_cast<const char*>(data), size);
    auto [it, inserted] = s.values.try_emplace(entry, std::move(value));
    if (!inserted) {
      s.valueBytes -= it->second.data.size();
      it->second = std::move(value);
    }
    s.valueBytes += size;
  }
  if (!present) return false;
  use(type, data, size);
  return true;
}

DWORD TypeFlag(DWORD type) {
  switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    default: return 0;
  }
}

std::u16string UnitsOf(const std::string& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), bytes.data(), text.size() * 2);
  return text;
}

std::string BytesOf(const std::u16string& text) {
  return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// RegGetValueW hands out strings always terminated: an odd byte becomes a
// whole unit, a missing NUL (two for REG_MULTI_SZ) is added.
void Terminate(Value& v) {
  if (v.data.size() % 2) v.data.push_back('\0');
  std::u16string text = UnitsOf(v.data);
  if (text.empty() || text.back() != u'\0') text.push_back(u'\0');
  if (v.type == REG_MULTI_SZ && (text.size() < 2 || text[text.size() - 2] != u'\0')) text.push_back(u'\0');
  v.data = BytesOf(text);
}

void Expand(Value& v) {
  std::u16string text = UnitsOf(v.data);
  text = text.substr(0, text.find(u'\0'));
  v.type = REG_SZ;
  DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  std::u16string out(needed ? needed : 1, u'\0');
  DWORD got = ExpandEnvironmentStringsW(text.c_str(), out.data(), static_cast<DWORD>(out.size()));
  if (got == 0 || got > out.size()) {
    out = text + u'\0';
  } else {
    out.resize(got);
    if (out.empty() || out.back() != u'\0') out.push_back(u'\0');
  }
  v.data = BytesOf(out);
}

}  // namespace

// --- Internal services ---------------------------------------------------------

std::string RegistryDatabasePath() { return SystemRoot() + "/registry.db"; }

namespace {
RegistryState StateOf(Store& s, bool settled) {
  RegistryState state;
  std::lock_guard<RegLock> guard(s.lock);
  try {
    EnsureOpen(s);
  } catch (...) {
    return state;
  }
  if (s.depth != 0 || !s.generation) return state;
  // A writer stores its generation in the shared word before its commit:
  // until the database holds the same number, a commit is under way.
  const long long word = std::atomic_ref<long long>(*s.generation).load(std::memory_order_acquire);
  if (settled) {
    try {
      if (StoredGeneration(s) != word) return state;
    } catch (...) {
      return state;
    }
  }
  state.connection = s.connection;
  state.generation = word;
  return state;
}
}  // namespace

RegistryState CurrentRegistryState() { return StateOf(TheStore(), false); }
RegistryState SettledRegistryState() { return StateOf(TheStore(), true); }

RegistryTransaction::RegistryTransaction() : status_(ERROR_SUCCESS) {
  Store& s = TheStore();
  s.lock.lock();
  try {
    EnsureOpen(s);
    level_ = BeginWrite(s);
    connection_ = s.connection;
    active_ = true;
  } catch (const RegError& e) {
    status_ = e.code;
  } catch (const std::bad_alloc&) {
    status_ = ERROR_NOT_ENOUGH_MEMORY;
  }
}

RegistryTransaction::~RegistryTransaction() {
  Store& s = TheStore();
  if (active_ && connection_ == s.connection) RollbackWrite(s, level_);
  s.lock.unlock();
}

bool RegistryHeldByThisThread() { return TheStore().lock.HeldByThisThread(); }

RegistryHold::RegistryHold() { TheStore().lock.lock(); }
RegistryHold::~RegistryHold() { TheStore().lock.unlock(); }

LONG RegistryTransaction::Commit() {
  if (!active_) return status_;
  Store& s = TheStore();
  if (connection_ != s.connection) {
    active_ = false;
    status_ = ERROR_REGISTRY_IO_FAILED;
    return status_;
  }
  try {
    CommitWrite(s, level_);
    active_ = false;
    status_ = ERROR_SUCCESS;
  } catch (const RegError& e) {
    status_ = e.code;
  }
  return status_;
}

namespace {
const bool kRegistered = [] {
  // ResetPlatform: the next call opens the database of the new root.
  RegisterReset([] {
    Store& s = TheStore();
    std::lock_guard<RegLock> guard(s.lock);
    if (s.db && s.pid != ProcessId())
      Abandon(s);
    else if (s.db && s.depth == 0)
      Close(s);
  });
  // A fork copies the connection's memory but not its locks: close it before
  // (the parent reopens on its next call), and let the child start afresh.
  // The process id's own handler comes first, so this child handler and
  // every later call in the child see the child's id.
  ProcessId();
  pthread_atfork(
      [] {
        Store& s = TheStore();
        s.lock.lock();
        if (s.db && s.depth == 0 && s.pid == ProcessId()) Close(s);
      },
      [] { TheStore().lock.unlock(); },
      [] {
        Store& s = TheStore();
        s.lock.Init();
        if (s.db) Abandon(s);
      });
  return true;
}();

// The test hook's failing value name (folded; empty: none) and its error.
struct WriteFault {
  std::mutex lock;
  bool fromEnvironment = false;
  std::u16string folded;
  LONG error = ERROR_REGISTRY_IO_FAILED;
};

WriteFault& TheWriteFault() {
  static WriteFault fault;
  return fault;
}

void SetWriteFaultFromEnvironment(WriteFault& fault) {
  fault.fromEnvironment = true;
  fault.folded.clear();
  fault.error = ERROR_REGISTRY_IO_FAILED;
  if (const char* env = std::getenv("QV_REGISTRY_WRITE_FAULT"); env && *env) fault.folded = FoldRegistryName(FromUtf8(env));
}

// The error that the hook makes a write of this value fail with; 0 for none.
LONG InjectedWriteFault(const std::u16string& name) {
  WriteFault& fault = TheWriteFault();
  std::lock_guard<std::mutex> guard(fault.lock);
  if (!fault.fromEnvironment) SetWriteFaultFromEnvironment(fault);
  return !fault.folded.empty() && FoldRegistryName(name) == fault.folded ? fault.error : 0;
}

const bool kWriteFaultRegistered = [] {
  RegisterReset([] {
    WriteFault& fault = TheWriteFault();
    std::lock_guard<std::mutex> guard(fault.lock);
    SetWriteFaultFromEnvironment(fault);
  });
  return true;
}();
}  // namespace

// Through the connection's own descriptor: closing another one would drop
// the locks this process holds in the queue.
long long test::RegistryWriterTurns() {
  Store& s = TheStore();
  std::lock_guard<RegLock> guard(s.lock);
  try {
    EnsureOpen(s);
  } catch (const RegError&) {
    return 0;
  }
  return s.queueFd < 0 ? 0 : ReadQueueCounter(s.queueFd, kQueueTicketOffset);
}

void test::SetRegistryWriteFault(const std::u16string& valueName, LONG error) {
  WriteFault& fault = TheWriteFault();
  std::lock_guard<std::mutex> guard(fault.lock);
  fault.fromEnvironment = true;
  fault.folded = FoldRegistryName(valueName);
  fault.error = error;
}

}  // namespace qvplat

using namespace qvplat;

// --- Keys ------------------------------------------------------------------------

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, LPSECURITY_ATTRIBUTES /*lpSecurityAttributes*/, PHKEY phkResult,
                        LPDWORD lpdwDisposition) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  if (Reserved) return ERROR_INVALID_PARAMETER;
  if (dwOptions & ~(REG_OPTION_VOLATILE | REG_OPTION_CREATE_LINK | REG_OPTION_BACKUP_RESTORE | REG_OPTION_OPEN_LINK))
    return ERROR_INVALID_PARAMETER;
  if (dwOptions & REG_OPTION_CREATE_LINK) return ERROR_NOT_SUPPORTED;
  const bool isVolatile = (dwOptions & REG_OPTION_VOLATILE) != 0;
  const std::u16string cls = lpClass ? std::u16string(lpClass, Length(lpClass)) : std::u16string();
  return Run([&](Store& s) -> LSTATUS {
    KeyPath& parts = ParsePath(s, lpSubKey);
    KeyRef base = Resolve(s, hKey);
    Id serial = 0;
    Id id = FindKey(s, base, parts, &serial);
    DWORD disposition = REG_OPENED_EXISTING_KEY;
    if (!id) {
      WriteScope write(s);
      RequireKey(s, base);
      Id cur = base.id;
      bool curVolatile = IsVolatile(s, cur);
      bool created = false;
      ForEachPart(parts, [&](std::u16string_view name, std::u16string_view folded, bool last) {
        Id child = FindChild(s, cur, folded);
        created = !child;
        if (!child) {
          if (curVolatile && !isVolatile) Fail(ERROR_CHILD_MUST_BE_VOLATILE);
          child = InsertKey(s, cur, name, folded, last ? std::u16string_view(cls) : std::u16string_view(), isVolatile);
          curVolatile = isVolatile;
        } else {
          curVolatile = IsVolatile(s, child);
        }
        cur = child;
        return true;
      });
      serial = SerialOf(s, cur);
      write.Commit();
      id = cur;
      if (created) disposition = REG_CREATED_NEW_KEY;
    }
    *phkResult = NewHandle(s, id, serial, samDesired);
    if (lpdwDisposition) *lpdwDisposition = disposition;
    return ERROR_SUCCESS;
  });
}

LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  if (!lpSubKey || !*lpSubKey) {
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, kMaximumAllowed, nullptr, phkResult,
                         nullptr);
}

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  if (ulOptions & ~REG_OPTION_OPEN_LINK) return ERROR_INVALID_PARAMETER;
  return Run([&](Store& s) -> LSTATUS {
    KeyPath& parts = ParsePath(s, lpSubKey);
    KeyRef base = Resolve(s, hKey);
    Id serial = 0;
    const Id id = FindKey(s, base, parts, &serial);
    // A missing key is common (a printer without jobs, a user without
    // settings of their own) and is answered without an exception.
    if (!id) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    *phkResult = NewHandle(s, id, serial, samDesired);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  if (!phkResult) return ERROR_INVALID_PARAMETER;
  if (!lpSubKey || !*lpSubKey) {
    *phkResult = hKey;
    return ERROR_SUCCESS;
  }
  return RegOpenKeyExW(hKey, lpSubKey, 0, kMaximumAllowed, phkResult);
}

LSTATUS RegCloseKey(HKEY hKey) {
  if (IsPredefined(hKey)) return ERROR_SUCCESS;
  HANDLE h = reinterpret_cast<HANDLE>(hKey);
  if (!LookupHandleAs<KeyObject>(h)) return ERROR_INVALID_HANDLE;
  return RemoveHandle(h) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegFlushKey(HKEY hKey) {
  return Run([&](Store& s) -> LSTATUS {
    KeyRef key = Resolve(s, hKey);
    {
      ReadScope read(s);
      RequireKey(s, key);
    }
    // Commits are already atomic; a checkpoint moves them into the main file.
    if (s.depth == 0) sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return ERROR_SUCCESS;
  });
}

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) { return DeleteKey(hKey, lpSubKey); }

LSTATUS RegDeleteKeyExW(HKEY hKey, LPCWSTR lpSubKey, REGSAM /*samDesired*/, DWORD Reserved) {
  if (Reserved) return ERROR_INVALID_PARAMETER;
  return DeleteKey(hKey, lpSubKey);
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) {
  return Run([&](Store& s) -> LSTATUS {
    KeyPath& parts = ParsePath(s, lpSubKey);
    KeyRef base = Resolve(s, hKey);
    WriteScope write(s);
    RequireKey(s, base);
    if (parts.empty()) {
      // The key itself stays, emptied; this handle does the work.
      Require(base, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE);
      if (HasValues(s, base.id)) {
        Require(base, KEY_SET_VALUE);
        Stmt(s, "DELETE FROM vals WHERE key = ?1").Int(1, base.id).Run();
      }
      DeleteDescendants(s, base.id);
    } else {
      Id target = Walk(s, base.id, parts);
      if (!target) Fail(ERROR_FILE_NOT_FOUND);
      DeleteDescendants(s, target);
      DeleteLeaf(s, target);
    }
    write.Commit();
    return ERROR_SUCCESS;
  });
}

LSTATUS SHDeleteKeyW(HKEY hkey, LPCWSTR pszSubKey) {
  return Run([&](Store& s) -> LSTATUS {
    KeyPath& parts = ParsePath(s, pszSubKey);
    KeyRef base = Resolve(s, hkey);
    WriteScope write(s);
    RequireKey(s, base);
    Id target = Walk(s, base.id, parts);
    if (!target) Fail(ERROR_FILE_NOT_FOUND);
    if (IsProtected(s, target)) Fail(ERROR_ACCESS_DENIED);
    DeleteDescendants(s, target);
    DeleteLeaf(s, target);
    write.Commit();
    return ERROR_SUCCESS;
  });
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPWSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime) {
  if (lpReserved || !lpName || !lpcchName || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
  return Run([&](Store& s) -> LSTATUS {
    KeyRef key = Resolve(s, hKey);
    Require(key, KEY_ENUMERATE_SUB_KEYS);
    ReadScope read(s);
    RequireKey(s, key);
    Stmt st(s, "SELECT name, class, written FROM keys WHERE parent = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    if (!st.Int(1, key.id).Int(2, dwIndex).Step()) return static_cast<LSTATUS>(ERROR_NO_MORE_ITEMS);
    std::u16string name = st.ColName(0);
    std::u16string cls = st.ColName(1);
    ULONGLONG written = static_cast<ULONGLONG>(st.ColInt(2));
    // A short buffer leaves the buffers and counts as they were.
    if (name.size() >= *lpcchName) return static_cast<LSTATUS>(ERROR_MORE_DATA);
    if (lpClass && cls.size() >= *lpcchClass) return static_cast<LSTATUS>(ERROR_MORE_DATA);
    std::memcpy(lpName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    *lpcchName = static_cast<DWORD>(name.size());
    if (lpClass) {
      std::memcpy(lpClass, cls.c_str(), (cls.size() + 1) * sizeof(WCHAR));
      *lpcchClass = static_cast<DWORD>(cls.size());
    }
    if (lpftLastWriteTime) {
      lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(written);
      lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(written >> 32);
    }
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD lpReserved, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime) {
  if (lpReserved || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
  return Run([&](Store& s) -> LSTATUS {
    KeyRef key = Resolve(s, hKey);
    Require(key, KEY_QUERY_VALUE);
    ReadScope read(s);
    RequireKey(s, key);
    std::u16string cls;
    ULONGLONG written = 0;
    {
      Stmt st(s, "SELECT class, written FROM keys WHERE id = ?1");
      if (st.Int(1, key.id).Step()) {
        cls = st.ColName(0);
        written = static_cast<ULONGLONG>(st.ColInt(1));
      }
    }
    Stmt keys(s, "SELECT count(*), ifnull(max(length(name)), 0), ifnull(max(length(class)), 0) FROM keys"
                 " WHERE parent = ?1");
    keys.Int(1, key.id).Step();
    Stmt vals(s, "SELECT count(*), ifnull(max(length(name)), 0), ifnull(max(length(data)), 0) FROM vals"
                 " WHERE key = ?1");
    vals.Int(1, key.id).Step();
    if (lpcSubKeys) *lpcSubKeys = static_cast<DWORD>(keys.ColInt(0));
    if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = static_cast<DWORD>(keys.ColInt(1) / 2);
    if (lpcbMaxClassLen) *lpcbMaxClassLen = static_cast<DWORD>(keys.ColInt(2) / 2);
    if (lpcValues) *lpcValues = static_cast<DWORD>(vals.ColInt(0));
    if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = static_cast<DWORD>(vals.ColInt(1) / 2);
    if (lpcbMaxValueLen) *lpcbMaxValueLen = static_cast<DWORD>(vals.ColInt(2));
    if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
    if (lpftLastWriteTime) {
      lpftLastWriteTime->dwLowDateTime = static_cast<DWORD>(written);
      lpftLastWriteTime->dwHighDateTime = static_cast<DWORD>(written >> 32);
    }
    if (lpClass) {
      if (cls.size() >= *lpcchClass) {
        *lpcchClass = static_cast<DWORD>(cls.size());
        return static_cast<LSTATUS>(ERROR_MORE_DATA);
      }
      std::memcpy(lpClass, cls.c_str(), (cls.size() + 1) * sizeof(WCHAR));
    }
    if (lpcchClass) *lpcchClass = static_cast<DWORD>(cls.size());
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

// --- Values ------------------------------------------------------------------------

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData) {
  if (lpReserved || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  return Run([&](Store& s) -> LSTATUS {
    KeyRef key = Resolve(s, hKey);
    Require(key, KEY_QUERY_VALUE);
    LSTATUS rc = ERROR_SUCCESS;
    // The bytes go straight from the row to the caller's buffer.
    const bool found = WithValue(s, key.id, key.serial, lpValueName, [&](DWORD type, const void* bytes, size_t n) {
      const DWORD size = static_cast<DWORD>(n);
      if (lpType) *lpType = type;
      if (lpData) {
        if (*lpcbData < size) {
          *lpcbData = size;
          rc = ERROR_MORE_DATA;
          return;
        }
        if (size) std::memcpy(lpData, bytes, size);
      }
      if (lpcbData) *lpcbData = size;
    });
    if (!found) return static_cast<LSTATUS>(ERROR_FILE_NOT_FOUND);
    return rc;
  });
}

LSTATUS RegGetValueW(HKEY hkey, LPCWSTR lpSubKey, LPCWSTR lpValue, DWORD dwFlags, LPDWORD pdwType, PVOID pvData,
                     LPDWORD pcbData) {
  const DWORD allowed = dwFlags & RRF_RT_ANY;
  if (!allowed || (pvData && !pcbData)) return ERROR_INVALID_PARAMETER;
  if (allowed != RRF_RT_ANY && (allowed & RRF_RT_REG_EXPAND_SZ) && !(dwFlags & RRF_NOEXPAND))
    return ERROR_INVALID_PARAMETER;
  const DWORD bufferSize = pcbData ? *pcbData : 0;
  LSTATUS rc = Run([&](Store& s) -> LSTATUS {
    KeyPath& parts = ParsePath(s, lpSubKey);
    KeyRef key = Resolve(s, hkey);
    if (parts.empty()) Require(key, KEY_QUERY_VALUE);
    Value value;
    Id id = key.id, serial = key.serial;
    if (!parts.empty()) {
      id = FindKey(s, key, parts, &serial);
      if (!id) Fail(ERROR_FILE_NOT_FOUND);
    }
    auto keep = [&](DWORD type, const void* bytes, size_t size) {
      value.type = type;
      if (size) value.data.assign(static_cast<const char*>(bytes), size);
    };
    try {
      if (!WithValue(s, id, serial, lpValue, keep)) Fail(ERROR_FILE_NOT_FOUND);
    } catch (const RegError& e) {
      // A sub-key deleted since it was found is a sub-key not found.
      if (e.code == ERROR_KEY_DELETED && !parts.empty()) Fail(ERROR_FILE_NOT_FOUND);
      throw;
    }
    if (value.type == REG_EXPAND_SZ && !(dwFlags & RRF_NOEXPAND)) Expand(value);
    if (allowed != RRF_RT_ANY) {
      if (!(allowed & TypeFlag(value.type))) Fail(ERROR_UNSUPPORTED_TYPE);
      // REG_BINARY passes a DWORD or QWORD restriction only with that size.
      if (value.type == REG_BINARY && (allowed == RRF_RT_DWORD || allowed == RRF_RT_QWORD) &&
          value.data.size() != (allowed == RRF_RT_DWORD ? 4u : 8u))
        Fail(ERROR_DATATYPE_MISMATCH);
    }
    if (value.type == REG_SZ || value.type == REG_EXPAND_SZ || value.type == REG_MULTI_SZ) Terminate(value);
    const DWORD size = static_cast<DWORD>(value.data.size());
    if (pdwType) *pdwType = value.type;
    if (pvData) {
      if (bufferSize < size) {
        *pcbData = size;
        return static_cast<LSTATUS>(ERROR_MORE_DATA);
      }
      std::memcpy(pvData, value.data.data(), size);
    }
    if (pcbData) *pcbData = size;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
  if (rc != ERROR_SUCCESS && (dwFlags & RRF_ZEROONFAILURE) && pvData) std::memset(pvData, 0, bufferSize);
  return rc;
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD /*Reserved*/, DWORD dwType, const BYTE* lpData,
                       DWORD cbData) {
  const std::u16string name = ValueName(lpValueName);
  if (name.size() > kMaxValueNameChars) return ERROR_INVALID_PARAMETER;
  if (!lpData && cbData) return ERROR_NOACCESS;
  if (const LONG fault = InjectedWriteFault(name)) return fault;
  return Run([&](Store& s) -> LSTATUS {
    KeyRef key = Resolve(s, hKey);
    Require(key, KEY_SET_VALUE);
    const std::u16string folded = FoldRegistryName(name);
    const std::u16string entry = ValueEntry(key.id, folded);
    WriteScope write(s, &entry);
    RequireKey(s, key);
    // An existing value keeps its place in the enumeration and its name.
    Stmt update(s, "UPDATE vals SET type = ?3, data = ?4 WHERE key = ?1 AND fold = ?2");
    update.Int(1, key.id).Name(2, folded).Int(3, dwType).Blob(4, lpData, cbData).Run();
    if (sqlite3_changes(s.db) == 0) {
      Stmt(s, "INSERT INTO vals(key, fold, name, type, data) VALUES(?1, ?2, ?3, ?4, ?5)")
          .Int(1, key.id)
          .Name(2, folded)
          .Name(3, name)
          .Int(4, dwType)
          .Blob(5, lpData, cbData)
          .Run();
    }
    Touch(s, key.id);
    write.Commit();
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  return Run([&](Store& s) -> LSTATUS {
    KeyRef key = Resolve(s, hKey);
    Require(key, KEY_SET_VALUE);
    const std::u16string folded = FoldRegistryName(ValueName(lpValueName));
    const std::u16string entry = ValueEntry(key.id, folded);
    WriteScope write(s, &entry);
    RequireKey(s, key);
    Stmt(s, "DELETE FROM vals WHERE key = ?1 AND fold = ?2").Int(1, key.id).Name(2, folded).Run();
    if (sqlite3_changes(s.db) == 0) Fail(ERROR_FILE_NOT_FOUND);
    Touch(s, key.id);
    write.Commit();
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD lpReserved,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (lpReserved || !lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
  return Run([&](Store& s) -> LSTATUS {
    KeyRef key = Resolve(s, hKey);
    Require(key, KEY_QUERY_VALUE);
    std::u16string name;
    Value value;
    {
      ReadScope read(s);
      RequireKey(s, key);
      Stmt st(s, "SELECT name, type, data FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
      if (!st.Int(1, key.id).Int(2, dwIndex).Step()) return static_cast<LSTATUS>(ERROR_NO_MORE_ITEMS);
      name = st.ColName(0);
      value.type = static_cast<DWORD>(st.ColInt(1));
      value.data = st.ColBytes(2);
    }
    const DWORD size = static_cast<DWORD>(value.data.size());
    if (lpType) *lpType = value.type;
    // A short name buffer: nothing is copied, the name count stays, the data
    // size is reported.
    if (name.size() >= *lpcchValueName) {
      if (lpcbData) *lpcbData = size;
      return static_cast<LSTATUS>(ERROR_MORE_DATA);
    }
    std::memcpy(lpValueName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    *lpcchValueName = static_cast<DWORD>(name.size());
    if (lpData) {
      if (*lpcbData < size) {
        *lpcbData = size;
        return static_cast<LSTATUS>(ERROR_MORE_DATA);
      }
      if (size) std::memcpy(lpData, value.data.data(), size);
    }
    if (lpcbData) *lpcbData = size;
    return static_cast<LSTATUS>(ERROR_SUCCESS);
  });
}
