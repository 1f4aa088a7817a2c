// prnvprinter: the virtual printer as a program. Prints the ports it listens
// on first, then one block per connection; ends after --time-limit seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "host/vprinter/vprinter.h"

namespace {

bool ParsePort(const char* text, int* port) {
  const std::string value(text);
  const size_t colon = value.rfind(':');
  if (colon == std::string::npos || value.substr(0, colon) != "127.0.0.1") return false;
  char* end = nullptr;
  const long number = std::strtol(value.c_str() + colon + 1, &end, 10);
  // *end is the first character strtol did not use, so trailing text as in "91x" is refused. Port
  // 0 passes.
  if (*end || number < 0 || number > 65535) return false;
  *port = static_cast<int>(number);
  return true;
}

}  // namespace

// Options are read in order, then the printer is started, its ports are printed and the program
// waits. The exit code is 2 for a bad command line, 1 if the printer cannot start and 0 after the
// time limit.
int main(int argc, char** argv) {
  // snmpd's pass_persist program: prnvprinter snmp-agent STATEFILE.
  if (argc == 3 && std::string(argv[1]) == "snmp-agent") return qvhost::RunSnmpAgent(argv[2], stdin, stdout);
  qvhost::VirtualPrinterOptions options;
  long limitSeconds = 3600;
  // Stays empty unless --state-for is given, which is how the code after the loop knows whether to
  // schedule anything.
  std::string timedName;
  int timedSeconds = 0, timedAfterPage = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Only a look ahead: null for the last argument, and not consumed until need() is called.
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    // Steps i over the value, so it must be called exactly once for an option that takes one and
    // not at all for a plain flag. Without a value it ends the program with code 2.
    auto need = [&] {
      if (!value) {
        std::fprintf(stderr, "%s needs a value\n", arg.c_str());
        std::exit(2);
      }
      ++i;
      return value;
    };
    if (arg == "--usb") {
      // The comma operator prints the message and then makes 2 the value returned from main.
      if (!ParsePort(need(), &options.usbPort)) return std::fprintf(stderr, "--usb takes 127.0.0.1:PORT\n"), 2;
    } else if (arg == "--raw") {
      if (!ParsePort(need(), &options.rawPort)) return std::fprintf(stderr, "--raw takes 127.0.0.1:PORT\n"), 2;
    } else if (arg == "--capture") {
      options.captureFolder = need();
    } else if (arg == "--model") {
      // "--model X1" gives the identifier MFG:QV;MDL:X1;CMD:PJL,POSTSCRIPT; with the rest fixed.
      options.identifier = "MFG:QV;MDL:" + std::string(need()) + ";CMD:PJL,POSTSCRIPT;";
    } else if (arg == "--reset-after") {
      options.resetAfterBytes = std::atoll(need());
    } else if (arg == "--refuse") {
      options.refuse = true;
    } else if (arg == "--take-nothing") {
      options.takeNothing = true;
    } else if (arg == "--no-identifier") {
      options.noIdentifier = true;
    } else if (arg == "--render") {
      options.renderFolder = need();
    } else if (arg == "--status-block") {
      options.statusBlock = true;
    } else if (arg == "--jam") {
      // Changes the code and the jam bits alone, so "--state toner-low --jam" keeps the low toner.
      // In the other order --state starts from the defaults and then sets its own code.
      options.statusBlock = true;
      options.state.deviceCode = 100;  // a paper jam
      options.state.jamBits = 1;
    } else if (arg == "--reply-fault") {
      const std::string fault = need();
      if (fault == "garbage") options.replyFault = qvhost::ReplyFault::Garbage;
      else if (fault == "no-form-feed") options.replyFault = qvhost::ReplyFault::NoFormFeed;
      else if (fault == "long-display") options.replyFault = qvhost::ReplyFault::LongDisplay;
      else if (fault == "silent") options.replyFault = qvhost::ReplyFault::Silent;
      else if (fault == "one-byte") options.replyFault = qvhost::ReplyFault::OneByte;
      else if (fault == "huge") options.replyFault = qvhost::ReplyFault::Huge;
      else if (fault == "cut") options.replyFault = qvhost::ReplyFault::Cut;
      else if (fault == "close-early") options.replyFault = qvhost::ReplyFault::CloseEarly;
      else if (fault == "noise") options.replyFault = qvhost::ReplyFault::Noise;
      else
        return std::fprintf(stderr, "--reply-fault takes garbage, no-form-feed, long-display, silent, one-byte, huge, cut, "
                                    "close-early or noise\n"),
               2;
    } else if (arg == "--state") {
      if (!qvhost::NamedDeviceState(need(), &options.state))
        return std::fprintf(stderr, "--state takes ready, printing, paper-jam, cover-open, toner-low, paper-out, "
                                    "offline or warming-up\n"),
               2;
      options.statusBlock = true;
    } else if (arg == "--state-for") {
      // NAME:SECONDS[:AFTERPAGE]
      const std::string text = need();
      // For "paper-jam:5:2" the name is paper-jam and the rest "5:2". atoi stops at the second
      // colon and gives 5 seconds, and the part after it gives page 2.
      const size_t colon = text.find(':');
      timedName = text.substr(0, colon);
      const std::string rest = colon == std::string::npos ? "" : text.substr(colon + 1);
      timedSeconds = std::atoi(rest.c_str());
      const size_t second = rest.find(':');
      timedAfterPage = second == std::string::npos ? 0 : std::atoi(rest.c_str() + second + 1);
      // Only checks that the name is known; the state found is thrown away, and the printer gets
      // the name later through ScheduleState.
      qvhost::DeviceState probe;
      // Missing seconds read as 0 and are refused here, whereas a missing page is allowed and
      // means 0.
      if (!qvhost::NamedDeviceState(timedName, &probe) || timedSeconds <= 0 || timedAfterPage < 0)
        return std::fprintf(stderr, "--state-for takes NAME:SECONDS[:AFTERPAGE] with a named state\n"), 2;
      options.statusBlock = true;
    } else if (arg == "--snmp-state") {
      options.snmpStateFile = need();
    } else if (arg == "--time-limit") {
      limitSeconds = std::atol(need());
    } else {
      std::fprintf(stderr,
                   "usage: prnvprinter [--usb 127.0.0.1:PORT] [--raw 127.0.0.1:PORT] [--capture DIR] [--render DIR]\n"
                   "       [--model MDL] [--reset-after BYTES] [--refuse] [--take-nothing] [--no-identifier] [--status-block]\n"
                   "       [--jam] [--reply-fault garbage|no-form-feed|long-display|silent|one-byte|huge|cut|close-early|noise] [--time-limit S]\n"
                   "       [--snmp-state FILE] [--state NAME] [--state-for NAME:SECONDS[:AFTERPAGE]]\n"
                   "       (states: ready, printing, paper-jam, cover-open, toner-low, paper-out, offline, warming-up)\n"
                   "       prnvprinter snmp-agent FILE   (snmpd's pass_persist program over the SNMP state FILE)\n");
      return 2;
    }
  }
  // With no port asked for, the raw port is opened with number 0, which by socket convention lets
  // the system choose a free one.
  if (options.usbPort < 0 && options.rawPort < 0) options.rawPort = 0;
  qvhost::VirtualPrinter printer(options);
  std::string error;
  if (!printer.Start(&error)) return std::fprintf(stderr, "prnvprinter: %s\n", error.c_str()), 1;
  // Mind the order: the page comes before the time here, and the time is in milliseconds, so 5
  // seconds are passed as 5000.
  if (!timedName.empty()) printer.ScheduleState(timedName, timedAfterPage, timedSeconds * 1000);
  // The numbers come from the started printer, not from the options, so a port given as 0 is shown
  // as the one in use.
  if (options.usbPort >= 0) std::printf("usb 127.0.0.1:%d\n", printer.UsbPort());
  if (options.rawPort >= 0) std::printf("raw 127.0.0.1:%d\n", printer.RawPort());
  // Output to a pipe is buffered in full, so without the flush a program waiting for the ports
  // would see nothing until the sleep below ends.
  std::fflush(stdout);
  // This thread does nothing more until the limit, so connections have to be served elsewhere
  // while it sleeps.
  std::this_thread::sleep_for(std::chrono::seconds(limitSeconds));
  printer.Stop();
  return 0;
}
