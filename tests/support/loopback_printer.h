// A printer on an ephemeral port of 127.0.0.1 for the despool tests: it
// counts connections and either reads each job to its end and closes, or
// takes the connection and reads nothing. It uses the host's sockets, so a
// test that includes it is kept out of unity builds.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace prntest {

class LoopbackPrinter {
 public:
  explicit LoopbackPrinter(bool reads) : reads_(reads) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackPrinter() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
    for (int fd : open_) ::close(fd);
  }
  int Port() const { return port_; }
  int Connections() const { return connections_; }
  size_t BytesRead() {
    std::lock_guard<std::mutex> guard(lock_);
    return bytes_;
  }

 private:
  void Serve() {
    while (!stop_) {
      const int fd = ::accept(listener_, nullptr, nullptr);
      if (fd < 0) return;
      ++connections_;
      if (!reads_) {
        open_.push_back(fd);
        continue;
      }
      char buffer[65536];
      ssize_t n;
      while ((n = ::read(fd, buffer, sizeof(buffer))) > 0) {
        std::lock_guard<std::mutex> guard(lock_);
        bytes_ += static_cast<size_t>(n);
      }
      ::close(fd);
    }
  }

  bool reads_;
  int listener_ = -1, port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> connections_{0};
  std::mutex lock_;
  size_t bytes_ = 0;
  std::vector<int> open_;
  std::thread thread_;
};

}  // namespace prntest
