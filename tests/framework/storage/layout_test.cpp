// The storage layout: the categories of the sample description, the rules
// of selection, records, sort and offsets, the layout caches in printer data
// with their identity check, and the process-wide attribute cache.
#include <algorithm>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "framework/storage/attributecache.h"
#include "framework/storage/featuredatacache.h"
#include "framework/storage/preservation.h"
#include "framework/storage/preservationstores.h"
#include "platform/wstring.h"
#include "tests/framework/storage/stores_fixture.h"

namespace {

using Qvpf::FeatureLayoutRecord;

class LayoutTest : public storetest::StorageTest {
 protected:
  // The records of one category of a description.
  std::vector<FeatureLayoutRecord> Layout(Qvpf::CDeviceDescription_PlugIn* description, int32_t category,
                                          DWORD* area = nullptr) {
    std::vector<FeatureLayoutRecord> records;
    if (area) *area = 0;  // offsets start from the area size given
    EXPECT_TRUE(Qvpf::ComputeFeatureLayout(description, category, records, area));
    return records;
  }

  static const FeatureLayoutRecord* Find(Qvpf::CDeviceDescription_PlugIn* description,
                                         const std::vector<FeatureLayoutRecord>& records, const std::string& name) {
    for (const auto& record : records) {
      const char* feature = description->GetValueAt(record.featureNode);
      if (feature && name == feature) return &record;
    }
    return nullptr;
  }
};

// Features of every kind the rules tell apart.
constexpr const char* kRulesDescription = R"(
*Feature: Nine
{
  *OEMDataType: OEMDM_MUST
  *DataType: BYTE
  *DMOrder: 9
  *DefaultOption: A
  *Option: A
}
*Feature: Ten
{
  *OEMDataType: OEMDM_MUST
  *DataType: WORD
  *DMOrder: 10
  *Option: A
}
*Feature: Two
{
  *OEMDataType: OEMDM_MUST
  *DMOrder: 2
  *Option: A
}
*Feature: TieFirst
{
  *OEMDataType: OEMDM_MUST
  *DataType: BYTE
  *DMOrder: 5
  *Option: A
}
*Feature: TieSecond
{
  *OEMDataType: OEMDM_MUST
  *DataType: BYTE
  *DMOrder: 5
  *Option: A
}
*Feature: NoOrder
{
  *OEMDataType: OEMDM_MUST
  *DataType: STR(64)
  *InputType: String
  *Security: Encrypt
  *DefaultOption: ""
}
*Feature: Flags
{
  *OEMDataType: OEMDM_MUST
  *DataType: BIT
  *InputType: PickOne
  *Option: A
}
*Feature: Quad
{
  *OEMDataType: OEMDM_MUST
  *DataType: QWORD
  *Option: A
}
*Feature: NoDefault
{
  *OEMDataType: OEMDM_MUST
  *DataType: BYTE
}
*Feature: ZeroCount
{
  *OEMDataType: OEMDM_MUST
  *DataType: STR(0)
  *Option: A
}
*Feature: Mapped
{
  *OEMDataType: OEMDM_MUST
  *DataType: BYTE
  *PPDKeywordMap: Mapped
  *Option: A
}
*Feature: UniMapped
{
  *OEMDataType: OEMDM_MUST
  *DataType: BYTE
  *GPDKeywordMap: UniMapped
  *Option: A
}
*Feature: MappedTemp
{
  *OEMDataType: TEMPORARY
  *DataType: BYTE(16)
  *PPDKeywordMap: MappedTemp
  *Option: A
}
*Feature: Ext
{
  *OEMDataType: EXTERNAL
  *DataType: STR(x)
  *Option: A
}
*Feature: ExtPopUp
{
  *OEMDataType: EXTERNAL
  *Featuretype: POPUP
  *Option: A
}
*Feature: ExtPrinter
{
  *OEMDataType: EXTERNAL_PRINTERDATA
  *Option: A
}
*Feature: ExtComm
{
  *OEMDataType: EXTERNAL_PRINTERDATA
  *FeatureProperty: DEVICE_COMMUNICATION
  *Option: A
}
*Feature: Unstored
{
  *DataType: BYTE
  *Option: A
}
)";

TEST_F(LayoutTest, SampleDescriptionPerCategory) {
  Qvpf::CDeviceDescription_PlugIn* description = Description();
  ASSERT_NE(description, nullptr);

  // The devmode: features without "*DMOrder:" first in description order,
  // then by order text; features the core keeps (PPD keyword map) are out.
  DWORD area = 0;
  const auto devmode = Layout(description, Qvpf::kCategoryDevmode, &area);
  const auto names = Names(description, devmode);
  ASSERT_GE(names.size(), 9u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 9),
            (std::vector<std::string>{"CustomPageWidth", "CustomPageLength", "OutputPaperSize",
                                      "BookletOutputPaperSize", "BookletFitToNewPage", "SelectedFormName",
                                      "SelectedFormType", "JobType", "SecurePrintUserID"}));
  for (const char* mapped : {"PaperSize", "InputBin", "Duplex", "OutputColor", "Resolution"})
    EXPECT_EQ(Find(description, devmode, mapped), nullptr) << mapped;

  const FeatureLayoutRecord* formName = Find(description, devmode, "SelectedFormName");
  ASSERT_NE(formName, nullptr);
  EXPECT_EQ(formName->dataType, Qvpf::kDataStr);
  EXPECT_EQ(formName->elementSize, 2u);
  EXPECT_EQ(formName->elementCount, 64u);
  EXPECT_EQ(formName->ByteSize(), 128u);
  EXPECT_EQ(formName->offset, 13u);  // after LONG, LONG, SHORT, SHORT, BOOL
  const FeatureLayoutRecord* passcode = Find(description, devmode, "SecurePrintPasscode");
  ASSERT_NE(passcode, nullptr);
  EXPECT_EQ(passcode->encrypt, 1);
  EXPECT_EQ(passcode->pickOne, 0);

  // Values follow one another without gaps; the area ends after the last.
  DWORD running = 0;
  for (const auto& record : devmode) {
    EXPECT_EQ(record.offset, running);
    running += record.ByteSize();
  }
  EXPECT_EQ(area, running);

  const auto printerData = Layout(description, Qvpf::kCategoryPrinterData, &area);
  // "Finisher" is the core's "FinisherUnit": the core keeps it.
  EXPECT_EQ(printerData.size(), 56u);
  // AccountingSystem BYTE, FormFolder STR(260), ten mailbox permissions BOOL,
  // the fax unit BOOL, the PostScript memory DWORD, the user-details
  // pop-up's six switches BOOL, AccountIDSelection BYTE, SelectAccountingID
  // BYTE, the two creep sizes of the printer DWORD
  EXPECT_EQ(area, 33u + 1u + 520u + 10u + 1u + 4u + 6u + 1u + 1u + 8u);
  // A feature without "*DataType:" is a DWORD.
  const auto temporary = Layout(description, Qvpf::kCategoryTemporary, &area);
  // The job header's own block of settings follows these.
  const auto temporaryNames = Names(description, temporary);
  ASSERT_GE(temporaryNames.size(), 21u);
  ASSERT_EQ(std::vector<std::string>(temporaryNames.begin(), temporaryNames.begin() + 21),
            (std::vector<std::string>{"PDLKind", "SettingName", "FunctionSettings", "pfsst_FeatureSet",
                                      "FormBrowseFilter", "PJLInfo", "pfsst_DeviceType", "RetrieveDocType",
                                      "RetrieveDocName", "JobID", "VeilStamping", "NumberInSequence",
                                      "ROMVersion", "FaxResolution", "FaxPrintReport", "FaxSendMarker",
                                      "FaxCoverPage", "Sender", "SenderName", "SpecifyJobOwnerName_Admin",
                                      "JobOwnerName_Admin"}));
  // The device configuration's come after the job header's (the paper type
  // travels with the document).
  for (const char* name : {"InstallableOptionList", "PaperColor"})
    EXPECT_NE(std::find(temporaryNames.begin() + 21, temporaryNames.end(), name), temporaryNames.end()) << name;
  EXPECT_EQ(temporary[0].dataType, Qvpf::kDataDword);
  // The job header's features and the form-file filter: twelve DWORDs and
  // STR(64), STR(64), STR(8), STR(64), STR(32) (the e-mail address, STR(128),
  // is the document's).
  const DWORD firstTwentyOne = 4u + 128u + 48u + 16u + 12u * 4u + 128u + 128u + 16u + 128u + 64u;
  EXPECT_EQ(temporary[21].offset, firstTwentyOne);
  // The paper of each tray as the device reports it, then the custom names.
  std::vector<std::string> deviceOptions = {"PaperSize_Tray1", "PaperSize_Tray2"};
  for (int tray = 1; tray <= 8; ++tray) {
    const std::string n = std::to_string(tray);
    if (tray > 2) deviceOptions.push_back("PaperSize_Tray" + n);
    for (const char* prefix : {"PaperDirection_Tray", "PaperType_Tray", "PaperColor_Tray", "PaperWidth_Tray",
                               "PaperLength_Tray"})
      deviceOptions.push_back(prefix + n);
  }
  for (int i = 1; i <= 5; ++i) deviceOptions.push_back("Custom0" + std::to_string(i) + "_CustomName");
  for (int i = 1; i <= 5; ++i) deviceOptions.push_back("Custom_PaperType0" + std::to_string(i) + "_CustomName");
  // The external categories are told apart by "*Featuretype:" and
  // "*FeatureProperty:"; each keeps description order.
  const struct {
    int32_t category;
    std::vector<std::string> names;
    DWORD area;
  } kExternal[] = {
      {Qvpf::kCategoryDocProperty, {"JobOwnerName", "MailNotify"}, 64 + 1},
      {Qvpf::kCategoryPrinterProperty, {"UseLoginName"}, 1},
      {Qvpf::kCategoryPopUp, {"ConfirmAtPrint"}, 1},
      {Qvpf::kCategoryNonDev, {"HeaderFooterText", "HeaderFooterPosition"}, 128 + 1},
      // Per tray STR(64) size, STR(12) direction, STR(64) type and colour,
      // STR(12) width and length; ten STR(32) names.
      {Qvpf::kCategoryDeviceOptions, deviceOptions, 8 * (128 + 24 + 128 + 128 + 24 + 24) + 10 * 64},
      {Qvpf::kCategoryDeviceCommunication,
       {"BidiCommunication", "SNMPCommunityName", "NetworkAddress", "CommunityName", "ADCResult", "GetTrayInfomation"},
       1 + 64 + 512 + 64 + 256 + 1},
  };
  for (const auto& expected : kExternal) {
    const auto records = Layout(description, expected.category, &area);
    EXPECT_EQ(Names(description, records), expected.names) << expected.category;
    EXPECT_EQ(area, expected.area) << expected.category;
  }
}

TEST_F(LayoutTest, SampleDevmodeUnderUnidrvSortsOrderTexts) {
  // Under the Unidrv core the PPD keyword maps do not take features away,
  // and the order texts sort byte-wise: "1", "10", "11", "2", "3".
  Qvpf::SetCoreDriverKind(Qvpf::kCoreUnidrv);
  Qvpf::CDeviceDescription_PlugIn* description = Description();
  const auto names = Names(description, Layout(description, Qvpf::kCategoryDevmode));
  std::vector<std::string> ordered;
  for (const auto& name : names)
    if (name == "PaperSize" || name == "OutputColor" || name == "Resolution" || name == "InputBin" ||
        name == "MediaType")
      ordered.push_back(name);
  EXPECT_EQ(ordered, (std::vector<std::string>{"PaperSize", "OutputColor", "Resolution", "InputBin", "MediaType"}));
}

TEST_F(LayoutTest, SelectionRecordsAndOrder) {
  Qvpf::CDeviceDescription_PlugIn* description = Describe(kRulesDescription);
  DWORD area = 0;
  const auto devmode = Layout(description, Qvpf::kCategoryDevmode, &area);
  // No order first, then "10" < "2" < "5" < "9"; equal texts keep their
  // description order. QWORD, no default, a count of 0 and a PPD keyword
  // map (PostScript core, also before any core was seen) leave a feature
  // out; a GPD keyword map does not matter then.
  EXPECT_EQ(Names(description, devmode), (std::vector<std::string>{"NoOrder", "Flags", "UniMapped", "Ten", "Two",
                                                                    "TieFirst", "TieSecond", "Nine"}));
  const FeatureLayoutRecord* text = Find(description, devmode, "NoOrder");
  EXPECT_EQ(text->ByteSize(), 128u);
  EXPECT_EQ(text->encrypt, 1);
  EXPECT_EQ(text->orderNode, 0u);
  const FeatureLayoutRecord* bits = Find(description, devmode, "Flags");
  EXPECT_EQ(bits->ByteSize(), 0u);
  EXPECT_EQ(bits->pickOne, 1);
  EXPECT_EQ(bits->offset, 128u);
  // Without "*DefaultOption:" the first "*Option:" is the default.
  const FeatureLayoutRecord* ten = Find(description, devmode, "Ten");
  EXPECT_STREQ(description->GetValueAt(ten->defaultNode), "A");
  EXPECT_STREQ(description->GetValueAt(ten->orderNode), "10");
  EXPECT_EQ(Find(description, devmode, "Two")->dataType, Qvpf::kDataDword);
  EXPECT_EQ(area, 128u + 0 + 1 + 2 + 4 + 1 + 1 + 1);

  // The Unidrv core swaps which map leaves a feature out.
  Qvpf::SetCoreDriverKind(Qvpf::kCoreUnidrv);
  const auto unidrv = Names(description, Layout(description, Qvpf::kCategoryDevmode));
  EXPECT_NE(std::find(unidrv.begin(), unidrv.end(), "Mapped"), unidrv.end());
  EXPECT_EQ(std::find(unidrv.begin(), unidrv.end(), "UniMapped"), unidrv.end());
  Qvpf::SetCoreDriverKind(Qvpf::kCorePostScript);

  // TEMPORARY keeps a feature with a keyword map; BYTE(16) is 16 bytes.
  const auto temporary = Layout(description, Qvpf::kCategoryTemporary, &area);
  ASSERT_EQ(Names(description, temporary), std::vector<std::string>{"MappedTemp"});
  EXPECT_EQ(area, 16u);
  // Default feature type and property; a count that is not digits stays 1.
  const auto docProp = Layout(description, Qvpf::kCategoryDocProperty);
  ASSERT_EQ(Names(description, docProp), std::vector<std::string>{"Ext"});
  EXPECT_EQ(docProp[0].ByteSize(), 2u);
  EXPECT_EQ(Names(description, Layout(description, Qvpf::kCategoryPopUp)), std::vector<std::string>{"ExtPopUp"});
  EXPECT_EQ(Names(description, Layout(description, Qvpf::kCategoryDeviceOptions)),
            std::vector<std::string>{"ExtPrinter"});
  EXPECT_EQ(Names(description, Layout(description, Qvpf::kCategoryDeviceCommunication)),
            std::vector<std::string>{"ExtComm"});
  EXPECT_TRUE(Layout(description, Qvpf::kCategoryPrinterProperty).empty());

  std::vector<FeatureLayoutRecord> none;
  EXPECT_FALSE(Qvpf::ComputeFeatureLayout(description, 9, none));
}

TEST_F(LayoutTest, CategoryTable) {
  EXPECT_EQ(Qvpf::FindCategory("EXTERNAL", "POPUP", nullptr), 4);
  EXPECT_EQ(Qvpf::FindCategory("EXTERNAL_PRINTERDATA", nullptr, "DEVICE_COMMUNICATION"), 8);
  EXPECT_EQ(Qvpf::FindCategory("EXTERNAL", nullptr, nullptr), -1);
  EXPECT_EQ(Qvpf::FindCategory("PRINTERDATA", "DOC_PROPERTY", nullptr), -1);
  EXPECT_EQ(Qvpf::FindCategory("PUBDM", nullptr, nullptr), -1);
  EXPECT_EQ(WString(Qvpf::GetLayoutCacheName("OEMDM", nullptr, nullptr)), WSTR("FeatureDataCache_NonDev"));
  EXPECT_EQ(Qvpf::GetLayoutCacheName("PUBDM", nullptr, nullptr), nullptr);
  uint32_t code = 0;
  uint32_t size = 0;
  EXPECT_FALSE(Qvpf::LookUpDataType("dword", code, size));
  EXPECT_TRUE(Qvpf::LookUpDataType("BIT", code, size));
  EXPECT_EQ(size, 0u);
}

TEST_F(LayoutTest, CacheIsWrittenAndReadBack) {
  Qvpf::CDeviceDescription_PlugIn* description = Description();
  HANDLE printer = Printer();
  Qvpf::CPreservation_Devmode first;
  ASSERT_TRUE(Qvpf::InitializeCategoryLayout(first, description, printer, Qvpf::kCategoryDevmode, true));
  EXPECT_FALSE(first.LayoutFromCache());
  DWORD type = 0;
  std::vector<BYTE> stored;
  ASSERT_TRUE(RawValue(printer, WSTR(""), WSTR("FeatureDataCache_Devmode"), &type, &stored));
  EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
  EXPECT_EQ(stored, RecordBytes(first.LayoutRecords()));
  // Each category writes its own cache value.
  Qvpf::CPreservation_UserInfo_DocProp docProp;
  ASSERT_TRUE(Qvpf::InitializeCategoryLayout(docProp, description, printer, Qvpf::kCategoryDocProperty, true));
  EXPECT_EQ(docProp.GetAreaSize(), 65u);
  ASSERT_TRUE(RawValue(printer, WSTR(""), WSTR("FeatureDataCache_UserInfoDocProp"), &type, &stored));
  EXPECT_EQ(stored, RecordBytes(docProp.LayoutRecords()));

  // The cache is not used while "FeatureDataCache_ID" is not the
  // description's identity.
  Qvpf::CPreservation_Devmode beforeId;
  ASSERT_TRUE(Qvpf::InitializeCategoryLayout(beforeId, description, printer, Qvpf::kCategoryDevmode, false));
  EXPECT_FALSE(beforeId.LayoutFromCache());

  Qvpf::CFeatureDataCache cache;
  ASSERT_TRUE(cache.WriteIdentity(printer, description->GetIdentityHash()));
  EXPECT_EQ(cache.ReadStoredIdentity(printer), description->GetIdentityHash());
  Qvpf::CPreservation_Devmode second;
  ASSERT_TRUE(Qvpf::InitializeCategoryLayout(second, description, printer, Qvpf::kCategoryDevmode, false));
  EXPECT_TRUE(second.LayoutFromCache());
  EXPECT_EQ(RecordBytes(second.LayoutRecords()), RecordBytes(first.LayoutRecords()));
  EXPECT_EQ(second.GetAreaSize(), first.GetAreaSize());
  EXPECT_EQ(second.Features().size(), first.Features().size());

  // After the description files change, no cache is used.
  cache.WriteIdentity(printer, description->GetIdentityHash() + 1);
  Qvpf::CPreservation_Devmode stale;
  ASSERT_TRUE(Qvpf::InitializeCategoryLayout(stale, description, printer, Qvpf::kCategoryDevmode, false));
  EXPECT_FALSE(stale.LayoutFromCache());
}

TEST_F(LayoutTest, MissingOrShortIdentityCountsAsZero) {
  HANDLE printer = Printer();
  Qvpf::CDeviceDescription_PlugIn* zero = Describe(kRulesDescription, 0);
  std::vector<FeatureLayoutRecord> records;
  ASSERT_TRUE(Qvpf::ComputeFeatureLayout(zero, Qvpf::kCategoryDevmode, records));
  ASSERT_EQ(PutRaw(printer, WSTR("FeatureDataCache_Devmode"), REG_BINARY, RecordBytes(records)),
            static_cast<DWORD>(ERROR_SUCCESS));

  Qvpf::CFeatureDataCache cache;
  DWORD size = 0;
  // No "FeatureDataCache_ID": identity 0 reads the cache, another does not.
  EXPECT_NE(cache.ReadCachedPrinterData(printer, WSTR("FeatureDataCache_Devmode"), size, 0), nullptr);
  EXPECT_EQ(size, records.size() * 32);
  EXPECT_EQ(cache.ReadCachedPrinterData(printer, WSTR("FeatureDataCache_Devmode"), size, 0x1234), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(cache.ReadCachedPrinterData(printer, nullptr, size, 0), nullptr);

  // A two-byte identity is no identity: it reads as 0, and nothing past its
  // two bytes is looked at.
  ASSERT_EQ(PutRaw(printer, WSTR("FeatureDataCache_ID"), REG_BINARY, {0x34, 0x12}), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(cache.ReadStoredIdentity(printer), 0u);
  EXPECT_EQ(cache.ReadCachedPrinterData(printer, WSTR("FeatureDataCache_Devmode"), size, 0x1234), nullptr);

  Qvpf::CPreservation_Devmode store;
  ASSERT_TRUE(Qvpf::InitializeCategoryLayout(store, zero, printer, Qvpf::kCategoryDevmode, false));
  EXPECT_TRUE(store.LayoutFromCache());
  Qvpf::CPreservation_Devmode other;
  ASSERT_TRUE(Qvpf::InitializeCategoryLayout(other, Describe(kRulesDescription, 0x1234), printer,
                                             Qvpf::kCategoryDevmode, false));
  EXPECT_FALSE(other.LayoutFromCache());
}

TEST_F(LayoutTest, UntrustworthyCacheIsRecomputed) {
  HANDLE printer = Printer();
  Qvpf::CDeviceDescription_PlugIn* description = Describe(kRulesDescription, 0);
  std::vector<FeatureLayoutRecord> good;
  ASSERT_TRUE(Qvpf::ComputeFeatureLayout(description, Qvpf::kCategoryDevmode, good));
  ASSERT_GE(good.size(), 3u);

  struct Case {
    const char* what;
    std::vector<BYTE> (*make)(std::vector<FeatureLayoutRecord> records);
  };
  const Case cases[] = {
      {"shorter than one record",
       [](std::vector<FeatureLayoutRecord> r) {
         std::vector<BYTE> bytes = RecordBytes(r);
         bytes.resize(20);
         return bytes;
       }},
      {"offset past the area",
       [](std::vector<FeatureLayoutRecord> r) {
         r.back().offset = 0x7FFFFFF0;
         return RecordBytes(r);
       }},
      {"overlapping values",
       [](std::vector<FeatureLayoutRecord> r) {
         r[1].offset = 0;
         return RecordBytes(r);
       }},
      {"huge element count",
       [](std::vector<FeatureLayoutRecord> r) {
         r.back().elementCount = 0xFFFFFFFF;
         return RecordBytes(r);
       }},
      {"element size not the type's",
       [](std::vector<FeatureLayoutRecord> r) {
         r[0].elementSize = 1;
         return RecordBytes(r);
       }},
      {"unknown data type",
       [](std::vector<FeatureLayoutRecord> r) {
         r[0].dataType = 11;
         return RecordBytes(r);
       }},
      {"feature node of another entry",
       [](std::vector<FeatureLayoutRecord> r) {
         r[0].featureNode = r[0].defaultNode;
         return RecordBytes(r);
       }},
      {"node outside the description",
       [](std::vector<FeatureLayoutRecord> r) {
         r[0].defaultNode = 0x00FFFFFF;
         return RecordBytes(r);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(PutRaw(printer, WSTR("FeatureDataCache_Devmode"), REG_BINARY, c.make(good)),
              static_cast<DWORD>(ERROR_SUCCESS));
    Qvpf::CPreservation_Devmode store;
    ASSERT_TRUE(Qvpf::InitializeCategoryLayout(store, description, printer, Qvpf::kCategoryDevmode, true));
    EXPECT_FALSE(store.LayoutFromCache());
    EXPECT_EQ(RecordBytes(store.LayoutRecords()), RecordBytes(good));
    // With the write flag the bad cache is replaced by the computed layout.
    DWORD type = 0;
    std::vector<BYTE> stored;
    ASSERT_TRUE(RawValue(printer, WSTR(""), WSTR("FeatureDataCache_Devmode"), &type, &stored));
    EXPECT_EQ(stored, RecordBytes(good));
  }

  // Bytes after the last whole record are ignored.
  std::vector<BYTE> padded = RecordBytes(good);
  padded.insert(padded.end(), {1, 2, 3, 4, 5});
  ASSERT_EQ(PutRaw(printer, WSTR("FeatureDataCache_Devmode"), REG_BINARY, padded), static_cast<DWORD>(ERROR_SUCCESS));
  Qvpf::CPreservation_Devmode store;
  ASSERT_TRUE(Qvpf::InitializeCategoryLayout(store, description, printer, Qvpf::kCategoryDevmode, false));
  EXPECT_TRUE(store.LayoutFromCache());
  EXPECT_EQ(store.LayoutRecords().size(), good.size());
}

TEST_F(LayoutTest, StoreObjectsAndClearLayout) {
  Qvpf::CDeviceDescription_PlugIn* description = Describe(kRulesDescription);
  Qvpf::CPreservation fresh;
  EXPECT_EQ(fresh.GetAreaSize(), Qvpf::CPreservation::kInitialAreaSize);
  EXPECT_FALSE(fresh.ClearLayout());

  // A plain store of the devmode category lays it out like the devmode
  // store: the one routine sorts by the category, not by the class.
  Qvpf::CPreservation plain;
  Qvpf::CPreservation_Devmode devmode;
  ASSERT_TRUE(Qvpf::InitializeCategoryLayout(plain, description, Printer(), 0, false));
  ASSERT_TRUE(Qvpf::InitializeCategoryLayout(devmode, description, Printer(), 0, false));
  EXPECT_EQ(RecordBytes(plain.LayoutRecords()), RecordBytes(devmode.LayoutRecords()));

  EXPECT_TRUE(devmode.FindFeature("Flags")->IsPickOne());
  EXPECT_FALSE(devmode.FindFeature("Nine")->IsPickOne());
  EXPECT_EQ(devmode.FindFeature("Nine")->GetState(), Qvpf::kValueNotLoaded);
  std::vector<BYTE> small(devmode.GetAreaSize() - 1);
  EXPECT_FALSE(devmode.SetAreaBuffer(small.data(), static_cast<DWORD>(small.size())));
  EXPECT_FALSE(devmode.SetAreaBuffer(nullptr, 1000));
  EXPECT_TRUE(devmode.ClearLayout());
  EXPECT_TRUE(devmode.Features().empty());
  EXPECT_FALSE(devmode.ClearLayout());

  for (int32_t category = 0; category < Qvpf::kCategoryCount; ++category)
    EXPECT_NE(Qvpf::CreateCategoryStore(category), nullptr) << category;
  EXPECT_EQ(Qvpf::CreateCategoryStore(9), nullptr);
}

// Counts the look-ups of one keyword.
class CountingDescription : public Qvpf::CDeviceDescription_PlugIn_bin {
 public:
  using CDeviceDescription_PlugIn_bin::CDeviceDescription_PlugIn_bin;
  HRESULT FindNthNode(const Qvpf::NodeHandle* node, Qvpf::NodeHandle* found, const char* keyword,
                      DWORD n) override {
    if (keyword && counted == keyword) ++lookups;
    return CDeviceDescription_PlugIn_bin::FindNthNode(node, found, keyword, n);
  }
  std::string counted;
  int lookups = 0;
};

TEST_F(LayoutTest, AttributeCache) {
  CountingDescription description(CompileText(kRulesDescription));
  Qvpf::NodeHandle ten;
  ASSERT_EQ(description.FindNode(nullptr, &ten, "*Feature:", "Ten"), S_OK);

  // A missing attribute is looked for each time; a present one once.
  description.counted = "*InputType:";
  EXPECT_EQ(Qvpf::GetCachedFeatureAttribute(&description, ten, "*InputType:"), nullptr);
  EXPECT_EQ(Qvpf::GetCachedFeatureAttribute(&description, ten, "*InputType:"), nullptr);
  EXPECT_EQ(description.lookups, 2);
  description.counted = "*DataType:";
  description.lookups = 0;
  EXPECT_STREQ(Qvpf::GetCachedFeatureAttribute(&description, ten, "*DataType:"), "WORD");
  EXPECT_STREQ(Qvpf::GetCachedFeatureAttribute(&description, ten, "*DataType:"), "WORD");
  EXPECT_EQ(description.lookups, 1);
  // A keyword without a map is answered but not kept.
  description.counted = "*DMOrder:";
  description.lookups = 0;
  EXPECT_STREQ(Qvpf::GetCachedFeatureAttribute(&description, ten, "*DMOrder:"), "10");
  EXPECT_STREQ(Qvpf::GetCachedFeatureAttribute(&description, ten, "*DMOrder:"), "10");
  EXPECT_EQ(description.lookups, 2);

  // The two keyword maps to the core have maps of their own.
  Qvpf::NodeHandle mapped;
  ASSERT_EQ(description.FindNode(nullptr, &mapped, "*Feature:", "Mapped"), S_OK);
  EXPECT_STREQ(Qvpf::GetCachedFeatureAttribute(&description, mapped, "*PPDKeywordMap:"), "Mapped");
  EXPECT_EQ(Qvpf::GetCachedFeatureAttribute(&description, mapped, "*GPDKeywordMap:"), nullptr);

  // Another description empties the cache: node indexes are its own.
  Qvpf::CAttributeCache_Singleton* cache = Qvpf::CAttributeCache_Singleton::GetInstance();
  EXPECT_GT(cache->EntryCount(), 0u);
  Qvpf::CDeviceDescription_PlugIn* other = Describe("*Feature: Ten\n{\n  *DataType: LONG\n  *Option: A\n}\n");
  Qvpf::NodeHandle otherTen;
  ASSERT_EQ(other->FindNode(nullptr, &otherTen, "*Feature:", "Ten"), S_OK);
  EXPECT_STREQ(Qvpf::GetCachedFeatureAttribute(other, otherTen, "*DataType:"), "LONG");
  EXPECT_EQ(cache->EntryCount(), 1u);
  EXPECT_EQ(Qvpf::CAttributeCache_Singleton::MapIndex("*Name:"), -1);

  // Entries left by another description at the same address (as when one
  // is freed and the next allocated in its place) are recognised and
  // dropped: the feature name or the node's keyword does not match.
  {
    Qvpf::CCriticalSection2Guard guard(cache->Lock());
    cache->Clear();
    cache->SetDescription(other);
    cache->Put(otherTen.index, "*DataType:", otherTen.index, "Nine");
    cache->Put(otherTen.index, "*Security:", otherTen.index, "Ten");
  }
  EXPECT_STREQ(Qvpf::GetCachedFeatureAttribute(other, otherTen, "*DataType:"), "LONG");
  EXPECT_EQ(Qvpf::GetCachedFeatureAttribute(other, otherTen, "*Security:"), nullptr);
}

}  // namespace
