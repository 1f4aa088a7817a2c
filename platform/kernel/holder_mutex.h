// A recursive lock that is cheap to take again for its holder.
#ifndef QVPLAT_KERNEL_HOLDER_MUTEX_H
#define QVPLAT_KERNEL_HOLDER_MUTEX_H

#include <atomic>
#include <mutex>
#include <thread>

namespace qvplat {

// A lock that the thread holding it takes again with a compare and a count,
// with no atomic exchange, while the first taking is a plain mutex's: the
// window table's and the GDI object table's locks, taken many times a
// message or a drawing call, mostly by a thread that holds them already.
class HolderMutex {
 public:
  void lock() {
    const std::thread::id me = std::this_thread::get_id();
    // Only this thread stores its own id, so reading it back means it holds
    // the lock; another thread's store is never this thread's id.
    if (owner_.load(std::memory_order_relaxed) == me) {
      ++depth_;
      return;
    }
    mutex_.lock();
    owner_.store(me, std::memory_order_relaxed);
    depth_ = 1;
  }
  bool try_lock() {
    const std::thread::id me = std::this_thread::get_id();
    if (owner_.load(std::memory_order_relaxed) == me) {
      ++depth_;
      return true;
    }
    if (!mutex_.try_lock()) return false;
    owner_.store(me, std::memory_order_relaxed);
    depth_ = 1;
    return true;
  }
  void unlock() {
    if (--depth_ != 0) return;
    owner_.store(std::thread::id(), std::memory_order_relaxed);
    mutex_.unlock();
  }

 private:
  std::mutex mutex_;
  std::atomic<std::thread::id> owner_{};
  unsigned depth_ = 0;  // read and written by the holder only
};

}  // namespace qvplat
#endif
