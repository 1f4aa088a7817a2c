/*
 * Queries one small description through the two layers above it: the description object, which
 * answers with HRESULT codes and caches what it looked up, and the access layer, which turns those
 * answers into bool values and counts. Nodes are passed around as handles, and a null handle
 * pointer mostly stands for the top-level list. Several tests repeat a query or ask the same
 * keyword of another list, because a cached answer must equal the first one and must not leak
 * between lists.
 */
#include "framework/description/devicedescription.h"
#include "platform/wstring.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "framework/description/kwlaccess.h"
#include "tests/framework/description/description_test_util.h"

namespace {

using desctest::DescriptionTest;
using Qvpf::CKWLAccess;
using Qvpf::NodeHandle;

class DeviceDescriptionTest : public DescriptionTest {
 protected:
  // The base set-up comes first because Describe writes its text into the folder made there. The
  // text holds the shapes the tests need: options with and without a block, an empty block, a
  // feature nested in another and repeated values.
  void SetUp() override {
    DescriptionTest::SetUp();
    description_ = Describe(
        "*RegSubKey: QV\\C4510\n"
        "*Feature: Duplex\n{\n"
        "*DefaultOption: None\n"
        "*Option: None\n{\n*Name: Off\n}\n"
        "*Option: DuplexLongEdge\n{\n*Name: Long\n}\n"
        "*Option: DuplexShortEdge\n"
        "*OptionCount: 3\n"
        "*Empty: e\n{\n}\n"
        "}\n"
        "*Feature: Staple\n{\n*Feature: Inner\n}\n"
        "*Group: g\n{\n*X: a\n{\n*Y: 1\n}\n*X: b\n{\n}\n*X: c\n*X: a\n}\n");
  }

  NodeHandle Feature(const char* name) {
    NodeHandle node;
    // EXPECT is used because ASSERT needs a void function. After a failure the caller gets the
    // handle as the failed search left it.
    EXPECT_EQ(description_->FindNode(nullptr, &node, "*Feature:", name), S_OK) << name;
    return node;
  }

  // Made anew for each test, so its caches start out empty.
  std::unique_ptr<Qvpf::CDeviceDescription_PlugIn_bin> description_;
};

TEST_F(DeviceDescriptionTest, ValueArraysAreCachedAndNeverNull) {
  NodeHandle duplex = Feature("Duplex");
  const char** first = nullptr;
  // A count that no list here has, so that an untouched output would show.
  DWORD count = 99;
  ASSERT_EQ(description_->GetValueArray(&duplex, &first, &count, "*Option:", false), S_OK);
  ASSERT_EQ(count, 3u);
  EXPECT_STREQ(first[0], "None");
  EXPECT_STREQ(first[2], "DuplexShortEdge");
  // The array ends with a null pointer that the count leaves out.
  EXPECT_EQ(first[3], nullptr);
  const char** second = nullptr;
  ASSERT_EQ(description_->GetValueArray(&duplex, &second, &count, "*Option:", false), S_OK);
  // The same pointer, not just equal content, shows that the second answer came from the cache.
  EXPECT_EQ(second, first);

  // Prefix matching is cached apart from the exact form.
  const char** prefixed = nullptr;
  ASSERT_EQ(description_->GetValueArray(&duplex, &prefixed, &count, "*Option", true), S_OK);
  EXPECT_EQ(count, 4u);  // "*Option:" three times and "*OptionCount:"
  EXPECT_NE(prefixed, first);

  // A keyword without matches is a success: the array exists and holds just the closing null.
  const char** none = nullptr;
  ASSERT_EQ(description_->GetValueArray(&duplex, &none, &count, "*Missing:", false), S_OK);
  EXPECT_EQ(count, 0u);
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none[0], nullptr);
  EXPECT_EQ(description_->GetValueArray(&duplex, &none, &count, nullptr, false), E_FAIL);

  // Answers are kept per list and per keyword, a miss and a count alone too:
  // the same keyword in another list, asked after them, is that list's own.
  NodeHandle group;
  ASSERT_EQ(description_->FindNode(nullptr, &group, "*Group:", "g"), S_OK);
  // The first round fills the cache and the second reads it. Both must agree, in the same mix of
  // hits and misses.
  for (int round = 0; round < 2; ++round) {
    count = 99;
    // A null array pointer asks for the count alone. The full query right after it must still
    // deliver the values.
    ASSERT_EQ(description_->GetValueArray(&group, nullptr, &count, "*X:", false), S_OK);
    EXPECT_EQ(count, 3u);  // the second "*X: a" joined the first one's block
    const char** xs = nullptr;
    ASSERT_EQ(description_->GetValueArray(&group, &xs, &count, "*X:", false), S_OK);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(xs[3], nullptr);
    // The duplex list has no such keyword, although the group list was just asked for it with
    // success.
    ASSERT_EQ(description_->GetValueArray(&duplex, &xs, &count, "*X:", false), S_OK);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(description_->GetValueArray(&group, &xs, &count, "*Option:", false), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(xs[0], nullptr);
  }
}

TEST_F(DeviceDescriptionTest, EmptyBlocksFindNothing) {
  NodeHandle duplex = Feature("Duplex");
  NodeHandle empty;
  ASSERT_EQ(description_->FindNode(&duplex, &empty, "*Empty:", "e"), S_OK);
  NodeHandle child;
  // An empty block still counts as a child list, so this succeeds although there is no entry to
  // read in it.
  EXPECT_TRUE(description_->GetFirstChild(&empty, &child));
  std::vector<std::string> values;
  // The list after the empty one is not looked into.
  EXPECT_EQ(description_->GetValueStrings(&empty, values, "*Feature:", false), S_OK);
  EXPECT_EQ(description_->GetValueStrings(&empty, values, "*Name:", false), S_OK);
  EXPECT_TRUE(values.empty());
  NodeHandle leaf;
  ASSERT_EQ(description_->FindNthNode(&duplex, &leaf, "*DefaultOption:", 0), S_OK);
  // An entry written without braces has no child list at all, which is told apart from an empty
  // one.
  EXPECT_FALSE(description_->GetFirstChild(&leaf, &child));
  // Index 0 names no node, so this handle fails, while the null pointer below means the top-level
  // list, whose first node has index 1.
  NodeHandle none{nullptr, 0};
  EXPECT_FALSE(description_->GetFirstChild(&none, &child));
  EXPECT_TRUE(description_->GetFirstChild(nullptr, &child));
  EXPECT_EQ(child.index, 1u);
}

TEST_F(DeviceDescriptionTest, FeaturesAreFoundAtTheTopOnly) {
  NodeHandle duplex = Feature("Duplex");
  NodeHandle found;
  // Whatever node is given, "*Feature:" looks at the top-level features.
  EXPECT_EQ(description_->FindNode(&duplex, &found, "*Feature:", "Staple"), S_OK);
  EXPECT_STREQ(description_->GetNodeValue(&found), "Staple");
  // Inner exists only inside Staple, so the search at the top misses it. A missing feature reports
  // E_FAIL, while a missing option further down reports E_INVALIDARG.
  EXPECT_EQ(description_->FindNode(nullptr, &found, "*Feature:", "Inner"), E_FAIL);
  EXPECT_EQ(description_->FindNode(nullptr, &found, "", "x"), E_INVALIDARG);
  EXPECT_EQ(description_->FindNode(nullptr, nullptr, "*Feature:", "x"), E_FAIL);
  EXPECT_EQ(description_->FindNode(&duplex, &found, "*Option:", "Nope"), E_INVALIDARG);
  ASSERT_EQ(description_->FindNode(&duplex, &found, "*Option:", "DuplexLongEdge"), S_OK);
  const char* value = nullptr;
  DWORD size = 0;
  ASSERT_EQ(description_->GetNthValue(&found, &value, &size, "*Name:", 0), S_OK);
  EXPECT_STREQ(value, "Long");
  // The size includes the terminator: four letters and one zero.
  EXPECT_EQ(size, 5u);
}

// FindNode answers through an index of each list it searched: the answers
// must stay those of a walk of the list (values whose hashes collide told
// apart whatever their order, each list on its own).
TEST_F(DeviceDescriptionTest, NodesByValueAreTheFirstOfTheirList) {
  // The rest depends on this collision. If the hash function changes, a new colliding pair is
  // needed, or the test passes without checking anything.
  ASSERT_EQ(Qvpf::DescriptionHash("acf"), Qvpf::DescriptionHash("haA"));
  auto description = Describe(
      "*Macro: haA\n{\n*Body: second\n}\n"
      "*Macro: acf\n{\n*Body: first\n}\n"
      "*Group: g\n{\n*Macro: acf\n{\n*Body: inner\n}\n*Other: acf\n}\n");
  // Gives "-" when the node is not found, its index when it has no body, and otherwise the body's
  // text. The middle case keeps a found node without a body apart from a miss.
  auto bodyOf = [&](const NodeHandle* parent, const char* keyword, const char* value) -> std::string {
    NodeHandle found, body;
    if (description->FindNode(parent, &found, keyword, value) != S_OK) return "-";
    if (description->FindNthNode(&found, &body, "*Body:", 0) != S_OK) return std::to_string(found.index);
    return description->GetNodeValue(&body);
  };
  for (int round = 0; round < 2; ++round) {  // the first search builds the index, the second reads it
    // haA comes first in the list and has the same hash, so an index that compared hashes alone
    // would answer "second" here.
    EXPECT_EQ(bodyOf(nullptr, "*Macro:", "acf"), "first");
    EXPECT_EQ(bodyOf(nullptr, "*Macro:", "haA"), "second");
    EXPECT_EQ(bodyOf(nullptr, "*Macro:", "haB"), "-");
    // The value exists at the top, but under another keyword, so the keyword has to match as well.
    EXPECT_EQ(bodyOf(nullptr, "*Other:", "acf"), "-");
    NodeHandle group;
    ASSERT_EQ(description->FindNode(nullptr, &group, "*Group:", "g"), S_OK);
    EXPECT_EQ(bodyOf(&group, "*Macro:", "acf"), "inner");
    EXPECT_NE(bodyOf(&group, "*Other:", "acf"), "-");
    // haA is in the top-level list only. A search below the group must not fall back to it.
    EXPECT_EQ(bodyOf(&group, "*Macro:", "haA"), "-");
  }
}

TEST_F(DeviceDescriptionTest, NthNodeAndNthValue) {
  NodeHandle duplex = Feature("Duplex");
  NodeHandle found;
  // Positions count from 0 among the entries with this keyword, so 2 is the third option and 3 is
  // past the end.
  ASSERT_EQ(description_->FindNthNode(&duplex, &found, "*Option:", 2), S_OK);
  // The index in a handle is also the position that GetValueAt takes.
  EXPECT_STREQ(description_->GetValueAt(found.index), "DuplexShortEdge");
  EXPECT_EQ(description_->FindNthNode(&duplex, &found, "*Option:", 3), E_INVALIDARG);
  EXPECT_EQ(description_->FindNthNode(&duplex, &found, "", 0), E_INVALIDARG);
  // A missing output handle gives E_FAIL, but a missing value pointer, further down, gives
  // E_INVALIDARG.
  EXPECT_EQ(description_->FindNthNode(&duplex, nullptr, "*Option:", 0), E_FAIL);
  const char* value = nullptr;
  DWORD size = 0;
  EXPECT_EQ(description_->GetNthValue(nullptr, &value, &size, "*RegSubKey:", 0), S_OK);
  EXPECT_STREQ(value, "QV\\C4510");
  EXPECT_EQ(description_->GetNthValue(nullptr, &value, &size, "", 0), E_INVALIDARG);
  EXPECT_EQ(description_->GetNthValue(nullptr, nullptr, &size, "*RegSubKey:", 0), E_INVALIDARG);
  // Handles that name no node are refused instead of read.
  NodeHandle bad{nullptr, 100000};
  EXPECT_EQ(description_->GetNodeValueAndSize(&bad, &value, &size), E_INVALIDARG);
  EXPECT_EQ(description_->GetNodeValue(&bad), nullptr);
  EXPECT_EQ(description_->GetValueAt(0), nullptr);
  std::vector<NodeHandle> nodes;
  // Unlike the single lookups above, collecting nodes below a bad handle succeeds with an empty
  // list.
  EXPECT_EQ(description_->FindNodes(&bad, "*Option:", nodes), S_OK);
  EXPECT_TRUE(nodes.empty());
}

TEST_F(DeviceDescriptionTest, AccessLayer) {
  CKWLAccess access(description_.get());
  std::vector<std::string> values;
  // Finding nothing is still true here. Callers have to look at the list to learn whether there
  // were entries.
  EXPECT_TRUE(access.GetValueStrings(nullptr, "*Missing:", values));
  EXPECT_TRUE(values.empty());
  std::list<std::string> list;
  EXPECT_TRUE(access.GetValueStringList(nullptr, "*Feature:", list));
  // The nested feature Inner is left out, as only the entries of the list itself are collected.
  EXPECT_EQ(list, (std::list<std::string>{"Duplex", "Staple"}));

  // Two entries with the same keyword and value give the first one's
  // handle twice.
  NodeHandle group;
  ASSERT_TRUE(access.FindNode(nullptr, "*Group:", "g", group));
  std::vector<NodeHandle> nodes;
  EXPECT_EQ(access.FindNodes(&group, "*X:", nodes), 3);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(nodes[0].index, nodes[2].index);
  EXPECT_NE(nodes[0].index, nodes[1].index);
  std::list<NodeHandle> byValues;
  EXPECT_EQ(access.FindNodesByValues(&group, "*X:", byValues), 3);

  // The preset text shows that a failed lookup leaves the caller's string as it was, so a default
  // can be put there beforehand.
  std::string value = "unchanged";
  EXPECT_FALSE(access.GetNthValue(nullptr, "*RegSubKey:", 1, value));
  EXPECT_EQ(value, "unchanged");
  EXPECT_TRUE(access.GetNthValue(nullptr, "*RegSubKey:", 0, value));
  EXPECT_EQ(value, "QV\\C4510");
  // Here a null handle does not mean the top level, since the list as a whole has no value.
  EXPECT_FALSE(access.GetNodeValue(nullptr, value));
  EXPECT_TRUE(access.GetNodeValue(&group, value));
  EXPECT_EQ(value, "g");
  NodeHandle nth;
  EXPECT_TRUE(access.FindNthNode(&group, "*X:", 1, nth));
  EXPECT_EQ(nth.index, nodes[1].index);
  EXPECT_TRUE(access.GetFirstValueString(&group, "*X:", value));
  EXPECT_EQ(value, "a");
  EXPECT_FALSE(access.GetFirstValueString(&group, "*Missing:", value));
  EXPECT_EQ(value, "a");

  // A feature name found only below another node gives index 0.
  nodes.clear();
  NodeHandle staple;
  ASSERT_TRUE(access.FindNode(nullptr, "*Feature:", "Staple", staple));
  // The values are read from the block of Staple, but each handle is then looked up by feature
  // name at the top, where Inner is missing. The count is still 1, so callers must check the index
  // before using the handle.
  EXPECT_EQ(access.FindNodes(&staple, "*Feature:", nodes), 1);
  EXPECT_EQ(nodes[0].index, 0u);

  // Without a description every query fails or counts 0, and nothing is dereferenced.
  CKWLAccess unbound;
  EXPECT_FALSE(unbound.GetValueStrings(nullptr, "*Feature:", values));
  EXPECT_FALSE(unbound.GetFirstValueString(nullptr, "*Feature:", value));
  EXPECT_EQ(unbound.FindNodes(nullptr, "*Feature:", nodes), 0);
}

TEST_F(DeviceDescriptionTest, SplitValueList) {
  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  // Blanks and line breaks around items are dropped. With parentheses, the first item is the name
  // before them, or the whole text if there is no name, and the arguments follow. An empty item in
  // the middle is kept, but one at the end is dropped.
  const Case cases[] = {
      {"a, b", {"a", "b"}},
      {"  one ,two  ,\nthree ", {"one", "two", "three"}},
      {"(a,b)", {"(a,b)", "a", "b"}},
      {"LIST(x, y)", {"LIST", "x", "y"}},
      {"a,,b", {"a", "", "b"}},
      {"single", {"single"}},
      {"", {}},
      {"a, ", {"a"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> items;
    EXPECT_TRUE(description_->SplitValueList(c.text, items));
    EXPECT_EQ(items, c.items);
  }
  std::vector<std::string> items;
  // A null text is an error, unlike the empty text above, which succeeds with no items.
  EXPECT_FALSE(description_->SplitValueList(nullptr, items));
}

TEST_F(DeviceDescriptionTest, BaseDirectoryAndHash) {
  EXPECT_EQ(description_->GetBaseDirectory(), WSTR(""));
  description_->SetBaseDirectory(WSTR("C:\\drivers\\model.kwl"));
  EXPECT_EQ(description_->GetBaseDirectory(), WSTR("C:\\drivers\\"));
  description_->SetBaseDirectory(WSTR("nofolder.kwl"));
  // A path without a folder leaves the earlier base directory in place.
  EXPECT_EQ(description_->GetBaseDirectory(), WSTR("C:\\drivers\\"));
  description_->SetIdentityHash(0x1234);
  EXPECT_EQ(description_->GetIdentityHash(), 0x1234u);
}

// An empty text still compiles into a usable description, and its lookups fail with the same codes
// as misses in a filled one.
TEST_F(DeviceDescriptionTest, DescriptionWithoutEntries) {
  auto empty = Describe("");
  std::vector<std::string> values;
  EXPECT_EQ(empty->GetValueStrings(nullptr, values, "*Feature:", false), S_OK);
  EXPECT_TRUE(values.empty());
  NodeHandle found;
  EXPECT_EQ(empty->FindNode(nullptr, &found, "*Feature:", "Duplex"), E_FAIL);
  EXPECT_EQ(empty->FindNthNode(nullptr, &found, "*Any:", 0), E_INVALIDARG);
}

}  // namespace
