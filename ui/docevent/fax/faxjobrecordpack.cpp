#include "platform/wstring.h"
#include "ui/drawing/faxcoversheet.h"

#include <cstring>

namespace Qvpf {
namespace {

// Characters of `text` before its 0, at most `limit`.
size_t BoundedLength(const WCHAR* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

// The recipient list's strings as they are taken: each cut to the budget
// that is left, the walk ended by an empty string or a spent budget, so
// that no more than the limit's characters of the list are ever read.
std::vector<WStringView> RecipientViews(const WCHAR* list) {
  std::vector<WStringView> views;
  if (list == nullptr) return views;
  size_t budget = kFaxMostStringChars;
  const WCHAR* at = list;
  while (budget > 0) {
    const size_t n = BoundedLength(at, budget);
    if (n == 0) break;
    views.emplace_back(at, n);
    if (n == budget) break;  // cut: the rest is not read
    budget -= n + 1;         // the budget counts each string's end too
    at += n + 1;
  }
  return views;
}

const WCHAR* const* StringField(const FaxJobRecord& head, int index) {
  const WCHAR* const* fields[7] = {&head.singleRecipient, &head.comment,     &head.senderLine1,
                                      &head.senderLine2,     &head.senderItemB, &head.senderItemA,
                                      &head.senderLine3};
  return fields[index];
}

}  // namespace

uint32_t FaxJobRecord::PackedSize(const FaxJobRecord& head) {
  size_t size = sizeof(FaxJobRecord);
  if (head.recipientList != nullptr) {
    for (const WStringView& view : RecipientViews(head.recipientList)) size += 2 * view.size() + 2;
    size += 2;
  }
  for (int i = 0; i < 7; ++i) {
    const WCHAR* text = *StringField(head, i);
    if (text != nullptr) size += 2 * BoundedLength(text, kFaxMostStringChars) + 2;
  }
  // At most 72 + 8 x (2 x 4,096 + 4) bytes: always within 32 bits.
  return static_cast<uint32_t>(size);
}

bool FaxJobRecord::Pack(const FaxJobRecord& head, uint8_t* block, uint32_t blockSize) {
  if (block == nullptr || blockSize < sizeof(FaxJobRecord) || FaxJobRecord::PackedSize(head) > blockSize) return false;
  FaxJobRecord packed{};
  packed.coverSheet = head.coverSheet;
  packed.paper = head.paper;
  packed.recipientKind = head.recipientKind;
  packed.senderWanted = head.senderWanted;
  size_t at = sizeof(FaxJobRecord);
  const auto put = [&](WStringView text) {
    if (!text.empty()) std::memcpy(block + at, text.data(), 2 * text.size());
    at += 2 * text.size();
    std::memset(block + at, 0, 2);
    at += 2;
  };
  if (head.recipientList != nullptr) {
    packed.recipientList = reinterpret_cast<const WCHAR*>(block + at);
    for (const WStringView& view : RecipientViews(head.recipientList)) put(view);
    put({});
  }
  const WCHAR** targets[7] = {&packed.singleRecipient, &packed.comment,     &packed.senderLine1,
                                 &packed.senderLine2,     &packed.senderItemB, &packed.senderItemA,
                                 &packed.senderLine3};
  for (int i = 0; i < 7; ++i) {
    const WCHAR* text = *StringField(head, i);
    if (text == nullptr) continue;
    *targets[i] = reinterpret_cast<const WCHAR*>(block + at);
    put(WStringView(text, BoundedLength(text, kFaxMostStringChars)));
  }
  std::memcpy(block, &packed, sizeof(packed));
  return true;
}

std::vector<WString> FaxJobRecord::GetRecipients(const FaxJobRecord& record) {
  std::vector<WString> recipients;
  for (const WStringView& view : RecipientViews(record.recipientList)) recipients.emplace_back(view);
  return recipients;
}

}  // namespace Qvpf
