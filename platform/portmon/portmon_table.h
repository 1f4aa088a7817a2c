// What the built-in port monitors share: their handle sets, the failure
// helper and their registration as system modules that export
// InitializePrintMonitor2.
#pragma once

#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/kernel/peimage.h"
#include "platform/win32.h"

namespace qvplat::portmon {

inline BOOL PortFail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// The objects behind a monitor's handles. A handle is the object's address;
// an unknown or closed one finds nothing.
template <class T>
class HandleSet {
 public:
  HANDLE Add(std::unique_ptr<T> object) {
    std::lock_guard<std::mutex> guard(lock_);
    HANDLE handle = object.get();
    objects_[handle] = std::move(object);
    return handle;
  }
  T* Find(HANDLE handle) {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second.get();
  }
  bool Remove(HANDLE handle) {
    std::unique_ptr<T> object;
    {
      std::lock_guard<std::mutex> guard(lock_);
      auto it = objects_.find(handle);
      if (it == objects_.end()) return false;
      object = std::move(it->second);
      objects_.erase(it);
    }
    return true;
  }

 private:
  std::mutex lock_;
  std::unordered_map<HANDLE, std::unique_ptr<T>> objects_;
};

// Registers the module under its name with its InitializePrintMonitor2.
inline bool RegisterPortMonitor(std::u16string_view module, InitializePrintMonitor2Fn initialize) {
  RegisterSystemExport(module, "InitializePrintMonitor2", reinterpret_cast<FARPROC>(initialize));
  return true;
}

}  // namespace qvplat::portmon
