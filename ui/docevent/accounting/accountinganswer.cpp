// The accounting component's side of the exchange that comes from outside:
// the field specifications handed to it and its "field=value" answer.
#include <cstring>
#include <string>

#include "framework/util/strutil.h"
#include "framework/util/passcode.h"
#include "framework/plugin/multisz.h"
#include "platform/wstring.h"
#include "ui/docevent/accounting/accountingdialog.h"

namespace Qvpf {
namespace {

// The capacities count the terminating zero, so an ID may have 32 units and a password 16. They
// must equal the array lengths in UserDetailsRecord, because PutField clears that many units
// without seeing the array.
constexpr size_t kIdCapacity = 33;
constexpr size_t kPasswordCapacity = 17;
constexpr size_t kAnsiPasswordLimit = 128;

// Copies `value` into a field of `capacity` units when it fits with its
// terminator; otherwise the field is left empty.
void PutField(WCHAR* field, size_t capacity, const WString& value) {
  std::memset(field, 0, capacity * sizeof(WCHAR));
  // The comparison is strict because one cleared unit must remain as the terminator: 32 units fit
  // a capacity of 33, while 33 units are dropped whole, not cut.
  if (value.size() < capacity) std::memcpy(field, value.data(), value.size() * sizeof(WCHAR));
}

WString AnswerValue(const Qvps::CMultiSzPairA& answer, const char* key) {
  const char* value = answer.GetValue(key);
  return value == nullptr ? WString() : AnsiToWide(value);
}

}  // namespace

std::string BuildAccountingFieldSpecification(unsigned flags, int minimum, int maximum) {
  Qvps::CMultiSzA list;
  // The first matching bit wins in the order 1, 4, 2, 8, so 0x31 takes the first range and 0x12
  // the plain ASCII one. With none of the four set, no CodeRange entry is added.
  if ((flags & 0x01) != 0)
    list.Add("CodeRange=0x20-0x7e,0xa1-0xdf,0x8140-0xfcfc");
  else if ((flags & 0x04) != 0)
    list.Add("CodeRange=0xa0-0xff");
  else if ((flags & 0x02) != 0)
    list.Add("CodeRange=0x20-0x7e");
  else if ((flags & 0x08) != 0)
    list.Add("CodeRange=0x30-0x39");
  list.Add(("ValidLength=" + std::to_string(minimum) + "-" + std::to_string(maximum)).c_str());
  list.Add((flags & 0x20) != 0 ? "NullValid=False" : "NullValid=True");
  // The length is given explicitly because the list has NULs between its entries; a string built
  // from the pointer alone would end after the first entry.
  return std::string(list.Data(), list.Length() + 1);
}

void ReadAccountingAnswer(const char* answer, size_t size, bool scramblePassword, UserDetailsRecord& record) {
  Qvps::CMultiSzPairA pairs('=');
  pairs.Assign(answer, size);
  PutField(record.userId, kIdCapacity, AnswerValue(pairs, "UserID"));
  PutField(record.accountId, kIdCapacity, AnswerValue(pairs, "AccountID"));
  const WString password = AnswerValue(pairs, "Password");
  if (!scramblePassword || password.empty() || password.size() >= kPasswordCapacity) {
    PutField(record.password, kPasswordCapacity, password);
    return;
  }
  // Cleared before the conversion, so that each early return below leaves an empty password and
  // not the plain text or an earlier one.
  std::memset(record.password, 0, sizeof(record.password));
  const std::string ansi = WideToAnsi(password);
  if (ansi.empty() || ansi.size() > kAnsiPasswordLimit) return;
  char encoded[Qvps::kEncodedPasswordCapacity] = {};
  if (Qvps::ScrambleAndEncodePassword(ansi.c_str(), encoded) != 1) return;
  // The encoded text must fit as well: 16 characters of Base64 carry at most 12 bytes, and a
  // longer result leaves the field empty.
  PutField(record.password, kPasswordCapacity, AnsiToWide(encoded));
}

}  // namespace Qvpf
