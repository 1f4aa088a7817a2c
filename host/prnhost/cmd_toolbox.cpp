// prnhost toolbox: the status tools' exchanges with a printer through its
// language monitor. The data goes to the manager stand-in's records
// ("QxValue", "QxValue2", "TrelvixUstatusRead"), the request through the
// spooler; "RWResult" and "QxValue" hold what came back.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/prnhost/command.h"
#include "langmon/lmnames.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

// Each exchange runs in three steps: write the text into the printer's record, ask the spooler for
// a printer-data value whose name encodes the operation, then read the records back and print
// them. The request itself carries no text, so the record must be written before it. Both ends
// meet in one registry key derived from the printer name, which the tool object computes once and
// holds together with the open printer handle. A session wraps its reads between a start and an
// end request.
std::string SpoolerErrorText(DWORD error);
std::string EscapedText(const std::string& text);

namespace {

constexpr size_t kMaxToolData = 8192;

class ToolSide {
 public:
  // The printer name becomes a single registry key name, so each backslash turns into a comma:
  // "\\srv\Q" gives ",,srv,Q". Left in place, the backslashes would split the name into nested
  // keys. The handle is opened with the unchanged name. When the open fails the constructor
  // throws, and the destructor does not run.
  explicit ToolSide(const std::string& printer) : printer_(printer) {
    std::u16string key = qvplat::FromUtf8(printer);
    for (auto& c : key)
      if (c == u'\\') c = u',';
    records_ = std::u16string(qvlm::kStatusMonitorKey) + u"\\Records\\" + key;
    if (!OpenPrinterW(qvplat::FromUtf8(printer).c_str(), &handle_, nullptr))
      throw CommandError{"cannot open printer '" + printer + "': " + SpoolerErrorText(GetLastError())};
    qvplat::UseMonitorDataRouter();
  }
  ~ToolSide() { ClosePrinter(handle_); }

  void Put(const WCHAR* name, const std::string& value) {
    if (value.size() > kMaxToolData) throw UsageError{"the data is at most 8 KiB"};
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, records_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
      throw CommandError{"cannot write the manager's records"};
    // The stored size includes the terminating NUL, so a text of 8192 bytes takes 8193, which
    // still fits the 8208-byte buffer that Record reads into.
    RegSetValueExW(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>(value.size() + 1));
    RegCloseKey(key);
  }
  // Returns the raw bytes, with any NUL they contain. A missing value and one too large for the
  // buffer both come back as an empty string.
  std::string Record(const WCHAR* name) {
    std::string value(kMaxToolData + 16, '\0');
    DWORD size = static_cast<DWORD>(value.size());
    if (RegGetValueW(HKEY_LOCAL_MACHINE, records_.c_str(), name, RRF_RT_ANY, nullptr, value.data(), &size) != 0)
      return "";
    value.resize(size);
    return value;
  }
  // The value name joins operation and printer, as in "Trelvix:" + "Q" = "Trelvix:Q". The call's
  // status and its four-byte answer are dropped, because Show takes the outcome from the records.
  void Request(const std::string& prefix) {
    const std::string name = prefix + printer_;
    BYTE answer[4] = {};
    DWORD type = 0, needed = 0;
    GetPrinterDataA(handle_, const_cast<char*>(name.c_str()), &type, answer, sizeof(answer), &needed);
  }
  // Prints "RWResult" and "QxValue" as the tool reads them.
  void Show(const std::string& step) {
    const std::string result = Record(u"RWResult");
    LONG code = 0;
    // Four bytes exactly count as a result code; any other size, including a missing record,
    // prints "(none)".
    const bool have = result.size() == 4;
    if (have) std::memcpy(&code, result.data(), 4);
    std::string answer = Record(u"QxValue");
    // Cuts at the first NUL; without one, find gives npos and the whole text stays.
    answer = answer.substr(0, answer.find('\0'));
    std::printf("%s: RWResult %s, QxValue \"%s\"\n", step.c_str(), have ? std::to_string(code).c_str() : "(none)",
                EscapedText(answer).c_str());
  }

 private:
  std::string printer_;
  std::u16string records_;
  HANDLE handle_ = nullptr;
};

int RunToolbox(const Args& args) {
  const auto words = args.Positional({"--printer"});
  const auto name = args.Option("--printer");
  if (!name) throw UsageError{"toolbox needs --printer NAME"};
  if (words.size() < 2) throw UsageError{"toolbox takes send|push TEXT or session TEXT..."};
  ToolSide tool(*name);
  if (words[0] == "send" || words[0] == "push") {
    if (words.size() != 2) throw UsageError{"toolbox send|push takes one TEXT"};
    const bool send = words[0] == "send";
    tool.Put(send ? u"QxValue" : u"QxValue2", words[1]);
    tool.Request(send ? "Trelvix:" : "Trelvix2:");
    // After a push this still prints "QxValue", while the pushed text went into "QxValue2".
    tool.Show(send ? "Trelvix" : "Trelvix2");
    return 0;
  }
  // Checked after the printer is open, so a wrong word combined with an unknown printer reports
  // the printer first.
  if (words[0] != "session") throw UsageError{"toolbox takes send, push or session"};
  tool.Request("TrelvixUstatusStart:");
  tool.Show("start");
  for (size_t i = 1; i < words.size(); ++i) {
    tool.Put(u"TrelvixUstatusRead", words[i]);
    tool.Request("TrelvixUstatusRead:");
    tool.Show("read " + EscapedText(words[i]));
  }
  tool.Request("TrelvixUstatusEnd:");
  tool.Show("end");
  return 0;
}

const RegisterCommand kToolbox({"toolbox", "run the status tools' exchanges with a printer",
                                "--printer NAME send|push TEXT | --printer NAME session TEXT...\n\n"
                                "send runs \"Trelvix:\" (the text is sent and the printer's answer read back),\n"
                                "push runs \"Trelvix2:\" (sent only). session starts an exchange, sends each TEXT\n"
                                "in turn (the text \"GetResponse\" fetches the printer's answer instead) and ends it.\n"
                                "Each step prints \"RWResult\" and \"QxValue\" as the manager holds them. The data is\n"
                                "at most 8 KiB; a backslash sequence is not interpreted.",
                                RunToolbox});

}  // namespace
}  // namespace prnhost
