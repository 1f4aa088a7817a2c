// The virtual printer: listens on 127.0.0.1 for raw jobs (one connection a
// job) and as a virtual USB device (the virtual USB link's messages), reads
// each job's PJL, logs it and keeps every connection's bytes. Tests start it
// in-process; prnvprinter runs it as a program.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/vprinter/pjlresponder.h"

namespace qvhost {

struct VirtualPrinterOptions {
  int usbPort = -1;  // -1: no USB device; 0: chosen by the system
  int rawPort = -1;  // -1: no raw port; 0: chosen by the system
  std::string captureFolder;  // empty: bytes are not kept on disk
  std::string renderFolder;   // each printed page as a PNG there (empty: none)
  std::string identifier = "MFG:QV;MDL:Color MFP C4510;CMD:PJL,POSTSCRIPT;";
  // Faults: reset the next connection after this many bytes (-1: none),
  // refuse connections, take nothing, answer no identifier.
  long long resetAfterBytes = -1;
  bool refuse = false;
  bool takeNothing = false;
  bool noIdentifier = false;
  // USB: the next this many writes are not answered (the link drops).
  int refuseWrites = 0;
  // The identifier carries the status block of `state`.
  bool statusBlock = false;
  DeviceState state;
  ReplyFault replyFault = ReplyFault::None;
  // The SNMP state (identifier object and job table) is kept in this file
  // for the `snmp-agent` mode (empty: none).
  std::string snmpStateFile;
};

// What the printer saw of one job.
struct VirtualJob {
  std::string channel;  // "raw" or "usb"
  std::vector<std::string> pjlLines;
  std::string jobName, eojName, language;
  uint64_t bytes = 0;
};

class VirtualPrinter {
 public:
  explicit VirtualPrinter(VirtualPrinterOptions options);
  ~VirtualPrinter();
  bool Start(std::string* error);
  void Stop();
  int UsbPort() const { return usbPort_; }
  int RawPort() const { return rawPort_; }
  void SetOptions(const VirtualPrinterOptions& options);
  // The bytes of every connection so far, in order, and the jobs seen.
  std::vector<std::string> Connections();
  std::vector<VirtualJob> Jobs();
  std::vector<std::string> Log();
  // The device's state of the moment, which the status block reports.
  void SetState(const DeviceState& state);
  // One of the named states of NamedDeviceState; false for another name.
  bool SetNamedState(const std::string& name);
  // A timed state: from the moment the device has reported page
  // `afterPage` printed (0: at once) it is in the named state for
  // `milliseconds`, then back in its own. False for an unknown name.
  bool ScheduleState(const std::string& name, int afterPage, int milliseconds);
  // Holds the job's END message back until released.
  void HoldJobEnd(bool hold);
  // How often the host switched the status messages off.
  int StatusOffCount();
  // Queues replies for the host, as if the device had sent them.
  void QueueReplies(const std::string& text);

 private:
  void AcceptLoop(int listener, bool usb);
  void ServeRaw(int fd);
  void ServeUsb(int fd);
  void Finish(const std::string& channel, std::string bytes);
  void LogLine(const std::string& line);
  // Under lock_: writes the SNMP state file: the identifier of the state
  // the device is in now and, during a timed state, the one it returns to
  // and when.
  void WriteSnmpState();
  // Under lock_: the identifier the SNMP agent gives for `state`.
  std::string SnmpIdentifier(DeviceState state);
  // Under lock_: the state the device reports now.
  DeviceState CurrentState();

  VirtualPrinterOptions options_;
  std::mutex lock_;
  int usbListener_ = -1, rawListener_ = -1;
  int usbPort_ = 0, rawPort_ = 0;
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> threads_;
  std::vector<int> open_;
  std::vector<std::string> connections_;
  std::vector<VirtualJob> jobs_;
  std::vector<std::string> log_;
  PjlResponder responder_;
  bool holdJobEnd_ = false;
  // The timed state and when it began (0: not yet).
  bool timed_ = false;
  DeviceState timedState_;
  int timedAfterPage_ = 0, timedMs_ = 0;
  long long timedSince_ = 0;
  // The pages of the last network job that had any.
  int rawLastPage_ = 0;
  // The job table: the job's JOBATTR identifier and its state (3 printing,
  // 17 done).
  std::vector<std::pair<std::string, int>> snmpJobs_;
};

// The `snmp-agent` mode: snmpd's pass_persist protocol on `in` and `out`,
// answering get and getnext from the SNMP state file. Ends at the end of
// the input.
int RunSnmpAgent(const std::string& stateFile, std::FILE* in, std::FILE* out);
// The JOBATTR identifier of a job's bytes ("@JCID=..."), or empty.
std::string JobAttributeId(const std::string& bytes);

// Splits a job's bytes into what the printer logs: the PJL lines, the job
// and end-of-job names and the language entered.
VirtualJob AnalyzeJob(const std::string& channel, const std::string& bytes);

}  // namespace qvhost
