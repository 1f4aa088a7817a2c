// The file functions on the virtual drives: file handles over host file
// descriptors with the platform's share modes, dispositions and error codes,
// attributes, file times, directory search with the platform's wildcards,
// copy, move, delete, folders and temporary file names.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/qvplat.h"
#include "platform/winfile.h"
#include "platform/winstring.h"
#include "platform/winsync.h"

namespace {

// ---------------------------------------------------------------------------
// Times: FILETIME counts 100-ns intervals since 1601-01-01 UTC.

constexpr long long kTicksPerSecond = 10000000LL;
// The distance is 11644473600 seconds, times 10000000 ticks each. It is added on the way to ticks
// and taken off on the way back.
constexpr long long kEpochTicks = 116444736000000000LL;  // 1601 to 1970

ULONGLONG TicksFromTimespec(const timespec& ts) {
  // The nanoseconds are cut to whole ticks: 1 second and 250 ns after 1970 gives 10000000 + 2
  // ticks plus the epoch offset, and the last 50 ns are lost.
  long long ticks = static_cast<long long>(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100 + kEpochTicks;
  // A host time before 1601 would turn into a huge unsigned number, so it becomes 0.
  return ticks < 0 ? 0 : static_cast<ULONGLONG>(ticks);
}

timespec TimespecFromTicks(ULONGLONG ticks) {
  long long rel = static_cast<long long>(ticks) - kEpochTicks;
  long long sec = rel / kTicksPerSecond;
  long long rem = rel % kTicksPerSecond;
  // Division in C++ rounds toward zero, but tv_nsec must lie between 0 and 999999999 even before
  // 1970. One tick before the epoch (rel = -1) gives sec 0 and rem -1 first, and after this step
  // sec -1 and rem 9999999, which is 999999900 ns.
  if (rem < 0) {
    rem += kTicksPerSecond;
    --sec;
  }
  timespec ts{};
  ts.tv_sec = static_cast<time_t>(sec);
  ts.tv_nsec = static_cast<long>(rem * 100);
  return ts;
}

FILETIME SplitTicks(ULONGLONG ticks) {
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

// The high half is widened before the shift; shifted as a 32-bit value it would be undefined.
ULONGLONG JoinTicks(const FILETIME& ft) {
  return (static_cast<ULONGLONG>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
}

// ---------------------------------------------------------------------------
// Errors.

DWORD ErrorFromErrno(int err) {
  // ENOENT alone cannot say whether the file or a folder on the way is missing. Callers that know
  // the path go through StatError or MissingError to tell the two apart; an errno not listed here
  // becomes ERROR_GEN_FAILURE.
  switch (err) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_ALREADY_EXISTS;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case EBUSY:
      return ERROR_BUSY;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EINVAL:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_GEN_FAILURE;
  }
}

std::string ParentOf(const std::string& host) {
  size_t slash = host.rfind('/');
  // "/a/b" gives "/a", while "/a" and a path without a slash both give "/", so the result is never
  // empty.
  if (slash == std::string::npos || slash == 0) return "/";
  return host.substr(0, slash);
}

bool IsHostDir(const std::string& host) {
  struct stat st;
  // stat follows links, so a link that leads to a folder counts as a folder here.
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The platform tells a missing file in an existing folder from a missing
// folder on the way.
DWORD MissingError(const std::string& host) {
  return IsHostDir(ParentOf(host)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

DWORD StatError(int err, const std::string& host) {
  return err == ENOENT ? MissingError(host) : ErrorFromErrno(err);
}

// Returns FALSE so that a BOOL function can set the error and leave in one statement.
BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The host path of a path argument; false with the error set when there is none.
bool Resolve(LPCWSTR path, std::string& host) {
  // Three kinds of bad path get three errors: a null pointer is a bad parameter, an empty string a
  // path that is not found, and a path without a host counterpart an invalid name.
  if (!path) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  if (!*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  // The result goes into the caller's string, which lets CreateFileW pass in one that already has
  // room from an earlier file.
  qvplat::HostPathInto(path, host);
  if (host.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return false;
  }
  return true;
}

bool EndsWithSeparator(std::u16string_view path) {
  return !path.empty() && (path.back() == u'\\' || path.back() == u'/');
}

// ---------------------------------------------------------------------------
// Attributes. Read-only is the host's owner-write bit for files; hidden,
// system, archive and the other stored bits live in an extended attribute
// (or, on a host file system without them, in a table of this process).

constexpr const char* kAttributesXattr = "user.qv.attributes";
constexpr const char* kCreatedXattr = "user.qv.created";
// What a caller may ask for. CreateFileW receives these bits mixed with FILE_FLAG_ values in one
// argument, and this mask separates them.
constexpr DWORD kSettableAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_TEMPORARY |
                                      FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
// FILE_ATTRIBUTE_NORMAL means "no other attribute", so it is never stored; AttributesOf puts it
// back when nothing else is set.
constexpr DWORD kStoredAttributes = kSettableAttributes & ~FILE_ATTRIBUTE_NORMAL;

// A file is known by device and inode, not by name. Two spellings, two hard links, or a link
// followed to its target all lead to the same share records and the same side table values.
struct FileKey {
  dev_t dev;
  ino_t ino;
  bool operator<(const FileKey& other) const { return dev != other.dev ? dev < other.dev : ino < other.ino; }
  bool operator==(const FileKey& other) const { return dev == other.dev && ino == other.ino; }
};

FileKey KeyOf(const struct stat& st) { return FileKey{st.st_dev, st.st_ino}; }

// The values for files whose file system refuses extended attributes. They last only as long as
// the process, and both maps may be touched only with the lock held.
struct SideTable {
  std::mutex lock;
  std::map<FileKey, DWORD> attributes;
  std::map<FileKey, ULONGLONG> created;
};
SideTable& Side() {
  static SideTable table;
  return table;
}

bool Unsupported(int err) { return err == ENOTSUP || err == EOPNOTSUPP; }

// A host file named by descriptor (when >= 0) or by path.
struct HostFile {
  // The path is a reference, so a HostFile must not outlive the string it was made from. The key
  // serves only the side table; the host calls use the descriptor or the path.
  int fd;
  const std::string& path;
  FileKey key;
};

// Reads one stored number of a file. Only an attribute of exactly sizeof(T) bytes counts; a
// missing one or one of another length gives nullopt. The side table is asked only when the file
// system reports that it has no such attributes.
template <class T>
std::optional<T> LoadValue(const HostFile& file, const char* name, std::map<FileKey, T> SideTable::*side) {
  unsigned char bytes[sizeof(T)];
  ssize_t got = file.fd >= 0 ? fgetxattr(file.fd, name, bytes, sizeof(bytes))
                             : getxattr(file.path.c_str(), name, bytes, sizeof(bytes));
  if (got == static_cast<ssize_t>(sizeof(T))) {
    T value = 0;
    // The lowest byte comes first whatever the host's byte order: the bytes 22 00 00 00 (hex) give
    // 0x22. StoreValue writes the same order, and the two must stay in step.
    for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(bytes[i]) << (8 * i);
    return value;
  }
  if (got < 0 && Unsupported(errno)) {
    SideTable& table = Side();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = (table.*side).find(file.key);
    if (it != (table.*side).end()) return it->second;
  }
  return std::nullopt;
}

// The counterpart of LoadValue: creates the attribute or replaces its value, and falls back to the
// side table under the same condition, so that a value stored there is found again.
template <class T>
void StoreValue(const HostFile& file, const char* name, std::map<FileKey, T> SideTable::*side, T value) {
  unsigned char bytes[sizeof(T)];
  for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  int rc = file.fd >= 0 ? fsetxattr(file.fd, name, bytes, sizeof(bytes), 0)
                        : setxattr(file.path.c_str(), name, bytes, sizeof(bytes), 0);
  if (rc != 0 && Unsupported(errno)) {
    SideTable& table = Side();
    std::lock_guard<std::mutex> guard(table.lock);
    (table.*side)[file.key] = value;
  }
}

// nullopt (nothing stored) differs from a stored 0. Without a value a file shows the archive bit
// by default; with a stored 0 that bit has been cleared on purpose and the file shows as
// FILE_ATTRIBUTE_NORMAL.
std::optional<DWORD> LoadStoredBits(const HostFile& file) {
  return LoadValue<DWORD>(file, kAttributesXattr, &SideTable::attributes);
}
void StoreBits(const HostFile& file, DWORD bits) {
  StoreValue<DWORD>(file, kAttributesXattr, &SideTable::attributes, bits & kStoredAttributes);
}

// The stored bits, or the defaults: a file carries the archive bit, a folder nothing.
DWORD StoredBitsOrDefault(const HostFile& file, const struct stat& st) {
  std::optional<DWORD> bits = LoadStoredBits(file);
  // The mask is applied on reading too, since the attribute on the disk may hold other bits than
  // StoreBits writes.
  if (bits) return *bits & kStoredAttributes;
  return S_ISDIR(st.st_mode) ? 0 : FILE_ATTRIBUTE_ARCHIVE;
}

DWORD AttributesOf(const HostFile& file, const struct stat& st) {
  DWORD attributes = StoredBitsOrDefault(file, st);
  if (S_ISDIR(st.st_mode)) {
    attributes |= FILE_ATTRIBUTE_DIRECTORY;
  } else {
    // For a file the owner-write bit of the host alone decides read-only, whatever the stored
    // value says. A folder keeps the stored bit. A file of mode 0444 with nothing stored gives
    // archive and read-only, 0x21.
    attributes &= ~FILE_ATTRIBUTE_READONLY;
    if (!(st.st_mode & S_IWUSR)) attributes |= FILE_ATTRIBUTE_READONLY;
  }
  // FILE_ATTRIBUTE_NORMAL is valid only alone, so it appears just when no other bit is left.
  return attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
}

void SetHostReadOnly(int fd, const std::string& path, const struct stat& st, bool readOnly) {
  mode_t mode = st.st_mode & 07777;
  // The two directions are not mirror images: setting read-only takes write access from owner,
  // group and others, clearing it gives it back to the owner only. Mode 0664 becomes 0444 and then
  // 0644.
  mode_t wanted = readOnly ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
  if (wanted == mode) return;
  if (fd >= 0)
    (void)fchmod(fd, wanted);
  else
    (void)chmod(path.c_str(), wanted);
}

ULONGLONG CreationTicks(const HostFile& file, const struct stat& st) {
  // A time set through SetFileTime comes first, then the host's own birth time, and last the time
  // of the last write when the file system reports no birth time.
  if (std::optional<ULONGLONG> stored = LoadValue<ULONGLONG>(file, kCreatedXattr, &SideTable::created)) return *stored;
  struct statx sx;
  // With AT_EMPTY_PATH and an empty name, statx describes the descriptor itself.
  int rc = file.fd >= 0 ? statx(file.fd, "", AT_EMPTY_PATH, STATX_BTIME, &sx)
                        : statx(AT_FDCWD, file.path.c_str(), 0, STATX_BTIME, &sx);
  // statx can succeed without filling in the birth time; only the mask tells whether the field
  // holds one.
  if (rc == 0 && (sx.stx_mask & STATX_BTIME)) {
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(sx.stx_btime.tv_sec);
    ts.tv_nsec = static_cast<long>(sx.stx_btime.tv_nsec);
    return TicksFromTimespec(ts);
  }
  return TicksFromTimespec(st.st_mtim);
}

// ---------------------------------------------------------------------------
// Share modes between this process's open handles of one file. The access
// classes line up with the share bits: 1 read, 2 write, 4 delete.

DWORD AccessClass(DWORD access) {
  // Translates the access rights of an open into the bits of the share modes, so that Conflicts
  // can compare the two with plain bit operations. Execute counts as read. An open for attributes
  // only gives 0.
  DWORD cls = 0;
  if (access & (GENERIC_READ | GENERIC_EXECUTE | GENERIC_ALL | FILE_READ_DATA | FILE_EXECUTE)) cls |= FILE_SHARE_READ;
  if (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA)) cls |= FILE_SHARE_WRITE;
  if (access & (DELETE | GENERIC_ALL)) cls |= FILE_SHARE_DELETE;
  return cls;
}

// `cls` is what an open does with the file, `share` what it allows other opens to do, both in the
// same three bits.
struct OpenRecord {
  DWORD cls;
  DWORD share;
};

// An open that asks for none of read, write or delete takes part in no check.
bool Conflicts(const OpenRecord& a, const OpenRecord& b) {
  if (!a.cls || !b.cls) return false;
  // Each side has to allow what the other does. A reader that shares read (cls 1, share 1) against
  // a writer that shares read and write (cls 2, share 3): the reader's 1 is allowed, but the
  // writer's 2 is not in the reader's share, so they conflict.
  return (a.cls & ~b.share) || (b.cls & ~a.share);
}

struct ShareTable {
  std::mutex lock;
  // The records belong to the file objects and are only pointed to. Each must stay at its address
  // until UnregisterOpen has taken it out.
  std::multimap<FileKey, const OpenRecord*> opens;
  // Entries of closed opens, kept (up to kSpareNodes) to be filled in again
  // at the next open instead of allocating one: a program reading many
  // small files opens and closes them one after another.
  static constexpr size_t kSpareNodes = 16;
  std::vector<std::multimap<FileKey, const OpenRecord*>::node_type> spare;
};
// Never destroyed: a file still open when the process ends is closed by
// the handle table's end, or by another static's destructor, whichever
// order they go in.
ShareTable& Shares() {
  static ShareTable* table = new ShareTable;
  return *table;
}

// Only asks whether such an open would conflict and enters nothing; deletes and moves use it, as
// they hold no handle.
bool ShareConflict(const FileKey& key, const OpenRecord& wanted) {
  ShareTable& table = Shares();
  std::lock_guard<std::mutex> guard(table.lock);
  auto range = table.opens.equal_range(key);
  for (auto it = range.first; it != range.second; ++it)
    if (Conflicts(*it->second, wanted)) return true;
  return false;
}

// The check and the entry happen under one lock; otherwise two threads could both pass the check
// and then both enter opens that exclude each other. False means a conflict, and nothing was
// entered.
bool RegisterOpen(const FileKey& key, const OpenRecord* record) {
  ShareTable& table = Shares();
  std::lock_guard<std::mutex> guard(table.lock);
  auto range = table.opens.equal_range(key);
  for (auto it = range.first; it != range.second; ++it)
    if (Conflicts(*it->second, *record)) return false;
  if (table.spare.empty()) {
    table.opens.emplace(key, record);
  } else {
    auto node = std::move(table.spare.back());
    table.spare.pop_back();
    // The key of an entry can be changed only while its node is outside the map, as here.
    node.key() = key;
    node.mapped() = record;
    table.opens.insert(std::move(node));
  }
  return true;
}

void UnregisterOpen(const FileKey& key, const OpenRecord* record) {
  ShareTable& table = Shares();
  std::lock_guard<std::mutex> guard(table.lock);
  auto range = table.opens.equal_range(key);
  for (auto it = range.first; it != range.second; ++it) {
    // Compared by address, not by content: several opens of one file can have equal records, and
    // only the caller's own may go.
    if (it->second == record) {
      if (table.spare.size() < ShareTable::kSpareNodes) {
        // Room for all spare nodes is made once, so later closes do not allocate for them.
        if (table.spare.capacity() == 0) table.spare.reserve(ShareTable::kSpareNodes);
        // Taking the node out ends the iterator's use in the map, so the loop must not go on after
        // this.
        table.spare.push_back(table.opens.extract(it));
      } else {
        table.opens.erase(it);
      }
      return;
    }
  }
}

// Deleting or renaming a file is a delete-access open that shares everything.
bool DeleteBlocked(const struct stat& st) {
  // Since this pretended open shares all three classes, only the other side can object: the file
  // is blocked when some open in this process reads, writes or deletes it without
  // FILE_SHARE_DELETE.
  return ShareConflict(KeyOf(st), OpenRecord{FILE_SHARE_DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE});
}

// ---------------------------------------------------------------------------
// File handles.

// What closed files leave for the next files opened: their objects' blocks
// and their host paths' room. A program that opens and closes files one
// after another (a description and its includes) then makes no allocation
// for either. Never destroyed: files closed at the process's end still
// give theirs back.
constexpr size_t kSpareFiles = 16;
// Two independent stores, blocks and paths, under one lock. Each keeps at most kSpareFiles items.
struct SpareFileRoom {
  std::mutex lock;
  std::vector<void*> blocks;
  size_t blockBytes = 0;  // the one size of the blocks kept
  std::vector<std::string> paths;
};
SpareFileRoom& Spares() {
  static SpareFileRoom* spares = new SpareFileRoom;
  return *spares;
}

std::string TakeSparePath() {
  SpareFileRoom& spares = Spares();
  std::lock_guard<std::mutex> guard(spares.lock);
  if (spares.paths.empty()) return {};
  std::string path = std::move(spares.paths.back());
  spares.paths.pop_back();
  // clear() keeps the string's room, which is the point of storing it; only the old text goes.
  path.clear();
  return path;
}

void GiveBackPath(std::string&& path) {
  // A path with unusually much room is not kept, so that one very long name does not hold its
  // memory for the rest of the process. When this function returns early the string stays with the
  // caller, who frees it.
  if (path.capacity() > 4096) return;
  SpareFileRoom& spares = Spares();
  std::lock_guard<std::mutex> guard(spares.lock);
  if (spares.paths.size() >= kSpareFiles) return;
  if (spares.paths.capacity() == 0) spares.paths.reserve(kSpareFiles);
  spares.paths.push_back(std::move(path));
}

// The allocator of the file objects (with their shared count): blocks of
// closed files are used again.
template <typename T>
struct SpareBlockAllocator {
  using value_type = T;
  SpareBlockAllocator() = default;
  // allocate_shared does not allocate a plain FileObject: it rebinds the allocator to its own
  // type, which holds the count and the object in one block, and converts through this
  // constructor. There is no state to carry over.
  template <typename U>
  SpareBlockAllocator(const SpareBlockAllocator<U>&) {}
  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    SpareFileRoom& spares = Spares();
    {
      std::lock_guard<std::mutex> guard(spares.lock);
      // A block fits only when it has exactly the size asked for; a different size goes to
      // operator new, outside the lock.
      if (spares.blockBytes == bytes && !spares.blocks.empty()) {
        void* block = spares.blocks.back();
        spares.blocks.pop_back();
        return static_cast<T*>(block);
      }
    }
    return static_cast<T*>(::operator new(bytes));
  }
  void deallocate(T* block, size_t n) {
    const size_t bytes = n * sizeof(T);
    SpareFileRoom& spares = Spares();
    {
      std::lock_guard<std::mutex> guard(spares.lock);
      // The first block given back fixes the one size that is kept from then on. Blocks of another
      // size, and those beyond kSpareFiles, are freed at once.
      if ((spares.blockBytes == 0 || spares.blockBytes == bytes) && spares.blocks.size() < kSpareFiles) {
        if (spares.blocks.capacity() == 0) spares.blocks.reserve(kSpareFiles);
        spares.blockBytes = bytes;
        spares.blocks.push_back(block);
        return;
      }
    }
    ::operator delete(block);
  }
  // Any two of these allocators are equal because all use the same store, so a block taken through
  // one may be given back through another.
  template <typename U>
  bool operator==(const SpareBlockAllocator<U>&) const {
    return true;
  }
};

// One open file or folder. The handle table and running calls share it by shared pointer, and the
// destructor gives back what OpenHostFile acquired once the last of them lets go.
struct FileObject : qvplat::KernelObject {
  int fd = -1;
  std::string host;
  FileKey key{};
  OpenRecord record{};
  // Set only after RegisterOpen has succeeded; an object without it has no entry for the
  // destructor to remove.
  bool registered = false;
  bool isDir = false;
  bool canRead = false;
  bool canWrite = false;
  // The open asked for appending but not for general write access, so WriteFile puts its data at
  // the end of the file.
  bool appendOnly = false;
  // Separate from canWrite, since an open may ask for FILE_WRITE_ATTRIBUTES alone; SetFileTime
  // tests it.
  bool canWriteAttributes = false;
  bool deleteOnClose = false;
  // True once the archive bit needs no more care through this object. Atomic because threads can
  // write through the same handle at once.
  std::atomic<bool> archiveMarked{false};

  ~FileObject() override {
    // The share table points at this object's record, so the entry must be gone before the object
    // is.
    if (registered) UnregisterOpen(key, &record);
    if (deleteOnClose) {
      if (isDir)
        (void)rmdir(host.c_str());
      else
        (void)unlink(host.c_str());
    }
    if (fd >= 0) close(fd);
    // Comes last, as the steps above still use the path.
    GiveBackPath(std::move(host));
  }

  HostFile Host() const { return HostFile{fd, host, key}; }

  // A change of the content sets the archive bit, as on the platform.
  void MarkArchive() {
    // Only the first change through this object pays for the host calls on the attributes; later
    // writes return here.
    if (archiveMarked.exchange(true)) return;
    std::optional<DWORD> bits = LoadStoredBits(Host());
    // With nothing stored the file already shows the archive bit by default, so there is nothing
    // to write.
    if (bits && !(*bits & FILE_ATTRIBUTE_ARCHIVE)) StoreBits(Host(), *bits | FILE_ATTRIBUTE_ARCHIVE);
  }
};

// The shared pointer returned keeps the object and its descriptor open for the caller, even if
// another thread closes the handle during the call.
std::shared_ptr<FileObject> FileFromHandle(HANDLE handle) {
  auto file = qvplat::LookupHandleAs<FileObject>(handle);
  if (!file) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

struct OpenResult {
  // Empty on failure. Callers test this and not `error`, because a success can carry
  // ERROR_ALREADY_EXISTS.
  std::shared_ptr<FileObject> file;
  DWORD error = ERROR_SUCCESS;  // the failure, or the last error of a success
};

// The host path is taken by value: the file object keeps it, and CreateFileW
// moves its own in.
OpenResult OpenHostFile(std::string hostPath, DWORD access, DWORD share, DWORD disposition, DWORD flagsAndAttributes) {
  // The steps run in a fixed order: note what the caller wants, look at what is there, open it
  // without changing the content, enter it in the share table, and only then truncate or set
  // attributes. An open refused for its share mode therefore leaves the existing content as it
  // was.
  OpenResult result;
  // The five dispositions are the consecutive numbers 1 to 5, so a range test is enough.
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING) {
    result.error = ERROR_INVALID_PARAMETER;
    return result;
  }
  auto file = std::allocate_shared<FileObject>(SpareBlockAllocator<FileObject>{});
  file->host = std::move(hostPath);
  // hostPath has been moved from, so the rest of the function must use the object's own string.
  const std::string& host = file->host;
  file->deleteOnClose = (flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0;
  // Deleting on close counts as delete access: it conflicts with each other open that does not
  // share delete.
  file->record.cls = AccessClass(access) | (file->deleteOnClose ? FILE_SHARE_DELETE : 0);
  file->record.share = share & (FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
  file->canRead = (file->record.cls & FILE_SHARE_READ) != 0;
  file->canWrite = (file->record.cls & FILE_SHARE_WRITE) != 0;
  // FILE_APPEND_DATA alone gives an append-only handle; together with FILE_WRITE_DATA or a generic
  // write right the file pointer decides where data goes.
  file->appendOnly = (access & FILE_APPEND_DATA) && !(access & (FILE_WRITE_DATA | GENERIC_WRITE | GENERIC_ALL));
  file->canWriteAttributes = (access & (GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_ATTRIBUTES)) != 0;
  if (disposition == TRUNCATE_EXISTING && !file->canWrite) {
    result.error = ERROR_INVALID_PARAMETER;
    return result;
  }
  DWORD requested = flagsAndAttributes & kSettableAttributes;

  // FILE_FLAG_OPEN_REPARSE_POINT: a symbolic link as the last component is
  // not followed. The host cannot open a link itself for data, so such an
  // open fails with ERROR_ACCESS_DENIED instead of reaching the link's
  // target (a dangling link is not created through either).
  const bool noFollow = (flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT) != 0;
  struct stat st;
  bool exists = (noFollow ? lstat(host.c_str(), &st) : stat(host.c_str(), &st)) == 0;
  // A missing name may still be created below; any other failure, such as a file where a folder is
  // needed, ends the open.
  if (!exists && errno != ENOENT) {
    result.error = ErrorFromErrno(errno);
    return result;
  }
  if (noFollow && exists && S_ISLNK(st.st_mode)) {
    result.error = ERROR_ACCESS_DENIED;
    return result;
  }
  // O_CLOEXEC keeps the descriptor out of programs this process starts. O_NOFOLLOW repeats the
  // link check at the moment of the open itself.
  int hostFlags = O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0);
  // The host needs some mode for every open, so one without read or write access (attributes only,
  // or delete) is opened for reading; canRead stays false and ReadFile refuses it.
  if (file->canRead && file->canWrite)
    hostFlags |= O_RDWR;
  else if (file->canWrite)
    hostFlags |= O_WRONLY;
  else
    hostFlags |= O_RDONLY;

  if (exists && S_ISDIR(st.st_mode)) {
    // As on the platform, a folder can be opened only with FILE_FLAG_BACKUP_SEMANTICS, and it has
    // no content to be replaced or truncated.
    if (!(flagsAndAttributes & FILE_FLAG_BACKUP_SEMANTICS) || disposition == CREATE_ALWAYS ||
        disposition == TRUNCATE_EXISTING) {
      result.error = ERROR_ACCESS_DENIED;
      return result;
    }
    if (disposition == CREATE_NEW) {
      result.error = ERROR_FILE_EXISTS;
      return result;
    }
    file->isDir = true;
    // A folder's handle serves for its times and attributes, not for data. The record keeps its
    // access class, so share modes still apply to the folder.
    file->canRead = file->canWrite = false;
    file->fd = open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (noFollow ? O_NOFOLLOW : 0));
  } else if (exists) {
    if (disposition == CREATE_NEW) {
      result.error = ERROR_FILE_EXISTS;
      return result;
    }
    bool truncating = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    // The stored attributes (a host call of their own) matter only to an
    // open that writes, truncates or deletes.
    if (file->canWrite || truncating || file->deleteOnClose) {
      // Nothing is open yet, so the attributes are read by path.
      HostFile probe{-1, host, KeyOf(st)};
      DWORD current = AttributesOf(probe, st);
      if (current & FILE_ATTRIBUTE_READONLY) {
        result.error = ERROR_ACCESS_DENIED;
        return result;
      }
      // CREATE_ALWAYS over a hidden or system file has to ask for the same bits again. If the file
      // is hidden, a request with FILE_ATTRIBUTE_NORMAL is refused and one with
      // FILE_ATTRIBUTE_HIDDEN goes on.
      if (disposition == CREATE_ALWAYS &&
          (current & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM) & ~requested)) {
        result.error = ERROR_ACCESS_DENIED;
        return result;
      }
    }
    // Opened without O_TRUNC even when the content is to go: the share check has not been made
    // yet.
    file->fd = open(host.c_str(), hostFlags);
  } else {
    if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING) {
      result.error = MissingError(host);
      return result;
    }
    // O_EXCL makes certain that this call created the file, which the steps for new files below
    // rely on. A file that appeared since the check above ends in ERROR_FILE_EXISTS.
    file->fd = open(host.c_str(), hostFlags | O_CREAT | O_EXCL, 0666);
    if (file->fd < 0 && errno == EEXIST) {
      result.error = ERROR_FILE_EXISTS;
      return result;
    }
  }
  if (file->fd < 0) {
    // ELOOP: a link put in place after the check above.
    result.error = errno == ENOENT ? MissingError(host)
                   : errno == ELOOP ? static_cast<DWORD>(ERROR_ACCESS_DENIED)
                                    : ErrorFromErrno(errno);
    return result;
  }
  struct stat opened;
  if (fstat(file->fd, &opened) != 0) {
    result.error = ErrorFromErrno(errno);
    return result;
  }
  // Taken from the open descriptor, not from the earlier look at the path, since the name may have
  // come to mean another file in between.
  file->key = KeyOf(opened);
  if (!RegisterOpen(file->key, &file->record)) {
    // A file this call created cannot conflict; an existing one stays as it was.
    file->deleteOnClose = false;
    result.error = ERROR_SHARING_VIOLATION;
    return result;
  }
  file->registered = true;

  if (!exists) {
    // Read-only is left out because it lives in the host's mode. A request for hidden stores 0x22
    // (hidden and archive); a request for normal comes to the archive bit alone, which is the
    // default and needs no host call.
    DWORD bits = (requested | FILE_ATTRIBUTE_ARCHIVE) & kStoredAttributes & ~FILE_ATTRIBUTE_READONLY;
    if (bits != FILE_ATTRIBUTE_ARCHIVE) StoreBits(file->Host(), bits);
    // The descriptor is already open, so the caller can still write through this handle although
    // the file is now read-only for later opens.
    if (requested & FILE_ATTRIBUTE_READONLY) SetHostReadOnly(file->fd, host, opened, true);
    file->archiveMarked = true;
    result.error = ERROR_SUCCESS;
  } else if (!file->isDir && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING)) {
    // CREATE_ALWAYS is allowed without write access; the descriptor is then read-only and cannot
    // be truncated, so the path is used.
    int rc = file->canWrite ? ftruncate(file->fd, 0) : truncate(host.c_str(), 0);
    if (rc != 0) {
      result.error = ErrorFromErrno(errno);
      return result;
    }
    DWORD bits = StoredBitsOrDefault(file->Host(), opened);
    if (disposition == CREATE_ALWAYS) bits |= requested & kStoredAttributes & ~FILE_ATTRIBUTE_READONLY;
    bits |= FILE_ATTRIBUTE_ARCHIVE;
    if (LoadStoredBits(file->Host())) StoreBits(file->Host(), bits);
    if (disposition == CREATE_ALWAYS && (requested & FILE_ATTRIBUTE_READONLY))
      SetHostReadOnly(file->fd, host, opened, true);
    file->archiveMarked = true;
    result.error = disposition == CREATE_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
  } else {
    // CreateFileW passes this on as the last error, which is how a caller of OPEN_ALWAYS learns
    // whether the file was found or made.
    result.error = disposition == OPEN_ALWAYS ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS;
  }
  result.file = std::move(file);
  return result;
}

// ---------------------------------------------------------------------------
// Wildcards. The platform's search turns '?' into "any character, or nothing
// before a dot or at the end", '*' before a dot into "anything up to the last
// dot", a dot before a wildcard or at the end into "a dot, or nothing at the
// end"; "*.*" matches every name. Names compare without regard to case.

constexpr char16_t kDosStar = 0xF001;
// These values lie in Unicode's private use area and stand for the special wildcards only inside a
// transformed pattern.
constexpr char16_t kDosQm = 0xF002;
constexpr char16_t kDosDot = 0xF003;

std::u16string TransformPattern(std::u16string_view pattern) {
  // Taken literally the pattern would ask for a dot; as a single star it also finds names without
  // one.
  if (pattern == u"*.*") return u"*";
  std::u16string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char16_t c = pattern[i];
    // 0 stands for the end of the pattern. "*.txt" becomes kDosStar and ".TXT"; "a?.*" becomes
    // "A", kDosQm, kDosDot and a plain "*".
    char16_t next = i + 1 < pattern.size() ? pattern[i + 1] : 0;
    if (c == u'?')
      out += kDosQm;
    else if (c == u'*' && next == u'.')
      out += kDosStar;
    else if (c == u'.' && (next == 0 || next == u'?' || next == u'*'))
      out += kDosDot;
    else
      out += qvplat::ToUpperString(std::u16string_view(&c, 1));
  }
  return out;
}

// Both arguments must be upper-cased already. The table replaces a recursive search, so the work
// is bounded by pattern length times name length however many stars there are.
bool MatchPattern(const std::u16string& pattern, const std::u16string& foldedName) {
  const size_t np = pattern.size();
  const size_t nn = foldedName.size();
  size_t lastDot = foldedName.rfind(u'.');
  // reach[i][j]: pattern[i..] can match name[j..]. Filled from the end.
  std::vector<std::vector<char>> reach(np + 1, std::vector<char>(nn + 1, 0));
  // The end of the pattern matches the end of the name and nothing else; all other answers are
  // built up from this one.
  reach[np][nn] = 1;
  for (size_t ii = np; ii-- > 0;) {
    char16_t p = pattern[ii];
    // Runs backwards as well, because a star looks at the next position in its own row, which must
    // be filled in first.
    for (size_t jj = nn + 1; jj-- > 0;) {
      bool ok = false;
      bool atEnd = jj == nn;
      switch (p) {
        case u'*':
          // The star either ends here or takes one more character and stays.
          ok = reach[ii + 1][jj] || (!atEnd && reach[ii][jj + 1]);
          break;
        case kDosStar: {
          // Consumes characters while the last dot is still ahead of it.
          bool mayConsume = !atEnd && (lastDot == std::u16string::npos || jj != lastDot);
          // It never takes the last dot itself. For "*.TXT" and the name "A.B.TXT" the last dot is
          // at index 3, so the star takes "A.B" and the rest matches ".TXT".
          ok = reach[ii + 1][jj] || (mayConsume && reach[ii][jj + 1]);
          break;
        }
        case kDosQm:
          if (atEnd || foldedName[jj] == u'.')
            ok = reach[ii + 1][jj];
          else
            ok = reach[ii + 1][jj + 1];
          break;
        case kDosDot:
          // This lets "README.*" find "README": the dot matches nothing at the end, and so does
          // the star after it.
          if (atEnd)
            ok = reach[ii + 1][jj];
          else
            ok = foldedName[jj] == u'.' && reach[ii + 1][jj + 1];
          break;
        default:
          ok = !atEnd && foldedName[jj] == p && reach[ii + 1][jj + 1];
          break;
      }
      reach[ii][jj] = ok ? 1 : 0;
    }
  }
  return reach[0][0] != 0;
}

// Tells whether a single name, without folders, can exist on the platform. Separators and the
// colon are refused, so a whole path does not pass; an empty name does, and callers test for that
// themselves.
bool ValidNameChars(std::u16string_view name, bool allowWildcards) {
  for (char16_t c : name) {
    if (c < 0x20) return false;
    switch (c) {
      case u'<':
      case u'>':
      case u':':
      case u'"':
      case u'|':
      case u'\\':
      case u'/':
        return false;
      case u'?':
      case u'*':
        if (!allowWildcards) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Directory search.

struct FindObject : qvplat::KernelObject {
  // The complete result, collected by FindFirstFileW. FindNextFileW only hands it out, so changes
  // in the folder after the search began do not show.
  std::vector<WIN32_FIND_DATAW> entries;
  size_t next = 0;
};

// A symbolic link is reported as itself, as the platform's file system
// reports one: a reparse point (a folder when it leads to one), with a size
// of its own of 0. `st` is the link's own (lstat).
DWORD LinkAttributesOf(const std::string& host) {
  struct stat target;
  // A link whose target is missing fails this test and is reported as a link to a file.
  const bool folder = stat(host.c_str(), &target) == 0 && S_ISDIR(target.st_mode);
  return FILE_ATTRIBUTE_REPARSE_POINT | (folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE);
}

WIN32_FIND_DATAW FindDataFor(const std::u16string& name, const std::string& host, const struct stat& st) {
  // Starts as all zeros, which also ends cFileName after the copy below.
  WIN32_FIND_DATAW data{};
  HostFile file{-1, host, KeyOf(st)};
  const bool link = S_ISLNK(st.st_mode);
  data.dwFileAttributes = link ? LinkAttributesOf(host) : AttributesOf(file, st);
  if (link) data.dwReserved0 = IO_REPARSE_TAG_SYMLINK;
  data.ftCreationTime = SplitTicks(CreationTicks(file, st));
  data.ftLastAccessTime = SplitTicks(TicksFromTimespec(st.st_atim));
  data.ftLastWriteTime = SplitTicks(TicksFromTimespec(st.st_mtim));
  ULONGLONG size = S_ISDIR(st.st_mode) || link ? 0 : static_cast<ULONGLONG>(st.st_size);
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  // A longer name is cut to 259 characters so that the terminating zero still fits into MAX_PATH.
  size_t n = std::min<size_t>(name.size(), MAX_PATH - 1);
  std::copy(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), data.cFileName);
  return data;
}

bool HasWildcards(std::u16string_view pattern) {
  return pattern.find_first_of(u"*?") != std::u16string_view::npos;
}

std::u16string FullPathOf(LPCWSTR path) {
  // The first call returns the room needed including the final zero, the second the length without
  // it.
  DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::u16string full(needed, u'\0');
  DWORD got = GetFullPathNameW(path, needed, full.data(), nullptr);
  // A result that no longer fits means the full path grew between the two calls; the answer is
  // then empty, as for a failure.
  if (got == 0 || got >= needed) return {};
  full.resize(got);
  return full;
}

// Exactly a letter's place, a colon and a backslash, as in "C:\"; a longer path has more than
// three characters.
bool IsDriveRoot(const std::u16string& full) { return full.size() == 3 && full[1] == u':' && full[2] == u'\\'; }

// ---------------------------------------------------------------------------
// Copying, shared by CopyFileW and the moves between host file systems.

BOOL CopyHostFile(const std::string& source, const std::string& target, bool failIfExists) {
  // The source is shared for reading and deleting but not for writing, so in this process no one
  // can open it to write while it is copied.
  OpenResult in = OpenHostFile(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, OPEN_EXISTING, 0);
  if (!in.file) return Fail(in.error);
  struct stat st;
  if (fstat(in.file->fd, &st) != 0) return Fail(ErrorFromErrno(errno));
  DWORD attributes = AttributesOf(in.file->Host(), st);
  // The target is shared with no one. When source and target are the same file, this open
  // conflicts with the one above and fails before anything is truncated. The hidden and system
  // bits go along because a hidden target can only be replaced by a request that is hidden too.
  OpenResult out = OpenHostFile(target, GENERIC_WRITE, 0, failIfExists ? CREATE_NEW : CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL | (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)));
  if (!out.file) return Fail(out.error);
  std::vector<char> buffer(1 << 16);
  for (;;) {
    ssize_t got = read(in.file->fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      DWORD error = ErrorFromErrno(errno);
      // Set only now, so that the incomplete copy is removed when `out` is destroyed at the
      // return.
      out.file->deleteOnClose = true;
      return Fail(error);
    }
    if (got == 0) break;
    ssize_t done = 0;
    // A write may take fewer bytes than offered, so the rest is offered again.
    while (done < got) {
      ssize_t put = write(out.file->fd, buffer.data() + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) {
        DWORD error = ErrorFromErrno(errno);
        out.file->deleteOnClose = true;
        return Fail(error);
      }
      done += put;
    }
  }
  // The copy keeps the source's last-write time and attributes.
  timespec times[2];
  // Done after the last write, because each write sets the time anew. The access time becomes now,
  // and the last-write time that of the source.
  times[0].tv_sec = 0;
  times[0].tv_nsec = UTIME_NOW;
  times[1] = st.st_mtim;
  (void)futimens(out.file->fd, times);
  struct stat outSt;
  // Read-only comes at the very end and goes through the open descriptor, after the content is
  // complete.
  if (fstat(out.file->fd, &outSt) == 0) {
    StoreBits(out.file->Host(), (attributes & kStoredAttributes) | FILE_ATTRIBUTE_ARCHIVE);
    if (attributes & FILE_ATTRIBUTE_READONLY) SetHostReadOnly(out.file->fd, target, outSt, true);
  }
  return TRUE;
}

using qvplat::CopyOutPath;

}  // namespace

// ---------------------------------------------------------------------------
// Opening, reading and writing.

HANDLE CreateFileW(LPCWSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode, LPSECURITY_ATTRIBUTES,
                   DWORD dwCreationDisposition, DWORD dwFlagsAndAttributes, HANDLE) {
  std::string host = TakeSparePath();
  if (!Resolve(lpFileName, host)) return INVALID_HANDLE_VALUE;
  // A trailing separator is accepted only for an existing folder: "C:\a.txt\" is an invalid name
  // even if the file a.txt exists.
  if (EndsWithSeparator(lpFileName) && !IsHostDir(host)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  OpenResult result =
      OpenHostFile(std::move(host), dwDesiredAccess, dwShareMode, dwCreationDisposition, dwFlagsAndAttributes);
  if (!result.file) {
    SetLastError(result.error);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = qvplat::InsertHandle(result.file);
  // Set after the handle is made, so that nothing done in InsertHandle can replace it. On success
  // it may be ERROR_ALREADY_EXISTS.
  SetLastError(result.error);
  return handle;
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
              LPOVERLAPPED lpOverlapped) {
  // Set first, so that each failure before the reading starts reports 0 bytes.
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
  auto file = FileFromHandle(hFile);
  if (!file) return FALSE;
  if (file->isDir) return Fail(ERROR_INVALID_FUNCTION);
  if (!file->canRead) return Fail(ERROR_ACCESS_DENIED);
  if (!lpBuffer && nNumberOfBytesToRead) return Fail(ERROR_NOACCESS);
  // The structure only supplies a position: the read is finished when the function returns, and
  // the handle's file pointer moves along. OffsetHigh 1 and Offset 0 mean byte 4294967296.
  if (lpOverlapped) {
    off_t offset = static_cast<off_t>((static_cast<ULONGLONG>(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset);
    if (lseek(file->fd, offset, SEEK_SET) < 0) return Fail(ErrorFromErrno(errno));
  }
  auto* out = static_cast<char*>(lpBuffer);
  DWORD total = 0;
  // The host may return less than asked for, so reading goes on until the buffer is full or the
  // file ends. At the end of the file the call succeeds with a count of 0.
  while (total < nNumberOfBytesToRead) {
    ssize_t got = read(file->fd, out + total, nNumberOfBytesToRead - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // What was read before the failure is still reported.
      if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
      return Fail(ErrorFromErrno(errno));
    }
    if (got == 0) break;
    total += static_cast<DWORD>(got);
  }
  if (lpNumberOfBytesRead) *lpNumberOfBytesRead = total;
  if (lpOverlapped) {
    lpOverlapped->Internal = 0;
    lpOverlapped->InternalHigh = total;
  }
  return TRUE;
}

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
               LPOVERLAPPED lpOverlapped) {
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
  auto file = FileFromHandle(hFile);
  if (!file) return FALSE;
  if (file->isDir) return Fail(ERROR_INVALID_FUNCTION);
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
  if (!lpBuffer && nNumberOfBytesToWrite) return Fail(ERROR_NOACCESS);
  // An append-only handle looks up the end again for each call and ignores a position given by the
  // caller.
  if (file->appendOnly) {
    if (lseek(file->fd, 0, SEEK_END) < 0) return Fail(ErrorFromErrno(errno));
  } else if (lpOverlapped) {
    off_t offset = static_cast<off_t>((static_cast<ULONGLONG>(lpOverlapped->OffsetHigh) << 32) | lpOverlapped->Offset);
    if (lseek(file->fd, offset, SEEK_SET) < 0) return Fail(ErrorFromErrno(errno));
  }
  const auto* in = static_cast<const char*>(lpBuffer);
  DWORD total = 0;
  while (total < nNumberOfBytesToWrite) {
    ssize_t put = write(file->fd, in + total, nNumberOfBytesToWrite - total);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
      return Fail(ErrorFromErrno(errno));
    }
    total += static_cast<DWORD>(put);
  }
  // Writing 0 bytes is no change of the content and leaves the archive bit alone.
  if (total) file->MarkArchive();
  if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = total;
  if (lpOverlapped) {
    lpOverlapped->Internal = 0;
    lpOverlapped->InternalHigh = total;
  }
  return TRUE;
}

namespace {

// Moves the file pointer; the new position, or -1 with the error set.
LONGLONG MovePointer(FileObject& file, LONGLONG distance, DWORD method) {
  // Works out the absolute position first and moves only when it is valid, so a refused move
  // leaves the pointer where it was.
  LONGLONG base = 0;
  switch (method) {
    case FILE_BEGIN:
      break;
    case FILE_CURRENT:
      base = lseek(file.fd, 0, SEEK_CUR);
      break;
    case FILE_END: {
      struct stat st;
      if (fstat(file.fd, &st) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return -1;
      }
      // A folder counts as empty, as it does in GetFileSizeEx.
      base = S_ISDIR(st.st_mode) ? 0 : st.st_size;
      break;
    }
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
  }
  // Only FILE_CURRENT can bring a negative base, when lseek fails; errno is still the one it set.
  if (base < 0) {
    SetLastError(ErrorFromErrno(errno));
    return -1;
  }
  // From position 10 a distance of -11 would lead to -1 and is refused. The second half is written
  // as a subtraction because the sum itself could overflow. A position beyond the end of the file
  // is allowed.
  if ((distance < 0 && base + distance < 0) || (distance > 0 && base > INT64_MAX - distance)) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return -1;
  }
  LONGLONG target = base + distance;
  if (lseek(file.fd, static_cast<off_t>(target), SEEK_SET) < 0) {
    SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ErrorFromErrno(errno));
    return -1;
  }
  return target;
}

}  // namespace

DWORD SetFilePointer(HANDLE hFile, LONG lDistanceToMove, PLONG lpDistanceToMoveHigh, DWORD dwMoveMethod) {
  auto file = FileFromHandle(hFile);
  if (!file) return INVALID_SET_FILE_POINTER;
  // With a high part the two halves form one signed 64-bit distance, the low half taken as
  // unsigned: high -1 and low -1 together are -1. Without it the low part alone is signed.
  LONGLONG distance = lpDistanceToMoveHigh
                          ? static_cast<LONGLONG>((static_cast<ULONGLONG>(static_cast<DWORD>(*lpDistanceToMoveHigh)) << 32) |
                                                  static_cast<DWORD>(lDistanceToMove))
                          : static_cast<LONGLONG>(lDistanceToMove);
  if (!lpDistanceToMoveHigh) {
    // Without the high part the new position has to fit in 32 bits.
    LONGLONG before = lseek(file->fd, 0, SEEK_CUR);
    LONGLONG target = MovePointer(*file, distance, dwMoveMethod);
    if (target < 0) return INVALID_SET_FILE_POINTER;
    // 0xFFFFFFFF is the value that reports failure, so 0xFFFFFFFE is the highest position that can
    // be returned here. The move has already happened and is taken back.
    if (target > 0xFFFFFFFELL) {
      (void)lseek(file->fd, static_cast<off_t>(before), SEEK_SET);
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
    }
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(target);
  }
  LONGLONG target = MovePointer(*file, distance, dwMoveMethod);
  if (target < 0) return INVALID_SET_FILE_POINTER;
  *lpDistanceToMoveHigh = static_cast<LONG>(static_cast<ULONGLONG>(target) >> 32);
  // With a high part, 0xFFFFFFFF is a valid low half. The caller can tell it from a failure only
  // by the last error, so a success has to clear it.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(static_cast<ULONGLONG>(target) & 0xFFFFFFFFu);
}

BOOL SetFilePointerEx(HANDLE hFile, LARGE_INTEGER liDistanceToMove, LARGE_INTEGER* lpNewFilePointer,
                      DWORD dwMoveMethod) {
  auto file = FileFromHandle(hFile);
  if (!file) return FALSE;
  LONGLONG target = MovePointer(*file, liDistanceToMove.QuadPart, dwMoveMethod);
  // A valid position is never negative, so -1 from MovePointer is a sure sign of failure, and the
  // error is already set.
  if (target < 0) return FALSE;
  if (lpNewFilePointer) lpNewFilePointer->QuadPart = target;
  return TRUE;
}

BOOL GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize) {
  auto file = FileFromHandle(hFile);
  if (!file) return FALSE;
  if (!lpFileSize) return Fail(ERROR_INVALID_PARAMETER);
  struct stat st;
  if (fstat(file->fd, &st) != 0) return Fail(ErrorFromErrno(errno));
  lpFileSize->QuadPart = S_ISDIR(st.st_mode) ? 0 : static_cast<LONGLONG>(st.st_size);
  return TRUE;
}

DWORD GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh) {
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(hFile, &size)) return INVALID_FILE_SIZE;
  if (lpFileSizeHigh) *lpFileSizeHigh = static_cast<DWORD>(static_cast<ULONGLONG>(size.QuadPart) >> 32);
  // A file whose size has the low half 0xFFFFFFFF returns the same value as a failure; the cleared
  // error tells them apart.
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(static_cast<ULONGLONG>(size.QuadPart) & 0xFFFFFFFFu);
}

BOOL SetEndOfFile(HANDLE hFile) {
  auto file = FileFromHandle(hFile);
  if (!file) return FALSE;
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
  off_t position = lseek(file->fd, 0, SEEK_CUR);
  // Cuts the file at the file pointer, or extends it with zeros when the pointer lies beyond the
  // end.
  if (position < 0 || ftruncate(file->fd, position) != 0) return Fail(ErrorFromErrno(errno));
  file->MarkArchive();
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE hFile) {
  auto file = FileFromHandle(hFile);
  if (!file) return FALSE;
  if (!file->canWrite) return Fail(ERROR_ACCESS_DENIED);
  if (fsync(file->fd) != 0) return Fail(ErrorFromErrno(errno));
  return TRUE;
}

BOOL GetFileTime(HANDLE hFile, LPFILETIME lpCreationTime, LPFILETIME lpLastAccessTime, LPFILETIME lpLastWriteTime) {
  auto file = FileFromHandle(hFile);
  if (!file) return FALSE;
  struct stat st;
  if (fstat(file->fd, &st) != 0) return Fail(ErrorFromErrno(errno));
  // Each of the three times is optional; the creation time alone may need more host calls, made
  // only when it is asked for.
  if (lpCreationTime) *lpCreationTime = SplitTicks(CreationTicks(file->Host(), st));
  if (lpLastAccessTime) *lpLastAccessTime = SplitTicks(TicksFromTimespec(st.st_atim));
  if (lpLastWriteTime) *lpLastWriteTime = SplitTicks(TicksFromTimespec(st.st_mtim));
  return TRUE;
}

BOOL SetFileTime(HANDLE hFile, const FILETIME* lpCreationTime, const FILETIME* lpLastAccessTime,
                 const FILETIME* lpLastWriteTime) {
  auto file = FileFromHandle(hFile);
  if (!file) return FALSE;
  if (!file->canWriteAttributes) return Fail(ERROR_ACCESS_DENIED);
  // A time of 0 (or of all ones) leaves that time as it is.
  auto given = [](const FILETIME* ft) {
    if (!ft) return false;
    ULONGLONG ticks = JoinTicks(*ft);
    return ticks != 0 && ticks != ~0ULL;
  };
  timespec times[2];
  times[0].tv_sec = times[1].tv_sec = 0;
  // UTIME_OMIT tells futimens to leave that time alone, so a time that is not given keeps its
  // value.
  times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
  if (given(lpLastAccessTime)) times[0] = TimespecFromTicks(JoinTicks(*lpLastAccessTime));
  if (given(lpLastWriteTime)) times[1] = TimespecFromTicks(JoinTicks(*lpLastWriteTime));
  if ((times[0].tv_nsec != UTIME_OMIT || times[1].tv_nsec != UTIME_OMIT) && futimens(file->fd, times) != 0)
    return Fail(ErrorFromErrno(errno));
  // The host has no call to set a birth time, so the ticks are stored beside the file, where
  // CreationTicks looks first.
  if (given(lpCreationTime))
    StoreValue<ULONGLONG>(file->Host(), kCreatedXattr, &SideTable::created, JoinTicks(*lpCreationTime));
  return TRUE;
}

// ---------------------------------------------------------------------------
// Attributes, search, delete, copy, move, folders.

DWORD GetFileAttributesW(LPCWSTR lpFileName) {
  std::string host;
  if (!Resolve(lpFileName, host)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  // A link is reported as itself, unless a trailing separator asks for the folder behind it; then
  // the code below follows it.
  if (lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && !EndsWithSeparator(lpFileName))
    return LinkAttributesOf(host);
  if (stat(host.c_str(), &st) != 0) {
    SetLastError(StatError(errno, host));
    return INVALID_FILE_ATTRIBUTES;
  }
  if (EndsWithSeparator(lpFileName) && !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(HostFile{-1, host, KeyOf(st)}, st);
}

BOOL SetFileAttributesW(LPCWSTR lpFileName, DWORD dwFileAttributes) {
  std::string host;
  if (!Resolve(lpFileName, host)) return FALSE;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return Fail(StatError(errno, host));
  HostFile file{-1, host, KeyOf(st)};
  DWORD bits = dwFileAttributes & kStoredAttributes;
  if (S_ISDIR(st.st_mode)) {
    // A folder's read-only bit is only stored and its host mode stays as it is, so files can still
    // be made inside. RemoveDirectoryW looks at the stored bit.
    StoreBits(file, bits);
  } else {
    // For a file the bit goes into the host's mode instead. Storing happens also when no bits are
    // left, since a stored 0 is what keeps the default archive bit from coming back.
    StoreBits(file, bits & ~FILE_ATTRIBUTE_READONLY);
    SetHostReadOnly(-1, host, st, (bits & FILE_ATTRIBUTE_READONLY) != 0);
  }
  return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR lpFileName, LPWIN32_FIND_DATAW lpFindFileData) {
  if (!lpFileName || !lpFindFileData) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::u16string_view in = lpFileName;
  // Splits folder and name: "C:\a\*.txt" gives "C:\a\" and "*.txt", "C:*.txt" gives "C:" and
  // "*.txt", and a bare name is looked for in ".".
  size_t sep = in.find_last_of(u"\\/");
  std::u16string dir;
  std::u16string pattern;
  if (sep != std::u16string_view::npos) {
    dir = in.substr(0, sep + 1);
    pattern = in.substr(sep + 1);
  } else if (in.size() >= 2 && in[1] == u':') {
    dir = in.substr(0, 2);
    pattern = in.substr(2);
  } else {
    dir = u".";
    pattern = in;
  }
  if (in.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // A path that ends in a separator names no entry to look for.
  if (pattern.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (!ValidNameChars(pattern, true)) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  std::string hostDir = qvplat::HostPath(dir);
  if (hostDir.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return INVALID_HANDLE_VALUE;
  }
  if (!IsHostDir(hostDir)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<FindObject>();
  // Empty for the host's root, so that adding "/" and a name does not give two slashes.
  std::string prefix = hostDir == "/" ? "" : hostDir;
  if (!HasWildcards(pattern)) {
    // One name: its entry, with the name spelled as on the disk.
    std::u16string name = pattern;
    while (!name.empty() && (name.back() == u'.' || name.back() == u' ')) name.pop_back();
    std::u16string joined = dir;
    // No separator after a bare "C:", since "C:name" is relative to the drive's current folder and
    // "C:\name" is not.
    if (!joined.empty() && joined.back() != u':' && !EndsWithSeparator(joined)) joined += u'\\';
    std::string host = qvplat::HostPath(joined + name);
    struct stat st;
    if (!name.empty() && !host.empty() && lstat(host.c_str(), &st) == 0) {
      std::u16string onDisk = qvplat::FromUtf8(host.substr(host.rfind('/') + 1));
      find->entries.push_back(FindDataFor(onDisk, host, st));
    }
  } else {
    std::u16string transformed = TransformPattern(pattern);
    std::vector<std::pair<std::u16string, WIN32_FIND_DATAW>> found;
    if (!IsDriveRoot(FullPathOf(dir.c_str()))) {
      // Every folder but a drive's root lists itself and its parent first.
      for (const char* dots : {".", ".."}) {
        std::u16string name = qvplat::FromUtf8(dots);
        // These names have no letters, so they need no upper-casing before the comparison.
        if (!MatchPattern(transformed, name)) continue;
        std::string host = prefix + "/" + dots;
        struct stat st;
        if (stat(host.c_str(), &st) == 0) find->entries.push_back(FindDataFor(name, host, st));
      }
    }
    if (DIR* d = opendir(hostDir.c_str())) {
      while (dirent* entry = readdir(d)) {
        std::string raw = entry->d_name;
        // The two were dealt with above, and in a drive's root they must not appear at all.
        if (raw == "." || raw == "..") continue;
        std::u16string name = qvplat::FromUtf8(raw);
        // Host names that the platform could not express, too long or with forbidden characters,
        // are left out of the listing.
        if (name.size() >= MAX_PATH || !ValidNameChars(name, false)) continue;
        std::u16string folded = qvplat::ToUpperString(name);
        if (!MatchPattern(transformed, folded)) continue;
        std::string host = prefix + "/" + raw;
        struct stat st;
        // An entry that vanished since the folder was read is skipped without an error.
        if (lstat(host.c_str(), &st) != 0) continue;
        // The upper-cased name goes along only as the key for the sort below.
        found.emplace_back(folded, FindDataFor(name, host, st));
      }
      closedir(d);
    }
    // The platform's file system lists a folder in the order of its upper-cased names.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& item : found) find->entries.push_back(item.second);
  }
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *lpFindFileData = find->entries[0];
  // Entry 0 has just been returned, so FindNextFileW goes on with entry 1.
  find->next = 1;
  return qvplat::InsertHandle(find);
}

namespace qvplat {

// Gives for each path what a search for it would find, without a search object where a single
// look-up is enough. `identities` needs room for `count` entries. A null path, or one with no
// match, leaves its entry cleared.
void GetFileIdentitiesW(const LPCWSTR* paths, size_t count, FileIdentity* identities) {
  // The folder of the path before, resolved and checked once for a run of
  // paths in the same folder.
  std::u16string_view lastDir;
  std::string hostDir;
  // The folder opened for the look-ups of its names (a path only: no
  // permission to read the folder is needed, as for a look-up by path), so
  // that the host walks only the name for each; -1 when it cannot be.
  int dirFd = -1;
  for (size_t i = 0; i < count; ++i) {
    FileIdentity& out = identities[i];
    out = FileIdentity{};
    if (paths[i] == nullptr) continue;
    const std::u16string_view in = paths[i];
    const size_t sep = in.find_last_of(u"\\/");
    const std::u16string_view name = sep == std::u16string_view::npos ? in : in.substr(sep + 1);
    // The plain case: a name of valid characters after a folder, without a
    // trailing dot or blank that the platform drops. Anything else is
    // answered by FindFirstFileW itself, so that the answer is always its.
    const bool plain = sep != std::u16string_view::npos && !name.empty() && name.back() != u'.' &&
                       name.back() != u' ' && ValidNameChars(name, false);
    if (plain) {
      const std::u16string_view dir = in.substr(0, sep + 1);
      // The view points into a caller's string, so the paths must stay unchanged during the call.
      // A null data pointer means that no folder has been looked at yet.
      if (lastDir.data() == nullptr || dir != lastDir) {
        lastDir = dir;
        hostDir = qvplat::HostPath(dir);
        // Only one folder is held open at a time; the last one is closed after the loop.
        if (dirFd >= 0) close(dirFd);
        dirFd = hostDir.empty() ? -1 : open(hostDir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      }
      // A folder that cannot be opened is left to FindFirstFileW.
      if (dirFd >= 0) {
        std::string host = hostDir == "/" ? std::string() : hostDir;
        host += '/';
        // The full path is built for the attribute look-up, while the host gets only the part
        // after the folder: for "/d/a/x" that starts at index 5.
        const size_t nameAt = host.size();
        qvplat::AppendUtf8(name, host);
        struct stat st;
        if (fstatat(dirFd, host.c_str() + nameAt, &st, AT_SYMLINK_NOFOLLOW) == 0) {
          // The name as given is there: the entry FindFirstFileW makes of it.
          const bool link = S_ISLNK(st.st_mode);
          out.found = TRUE;
          out.attributes = link ? LinkAttributesOf(host) : AttributesOf(HostFile{-1, host, KeyOf(st)}, st);
          out.lastWriteTime = SplitTicks(TicksFromTimespec(st.st_mtim));
          const ULONGLONG size = S_ISDIR(st.st_mode) || link ? 0 : static_cast<ULONGLONG>(st.st_size);
          out.sizeHigh = static_cast<DWORD>(size >> 32);
          out.sizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
          continue;
        }
      }
      // Another case of the name, or none: the folder is searched.
    }
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW(paths[i], &data);
    if (find == INVALID_HANDLE_VALUE) continue;
    // Only the first entry matters, so the search ends at once and leaves no handle behind.
    FindClose(find);
    out.found = TRUE;
    out.attributes = data.dwFileAttributes;
    out.lastWriteTime = data.ftLastWriteTime;
    out.sizeHigh = data.nFileSizeHigh;
    out.sizeLow = data.nFileSizeLow;
  }
  if (dirFd >= 0) close(dirFd);
}

}  // namespace qvplat

BOOL FindNextFileW(HANDLE hFindFile, LPWIN32_FIND_DATAW lpFindFileData) {
  auto find = qvplat::LookupHandleAs<FindObject>(hFindFile);
  if (!find) return Fail(ERROR_INVALID_HANDLE);
  if (!lpFindFileData) return Fail(ERROR_INVALID_PARAMETER);
  // The position stays at the end, so each further call gives the same error.
  if (find->next >= find->entries.size()) return Fail(ERROR_NO_MORE_FILES);
  *lpFindFileData = find->entries[find->next++];
  return TRUE;
}

BOOL FindClose(HANDLE hFindFile) {
  // Checks the kind first, so that a file's handle passed by mistake is not closed.
  if (!qvplat::LookupHandleAs<FindObject>(hFindFile)) return Fail(ERROR_INVALID_HANDLE);
  return qvplat::RemoveHandle(hFindFile) ? TRUE : FALSE;
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
  std::string host;
  if (!Resolve(lpFileName, host)) return FALSE;
  struct stat st;
  // lstat, so that a link is deleted itself and its target stays.
  if (lstat(host.c_str(), &st) != 0) return Fail(StatError(errno, host));
  if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
  // The host's unlink asks only for permission on the folder, so the platform's rule that a
  // read-only file cannot be deleted has to be applied here.
  if (!S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
  if (DeleteBlocked(st)) return Fail(ERROR_SHARING_VIOLATION);
  if (unlink(host.c_str()) != 0) return Fail(StatError(errno, host));
  return TRUE;
}

BOOL CopyFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, BOOL bFailIfExists) {
  std::string source;
  std::string target;
  if (!Resolve(lpExistingFileName, source) || !Resolve(lpNewFileName, target)) return FALSE;
  return CopyHostFile(source, target, bFailIfExists != FALSE);
}

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
  if (dwFlags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH) || !lpNewFileName)
    return Fail(ERROR_INVALID_PARAMETER);
  std::string source;
  std::string target;
  if (!Resolve(lpExistingFileName, source) || !Resolve(lpNewFileName, target)) return FALSE;
  struct stat st;
  if (lstat(source.c_str(), &st) != 0) return Fail(StatError(errno, source));
  if (DeleteBlocked(st)) return Fail(ERROR_SHARING_VIOLATION);
  struct stat dst;
  if (lstat(target.c_str(), &dst) == 0) {
    // Same device and inode: nothing is replaced, so the flags and the tests for an existing
    // target do not apply.
    if (KeyOf(dst) == KeyOf(st)) {
      // The same file under another spelling: a change of the name's case.
      std::u16string full = FullPathOf(lpNewFileName);
      size_t slash = full.rfind(u'\\');
      if (slash == std::u16string::npos || slash + 1 >= full.size()) return Fail(ERROR_INVALID_NAME);
      // The resolved path has the spelling on the disk, so the new name is taken from the
      // argument: moving "readme.txt" to "README.TXT" gives the same folder with "README.TXT". If
      // the spelling is equal too, there is nothing to do.
      target = ParentOf(target) + "/" + qvplat::ToUtf8(full.substr(slash + 1));
      if (target == source) return TRUE;
    } else {
      // The host's rename would replace the target without asking, so all of the platform's
      // objections come before it: the missing flag, folders on either side, a read-only target
      // and a target in use.
      if (!(dwFlags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
      if (S_ISDIR(dst.st_mode) || S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
      if (!S_ISLNK(dst.st_mode) && !(dst.st_mode & S_IWUSR)) return Fail(ERROR_ACCESS_DENIED);
      if (DeleteBlocked(dst)) return Fail(ERROR_SHARING_VIOLATION);
    }
  }
  if (rename(source.c_str(), target.c_str()) == 0) return TRUE;
  int err = errno;
  if (err == EXDEV) {
    // Between host file systems only a file can be moved, by copying, and only if the caller
    // allowed that.
    if (!(dwFlags & MOVEFILE_COPY_ALLOWED) || S_ISDIR(st.st_mode)) return Fail(ERROR_NOT_SAME_DEVICE);
    if (!CopyHostFile(source, target, !(dwFlags & MOVEFILE_REPLACE_EXISTING))) return FALSE;
    // The source goes only after the copy has fully succeeded.
    if (unlink(source.c_str()) != 0) return Fail(ErrorFromErrno(errno));
    return TRUE;
  }
  // The source was seen above, so the missing part is normally the target's folder.
  if (err == ENOENT) return Fail(ERROR_PATH_NOT_FOUND);
  if (err == EINVAL) return Fail(ERROR_SHARING_VIOLATION);  // a folder into itself
  return Fail(ErrorFromErrno(err));
}

BOOL MoveFileW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName) {
  // Without MOVEFILE_REPLACE_EXISTING, so an existing target makes the move fail.
  return MoveFileExW(lpExistingFileName, lpNewFileName, MOVEFILE_COPY_ALLOWED);
}

BOOL CreateDirectoryW(LPCWSTR lpPathName, LPSECURITY_ATTRIBUTES) {
  std::string host;
  if (!Resolve(lpPathName, host)) return FALSE;
  if (mkdir(host.c_str(), 0777) == 0) return TRUE;
  int err = errno;
  if (err == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
  // Only the last folder is made; a missing one on the way is an error.
  if (err == ENOENT || err == ENOTDIR) return Fail(ERROR_PATH_NOT_FOUND);
  return Fail(ErrorFromErrno(err));
}

BOOL RemoveDirectoryW(LPCWSTR lpPathName) {
  std::string host;
  if (!Resolve(lpPathName, host)) return FALSE;
  if (IsDriveRoot(FullPathOf(lpPathName))) return Fail(ERROR_ACCESS_DENIED);
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return Fail(StatError(errno, host));
  if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
  // The host knows nothing of a folder's read-only bit, so the stored one is tested before rmdir.
  if (StoredBitsOrDefault(HostFile{-1, host, KeyOf(st)}, st) & FILE_ATTRIBUTE_READONLY)
    return Fail(ERROR_ACCESS_DENIED);
  if (DeleteBlocked(st)) return Fail(ERROR_SHARING_VIOLATION);
  if (rmdir(host.c_str()) == 0) return TRUE;
  int err = errno;
  // The host may report a folder that is not empty with either of the two codes.
  if (err == ENOTEMPTY || err == EEXIST) return Fail(ERROR_DIR_NOT_EMPTY);
  return Fail(StatError(err, host));
}

// ---------------------------------------------------------------------------
// Temporary names and the system's folders.

UINT GetTempFileNameW(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName) {
  if (!lpPathName || !lpTempFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::u16string base = lpPathName;
  // At most 246 characters, because up to 13 more follow: a separator, 3 of the prefix, 4 hex
  // digits, ".tmp" and the final zero. The result fits into the MAX_PATH characters the caller's
  // buffer must have.
  if (base.size() > MAX_PATH - 14) {
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return 0;
  }
  if (!base.empty() && !EndsWithSeparator(base)) base += u'\\';
  std::u16string prefix;
  // A null prefix counts as empty, and only the first three characters are used.
  for (LPCWSTR p = lpPrefixString; p && *p && prefix.size() < 3; ++p) prefix += *p;
  auto nameFor = [&](UINT number) {
    static const char16_t kHex[] = u"0123456789ABCDEF";
    std::u16string hex;
    // Digits are put in front from the lowest up, without leading zeros: 0x1A gives "1A". The loop
    // runs at least once, so 0 would give "0".
    do {
      hex.insert(hex.begin(), kHex[number & 0xF]);
      number >>= 4;
    } while (number);
    return base + prefix + hex + u".tmp";
  };
  auto copyOut = [&](const std::u16string& name) {
    std::copy(name.begin(), name.end(), lpTempFileName);
    lpTempFileName[name.size()] = 0;
  };
  // With a number given, the name is only put together: no file is made and none is looked for.
  // The name uses the low 16 bits but the whole number is returned, so 0x12345 gives "2345" in the
  // name.
  if (uUnique != 0) {
    copyOut(nameFor(uUnique & 0xFFFF));
    return uUnique;
  }
  std::string hostDir = qvplat::HostPath(base.empty() ? u"." : base);
  if (hostDir.empty() || !IsHostDir(hostDir)) {
    SetLastError(ERROR_DIRECTORY);
    return 0;
  }
  // Start from the clock, as the platform does, and count up to a free name.
  static std::atomic<UINT> counter{0};
  // The counter and the process id set apart calls made in the same millisecond.
  UINT start = static_cast<UINT>((qvplat::NowTickMs() + counter.fetch_add(1) + static_cast<UINT>(getpid())) & 0xFFFF);
  for (UINT i = 0; i < 0xFFFF; ++i) {
    // Keeps the number between 1 and 0xFFFF, since a return of 0 means failure. A start of 0xFFFF
    // gives 1 first, and the loop comes to each number once.
    UINT number = (start + i) % 0xFFFF + 1;
    std::u16string name = nameFor(number);
    std::string host = qvplat::HostPath(name);
    if (host.empty()) {
      SetLastError(ERROR_INVALID_NAME);
      return 0;
    }
    // O_EXCL both tests the name and takes it in one step. The empty file stays behind for the
    // caller, so that no one else gets the same name.
    int fd = open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      copyOut(name);
      SetLastError(ERROR_SUCCESS);
      return number;
    }
    // Only a name already taken leads to the next number; any other error would come again for
    // each one.
    if (errno != EEXIST) {
      SetLastError(ErrorFromErrno(errno));
      return 0;
    }
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) { return CopyOutPath(u"C:\\Windows", lpBuffer, uSize); }

UINT GetSystemWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize) { return CopyOutPath(u"C:\\Windows", lpBuffer, uSize); }

UINT GetSystemDirectoryW(LPWSTR lpBuffer, UINT uSize) {
  return CopyOutPath(u"C:\\Windows\\System32", lpBuffer, uSize);
}
