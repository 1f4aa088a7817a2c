// prnhost pjl: a PJL query to the printer through its language monitor
// ("GetPJL:"), the reply printed with control bytes escaped.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/prnhost/command.h"
#include "host/prnhost/errortext.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

// Sends one PJL text to a printer and decides whether the answer is complete. RunPjl frames the
// text and passes it as the value name of a GetPrinterDataA call, whose buffer brings back the
// reply. QueryLines then works out from the same text which replies are due, and JudgeReply walks
// through the answer to match them in order. The answer is printed with its control bytes escaped,
// both on success and in the message about a bad reply.
std::string SpoolerErrorText(DWORD error);
std::string EscapedText(const std::string& text);

namespace {

// Used as the size of the buffer and again by JudgeReply to recognise a reply that filled it, so
// the two must stay the same.
constexpr DWORD kReplyBuffer = 8192;

// The query lines that ask for a reply ("@PJL" alone asks for none), each
// as the printer echoes it.
std::vector<std::string> QueryLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // The line's end was stripped first, so "@PJL \r" has become "@PJL" and no longer matches the
    // prefix with its space. "@PJL INFO ID\r" is kept as "@PJL INFO ID".
    if (line.rfind("@PJL ", 0) == 0) lines.push_back(line);
    // For a last line without a newline, end is the text's size, so start passes it and the loop
    // ends.
    start = end + 1;
  }
  return lines;
}

// The casts matter because toupper is undefined for negative values, which a plain char above 0x7F
// can be.
bool SameNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A reply is whole when each query has its own, in order, each beginning
// with the query's echo and ending with a form feed; why not otherwise.
std::string JudgeReply(const std::vector<std::string>& queries, const std::string& answer) {
  size_t at = 0;
  for (const std::string& query : queries) {
    const size_t lineEnd = answer.find('\n', at);
    // at never exceeds the answer's size, so substr cannot throw. If the answer is used up before
    // the queries are, the echo is empty and the query counts as not answered.
    std::string echo = answer.substr(at, lineEnd == std::string::npos ? std::string::npos : lineEnd - at);
    while (!echo.empty() && (echo.back() == '\r' || echo.back() == ' ' || echo.back() == '\f')) echo.pop_back();
    // A cut reply may end inside its echo: a part of it is still an answer.
    const bool partEcho = lineEnd == std::string::npos && !echo.empty() && echo.size() < query.size() &&
                          SameNoCase(echo, query.substr(0, echo.size()));
    // For the query "@PJL INFO ID", an answer of just "@PJL IN" passes as a partial echo and is
    // then reported as incomplete by the form feed test, not as a wrong answer.
    if (!SameNoCase(echo, query) && !partEcho) return "the reply does not answer the query";
    const size_t feed = answer.find('\f', at);
    if (feed == std::string::npos) {
      // With 8,191 or more characters the buffer has no room beyond a terminator, so its size is
      // given as the cause.
      return answer.size() >= kReplyBuffer - 1 ? "incomplete reply (longer than the " + std::to_string(kReplyBuffer) +
                                                     "-byte reply buffer)"
                                               : "incomplete reply";
    }
    // Line ends after the form feed are skipped so that the next reply starts at its echo.
    at = feed + 1;
    while (at < answer.size() && (answer[at] == '\r' || answer[at] == '\n')) ++at;
  }
  return std::string();
}

int RunPjl(const Args& args) {
  const auto positional = args.Positional({"--printer"});
  if (positional.size() != 1) throw UsageError{"pjl takes one PJL text"};
  const auto name = args.Option("--printer");
  if (!name) throw UsageError{"pjl needs --printer NAME"};
  std::string text = positional[0];
  // The size is tested first because size() - 2 would wrap round for a shorter text.
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) text += "\r\n";
  // The text is enclosed in the PJL Universal Exit Language sequence, ESC%-12345X, at both ends.
  const std::string request = "GetPJL:\x1B%-12345X" + text + "\x1B%-12345X";
  HANDLE printer = nullptr;
  if (!OpenPrinterW(qvplat::FromUtf8(*name).c_str(), &printer, nullptr))
    throw CommandError{"cannot open printer '" + *name + "': " + SpoolerErrorText(GetLastError())};
  qvplat::UseMonitorDataRouter();
  std::vector<BYTE> reply(kReplyBuffer, 0);
  DWORD type = 0, needed = 0;
  const DWORD error =
      GetPrinterDataA(printer, const_cast<char*>(request.c_str()), &type, reply.data(), kReplyBuffer, &needed);
  // The printer is closed before the result is examined, so the throws below leave no handle open.
  // The error is the call's return value and is not affected by the close.
  ClosePrinter(printer);
  // The buffer started as zeros, so the length stops where the reply does, and an untouched buffer
  // gives an empty answer. The limit covers a reply that fills it without a null.
  const std::string answer(reinterpret_cast<const char*>(reply.data()), strnlen(reinterpret_cast<const char*>(reply.data()), kReplyBuffer));
  const std::vector<std::string> queries = QueryLines(text);
  // The monitor answers with its output and ERROR_INVALID_PARAMETER; no
  // reply comes with the reason in the error.
  if (error != ERROR_INVALID_PARAMETER) {
    if (error == ERROR_NOT_READY)
      throw CommandError{"the printer did not answer: its identifier could not be read, so no query was sent"};
    if (error == ERROR_BUSY) throw CommandError{"the printer did not answer: the port is busy with jobs"};
    // Even ERROR_SUCCESS counts as a refusal, since a reply from the monitor comes with
    // ERROR_INVALID_PARAMETER.
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_NOT_SUPPORTED || error == ERROR_SUCCESS)
      throw CommandError{"the printer's language monitor refused the request"};
    throw CommandError{"the printer did not answer: " + SystemErrorText(error)};
  }
  if (answer.empty()) {
    // A text with no query line, such as "@PJL" alone, expects no reply, so silence is success.
    if (queries.empty()) return 0;
    throw CommandError{"the printer did not answer"};
  }
  // With no queries there is nothing to match, and whatever came back is printed.
  const std::string why = JudgeReply(queries, answer);
  if (!why.empty()) throw CommandError{why + ": " + EscapedText(answer)};
  std::printf("%s\n", EscapedText(answer).c_str());
  return 0;
}

const RegisterCommand kPjl({"pjl", "send a PJL query to a printer through its language monitor",
                            "--printer NAME PJLTEXT\n\n"
                            "Sends the PJL query (\"@PJL INFO ...\", \"@PJL INQUIRE ...\", \"@PJL DINQUIRE ...\",\n"
                            "\"@PJL ECHO ...\") to the printer through its language monitor (\"GetPJL:\" with an\n"
                            "8,192-byte reply buffer) and prints the reply with control bytes escaped. Other\n"
                            "PJL is refused by the monitor. Each query's reply must begin with the query's\n"
                            "echo and end with a form feed: a reply cut short is \"incomplete reply\", one\n"
                            "that does not echo the query \"the reply does not answer the query\". Exit\n"
                            "code 1 when refused, unanswered or answered so.",
                            RunPjl});

}  // namespace
}  // namespace prnhost
