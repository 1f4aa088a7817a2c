// The virtual printer over the host's sockets.
#include "host/vprinter/vprinter.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace qvhost {
namespace {

// The device codes of a ready printer and of one printing.
constexpr uint32_t kReadyCode = 246;
constexpr uint32_t kPrintingCode = 175;

// Returns the listening socket, or -1 on failure. Port 0 lets the system choose.
int ListenLoopback(int port, int* chosen) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  int on = 1;
  // Without this a restart on the same port could fail while old connections are still in
  // TIME_WAIT.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(fd, 16) != 0) {
    ::close(fd);
    return -1;
  }
  socklen_t length = sizeof(address);
  // Reads the bound address back, since with port 0 the real number is known only after the bind.
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  *chosen = ntohs(address.sin_port);
  return fd;
}

// recv may return fewer bytes than asked, so it is repeated until the length is complete. False
// means the peer closed or an error came, perhaps after part of the data was stored.
bool ReadExactly(int fd, void* data, size_t length) {
  auto* p = static_cast<char*>(data);
  while (length) {
    const ssize_t n = ::recv(fd, p, length, 0);
    if (n <= 0) return false;
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

bool SendAll(int fd, const void* data, size_t length) {
  const auto* p = static_cast<const char*>(data);
  while (length) {
    // MSG_NOSIGNAL makes a send to a closed connection fail here; otherwise SIGPIPE would by
    // default end the whole process.
    const ssize_t n = ::send(fd, p, length, MSG_NOSIGNAL);
    if (n <= 0) return false;
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

// A message is one kind byte, the length as four bytes with the highest first, then the data: a
// length of 300 goes out as 0, 0, 1, 44. ServeUsb reads the same form. Empty data sends the head
// alone.
bool SendMessage(int fd, char kind, const void* data, uint32_t length) {
  unsigned char head[5] = {static_cast<unsigned char>(kind), static_cast<unsigned char>(length >> 24),
                           static_cast<unsigned char>(length >> 16), static_cast<unsigned char>(length >> 8),
                           static_cast<unsigned char>(length)};
  return SendAll(fd, head, 5) && (length == 0 || SendAll(fd, data, length));
}

void ResetConnection(int fd) {
  // Lingering for zero seconds makes close drop unsent data and send a reset, so the peer sees a
  // broken connection and not an orderly end.
  linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof(l));
  ::close(fd);
}

// With key NAME, the line `@PJL JOB NAME="a b"` gives `a b`. A missing key, a space around the
// equals sign or a missing closing quote gives an empty string.
std::string QuotedValue(const std::string& line, const std::string& key) {
  const size_t at = line.find(key + "=\"");
  if (at == std::string::npos) return std::string();
  const size_t start = at + key.size() + 2, end = line.find('"', start);
  return end == std::string::npos ? std::string() : line.substr(start, end - start);
}

}  // namespace

// Works on the whole connection's bytes, print data included. If a line kind occurs more than
// once, the last one sets the name or language.
VirtualJob AnalyzeJob(const std::string& channel, const std::string& bytes) {
  VirtualJob job;
  job.channel = channel;
  job.bytes = bytes.size();
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    // The universal exit may stand in front of a PJL line.
    const size_t pjl = line.find("@PJL");
    // The universal exit is nine bytes long, so "@PJL" after it starts at 9. Text further into a
    // line is taken for print data and skipped.
    if (pjl == std::string::npos || pjl > 10) continue;
    line = line.substr(pjl);
    job.pjlLines.push_back(line);
    if (line.rfind("@PJL JOB", 0) == 0) job.jobName = QuotedValue(line, "NAME");
    if (line.rfind("@PJL EOJ", 0) == 0) job.eojName = QuotedValue(line, "NAME");
    // 20 is the length of "@PJL ENTER LANGUAGE=", so the rest of the line is the language.
    if (line.rfind("@PJL ENTER LANGUAGE=", 0) == 0) job.language = line.substr(20);
  }
  // A job that enters no language by PJL is still recognised by the PostScript header anywhere in
  // its bytes.
  if (job.language.empty() && bytes.find("%!PS") != std::string::npos) job.language = "POSTSCRIPT";
  return job;
}

VirtualPrinter::VirtualPrinter(VirtualPrinterOptions options) : options_(std::move(options)) {}
VirtualPrinter::~VirtualPrinter() { Stop(); }

// The listeners are already bound, so the port options keep their old values. A USB connection
// picks up the new options with its next message, while a raw connection keeps the reply fault and
// reset limit it read when it began.
void VirtualPrinter::SetOptions(const VirtualPrinterOptions& options) {
  std::lock_guard<std::mutex> guard(lock_);
  const int usb = options_.usbPort, raw = options_.rawPort;
  options_ = options;
  options_.usbPort = usb;
  options_.rawPort = raw;
}

// On false the USB listener and its thread may already be running; Stop, which the destructor also
// calls, ends them.
bool VirtualPrinter::Start(std::string* error) {
  if (options_.usbPort >= 0) {
    usbListener_ = ListenLoopback(options_.usbPort, &usbPort_);
    if (usbListener_ < 0) {
      if (error) *error = "cannot listen for the USB device: " + std::string(std::strerror(errno));
      return false;
    }
    // The thread uses this object until Stop has joined it, so the printer must stay in place for
    // that long.
    threads_.emplace_back([this] { AcceptLoop(usbListener_, true); });
  }
  {
    // The USB thread may already be serving, and WriteSnmpState reads state it shares.
    std::lock_guard<std::mutex> guard(lock_);
    WriteSnmpState();
  }
  if (options_.rawPort >= 0) {
    rawListener_ = ListenLoopback(options_.rawPort, &rawPort_);
    if (rawListener_ < 0) {
      if (error) *error = "cannot listen on the raw port: " + std::string(std::strerror(errno));
      return false;
    }
    threads_.emplace_back([this] { AcceptLoop(rawListener_, false); });
  }
  return true;
}

void VirtualPrinter::Stop() {
  // Only the first call does the work, so the destructor may follow an explicit Stop.
  if (stopping_.exchange(true)) return;
  for (int fd : {usbListener_, rawListener_})
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Wakes the threads blocked in recv, which would otherwise keep the joins below waiting.
    // Serving threads take their socket out of open_ before closing it, so no reused descriptor
    // number is shut down here.
    for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
  }
  for (auto& thread : threads_)
    if (thread.joinable()) thread.join();
  // The listeners are closed only after the joins, since AcceptLoop polls these numbers until it
  // ends.
  for (int fd : {usbListener_, rawListener_})
    if (fd >= 0) ::close(fd);
}

// Gives each connection its own thread and joins those threads before it returns, so Stop needs to
// join only the accept loops.
void VirtualPrinter::AcceptLoop(int listener, bool usb) {
  std::vector<std::thread> served;
  while (!stopping_) {
    pollfd p{listener, POLLIN, 0};
    // The 100 ms limit makes the loop look at stopping_ regularly even when nobody connects.
    if (::poll(&p, 1, 100) <= 0) continue;
    const int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    // Each answer of the USB link goes out at once, as a device answers.
    int noDelay = 1;
    if (usb) setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &noDelay, sizeof(noDelay));
    bool refuse = false;
    {
      std::lock_guard<std::mutex> guard(lock_);
      refuse = options_.refuse;
      // Entered before the serving thread starts, so the thread always finds its socket in open_
      // when it removes it.
      if (!refuse) open_.push_back(fd);
    }
    if (refuse) {
      ResetConnection(fd);
      continue;
    }
    served.emplace_back([this, fd, usb] { usb ? ServeUsb(fd) : ServeRaw(fd); });
  }
  for (auto& thread : served) thread.join();
}

// Serves one raw connection, which counts as one job: collects its bytes, answers its PJL queries
// and enters it in the SNMP job table once its identifier is seen.
void VirtualPrinter::ServeRaw(int fd) {
  std::string bytes;
  char buffer[65536];
  long long resetAfter;
  {
    std::lock_guard<std::mutex> guard(lock_);
    resetAfter = options_.resetAfterBytes;
    // The limit is used up by the connection that reads it, so later ones are not reset unless it
    // is set again.
    options_.resetAfterBytes = -1;
  }
  bool reset = false;
  std::string jobId;
  // PJL queries on the raw port are answered on the same connection, which
  // stays open after the reply; the keep-alive lines ("@PJL" alone) are
  // ignored.
  PjlResponder pjl;
  ReplyFault fault;
  {
    std::lock_guard<std::mutex> guard(lock_);
    fault = options_.replyFault;
    pjl.SetFault(fault);
  }
  for (;;) {
    const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    pjl.Take(buffer, static_cast<size_t>(n));
    std::string reply = pjl.Give(size_t{2} << 20);
    // Reply faults of the raw port: a reply cut short or none, and the
    // connection closed.
    const bool closeNow = !reply.empty() && (fault == ReplyFault::Cut || fault == ReplyFault::CloseEarly);
    // A 100-byte reply becomes 50 bytes. closeNow is worked out before this, because CloseEarly,
    // and Cut with a one-byte reply, leave nothing to tell that there was a reply.
    if (fault == ReplyFault::Cut) reply.resize(reply.size() / 2);
    if (fault == ReplyFault::CloseEarly) reply.clear();
    // A one-byte printer hands its reply over a byte at a time, each after
    // a pause, so that every read of the host gets one byte.
    const bool oneByte = fault == ReplyFault::OneByte;
    if (oneByte) reply += pjl.Give(size_t{2} << 20, /*whole=*/true);
    for (size_t sent = 0; sent < reply.size();) {
      // At 2 ms a byte, a 50-byte reply takes at least 100 ms, and this connection reads nothing
      // meanwhile.
      if (oneByte) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      const ssize_t m = ::send(fd, reply.data() + sent, oneByte ? 1 : reply.size() - sent, MSG_NOSIGNAL);
      if (m <= 0) break;
      sent += static_cast<size_t>(m);
    }
    if (closeNow) break;
    // The search covers all bytes so far, because the identifier may be split between two reads.
    // It stops once found or at 1 MiB, so a large job is not scanned again with every read.
    if (jobId.empty() && bytes.size() < (1u << 20)) {
      jobId = JobAttributeId(bytes);
      if (!jobId.empty()) {
        std::lock_guard<std::mutex> guard(lock_);
        // 3 is the printing state, so from here on SnmpIdentifier reports a ready device as
        // printing.
        snmpJobs_.emplace_back(jobId, 3);
        WriteSnmpState();
      }
    }
    // The check follows the read, so the connection may have taken more than the limit, by up to
    // one buffer.
    if (resetAfter >= 0 && static_cast<long long>(bytes.size()) >= resetAfter) {
      reset = true;
      break;
    }
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Must come before the close: afterwards the system may give the same number to another
    // connection, which Stop would then shut down by mistake.
    std::erase(open_, fd);
  }
  if (reset) ResetConnection(fd);
  else ::close(fd);
  // A network job ends with its connection: its pages are printed then.
  const int pages = reset ? 0 : pjl.PrintJobData();
  if (!jobId.empty() || pages) {
    std::lock_guard<std::mutex> guard(lock_);
    // Set before WriteSnmpState, whose call of CurrentState may start a timed state on this page
    // count. A job without pages leaves the earlier count.
    if (pages) rawLastPage_ = pages;
    for (auto& row : snmpJobs_)
      if (row.first == jobId && !holdJobEnd_) row.second = 17;
    WriteSnmpState();
  }
  Finish("raw", std::move(bytes));
}

// Serves one USB link: each request is a kind byte, a length and a payload. 'W' writes and is
// answered 'A' with the count taken, 'R' reads and is answered 'D', 'I' asks for the identifier.
// Another kind ends the link. The bytes of all writes on the link are logged as one job.
void VirtualPrinter::ServeUsb(int fd) {
  std::string bytes;
  std::vector<char> payload;
  for (;;) {
    unsigned char head[5];
    if (!ReadExactly(fd, head, 5)) break;
    const uint32_t length = (uint32_t{head[1]} << 24) | (uint32_t{head[2]} << 16) | (uint32_t{head[3]} << 8) | head[4];
    // Checked before the resize, so a damaged length cannot demand up to 4 GiB; exactly 64 MiB
    // still passes.
    if (length > (64u << 20)) break;
    payload.resize(length);
    if (length && !ReadExactly(fd, payload.data(), length)) break;
    VirtualPrinterOptions now;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // A copy for this message, so the sends below run without the lock.
      now = options_;
    }
    if (head[0] == 'W') {
      bool refuse = false;
      {
        std::lock_guard<std::mutex> guard(lock_);
        if (options_.refuseWrites > 0) {
          // Counts down in the shared options, not in the copy, so the count holds across
          // reconnects. The payload has been read but is neither stored nor acknowledged; the host
          // sees the link drop.
          --options_.refuseWrites;
          refuse = true;
        }
      }
      if (refuse) break;
      // With takeNothing the write is still acknowledged, but with a count of 0.
      const uint32_t took = now.takeNothing ? 0 : length;
      bytes.append(payload.data(), took);
      {
        std::lock_guard<std::mutex> guard(lock_);
        responder_.SetFault(options_.replyFault);
        responder_.SetRenderFolder(options_.renderFolder);
        // All USB links share this one responder, so a reply to a write may be read after a
        // reconnect. It is used under the lock for that reason.
        responder_.Take(payload.data(), took);
      }
      const unsigned char count[4] = {static_cast<unsigned char>(took >> 24), static_cast<unsigned char>(took >> 16),
                                      static_cast<unsigned char>(took >> 8), static_cast<unsigned char>(took)};
      if (!SendMessage(fd, 'A', count, 4)) break;
    } else if (head[0] == 'R') {
      // A payload shorter than four bytes leaves the limit at 0.
      uint32_t max = 0;
      if (length >= 4)
        max = (uint32_t{static_cast<unsigned char>(payload[0])} << 24) |
              (uint32_t{static_cast<unsigned char>(payload[1])} << 16) |
              (uint32_t{static_cast<unsigned char>(payload[2])} << 8) | static_cast<unsigned char>(payload[3]);
      std::string answer;
      {
        std::lock_guard<std::mutex> guard(lock_);
        responder_.SetFault(options_.replyFault);
        // The answer is sent even when it is empty, so each read gets its 'D' message.
        answer = responder_.Give(max);
      }
      if (!SendMessage(fd, 'D', answer.data(), static_cast<uint32_t>(answer.size()))) break;
    } else if (head[0] == 'I') {
      std::string id = now.noIdentifier ? std::string() : now.identifier;
      {
        // A ready printer reports that it is printing while a job is on it.
        std::lock_guard<std::mutex> guard(lock_);
        // The copy's state is replaced, since a timed state may apply now. CurrentState can also
        // change the timer's fields, so it needs the lock.
        now.state = CurrentState();
        // Only the ready code is replaced; any other state is reported as it is, even with a job
        // on the device.
        if (responder_.Busy() && now.state.deviceCode == kReadyCode) now.state.deviceCode = kPrintingCode;
      }
      if (!now.noIdentifier && now.statusBlock) id += StatusBlockField(now.state) + ";";
      if (!SendMessage(fd, 'I', id.data(), static_cast<uint32_t>(id.size()))) break;
    } else {
      break;
    }
  }
  {
    std::lock_guard<std::mutex> guard(lock_);
    std::erase(open_, fd);
  }
  ::close(fd);
  Finish("usb", std::move(bytes));
}

// Logs and stores a finished connection. The parsing is done before the lock is taken, so a large
// job does not hold up the other connections.
void VirtualPrinter::Finish(const std::string& channel, std::string bytes) {
  VirtualJob job = AnalyzeJob(channel, bytes);
  std::lock_guard<std::mutex> guard(lock_);
  // Numbers follow the order in which connections end, not begin: number 1 is connections_[0]. The
  // lock is held until the entry is added, so no two connections get the same number.
  const size_t number = connections_.size() + 1;
  if (!options_.captureFolder.empty()) {
    std::ofstream out(options_.captureFolder + "/connection-" + std::to_string(number) + "-" + channel + ".bin",
                      std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  char line[160];
  std::snprintf(line, sizeof(line), "%s connection %zu: %llu bytes", channel.c_str(), number,
                static_cast<unsigned long long>(job.bytes));
  std::vector<std::string> lines = {line};
  for (const auto& pjl : job.pjlLines) lines.push_back("  " + pjl);
  if (!job.jobName.empty()) lines.push_back("  job name " + job.jobName);
  if (!job.eojName.empty()) lines.push_back("  end-of-job name " + job.eojName);
  if (!job.language.empty()) lines.push_back("  language " + job.language);
  for (const auto& text : lines) {
    log_.push_back(text);
    std::fprintf(stdout, "%s\n", text.c_str());
  }
  std::fflush(stdout);
  // Moved only now, after the capture file was written from it. Both lists grow under the same
  // lock, so equal indexes mean the same connection.
  connections_.push_back(std::move(bytes));
  jobs_.push_back(std::move(job));
}

std::vector<std::string> VirtualPrinter::Connections() {
  // The result is copied under the lock, so the caller can use it while connections go on.
  std::lock_guard<std::mutex> guard(lock_);
  return connections_;
}
std::vector<VirtualJob> VirtualPrinter::Jobs() {
  std::lock_guard<std::mutex> guard(lock_);
  return jobs_;
}
void VirtualPrinter::SetState(const DeviceState& state) {
  std::lock_guard<std::mutex> guard(lock_);
  // During a timed state this sets the state the device returns to; the timed one is still
  // reported until its time is over.
  options_.state = state;
  WriteSnmpState();
}

// Advances the timer as well as reading it. With page 2 and 5000 ms scheduled, it gives the
// device's own state until page 2 is reported, then the timed one for 5000 ms, then its own again.
// The change is noticed only when someone asks, so the 5000 ms count from the first call after the
// page.
DeviceState VirtualPrinter::CurrentState() {
  if (!timed_) return options_.state;
  const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
  // Pages of either channel count. With page 0 the condition holds at once. A clock value of 0 is
  // stored as 1, since 0 means not begun.
  if (!timedSince_ && std::max(responder_.LastPage(), rawLastPage_) >= timedAfterPage_) timedSince_ = now ? now : 1;
  if (!timedSince_) return options_.state;
  if (now - timedSince_ < timedMs_) return timedState_;
  timed_ = false;
  return options_.state;
}

bool VirtualPrinter::SetNamedState(const std::string& name) {
  DeviceState state;
  if (!NamedDeviceState(name, &state)) return false;
  // SetState takes the lock itself; holding it here would block, as the mutex is not recursive.
  SetState(state);
  return true;
}

// A new schedule replaces one still running, while an unknown name leaves it untouched.
bool VirtualPrinter::ScheduleState(const std::string& name, int afterPage, int milliseconds) {
  DeviceState state;
  if (!NamedDeviceState(name, &state)) return false;
  std::lock_guard<std::mutex> guard(lock_);
  timed_ = true;
  timedState_ = state;
  timedAfterPage_ = afterPage;
  timedMs_ = milliseconds;
  timedSince_ = 0;
  // This may already start the timed state, if the page has been reached before, so the fields
  // above must be set first.
  WriteSnmpState();
  return true;
}

std::string VirtualPrinter::SnmpIdentifier(DeviceState state) {
  if (options_.noIdentifier) return "";
  // One unfinished row is enough to turn ready into printing. `state` is a copy, so the device's
  // own state is not changed.
  for (const auto& row : snmpJobs_)
    if (row.second == 3 && state.deviceCode == kReadyCode) state.deviceCode = kPrintingCode;
  std::string id = options_.identifier;
  if (options_.statusBlock) id += StatusBlockField(state) + ";";
  return id;
}

void VirtualPrinter::WriteSnmpState() {
  if (options_.snmpStateFile.empty()) return;
  // CurrentState comes first because it may start or end the timed state, and the test of timed_
  // and timedSince_ below relies on the result.
  const std::string id = SnmpIdentifier(CurrentState());
  // Written beside the real file and renamed over it once the stream is closed, so the agent opens
  // either the old contents or the finished new ones.
  const std::string temporary = options_.snmpStateFile + ".new";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << "id " << id << "\n";
    if (timed_ && timedSince_) {
      // The agent runs in another process: it is told when the timed state
      // ends (milliseconds of the system clock) and what comes after.
      const long long steady = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
      const long long wall = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
      // The steady clock's values mean nothing in another process, so only the time left is
      // carried over: begun at 10000 for 5000 ms and now at 12000 leaves 3000, which is added to
      // the system clock.
      out << "until " << wall + (timedSince_ + timedMs_ - steady) << " " << SnmpIdentifier(options_.state) << "\n";
    }
    // The state comes first because it has no spaces: the agent splits the line at the first one.
    // Row order fixes the agent's row numbers.
    for (const auto& row : snmpJobs_) out << "job " << row.second << " " << row.first << "\n";
  }
  std::rename(temporary.c_str(), options_.snmpStateFile.c_str());
}

// Takes the text between "@JCID=" and the next quote. Without a closing quote, or with more than
// 64 bytes before it, the result is empty, so ServeRaw tries again when more of the job has
// arrived.
std::string JobAttributeId(const std::string& bytes) {
  const size_t at = bytes.find("@JCID=");
  if (at == std::string::npos) return "";
  const size_t start = at + 6;
  const size_t end = bytes.find('"', start);
  if (end == std::string::npos || end - start > 64) return "";
  return bytes.substr(start, end - start);
}
void VirtualPrinter::HoldJobEnd(bool hold) {
  std::lock_guard<std::mutex> guard(lock_);
  responder_.HoldJobEnd(hold);
  // The job table's jobs stay printing while the end is held.
  holdJobEnd_ = hold;
  if (!hold) {
    // Rows are not matched to connections here: the release sets the whole table to done. Starting
    // a hold changes no row, so the file is then left alone.
    for (auto& row : snmpJobs_) row.second = 17;
    WriteSnmpState();
  }
}
void VirtualPrinter::QueueReplies(const std::string& text) {
  std::lock_guard<std::mutex> guard(lock_);
  // Goes to the USB responder; each raw connection has its own and does not see these replies.
  responder_.Inject(text);
}
int VirtualPrinter::StatusOffCount() {
  std::lock_guard<std::mutex> guard(lock_);
  return responder_.StatusOffCount();
}
std::vector<std::string> VirtualPrinter::Log() {
  std::lock_guard<std::mutex> guard(lock_);
  return log_;
}

}  // namespace qvhost
