// The TCP client of network ports against a peer on loopback: one blocking
// exchange, the bounded answer, the keep-alive text of a receive that gets
// nothing, and the addresses of a name tried one by one.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "langmon/lmtcp.h"
#include "platform/testhooks.h"
#include "platform/win32.h"
#include "platform/winsock.h"
#include "tests/support/platform_fixture.h"

namespace {

// A listening socket on 127.0.0.1 with a port of its own.
class Listener {
 public:
  Listener() {
    WSADATA data;
    WSAStartup(0x0202, &data);
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(0x7F000001);
    bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    int size = sizeof(address);
    getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    listen(socket_, 4);
  }
  ~Listener() {
    closesocket(socket_);
    WSACleanup();
  }
  WORD Port() const { return port_; }
  SOCKET Accept() { return accept(socket_, nullptr, nullptr); }

  // Reads until `count` bytes came or the peer closed.
  static std::string Read(SOCKET peer, size_t count) {
    std::string text;
    char block[4096];
    while (text.size() < count) {
      const int n = recv(peer, block, static_cast<int>(std::min(sizeof(block), count - text.size())), 0);
      if (n <= 0) break;
      text.append(block, static_cast<size_t>(n));
    }
    return text;
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  WORD port_ = 0;
};

void SendAll(SOCKET peer, const std::string& data) {
  size_t sent = 0;
  while (sent < data.size()) {
    const int n = send(peer, data.data() + sent, static_cast<int>(data.size() - sent), 0);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

class TcpClientTest : public prntest::PlatformTest {};

TEST_F(TcpClientTest, OneExchangeGetsTheAnswerBoundedByTheBuffer) {
  const std::string request = "\x1b%-12345X@PJL INFO ID\r\n";
  struct Case {
    std::string reply;
    DWORD buffer;
    size_t expected;
  };
  for (const Case& c : {Case{"@PJL INFO ID\r\n\"QV Color MFP C4510\"\r\n\f", 8192, 37},
                        Case{std::string(1 << 20, 'x'), 8192, 8192}}) {
    Listener listener;
    std::string got;
    std::thread peer([&] {
      SOCKET s = listener.Accept();
      got = Listener::Read(s, request.size());
      SendAll(s, c.reply);
      closesocket(s);
    });
    std::string answer(c.buffer, '\0');
    DWORD received = 0;
    EXPECT_TRUE(qvlm::TcpSendAndReceive("127.0.0.1", listener.Port(), reinterpret_cast<const BYTE*>(request.data()),
                                        static_cast<DWORD>(request.size()), reinterpret_cast<BYTE*>(answer.data()),
                                        c.buffer, &received));
    peer.join();
    EXPECT_EQ(got, request);
    EXPECT_EQ(received, c.expected);
    EXPECT_EQ(answer.substr(0, received), c.reply.substr(0, c.expected));
  }
}

TEST_F(TcpClientTest, NameWithAnIpv6AndAnIpv4AddressIsTriedAddressByAddress) {
  ASSERT_TRUE(qvplat::test::SetLocalHost("qvprinterhost", {"::1", "127.0.0.1"}));
  Listener listener;
  std::thread peer([&] {
    SOCKET s = listener.Accept();
    Listener::Read(s, 4);
    SendAll(s, "OK\f");
    closesocket(s);
  });
  char answer[64] = {};
  DWORD received = 0;
  EXPECT_TRUE(qvlm::TcpSendAndReceive("qvprinterhost", listener.Port(), reinterpret_cast<const BYTE*>("@PJL"), 4,
                                      reinterpret_cast<BYTE*>(answer), sizeof(answer), &received));
  peer.join();
  EXPECT_EQ(std::string(answer, received), "OK\f");
  qvplat::test::UseRealLocalHost();
}

TEST_F(TcpClientTest, KeepAliveTextGoesBeforeTheThirdAndFifthRoundOfASilentReceive) {
  qvplat::test::UseTestClock(SYSTEMTIME{2026, 12, 2, 15, 12, 0, 0, 0});
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\QV\\Status Monitor\\Printers", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD two = 2;
  RegSetValueExW(key, u"ConnectTime", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), sizeof(two));
  RegCloseKey(key);
  Listener listener;
  qvlm::TcpClient* client = nullptr;
  ASSERT_EQ(qvlm::TcpOpen(&client, "127.0.0.1", listener.Port(), true), 1);
  SOCKET peer = listener.Accept();
  ASSERT_NE(peer, INVALID_SOCKET);
  BYTE buffer[64];
  DWORD received = 0;
  EXPECT_TRUE(qvlm::TcpReceiveAll(client, buffer, sizeof(buffer), &received));
  EXPECT_EQ(received, 0u);
  EXPECT_EQ(qvlm::TcpLastError(client), 0);
  qvlm::TcpClose(client);
  const std::string keepAlive = qvlm::kTcpKeepAlive;
  ASSERT_EQ(keepAlive.size(), 24u);
  EXPECT_EQ(Listener::Read(peer, 1000), keepAlive + keepAlive);
  closesocket(peer);
}

TEST_F(TcpClientTest, HandleInterfaceSendsAndReceivesAndRefusedConnectionsFail) {
  Listener listener;
  qvlm::TcpClient* client = nullptr;
  ASSERT_EQ(qvlm::TcpOpen(&client, "127.0.0.1", listener.Port(), false), 1);
  SOCKET peer = listener.Accept();
  EXPECT_TRUE(qvlm::TcpSend(client, reinterpret_cast<const BYTE*>("@PJL ECHO A\r\n"), 13));
  EXPECT_EQ(Listener::Read(peer, 13), "@PJL ECHO A\r\n");
  SendAll(peer, "@PJL ECHO A\r\n\f");
  char answer[64] = {};
  DWORD received = 0;
  EXPECT_TRUE(qvlm::TcpReceive(client, reinterpret_cast<BYTE*>(answer), sizeof(answer), &received));
  EXPECT_EQ(std::string(answer, received), "@PJL ECHO A\r\n\f");
  EXPECT_TRUE(qvlm::TcpClose(client));
  closesocket(peer);
  // Nothing listens any more: the connection fails, the handle is set.
  WORD closedPort = 0;
  {
    Listener gone;
    closedPort = gone.Port();
  }
  client = nullptr;
  EXPECT_EQ(qvlm::TcpOpen(&client, "127.0.0.1", closedPort, false), 0);
  EXPECT_NE(client, nullptr);
  EXPECT_FALSE(qvlm::TcpSend(client, reinterpret_cast<const BYTE*>("x"), 1));
  qvlm::TcpClose(client);
  EXPECT_EQ(qvlm::TcpOpen(&client, "no-such-host.invalid", 9100, false), -1);
  qvlm::TcpClose(client);
}

}  // namespace
