// prnhost printer-data: reads, writes, deletes and lists a printer's data
// (the values under its "PrinterDriverData" key and the sub-keys below it).
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/prnhost/command.h"
#include "platform/internal.h"
#include "platform/registry/registry_dump.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

// Defined in cmd_printers.cpp and declared here by hand, so the two signatures have to be changed
// together; a different parameter type here fails only when the program is linked.
std::string SpoolerErrorText(DWORD error);

// A value's type and bytes from --type and its text, as "printer-data set"
// and "registry --set" take them. Throws UsageError.
void ParseValueData(const std::string& typeName, const std::string& text, DWORD& type, std::vector<BYTE>& data);

namespace {

// A WCHAR pointer passed here turns into a view by a scan for its NUL, so it has to be non-null
// and terminated.
std::string NarrowView(std::u16string_view text) { return qvplat::ToUtf8(text); }

// The output a monitor's answer is read into when it names no size.
constexpr size_t kMonitorAnswerBytes = 8192;

// An open printer that closes itself.
class Printer {
 public:
  // Asks for full access only when `write` is set, so listing and reading work with plain use
  // rights. When the open fails the constructor throws, the destructor does not run, and
  // ClosePrinter is not called for a handle that was never opened.
  Printer(const std::string& name, bool write) {
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr,
                                  write ? ACCESS_MASK{PRINTER_ALL_ACCESS} : ACCESS_MASK{PRINTER_ACCESS_USE}};
    const std::u16string wide = qvplat::FromUtf8(name);
    if (!OpenPrinterW(wide.c_str(), &handle_, &defaults))
      throw CommandError{"cannot open printer '" + name + "'" + (write ? " for changes" : "") + ": " +
                         SpoolerErrorText(GetLastError())};
  }
  ~Printer() { ClosePrinter(handle_); }
  // A copy would hold the same handle and close it a second time.
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;
  // The handle stays owned by this object and is good only while the object lives; callers must
  // not close it.
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_ = nullptr;
};

// Types without a name of their own come out as "other", so a listing still shows their values.
// The longest name, "expand_sz", just fills the 9-character column of the list output.
const char* TypeName(DWORD type) {
  switch (type) {
    case REG_NONE:
      return "none";
    case REG_SZ:
      return "sz";
    case REG_EXPAND_SZ:
      return "expand_sz";
    case REG_BINARY:
      return "binary";
    case REG_DWORD:
      return "dword";
    case REG_MULTI_SZ:
      return "multi_sz";
    case REG_QWORD:
      return "qword";
    default:
      return "other";
  }
}

// Bytes 01 02 ff give "01 02 ff", a form that ParseHex reads back. The 4-character buffer holds
// exactly a space, two digits and the NUL.
std::string Hex(const BYTE* data, size_t size) {
  std::string out;
  char byte[4];
  for (size_t i = 0; i < size; ++i) {
    std::snprintf(byte, sizeof(byte), i ? " %02x" : "%02x", data[i]);
    out += byte;
  }
  return out;
}

// Copies the bytes rather than casting the pointer, so `data` needs no alignment. An odd last byte
// is dropped: 5 bytes give 2 characters. NULs in the data stay in the result, and the callers cut
// at them.
std::u16string Wide(const BYTE* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  return text;
}

// A value as the user reads it. Unless `whole`, data shown in hex that is
// longer than a listing line is cut as "prnhost registry" cuts it.
std::string Show(DWORD type, const BYTE* data, size_t size, bool whole) {
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ: {
      std::u16string text = Wide(data, size);
      // Stored text normally carries its terminating NUL, which must not be printed. Text stored
      // without one is shown in full.
      if (auto nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
      return "\"" + NarrowView(text) + "\"";
    }
    case REG_MULTI_SZ: {
      std::u16string all = Wide(data, size);
      std::string out;
      size_t start = 0;
      // The list ends at an empty string or at the end of the data, whichever comes first: "A",
      // NUL, "B", NUL, NUL prints "A" "B".
      while (start < all.size() && all[start] != u'\0') {
        size_t end = all.find(u'\0', start);
        // A last string without its NUL runs to the end of the data; `start` then lands past the
        // end and the loop stops.
        if (end == std::u16string::npos) end = all.size();
        out += (out.empty() ? "\"" : " \"") + NarrowView(all.substr(start, end - start)) + "\"";
        start = end + 1;
      }
      return out.empty() ? "(empty list)" : out;
    }
    case REG_DWORD:
      // A dword of any other size cannot be read as a number, so it leaves the switch and is shown
      // as hex like binary data.
      if (size == 4) {
        DWORD value = 0;
        std::memcpy(&value, data, 4);
        char text[32];
        std::snprintf(text, sizeof(text), "%u (0x%08x)", value, value);
        return text;
      }
      break;
  }
  // Reached by binary data and by every type not returned above. Only the listing passes `whole`
  // as false; "get" and "set" show all bytes.
  if (!whole && size > qvplat::kListedBinaryBytes) return qvplat::DescribeBinary(data, size, qvplat::kListedBinaryBytes);
  return size ? Hex(data, size) : "(no bytes)";
}

// Separators are dropped before the digits are paired, so "01 02", "01:02" and "0102" all give the
// two bytes 01 02. Pairing ignores where the separators stood: "1 2" is the single byte 12. A "0x"
// prefix is refused because of its x, and empty text gives no bytes.
std::vector<BYTE> ParseHex(const std::string& text) {
  std::vector<BYTE> out;
  std::string digits;
  for (char c : text) {
    if (c == ' ' || c == ',' || c == ':' || c == '-') continue;
    if (!std::isxdigit(static_cast<unsigned char>(c))) throw UsageError{"binary values are hexadecimal bytes: " + text};
    digits.push_back(c);
  }
  if (digits.size() % 2) throw UsageError{"binary values need two hexadecimal digits per byte: " + text};
  for (size_t i = 0; i < digits.size(); i += 2)
    out.push_back(static_cast<BYTE>(std::strtoul(digits.substr(i, 2).c_str(), nullptr, 16)));
  return out;
}

// Base 0 lets the prefix choose the base, so "16" and "0x10" both give 16. The parse is done in 64
// bits so that 4294967296 is seen as too large instead of being cut to 0. The minus sign is tested
// by hand because strtoull accepts one and wraps the value, and `*end` catches trailing text as in
// "12abc".
DWORD ParseDword(const std::string& text) {
  // strtoull sets errno on overflow but does not clear it on success, so an older error would
  // otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || text[0] == '-' || *end || errno || value > 0xFFFFFFFFull)
    throw UsageError{"a dword value is a number from 0 to 4294967295 (decimal or 0x...): " + text};
  return static_cast<DWORD>(value);
}

int RunPrinterData(const Args& args) {
  const std::string printerName = args.Require("--printer");
  const std::u16string key = qvplat::FromUtf8(args.Option("--key").value_or("PrinterDriverData"));
  const auto words = args.Positional({"--printer", "--key", "--type"});
  const std::string action = words.empty() ? "list" : words[0];
  auto need = [&](size_t count) {
    if (words.size() != count) throw UsageError{"'" + action + "' takes " + std::to_string(count - 1) + " argument(s)"};
  };

  if (action == "list") {
    need(1);
    Printer printer(printerName, false);
    DWORD needed = 0, count = 0;
    // Asks for the size only. ERROR_MORE_DATA means there is something to fetch with a second
    // call; any other failure goes straight to the check below.
    DWORD rc = EnumPrinterDataExW(printer.get(), key.c_str(), nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (rc == ERROR_MORE_DATA)
      rc = EnumPrinterDataExW(printer.get(), key.c_str(), buffer.data(), needed, &needed, &count);
    if (rc != ERROR_SUCCESS) throw CommandError{"cannot list key '" + NarrowView(key) + "': " + SpoolerErrorText(rc)};
    // The entries' names and data are pointers into `buffer`, so it has to outlive the loop.
    const auto* values = reinterpret_cast<const PRINTER_ENUM_VALUESW*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
      std::printf("%-32s %-9s %s\n", NarrowView(values[i].pValueName).c_str(), TypeName(values[i].dwType),
                  Show(values[i].dwType, values[i].pData, values[i].cbData, false).c_str());
    DWORD keySize = 0;
    rc = EnumPrinterKeyW(printer.get(), key.c_str(), nullptr, 0, &keySize);
    // The size is in bytes, hence the halving. The extra zeroed element keeps the walk below
    // bounded and makes keys[0] readable even when the size is 0.
    std::vector<WCHAR> keys(keySize / 2 + 1, u'\0');
    if (rc == ERROR_MORE_DATA) rc = EnumPrinterKeyW(printer.get(), key.c_str(), keys.data(), keySize, &keySize);
    if (rc == ERROR_SUCCESS)
      for (const WCHAR* p = keys.data(); *p; p += std::char_traits<char16_t>::length(p) + 1)
        std::printf("[%s\\%s]\n", NarrowView(key).c_str(), NarrowView(p).c_str());
    if (count == 0 && keys[0] == 0) std::printf("(key '%s' is empty)\n", NarrowView(key).c_str());
    return 0;
  }
  if (action == "get") {
    need(2);
    Printer printer(printerName, false);
    const std::u16string name = qvplat::FromUtf8(words[1]);
    // Reads under "PrinterDriverData" of a printer with bidirectional
    // support reach its port's language monitor first, as the spooler
    // routes them.
    qvplat::UseMonitorDataRouter();
    DWORD type = 0, needed = 0;
    DWORD rc = GetPrinterDataExW(printer.get(), key.c_str(), name.c_str(), &type, nullptr, 0, &needed);
    // A monitor gives the size it needs, or none for its fixed answers
    // (which fit in the buffer of a PJL reply).
    const bool monitorSize = rc == ERROR_INSUFFICIENT_BUFFER;
    // With ERROR_INSUFFICIENT_BUFFER and no size the buffer gets 8192 bytes; with ERROR_MORE_DATA
    // and a size of 12 it gets 12. After a success or another error there is no second read.
    std::vector<BYTE> data(monitorSize && needed == 0 ? kMonitorAnswerBytes : needed);
    if (rc == ERROR_MORE_DATA || monitorSize)
      rc = GetPrinterDataExW(printer.get(), key.c_str(), name.c_str(), &type, data.data(),
                             static_cast<DWORD>(data.size()), &needed);
    // The monitor's convention: the answer is written and the call fails
    // with ERROR_INVALID_PARAMETER.
    const bool monitorAnswer = rc == ERROR_INVALID_PARAMETER && needed > 0 && needed <= data.size();
    // Comes before the error check so that a failed read shuts the monitors down too, as the throw
    // below would skip it.
    qvplat::ShutdownMonitors();
    if (rc != ERROR_SUCCESS && !monitorAnswer)
      throw CommandError{"cannot read '" + words[1] + "' under '" + NarrowView(key) + "': " + SpoolerErrorText(rc)};
    // Shows `needed` bytes, not the whole buffer, which can be larger than a monitor's answer.
    std::printf("%s %s %s%s\n", words[1].c_str(), TypeName(type), Show(type, data.data(), needed, true).c_str(),
                monitorAnswer ? " (the monitor answered)" : "");
    return 0;
  }
  if (action == "set") {
    // The action, the value's name and its data. Hexadecimal bytes with spaces between them must
    // therefore arrive as one quoted argument.
    need(3);
    const std::string typeName = args.Require("--type");
    const std::u16string name = qvplat::FromUtf8(words[1]);
    std::vector<BYTE> data;
    DWORD type = 0;
    // Parsed before the printer is opened, so a bad type or malformed data ends the command before
    // anything is written.
    ParseValueData(typeName, words[2], type, data);
    Printer printer(printerName, true);
    DWORD rc =
        SetPrinterDataExW(printer.get(), key.c_str(), name.c_str(), type, data.data(), static_cast<DWORD>(data.size()));
    if (rc != ERROR_SUCCESS)
      throw CommandError{"cannot write '" + words[1] + "' under '" + NarrowView(key) + "': " + SpoolerErrorText(rc)};
    // Echoes the bytes that were sent; the value is not read back.
    std::printf("%s %s %s\n", words[1].c_str(), TypeName(type), Show(type, data.data(), data.size(), true).c_str());
    return 0;
  }
  if (action == "delete") {
    need(2);
    // Deleting changes the printer's data, so it opens with the same full access as "set".
    Printer printer(printerName, true);
    const std::u16string name = qvplat::FromUtf8(words[1]);
    DWORD rc = DeletePrinterDataExW(printer.get(), key.c_str(), name.c_str());
    if (rc != ERROR_SUCCESS)
      throw CommandError{"cannot delete '" + words[1] + "' under '" + NarrowView(key) + "': " + SpoolerErrorText(rc)};
    return 0;
  }
  throw UsageError{"unknown action '" + action + "' (get, set, delete or list)"};
}

const RegisterCommand kPrinterData(
    {"printer-data", "read, write, delete or list a printer's data",
     "--printer NAME [--key KEY] [list | get VALUE | set VALUE --type sz|dword|binary DATA | delete VALUE]\n\n"
     "Works on the printer data of printer NAME: the values under KEY, which is\n"
     "\"PrinterDriverData\" (the default) or one of its sub-keys such as\n"
     "\"PrinterDriverData\\DriverSettings\".\n"
     "  list            every value of KEY with its type and contents, then KEY's sub-keys;\n"
     "                  binary data longer than 32 bytes shows its size and first bytes\n"
     "  get VALUE       one value, whole; a printer's language monitor may answer a value of\n"
     "                  \"PrinterDriverData\" (\"LM_...\" values, \"GetPJL:...\"), shown as binary\n"
     "                  with \"(the monitor answered)\"\n"
     "  set VALUE DATA  writes VALUE: sz is text (stored with its terminating NUL), dword a\n"
     "                  number (decimal or 0x...), binary hexadecimal bytes (\"01 02 ff\")\n"
     "  delete VALUE    removes VALUE\n"
     "Value names ignore letter case. Writing and deleting need administrator rights.",
     RunPrinterData, std::vector<std::string>{"--printer=", "--key=", "--type="}});

}  // namespace

// Writes only three of the types that Show can display. `data` is emptied first and `type` is set
// before the text is parsed, so after a UsageError neither output may be used.
void ParseValueData(const std::string& typeName, const std::string& text, DWORD& type, std::vector<BYTE>& data) {
  data.clear();
  if (typeName == "sz") {
    type = REG_SZ;
    const std::u16string wide = qvplat::FromUtf8(text);
    // Room for the terminating NUL, which is stored as part of the value: "ab" takes (2 + 1) * 2 =
    // 6 bytes.
    data.resize((wide.size() + 1) * 2);
    std::memcpy(data.data(), wide.c_str(), data.size());
  } else if (typeName == "dword") {
    type = REG_DWORD;
    const DWORD value = ParseDword(text);
    data.resize(4);
    // Stored in the machine's own byte order, the same way Show copies it back out.
    std::memcpy(data.data(), &value, 4);
  } else if (typeName == "binary") {
    type = REG_BINARY;
    data = ParseHex(text);
  } else {
    throw UsageError{"--type is sz, dword or binary"};
  }
}

}  // namespace prnhost
