// The typed value views: text conversions of every data type, the option
// numbers of pick-one features, byte access and the bounds of the area.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "framework/storage/featureondevmode.h"
#include "framework/util/storedpassword.h"
#include "tests/framework/storage/stores_fixture.h"

namespace {

using Qvpf::FeatureArea;
using Qvpf::FeatureLayoutRecord;

FeatureLayoutRecord Record(uint32_t type, uint32_t count, uint32_t offset = 0) {
  FeatureLayoutRecord record;
  uint32_t code = 0;
  uint32_t size = 0;
  EXPECT_TRUE(Qvpf::LookUpDataType(Qvpf::DataTypeName(type), code, size));
  record.dataType = type;
  record.elementSize = size;
  record.elementCount = count;
  record.offset = offset;
  return record;
}

// Set a text, then read it back.
struct TextCase {
  const char* what;
  uint32_t type;
  uint32_t count;
  const char* set;
  bool setOk;
  const char* read;  // null: the read is not checked
};

const TextCase kTextCases[] = {
    {"CHAR keeps the field's first bytes, the last is the end", Qvpf::kDataChar, 8, "0123456789", true, "0123456"},
    {"CHAR short text", Qvpf::kDataChar, 8, "abc", true, "abc"},
    {"CHAR of one byte holds only the end", Qvpf::kDataChar, 1, "x", true, ""},
    {"SHORT keeps the low two bytes", Qvpf::kDataShort, 1, "70000", true, "4464"},
    {"SHORT negative", Qvpf::kDataShort, 1, "-2", true, "-2"},
    {"LONG negative", Qvpf::kDataLong, 1, "-12", true, "-12"},
    {"LONG with a letter", Qvpf::kDataLong, 1, "12a", false, nullptr},
    {"LONG overflow", Qvpf::kDataLong, 1, "2147483648", false, nullptr},
    {"LONG with two elements is no number", Qvpf::kDataLong, 2, "1", false, nullptr},
    {"FLOAT six decimals", Qvpf::kDataFloat, 1, "1.5", true, "1.500000"},
    {"FLOAT out of range is infinity", Qvpf::kDataFloat, 1, "1e300", true, "inf"},
    {"DOUBLE no number is 0", Qvpf::kDataDouble, 1, "abc", true, "0.000000"},
    {"DOUBLE leading blanks and sign", Qvpf::kDataDouble, 1, "  -2.25x", true, "-2.250000"},
    {"BOOL any other text is true", Qvpf::kDataBool, 1, "yes", true, "True"},
    {"BOOL exactly False", Qvpf::kDataBool, 1, "False", true, "False"},
    {"BOOL false in other letters is true", Qvpf::kDataBool, 1, "false", true, "True"},
    {"BIT cannot be set", Qvpf::kDataBit, 1, "1", false, nullptr},
    {"BYTE number", Qvpf::kDataByte, 1, "255", true, "255"},
    {"BYTE keeps the low byte", Qvpf::kDataByte, 1, "256", true, "0"},
    {"BYTE empty text is 0", Qvpf::kDataByte, 1, "", true, "0"},
    {"BYTE negative refused", Qvpf::kDataByte, 1, "-1", false, nullptr},
    {"BYTE string pads with zeros", Qvpf::kDataByte, 4, "0a0b", true, "0a0b0000"},
    {"BYTE string lone last digit", Qvpf::kDataByte, 4, "0a0b1", true, "0a0b0100"},
    {"BYTE string too long", Qvpf::kDataByte, 4, "0a0b0c0d0e", false, nullptr},
    {"BYTE string bad digit", Qvpf::kDataByte, 4, "zz", false, nullptr},
    {"BYTE string pair starting with a blank", Qvpf::kDataByte, 4, "0a a", false, nullptr},
    {"BYTE string pair starting with a sign", Qvpf::kDataByte, 4, "+f0a", false, nullptr},
    {"BYTE string pair starting with a minus", Qvpf::kDataByte, 4, "0a-1", false, nullptr},
    {"BYTE string leading blank", Qvpf::kDataByte, 4, " a", false, nullptr},
    {"WORD keeps the low bytes", Qvpf::kDataWord, 1, "65537", true, "1"},
    {"DWORD largest", Qvpf::kDataDword, 1, "4294967295", true, "4294967295"},
    {"DWORD overflow", Qvpf::kDataDword, 1, "4294967296", false, nullptr},
    {"STR cut to count - 1 units", Qvpf::kDataStr, 4, "abcdef", true, "abc"},
    {"STR non-ASCII", Qvpf::kDataStr, 8, "\xc3\xa9t\xc3\xa9", true, "\xc3\xa9t\xc3\xa9"},
    {"STR invalid UTF-8 becomes replacement characters", Qvpf::kDataStr, 8, "\xff\xfe", true,
     "\xef\xbf\xbd\xef\xbf\xbd"},
    {"STR empty", Qvpf::kDataStr, 8, "", true, ""},
};

TEST(FeatureValueTest, TextConversions) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(c.what);
    const FeatureLayoutRecord record = Record(c.type, c.count, 3);
    std::vector<BYTE> bytes(3 + record.ByteSize() + 2, 0xEE);
    const FeatureArea area{bytes.data(), static_cast<DWORD>(bytes.size())};
    Qvpf::CFeatureOnDevmode_any feature(record, nullptr);
    EXPECT_EQ(feature.SetValueText(area, c.set), c.setOk);
    if (!c.setOk) {
      // A refused text leaves the area as it was.
      EXPECT_EQ(bytes, std::vector<BYTE>(bytes.size(), 0xEE));
      std::memset(bytes.data() + 3, 0, record.ByteSize());
    }
    const char* text = nullptr;
    if (c.read) {
      ASSERT_TRUE(feature.GetValueText(area, &text));
      EXPECT_STREQ(text, c.read);
    }
    // The bytes around the field are never touched.
    EXPECT_EQ(bytes[0], 0xEE);
    EXPECT_EQ(bytes[2], 0xEE);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xEE);
    EXPECT_EQ(bytes[bytes.size() - 2], 0xEE);
  }
}

// A text marked "Encrypt" stands in its field only in its stored form, so
// that no copy of a devmode holds it in clear; junk in the field reads as
// the empty secret, and a field written in clear by an earlier version reads
// as its text until it is sealed.
TEST(FeatureValueTest, SecretTextsStandInTheirFieldsOnlyEncoded) {
  FeatureLayoutRecord record = Record(Qvpf::kDataStr, 12);
  record.encrypt = 1;
  std::vector<BYTE> bytes(record.ByteSize(), 0);
  const FeatureArea area{bytes.data(), static_cast<DWORD>(bytes.size())};
  Qvpf::CFeatureOnDevmode_any feature(record, nullptr);
  const auto holds = [&bytes](const std::string& needle) {
    return std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end()) != bytes.end();
  };
  const WString wide = WSTR("4711");
  const std::string utf16(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
  const char* text = nullptr;

  ASSERT_TRUE(feature.SetValueText(area, "4711"));
  EXPECT_FALSE(holds("4711"));
  EXPECT_FALSE(holds(utf16));
  EXPECT_TRUE(holds(Qvpf::EncodeStoredPassword("4711")));
  EXPECT_EQ(bytes[0] | bytes[1], 0);  // read as a text, the field is empty
  ASSERT_TRUE(feature.GetValueText(area, &text));
  EXPECT_STREQ(text, "4711");
  // The longest passcode the field holds (11 units), and one more: refused,
  // not cut, and the field keeps what it held.
  ASSERT_TRUE(feature.SetValueText(area, "12345678901"));
  const std::vector<BYTE> kept = bytes;
  EXPECT_FALSE(feature.SetValueText(area, "123456789012"));
  EXPECT_EQ(bytes, kept);
  ASSERT_TRUE(feature.SetValueText(area, ""));
  EXPECT_EQ(bytes, std::vector<BYTE>(bytes.size(), 0));

  // Stored forms that are no secret: not Base64, decoding to nothing, or to
  // more than the field holds.
  for (const std::string& junk : {std::string("!!!not*base64"), std::string("aw=="),
                                  Qvpf::EncodeStoredPassword("1234567890123")}) {
    SCOPED_TRACE(junk);
    std::fill(bytes.begin(), bytes.end(), 0);
    std::memcpy(bytes.data() + 2, junk.data(), std::min(junk.size(), bytes.size() - 3));
    ASSERT_TRUE(feature.GetValueText(area, &text));
    EXPECT_STREQ(text, "");
  }

  // In clear, as an earlier version wrote it: read, then sealed in place.
  std::fill(bytes.begin(), bytes.end(), 0);
  std::memcpy(bytes.data(), utf16.data(), utf16.size());
  ASSERT_TRUE(feature.GetValueText(area, &text));
  EXPECT_STREQ(text, "4711");
  EXPECT_TRUE(feature.SealPlainSecret(area));
  EXPECT_FALSE(holds(utf16));
  ASSERT_TRUE(feature.GetValueText(area, &text));
  EXPECT_STREQ(text, "4711");
  EXPECT_FALSE(feature.SealPlainSecret(area));  // sealed already
}

TEST(FeatureValueTest, ValuesThatCannotBeRead) {
  std::vector<BYTE> bytes(16, 0);
  const FeatureArea area{bytes.data(), 16};
  const char* text = nullptr;
  EXPECT_FALSE(Qvpf::CFeatureOnDevmode_any(Record(Qvpf::kDataBit, 1), nullptr).GetValueText(area, &text));
  EXPECT_FALSE(Qvpf::CFeatureOnDevmode_any(Record(Qvpf::kDataLong, 2), nullptr).GetValueText(area, &text));
  EXPECT_FALSE(Qvpf::CFeatureOnDevmode_any(Record(Qvpf::kDataWord, 2), nullptr).GetValueText(area, &text));
  EXPECT_FALSE(Qvpf::CFeatureOnDevmode_any(Record(Qvpf::kDataLong, 1), nullptr).GetValueText(FeatureArea{}, &text));
}

TEST(FeatureValueTest, ByteStringRefusalKeepsOldBytes) {
  std::vector<BYTE> bytes(4, 0);
  const FeatureArea area{bytes.data(), 4};
  Qvpf::CFeatureOnDevmode_any feature(Record(Qvpf::kDataByte, 4), nullptr);
  ASSERT_TRUE(feature.SetValueText(area, "01020304"));
  EXPECT_FALSE(feature.SetValueText(area, "0a0b0c0d0e"));
  EXPECT_EQ(bytes, (std::vector<BYTE>{1, 2, 3, 4}));
  EXPECT_TRUE(feature.IsByteString());
  EXPECT_FALSE(Qvpf::CFeatureOnDevmode_any(Record(Qvpf::kDataByte, 1), nullptr).IsByteString());
}

// A read remembers its text with the field's bytes: any change of the bytes
// between two reads, by whatever writer, gives the new text.
TEST(FeatureValueTest, ARereadFollowsTheBytesWhoeverWroteThem) {
  struct Case {
    uint32_t type, count;
    std::vector<BYTE> before, after;
    const char *first, *second;
  };
  const Case cases[] = {
      {Qvpf::kDataByte, 3, {1, 2, 3}, {1, 2, 4}, "010203", "010204"},
      {Qvpf::kDataLong, 1, {7, 0, 0, 0}, {7, 0, 0, 1}, "7", "16777223"},
      {Qvpf::kDataStr, 3, {'a', 0, 'b', 0, 0, 0}, {'a', 0, 'c', 0, 0, 0}, "ab", "ac"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    std::vector<BYTE> bytes = c.before;
    Qvpf::CFeatureOnDevmode_any feature(Record(c.type, c.count), nullptr);
    const FeatureArea area{bytes.data(), static_cast<DWORD>(bytes.size())};
    const char* text = nullptr;
    ASSERT_TRUE(feature.GetValueText(area, &text));
    EXPECT_STREQ(text, c.first);
    ASSERT_TRUE(feature.GetValueText(area, &text));
    EXPECT_STREQ(text, c.first);
    bytes = c.after;  // written past the feature, as a devmode from outside is
    ASSERT_TRUE(feature.GetValueText(area, &text));
    EXPECT_STREQ(text, c.second);
    // Another area of the first bytes, then one too short for the field.
    std::vector<BYTE> other = c.before;
    ASSERT_TRUE(feature.GetValueText(FeatureArea{other.data(), static_cast<DWORD>(other.size())}, &text));
    EXPECT_STREQ(text, c.first);
    EXPECT_FALSE(feature.GetValueText(FeatureArea{other.data(), static_cast<DWORD>(other.size() - 1)}, &text));
  }
}

TEST(FeatureValueTest, TextsStayValidAndIndependentOfLocale) {
  std::vector<BYTE> bytes(8, 0);
  const FeatureArea area{bytes.data(), 8};
  Qvpf::CFeatureOnDevmode_any feature(Record(Qvpf::kDataLong, 1), nullptr);
  ASSERT_TRUE(feature.SetValueText(area, "1"));
  const char* first = nullptr;
  ASSERT_TRUE(feature.GetValueText(area, &first));
  ASSERT_TRUE(feature.SetValueText(area, "2"));
  const char* second = nullptr;
  ASSERT_TRUE(feature.GetValueText(area, &second));
  EXPECT_STREQ(first, "1");
  EXPECT_STREQ(second, "2");

  // A process locale with a decimal comma changes nothing.
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr) {
    Qvpf::CFeatureOnDevmode_any real(Record(Qvpf::kDataDouble, 1), nullptr);
    ASSERT_TRUE(real.SetValueText(area, "2.5"));
    const char* text = nullptr;
    ASSERT_TRUE(real.GetValueText(area, &text));
    EXPECT_STREQ(text, "2.500000");
    std::setlocale(LC_NUMERIC, saved.c_str());
  }
}

TEST(FeatureValueTest, TypedAccessConditionsAndBounds) {
  std::vector<BYTE> bytes(6, 0);
  FeatureArea area{bytes.data(), 6};
  // A field that ends past the area is neither read nor written.
  Qvpf::CFeatureOnDevmode_any dword(Record(Qvpf::kDataDword, 1, 4), nullptr);
  EXPECT_FALSE(dword.WriteUnsigned(area, 7));
  EXPECT_FALSE(dword.SetValueText(area, "7"));
  const char* text = nullptr;
  EXPECT_FALSE(dword.GetValueText(area, &text));
  EXPECT_EQ(bytes, std::vector<BYTE>(6, 0));
  Qvpf::CFeatureOnDevmode_any huge(Record(Qvpf::kDataByte, 2, 0xFFFFFFFF), nullptr);
  EXPECT_FALSE(huge.SetValueText(area, "0102"));
  EXPECT_FALSE(dword.WriteBytes(FeatureArea{}, "x", 1));

  Qvpf::CFeatureOnDevmode_any word(Record(Qvpf::kDataWord, 1, 2), nullptr);
  EXPECT_FALSE(word.WriteSigned(area, 1));    // wrong kind
  EXPECT_FALSE(word.WriteReal(area, 1.0));
  EXPECT_TRUE(word.WriteUnsigned(area, 0x12345678));
  EXPECT_EQ(bytes, (std::vector<BYTE>{0, 0, 0x78, 0x56, 0, 0}));
  DWORD value = 0;
  EXPECT_TRUE(word.ReadUnsigned(area, value));
  EXPECT_EQ(value, 0x5678u);
  EXPECT_FALSE(word.WriteBytes(area, "ab", 0));
  BYTE out[3] = {9, 9, 9};
  EXPECT_TRUE(word.ReadBytes(area, out, 3));
  EXPECT_EQ(out[0], 0x78);
  EXPECT_EQ(out[2], 0);  // zero-filled beyond the field

  Qvpf::CFeatureOnDevmode_any character(Record(Qvpf::kDataChar, 1, 0), nullptr);
  ASSERT_TRUE(character.WriteSigned(area, -1));
  LONG signedValue = 0;
  EXPECT_TRUE(character.ReadSigned(area, signedValue));
  EXPECT_EQ(signedValue, -1);
  EXPECT_EQ(word.GetByteSize(), 2u);
  EXPECT_EQ(word.GetOffset(), 2u);
}

TEST(FeatureValueTest, StateAndDefault) {
  Qvpf::CFeatureOnDevmode_any feature(Record(Qvpf::kDataDword, 1), nullptr);
  EXPECT_EQ(feature.GetState(), Qvpf::kValueNotLoaded);
  EXPECT_FALSE(feature.IsLoaded());
  feature.SetState(Qvpf::kValueModified);
  EXPECT_TRUE(feature.IsLoaded());
  feature.Invalidate();
  EXPECT_EQ(feature.GetState(), Qvpf::kValueNotLoaded);
  std::string text;
  EXPECT_FALSE(feature.GetDefaultText(text));  // no description, no default node
  feature.SetDefaultText("7");
  EXPECT_TRUE(feature.GetDefaultText(text));
  EXPECT_EQ(text, "7");
}

class PickOneTest : public storetest::StorageTest {
 protected:
  // Options A, B ("*Value:" 5), C; D ("*Value:" 5 again) and E ("*Value:" -3).
  Qvpf::CDeviceDescription_PlugIn* Options() {
    return Describe(R"(
*Feature: Pick
{
  *Option: A
  *Option: B
  {
    *Value: 5
  }
  *Option: C
  *Option: D
  {
    *Value: 5
  }
  *Option: E
  {
    *Value: -3
  }
}
)");
  }

  FeatureLayoutRecord PickRecord(Qvpf::CDeviceDescription_PlugIn* description, uint32_t type) {
    Qvpf::NodeHandle node;
    EXPECT_EQ(description->FindNode(nullptr, &node, "*Feature:", "Pick"), S_OK);
    FeatureLayoutRecord record = Record(type, 1);
    record.featureNode = node.index;
    record.pickOne = 1;
    Qvpf::NodeHandle option;
    EXPECT_EQ(description->FindNthNode(&node, &option, "*Option:", 0), S_OK);
    record.defaultNode = option.index;
    return record;
  }
};

TEST_F(PickOneTest, OptionNumbers) {
  Qvpf::CDeviceDescription_PlugIn* description = Options();
  std::vector<BYTE> bytes(4, 0);
  const FeatureArea area{bytes.data(), 4};
  Qvpf::CFeatureOnDevmode_pickOne feature(PickRecord(description, Qvpf::kDataLong), description);
  EXPECT_EQ(feature.Name(), "Pick");
  // A 1, B 5, C 6, D takes 5 again (B keeps it) and gives 6 to nobody new,
  // E -3.
  const std::pair<const char*, LONG> stored[] = {{"A", 1}, {"B", 5}, {"C", 6}, {"E", -3}};
  for (const auto& [option, number] : stored) {
    SCOPED_TRACE(option);
    ASSERT_TRUE(feature.SetValueText(area, option));
    LONG value = 0;
    ASSERT_TRUE(feature.ReadSigned(area, value));
    EXPECT_EQ(value, number);
    const char* text = nullptr;
    ASSERT_TRUE(feature.GetValueText(area, &text));
    EXPECT_STREQ(text, option);
  }
  EXPECT_FALSE(feature.SetValueText(area, "D"));
  EXPECT_FALSE(feature.SetValueText(area, "a"));
  ASSERT_TRUE(feature.WriteSigned(area, 2));
  const char* text = nullptr;
  EXPECT_FALSE(feature.GetValueText(area, &text));  // no option has the number 2

  std::string defaultText;
  EXPECT_TRUE(feature.GetDefaultText(defaultText));
  EXPECT_EQ(defaultText, "A");  // the first option, without "*DefaultOption:"
  EXPECT_FALSE(feature.IsEncrypted());
}

TEST_F(PickOneTest, DataTypesThatCannotHoldANumber) {
  Qvpf::CDeviceDescription_PlugIn* description = Options();
  std::vector<BYTE> bytes(16, 0);
  const FeatureArea area{bytes.data(), 16};
  for (uint32_t type : {Qvpf::kDataBit, Qvpf::kDataFloat, Qvpf::kDataDouble, Qvpf::kDataStr}) {
    SCOPED_TRACE(Qvpf::DataTypeName(type));
    Qvpf::CFeatureOnDevmode_pickOne feature(PickRecord(description, type), description);
    EXPECT_FALSE(feature.SetValueText(area, "A"));
    const char* text = nullptr;
    EXPECT_FALSE(feature.GetValueText(area, &text));
  }
  // A BYTE holds the number's low byte: -3 reads back as 253, no option.
  Qvpf::CFeatureOnDevmode_pickOne byte(PickRecord(description, Qvpf::kDataByte), description);
  ASSERT_TRUE(byte.SetValueText(area, "C"));
  EXPECT_EQ(bytes[0], 6);
  ASSERT_TRUE(byte.SetValueText(area, "E"));
  const char* text = nullptr;
  EXPECT_FALSE(byte.GetValueText(area, &text));
}

}  // namespace
