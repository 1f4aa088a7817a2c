#include "platform/winsock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/testhooks.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

// ---------------------------------------------------------------------------
// Start-up

class WinsockStartupTest : public prntest::PlatformTest {};

TEST_F(WinsockStartupTest, NegotiatesTheHighestVersionNotAboveTheRequest) {
  struct Case {
    WORD requested;
    int result;
    WORD version;
  };
  const Case cases[] = {
      {MAKEWORD(2, 2), 0, MAKEWORD(2, 2)},
      {MAKEWORD(1, 1), 0, MAKEWORD(1, 1)},
      {MAKEWORD(1, 5), 0, MAKEWORD(1, 1)},
      {MAKEWORD(2, 0), 0, MAKEWORD(2, 0)},
      {MAKEWORD(2, 7), 0, MAKEWORD(2, 2)},
      {MAKEWORD(3, 0), 0, MAKEWORD(2, 2)},
      {MAKEWORD(1, 0), WSAVERNOTSUPPORTED, 0},
      {MAKEWORD(0, 9), WSAVERNOTSUPPORTED, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "request " << int(LOBYTE(c.requested)) << "." << int(HIBYTE(c.requested)));
    WSADATA data;
    std::memset(&data, 0xcc, sizeof(data));
    ASSERT_EQ(WSAStartup(c.requested, &data), c.result);
    if (c.result != 0) continue;
    EXPECT_EQ(data.wVersion, c.version);
    EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
    EXPECT_STREQ(data.szSystemStatus, "Running");
    EXPECT_EQ(WSACleanup(), 0);
  }
}

TEST_F(WinsockStartupTest, CallsBeforeStartupAndCleanupWithoutStartupFail) {
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  WSASetLastError(0);
  EXPECT_EQ(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  char name[64];
  EXPECT_EQ(gethostname(name, 64), SOCKET_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSANOTINITIALISED));  // the same thread error
  addrinfo* result = reinterpret_cast<addrinfo*>(1);
  EXPECT_EQ(getaddrinfo("127.0.0.1", nullptr, nullptr, &result), WSANOTINITIALISED);
  EXPECT_EQ(result, nullptr);
  // The conversions need no start-up.
  EXPECT_EQ(htons(0x1234), 0x3412);
  EXPECT_EQ(inet_addr("1.2.3.4"), 0x04030201u);
}

TEST_F(WinsockStartupTest, StartupsNestAndTheLastCleanupClosesTheSockets) {
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  ASSERT_NE(s, INVALID_SOCKET);
  EXPECT_EQ(WSACleanup(), 0);
  ULONG n = 0;
  EXPECT_EQ(ioctlsocket(s, FIONREAD, &n), 0) << "one start-up is still counted";
  EXPECT_EQ(WSACleanup(), 0);
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(closesocket(s), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(WSACleanup(), 0);
}

TEST_F(WinsockStartupTest, HooksSteerTheNegotiationAndResetRestoresIt) {
  WSADATA data;
  qvplat::test::SetWinsockHighVersion(MAKEWORD(1, 1));
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  EXPECT_EQ(data.wHighVersion, MAKEWORD(1, 1));
  EXPECT_EQ(WSACleanup(), 0);
  qvplat::test::SetWinsockStartupError(WSASYSNOTREADY);
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), WSASYSNOTREADY);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR) << "a failed start-up counts nothing";

  // A reset closes what is open and puts the hooks back.
  qvplat::test::SetWinsockStartupError(0);
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(s, INVALID_SOCKET);
  qvplat::test::ResetPlatform(Root());
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(data.wVersion, MAKEWORD(2, 2));
  EXPECT_EQ(closesocket(s), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  WSACleanup();
}

// ---------------------------------------------------------------------------
// Sockets over the loopback interface

class WinsockTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    prntest::PlatformTest::SetUp();
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  void TearDown() override {
    WSACleanup();
    prntest::PlatformTest::TearDown();
  }

  static sockaddr_in Loopback(USHORT port) {
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
  }

  static USHORT PortOf(SOCKET s) {
    sockaddr_in a = {};
    int len = sizeof(a);
    EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &len), 0) << WSAGetLastError();
    return ntohs(a.sin_port);
  }

  // A TCP socket listening on 127.0.0.1 at an ephemeral port.
  static SOCKET Listener(USHORT* port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    EXPECT_NE(s, INVALID_SOCKET);
    sockaddr_in a = Loopback(0);
    EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0) << WSAGetLastError();
    EXPECT_EQ(listen(s, SOMAXCONN), 0) << WSAGetLastError();
    *port = PortOf(s);
    return s;
  }

  static void Pair(SOCKET* client, SOCKET* server) {
    USHORT port = 0;
    SOCKET listener = Listener(&port);
    *client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = Loopback(port);
    ASSERT_EQ(connect(*client, reinterpret_cast<sockaddr*>(&a), sizeof(a)), 0) << WSAGetLastError();
    *server = accept(listener, nullptr, nullptr);
    ASSERT_NE(*server, INVALID_SOCKET) << WSAGetLastError();
    closesocket(listener);
  }
};

TEST_F(WinsockTest, TcpLoopbackCarriesDataBothWaysAndReportsAddresses) {
  USHORT port = 0;
  SOCKET listener = Listener(&port);
  ASSERT_NE(port, 0);
  SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(client, INVALID_SOCKET);
  EXPECT_NE(client, listener);
  sockaddr_in target = Loopback(port);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&target), sizeof(target)), 0) << WSAGetLastError();

  sockaddr_in peer = {};
  int peerLength = sizeof(peer);
  SOCKET server = accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength);
  ASSERT_NE(server, INVALID_SOCKET) << WSAGetLastError();
  EXPECT_EQ(peerLength, static_cast<int>(sizeof(sockaddr_in)));
  EXPECT_EQ(peer.sin_family, AF_INET);
  EXPECT_STREQ(inet_ntoa(peer.sin_addr), "127.0.0.1");
  EXPECT_EQ(ntohs(peer.sin_port), PortOf(client));

  sockaddr_in other = {};
  int otherLength = sizeof(other);
  ASSERT_EQ(getpeername(client, reinterpret_cast<sockaddr*>(&other), &otherLength), 0);
  EXPECT_EQ(ntohs(other.sin_port), port);

  ASSERT_EQ(send(client, "hello", 5, 0), 5);
  char buffer[16] = {};
  ASSERT_EQ(recv(server, buffer, sizeof(buffer), 0), 5);
  EXPECT_STREQ(buffer, "hello");
  ASSERT_EQ(send(server, "back", 4, 0), 4);
  ULONG waiting = 0;
  for (int i = 0; i < 100 && waiting < 4; ++i) {
    ASSERT_EQ(ioctlsocket(client, FIONREAD, &waiting), 0);
    if (waiting < 4) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(waiting, 4u);
  ASSERT_EQ(recv(client, buffer, 2, MSG_PEEK), 2);
  ASSERT_EQ(recv(client, buffer, 4, 0), 4);
  EXPECT_EQ(std::string(buffer, 4), "back");

  // After the peer's shutdown of sending, recv gives 0; the own side's
  // shutdown makes send fail.
  ASSERT_EQ(shutdown(client, SD_SEND), 0);
  EXPECT_EQ(recv(server, buffer, sizeof(buffer), 0), 0);
  EXPECT_EQ(send(client, "x", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAESHUTDOWN);
  EXPECT_EQ(closesocket(server), 0);
  EXPECT_EQ(closesocket(client), 0);
  EXPECT_EQ(closesocket(listener), 0);
  EXPECT_EQ(closesocket(listener), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(WinsockTest, ErrorsCarryThePlatformNumbers) {
  // A port that nobody listens on: bound once, then closed.
  SOCKET probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in any = Loopback(0);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&any), sizeof(any)), 0);
  USHORT freePort = PortOf(probe);
  closesocket(probe);

  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in target = Loopback(freePort);
  EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&target), sizeof(target)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  closesocket(s);

  s = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(listen(s, 5), SOCKET_ERROR) << "listen needs a bound socket";
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  sockaddr_in name = {};
  int nameLength = sizeof(name);
  EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&name), &nameLength), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  char byte;
  EXPECT_EQ(recv(s, &byte, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
  EXPECT_EQ(accept(s, nullptr, nullptr), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&any), 8), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  sockaddr_in6 v6 = {};
  v6.sin6_family = AF_INET6;
  EXPECT_EQ(bind(s, reinterpret_cast<sockaddr*>(&v6), sizeof(v6)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  EXPECT_EQ(connect(s, reinterpret_cast<sockaddr*>(&any), sizeof(any)), SOCKET_ERROR) << "port 0";
  EXPECT_EQ(WSAGetLastError(), WSAEADDRNOTAVAIL);
  EXPECT_EQ(setsockopt(s, SOL_SOCKET, 0x7777, &byte, 1), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
  ULONG arg = 0;
  EXPECT_EQ(ioctlsocket(s, 0x1234, &arg), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  closesocket(s);

  EXPECT_EQ(socket(AF_INET, 9, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAESOCKTNOSUPPORT);
  EXPECT_EQ(socket(7, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  EXPECT_EQ(send(12345, "x", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(WinsockTest, NonBlockingCallsWouldBlockAndTimeOutsTimeOut) {
  SOCKET client, server;
  Pair(&client, &server);
  ULONG on = 1;
  ASSERT_EQ(ioctlsocket(server, FIONBIO, &on), 0);
  char buffer[8];
  EXPECT_EQ(recv(server, buffer, sizeof(buffer), 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  unsigned long hostOff = 0;  // the host's u_long works too
  ASSERT_EQ(ioctlsocket(server, FIONBIO, &hostOff), 0);

  DWORD timeout = 100;
  ASSERT_EQ(setsockopt(server, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout), sizeof(timeout)), 0);
  DWORD read = 0;
  int readLength = sizeof(read);
  ASSERT_EQ(getsockopt(server, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&read), &readLength), 0);
  EXPECT_EQ(read, 100u);
  EXPECT_EQ(readLength, 4);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(recv(server, buffer, sizeof(buffer), 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));

  BOOL noDelay = TRUE;
  EXPECT_EQ(setsockopt(client, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof(noDelay)), 0);
  char shortFlag = 0;
  int flagLength = 1;
  ASSERT_EQ(getsockopt(client, IPPROTO_TCP, TCP_NODELAY, &shortFlag, &flagLength), 0);
  EXPECT_EQ(shortFlag, 1);
  int type = 0, typeLength = sizeof(type);
  ASSERT_EQ(getsockopt(client, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &typeLength), 0);
  EXPECT_EQ(type, SOCK_STREAM);
  DWORD small = 0;
  int tooShort = 2;
  EXPECT_EQ(getsockopt(server, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&small), &tooShort), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
}

TEST_F(WinsockTest, AcceptWithAShortAddressBufferLosesNoConnection) {
  USHORT port = 0;
  SOCKET listener = Listener(&port);
  SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in target = Loopback(port);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&target), sizeof(target)), 0);
  sockaddr_in peer;
  int shortLength = 8;
  EXPECT_EQ(accept(listener, reinterpret_cast<sockaddr*>(&peer), &shortLength), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  int length = sizeof(peer);
  EXPECT_NE(accept(listener, reinterpret_cast<sockaddr*>(&peer), &length), INVALID_SOCKET);
}

TEST_F(WinsockTest, SelectReportsReadinessByTheRulesOfThePlatform) {
  USHORT port = 0;
  SOCKET listener = Listener(&port);
  SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
  ULONG on = 1;
  ASSERT_EQ(ioctlsocket(client, FIONBIO, &on), 0);
  sockaddr_in target = Loopback(port);
  int rc = connect(client, reinterpret_cast<sockaddr*>(&target), sizeof(target));
  if (rc == SOCKET_ERROR) {
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  }

  // The connection succeeds in the write set; the listener is readable.
  fd_set readable, writable, failed;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(listener, &readable);
  FD_SET(listener, &readable);  // no duplicate
  EXPECT_EQ(readable.fd_count, 1u);
  FD_SET(client, &writable);
  FD_SET(client, &failed);
  timeval wait = {2, 0};
  ASSERT_EQ(select(0, &readable, &writable, &failed, &wait), 2) << WSAGetLastError();
  EXPECT_TRUE(FD_ISSET(listener, &readable));
  EXPECT_TRUE(FD_ISSET(client, &writable));
  EXPECT_EQ(failed.fd_count, 0u);

  SOCKET server = accept(listener, nullptr, nullptr);
  ASSERT_NE(server, INVALID_SOCKET);
  // Nothing to read yet: a zero time-out returns 0 and empties the set.
  FD_ZERO(&readable);
  FD_SET(server, &readable);
  timeval none = {0, 0};
  EXPECT_EQ(select(0, &readable, nullptr, nullptr, &none), 0);
  EXPECT_EQ(readable.fd_count, 0u);
  ASSERT_EQ(send(client, "abc", 3, 0), 3);
  FD_SET(server, &readable);
  EXPECT_EQ(select(0, &readable, nullptr, nullptr, &wait), 1);
  // A closed peer makes the socket readable (recv then gives 0).
  char buffer[4];
  ASSERT_EQ(recv(server, buffer, sizeof(buffer), 0), 3);
  closesocket(client);
  FD_SET(server, &readable);
  EXPECT_EQ(select(0, &readable, nullptr, nullptr, &wait), 1);
  EXPECT_EQ(recv(server, buffer, sizeof(buffer), 0), 0);

  // An unconnected stream socket is neither readable nor writable.
  SOCKET idle = socket(AF_INET, SOCK_STREAM, 0);
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_SET(idle, &readable);
  FD_SET(idle, &writable);
  EXPECT_EQ(select(0, &readable, &writable, nullptr, &none), 0);

  // Every set empty or null; an unknown socket; a bad time-out.
  FD_ZERO(&readable);
  EXPECT_EQ(select(0, &readable, nullptr, nullptr, &none), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  FD_SET(static_cast<SOCKET>(7777), &readable);
  EXPECT_EQ(select(0, &readable, nullptr, nullptr, &none), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  FD_ZERO(&readable);
  FD_SET(server, &readable);
  timeval negative = {-1, 0};
  EXPECT_EQ(select(0, &readable, nullptr, nullptr, &negative), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(WinsockTest, ANonBlockingConnectIsNoticedWithoutSelect) {
  USHORT port = 0;
  SOCKET listener = Listener(&port);
  SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
  ULONG on = 1;
  ASSERT_EQ(ioctlsocket(client, FIONBIO, &on), 0);
  sockaddr_in target = Loopback(port);
  connect(client, reinterpret_cast<sockaddr*>(&target), sizeof(target));
  int sent = SOCKET_ERROR;
  for (int i = 0; i < 200 && sent != 1; ++i) {
    sent = send(client, "x", 1, 0);
    if (sent != 1) {
      ASSERT_EQ(WSAGetLastError(), WSAENOTCONN);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(connect(client, reinterpret_cast<sockaddr*>(&target), sizeof(target)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEISCONN);
  closesocket(listener);
}

TEST_F(WinsockTest, AFailedNonBlockingConnectLandsInTheExceptSet) {
  SOCKET probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in any = Loopback(0);
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&any), sizeof(any)), 0);
  USHORT freePort = PortOf(probe);
  closesocket(probe);

  SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
  ULONG on = 1;
  ASSERT_EQ(ioctlsocket(client, FIONBIO, &on), 0);
  sockaddr_in target = Loopback(freePort);
  int rc = connect(client, reinterpret_cast<sockaddr*>(&target), sizeof(target));
  ASSERT_EQ(rc, SOCKET_ERROR);
  if (WSAGetLastError() == WSAECONNREFUSED) GTEST_SKIP() << "the host refused at once";
  ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  fd_set writable, failed;
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  FD_SET(client, &writable);
  FD_SET(client, &failed);
  timeval wait = {2, 0};
  ASSERT_EQ(select(0, nullptr, &writable, &failed, &wait), 1);
  EXPECT_EQ(writable.fd_count, 0u);
  EXPECT_TRUE(FD_ISSET(client, &failed));
  int error = 0, length = sizeof(error);
  ASSERT_EQ(getsockopt(client, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length), 0);
  EXPECT_EQ(error, WSAECONNREFUSED);
}

TEST_F(WinsockTest, DatagramsCarryTheirSenderAndTooLongOnesAreCutWithAnError) {
  SOCKET a = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  SOCKET b = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  char buffer[16];
  EXPECT_EQ(recv(b, buffer, sizeof(buffer), 0), SOCKET_ERROR) << "an unbound datagram socket";
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  sockaddr_in local = Loopback(0);
  ASSERT_EQ(bind(b, reinterpret_cast<sockaddr*>(&local), sizeof(local)), 0);
  sockaddr_in target = Loopback(PortOf(b));
  ASSERT_EQ(sendto(a, "datagram", 8, 0, reinterpret_cast<sockaddr*>(&target), sizeof(target)), 8);
  ASSERT_EQ(sendto(a, "second", 6, 0, reinterpret_cast<sockaddr*>(&target), sizeof(target)), 6);
  sockaddr_in from = {};
  int fromLength = sizeof(from);
  ASSERT_EQ(recvfrom(b, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength), 8);
  EXPECT_EQ(std::string(buffer, 8), "datagram");
  EXPECT_EQ(fromLength, static_cast<int>(sizeof(sockaddr_in)));
  EXPECT_EQ(ntohs(from.sin_port), PortOf(a));
  EXPECT_EQ(recvfrom(b, buffer, 3, 0, nullptr, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
  EXPECT_EQ(std::string(buffer, 3), "sec");
}

TEST_F(WinsockTest, ClosingASocketWakesAThreadBlockedOnIt) {
  SOCKET client, server;
  Pair(&client, &server);
  int result = 0, error = 0;
  std::thread reader([&] {
    char byte;
    result = recv(server, &byte, 1, 0);
    error = WSAGetLastError();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(closesocket(server), 0);
  reader.join();
  EXPECT_EQ(result, SOCKET_ERROR);
  EXPECT_EQ(error, WSAEINTR);
}

TEST_F(WinsockTest, IPv6LoopbackWorks) {
  SOCKET listener = socket(AF_INET6, SOCK_STREAM, 0);
  ASSERT_NE(listener, INVALID_SOCKET);
  sockaddr_in6 local = {};
  local.sin6_family = AF_INET6;
  local.sin6_addr.s6_addr[15] = 1;
  if (bind(listener, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0)
    GTEST_SKIP() << "no IPv6 loopback on this host";
  ASSERT_EQ(listen(listener, 1), 0);
  sockaddr_in6 name = {};
  int length = sizeof(name);
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&name), &length), 0);
  EXPECT_EQ(length, 28);
  EXPECT_EQ(name.sin6_family, AF_INET6);
  SOCKET client = socket(AF_INET6, SOCK_STREAM, 0);
  ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&name), sizeof(name)), 0) << WSAGetLastError();
  sockaddr_in shortName;
  int shortLength = sizeof(shortName);
  EXPECT_EQ(getpeername(client, reinterpret_cast<sockaddr*>(&shortName), &shortLength), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  // An IPv6 socket takes IPv6 only, as on the platform.
  BOOL v6only = FALSE;
  int v6Length = sizeof(v6only);
  ASSERT_EQ(getsockopt(client, IPPROTO_IPV6, IPV6_V6ONLY, reinterpret_cast<char*>(&v6only), &v6Length), 0);
  EXPECT_EQ(v6only, TRUE);
}

// ---------------------------------------------------------------------------
// Conversions

TEST(WinsockConversions, ByteOrder) {
  EXPECT_EQ(htons(0x1234), 0x3412);
  EXPECT_EQ(ntohs(0x3412), 0x1234);
  EXPECT_EQ(htonl(0x12345678u), 0x78563412u);
  EXPECT_EQ(ntohl(0x78563412u), 0x12345678u);
}

TEST(WinsockConversions, InetAddrTakesTheShortFormsAndRefusesBadOnes) {
  struct Case {
    const char* text;
    const char* expected;  // nullptr: INADDR_NONE
  };
  const Case cases[] = {
      {"10.1.2.3", "10.1.2.3"},     {"127.1", "127.0.0.1"},   {"10.1.515", "10.1.2.3"},
      {"0x7f.0.0.01", "127.0.0.1"}, {"012.0.0.1", "10.0.0.1"}, {"167772161", "10.0.0.1"},
      {"1.2.3.4 tail", "1.2.3.4"},  {"256.1.1.1", nullptr},    {"1.2.3.4.5", nullptr},
      {"1..2.3", nullptr},          {"", nullptr},             {"09.1.1.1", nullptr},
      {"host", nullptr},            {"1.2.3.4x", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ULONG value = inet_addr(c.text);
    if (c.expected == nullptr) {
      EXPECT_EQ(value, INADDR_NONE);
      continue;
    }
    in_addr a;
    a.s_addr = value;
    EXPECT_STREQ(inet_ntoa(a), c.expected);
  }
  EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
}

TEST(WinsockConversions, PtonAndNtopRoundTrip) {
  struct Case {
    int family;
    const char* text;
    int result;
    const char* canonical;
  };
  const Case cases[] = {
      {AF_INET, "192.168.0.1", 1, "192.168.0.1"},
      {AF_INET, "127.1", 0, nullptr},
      {AF_INET, "01.2.3.4", 0, nullptr},
      {AF_INET6, "2001:db8::1", 1, "2001:db8::1"},
      {AF_INET6, "2001:0DB8:0000:0000:0000:0000:0000:0001", 1, "2001:db8::1"},
      {AF_INET6, "::", 1, "::"},
      {AF_INET6, "::1", 1, "::1"},
      {AF_INET6, "fe80::ffff:ffff:fffd", 1, "fe80::ffff:ffff:fffd"},
      {AF_INET6, "1:0:0:1:0:0:0:1", 1, "1:0:0:1::1"},
      {AF_INET6, "1:0:1:1:1:1:1:1", 1, "1:0:1:1:1:1:1:1"},
      {AF_INET6, "::ffff:10.1.2.3", 1, "::ffff:10.1.2.3"},
      {AF_INET6, "1::2::3", 0, nullptr},
      {AF_INET6, "12345::", 0, nullptr},
      {AF_INET6, "1:2:3:4:5:6:7", 0, nullptr},
      {AF_INET6, "1:2:3:4:5:6:7:8:9", 0, nullptr},
      {AF_INET6, "fe80::1%3", 0, nullptr},
      {AF_INET6, ":1::", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    BYTE bytes[16] = {};
    ASSERT_EQ(inet_pton(c.family, c.text, bytes), c.result);
    if (c.result != 1) continue;
    char text[INET6_ADDRSTRLEN];
    ASSERT_NE(inet_ntop(c.family, bytes, text, sizeof(text)), nullptr);
    EXPECT_STREQ(text, c.canonical);
  }
  BYTE bytes[16] = {};
  EXPECT_EQ(inet_pton(99, "1.2.3.4", bytes), -1);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  ASSERT_EQ(inet_pton(AF_INET, "192.168.100.200", bytes), 1);
  char tooSmall[8];
  EXPECT_EQ(inet_ntop(AF_INET, bytes, tooSmall, sizeof(tooSmall)), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSA_INVALID_PARAMETER);
}

// ---------------------------------------------------------------------------
// Names and the local host

class WinsockNamesTest : public WinsockTest {
 protected:
  static std::vector<std::string> Texts(const addrinfo* list) {
    std::vector<std::string> texts;
    for (const addrinfo* it = list; it != nullptr; it = it->ai_next) {
      char text[NI_MAXHOST];
      EXPECT_EQ(getnameinfo(it->ai_addr, static_cast<int>(it->ai_addrlen), text, sizeof(text), nullptr, 0,
                            NI_NUMERICHOST),
                0);
      texts.push_back(text);
    }
    return texts;
  }
};

TEST_F(WinsockNamesTest, TheLocalHostReportsTheHookedNameAndAddressesInOrder) {
  ASSERT_TRUE(qvplat::test::SetLocalHost(
      "prn-host", {"127.0.0.1", "fe80::1", "169.254.3.4", "2001:db8::1", "10.1.2.3", "fe80::5%3"}));
  char name[260];
  ASSERT_EQ(gethostname(name, 260), 0);
  EXPECT_STREQ(name, "prn-host");
  EXPECT_EQ(gethostname(name, 8), SOCKET_ERROR) << "needs room for the terminator";
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);

  hostent* entry = gethostbyname("PRN-HOST");
  ASSERT_NE(entry, nullptr);
  EXPECT_STREQ(entry->h_name, "prn-host");
  EXPECT_EQ(entry->h_addrtype, AF_INET);
  EXPECT_EQ(entry->h_length, 4);
  std::vector<std::string> ipv4;
  for (char** p = entry->h_addr_list; *p != nullptr; ++p) {
    in_addr a;
    std::memcpy(&a, *p, 4);
    ipv4.push_back(inet_ntoa(a));
  }
  EXPECT_EQ(ipv4, (std::vector<std::string>{"127.0.0.1", "169.254.3.4", "10.1.2.3"}));
  EXPECT_NE(gethostbyname(nullptr), nullptr) << "null stands for the local host";

  addrinfo hints = {};
  hints.ai_flags = AI_PASSIVE;
  hints.ai_family = AF_UNSPEC;
  addrinfo* list = nullptr;
  ASSERT_EQ(getaddrinfo(name, nullptr, &hints, &list), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"127.0.0.1", "fe80::1", "169.254.3.4", "2001:db8::1", "10.1.2.3",
                                                   "fe80::5%3"}));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->ai_family, AF_INET);
  EXPECT_EQ(list->ai_addrlen, sizeof(sockaddr_in));
  EXPECT_EQ(list->ai_next->ai_family, AF_INET6);
  EXPECT_EQ(list->ai_next->ai_addrlen, sizeof(sockaddr_in6));
  freeaddrinfo(list);

  hints.ai_family = AF_INET6;
  hints.ai_flags = AI_PASSIVE | AI_CANONNAME;
  ASSERT_EQ(getaddrinfo("prn-host", "9100", &hints, &list), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"fe80::1", "2001:db8::1", "fe80::5%3"}));
  EXPECT_STREQ(list->ai_canonname, "prn-host");
  EXPECT_EQ(list->ai_next->ai_canonname, nullptr);
  EXPECT_EQ(ntohs(reinterpret_cast<sockaddr_in6*>(list->ai_addr)->sin6_port), 9100);
  freeaddrinfo(list);

  // A reverse look-up of a local address gives the host's name.
  sockaddr_in local = {};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = inet_addr("10.1.2.3");
  local.sin_port = htons(515);
  char host[NI_MAXHOST], service[NI_MAXSERV];
  ASSERT_EQ(getnameinfo(reinterpret_cast<sockaddr*>(&local), sizeof(local), host, sizeof(host), service,
                        sizeof(service), NI_NUMERICSERV),
            0);
  EXPECT_STREQ(host, "prn-host");
  EXPECT_STREQ(service, "515");
}

TEST_F(WinsockNamesTest, LocalHostWithoutAddressesOfAFamily) {
  ASSERT_TRUE(qvplat::test::SetLocalHost("v6only", {"2001:db8::7"}));
  EXPECT_EQ(gethostbyname("v6only"), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSANO_DATA);
  addrinfo hints = {};
  hints.ai_family = AF_INET;
  addrinfo* list = nullptr;
  EXPECT_EQ(getaddrinfo("v6only", nullptr, &hints, &list), WSANO_DATA);

  ASSERT_TRUE(qvplat::test::SetLocalHost("nowhere", {}));
  EXPECT_EQ(gethostbyname("nowhere"), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
  hints.ai_family = AF_UNSPEC;
  EXPECT_EQ(getaddrinfo("nowhere", nullptr, &hints, &list), WSAHOST_NOT_FOUND);
  EXPECT_EQ(list, nullptr);

  EXPECT_FALSE(qvplat::test::SetLocalHost("bad", {"10.1.2.3", "not-an-address"}));
  char name[64];
  ASSERT_EQ(gethostname(name, 64), 0);
  EXPECT_STREQ(name, "nowhere") << "a refused hook changes nothing";
}

TEST_F(WinsockNamesTest, TheRealHostHasANameThatResolves) {
  char name[260];
  ASSERT_EQ(gethostname(name, 260), 0);
  EXPECT_GT(std::strlen(name), 0u);
  hostent* entry = gethostbyname(name);
  if (entry != nullptr) {
    EXPECT_NE(entry->h_addr_list[0], nullptr);
  }
  addrinfo* list = nullptr;
  ASSERT_EQ(getaddrinfo(name, nullptr, nullptr, &list), 0);
  EXPECT_NE(list, nullptr);
  freeaddrinfo(list);
}

TEST_F(WinsockNamesTest, NumericHostsAndServices) {
  addrinfo hints = {};
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST;
  hints.ai_family = AF_INET6;
  addrinfo* list = nullptr;
  ASSERT_EQ(getaddrinfo("fe80::1234%7", nullptr, &hints, &list), 0);
  ASSERT_NE(list, nullptr);
  auto* in6 = reinterpret_cast<sockaddr_in6*>(list->ai_addr);
  EXPECT_EQ(in6->sin6_scope_id, 7u);
  EXPECT_EQ(in6->sin6_addr.s6_addr[0], 0xfe);
  EXPECT_EQ(in6->sin6_addr.s6_addr[15], 0x34);
  EXPECT_EQ(list->ai_next, nullptr);
  freeaddrinfo(list);

  EXPECT_EQ(getaddrinfo("printer.example", nullptr, &hints, &list), EAI_NONAME);
  EXPECT_EQ(getaddrinfo("10.1.2.3", nullptr, &hints, &list), EAI_NONAME) << "IPv4 text, IPv6 asked for";
  hints.ai_flags |= AI_V4MAPPED;
  ASSERT_EQ(getaddrinfo("10.1.2.3", nullptr, &hints, &list), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"::ffff:10.1.2.3"}));
  freeaddrinfo(list);

  hints = {};
  hints.ai_flags = AI_PASSIVE;
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  ASSERT_EQ(getaddrinfo(nullptr, "9100", &hints, &list), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"0.0.0.0"}));
  EXPECT_EQ(list->ai_socktype, SOCK_STREAM);
  EXPECT_EQ(ntohs(reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_port), 9100);
  freeaddrinfo(list);

  hints.ai_flags = AI_NUMERICSERV;
  EXPECT_EQ(getaddrinfo("127.0.0.1", "printer-service", &hints, &list), EAI_NONAME);
  EXPECT_EQ(getaddrinfo(nullptr, nullptr, &hints, &list), EAI_NONAME);
  hints.ai_family = 99;
  EXPECT_EQ(getaddrinfo("127.0.0.1", nullptr, &hints, &list), EAI_FAMILY);
  hints.ai_family = AF_INET;
  hints.ai_flags = 0x200000;
  EXPECT_EQ(getaddrinfo("127.0.0.1", nullptr, &hints, &list), EAI_BADFLAGS);

  // getnameinfo checks its buffers.
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = inet_addr("192.168.100.200");
  char host[8];
  EXPECT_EQ(getnameinfo(reinterpret_cast<sockaddr*>(&a), sizeof(a), host, sizeof(host), nullptr, 0, NI_NUMERICHOST),
            WSAEFAULT);
  EXPECT_EQ(getnameinfo(reinterpret_cast<sockaddr*>(&a), 4, host, sizeof(host), nullptr, 0, NI_NUMERICHOST),
            WSAEFAULT);
  EXPECT_EQ(getnameinfo(reinterpret_cast<sockaddr*>(&a), sizeof(a), nullptr, 0, nullptr, 0, NI_NUMERICHOST),
            EAI_NONAME);
}

// ---------------------------------------------------------------------------
// The system module

TEST_F(WinsockTest, Ws2_32IsABuiltInModuleExportingTheFunctions) {
  HMODULE module = LoadLibraryW(u"Ws2_32");
  ASSERT_NE(module, nullptr) << GetLastError();
  EXPECT_EQ(GetModuleHandleW(u"WS2_32.DLL"), module);
  EXPECT_EQ(GetProcAddress(module, "WSAStartup"), reinterpret_cast<FARPROC>(&WSAStartup));
  EXPECT_EQ(GetProcAddress(module, "getaddrinfo"), reinterpret_cast<FARPROC>(&getaddrinfo));
  for (const char* name : {"WSACleanup", "gethostname", "gethostbyname", "inet_ntoa", "inet_addr", "getnameinfo",
                           "freeaddrinfo", "socket", "closesocket", "connect", "select", "ioctlsocket", "setsockopt",
                           "send", "recv", "__WSAFDIsSet", "WSAGetLastError"}) {
    EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
  }
  EXPECT_EQ(GetProcAddress(module, "NoSuchFunction"), nullptr);
  // Through the export, as a caller that loads the module at run time.
  using Startup = int (*)(WORD, LPWSADATA);
  auto start = reinterpret_cast<Startup>(GetProcAddress(module, "WSAStartup"));
  WSADATA data;
  EXPECT_EQ(start(MAKEWORD(2, 2), &data), 0);
  WSACleanup();
  EXPECT_TRUE(FreeLibrary(module));
}

}  // namespace
