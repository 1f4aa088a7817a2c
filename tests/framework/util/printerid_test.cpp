/*
 * Covers a printer identity made of the driver name, a colon and a UUID, which is created on the
 * first request and stored as the text value PRNID in the printer's data. Later requests read that
 * value back. Queued UUIDs and forced result codes make the creation step predictable, so the
 * tests can tell whether a UUID was made, kept or dropped.
 */
#include "framework/util/printerid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/printerdata.h"
#include "platform/testhooks.h"
#include "tests/framework/util/printer_fixture.h"

namespace {

using namespace Qvpf;

// The samples differ only in their last byte, so the final two digits of an identity tell which
// queued UUID it used.
UUID Sample(BYTE last) {
  UUID uuid = {0x0123ABCD, 0x4567, 0x89EF, {0xAB, 0xCD, 0xEF, 0x01, 0x23, 0x45, 0x67, last}};
  return uuid;
}

class PrinterIdTest : public prntest::InstalledPrinterTest {};

TEST_F(PrinterIdTest, IsCreatedOnceAsDriverNameColonLowerCaseUuid) {
  HANDLE printer = Open();
  qvplat::test::QueueUuids({Sample(0x89), Sample(0x90)});
  WString id;
  ASSERT_TRUE(GetPrinterId(printer, &id));
  EXPECT_EQ(id, WSTR("Util Driver PS:0123abcd-4567-89ef-abcd-ef0123456789"));
  DWORD type = 0;
  std::vector<BYTE> data;
  ASSERT_TRUE(RawValue(printer, WSTR("PrinterDriverData"), WSTR("PRNID"), &type, &data));
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // The stored size includes the terminator, at two bytes a character.
  EXPECT_EQ(data.size(), (id.size() + 1) * 2);

  // Later calls, also through a handle that cannot write, give the same.
  WString again;
  ASSERT_TRUE(GetPrinterId(Open(PRINTER_ACCESS_USE), &again));
  // A second creation would have taken the other queued UUID and ended in 90.
  EXPECT_EQ(again, id);
  EXPECT_TRUE(GetPrinterId(printer, nullptr));
}

TEST_F(PrinterIdTest, ARandomUuidHasTheRpcStringForm) {
  WString id;
  ASSERT_TRUE(GetPrinterId(Open(), &id));
  const WString prefix = WSTR("Util Driver PS:");
  // 32 hexadecimal digits and four hyphens, in groups of 8, 4, 4, 4 and 12.
  ASSERT_EQ(id.size(), prefix.size() + 36);
  EXPECT_EQ(id.substr(0, prefix.size()), prefix);
  for (size_t i = 0; i < 36; ++i) {
    WCHAR c = id[prefix.size() + i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      EXPECT_EQ(c, WCH('-'));
    } else {
      EXPECT_TRUE((c >= WCH('0') && c <= WCH('9')) || (c >= WCH('a') && c <= WCH('f'))) << i;
    }
  }
}

TEST_F(PrinterIdTest, AValueThatIsNotTextIsReplaced) {
  HANDLE printer = Open();
  // A number under this name fails the text read, so it counts as no identity and is overwritten.
  ASSERT_TRUE(SetPrinterDataDword(printer, WSTR(""), WSTR("PRNID"), 42));
  qvplat::test::QueueUuids({Sample(0x01)});
  WString id;
  ASSERT_TRUE(GetPrinterId(printer, &id));
  EXPECT_EQ(id, WSTR("Util Driver PS:0123abcd-4567-89ef-abcd-ef0123456701"));
  WString stored;
  ASSERT_TRUE(GetPrinterDataString(printer, WSTR(""), WSTR("PRNID"), stored));
  EXPECT_EQ(stored, id);
}

TEST_F(PrinterIdTest, AnExistingTextIsGivenAsItIs) {
  HANDLE printer = Open();
  ASSERT_TRUE(SetPrinterId(printer, WSTR("Other:anything")));
  WString id;
  ASSERT_TRUE(GetPrinterId(printer, &id));
  // Stored text is not checked for the driver's name or the UUID form.
  EXPECT_EQ(id, WSTR("Other:anything"));
}

TEST_F(PrinterIdTest, NothingIsKeptWhenTheIdentityCannotBeStored) {
  HANDLE user = Open(PRINTER_ACCESS_USE);
  qvplat::test::QueueUuids({Sample(0x11), Sample(0x22)});
  WString id = WSTR("untouched");
  EXPECT_FALSE(GetPrinterId(user, &id));
  EXPECT_EQ(id, WSTR("untouched"));
  WString stored;
  EXPECT_FALSE(GetPrinterDataString(user, WSTR(""), WSTR("PRNID"), stored));
  // The next caller that may write creates a new UUID.
  ASSERT_TRUE(GetPrinterId(Open(), &id));
  // The failed call had already used up the UUID ending in 11, so this one gets 22.
  EXPECT_EQ(id, WSTR("Util Driver PS:0123abcd-4567-89ef-abcd-ef0123456722"));
}

TEST_F(PrinterIdTest, AUuidThatIsOnlyLocallyUniqueIsRefused) {
  HANDLE printer = Open();
  // Both codes must stop the call before anything is stored, or a UUID that may not be unique
  // elsewhere would become permanent.
  for (RPC_STATUS status : {RPC_S_UUID_LOCAL_ONLY, RPC_S_UUID_NO_ADDRESS}) {
    qvplat::test::SetUuidCreateResult(status);
    WString id = WSTR("untouched");
    EXPECT_FALSE(GetPrinterId(printer, &id)) << status;
    EXPECT_EQ(id, WSTR("untouched"));
    WString stored;
    EXPECT_FALSE(GetPrinterDataString(printer, WSTR(""), WSTR("PRNID"), stored));
  }
  qvplat::test::SetUuidCreateResult(RPC_S_OK);
  EXPECT_TRUE(GetPrinterId(printer, nullptr));
}

}  // namespace
