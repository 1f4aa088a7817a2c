#include "bench/loopback_sink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

namespace benchsupport {
namespace {

bool SinkSend(int fd, const unsigned char* data, size_t length) {
  while (length) {
    const ssize_t n = ::send(fd, data, length, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

LoopbackSink::LoopbackSink(bool usbDevice) : usb_(usbDevice) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  ::listen(listener_, 8);
  socklen_t length = sizeof(address);
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

LoopbackSink::~LoopbackSink() {
  stopping_ = true;
  ::shutdown(listener_, SHUT_RDWR);
  thread_.join();
  ::close(listener_);
}

void LoopbackSink::Serve() {
  std::vector<unsigned char> buffer(1 << 20);
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    const int fd = ::accept(listener_, nullptr, nullptr);
    if (fd < 0) continue;
    // As the virtual printer's device does: each answer goes out at once.
    // Both sinks, the reference's too, are set alike.
    int noDelay = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    if (!usb_) {
      for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        received_ += static_cast<unsigned long long>(n);
      }
      ::close(fd);
      continue;
    }
    // The device reads what has come, as much as its buffer holds, in one
    // call, and answers each message it holds whole: a 64 KiB write with
    // its head is one read when it has arrived in full, where reading the
    // head on its own cost a second call per exchange.
    size_t have = 0;
    bool open = true;
    while (open) {
      // As a device's controller does, it looks for the next request
      // without sleeping for a while: a sleep and a wake-up on each side of
      // every exchange cost the link more than half its rate.
      ssize_t n = -1;
      const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
      do {
        n = ::recv(fd, buffer.data() + have, buffer.size() - have, MSG_DONTWAIT);
      } while (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && std::chrono::steady_clock::now() < until);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) n = ::recv(fd, buffer.data() + have, buffer.size() - have, 0);
      if (n <= 0) break;
      have += static_cast<size_t>(n);
      size_t at = 0;
      while (have - at >= 5) {
        const unsigned char* head = buffer.data() + at;
        const uint32_t size =
            (uint32_t{head[1]} << 24) | (uint32_t{head[2]} << 16) | (uint32_t{head[3]} << 8) | head[4];
        if (have - at < 5 + size_t{size}) {
          // A message larger than the buffer gets a buffer its size (what
          // is left of it moves to the start below).
          if (5 + size_t{size} > buffer.size()) buffer.resize(5 + size_t{size});
          break;
        }
        unsigned char answer[9] = {0, 0, 0, 0, 4, head[1], head[2], head[3], head[4]};
        if (head[0] == 'W') {
          received_ += size;
          answer[0] = 'A';
          open = SinkSend(fd, answer, 9);
        } else {
          // No data, no identifier.
          const unsigned char empty[5] = {head[0] == 'R' ? static_cast<unsigned char>('D') : head[0], 0, 0, 0, 0};
          open = SinkSend(fd, empty, 5);
        }
        at += 5 + size_t{size};
        if (!open) break;
      }
      // What is left of a message moves to the buffer's start.
      if (at) {
        std::memmove(buffer.data(), buffer.data() + at, have - at);
        have -= at;
      }
    }
    ::close(fd);
  }
}

}  // namespace benchsupport
