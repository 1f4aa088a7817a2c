#include "framework/description/compileddescription.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "framework/description/poolhash.h"
#include "tests/framework/description/description_test_util.h"

namespace {

using desctest::DescriptionTest;
using desctest::DumpCompiled;
using Qvpf::CompiledDescription;
using Qvpf::CompiledDescriptionHeader;
using Qvpf::DescriptionHash;
using Qvpf::DescriptionNodeRecord;

class CompiledDescriptionTest : public DescriptionTest {};

const char kCompiledFixture[] = "*A: x\n*B: y\n{\n*C: x\n}\n";

// The fixture's compiled bytes, computed by hand: texts "*A:" "*B:" "*C:" "x"
// "y" get indexes 1 to 5; the top-level list is nodes 1-3, the child list of
// "*B:" nodes 4-5.
const BYTE kFixtureBytes[] = {
    // header
    0x00, 0x00, 0x00, 0x00,  // zero
    0x42, 0x4C, 0x57, 0x4B,  // magic KWLB
    0x00, 0x00, 0x00, 0x00,  // hash
    0x01, 0x00, 0x2C, 0x00,  // version 1, header size 44
    0x9C, 0x00, 0x00, 0x00,  // total size 156
    0x06, 0x00, 0x00, 0x00,  // 6 nodes
    0x06, 0x00, 0x00, 0x00,  // 6 strings, reserved
    0x10, 0x00, 0x00, 0x00,  // pool size 16
    0x2C, 0x00, 0x00, 0x00,  // node table at 44
    0x74, 0x00, 0x00, 0x00,  // string offsets at 116
    0x8C, 0x00, 0x00, 0x00,  // pool at 140
    // node 0: child field = node count
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,
    // node 1: *A: x   hash("*A:") = 0x2A4D, hash("x") = 0x0078
    0x01, 0x00, 0x04, 0x00, 0x4D, 0x2A, 0x78, 0x00, 0x00, 0x00, 0x00, 0x00,
    // node 2: *B: y   hash("*B:") = 0x2AD6, hash("y") = 0x0079, child list at 4
    0x02, 0x00, 0x05, 0x00, 0xD6, 0x2A, 0x79, 0x00, 0x04, 0x00, 0x00, 0x00,
    // node 3: terminator
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // node 4: *C: x   hash("*C:") = 0x2B5F
    0x03, 0x00, 0x04, 0x00, 0x5F, 0x2B, 0x78, 0x00, 0x00, 0x00, 0x00, 0x00,
    // node 5: terminator
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // string offsets: entry 0 = string count, then pool offsets
    0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00,
    0x0C, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00,
    // pool
    '*', 'A', ':', 0, '*', 'B', ':', 0, '*', 'C', ':', 0, 'x', 0, 'y', 0};
static_assert(sizeof(kFixtureBytes) == 156);

TEST_F(CompiledDescriptionTest, CompilesTheFixtureByteForByte) {
  auto compiled = CompileText(kCompiledFixture);
  const std::vector<BYTE> bytes = compiled->Serialize();
  EXPECT_EQ(bytes, std::vector<BYTE>(std::begin(kFixtureBytes), std::end(kFixtureBytes)));
  const CompiledDescriptionHeader& h = compiled->Header();
  EXPECT_EQ(h.magic, CompiledDescriptionHeader::kMagicCompiled);
  EXPECT_EQ(h.identityHash, 0u);
  EXPECT_EQ(h.totalSize, 156u);
  EXPECT_EQ(compiled->Node(0).child, 6u);
  EXPECT_STREQ(compiled->Text(compiled->Node(4).keyword), "*C:");
}

TEST_F(CompiledDescriptionTest, SizesOfSmallDescriptions) {
  // One entry: node 0, the entry, a terminator; two strings in byte order.
  auto one = CompileText("*Key: value\n");
  EXPECT_EQ(one->NodeCount(), 3u);
  EXPECT_EQ(one->Node(0).child, 3u);
  EXPECT_EQ(one->StringCount(), 3u);
  EXPECT_STREQ(one->Text(1), "*Key:");
  EXPECT_STREQ(one->Text(2), "value");
  EXPECT_EQ(one->Header().totalSize, 44u + 36u + 12u + 6u + 6u);

  // No entry: node 1 is a terminator.
  auto none = CompileText("// nothing\n");
  EXPECT_EQ(none->NodeCount(), 2u);
  EXPECT_EQ(none->Node(1).keyword, 0u);
  EXPECT_EQ(none->StringCount(), 1u);
  EXPECT_EQ(none->Header().poolSize, 0u);

  // An empty block is a child list made of a lone terminator.
  auto empty = CompileText("*A: 1\n{\n}\n*B: 2\n");
  EXPECT_EQ(DumpCompiled(*empty), "*A:=1{};*B:=2");
  const DWORD child = empty->Node(1).child;
  ASSERT_NE(child, 0u);
  EXPECT_EQ(empty->Node(child).keyword, 0u);

  // The empty text, when present, is string 1 at pool offset 0; a prefix
  // sorts before the longer text.
  auto texts = CompileText("*A:\n*AB: A\n");
  EXPECT_STREQ(texts->Text(1), "");
  EXPECT_EQ(texts->StringOffsets()[1], 0u);
  EXPECT_STREQ(texts->Text(2), "*A:");
  EXPECT_STREQ(texts->Text(3), "*AB:");
  EXPECT_STREQ(texts->Text(4), "A");
}

TEST_F(CompiledDescriptionTest, HashTakesHighBytesAsNegative) {
  EXPECT_EQ(DescriptionHash(""), 0u);
  EXPECT_EQ(DescriptionHash("*A:"), 0x2A4Du);
  // 0xE9 counts as -23: 0 * 137 - 23 = 0xFFE9.
  EXPECT_EQ(DescriptionHash("\xE9"), 0xFFE9u);
  EXPECT_EQ(DescriptionHash("a\xE9"), static_cast<uint16_t>(97 * 137 - 23));
}

// The string pool holds every text once in ascending bytewise order, also
// for many texts that share long beginnings, hold zero bytes or bytes from
// 0x80 on, or are prefixes of one another; and only the texts that reach the
// compiled description (not a value that was replaced).
TEST_F(CompiledDescriptionTest, TextsAreSortedBytewise) {
  std::vector<std::string> values;
  for (int i = 0; i < 700; ++i) {
    const std::string n = std::to_string(i * 7919 % 1000);
    values.push_back("Feature number " + n);
    values.push_back("Feature number " + n + " and more text after it");
    values.push_back(std::string("x\0", 2) + n);
    values.push_back("\xE9" + n);
    values.push_back(n);
  }
  values.push_back("Feature number ");
  values.push_back(std::string("x\0", 2));
  values.push_back("x");
  std::string text = "*Replaced: gone\n";
  for (const std::string& v : values) text += "*Option: \"" + v + "\"\n";
  text += "*Replaced: kept\n";
  auto compiled = CompileText(text);

  std::vector<std::string> expected = values;
  expected.push_back("*Option:");
  expected.push_back("*Replaced:");
  expected.push_back("kept");
  std::sort(expected.begin(), expected.end());
  expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
  ASSERT_EQ(compiled->StringCount(), expected.size() + 1);
  const uint32_t* offsets = compiled->StringOffsets();
  for (DWORD i = 1; i < compiled->StringCount(); ++i) {
    const uint32_t end = i + 1 < compiled->StringCount() ? offsets[i + 1] : compiled->Header().poolSize;
    EXPECT_EQ(std::string(compiled->Pool() + offsets[i], end - offsets[i] - 1), expected[i - 1]) << i;
  }
}

TEST_F(CompiledDescriptionTest, TooManyTextsIsAnError) {
  auto texts = [](int values) {
    std::string text;
    for (int i = 0; i < values; ++i) text += "*Option: v" + std::to_string(i) + "\n";
    return text;
  };
  // "*Option:" and 65533 values are 65534 texts: the most that fit.
  auto full = CompileText(texts(65533));
  EXPECT_EQ(full->StringCount(), 65535u);
  try {
    CompileText(texts(65534));
    FAIL() << "no error";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("more than the 65534"), std::string::npos) << e.what();
  }
}

TEST_F(CompiledDescriptionTest, ReadsBackWhatItWrites) {
  auto compiled = CompileText(kCompiledFixture);
  desctest::WriteBytes(PathOf("fixture.kwlb"), compiled->Serialize());
  auto read = CompiledDescription::ReadCacheFile(PathOf("fixture.kwlb"));
  ASSERT_TRUE(read->IsValid());
  EXPECT_EQ(read->Serialize(), compiled->Serialize());
  EXPECT_EQ(DumpCompiled(*read), "*A:=x;*B:=y{*C:=x}");
}

// The check of the hashes when a block is read back takes a text in steps
// of sixteen bytes: texts of every length around the steps, with bytes from
// 0x80 on, and one near the end of the pool, must read back as valid.
TEST_F(CompiledDescriptionTest, ReadsBackTextsOfEveryLength) {
  std::string text;
  for (int length = 1; length <= 50; ++length) {
    std::string value;
    for (int i = 0; i < length; ++i) value += (i % 3 == 2) ? static_cast<char>(0xC0 + i % 40) : static_cast<char>('a' + (i + length) % 26);
    text += "*K" + std::to_string(length) + ": " + value + "\n";
  }
  auto compiled = CompileText(text);
  ASSERT_TRUE(compiled->IsValid());
  const std::vector<BYTE> bytes = compiled->Serialize();
  auto read = CompiledDescription::FromBytes(bytes.data(), bytes.size());
  ASSERT_TRUE(read->IsValid()) << read->InvalidReason();

  // A string that starts inside another (the format allows it) is hashed
  // from where it starts.
  std::vector<BYTE> shared = bytes;
  CompiledDescriptionHeader h;
  std::memcpy(&h, shared.data(), sizeof(h));
  const DescriptionNodeRecord* nodes = read->Nodes();
  uint16_t value = 0;  // the longest value
  for (uint32_t i = 1; i < h.nodeCount; ++i) {
    if (nodes[i].keyword != 0 && std::strlen(read->Text(nodes[i].value)) > std::strlen(read->Text(value))) value = nodes[i].value;
  }
  uint32_t offset = 0;
  std::memcpy(&offset, shared.data() + h.stringTableOffset + 4 * value, 4);
  const char* old = read->Text(value);
  ASSERT_EQ(std::strlen(old), 50u);
  offset += 1;
  std::memcpy(shared.data() + h.stringTableOffset + 4 * value, &offset, 4);
  const uint16_t hash = DescriptionHash(old + 1);
  for (uint32_t i = 1; i < h.nodeCount; ++i) {
    if (nodes[i].keyword != 0 && nodes[i].value == value) std::memcpy(shared.data() + h.nodeTableOffset + 12 * i + 6, &hash, 2);
  }
  EXPECT_TRUE(CompiledDescription::FromBytes(shared.data(), shared.size())->IsValid());
}

TEST_F(CompiledDescriptionTest, MissingFileGivesTheEmptyRecord) {
  auto read = CompiledDescription::ReadCacheFile(PathOf("none.kwlc"));
  EXPECT_FALSE(read->IsValid());
  EXPECT_EQ(read->Header().identityHash, 0xFFFFFFFFu);
  EXPECT_EQ(read->Header().totalSize, 44u);
  EXPECT_EQ(read->NodeCount(), 0u);
  EXPECT_TRUE(read->Serialize().empty());
}

// Every way a compiled block can be broken: each case changes the valid
// fixture and must be refused before anything is read through it.
TEST_F(CompiledDescriptionTest, RefusesBrokenBlocks) {
  using Bytes = std::vector<BYTE>;
  auto u32 = [](Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); };
  auto u16 = [](Bytes& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); };
  const size_t node = 44;        // node table
  const size_t offsets = 116;    // string-offset table
  auto field = [&](int index, int offset) { return node + 12 * index + offset; };
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
  };
  const Case cases[] = {
      {"one byte short", [](Bytes& b) { b.pop_back(); }},
      {"one byte too many", [](Bytes& b) { b.push_back(0); }},
      {"header size not 44", [&](Bytes& b) { u16(b, 14, 40); }},
      {"node count off by one", [&](Bytes& b) { u32(b, 20, 7); }},
      {"node 0 child not the count", [&](Bytes& b) { u32(b, field(0, 8), 5); }},
      {"node 0 with a keyword", [&](Bytes& b) { u16(b, field(0, 0), 1); }},
      {"string count differs from entry 0", [&](Bytes& b) { u32(b, offsets, 7); }},
      {"offsets that wrap in 32 bits", [&](Bytes& b) {
         // 44 + 12 * 1073741830 is 116 modulo 2^32.
         u32(b, 20, 1073741830);
         u32(b, field(0, 8), 1073741830);
       }},
      {"child index past the table", [&](Bytes& b) { u32(b, field(2, 8), 6); }},
      {"child pointing at the top-level list", [&](Bytes& b) { u32(b, field(2, 8), 1); }},
      {"two parents share a list", [&](Bytes& b) { u32(b, field(1, 8), 4); }},
      {"list looping into itself", [&](Bytes& b) { u32(b, field(4, 8), 4); }},
      {"child pointing into the parent's own list", [&](Bytes& b) { u32(b, field(2, 8), 2); }},
      {"keyword index past the strings", [&](Bytes& b) { u16(b, field(1, 0), 6); }},
      {"value index past the strings", [&](Bytes& b) { u16(b, field(4, 2), 9); }},
      {"entry with value index 0", [&](Bytes& b) { u16(b, field(1, 2), 0); }},
      {"wrong keyword hash", [&](Bytes& b) { u16(b, field(1, 4), 0x1234); }},
      {"wrong value hash", [&](Bytes& b) { u16(b, field(4, 6), 0x1234); }},
      {"string offset past the pool", [&](Bytes& b) { u32(b, offsets + 12, 16); }},
      {"pool not terminated", [](Bytes& b) { b.back() = 'z'; }},
      {"last list not terminated", [&](Bytes& b) {
         u16(b, field(5, 0), 1);
         u16(b, field(5, 2), 4);
         u16(b, field(5, 4), 0x2A4D);
         u16(b, field(5, 6), 0x0078);
       }},
  };
  const Bytes valid(std::begin(kFixtureBytes), std::end(kFixtureBytes));
  ASSERT_TRUE(CompiledDescription::FromBytes(valid.data(), valid.size())->IsValid());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes broken = valid;
    c.change(broken);
    EXPECT_FALSE(CompiledDescription::FromBytes(broken.data(), broken.size())->IsValid());
    desctest::WriteBytes(PathOf("broken.kwlc"), broken);
    auto read = CompiledDescription::ReadCacheFile(PathOf("broken.kwlc"));
    EXPECT_FALSE(read->IsValid());
    EXPECT_FALSE(read->InvalidReason().empty());
  }
  // The lists out of the table's order are found by the walk that records
  // the nodes it reached, with its own reason.
  const Case shapes[] = {
      {"two parents share a list", [&](Bytes& b) { u32(b, field(1, 8), 4); }},
      {"list looping into itself", [&](Bytes& b) { u32(b, field(4, 8), 4); }},
      {"child pointing into the parent's own list", [&](Bytes& b) { u32(b, field(2, 8), 2); }},
  };
  for (const auto& c : shapes) {
    SCOPED_TRACE(c.name);
    Bytes broken = valid;
    c.change(broken);
    EXPECT_EQ(CompiledDescription::FromBytes(broken.data(), broken.size())->InvalidReason(),
              "a node is reached through two lists");
  }
  // A sound table out of that order passes: "*B:"'s list starts at its
  // terminator, after the entry no list reaches.
  Bytes apart = valid;
  u32(apart, field(2, 8), 5);
  EXPECT_TRUE(CompiledDescription::FromBytes(apart.data(), apart.size())->IsValid());
  // The entry it leaves unreached is still tested.
  u16(apart, field(4, 4), 0x1234);
  EXPECT_EQ(CompiledDescription::FromBytes(apart.data(), apart.size())->InvalidReason(),
            "a node's hash is not that of its text");
}


// The one pass over a compiled node table in its two forms (eight records a
// step and the queue of lists): the same answer for a compiled table, true,
// and for every change of one field of one node or a swap of two nodes,
// with lists of every length, so that terminators and children fall in
// every lane of a step and in the rest after the last step.
TEST_F(CompiledDescriptionTest, BothFormsOfTheNodePassAgree) {
  std::string text = "*T: t\n";
  for (int f = 0; f < 30; ++f) {
    text += "*F: f" + std::to_string(f) + "\n{\n";
    for (int o = 0; o < f % 11; ++o) {
      text += "*O: o" + std::to_string(o) + "\n";
      if ((f + o) % 3 == 0) text += "{\n*V: v" + std::to_string(f) + "\n}\n";
    }
    text += "}\n*G: g\n";
  }
  const std::vector<BYTE> bytes = CompileText(text)->Serialize();
  CompiledDescriptionHeader h;
  std::memcpy(&h, bytes.data(), sizeof(h));
  const uint32_t count = h.nodeCount;
  const uint32_t strings = h.stringCount;
  ASSERT_GT(count, 200u);
  std::vector<uint32_t> hashOf(strings + 1, 0x10000);
  ASSERT_TRUE(Qvpf::HashPoolTexts(reinterpret_cast<const uint32_t*>(bytes.data() + h.stringTableOffset), strings,
                                  reinterpret_cast<const char*>(bytes.data() + h.poolOffset), h.poolSize,
                                  hashOf.data()));
  std::vector<DescriptionNodeRecord> sound(count);
  std::memcpy(sound.data(), bytes.data() + h.nodeTableOffset, 12ull * count);
  auto both = [&](const std::vector<DescriptionNodeRecord>& nodes) {
    const bool wide = Qvpf::IsCompiledNodeTableSound(nodes.data(), count, hashOf.data(), strings);
    const bool queued = Qvpf::IsCompiledNodeTableSound(nodes.data(), count, hashOf.data(), strings,
                                                       Qvpf::PoolHashVectors::kSixteenBytes);
    EXPECT_EQ(wide, queued);
    return queued;
  };
  ASSERT_TRUE(both(sound));
  int refused = 0;
  for (uint32_t i = 1; i + 1 < count; ++i) {
    SCOPED_TRACE("node " + std::to_string(i));
    const DescriptionNodeRecord n = sound[i];
    const std::vector<std::function<void(DescriptionNodeRecord&)>> changes = {
        [&](DescriptionNodeRecord& r) { r.child = 0; },
        [&](DescriptionNodeRecord& r) { r.child = 1; },
        [&](DescriptionNodeRecord& r) { r.child = i; },
        [&](DescriptionNodeRecord& r) { r.child = i + 1; },
        [&](DescriptionNodeRecord& r) { r.child = n.child + 1; },
        [&](DescriptionNodeRecord& r) { r.child = n.child - 1; },
        [&](DescriptionNodeRecord& r) { r.child = count - 1; },
        [&](DescriptionNodeRecord& r) { r.child = count; },
        [&](DescriptionNodeRecord& r) { r.child = 0xFFFFFFFF; },
        [&](DescriptionNodeRecord& r) { r.keyword = 0; },
        [&](DescriptionNodeRecord& r) { r.keyword = static_cast<uint16_t>(strings); },
        [&](DescriptionNodeRecord& r) { r.keyword = static_cast<uint16_t>(n.keyword == 1 ? 2 : 1); },
        [&](DescriptionNodeRecord& r) { r.value = 0; },
        [&](DescriptionNodeRecord& r) { r.value = 0xFFFF; },
        [&](DescriptionNodeRecord& r) { r.keywordHash ^= 1; },
        [&](DescriptionNodeRecord& r) { r.valueHash ^= 0x8000; },
    };
    for (const auto& change : changes) {
      std::vector<DescriptionNodeRecord> nodes = sound;
      change(nodes[i]);
      refused += both(nodes) ? 0 : 1;
    }
    std::vector<DescriptionNodeRecord> swapped = sound;
    std::swap(swapped[i], swapped[i + 1]);
    refused += both(swapped) ? 0 : 1;
  }
  EXPECT_GT(refused, static_cast<int>(count) * 10);
}

}  // namespace
