// The fax helper stand-in (installed as QVDFAX.DLL): the printer maker's fax
// helper is outside the package, so this module keeps its five entry points
// with their arguments, buffer and record layouts. Its one window is the
// phone book (phonebook.h); the start-of-document answers come from the
// [fax] section of the INI file named by QV_STANDIN_SCRIPT, and it appends
// one line per call to the file named by QV_STANDIN_LOG.
//
// [fax]
//   answer=N        what both start-of-document calls return (default 1)
//   text=TEXT       the result text written into the exchange buffer; "\n"
//                   stands for a line feed
//   cover=N paper=N recipientKind=N senderBlock=N
//                   the cover-sheet record's number and bytes (extended call)
//   recipients=A,B  the recipient list; recipient= the single recipient
//   comment= sender1= sender2= sender3= itemA= itemB=
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/standins/common/standinio.h"
#include "host/standins/faxhelper/phonebook.h"
#include "platform/internal.h"
#include "platform/win32.h"

#define QV_FAXHELPER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The cover-sheet record head as the driver hands it over: 72 bytes.
struct CoverSheetHead {
  uint32_t coverSheet;
  uint8_t paper;
  uint8_t recipientKind;
  uint8_t senderWanted;
  uint8_t padding;
  char16_t* recipientList;
  char16_t* singleRecipient;
  char16_t* comment;
  char16_t* senderLine1;
  char16_t* senderLine2;
  char16_t* senderItemB;
  char16_t* senderItemA;
  char16_t* senderLine3;
};
static_assert(sizeof(CoverSheetHead) == 72 && offsetof(CoverSheetHead, senderLine3) == 64);

constexpr size_t kExchangeSize = 25712;

// The script's value of the [fax] section, as UTF-16 for the record.
std::u16string Value(const char* key) { return qvplat::FromUtf8(standin::ScriptValue("fax", key)); }

// A new string of the helper's own (null for an empty value).
char16_t* Allocate(const std::u16string& text) {
  if (text.empty()) return nullptr;
  auto* copy = new char16_t[text.size() + 1];
  std::memcpy(copy, text.data(), text.size() * sizeof(char16_t));
  copy[text.size()] = 0;
  return copy;
}

// The list "A,B,C" as "A\0B\0C\0\0".
char16_t* AllocateList(const std::u16string& list) {
  if (list.empty()) return nullptr;
  std::u16string packed;
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(u',', start);
    if (end == std::u16string::npos) end = list.size();
    if (end > start) {
      packed.append(list, start, end - start);
      packed.push_back(0);
    }
    start = end + 1;
  }
  packed.push_back(0);
  auto* copy = new char16_t[packed.size()];
  std::memcpy(copy, packed.data(), packed.size() * sizeof(char16_t));
  return copy;
}

std::string Hex(uint32_t flags) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%02X", flags);
  return text;
}

// The key path the driver put into the exchange buffer.
std::string KeyOf(const BYTE* exchange) {
  const auto* units = reinterpret_cast<const char16_t*>(exchange);
  size_t n = 0;
  while (n < kExchangeSize / 2 && units[n] != 0) ++n;
  return qvplat::ToUtf8(std::u16string(units, n));
}

// The answer, with the result text written into the buffer on 1.
int32_t Answer(BYTE* exchange) {
  const int32_t answer = static_cast<int32_t>(standin::ScriptNumber("fax", "answer", 1));
  if (answer != 1 || exchange == nullptr) return answer;
  std::string text = standin::ScriptValue("fax", "text");
  for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) text.replace(at, 2, "\n");
  std::memset(exchange, 0, kExchangeSize);
  std::memcpy(exchange, text.data(), text.size() < kExchangeSize - 1 ? text.size() : kExchangeSize - 1);
  return answer;
}

}  // namespace

QV_FAXHELPER_EXPORT BOOL DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

QV_FAXHELPER_EXPORT int32_t SetHelpFax(const char16_t* helpFile) {
  standin::Log("fax: SetHelpFax " + qvplat::ToUtf8(helpFile != nullptr ? std::u16string(helpFile) : std::u16string()));
  return 1;
}

QV_FAXHELPER_EXPORT int32_t uiPhonebook(HWND owner, const char16_t* keyPath) {
  standin::Log("fax: uiPhonebook key " + qvplat::ToUtf8(keyPath != nullptr ? std::u16string(keyPath) : std::u16string()));
  return faxhelper::ShowPhoneBook(owner, keyPath);
}

QV_FAXHELPER_EXPORT int32_t StartDocFax(int32_t, HWND, BYTE* exchange, uint32_t flags) {
  standin::Log("fax: StartDocFax flags " + Hex(flags) + " key " + (exchange != nullptr ? KeyOf(exchange) : std::string()));
  return Answer(exchange);
}

QV_FAXHELPER_EXPORT int32_t StartDocFaxEx(int32_t, HWND, BYTE* exchange, uint32_t flags, HANDLE,
                                          CoverSheetHead* record) {
  standin::Log("fax: StartDocFaxEx flags " + Hex(flags) + " key " + (exchange != nullptr ? KeyOf(exchange) : std::string()));
  const int32_t answer = Answer(exchange);
  if (answer != 1 || record == nullptr) return answer;
  record->coverSheet = static_cast<uint32_t>(standin::ScriptNumber("fax", "cover", 0));
  record->paper = static_cast<uint8_t>(standin::ScriptNumber("fax", "paper", 0));
  record->recipientKind = static_cast<uint8_t>(standin::ScriptNumber("fax", "recipientKind", 0));
  record->senderWanted = static_cast<uint8_t>(standin::ScriptNumber("fax", "senderBlock", 0));
  record->recipientList = AllocateList(Value("recipients"));
  record->singleRecipient = Allocate(Value("recipient"));
  record->comment = Allocate(Value("comment"));
  record->senderLine1 = Allocate(Value("sender1"));
  record->senderLine2 = Allocate(Value("sender2"));
  record->senderLine3 = Allocate(Value("sender3"));
  record->senderItemA = Allocate(Value("itemA"));
  record->senderItemB = Allocate(Value("itemB"));
  return answer;
}

QV_FAXHELPER_EXPORT void FreeAllocatedMemory_Fax(CoverSheetHead* record) {
  standin::Log("fax: free");
  if (record == nullptr) return;
  char16_t** strings[8] = {&record->recipientList, &record->singleRecipient, &record->comment,
                           &record->senderLine1,   &record->senderLine2,     &record->senderItemB,
                           &record->senderItemA,   &record->senderLine3};
  for (char16_t** text : strings) {
    delete[] *text;
    *text = nullptr;
  }
}
