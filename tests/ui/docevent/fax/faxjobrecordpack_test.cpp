// The fax helper's cover-sheet record packed into one block, with strings
// from outside measured within their limit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ui/drawing/faxcoversheet.h"

namespace {

using Qvpf::FaxJobRecord;

TEST(FaxJobRecordPack, PacksTheHeadAndTheStringsIntoTheBlock) {
  FaxJobRecord head{};
  head.coverSheet = 1;
  head.paper = 1;
  head.recipientKind = 1;
  head.senderWanted = 1;
  head.recipientList = u"Ann\0Bo\0";
  head.comment = u"Call";
  head.senderLine3 = u"";
  // 72 + list (8 + 6 + 2) + comment 10 + empty line 2.
  const uint32_t size = Qvpf::FaxJobRecord::PackedSize(head);
  EXPECT_EQ(size, 72u + 16u + 10u + 2u);
  std::vector<uint8_t> block(size, 0xCC);
  EXPECT_FALSE(Qvpf::FaxJobRecord::Pack(head, block.data(), size - 1));
  ASSERT_TRUE(Qvpf::FaxJobRecord::Pack(head, block.data(), size));
  FaxJobRecord packed;
  std::memcpy(&packed, block.data(), sizeof packed);
  EXPECT_EQ(packed.coverSheet, 1u);
  EXPECT_EQ(packed.paper, 1);
  EXPECT_EQ(packed.recipientKind, 1);
  EXPECT_EQ(packed.senderWanted, 1);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(packed.recipientList), block.data() + 72);
  EXPECT_EQ(packed.singleRecipient, nullptr);
  EXPECT_EQ(packed.senderLine1, nullptr);
  EXPECT_EQ(std::u16string(packed.comment), u"Call");
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(packed.comment), block.data() + 88);
  EXPECT_EQ(std::u16string(packed.senderLine3), u"");
  EXPECT_EQ(Qvpf::FaxJobRecord::GetRecipients(packed), (std::vector<std::u16string>{u"Ann", u"Bo"}));
  // Absent list: no recipients and nothing counted for it.
  FaxJobRecord bare{};
  EXPECT_EQ(Qvpf::FaxJobRecord::PackedSize(bare), 72u);
  EXPECT_TRUE(Qvpf::FaxJobRecord::GetRecipients(bare).empty());
  EXPECT_FALSE(Qvpf::FaxJobRecord::Pack(bare, nullptr, 72));
}

TEST(FaxJobRecordPack, StringsWithoutAnEndAreCutAtTheLimit) {
  // Neither the comment nor the list ends within the limit: each is taken
  // up to the limit and nothing behind it is read.
  std::vector<char16_t> comment(Qvpf::kFaxMostStringChars + 8, u'x');
  std::vector<char16_t> list(Qvpf::kFaxMostStringChars + 8, u'y');
  list[10] = 0;  // "yyyyyyyyyy", then a second string filling the budget
  FaxJobRecord head{};
  head.coverSheet = 1;
  head.comment = comment.data();
  head.recipientList = list.data();
  const uint32_t size = Qvpf::FaxJobRecord::PackedSize(head);
  const uint32_t listBytes = 2 * 10 + 2 + 2 * (Qvpf::kFaxMostStringChars - 11) + 2 + 2;
  EXPECT_EQ(size, 72u + listBytes + 2 * Qvpf::kFaxMostStringChars + 2);
  std::vector<uint8_t> block(size);
  ASSERT_TRUE(Qvpf::FaxJobRecord::Pack(head, block.data(), size));
  FaxJobRecord packed;
  std::memcpy(&packed, block.data(), sizeof packed);
  EXPECT_EQ(std::u16string(packed.comment).size(), Qvpf::kFaxMostStringChars);
  const std::vector<std::u16string> recipients = Qvpf::FaxJobRecord::GetRecipients(packed);
  ASSERT_EQ(recipients.size(), 2u);
  EXPECT_EQ(recipients[0], std::u16string(10, u'y'));
  EXPECT_EQ(recipients[1].size(), Qvpf::kFaxMostStringChars - 11);
}

}  // namespace
