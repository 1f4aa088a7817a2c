// The multi-string lists of the print-time accounting code.
#include "framework/plugin/multisz.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Qvps::CMultiSzA;
using Qvps::CMultiSzPairA;

// Strings joined with their terminators, and the closing empty string.
std::string List(std::initializer_list<std::string> strings) {
  std::string list;
  for (const auto& s : strings) list += s + '\0';
  return list + '\0';
}

std::string Text(const char* text) { return text != nullptr ? text : "<null>"; }

TEST(MultiSzTest, AssignTakesAListThatFitsAndRefusesOneThatDoesNot) {
  CMultiSzA list;
  // 3,071 bytes of strings and terminators with the closing empty string
  // make the whole buffer.
  const std::string fits = List({std::string(1000, 'a'), std::string(1000, 'b'), std::string(1068, 'c')});
  ASSERT_EQ(fits.size(), 3072u);
  list.Assign(fits.data(), fits.size());
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Length(), 3071u);
  EXPECT_EQ(Text(list.GetAt(2)), std::string(1068, 'c'));

  const std::string tooLong = List({std::string(1000, 'a'), std::string(1000, 'b'), std::string(1069, 'c')});
  list.Assign(tooLong.data(), tooLong.size());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.GetAt(0), nullptr);
  EXPECT_EQ(list.Data()[0], '\0');
}

TEST(MultiSzTest, AssignReadsOnlyWithinTheCallersBytes) {
  const std::string list = List({"UserID=abc", "AccountID="});
  CMultiSzA whole;
  whole.Assign(list.data(), list.size());
  EXPECT_EQ(whole.Count(), 2);
  // Every shorter size cuts the list before its closing empty string.
  for (size_t size = 0; size < list.size(); ++size) {
    CMultiSzA cut;
    cut.Assign(list.data(), size);
    EXPECT_EQ(cut.Count(), 0) << size;
    EXPECT_EQ(cut.Length(), 0u) << size;
  }
  CMultiSzA none;
  none.Assign(nullptr, 10);
  EXPECT_EQ(none.Count(), 0);
  none.Assign("\0\0", 2);
  EXPECT_EQ(none.Count(), 0);
}

TEST(MultiSzTest, CountWithAndWithoutASeparator) {
  const std::string list = List({"a=1", "b=2", "c=3"});
  CMultiSzA plain;
  plain.Assign(list.data(), list.size());
  EXPECT_EQ(plain.Count(), 3);
  CMultiSzPairA pairs('=');
  pairs.Assign(list.data(), list.size());
  EXPECT_EQ(pairs.Count(), 6);
}

TEST(MultiSzTest, AddAppendAndLookUps) {
  CMultiSzA list;
  EXPECT_FALSE(list.Add(nullptr));
  EXPECT_FALSE(list.Add(""));
  EXPECT_TRUE(list.Add("one"));
  EXPECT_TRUE(list.Add("two"));
  const std::string more = List({"three", "four"});
  EXPECT_TRUE(list.Append(more.data()));
  EXPECT_FALSE(list.Append(nullptr));
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(std::string(list.Data(), list.Length() + 1), List({"one", "two", "three", "four"}));
  EXPECT_TRUE(list.Contains("three"));
  EXPECT_FALSE(list.Contains("thre"));
  EXPECT_FALSE(list.Contains("Three"));
  EXPECT_FALSE(list.Contains(nullptr));
  EXPECT_EQ(Text(list.GetAt(0)), "one");
  EXPECT_EQ(Text(list.GetAt(3)), "four");
  EXPECT_EQ(list.GetAt(4), nullptr);
  EXPECT_EQ(list.GetAt(-1), nullptr);
  // The cursor starts at the first string; Next gives those after it.
  EXPECT_EQ(Text(list.Next()), "two");
  EXPECT_EQ(Text(list.Next()), "three");
  EXPECT_EQ(Text(list.Next()), "four");
  EXPECT_EQ(list.Next(), nullptr);

  // A string that does not fit changes nothing.
  CMultiSzA full;
  EXPECT_TRUE(full.Add(std::string(3069, 'x').c_str()));  // 3,070 bytes + the closing empty string
  EXPECT_FALSE(full.Add("y"));
  EXPECT_FALSE(full.Append(List({"y"}).data()));
  EXPECT_EQ(full.Count(), 1);
  EXPECT_EQ(full.Length(), 3070u);
}

TEST(MultiSzTest, KeyValueListWithASeparator) {
  const std::string list = List({"UserID=abc", "AccountID="});
  CMultiSzPairA pairs('=');
  pairs.Assign(list.data(), list.size());
  EXPECT_EQ(Text(pairs.GetValue("UserID")), "abc");
  EXPECT_EQ(Text(pairs.GetValue("AccountID")), "");
  EXPECT_EQ(pairs.GetValue("User"), nullptr);
  EXPECT_EQ(pairs.GetValue(nullptr), nullptr);
  // A value is tried like a key: found, but it has no value of its own.
  const char* at = pairs.FindKey("abc");
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at, pairs.Data() + 7);
  EXPECT_EQ(pairs.GetValue("abc"), nullptr);
  EXPECT_TRUE(pairs.Contains("AccountID"));
  EXPECT_FALSE(pairs.Contains("Account"));
  EXPECT_EQ(Text(pairs.GetAt(0)), "UserID=abc");
  EXPECT_EQ(Text(pairs.GetAt(1)), "AccountID=");
  EXPECT_EQ(pairs.GetAt(2), nullptr);
  EXPECT_EQ(Text(pairs.GetAt(-3)), "UserID=abc");
  EXPECT_EQ(Text(pairs.Next()), "AccountID=");
  EXPECT_EQ(pairs.Next(), nullptr);
  // Strings cannot be added to a key/value list.
  EXPECT_FALSE(pairs.Add("x=1"));
  EXPECT_FALSE(pairs.Append(List({"x=1"}).data()));
  EXPECT_EQ(pairs.Count(), 4);
}

TEST(MultiSzTest, AlternatingKeysAndValues) {
  const std::string list = List({"A", "1", "B", "2"});
  CMultiSzPairA pairs;
  pairs.Assign(list.data(), list.size());
  EXPECT_EQ(pairs.Count(), 4);
  EXPECT_EQ(Text(pairs.GetValue("B")), "2");
  EXPECT_EQ(Text(pairs.GetValue("A")), "1");
  EXPECT_EQ(pairs.GetValue("1"), nullptr);  // found at an odd position
  EXPECT_EQ(Text(pairs.GetAt(1)), "B");
  EXPECT_EQ(pairs.GetAt(2), nullptr);
  // Next steps over a key and its value.
  EXPECT_EQ(Text(pairs.Next()), "B");
  EXPECT_EQ(pairs.Next(), nullptr);

  // A last key without a value.
  const std::string odd = List({"A", "1", "B"});
  CMultiSzPairA lone;
  lone.Assign(odd.data(), odd.size());
  EXPECT_EQ(lone.GetValue("B"), nullptr);
}

TEST(MultiSzTest, FindMultiSzString) {
  const std::string list = List({"alpha", "beta"});
  EXPECT_EQ(Text(Qvps::FindMultiSzString(list.data(), "beta")), "beta");
  EXPECT_EQ(Qvps::FindMultiSzString(list.data(), "bet"), nullptr);
  EXPECT_EQ(Qvps::FindMultiSzString(nullptr, "beta"), nullptr);
  EXPECT_EQ(Qvps::FindMultiSzString(list.data(), nullptr), nullptr);
  EXPECT_EQ(Text(Qvps::FindMultiSzString(list.data(), list.size(), "beta")), "beta");
  // Within a size that cuts "beta" off, it is not found and nothing past
  // the size is read.
  EXPECT_EQ(Qvps::FindMultiSzString(list.data(), 8, "beta"), nullptr);
}

}  // namespace
