// A loopback sink for the port-path benchmark: it accepts connections on
// 127.0.0.1 and discards what comes, as a raw printer or as a virtual USB
// device that takes every write. Over the host's sockets, apart from the
// platform's (whose header cannot meet the host's in one source file).
#pragma once

#include <atomic>
#include <thread>
#include <vector>

namespace benchsupport {

class LoopbackSink {
 public:
  explicit LoopbackSink(bool usbDevice);
  ~LoopbackSink();
  int Port() const { return port_; }
  unsigned long long Received() const { return received_.load(); }

 private:
  void Serve();
  bool usb_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<unsigned long long> received_{0};
  std::thread thread_;
};

}  // namespace benchsupport
