// The process's handle table of kernel objects.
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/internal.h"
#include "platform/winerror.h"
#include "platform/winsync.h"

namespace qvplat {
namespace {
using ObjectMap = std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>>;
struct HandleTable {
  std::mutex lock;
  ObjectMap objects;
  ULONG_PTR next = 0x100;
  // Nodes of closed handles, given to the next handles made: a program that
  // opens and closes files one after another (a description and its
  // includes) makes no table allocation for each.
  std::vector<ObjectMap::node_type> spare;
};
constexpr size_t kSpareNodes = 16;
// The table itself is never destroyed, so that a handle closed by a static
// destructor that runs after the table's end (a log file kept open for the
// process) still finds it. The objects still in it are closed at the
// process's end by the closer (a file deleted on close goes then); the
// statics their ends use (the open files' share table) are never
// destroyed either, whatever order the statics were made in.
struct TableCloser {
  explicit TableCloser(HandleTable* table) : table(table) {}
  ~TableCloser() {
    std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>> objects;
    {
      std::lock_guard<std::mutex> guard(table->lock);
      objects.swap(table->objects);
    }
  }
  HandleTable* table;
};
HandleTable& Table() {
  static HandleTable* table = new HandleTable;
  static TableCloser closer(table);
  return *table;
}
}  // namespace

HANDLE InsertHandle(std::shared_ptr<KernelObject> object) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  // Handle values are multiples of four, as the platform's are; they are not
  // reused within a process, so a stale handle never finds a new object.
  ULONG_PTR value = table.next;
  table.next += 4;
  if (table.spare.empty()) {
    table.objects.emplace(value, std::move(object));
  } else {
    ObjectMap::node_type node = std::move(table.spare.back());
    table.spare.pop_back();
    node.key() = value;
    node.mapped() = std::move(object);
    table.objects.insert(std::move(node));
  }
  return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  HandleTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.objects.find(reinterpret_cast<ULONG_PTR>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
  std::shared_ptr<KernelObject> object;
  {
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.objects.find(reinterpret_cast<ULONG_PTR>(handle));
    if (it == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return false;
    }
    ObjectMap::node_type node = table.objects.extract(it);
    object = std::move(node.mapped());
    if (table.spare.size() < kSpareNodes) {
      if (table.spare.capacity() == 0) table.spare.reserve(kSpareNodes);
      table.spare.push_back(std::move(node));
    }
  }
  // The object goes away outside the table's lock: its destructor may close
  // host resources or wake waiters.
  return true;
}

}  // namespace qvplat

BOOL CloseHandle(HANDLE hObject) {
  // The pseudo handles of the current process (-1) and thread (-2) are not in
  // the table; closing them succeeds and does nothing, as on the platform.
  const auto value = reinterpret_cast<LONG_PTR>(hObject);
  if (value == -1 || value == -2) return TRUE;
  return qvplat::RemoveHandle(hObject) ? TRUE : FALSE;
}
