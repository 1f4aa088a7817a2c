// prnhost status: what the status monitor knows of a printer, read from
// the spooler and from the records the status-monitor manager stand-in
// keeps (it does not load the language monitor, so it can watch a job that
// prnhost send has under way in another shell).
#include <algorithm>
#include <chrono>
#include <thread>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host/prnhost/command.h"
#include "interfaces/statusrecords.h"
#include "langmon/lmnames.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

// Gathers one printer's state from the spooler and the registry and prints it as text or as one
// JSON object. RunStatus opens the printer, forms the registry key of its records from its name
// and then, as asked, reads the "LM_" values, requests a refresh and watches for changes. The
// records for the report are read after these steps, so they include what a refresh or the polling
// brought. DecodeRecord and LmValueText turn raw bytes into text and check lengths as they go, so
// short data yields zeros or fewer entries. The data router must be in place before the first
// GetPrinterDataA call.
std::string SpoolerErrorText(DWORD error);

// A device's text as printable ASCII: control bytes and quotes escaped,
// so that nothing the device sends reaches the terminal as a sequence.
std::string EscapedText(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // The backslash is escaped as well, so that an escape in the output cannot be confused with
    // the same characters sent by the device: a newline becomes \x0A, a backslash \x5C. Bytes from
    // 0x80 up pass unchanged, which keeps UTF-8 text whole.
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '"') {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\x%02X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

namespace {

// One registry value, not yet decoded. The name decides which layout DecodeRecord reads the bytes
// with.
struct StatusRecordValue {
  std::string name;
  std::vector<BYTE> data;
};

DWORD WordAt(const std::vector<BYTE>& data, size_t at) {
  DWORD value = 0;
  // A value too short for the word gives 0, which the caller cannot tell from a stored 0. The copy
  // avoids an unaligned read.
  if (data.size() >= at + 4) std::memcpy(&value, data.data() + at, 4);
  return value;
}
WORD HalfAt(const std::vector<BYTE>& data, size_t at) {
  WORD value = 0;
  if (data.size() >= at + 2) std::memcpy(&value, data.data() + at, 2);
  return value;
}

// A NUL-terminated narrow text within the value.
std::string NarrowAt(const std::vector<BYTE>& data, size_t at, size_t limit) {
  std::string text;
  // Stops at the NUL, at the field's limit or at the end of the value, whichever comes first, so a
  // field without a terminator is not read past its end.
  for (size_t i = at; i < data.size() && i < at + limit && data[i]; ++i) text += static_cast<char>(data[i]);
  return text;
}

// The panel text after the 32-bit kind.
std::string DisplayText(const std::vector<BYTE>& data) {
  std::u16string text;
  // Both bytes of a character must lie within the value; an odd last byte is left out.
  for (size_t i = 0; i < qvstatus::kDisplayTextLength && data.size() >= qvstatus::kDisplayText + 2 * (i + 1); ++i) {
    char16_t c = 0;
    std::memcpy(&c, data.data() + qvstatus::kDisplayText + 2 * i, 2);
    if (!c) break;
    text += c;
  }
  return qvplat::ToUtf8(text);
}

bool IsFourLevels(const std::string& name) {
  static const char* const kNames[] = {"TonerRemain", "DrumRemain",        "CRURemain",     "ErrSupplies",
                                       "ErrSupplies2", "ErrPeriodicChange", "ErrConsumables"};
  // Whole names are compared, which is why "ErrSupplies" and "ErrSupplies2" both have to be
  // listed.
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

// One record's value as text or as JSON.
std::string DecodeRecord(const StatusRecordValue& r, bool json) {
  const auto& d = r.data;
  // Formats a row of numbers, as "1 2 3" in text and [1, 2, 3] in JSON. The hexadecimal form is
  // for text only, because JSON has no such numbers.
  auto numbers = [&](const std::vector<DWORD>& values, bool hex) {
    std::string out = json ? "[" : "";
    for (size_t i = 0; i < values.size(); ++i) {
      char text[16];
      std::snprintf(text, sizeof(text), hex && !json ? "0x%08X" : "%u", values[i]);
      out += (i ? (json ? ", " : " ") : "") + std::string(text);
    }
    return out + (json ? "]" : "");
  };
  if (r.name == "PrinterStatus") return numbers({WordAt(d, 0), WordAt(d, 4), WordAt(d, 8)}, true);
  // Must come before the general case for 4-byte values further down, which would show the levels
  // as one number: the bytes 64 64 64 32 in hexadecimal read "100 100 100 50" here. A shorter
  // value falls through to the general forms.
  if (IsFourLevels(r.name) && d.size() >= 4) return numbers({d[0], d[1], d[2], d[3]}, false);
  if (r.name == "PrinterDisplay") return json ? JsonQuoted(DisplayText(d)) : "\"" + EscapedText(DisplayText(d)) + "\"";
  if (r.name == "PrinterManufacturer" || r.name == "PrinterModel") {
    const std::string text = NarrowAt(d, 0, d.size());
    return json ? JsonQuoted(text) : "\"" + EscapedText(text) + "\"";
  }
  if (r.name == "PrintingJobInfo2") {
    const DWORD job = WordAt(d, qvstatus::kJobId), pages = WordAt(d, qvstatus::kJobPages);
    return json ? "{\"job\": " + std::to_string(job) + ", \"pages\": " + std::to_string(pages) + "}"
                : "job " + std::to_string(job) + " pages " + std::to_string(pages);
  }
  if (r.name == "SendingJobInfo") {
    // Each text is limited to its own field, so a document name that fills its field does not run
    // on into what follows.
    const std::string document = NarrowAt(d, qvstatus::kJobDocument, qvstatus::kJobDocumentSize),
                      user = NarrowAt(d, qvstatus::kJobUser, qvstatus::kJobUserSize);
    const DWORD job = WordAt(d, qvstatus::kJobId);
    return json ? "{\"job\": " + std::to_string(job) + ", \"document\": " + JsonQuoted(document) +
                      ", \"user\": " + JsonQuoted(user) + "}"
                : "job " + std::to_string(job) + " \"" + EscapedText(document) + "\" by \"" + EscapedText(user) + "\"";
  }
  if (r.name == "PrinterOptConfig") {
    const DWORD count = WordAt(d, qvstatus::kListCount);
    std::string out = json ? "[" : "";
    // The count comes from the record itself, so the loop also stops when the next whole entry
    // would not fit: a count of 1000 with room for two entries prints two.
    for (DWORD i = 0; i < count && d.size() >= qvstatus::kListEntries + qvstatus::kOptionEntrySize * (i + 1); ++i) {
      const size_t at = qvstatus::kListEntries + qvstatus::kOptionEntrySize * i;
      const std::string id = std::to_string(HalfAt(d, at + qvstatus::kOptionId)),
                        value = std::to_string(HalfAt(d, at + qvstatus::kOptionValue));
      out += (i ? (json ? ", " : " ") : "") + (json ? "[" + id + ", " + value + "]" : id + "=" + value);
    }
    return out + (json ? "]" : "");
  }
  if (r.name == "PrinterBinConfig") {
    const DWORD count = WordAt(d, qvstatus::kListCount);
    std::string out = json ? "[" : "";
    // Bounded as the option list above is, by the stated count and by the bytes that are there.
    for (DWORD i = 0; i < count && d.size() >= qvstatus::kListEntries + qvstatus::kBinEntrySize * (i + 1); ++i) {
      const size_t at = qvstatus::kListEntries + qvstatus::kBinEntrySize * i;
      // Three numbers of up to 5 digits and two of up to 3 make about 75 characters with the JSON
      // names, well within the buffer.
      char text[160];
      std::snprintf(text, sizeof(text),
                    json ? "{\"tray\": %u, \"type\": %u, \"paper\": %u, \"level\": %u, \"media\": %u}"
                         : "tray %u type %u paper %u level %u media %u",
                    HalfAt(d, at + qvstatus::kBinTray), HalfAt(d, at + qvstatus::kBinType), HalfAt(d, at + qvstatus::kBinPaper),
                    d[at + qvstatus::kBinLevel], d[at + qvstatus::kBinMedia]);
      out += (i ? (json ? ", " : "; ") : "") + std::string(text);
    }
    return out + (json ? "]" : "");
  }
  // A record shorter than this layout is left to the general forms below.
  if (r.name == "ErrNoPaper2" && d.size() >= qvstatus::kNoPaperSize)
    return numbers({HalfAt(d, qvstatus::kNoPaperTray), HalfAt(d, qvstatus::kNoPaperPaper), d[qvstatus::kNoPaperMedia],
                    HalfAt(d, qvstatus::kNoPaperFeed)},
                   false);
  // Records without a layout above are shown as an unsigned number when they have exactly 4 bytes,
  // and otherwise as hexadecimal digits, two for each byte, quoted in JSON.
  if (d.size() == 4) return std::to_string(WordAt(d, 0));
  std::string out = json ? "\"" : "";
  for (BYTE b : d) {
    char text[4];
    std::snprintf(text, sizeof(text), "%02X", b);
    out += text;
  }
  return out + (json ? "\"" : "");
}

std::string PortKindOf(const std::u16string& port) {
  // Only the beginning of the name is compared, and case counts. An empty name, which RunStatus
  // passes on when the spooler gives no port, ends up as "local".
  if (port.rfind(u"USB", 0) == 0) return "usb";
  if (port.rfind(u"IP_", 0) == 0) return "tcp";
  if (port.rfind(u"COM", 0) == 0) return "serial";
  if (port.rfind(u"\\\\", 0) == 0) return "shared";
  return "local";
}

std::string PortStatusName(DWORD status) {
  // The position is the spooler's port status number, from 0 to 12, so the order must not change.
  // A number past the end is shown as such: 13 gives "status 13".
  static const char* const kNames[] = {"clear",        "offline",   "paper jam",     "paper out",
                                       "output bin full", "paper problem", "no toner",  "door open",
                                       "user intervention", "out of memory", "toner low", "warming up",
                                       "power save"};
  return status < sizeof(kNames) / sizeof(kNames[0]) ? kNames[status] : "status " + std::to_string(status);
}

std::string SeverityName(DWORD severity) {
  static const char* const kNames[] = {"none", "error", "warning", "information"};
  // The limit 4 is written out, so it has to grow along with the table.
  return severity < 4 ? kNames[severity] : std::to_string(severity);
}

std::string FileTimeText(const FILETIME& time) {
  const unsigned long long ticks = (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // Zero is what ReadRecords leaves when it found no publication time.
  if (!ticks) return "never";
  // A FILETIME counts steps of 100 nanoseconds from 1601. Dividing by 10000000 gives seconds, and
  // 11644473600 is the number of seconds from 1601 to 1970: 116444736000000000 becomes 0, the
  // start of 1970.
  const std::time_t seconds = static_cast<std::time_t>(ticks / 10000000ull - 11644473600ull);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}


// The "LM_" values as the user-interface plug-in reads them: GetPrinterDataA
// through the spooler's router to the port's language monitor, loaded in
// this process.
struct LmValueRead {
  std::string name;
  // The code of the last call. LmValueText counts ERROR_INVALID_PARAMETER as an answer, just as it
  // does ERROR_SUCCESS.
  DWORD error = 0;
  // The size that the call reported, which can be larger than the data kept below.
  DWORD size = 0;
  std::vector<BYTE> data;
};

std::vector<LmValueRead> ReadLmValues(HANDLE printer) {
  std::vector<LmValueRead> values;
  for (const char* name : {"LM_SysName", "LM_MemorySizeInKByte", "LM_MemorySizeInMByte", "LM_HardDisk", "LM_RamDisk",
                           "LM_DuplexModule", "LM_Finisher", "LM_InputTray"}) {
    LmValueRead read;
    read.name = name;
    DWORD type = 0, size = 0;
    if (read.name == "LM_InputTray") {
      // The size first, as the user interface asks.
      DWORD needed = 0;
      read.error = GetPrinterDataA(printer, const_cast<char*>(name), &type, nullptr, 0, &needed);
      // The reported size is accepted only up to 516 bytes, the count word and 16 trays of 32
      // bytes each. With any other answer 4 bytes are asked for, enough for the count or for the
      // busy value.
      size = read.error == ERROR_INSUFFICIENT_BUFFER && needed && needed <= 4 + 32 * 16 ? needed : 4;
    } else {
      size = read.name == "LM_SysName" ? 32 : 4;
    }
    read.data.assign(size, 0);
    DWORD needed = 0;
    read.error = GetPrinterDataA(printer, const_cast<char*>(name), &type, read.data.data(), size, &needed);
    read.size = needed;
    // Cut to what was reported but not beyond the buffer. A value reported with 2 bytes keeps 2,
    // and LmValueText then reads it as a 16-bit number.
    read.data.resize(std::min<DWORD>(needed, size));
    values.push_back(std::move(read));
  }
  return values;
}

DWORD WordOf(const std::vector<BYTE>& data, size_t offset, size_t bytes) {
  DWORD value = 0;
  // The bytes fill the low end of a zeroed word, so on a little-endian machine a 2-byte value
  // keeps its number. At most 4 bytes may be asked for, and data that is too short gives 0.
  if (offset + bytes <= data.size()) std::memcpy(&value, data.data() + offset, bytes);
  return value;
}

// The value as text or JSON: texts without their zero padding, numbers,
// and the trays of "LM_InputTray".
std::string LmValueText(const LmValueRead& read, bool json) {
  const bool answered = read.error == ERROR_INVALID_PARAMETER || read.error == ERROR_SUCCESS;
  if (!answered) return json ? "null" : "(error " + std::to_string(read.error) + ")";
  // All bits set in a 4-byte value is shown as the device being busy. The two memory sizes are
  // exempt and print the same bits as the number 4294967295.
  if (read.size == 4 && read.name != "LM_MemorySizeInKByte" && read.name != "LM_MemorySizeInMByte" &&
      WordOf(read.data, 0, 4) == 0xFFFFFFFF)
    return json ? "-1" : "-1 (device busy)";
  if (read.name == "LM_SysName") {
    std::string text(reinterpret_cast<const char*>(read.data.data()), read.data.size());
    // The text ends at the first NUL; without one, find gives npos and the whole buffer is taken.
    text = text.substr(0, text.find('\0'));
    return json ? JsonQuoted(text) : "\"" + EscapedText(text) + "\"";
  }
  if (read.name == "LM_InputTray") {
    const DWORD count = WordOf(read.data, 0, 4);
    std::string out = json ? "[" : std::to_string(count) + " trays";
    static const char* const kFields[] = {"number", "kind", "tray", "media", "paper", "width", "length", "feed"};
    // Trays follow the count word, 32 bytes each, and one that is not wholly within the data ends
    // the list. In text form the heading still gives the count as the value states it.
    for (DWORD i = 0; i < count && 4 + 32 * (i + 1) <= read.data.size(); ++i) {
      if (json) out += i ? ", {" : "{";
      else out += "\n    tray";
      for (int f = 0; f < 8; ++f) {
        // Each tray is eight 4-byte fields. For the second tray (i = 1) and the field "tray" (f =
        // 2) the offset is 4 + 32 + 8 = 44.
        const std::string number = std::to_string(WordOf(read.data, 4 + 32 * i + 4 * f, 4));
        if (json) out += std::string(f ? ", " : "") + "\"" + kFields[f] + "\": " + number;
        else out += std::string(" ") + kFields[f] + " " + number;
      }
      if (json) out += "}";
    }
    return json ? out + "]" : out;
  }
  return std::to_string(WordOf(read.data, 0, read.size == 2 ? 2 : 4));
}

// Every record the manager stand-in holds for the printer, with the time
// of the last publication.
std::vector<StatusRecordValue> ReadRecords(const std::u16string& recordsKey, FILETIME* publishedOut) {
  std::vector<StatusRecordValue> records;
  FILETIME published{};
  HKEY key = nullptr;
  // A key that cannot be opened is no error: the list stays empty and the time stays zero, which
  // prints as "never".
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, recordsKey.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    for (DWORD index = 0;; ++index) {
      WCHAR valueName[256];
      DWORD nameLength = 256, type = 0, size = 0;
      // The first call asks for the name and the size only, the second fetches the data. Any
      // failure ends the loop, not just the end of the values.
      if (RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
      std::vector<BYTE> data(size);
      // Reset because the first call replaced the buffer's length with the length of the name.
      nameLength = 256;
      if (RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        break;
      data.resize(size);
      const std::string value = qvplat::ToUtf8(std::u16string(valueName, nameLength));
      // The number 10 is the length of ".Published". Such values hold times, not records; the
      // latest of them is kept as the time of the last publication.
      if (value.size() > 10 && value.compare(value.size() - 10, 10, ".Published") == 0) {
        FILETIME when{};
        if (data.size() >= sizeof(when)) std::memcpy(&when, data.data(), sizeof(when));
        if (CompareFileTime(&when, &published) > 0) published = when;
        continue;
      }
      // These values describe the printer and its manager and are left out of the records.
      if (value == "PrinterName" || value == "Port" || value == "TerminateManager") continue;
      records.push_back({value, data});
    }
    RegCloseKey(key);
  }

  *publishedOut = published;
  return records;
}

// A control word's u32 answer through the monitor ("null" without one).
std::string ControlWord(HANDLE printer, const char* word) {
  BYTE answer[4] = {};
  DWORD type = 0, needed = 0;
  // The answer is recognised by ERROR_INVALID_PARAMETER together with a size of 4. Unlike in
  // LmValueText, ERROR_SUCCESS does not count here.
  if (GetPrinterDataA(printer, const_cast<char*>(word), &type, answer, 4, &needed) != ERROR_INVALID_PARAMETER ||
      needed != 4)
    return "null";
  // Copied into a signed number, so a negative code prints with its sign.
  LONG code = 0;
  std::memcpy(&code, answer, 4);
  return std::to_string(code);
}

int RunStatus(const Args& args) {
  if (!args.Positional({"--printer", "--refresh", "--watch"}).empty()) throw UsageError{"status takes options only"};
  const auto name = args.Option("--printer");
  if (!name) throw UsageError{"status needs --printer NAME"};
  const bool json = args.Flag("--json");
  const bool withValues = args.Flag("--values");
  const auto refresh = args.Option("--refresh");
  const auto watchText = args.Option("--watch");
  long watchSeconds = 0;
  if (watchText) {
    char* end = nullptr;
    watchSeconds = std::strtol(watchText->c_str(), &end, 10);
    // The end pointer refuses trailing characters as in "5s". A number too large for strtol comes
    // back as the greatest long and fails the upper limit.
    if (watchText->empty() || *end || watchSeconds < 1 || watchSeconds > 3600)
      throw UsageError{"--watch takes 1 to 3600 seconds"};
  }
  if (refresh && (refresh->empty() || refresh->size() > 1024)) throw UsageError{"--refresh takes record names"};
  const std::u16string printer = qvplat::FromUtf8(*name);
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.c_str(), &handle, nullptr))
    throw CommandError{"cannot open printer '" + *name + "': " + SpoolerErrorText(GetLastError())};
  DWORD needed = 0;
  // This call is expected to fail; it is made for the size it puts into needed.
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  // Stays empty when the printer's information cannot be read, and the command goes on without a
  // port name.
  std::u16string port;
  if (needed && GetPrinterW(handle, 2, info.data(), needed, &needed)) {
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (p2->pPortName) port = p2->pPortName;
  }
  std::u16string keyName = printer;
  // A backslash would separate keys, so each becomes a comma: the printer \\srv\p has its records
  // under ",,srv,p".
  for (auto& c : keyName)
    if (c == u'\\') c = u',';
  const std::u16string recordsKey = std::u16string(qvlm::kStatusMonitorKey) + u"\\Records\\" + keyName;
  std::vector<LmValueRead> values;
  // The three options that call GetPrinterDataA need the router first. A plain status leaves it
  // out and reads only the spooler and the registry.
  if (withValues || refresh || watchText) qvplat::UseMonitorDataRouter();
  if (withValues) values = ReadLmValues(handle);
  std::string refreshAnswer;
  if (refresh) {
    // The tool's side of the manager: the names to refresh, then the
    // request to the monitor; the refreshed records are read below.
    HKEY tool = nullptr;
    // Created instead of merely opened, since the printer may have no records yet. The names must
    // be stored before the request below is sent; if they cannot be, the request goes out all the
    // same.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, recordsKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &tool,
                        nullptr) == ERROR_SUCCESS) {
      // The terminating null is stored with the names, hence the added 1.
      RegSetValueExW(tool, u"RefreshStatus", 0, REG_BINARY, reinterpret_cast<const BYTE*>(refresh->c_str()),
                     static_cast<DWORD>(refresh->size() + 1));
      RegCloseKey(tool);
    }
    // The request carries the printer's name as it was given, not the form with commas used for
    // the key.
    const std::string request = "Refresh:" + *name;
    BYTE answer[4] = {};
    DWORD type = 0, needed = 0;
    const DWORD error = GetPrinterDataA(handle, const_cast<char*>(request.c_str()), &type, answer, 4, &needed);
    if (error == ERROR_INVALID_PARAMETER && needed == 4) {
      LONG code = 0;
      std::memcpy(&code, answer, 4);
      refreshAnswer = std::to_string(code);
    } else {
      // The word is put into the output as it is, so without quotes it is also a valid JSON value.
      refreshAnswer = "null";
    }
  }
  std::string wakeAnswer, stopAnswer;
  if (watchText) {
    // The poller of this process runs while the command watches.
    wakeAnswer = ControlWord(handle, "Wake Up");
    if (!json) std::printf("watch: \"Wake Up\" answered %s\n", wakeAnswer.c_str());
    FILETIME when{};
    // The starting point is read after the wake-up, so the loop reports only what changes from
    // here on.
    std::vector<StatusRecordValue> before = ReadRecords(recordsKey, &when);
    for (long second = 1; second <= watchSeconds; ++second) {
      // The records are compared once a second; one that changes twice within a second is shown
      // with its last value only.
      std::this_thread::sleep_for(std::chrono::seconds(1));
      std::vector<StatusRecordValue> now = ReadRecords(recordsKey, &when);
      for (const auto& record : now) {
        // Starts as false, so a record that was not there before is shown too. One that disappears
        // is not reported.
        bool same = false;
        for (const auto& old : before)
          if (old.name == record.name) same = old.data == record.data;
        if (!same && !json)
          std::printf("  [%lds] %s: %s\n", second, EscapedText(record.name).c_str(), DecodeRecord(record, false).c_str());
      }
      // Flushed each second so that the changes appear at once even when the output goes to a
      // pipe.
      std::fflush(stdout);
      before = std::move(now);
    }
    stopAnswer = ControlWord(handle, "Stop Polling");
    if (!json) std::printf("watch: \"Stop Polling\" answered %s\n", stopAnswer.c_str());
  }
  ClosePrinter(handle);
  qvplat::SpoolerPortStatus portStatus;
  qvplat::GetSpoolerPortStatus(port, &portStatus);

  // The manager stand-in's records of the printer and their times.
  FILETIME published{};
  // Read anew, even after a watch, so that the report shows the latest state and its time.
  const std::vector<StatusRecordValue> records = ReadRecords(recordsKey, &published);

  std::string out;
  const std::string portText = qvplat::ToUtf8(port);
  if (json) {
    out = "{\"printer\": " + JsonQuoted(*name) + ", \"port\": " + JsonQuoted(portText) +
          ", \"portKind\": " + JsonQuoted(PortKindOf(port)) + ", \"portStatus\": {\"status\": " +
          std::to_string(portStatus.status) + ", \"severity\": " + std::to_string(portStatus.severity) +
          "}, \"published\": " + JsonQuoted(FileTimeText(published)) + ", \"records\": {";
    for (size_t i = 0; i < records.size(); ++i)
      out += std::string(i ? ", " : "") + "\n  " + JsonQuoted(records[i].name) + ": " + DecodeRecord(records[i], true);
    // An empty set of records closes on the same line, otherwise the brace gets a line of its own.
    out += records.empty() ? "}" : "\n}";
    if (refresh) out += ", \"refresh\": " + refreshAnswer;
    if (watchText) out += ", \"watch\": {\"wakeUp\": " + wakeAnswer + ", \"stopPolling\": " + stopAnswer + "}";
    if (withValues) {
      out += ", \"values\": {";
      for (size_t i = 0; i < values.size(); ++i)
        out += std::string(i ? ", " : "") + "\n  " + JsonQuoted(values[i].name) + ": {\"size\": " +
               std::to_string(values[i].size) + ", \"error\": " + std::to_string(values[i].error) +
               ", \"value\": " + LmValueText(values[i], true) + "}";
      out += "\n}";
    }
    out += "}\n";
  } else {
    // The printer, port and record names pass through EscapedText as the device's texts do, so
    // control bytes in them are not printed raw either.
    out = "printer: " + EscapedText(*name) + "\nport: " + EscapedText(portText) + " (" + PortKindOf(port) +
          ")\nport status: " + PortStatusName(portStatus.status) + ", severity " + SeverityName(portStatus.severity) +
          "\npublished: " + FileTimeText(published) + "\n";
    for (const auto& record : records) out += "  " + EscapedText(record.name) + ": " + DecodeRecord(record, false) + "\n";
    if (refresh) out += "refresh: " + refreshAnswer + "\n";
    if (withValues) {
      out += "values (through the language monitor):\n";
      for (const auto& value : values)
        out += "  " + value.name + " (" + std::to_string(value.size) + " bytes): " + LmValueText(value, false) + "\n";
    }
  }
  // Written with fputs and not as a format, since the texts may contain percent signs.
  std::fputs(out.c_str(), stdout);
  return 0;
}

// The options with a trailing "=" are the same three that the Positional call in RunStatus names;
// a new option with a value has to go into both.
const RegisterCommand kStatus({"status", "show what the status monitor knows of a printer",
                               "--printer NAME [--values] [--refresh \"NAME;NAME...\"] [--watch SECONDS] [--json]\n\n"
                               "Shows the printer, its port and port kind, the spooler's port status and\n"
                               "severity as the language monitor set them, the time of the last publication\n"
                               "and every record the status-monitor manager holds for the printer, decoded.\n"
                               "Device texts are shown with control bytes escaped. --json prints one object\n"
                               "with the keys \"printer\", \"port\", \"portKind\", \"portStatus\" ({\"status\",\n"
                               "\"severity\"}), \"published\" and \"records\".\n\n"
                               "--values adds the \"LM_\" values read through GetPrinterDataA as the\n"
                               "user interface reads them (the port's language monitor is loaded in this\n"
                               "process and refreshes them itself), each with the size it reported; in JSON\n"
                               "\"values\" maps each name to {\"size\", \"error\", \"value\"}. --refresh writes the record\n"
                               "names into \"RefreshStatus\", sends \"Refresh:\" and shows its answer (\"refresh\")\n"
                               "before the records, which then hold what the refresh brought. --watch sends\n"
                               "\"Wake Up\", shows the records as the poller of this process changes them, a\n"
                               "second at a time, and ends with \"Stop Polling\" (in JSON: \"watch\" with both answers).",
                               RunStatus,
                               std::vector<std::string>{"--printer=", "--json", "--values", "--refresh=", "--watch="}});

}  // namespace
}  // namespace prnhost
