/*
 * Tests a model that presents the public fields of a DEVMODEW as named features with text options.
 * Typically a test fills a structure with a known byte, binds a model to it and works through the
 * helpers Get and Set, which fold result code and answer into something easy to compare. The raw
 * bytes are checked beside the text read back, so a wrong offset shows even when reading and
 * writing agree with each other. Further tests cover shortened structures, form name conversion,
 * the feature and option tables, and favorites kept in the printer's per-user key.
 */
#include "framework/model/devicemodel_public.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/storage/userregistry.h"
#include "platform/testhooks.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/sample_printer.h"

namespace {

using Qvpf::CDeviceModel_public;

// The filler is not zero, and as a signed 16-bit field it reads 0xA5A5 = -23131, far from the
// values stored here, so an untouched field cannot pass for a written one.
constexpr BYTE kFill = 0xA5;

// A DEVMODE whose every byte is kFill except dmSize (220) and dmFields.
DEVMODEW FilledDevmode() {
  DEVMODEW devmode;
  std::memset(&devmode, kFill, sizeof devmode);
  devmode.dmSize = sizeof(DEVMODEW);
  devmode.dmDriverExtra = 0;
  // Two known bits, 0x1 and 0x100, give 0x101, so a write that also sets the bit of its own field
  // shows in the byte comparison.
  devmode.dmFields = DM_ORIENTATION | DM_COPIES;
  return devmode;
}

const BYTE* Bytes(const DEVMODEW& devmode) { return reinterpret_cast<const BYTE*>(&devmode); }

// Folds both outcomes into one string: the option text on success, otherwise the code in angle
// brackets, so E_FAIL becomes "<-2147467259>". Without a devmode argument the model uses the one
// it is bound to. The text is copied and so outlives the model's own storage.
std::string Get(CDeviceModel_public& model, const char* feature, const DEVMODEW* devmode = nullptr,
                DWORD size = 0) {
  const char* option = nullptr;
  const HRESULT hr = model.GetOptionFromDevmode(devmode, size, feature, &option);
  if (hr != S_OK) return "<" + std::to_string(hr) + ">";
  return option == nullptr ? "<null>" : option;
}

HRESULT Set(CDeviceModel_public& model, const char* feature, const char* option, DEVMODEW* devmode = nullptr,
            DWORD size = 0) {
  const PRINT_FEATURE_OPTION pair{feature, option};
  // Starts at a value the call has to replace: success must report 0, so a call that leaves the
  // result alone fails the check.
  DWORD result = 7;
  const HRESULT hr = model.SetOptionInDevmode(devmode, size, &pair, &result);
  if (hr == S_OK) {
    EXPECT_EQ(result, 0u) << feature;
  }
  return hr;
}

struct FieldCase {
  const char* feature;
  DWORD offset;
  DWORD size;
  const char* written;
  std::vector<BYTE> stored;  // the field's bytes after the write
  const char* readBack;
};

// Each field written through the model changes exactly its own bytes (so
// dmFields keeps its bits unless "DMFields" itself is written) and reads
// back as the model presents it.
TEST(PublicDevmodeModelTest, FieldsAtTheirOffsets) {
  // Bytes are little-endian, so 2970 = 0x0B9A is stored as 9A 0B. Numbers are parsed leniently: "
  // +15xyz" gives 15 and "abc" gives 0. Reading is signed in the field's width, so 65535 in two
  // bytes comes back as -1. PaperType covers two bytes at 196 although dmMediaType has four; the
  // upper two must keep the filler.
  const FieldCase cases[] = {
      {"DMFields", 72, 4, "65538", {0x02, 0x00, 0x01, 0x00}, "65538"},
      {"DMFields", 72, 4, "-2147483648", {0x00, 0x00, 0x00, 0x80}, "-2147483648"},
      {"DMFields", 72, 4, "4294967295", {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
      {"dmPaperSize", 78, 2, "9", {0x09, 0x00}, "9"},
      {"PaperLength", 80, 2, "2970", {0x9A, 0x0B}, "2970"},
      {"PaperWidth", 82, 2, "2100", {0x34, 0x08}, "2100"},
      {"InputBin", 88, 2, "  +15xyz", {0x0F, 0x00}, "15"},
      {"AppZoomValue", 84, 2, "-5", {0xFB, 0xFF}, "-5"},
      {"Copies", 86, 2, "65535", {0xFF, 0xFF}, "-1"},
      {"ColorMode", 92, 2, "Mono", {0x01, 0x00}, "Mono"},
      {"TTOption", 98, 2, "Download", {0x02, 0x00}, "Download"},
      {"ICMMethod", 188, 4, "Device", {0x04, 0x00, 0x00, 0x00}, "Device"},
      {"ICMIntent", 192, 4, "ColorIMetric", {0x03, 0x00, 0x00, 0x00}, "ColorIMetric"},
      {"Orientation", 76, 2, "Landscape", {0x02, 0x00}, "Landscape"},
      {"Duplex", 94, 2, "DuplexLongEdge", {0x02, 0x00}, "DuplexLongEdge"},
      {"Collate", 100, 2, "Off", {0x00, 0x00}, "Off"},
      {"PaperType", 196, 2, "5", {0x05, 0x00}, "5"},
      {"PrintQuality", 90, 2, "abc", {0x00, 0x00}, "0"},
      {"YResolution", 96, 2, "1200", {0xB0, 0x04}, "1200"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(std::string(c.feature) + " = " + c.written);
    DEVMODEW devmode = FilledDevmode();
    const DEVMODEW before = devmode;
    CDeviceModel_public model(&devmode);
    ASSERT_EQ(Set(model, c.feature, c.written), S_OK);
    // The whole structure is compared, not just the field: Copies at 86 with size 2 owns bytes 86
    // and 87, and the other 218 must equal the snapshot. A stray byte ends the test at once, while
    // wrong bytes inside the field are reported one by one.
    for (DWORD i = 0; i < sizeof(DEVMODEW); ++i) {
      if (i >= c.offset && i < c.offset + c.size) {
        EXPECT_EQ(Bytes(devmode)[i], c.stored[i - c.offset]) << "byte " << i;
      } else {
        ASSERT_EQ(Bytes(devmode)[i], Bytes(before)[i]) << "byte " << i;
      }
    }
    EXPECT_EQ(Get(model, c.feature), c.readBack);
  }
}

// The fields are changed directly after the model is bound, so these reads show that it answers
// from the live structure and not from a copy taken at binding.
TEST(PublicDevmodeModelTest, ReadsAsStored) {
  DEVMODEW devmode = FilledDevmode();
  CDeviceModel_public model(&devmode);
  devmode.dmMediaType = 0x00010002;
  EXPECT_EQ(Get(model, "PaperType"), "2");
  devmode.dmDuplex = 2;
  EXPECT_EQ(Get(model, "Duplex"), "DuplexLongEdge");
  devmode.dmCopies = -1;
  EXPECT_EQ(Get(model, "Copies"), "-1");
  // Options are compared with all bytes of the field.
  devmode.dmICMMethod = 0x00010002;
  // The same value reads as "2" for PaperType above, which covers the low word alone. This feature
  // spans four bytes, and 0x00010002 as a whole matches no option.
  EXPECT_EQ(Get(model, "ICMMethod"), "<" + std::to_string(E_FAIL) + ">");

  // A value that no option has gives no text, and fails.
  devmode.dmDuplex = 0;
  const char* option = "stale";
  EXPECT_EQ(model.GetOption("Duplex", &option), E_FAIL);
  EXPECT_EQ(option, nullptr);

  // Answers of different features stay valid side by side.
  const char* copies = nullptr;
  const char* scale = nullptr;
  devmode.dmScale = 75;
  ASSERT_EQ(model.GetOption("Copies", &copies), S_OK);
  // Both pointers are fetched before either text is compared; if the two features shared one text
  // buffer, copies would now read "75".
  ASSERT_EQ(model.GetOption("AppZoomValue", &scale), S_OK);
  EXPECT_STREQ(copies, "-1");
  EXPECT_STREQ(scale, "75");
}

// A DEVMODE passed with a call takes precedence over the bound one for that call alone;
// SetPublicDevmode is what changes the binding. With neither there is nothing to work on, and
// reading and writing both return E_INVALIDARG.
TEST(PublicDevmodeModelTest, GivenDevmodeOrBoundDevmode) {
  DEVMODEW bound = FilledDevmode();
  DEVMODEW given = FilledDevmode();
  bound.dmCopies = 2;
  given.dmCopies = 5;
  CDeviceModel_public model(&bound);
  EXPECT_EQ(Get(model, "Copies"), "2");
  EXPECT_EQ(Get(model, "Copies", &given, sizeof given), "5");
  ASSERT_EQ(Set(model, "Copies", "9", &given, sizeof given), S_OK);
  EXPECT_EQ(given.dmCopies, 9);
  EXPECT_EQ(bound.dmCopies, 2);

  model.SetPublicDevmode(&given);
  EXPECT_EQ(Get(model, "Copies"), "9");

  CDeviceModel_public unbound(nullptr);
  EXPECT_EQ(Get(unbound, "Copies"), "<" + std::to_string(E_INVALIDARG) + ">");
  EXPECT_EQ(Set(unbound, "Copies", "1"), E_INVALIDARG);
  // A size of 0 beside a given DEVMODE means that no size was stated; the call still works,
  // limited by dmSize.
  EXPECT_EQ(Get(unbound, "Copies", &given), "9");
}

// An unknown feature and an unknown option end differently: the feature gives E_FAIL, the option
// counts as success without a write. Feature names are case-sensitive too, so "copies" is not
// "Copies".
TEST(PublicDevmodeModelTest, UnknownFeaturesAndOptions) {
  DEVMODEW devmode = FilledDevmode();
  const DEVMODEW before = devmode;
  CDeviceModel_public model(&devmode);
  EXPECT_EQ(Get(model, "copies"), "<" + std::to_string(E_FAIL) + ">");
  EXPECT_EQ(Set(model, "PaperSize", "A4"), E_FAIL);
  // An option that is not in the table changes nothing and succeeds;
  // option names are compared case-sensitively.
  EXPECT_EQ(Set(model, "Collate", "off"), S_OK);
  EXPECT_EQ(Set(model, "Orientation", "Upside"), S_OK);
  EXPECT_EQ(std::memcmp(&devmode, &before, sizeof devmode), 0);
}

TEST(PublicDevmodeModelTest, EnumFeaturesAndOptions) {
  CDeviceModel_public model(nullptr);
  const char** names = nullptr;
  DWORD count = 0;
  ASSERT_EQ(model.EnumFeatures(&names, &count), S_OK);
  const std::vector<std::string> expected = {
      "DMFields",  "dmPaperSize", "PaperLength", "PaperWidth", "dmFormName",  "InputBin",
      "AppZoomValue", "Copies",   "ColorMode",   "TTOption",   "ICMMethod",   "ICMIntent",
      "Orientation", "Duplex",    "Collate",     "PaperType",  "PrintQuality", "YResolution"};
  ASSERT_EQ(count, expected.size());
  for (DWORD i = 0; i < count; ++i) EXPECT_EQ(names[i], expected[i]);

  const char** options = nullptr;
  ASSERT_EQ(model.EnumOptions("TTOption", &options, &count), S_OK);
  ASSERT_EQ(count, 4u);
  EXPECT_EQ(std::vector<std::string>(options, options + count),
            (std::vector<std::string>{"Bitmap", "SubDev", "Download", "DownloadOutline"}));

  // Both outputs are preset to leftovers, so the null and the 0 show that a failed call clears
  // them. Copies takes a number and has no option list to return.
  options = names;
  count = 5;
  EXPECT_EQ(model.EnumOptions("Copies", &options, &count), E_FAIL);
  EXPECT_EQ(options, nullptr);
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(model.EnumOptions("NoSuchFeature", &options, &count), E_FAIL);
  EXPECT_EQ(options, nullptr);
}

// The BOOL decides what happens to more than one pair: with TRUE three pairs are refused and
// nothing is written, with FALSE the first is written and the rest are ignored. A single pair
// passes with TRUE as well.
TEST(PublicDevmodeModelTest, SetOptionsInDevmodeSetsOnlyTheFirstPair) {
  DEVMODEW devmode = FilledDevmode();
  CDeviceModel_public model(&devmode);
  const PRINT_FEATURE_OPTION pairs[] = {{"Copies", "3"}, {"Collate", "Off"}, {"Duplex", "DuplexShortEdge"}};
  DWORD written = 9;
  DWORD result = 9;
  EXPECT_EQ(model.SetOptionsInDevmode(nullptr, 0, TRUE, pairs, 3, &written, &result), E_FAIL);
  EXPECT_EQ(written, 9u);
  EXPECT_NE(devmode.dmCopies, 3);

  ASSERT_EQ(model.SetOptionsInDevmode(nullptr, 0, FALSE, pairs, 3, &written, &result), S_OK);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(devmode.dmCopies, 3);
  // The filler is non-zero, so writing the second pair's "Off" would store 0 and show here; the
  // third pair would likewise leave 3 in dmDuplex.
  EXPECT_NE(devmode.dmCollate, 0);
  EXPECT_NE(devmode.dmDuplex, 3);

  written = 9;
  ASSERT_EQ(model.SetOptionsInDevmode(nullptr, 0, TRUE, pairs + 1, 1, &written, &result), S_OK);
  EXPECT_EQ(written, 1u);
  EXPECT_EQ(devmode.dmCollate, 0);

  written = 9;
  const PRINT_FEATURE_OPTION unknown[] = {{"Nothing", "1"}};
  EXPECT_EQ(model.SetOptionsInDevmode(nullptr, 0, FALSE, unknown, 1, &written, &result), E_FAIL);
  EXPECT_EQ(written, 9u);
  EXPECT_EQ(model.SetOptionsInDevmode(nullptr, 0, FALSE, pairs, 0, &written, &result), E_INVALIDARG);
}

struct ShortCase {
  WORD dmSize;      // the DEVMODE's own size
  DWORD allocated;  // bytes that exist
  DWORD given;      // size handed with the DEVMODE (0: none)
  const char* feature;
  bool allowed;
};

// A field that lies, even in part, past dmSize or past the size handed with
// the DEVMODE is neither read nor written. The buffers are exactly as long
// as the case says, so a read past them shows under the sanitizers.
TEST(PublicDevmodeModelTest, ShortDevmodeIsRefused) {
  // A field is allowed when its end lies within both sizes. ICMMethod covers 188 to 191, so dmSize
  // 188 refuses it and 192 admits it; dmFormName covers 102 to 165 and needs 166. Collate at 100
  // needs 102, so 101 is one byte short. PaperType is content with 198, as it uses two bytes at
  // 196. With 60 bytes even dmSize, at 68, is out of reach.
  const ShortCase cases[] = {
      {188, 188, 0, "ICMMethod", false},     {188, 188, 0, "Collate", true},
      {192, 192, 0, "ICMMethod", true},      {196, 196, 0, "PaperType", false},
      {198, 198, 0, "PaperType", true},      {220, 220, 150, "dmFormName", false},
      {220, 220, 166, "dmFormName", true},   {220, 220, 150, "Copies", true},
      {100, 100, 0, "Collate", false},       {101, 220, 0, "Collate", false},
      {220, 60, 60, "Copies", false},        {220, 70, 70, "Copies", false},
      {88, 220, 0, "Copies", true},          {87, 220, 0, "Copies", false},
      {220, 220, 220, "ICMIntent", true},    {0, 220, 0, "DMFields", false},
  };
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(std::string(c.feature) + " dmSize " + std::to_string(c.dmSize) + " given " +
                 std::to_string(c.given));
    auto buffer = std::make_unique<BYTE[]>(c.allocated);
    std::memset(buffer.get(), 0, c.allocated);
    // dmSize sits at bytes 68 and 69, so a buffer under 70 bytes has no room for it and stays
    // zero.
    if (c.allocated >= 70) std::memcpy(buffer.get() + 68, &c.dmSize, sizeof c.dmSize);
    auto* devmode = reinterpret_cast<DEVMODEW*>(buffer.get());
    CDeviceModel_public model(nullptr);
    const HRESULT expected = c.allowed ? S_OK : E_INVALIDARG;
    const char* value = std::strcmp(c.feature, "ICMMethod") == 0   ? "Driver"
                        : std::strcmp(c.feature, "ICMIntent") == 0 ? "Saturate"
                        : std::strcmp(c.feature, "Collate") == 0   ? "On"
                                                                   : "1";
    const std::vector<BYTE> before(buffer.get(), buffer.get() + c.allocated);
    EXPECT_EQ(Set(model, c.feature, value, devmode, c.given), expected);
    if (!c.allowed) {
      EXPECT_EQ(std::vector<BYTE>(buffer.get(), buffer.get() + c.allocated), before);
    }
    const char* option = nullptr;
    EXPECT_EQ(model.GetOptionFromDevmode(devmode, c.given, c.feature, &option), expected);
    if (c.allowed && option != nullptr) {
      EXPECT_STREQ(option, value);
    }
  }

  // The bound DEVMODE is held to its dmSize just the same.
  auto buffer = std::make_unique<BYTE[]>(84);
  std::memset(buffer.get(), 0, 84);
  const WORD dmSize = 84;
  std::memcpy(buffer.get() + 68, &dmSize, sizeof dmSize);
  CDeviceModel_public model(reinterpret_cast<DEVMODEW*>(buffer.get()));
  // The 84 bytes end right after PaperWidth at 82, which is still readable, while AppZoomValue at
  // 84 and Copies at 86 lie outside.
  EXPECT_EQ(Get(model, "PaperWidth"), "0");
  EXPECT_EQ(Get(model, "Copies"), "<" + std::to_string(E_INVALIDARG) + ">");
  EXPECT_EQ(Set(model, "AppZoomValue", "100"), E_INVALIDARG);
}

// Takes the field's 32 characters and cuts them at the first terminator. There has to be one:
// without it the search yields npos, which is no usable length.
WString FormName(const DEVMODEW& devmode) {
  return WString(devmode.dmFormName, WString(devmode.dmFormName, 32).find(WCH('\0')));
}

class PublicDevmodeFormNameTest : public prntest::PlatformTest {};

TEST_F(PublicDevmodeFormNameTest, FormNameNeverOverflowsItsField) {
  DEVMODEW devmode = FilledDevmode();
  const DEVMODEW before = devmode;
  CDeviceModel_public model(&devmode);
  // The text has 40 characters and the field 32 places, so 31 are kept and the last place goes to
  // the terminator. The field ends at 102 + 64 = 166, where the comparison of the remaining bytes
  // begins.
  ASSERT_EQ(Set(model, "dmFormName", (std::string(31, 'a') + "bcdefghij").c_str()), S_OK);
  EXPECT_EQ(FormName(devmode), WString(31, WCH('a')));
  EXPECT_EQ(devmode.dmFormName[31], WCH('\0'));
  // Nothing past the field is touched.
  EXPECT_EQ(std::memcmp(Bytes(devmode) + 166, Bytes(before) + 166, sizeof(DEVMODEW) - 166), 0);
  EXPECT_EQ(Get(model, "dmFormName"), std::string(31, 'a'));

  ASSERT_EQ(Set(model, "dmFormName", "Letter"), S_OK);
  EXPECT_EQ(FormName(devmode), WSTR("Letter"));
  for (int i = 6; i < 32; ++i) EXPECT_EQ(devmode.dmFormName[i], WCH('\0')) << i;

  ASSERT_EQ(Set(model, "dmFormName", ""), S_OK);
  EXPECT_EQ(Get(model, "dmFormName"), "");

  // A field without a terminator is read up to its end, not beyond.
  for (WCHAR& c : devmode.dmFormName) c = WCH('z');
  // The bytes behind the field are filler, not zero, so a read that went on looking for a
  // terminator would run into them.
  EXPECT_EQ(Get(model, "dmFormName"), std::string(32, 'z'));
}

// Names cross between the option's ANSI bytes and the field's UTF-16 through the current code
// page, so the same bytes can mean another character after a change of page. A conversion that
// fails in either direction gives E_FAIL, and a failed write keeps the previous name.
TEST_F(PublicDevmodeFormNameTest, FormNameGoesThroughTheLocaleConversion) {
  DEVMODEW devmode = FilledDevmode();
  CDeviceModel_public model(&devmode);
  // Code page 1252: 0xE9 is U+00E9.
  ASSERT_EQ(Set(model, "dmFormName", "Caf\xE9"), S_OK);
  EXPECT_EQ(FormName(devmode), WSTR("Caf\u00e9"));
  EXPECT_EQ(Get(model, "dmFormName"), "Caf\xE9");

  // A character the code page cannot hold fails the read.
  devmode.dmFormName[0] = WCH('\u4e00');
  EXPECT_EQ(Get(model, "dmFormName"), "<" + std::to_string(E_FAIL) + ">");

  // Under code page 932 the double-byte text is one character.
  qvplat::test::SetAnsiCodePage(932);
  ASSERT_EQ(Set(model, "dmFormName", "\x88\xEA"), S_OK);
  EXPECT_EQ(FormName(devmode), WSTR("\u4e00"));
  EXPECT_EQ(Get(model, "dmFormName"), "\x88\xEA");
  // A lead byte without its trail byte cannot be converted.
  EXPECT_EQ(Set(model, "dmFormName", "\x88"), E_FAIL);
  EXPECT_EQ(FormName(devmode), WSTR("\u4e00"));
}

// Attribute data comes as a pointer, a type and a size in bytes that counts the terminator:
// "Copies" in UTF-16 takes (6 + 1) * 2 = 14, "A4" in ASCII takes 3. No DEVMODE is needed for it.
TEST(PublicDevmodeModelTest, FeatureAttributes) {
  CDeviceModel_public model(nullptr);
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;

  ASSERT_EQ(model.GetFeatureAttribute("Copies", "DisplayName", &type, &data, &size), S_OK);
  EXPECT_EQ(type, Qvpf::kAttributeUnicode);
  EXPECT_EQ(size, 14u);
  EXPECT_EQ(WString(reinterpret_cast<const WCHAR*>(data)), WSTR("Copies"));
  const BYTE* first = data;
  ASSERT_EQ(model.GetFeatureAttribute("Copies", "DisplayName", &type, &data, &size), S_OK);
  EXPECT_EQ(data, first);

  const struct {
    const char* feature;
    const char* text;
  } defaults[] = {{"DMFields", "0"},     {"dmPaperSize", "A4"}, {"PaperLength", "2970"}, {"PaperWidth", "2100"},
                  {"dmFormName", "A4"},  {"InputBin", "Auto"},  {"AppZoomValue", "100"}, {"Copies", "1"},
                  {"ColorMode", "Color"}, {"TTOption", "SubDev"}, {"ICMMethod", "None"}, {"ICMIntent", "Contrast"},
                  {"Orientation", "Portrait"}, {"Duplex", "None"}, {"Collate", "On"}, {"PaperType", "None"},
                  {"PrintQuality", "600"}, {"YResolution", "600"}};
  for (const auto& d : defaults) {
    ASSERT_EQ(model.GetFeatureAttribute(d.feature, "DefaultOption", &type, &data, &size), S_OK) << d.feature;
    EXPECT_EQ(type, Qvpf::kAttributeAscii);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), d.text);
    EXPECT_EQ(size, std::strlen(d.text) + 1);
  }

  ASSERT_EQ(model.GetFeatureAttribute("Duplex", "OpenGroupType", &type, &data, &size), S_OK);
  EXPECT_EQ(type, Qvpf::kAttributeAscii);
  EXPECT_EQ(size, 2u);
  EXPECT_EQ(data[0], 0);
  EXPECT_EQ(data[1], 0);

  // An unknown attribute of a known feature is E_FAIL, whereas an unknown feature or a null
  // argument is E_INVALIDARG.
  EXPECT_EQ(model.GetFeatureAttribute("Duplex", "DisplayNames", &type, &data, &size), E_FAIL);
  EXPECT_EQ(model.GetFeatureAttribute("Nothing", "DisplayName", &type, &data, &size), E_INVALIDARG);
  EXPECT_EQ(model.GetFeatureAttribute(nullptr, "DisplayName", &type, &data, &size), E_INVALIDARG);
  EXPECT_EQ(model.GetFeatureAttribute("Copies", nullptr, &type, &data, &size), E_INVALIDARG);
  EXPECT_EQ(model.GetFeatureAttribute("Copies", "DisplayName", &type, nullptr, &size), E_INVALIDARG);
}

// The option must come from the feature's table: "Landscape" gives (9 + 1) * 2 = 20 bytes, while
// Copies has no table and so no option "1". An unknown attribute is E_INVALIDARG here, not E_FAIL
// as for features.
TEST(PublicDevmodeModelTest, OptionAttributes) {
  CDeviceModel_public model(nullptr);
  DWORD type = 0;
  const BYTE* data = nullptr;
  DWORD size = 0;
  ASSERT_EQ(model.GetOptionAttribute("Orientation", "Landscape", "DisplayName", &type, &data, &size), S_OK);
  EXPECT_EQ(type, Qvpf::kAttributeUnicode);
  EXPECT_EQ(size, 20u);
  EXPECT_EQ(WString(reinterpret_cast<const WCHAR*>(data)), WSTR("Landscape"));

  EXPECT_EQ(model.GetOptionAttribute("Copies", "1", "DisplayName", &type, &data, &size), E_INVALIDARG);
  EXPECT_EQ(model.GetOptionAttribute("Orientation", "landscape", "DisplayName", &type, &data, &size),
            E_INVALIDARG);
  EXPECT_EQ(model.GetOptionAttribute("Orientation", "Landscape", "DefaultOption", &type, &data, &size),
            E_INVALIDARG);
  EXPECT_EQ(model.GetOptionAttribute("Nothing", "Landscape", "DisplayName", &type, &data, &size), E_INVALIDARG);
  EXPECT_EQ(model.GetOptionAttribute("Orientation", nullptr, "DisplayName", &type, &data, &size), E_INVALIDARG);
}

// Favorites of the public fields in the printer's per-user key.
class PublicDevmodeFavoriteTest : public prntest::SamplePrinterTest {};

TEST_F(PublicDevmodeFavoriteTest, SaveAndLoadRoundTrip) {
  DEVMODEW saved = FilledDevmode();
  saved.dmFields = DM_COPIES | DM_DUPLEX | DM_FORMNAME;
  saved.dmCopies = 3;
  saved.dmDuplex = 3;
  saved.dmCollate = 0;
  saved.dmColor = 1;
  saved.dmOrientation = 2;
  saved.dmTTOption = 4;
  saved.dmICMMethod = 2;
  saved.dmICMIntent = 1;
  saved.dmPaperSize = 256;
  saved.dmPaperLength = 1234;
  saved.dmPaperWidth = 567;
  saved.dmMediaType = 0x00010007;
  std::memset(saved.dmFormName, 0, sizeof saved.dmFormName);
  std::memcpy(saved.dmFormName, WSTR("Caf\u00e9 Size"), 10 * sizeof(WCHAR));
  CDeviceModel_public source(&saved);
  const WString favorite = WSTR("Weekly report");
  source.SaveSettingsToUserRegistry(Printer(), favorite);

  const WString subKey = Qvpf::MakeFavoriteKeyName(favorite);
  WString value;
  // The values are read straight from the key: each is named after its feature and holds the
  // option text, so Duplex is stored as "DuplexShortEdge" and not as 3.
  ASSERT_TRUE(Qvpf::ReadPrinterUserString(Printer(), subKey, WSTR("Copies"), value));
  EXPECT_EQ(value, WSTR("3"));
  ASSERT_TRUE(Qvpf::ReadPrinterUserString(Printer(), subKey, WSTR("dmFormName"), value));
  EXPECT_EQ(value, WSTR("Caf\u00e9 Size"));
  ASSERT_TRUE(Qvpf::ReadPrinterUserString(Printer(), subKey, WSTR("Duplex"), value));
  EXPECT_EQ(value, WSTR("DuplexShortEdge"));

  DEVMODEW loaded = FilledDevmode();
  // Both fields start with values other than the saved 1 and 2, so they can match only if the load
  // wrote them.
  loaded.dmColor = 2;
  loaded.dmOrientation = 1;
  CDeviceModel_public target(&loaded);
  target.LoadSettingsFromUserRegistry(Printer(), favorite);
  const char** names = nullptr;
  DWORD count = 0;
  ASSERT_EQ(source.EnumFeatures(&names, &count), S_OK);
  for (DWORD i = 0; i < count; ++i) {
    // Fields whose filler matches no option were not saved and stay as
    // they were; every other field comes back.
    EXPECT_EQ(Get(target, names[i]), Get(source, names[i])) << names[i];
  }
  EXPECT_EQ(loaded.dmFields, saved.dmFields);
  // Only the low word 7 of the saved 0x00010007 was stored; the upper word is still the target's
  // filler.
  EXPECT_EQ(loaded.dmMediaType, 0xA5A50007u);
}

TEST_F(PublicDevmodeFavoriteTest, UnanswerableFieldsAndMissingArgumentsWriteNothing) {
  DEVMODEW devmode = FilledDevmode();
  devmode.dmDuplex = 0;  // matches no option
  CDeviceModel_public model(&devmode);
  const WString subKey = Qvpf::MakeFavoriteKeyName(WSTR("F"));
  WString value;

  model.SaveSettingsToUserRegistry(nullptr, WSTR("F"));
  model.SaveSettingsToUserRegistry(Printer(), WSTR(""));
  EXPECT_FALSE(Qvpf::ReadPrinterUserString(Printer(), subKey, WSTR("Copies"), value));

  // One field without an answer is skipped and does not end the save: Copies arrives, Duplex does
  // not.
  model.SaveSettingsToUserRegistry(Printer(), WSTR("F"));
  EXPECT_TRUE(Qvpf::ReadPrinterUserString(Printer(), subKey, WSTR("Copies"), value));
  EXPECT_FALSE(Qvpf::ReadPrinterUserString(Printer(), subKey, WSTR("Duplex"), value));

  // Loading into a model without a DEVMODE does nothing and does not fail.
  CDeviceModel_public unbound(nullptr);
  unbound.LoadSettingsFromUserRegistry(Printer(), WSTR("F"));
}

}  // namespace
