// The "GetPJL:" exchange of a Standard TCP/IP port: the monitor's TCP
// client opens a connection of its own to the printer's raw port, sends the
// query, receives the reply with its attempts and closes, against an
// in-process peer that answers at once and keeps the connection open, as
// printers do; under the test clock, so that the client's fixed pauses
// between attempts take no time (the client looks again only once the
// peer's reply is in its socket, as it does after its pause). The
// reference, measured in the same run: the same request and reply on a
// plain loopback socket (connect, send, the same wait for the peer's reply,
// a blocking receive of it, close). Goal: at most 1.5 times the reference ("ratio"). Run:
//   prnbench --benchmark_filter=GetPjlOverTcp
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "bench/bench_support.h"
#include "langmon/lmtcp.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winsock.h"

namespace {

const std::string kGetPjlQuery = "\x1B%-12345X@PJL INFO ID\r\n\x1B%-12345X";
const std::string kGetPjlReply = "@PJL INFO ID\r\n\"QV Color MFP C4510\"\r\n\f";

// A printer's raw port on 127.0.0.1: each query is answered with the
// reply; the connection stays open until the client closes it.
class GetPjlPeer {
 public:
  GetPjlPeer() {
    WSADATA wsa{};
    WSAStartup(0x0202, &wsa);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.S_un.S_addr = inet_addr("127.0.0.1");
    bind(listener_, reinterpret_cast<const sockaddr*>(&at), sizeof(at));
    listen(listener_, 8);
    int length = sizeof(at);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length);
    port_ = ntohs(at.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~GetPjlPeer() {
    stopping_ = true;
    // Wakes the accept.
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    Connect(s);
    closesocket(s);
    thread_.join();
    closesocket(listener_);
    WSACleanup();
  }
  WORD Port() const { return port_; }
  void Connect(SOCKET s) const {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port_);
    to.sin_addr.S_un.S_addr = inet_addr("127.0.0.1");
    connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
  }
  // Waits until the reply to the latest query has been sent.
  void WaitReplied(unsigned count) const {
    while (replies_.load(std::memory_order_acquire) < count) {
    }
  }
  unsigned Replies() const { return replies_.load(std::memory_order_acquire); }

 private:
  void Serve() {
    char buffer[4096];
    while (!stopping_) {
      SOCKET s = accept(listener_, nullptr, nullptr);
      if (s == INVALID_SOCKET) continue;
      std::string query;
      for (;;) {
        const int n = recv(s, buffer, sizeof(buffer), 0);
        if (n <= 0) break;
        query.append(buffer, static_cast<size_t>(n));
        if (query.size() >= kGetPjlQuery.size()) {
          send(s, kGetPjlReply.data(), static_cast<int>(kGetPjlReply.size()), 0);
          replies_.fetch_add(1, std::memory_order_release);
          query.clear();
        }
      }
      closesocket(s);
    }
  }
  SOCKET listener_ = INVALID_SOCKET;
  WORD port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<unsigned> replies_{0};
  std::thread thread_;
};

double GetPjlSeconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GetPjlOverTcp(benchmark::State& state) {
  benchsupport::BenchRoot root("getpjl-bench");
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 12, 0, 0, 0});
  GetPjlPeer peer;
  char reply[8192];
  double monitor = 0, reference = 0;
  int failures = 0;
  for (auto _ : state) {
    // The monitor's exchange, as the pass-through makes it.
    auto start = std::chrono::steady_clock::now();
    const unsigned before = peer.Replies();
    qvlm::TcpClient* client = nullptr;
    DWORD received = 0;
    if (qvlm::TcpOpen(&client, "127.0.0.1", peer.Port(), false) == 1 &&
        qvlm::TcpSend(client, reinterpret_cast<const BYTE*>(kGetPjlQuery.data()),
                      static_cast<DWORD>(kGetPjlQuery.size()))) {
      peer.WaitReplied(before + 1);
      qvlm::TcpReceive(client, reinterpret_cast<BYTE*>(reply), sizeof(reply) - 1, &received);
    }
    qvlm::TcpClose(client);
    const double seconds = GetPjlSeconds(start);
    if (received != kGetPjlReply.size()) ++failures;
    monitor += seconds;

    // The same bytes on a plain socket.
    start = std::chrono::steady_clock::now();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    peer.Connect(s);
    send(s, kGetPjlQuery.data(), static_cast<int>(kGetPjlQuery.size()), 0);
    peer.WaitReplied(before + 2);
    for (size_t got = 0; got < kGetPjlReply.size();) {
      const int n = recv(s, reply, sizeof(reply), 0);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    closesocket(s);
    reference += GetPjlSeconds(start);
    state.SetIterationTime(seconds);
  }
  if (failures) state.SkipWithError("the client did not receive the whole reply");
  benchsupport::ReportGoal(state, reference > 0 ? monitor / reference : 0, 1.5);
  qvplat::test::UseRealClock();
}
BENCHMARK(BM_GetPjlOverTcp)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(benchsupport::Rounds(2000));

}  // namespace
