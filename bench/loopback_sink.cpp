#include "bench/loopback_sink.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace benchsupport {
namespace {

bool SinkReadExactly(int fd, unsigned char* data, size_t length) {
  while (length) {
    const ssize_t n = ::recv(fd, data, length, 0);
    if (n <= 0) return false;
    data += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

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
    for (;;) {
      if (!usb_) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        received_ += static_cast<unsigned long long>(n);
        continue;
      }
      unsigned char head[5];
      if (!SinkReadExactly(fd, head, 5)) break;
      const uint32_t size = (uint32_t{head[1]} << 24) | (uint32_t{head[2]} << 16) | (uint32_t{head[3]} << 8) | head[4];
      uint32_t left = size;
      while (left) {
        const ssize_t n = ::recv(fd, buffer.data(), std::min<size_t>(left, buffer.size()), 0);
        if (n <= 0) break;
        left -= static_cast<uint32_t>(n);
      }
      if (left) break;
      unsigned char answer[9] = {0, 0, 0, 0, 4, head[1], head[2], head[3], head[4]};
      if (head[0] == 'W') {
        received_ += size;
        answer[0] = 'A';
        if (!SinkSend(fd, answer, 9)) break;
      } else {
        // No data, no identifier.
        const unsigned char empty[5] = {head[0] == 'R' ? static_cast<unsigned char>('D') : head[0], 0, 0, 0, 0};
        if (!SinkSend(fd, empty, 5)) break;
      }
    }
    ::close(fd);
  }
}

}  // namespace benchsupport
