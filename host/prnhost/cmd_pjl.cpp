// prnhost pjl: a PJL query to the printer through its language monitor
// ("GetPJL:"), the reply printed with control bytes escaped.
#include <cstdio>
#include <string>
#include <vector>

#include "host/prnhost/command.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

std::string SpoolerErrorText(DWORD error);
std::string EscapedText(const std::string& text);

namespace {

constexpr DWORD kReplyBuffer = 8192;

int RunPjl(const Args& args) {
  const auto positional = args.Positional({"--printer"});
  if (positional.size() != 1) throw UsageError{"pjl takes one PJL text"};
  const auto name = args.Option("--printer");
  if (!name) throw UsageError{"pjl needs --printer NAME"};
  std::string text = positional[0];
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
  const std::string request = "GetPJL:\x1B%-12345X" + text + "\x1B%-12345X";
  HANDLE printer = nullptr;
  if (!OpenPrinterW(qvplat::FromUtf8(*name).c_str(), &printer, nullptr))
    throw CommandError{"cannot open printer '" + *name + "': " + SpoolerErrorText(GetLastError())};
  qvplat::UseMonitorDataRouter();
  std::vector<BYTE> reply(kReplyBuffer, 0);
  DWORD type = 0, needed = 0;
  const DWORD error =
      GetPrinterDataA(printer, const_cast<char*>(request.c_str()), &type, reply.data(), kReplyBuffer, &needed);
  ClosePrinter(printer);
  // The monitor answers with its output and ERROR_INVALID_PARAMETER.
  if (error != ERROR_INVALID_PARAMETER) throw CommandError{"the printer's language monitor refused the request"};
  const std::string answer(reinterpret_cast<const char*>(reply.data()));
  if (answer.empty()) throw CommandError{"the printer did not answer"};
  std::printf("%s\n", EscapedText(answer).c_str());
  return 0;
}

const RegisterCommand kPjl({"pjl", "send a PJL query to a printer through its language monitor",
                            "--printer NAME PJLTEXT\n\n"
                            "Sends the PJL query (\"@PJL INFO ...\", \"@PJL INQUIRE ...\", \"@PJL DINQUIRE ...\",\n"
                            "\"@PJL ECHO ...\") to the printer through its language monitor (\"GetPJL:\" with an\n"
                            "8,192-byte reply buffer) and prints the reply with control bytes escaped. Other\n"
                            "PJL is refused by the monitor. Exit code 1 when refused or unanswered.",
                            RunPjl});

}  // namespace
}  // namespace prnhost
