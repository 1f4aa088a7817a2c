// prnhost status: what the status monitor knows of a printer, read from
// the spooler and from the records the status-monitor manager stand-in
// keeps (it does not load the language monitor, so it can watch a job that
// prnhost send has under way in another shell).
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "host/prnhost/command.h"
#include "langmon/lmnames.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

std::string SpoolerErrorText(DWORD error);

namespace {

struct StatusRecordValue {
  std::string name;
  std::vector<BYTE> data;
};

// A device's text as printable ASCII: control bytes and quotes escaped,
// so that nothing the device sends reaches the terminal as a sequence.
std::string EscapedText(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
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

std::string StatusJsonText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof(escape), "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

DWORD WordAt(const std::vector<BYTE>& data, size_t at) {
  DWORD value = 0;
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
  for (size_t i = at; i < data.size() && i < at + limit && data[i]; ++i) text += static_cast<char>(data[i]);
  return text;
}

// The panel text: 32 UTF-16 characters after the 32-bit kind.
std::string DisplayText(const std::vector<BYTE>& data) {
  std::u16string text;
  for (size_t i = 0; i < 32 && data.size() >= 4 + 2 * (i + 1); ++i) {
    char16_t c = 0;
    std::memcpy(&c, data.data() + 4 + 2 * i, 2);
    if (!c) break;
    text += c;
  }
  return qvplat::ToUtf8(text);
}

bool IsFourLevels(const std::string& name) {
  static const char* const kNames[] = {"TonerRemain", "DrumRemain",        "CRURemain",     "ErrSupplies",
                                       "ErrSupplies2", "ErrPeriodicChange", "ErrConsumables"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

// One record's value as text or as JSON.
std::string DecodeRecord(const StatusRecordValue& r, bool json) {
  const auto& d = r.data;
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
  if (IsFourLevels(r.name) && d.size() >= 4) return numbers({d[0], d[1], d[2], d[3]}, false);
  if (r.name == "PrinterDisplay") return json ? StatusJsonText(DisplayText(d)) : "\"" + EscapedText(DisplayText(d)) + "\"";
  if (r.name == "PrinterManufacturer" || r.name == "PrinterModel") {
    const std::string text = NarrowAt(d, 0, d.size());
    return json ? StatusJsonText(text) : "\"" + EscapedText(text) + "\"";
  }
  if (r.name == "PrintingJobInfo2") {
    const DWORD job = WordAt(d, 288), pages = WordAt(d, 292);
    return json ? "{\"job\": " + std::to_string(job) + ", \"pages\": " + std::to_string(pages) + "}"
                : "job " + std::to_string(job) + " pages " + std::to_string(pages);
  }
  if (r.name == "SendingJobInfo") {
    const std::string document = NarrowAt(d, 0, 256), user = NarrowAt(d, 256, 32);
    const DWORD job = WordAt(d, 288);
    return json ? "{\"job\": " + std::to_string(job) + ", \"document\": " + StatusJsonText(document) +
                      ", \"user\": " + StatusJsonText(user) + "}"
                : "job " + std::to_string(job) + " \"" + EscapedText(document) + "\" by \"" + EscapedText(user) + "\"";
  }
  if (r.name == "PrinterOptConfig") {
    const DWORD count = WordAt(d, 0);
    std::string out = json ? "[" : "";
    for (DWORD i = 0; i < count && d.size() >= 4 + 8 * (i + 1); ++i) {
      const std::string id = std::to_string(HalfAt(d, 4 + 8 * i)), value = std::to_string(HalfAt(d, 6 + 8 * i));
      out += (i ? (json ? ", " : " ") : "") + (json ? "[" + id + ", " + value + "]" : id + "=" + value);
    }
    return out + (json ? "]" : "");
  }
  if (r.name == "PrinterBinConfig") {
    const DWORD count = WordAt(d, 0);
    std::string out = json ? "[" : "";
    for (DWORD i = 0; i < count && d.size() >= 4 + 12 * (i + 1); ++i) {
      const size_t at = 4 + 12 * i;
      char text[160];
      std::snprintf(text, sizeof(text),
                    json ? "{\"tray\": %u, \"type\": %u, \"paper\": %u, \"level\": %u, \"media\": %u}"
                         : "tray %u type %u paper %u level %u media %u",
                    HalfAt(d, at), HalfAt(d, at + 2), HalfAt(d, at + 4), d[at + 6], d[at + 7]);
      out += (i ? (json ? ", " : "; ") : "") + std::string(text);
    }
    return out + (json ? "]" : "");
  }
  if (r.name == "ErrNoPaper2" && d.size() >= 8)
    return numbers({HalfAt(d, 0), HalfAt(d, 2), d[4], HalfAt(d, 6)}, false);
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
  if (port.rfind(u"USB", 0) == 0) return "usb";
  if (port.rfind(u"IP_", 0) == 0) return "tcp";
  if (port.rfind(u"COM", 0) == 0) return "serial";
  if (port.rfind(u"\\\\", 0) == 0) return "shared";
  return "local";
}

std::string PortStatusName(DWORD status) {
  static const char* const kNames[] = {"clear",        "offline",   "paper jam",     "paper out",
                                       "output bin full", "paper problem", "no toner",  "door open",
                                       "user intervention", "out of memory", "toner low", "warming up",
                                       "power save"};
  return status < sizeof(kNames) / sizeof(kNames[0]) ? kNames[status] : "status " + std::to_string(status);
}

std::string SeverityName(DWORD severity) {
  static const char* const kNames[] = {"none", "error", "warning", "information"};
  return severity < 4 ? kNames[severity] : std::to_string(severity);
}

std::string FileTimeText(const FILETIME& time) {
  const unsigned long long ticks = (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  if (!ticks) return "never";
  const std::time_t seconds = static_cast<std::time_t>(ticks / 10000000ull - 11644473600ull);
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S UTC", &parts);
  return text;
}

int RunStatus(const Args& args) {
  if (!args.Positional({"--printer"}).empty()) throw UsageError{"status takes options only"};
  const auto name = args.Option("--printer");
  if (!name) throw UsageError{"status needs --printer NAME"};
  const bool json = args.Flag("--json");
  const std::u16string printer = qvplat::FromUtf8(*name);
  HANDLE handle = nullptr;
  if (!OpenPrinterW(printer.c_str(), &handle, nullptr))
    throw CommandError{"cannot open printer '" + *name + "': " + SpoolerErrorText(GetLastError())};
  DWORD needed = 0;
  GetPrinterW(handle, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed);
  std::u16string port;
  if (needed && GetPrinterW(handle, 2, info.data(), needed, &needed)) {
    const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    if (p2->pPortName) port = p2->pPortName;
  }
  ClosePrinter(handle);
  qvplat::SpoolerPortStatus portStatus;
  qvplat::GetSpoolerPortStatus(port, &portStatus);

  // The manager stand-in's records of the printer and their times.
  std::u16string keyName = printer;
  for (auto& c : keyName)
    if (c == u'\\') c = u',';
  const std::u16string recordsKey = std::u16string(qvlm::kStatusMonitorKey) + u"\\Records\\" + keyName;
  std::vector<StatusRecordValue> records;
  FILETIME published{};
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, recordsKey.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
    for (DWORD index = 0;; ++index) {
      WCHAR valueName[256];
      DWORD nameLength = 256, type = 0, size = 0;
      if (RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
      std::vector<BYTE> data(size);
      nameLength = 256;
      if (RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        break;
      data.resize(size);
      const std::string value = qvplat::ToUtf8(std::u16string(valueName, nameLength));
      if (value.size() > 10 && value.compare(value.size() - 10, 10, ".Published") == 0) {
        FILETIME when{};
        if (data.size() >= sizeof(when)) std::memcpy(&when, data.data(), sizeof(when));
        if (CompareFileTime(&when, &published) > 0) published = when;
        continue;
      }
      if (value == "PrinterName" || value == "Port" || value == "TerminateManager") continue;
      records.push_back({value, data});
    }
    RegCloseKey(key);
  }

  std::string out;
  const std::string portText = qvplat::ToUtf8(port);
  if (json) {
    out = "{\"printer\": " + StatusJsonText(*name) + ", \"port\": " + StatusJsonText(portText) +
          ", \"portKind\": " + StatusJsonText(PortKindOf(port)) + ", \"portStatus\": {\"status\": " +
          std::to_string(portStatus.status) + ", \"severity\": " + std::to_string(portStatus.severity) +
          "}, \"published\": " + StatusJsonText(FileTimeText(published)) + ", \"records\": {";
    for (size_t i = 0; i < records.size(); ++i)
      out += std::string(i ? ", " : "") + "\n  " + StatusJsonText(records[i].name) + ": " + DecodeRecord(records[i], true);
    out += records.empty() ? "}}\n" : "\n}}\n";
  } else {
    out = "printer: " + EscapedText(*name) + "\nport: " + EscapedText(portText) + " (" + PortKindOf(port) +
          ")\nport status: " + PortStatusName(portStatus.status) + ", severity " + SeverityName(portStatus.severity) +
          "\npublished: " + FileTimeText(published) + "\n";
    for (const auto& record : records) out += "  " + EscapedText(record.name) + ": " + DecodeRecord(record, false) + "\n";
  }
  std::fputs(out.c_str(), stdout);
  return 0;
}

const RegisterCommand kStatus({"status", "show what the status monitor knows of a printer",
                               "--printer NAME [--json]\n\n"
                               "Shows the printer, its port and port kind, the spooler's port status and\n"
                               "severity as the language monitor set them, the time of the last publication\n"
                               "and every record the status-monitor manager holds for the printer, decoded.\n"
                               "Device texts are shown with control bytes escaped. --json prints one object\n"
                               "with the keys \"printer\", \"port\", \"portKind\", \"portStatus\" ({\"status\",\n"
                               "\"severity\"}), \"published\" and \"records\".",
                               RunStatus});

}  // namespace
}  // namespace prnhost
