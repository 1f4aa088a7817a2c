#include "ui/drawing/faxcoversheet.h"

#include <cstring>

namespace Qvpf {
namespace {

// Characters of `text` before its 0, at most `limit`.
size_t BoundedLength(const char16_t* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n] != 0) ++n;
  return n;
}

// The recipient list's strings as they are taken: each cut to the budget
// that is left, the walk ended by an empty string or a spent budget, so
// that no more than the limit's characters of the list are ever read.
std::vector<std::u16string_view> RecipientViews(const char16_t* list) {
  std::vector<std::u16string_view> views;
  if (list == nullptr) return views;
  size_t budget = kFaxMostStringChars;
  const char16_t* at = list;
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

const char16_t* const* StringField(const FaxJobRecord& head, int index) {
  const char16_t* const* fields[7] = {&head.singleRecipient, &head.comment,     &head.senderLine1,
                                      &head.senderLine2,     &head.senderItemB, &head.senderItemA,
                                      &head.senderLine3};
  return fields[index];
}

}  // namespace

uint32_t FaxJobRecord::PackedSize(const FaxJobRecord& head) {
  size_t size = sizeof(FaxJobRecord);
  if (head.recipientList != nullptr) {
    for (const std::u16string_view& view : RecipientViews(head.recipientList)) size += 2 * view.size() + 2;
    size += 2;
  }
  for (int i = 0; i < 7; ++i) {
    const char16_t* text = *StringField(head, i);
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
  const auto put = [&](std::u16string_view text) {
    if (!text.empty()) std::memcpy(block + at, text.data(), 2 * text.size());
    at += 2 * text.size();
    std::memset(block + at, 0, 2);
    at += 2;
  };
  if (head.recipientList != nullptr) {
    packed.recipientList = reinterpret_cast<const char16_t*>(block + at);
    for (const std::u16string_view& view : RecipientViews(head.recipientList)) put(view);
    put({});
  }
  const char16_t** targets[7] = {&packed.singleRecipient, &packed.comment,     &packed.senderLine1,
                                 &packed.senderLine2,     &packed.senderItemB, &packed.senderItemA,
                                 &packed.senderLine3};
  for (int i = 0; i < 7; ++i) {
    const char16_t* text = *StringField(head, i);
    if (text == nullptr) continue;
    *targets[i] = reinterpret_cast<const char16_t*>(block + at);
    put(std::u16string_view(text, BoundedLength(text, kFaxMostStringChars)));
  }
  std::memcpy(block, &packed, sizeof(packed));
  return true;
}

std::vector<std::u16string> FaxJobRecord::GetRecipients(const FaxJobRecord& record) {
  std::vector<std::u16string> recipients;
  for (const std::u16string_view& view : RecipientViews(record.recipientList)) recipients.emplace_back(view);
  return recipients;
}

}  // namespace Qvpf
