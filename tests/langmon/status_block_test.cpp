// The device identifier's fields and status block, and "PrinterStatus"
// turned into the spooler's port status and the printers' status bits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <atomic>

#include "langmon/lmport.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"
#include "tests/support/platform_fixture.h"

namespace prntest {
namespace {

// The model bit that port_ and the nodes of its own model share. A node with a different bit is
// treated as another printer model.
constexpr std::uint64_t kC4510 = 0x0001000000000000ull;

// A status block as the device sends it: big-endian fields.
struct RawBlock {
  // The full length of a block. The Put helpers do not check their offset, so a 16-bit field must
  // start at 93 or below and a 32-bit one at 91 or below.
  BYTE b[95] = {};
  // Byte 12 is the block's format number. 18 is the one that gets its fields applied; a test that
  // needs another format overwrites it.
  RawBlock() { b[12] = 18; }
  void Put8(int at, BYTE v) { b[at] = v; }
  // Stores the high byte first: Put16(4, 0x0506) leaves 05 at offset 4 and 06 at offset 5.
  void Put16(int at, WORD v) {
    b[at] = static_cast<BYTE>(v >> 8);
    b[at + 1] = static_cast<BYTE>(v);
  }
  // Two 16-bit halves, the upper one first, which keeps all four bytes in big-endian order.
  void Put32(int at, DWORD v) {
    Put16(at, static_cast<WORD>(v >> 16));
    Put16(at + 2, static_cast<WORD>(v));
  }
  // Encodes the first `length` bytes, so a test can also send a block that stops early. Three
  // bytes become four characters: the full 95 bytes give 128 characters ending in one "=", and 15
  // bytes give 20 without padding.
  std::string Base64(size_t length = 95) const {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < length; i += 3) {
      // Packs up to three bytes into 24 bits, with zeros for those past the end. Bytes 01 02 03
      // make 0x010203, which splits into 0, 16, 8 and 3, or "AQID".
      const DWORD n = (DWORD{b[i]} << 16) | (i + 1 < length ? DWORD{b[i + 1]} << 8 : 0) |
                      (i + 2 < length ? b[i + 2] : 0);
      out += abc[(n >> 18) & 63];
      out += abc[(n >> 12) & 63];
      // With one byte left in the last group, both this character and the next are padding; with
      // two left, only the next one is.
      out += i + 1 < length ? abc[(n >> 6) & 63] : '=';
      out += i + 2 < length ? abc[n & 63] : '=';
    }
    return out;
  }
};

// Holds one port known to both sides: the emulated spooler has it as USB009, and port_ is the
// monitor's record of the same name. Tests feed blocks or status words into port_ and read the
// result from its status table, its lmValues or the spooler.
class StatusBlockTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    qvplat::SpoolerPort record;
    record.name = u"USB009";
    // The spooler must know the port, because the port status tests read back what was published
    // under this name.
    ASSERT_TRUE(qvplat::AddSpoolerPort(record));
    port_ = qvlm::CreatePortRecord(u"USB009", u"P");
    ASSERT_NE(port_, nullptr);
    port_->deviceModelMask = kC4510;
  }
  void TearDown() override {
    // The nodes made by AddNode are unlinked and freed here, before the port record goes. Their
    // handles are the made-up value 1, so nothing may try to close them.
    while (port_->printers) {
      qvlm::PrinterNode* node = port_->printers;
      port_->printers = node->next;
      qvlm::HeapFreeIfAny(node);
    }
    qvlm::FreePortRecord(port_);
    PlatformTest::TearDown();
  }

  // A printer node as the manager binding leaves it, without a real
  // printer or manager behind it.
  qvlm::PrinterNode* AddNode(std::uint64_t mask) {
    auto* node = static_cast<qvlm::PrinterNode*>(qvlm::HeapAllocCleared(sizeof(qvlm::PrinterNode)));
    node->modelMask = mask;
    // Any value other than null will do, since no real printer or manager is opened.
    node->printer = reinterpret_cast<HANDLE>(1);
    node->manager = reinterpret_cast<HANDLE>(1);
    node->flags = qvlm::NodePublishSuspended;
    // New nodes go to the head of the list, so the one added last is the port's first node.
    // PortStatusEdgeCases depends on this.
    node->next = port_->printers;
    port_->printers = node;
    return node;
  }

  // Copies the named record out of the port's status table, so the result stays valid when a later
  // block changes the record. A missing row and a row without data both give an empty vector.
  std::vector<BYTE> Value(const char* name) {
    qvlm::StatusRecord* row = qvlm::FindStatusRecord(name, port_->statusTable, port_, false);
    if (!row || !row->data) return {};
    const DWORD size = qvlm::StatusRecordSize(row);
    return std::vector<BYTE>(row->data, row->data + size);
  }
  // Reads one DWORD of a record; "PrinterStatus", for example, has three, with indexes 0 to 2.
  // When the record is missing or too short the result is 0xDEADBEEF, so a check against 0 cannot
  // pass just because nothing was there.
  DWORD Word(const char* name, int index = 0) {
    const std::vector<BYTE> v = Value(name);
    DWORD w = 0xDEADBEEF;
    if (v.size() >= 4u * (index + 1)) std::memcpy(&w, v.data() + 4 * index, 4);
    return w;
  }
  // For blocks that are meant to be good: a failed decode is reported here, and the caller goes on
  // with whatever was filled in.
  qvlm::StatusBlock Decode(const RawBlock& raw) {
    const std::string text = raw.Base64();
    qvlm::StatusBlock block{};
    EXPECT_TRUE(qvlm::DecodeStatusBlock(text.c_str(), text.c_str() + text.size(), &block));
    return block;
  }

  qvlm::PortRecord* port_ = nullptr;
};

// Gives the bytes of each wide field different values, so a swapped byte order or an offset that
// is one off shows up. The second half covers input that is short, cut off or damaged.
TEST_F(StatusBlockTest, DecodingReadsBigEndianFieldsWithinTheDecodedBytes) {
  RawBlock raw;
  raw.Put32(0, 0x01020304);
  raw.Put16(4, 0x0506);
  raw.Put16(6, 0x0708);
  raw.Put32(8, 0x090A0B0C);
  raw.Put8(13, 2);
  raw.Put8(14, 4);
  raw.Put16(15, 0x0102);
  // Arrays are checked at a later element, which tests both their start and their spacing. Toner
  // words are 2 bytes apart from offset 17, so toner[3] is at 17 + 3 * 2 = 23; drums start at 25
  // in the same way.
  raw.Put16(23, 0x7F21);
  raw.Put16(31, 0x7703);
  raw.Put8(33, 3);
  raw.Put16(35, 0x0004);
  // Tray words lie 6 bytes apart from offset 42, so trays[2] is at 42 + 2 * 6 = 54.
  raw.Put16(54, 0xC042);
  raw.Put16(66, 0xA101);
  raw.Put16(68, 0x4003);
  raw.Put32(70, 0x11223344);
  raw.Put16(74, 0x4001);
  raw.Put8(77, 2);
  raw.Put8(78, 16);
  raw.Put8(79, 5);
  const qvlm::StatusBlock b = Decode(raw);
  // The length is the number of decoded bytes, not of characters.
  EXPECT_EQ(b.length, 95u);
  EXPECT_EQ(b.statusCode, 0x01020304u);
  EXPECT_EQ(b.hwMajor, 0x0506);
  EXPECT_EQ(b.hwMinor, 0x0708);
  EXPECT_EQ(b.hwDetail, 0x090A0B0Cu);
  EXPECT_EQ(b.format, 18);
  EXPECT_EQ(b.mode, 2);
  EXPECT_EQ(b.memory, 4);
  EXPECT_EQ(b.cover, 0x0102);
  EXPECT_EQ(b.toner[3], 0x7F21);
  EXPECT_EQ(b.drum[3], 0x7703);
  EXPECT_EQ(b.periodic1, 3);
  EXPECT_EQ(b.periodic2, 4);
  EXPECT_EQ(b.trays[2], 0xC042);
  EXPECT_EQ(b.feed, 0xA101);
  EXPECT_EQ(b.options, 0x4003);
  EXPECT_EQ(b.jam, 0x11223344u);
  EXPECT_EQ(b.jamZone, 0x4001);
  EXPECT_EQ(b.consumables, 2);
  EXPECT_EQ(b.creditUnitKb, 16);
  EXPECT_EQ(b.creditFree, 5);

  // A short block leaves what it did not reach zero; the text ends at ";".
  std::string shortText = raw.Base64(15);
  qvlm::StatusBlock s{};
  ASSERT_TRUE(qvlm::DecodeStatusBlock(shortText.c_str(), shortText.c_str() + shortText.size(), &s));
  EXPECT_EQ(s.length, 15u);
  EXPECT_EQ(s.statusCode, 0x01020304u);
  // Fifteen bytes cover offsets 0 to 14. The cover field starts at 15 and is the first one out of
  // reach.
  EXPECT_EQ(s.cover, 0);
  EXPECT_EQ(s.creditFree, 0);
  // Eight characters are two whole groups, which is 6 bytes. The complete block after the ";" must
  // not be read, so the length stays 6.
  const std::string cut = shortText.substr(0, 8) + ";" + raw.Base64();
  ASSERT_TRUE(qvlm::DecodeStatusBlock(cut.c_str(), cut.c_str() + cut.size(), &s));
  EXPECT_EQ(s.length, 6u);
  // A bad character before a group is skipped; one inside a group is fatal.
  const std::string before = "*" + raw.Base64();
  ASSERT_TRUE(qvlm::DecodeStatusBlock(before.c_str(), before.c_str() + before.size(), &s));
  EXPECT_EQ(s.statusCode, 0x01020304u);
  std::string inside = raw.Base64();
  // Index 1 is the second character of the first group, so the group has already begun when the
  // bad one is met.
  inside[1] = '*';
  EXPECT_FALSE(qvlm::DecodeStatusBlock(inside.c_str(), inside.c_str() + inside.size(), &s));
}

// Checks the two lookups that turn a device code into what is published: first the code to a
// status, then the status to an icon and three words. Code 143, for example, gives status 21,
// whose row has icon 1 and 0x4000 in word 2.
TEST_F(StatusBlockTest, StatusMapAndStatusTable) {
  struct MapCase {
    // Many entries are the two ends of a range, such as 76 and 89, which both give 9. The codes
    // next to them, 75 with 4 and 90 with 41, fix where the range starts and stops. Above 256 come
    // 0 for 257 and 0xFFFF for 258.
    DWORD code, status;
  } map[] = {{0, 7},     {64, 7},    {65, 12},   {66, 7},    {67, 7},    {68, 13},   {69, 22},   {70, 7},
             {74, 7},    {75, 4},    {76, 9},    {89, 9},    {90, 41},   {98, 41},   {99, 19},   {117, 19},
             {118, 14},  {133, 14},  {134, 13},  {142, 13},  {143, 21},  {147, 21},  {148, 23},  {149, 24},
             {150, 25},  {151, 26},  {152, 22},  {153, 27},  {154, 22},  {155, 14},  {162, 14},  {163, 16},
             {166, 16},  {167, 10},  {170, 10},  {171, 39},  {172, 29},  {173, 28},  {174, 39},  {175, 46},
             {176, 46},  {177, 38},  {178, 58},  {179, 33},  {180, 34},  {181, 35},  {186, 35},  {187, 36},
             {189, 36},  {190, 34},  {191, 36},  {198, 36},  {199, 7},   {200, 7},   {201, 54},  {204, 54},
             {205, 58},  {207, 58},  {208, 41},  {209, 41},  {210, 44},  {211, 44},  {212, 4},   {213, 46},
             {217, 46},  {218, 44},  {219, 56},  {220, 56},  {221, 49},  {224, 49},  {225, 58},  {228, 58},
             {229, 27},  {230, 52},  {231, 50},  {236, 50},  {237, 52},  {238, 58},  {243, 58},  {244, 41},
             {245, 44},  {246, 58},  {256, 58},  {257, 0},   {258, 0xFFFF}};
  for (const MapCase& c : map) EXPECT_EQ(qvlm::MapDeviceStatus(c.code), c.status) << c.code;

  struct RowCase {
    // w0 to w2 are the words that end up in "PrinterStatus", and icon is the value that ends up in
    // "IconState".
    DWORD status, icon, w0, w1, w2;
  } rows[] = {
      {7, 1, 0, 0x80, 0},          {9, 1, 0, 0, 0x8000000},     {10, 1, 0, 0, 0x8000},      {11, 1, 0, 0, 0x8000},
      {12, 1, 0x200, 0, 0},        {13, 1, 0, 0, 0x2000},       {14, 1, 0x8000, 0, 0},      {15, 1, 0, 0x80000000, 0},
      {16, 1, 0x4000, 0, 0},       {17, 1, 0, 0x4, 0},          {18, 1, 0, 0x8, 0},         {19, 1, 0, 0, 0x10000},
      {20, 1, 0, 0, 0x10000},      {21, 1, 0, 0, 0x4000},       {50, 2, 0, 0, 0x3},         {53, 2, 0, 0x800000, 0x1},
      {30, 2, 0, 0x1000000, 0},    {22, 1, 0, 0, 0x4000},       {23, 1, 0, 0, 0x4000},      {24, 1, 0, 0, 0x4000},
      {25, 1, 0, 0, 0x4000},       {26, 1, 0, 0, 0x4000},       {28, 1, 0, 0, 0x4000000},   {29, 1, 0, 0, 0x40000},
      {60, 2, 0x100, 0, 0x1},      {31, 1, 0x20, 0, 0},         {33, 1, 0, 0, 0x200000},    {34, 1, 0x1000, 0, 0},
      {35, 1, 0x2000, 0, 0},       {36, 1, 0x40, 0, 0},         {27, 1, 0, 0x200000, 0},    {38, 1, 0, 0, 0x1000000},
      {39, 1, 0, 0, 0x40000000},   {40, 1, 0, 0, 0x800000},     {41, 1, 0, 0, 0x1000},      {43, 2, 0, 0, 0x201},
      {44, 0, 0, 0, 0x11},         {45, 0, 0, 0, 0x11},         {46, 0, 0, 0, 0x9},         {48, 2, 0, 0, 0x801},
      {49, 2, 0, 0, 0x3},          {51, 2, 0, 0, 0x20001},      {52, 2, 0, 0, 0x20001},     {54, 2, 0, 0x20000, 0x1},
      {55, 0, 0, 0, 0x1},          {56, 0, 0, 0, 0x41},         {4, 0, 0, 0, 0x1},          {58, 0, 0, 0, 0x1},
      {61, 1, 0, 0, 0x20000000},   {62, 0, 0, 0, 0x80},         {65535, 2, 0x80000, 0x200, 0},
  };
  for (const RowCase& c : rows) {
    const qvlm::StatusRow* row = qvlm::FindStatusRow(c.status);
    // Fatal, because the checks below read through the pointer.
    ASSERT_NE(row, nullptr) << c.status;
    EXPECT_EQ(row->icon, c.icon) << c.status;
    EXPECT_EQ(row->word[0], c.w0) << c.status;
    EXPECT_EQ(row->word[1], c.w1) << c.status;
    EXPECT_EQ(row->word[2], c.w2) << c.status;
  }
  // Status 0, which code 257 maps to, has no row, so callers must expect null.
  EXPECT_EQ(qvlm::FindStatusRow(0), nullptr);
}

// Sends one well-filled block through decoding and ApplyStatusBlock, then checks both places it
// fills: the status table's records and the port's lmValues.
TEST_F(StatusBlockTest, AppliedBlockFillsTheRecords) {
  RawBlock raw;
  raw.Put32(0, 143);  // status 21, which sets the ready flag
  raw.Put16(4, 2);
  raw.Put16(6, 3);
  raw.Put32(8, 77);
  raw.Put8(14, 8);        // 256 MB
  raw.Put16(15, 0x010F);  // every cover closed
  raw.Put16(17, 0x7720);  // toner 1: level 119, option 8005
  raw.Put16(19, 0x7F40);  // toner 2: level 127, option 8010
  raw.Put16(21, 0x3200);
  raw.Put16(23, 0x6401);
  raw.Put16(25, 0x7F00);
  raw.Put16(27, 0x5000);
  raw.Put16(29, 0x4000);
  raw.Put16(31, 0x3000);
  // The parts of a tray word are combined by bits: paper code lowest, media code from bit 7. Media
  // 3 becomes 0x180, so this word is 0x4000 + 0x1000 + 0x180 + 2 = 0x5182.
  raw.Put16(42, 0x4000 | 0x1000 | (3 << 7) | 2);  // multipurpose: level 1, media 3, A4
  // The same layout as the word before: media 21 shifted by 7 is 0xA80, so the word is 0xAA86.
  raw.Put16(48, 0x8000 | 0x2000 | (21 << 7) | 6);  // tray 1: type 1, level 2, media 21, Letter
  raw.Put16(54, 0);                                 // tray 2 not installed
  // The feeding tray's number starts at bit 13; "CurrentFeeder" is read from a word like this in a
  // later test.
  raw.Put16(66, (1 << 13) | (4 << 8) | 2);          // feeding from tray 1
  raw.Put16(68, 0x4003);                            // duplex, hard disk, RAM disk
  raw.Put32(70, 0x12);
  raw.Put16(74, 0x4005);
  raw.Put8(77, 1);
  raw.Put8(78, 8);
  raw.Put8(79, 3);
  const qvlm::StatusBlock block = Decode(raw);
  EXPECT_TRUE(qvlm::ApplyStatusBlock(block, port_));

  EXPECT_EQ(Word("FWStatus"), 143u);
  // Code 143 maps to status 21, and that row puts 0x4000 in word 2 and 1 in the icon.
  EXPECT_EQ(Word("PrinterStatus", 2), 0x4000u);
  EXPECT_EQ(Word("IconState"), 1u);
  EXPECT_EQ(port_->readyFlag, 1u);
  // The record is in kilobytes, while lmValues below keeps the same amount in megabytes.
  EXPECT_EQ(Word("PrinterMemory"), 256u * 1024);
  EXPECT_EQ(port_->lmValues.memoryMb, 256u);
  EXPECT_EQ(Word("ErrCoverOpen"), 0u);
  // The level is the high byte of each toner word. 0x32 and 0x64 come through unchanged, but the
  // levels 119 and 127 become 254 and 255. The drums show the same for 127.
  EXPECT_EQ(Value("TonerRemain"), (std::vector<BYTE>{254, 255, 0x32, 0x64}));
  EXPECT_EQ(Value("DrumRemain"), (std::vector<BYTE>{255, 0x50, 0x40, 0x30}));
  EXPECT_EQ(Word("ErrPaperJam"), 0x12u);
  // The jam zone word is spread over 32 bits: from 0x4005, the bit 0x4000 moves up to 0x40000000
  // while the 5 stays at the bottom.
  EXPECT_EQ(Word("ErrJamZone"), 0x40000005u);
  // The major number goes in the upper half and the minor in the lower: 2 and 3 give 0x20003.
  EXPECT_EQ(Word("ErrHWError"), 0x20003u);
  EXPECT_EQ(Word("ErrHWErrorDetail"), 77u);
  EXPECT_EQ(Value("ErrConsumables"), (std::vector<BYTE>{9, 0xFF, 0xFF, 0xFF}));
  // Free units times the unit size in kilobytes: 3 * 8 * 1024 = 24576 bytes.
  EXPECT_EQ(port_->creditBytes, 3u * 8 * 1024);

  // Two trays: the multipurpose tray and tray 1.
  const std::vector<BYTE> bins = Value("PrinterBinConfig");
  // The record is a 4-byte head and then 12 bytes for each tray present: 4 + 2 * 12 = 28. Tray 2,
  // whose word is 0, takes no room. This is fatal because fixed offsets are read below.
  ASSERT_EQ(bins.size(), 4u + 2 * 12);
  // An entry starts with three 16-bit values, the bin number twice and then the paper, with the
  // media in its byte 7. The first entry is at offset 4 and the second at 4 + 12 = 16.
  WORD mp[3], t1[3];
  std::memcpy(mp, bins.data() + 4, 6);
  std::memcpy(t1, bins.data() + 16, 6);
  EXPECT_EQ(mp[0], 2001);
  EXPECT_EQ(mp[1], 2001);
  EXPECT_EQ(mp[2], 9);       // A4
  EXPECT_EQ(bins[4 + 6], 0xFE);
  EXPECT_EQ(bins[4 + 7], 6);  // media 3
  EXPECT_EQ(t1[0], 1);
  EXPECT_EQ(t1[1], 1);
  EXPECT_EQ(t1[2], 1);  // Letter
  EXPECT_EQ(bins[16 + 6], 0);
  EXPECT_EQ(bins[16 + 7], 2);  // media 21
  EXPECT_EQ(port_->lmValues.trayCount, 2u);
  // lmValues numbers the multipurpose tray 1, where the bin record calls it 2001, so the two
  // cannot be compared directly.
  EXPECT_EQ(port_->lmValues.trays[0].number, 1u);
  EXPECT_EQ(port_->lmValues.trays[0].kind, 5u);
  EXPECT_EQ(port_->lmValues.trays[1].paper, 1u);
  // Sizes are in tenths of a millimetre: Letter's longer side of 11 inches is 279.4 mm.
  EXPECT_EQ(port_->lmValues.trays[1].first, 2794u);
  EXPECT_EQ(port_->lmValues.trays[1].media, 2u);
  EXPECT_EQ(port_->lmValues.hardDisk, 1);
  EXPECT_EQ(port_->lmValues.ramDisk, 1);

  // Options 8005 and 8010 come from the low bytes 0x20 and 0x40 of the first two toner words. 8006
  // and 8009 make sure that numbers close by were not added with them.
  for (auto [id, present] : {std::pair<WORD, bool>{1, true}, {7001, true}, {3001, false}, {8005, true},
                             {8010, true}, {8009, false}, {8006, false}})
    EXPECT_EQ(qvlm::HasPrinterOption(id, id, port_), present) << id;
  // The same block again changes no option.
  const std::vector<BYTE> options = Value("PrinterOptConfig");
  // Applied a second time on the same port, where a list that was only ever added to would grow.
  qvlm::ApplyStatusBlock(block, port_);
  EXPECT_EQ(Value("PrinterOptConfig"), options);
}

// Puts every paper code and every media code through tray 1 and compares both outputs: the bin
// record that is published and the slot in lmValues. The two use different numbers for the same
// paper, so each has its own expected column.
TEST_F(StatusBlockTest, PaperAndMediaTablesRowByRow) {
  // The size expected where a code has no fixed dimensions, as for 25, 26 and the unknown codes 0,
  // 34 and 63.
  constexpr DWORD N = 0xFFFFFFFF;
  struct Paper {
    // paper and feed are expected in the bin record; lm, first, second and feed in the lmValues
    // slot. Codes 28 to 33 are earlier papers turned round: code 2 is 2970 by 2100 with feed 3,
    // and code 28 is the same paper as 2100 by 2970 with feed 2.
    DWORD code, paper, lm, first, second, feed;
  } papers[] = {
      {1, 8, 24, 4200, 2970, 3},        {2, 9, 25, 2970, 2100, 3},      {3, 11, 26, 2100, 1480, 3},
      {4, 12, 85, 3640, 2570, 3},       {5, 13, 86, 2570, 1820, 3},     {6, 1, 1, 2794, 2159, 3},
      {7, 4, 10001, 4318, 2794, 3},     {8, 41, 10002, 3302, 2159, 3},  {9, 5, 2, 3556, 2159, 3},
      {10, 1234, 10012, 4530, 3280, 3}, {11, 58, 10009, 4572, 3048, 3}, {12, 1236, 10011, 4572, 3200, 3},
      {13, 7, 10014, 1842, 2667, 3},    {14, 34, 46, 2500, 1760, 3},    {15, 43, 10003, 1480, 1000, 3},
      {16, 69, 10015, 2000, 1480, 3},   {17, 20, 5, 2413, 1048, 3},     {18, 37, 12, 1905, 984, 3},
      {19, 28, 66, 2290, 1620, 3},      {20, 27, 70, 2200, 1100, 3},    {21, 31, 10015, 1620, 1140, 3},
      {22, 1237, 10015, 1480, 980, 3},  {23, 91, 10015, 2350, 1050, 3}, {24, 1239, 10015, 2350, 1200, 3},
      {25, 256, 10004, N, N, 1},        {26, 1238, 10015, N, N, 1},     {27, 73, 10015, 2350, 1200, 3},
      {28, 9, 25, 2100, 2970, 2},       {29, 1, 1, 2159, 2794, 2},      {30, 37, 12, 984, 1905, 2},
      {31, 27, 70, 1100, 2200, 2},      {32, 31, 10015, 1140, 1620, 2}, {33, 1237, 10015, 980, 1480, 2},
      {0, 65535, 10000, N, N, 3},       {34, 65535, 10000, N, N, 3},    {63, 65535, 10000, N, N, 3},
  };
  struct Media {
    // media is the byte expected in the bin record, lm the number expected in lmValues.
    DWORD code, media, lm;
  } media[] = {{1, 0, 1},    {2, 42, 32},  {3, 6, 3},    {4, 1, 4},    {5, 39, 5},   {6, 4, 6},    {7, 5, 7},
               {8, 23, 8},   {9, 10, 9},   {10, 13, 10}, {11, 12, 11}, {12, 24, 12}, {13, 19, 13}, {14, 3, 14},
               {15, 7, 15},  {16, 27, 16}, {17, 29, 17}, {18, 25, 18}, {19, 26, 19}, {20, 33, 20}, {21, 2, 2},
               {22, 31, 22}, {23, 35, 23}, {24, 32, 24}, {25, 41, 25}, {26, 34, 26}, {27, 36, 27}, {28, 37, 28},
               {29, 51, 29}, {30, 38, 30}, {31, 40, 31}, {0, 15, 0}};
  for (size_t i = 0; i < sizeof(papers) / sizeof(papers[0]); ++i) {
    const Paper& p = papers[i];
    // There are 36 paper rows and 32 media rows, so the last four papers start the media list
    // again. One loop thus covers both tables in full.
    const Media& m = media[i % (sizeof(media) / sizeof(media[0]))];
    RawBlock raw;
    raw.Put32(0, 246);
    // With i = 1, paper 2 and media 2 give 0x8000 + 0x100 + 2 = 0x8102.
    raw.Put16(48, static_cast<WORD>(0x8000 | (m.code << 7) | p.code));  // tray 1
    qvlm::ApplyStatusBlock(Decode(raw), port_);
    const std::vector<BYTE> bins = Value("PrinterBinConfig");
    // One tray only: 4 bytes of head and one entry of 12. The multipurpose word is left at 0, so
    // tray 1 comes first in the record.
    ASSERT_EQ(bins.size(), 16u) << p.code;
    WORD entry[3];
    DWORD feed = 0;
    std::memcpy(entry, bins.data() + 4, 6);
    // The feed value takes the last 4 bytes of the entry, at 4 + 8 = 12.
    std::memcpy(&feed, bins.data() + 12, 4);
    EXPECT_EQ(entry[0], 1) << p.code;
    EXPECT_EQ(entry[2], p.paper) << p.code;
    EXPECT_EQ(bins[4 + 7], m.media) << m.code;
    EXPECT_EQ(feed, p.feed) << p.code;
    // Slot 1 belongs to tray 1 even when there is no multipurpose tray, unlike the bin record,
    // where the entries move up.
    const qvlm::LmTraySlot& slot = port_->lmValues.trays[1];
    EXPECT_EQ(slot.paper, p.lm) << p.code;
    EXPECT_EQ(slot.first, p.first) << p.code;
    EXPECT_EQ(slot.second, p.second) << p.code;
    EXPECT_EQ(slot.feed, p.feed) << p.code;
    EXPECT_EQ(slot.media, m.lm) << m.code;
  }
}

// Covers two cases in which the status code alone does not decide the result: a block whose format
// is not 18, and a code whose meaning depends on the feeding tray and on whether a job is present.
TEST_F(StatusBlockTest, BlockOfAnotherFormatAndAnEmptyFeedingTray) {
  RawBlock raw;
  raw.Put32(0, 500);
  // Replaces the 18 set by the constructor.
  raw.Put8(12, 17);
  qvlm::ApplyStatusBlock(Decode(raw), port_);
  EXPECT_EQ(Word("FWStatus"), 500u);
  // The raw code 500 is still recorded, but the words and the icon are those of the row for status
  // 65535.
  EXPECT_EQ(Word("PrinterStatus", 0), 0x80000u);
  EXPECT_EQ(Word("PrinterStatus", 1), 0x200u);
  EXPECT_EQ(Word("IconState"), 2u);
  const std::string id = "MFG:QV;STS:" + raw.Base64() + ";";
  DWORD word = 0;
  EXPECT_TRUE(qvlm::ParseDeviceId(port_, id.c_str(), &word));
  // The optional third argument receives the mapped status, here 0xFFFF, and not the device's own
  // code.
  EXPECT_EQ(word, 0xFFFFu);

  // Device code 173 (status 28) with the feeding tray empty.
  RawBlock empty;
  empty.Put32(0, 173);
  empty.Put16(48, 0x8000 | 0x2000 | 2);  // tray 1, level 0
  empty.Put16(66, 1 << 13);
  qvlm::ApplyStatusBlock(Decode(empty), port_);
  // The port has no job yet, so status 28 stands as its row gives it, and the empty tray is only
  // noted in idlePaperOut.
  EXPECT_EQ(Word("PrinterStatus", 2), 0x4000000u);
  EXPECT_EQ(port_->idlePaperOut, 1u);
  // One cleared node, linked as both head and tail, is enough for the port to count as having a
  // job.
  auto* job = static_cast<qvlm::JobNode*>(qvlm::HeapAllocCleared(sizeof(qvlm::JobNode)));
  port_->jobsHead = port_->jobsTail = job;
  qvlm::ApplyStatusBlock(Decode(empty), port_);
  // The same block now gives another status because a job is waiting for the paper, and the idle
  // note is taken back.
  EXPECT_EQ(Word("PrinterStatus", 2), 0x800000u);  // status 40
  EXPECT_EQ(port_->idlePaperOut, 0u);
  // Taken from the value 1 at bit 13 of the feed word.
  EXPECT_EQ(Word("CurrentFeeder"), 1u);
}

// Parses whole identifier strings into the records. When a field appears twice the first one
// counts, so "MDL:Other" and "MFG:Else" must leave no trace.
TEST_F(StatusBlockTest, IdentifierFieldsManufacturerAndModel) {
  RawBlock raw;
  raw.Put32(0, 143);
  const std::string id =
      "MFG:QV;MDL:Color MFP C4510;MDL:Other;CMD:PJL,POSTSCRIPT;STS:" + raw.Base64() + ";MFG:Else;";
  EXPECT_TRUE(qvlm::ParseDeviceId(port_, id.c_str()));
  EXPECT_STREQ(reinterpret_cast<const char*>(Value("PrinterManufacturer").data()), "QV");
  // The published model joins the manufacturer, the model and the word "Printer". systemName below
  // keeps the MDL text alone.
  EXPECT_STREQ(reinterpret_cast<const char*>(Value("PrinterModel").data()), "QV Color MFP C4510 Printer");
  EXPECT_STREQ(port_->lmValues.systemName, "Color MFP C4510");
  EXPECT_EQ(Word("EmulationInfo"), 0u);
  EXPECT_EQ(Word("FWStatus"), 143u);
  // A long model fills the system name and stops there.
  port_->lmValues.memoryKb = 1234;
  // The model has 40 characters before its ";", but systemName takes 32: the 26 letters and the
  // digits 0 to 5.
  EXPECT_TRUE(qvlm::SetPrinterModel("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd;", port_));
  // A full systemName has no terminating zero, so the length is given here instead of reading it
  // as a C string.
  EXPECT_EQ(std::string(port_->lmValues.systemName, 32), "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345");
  // The value set before the call is still there, so the long model did not run over into another
  // field of lmValues.
  EXPECT_EQ(port_->lmValues.memoryKb, 1234u);
  // Without the closing ";" the model is refused.
  EXPECT_FALSE(qvlm::SetPrinterModel("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd", port_));
  // The short form: the model only, also as MODEL:.
  EXPECT_TRUE(qvlm::ParseDeviceIdModel("MANUFACTURER:Other;MODEL:Thing;", port_));
  // The short form leaves out the manufacturer, even though the string names one, and does not add
  // "Printer".
  EXPECT_STREQ(reinterpret_cast<const char*>(Value("PrinterModel").data()), "Thing");
  // "STS:" without ";" is read to the identifier's end.
  const std::string open = "STS:" + raw.Base64(20);
  EXPECT_TRUE(qvlm::ParseDeviceId(port_, open.c_str()));
}

TEST_F(StatusBlockTest, PortStatusTableRowByRow) {
  // The table as the spooler's values: word, bit, printer-status bits, port
  // status, severity.
  const qvlm::PortStatusRow expected[] = {
      {1, 0x100, 0x100000, 0, 0},          {1, 0x200, 0x1000, 0, 0},           {1, 0x80, 0x100000, 8, 1},
      {2, 0x20, 0x8000, 0, 0},             {0, 0x80, 0x100000, 8, 1},          {2, 0x8000, 0x400000, 7, 1},
      {2, 0x2000, 0x100000, 8, 1},         {0, 0x8000, 0x100000, 8, 1},        {1, 0x80000000, 0x100000, 8, 1},
      {1, 0x1000000, 0x100000, 8, 1},      {1, 0x4, 0x100000, 8, 1},           {2, 0x10000, 0x8, 2, 1},
      {2, 0x1000000, 0x800, 8, 1},         {0, 0x8, 0x100000, 8, 1},           {1, 0x8, 0x40, 5, 1},
      {1, 0x10, 0x100000, 8, 1},           {2, 0x4000, 0x40000, 6, 2},         {2, 0x40000, 0x40, 5, 1},
      {2, 0x80000, 0x100000, 8, 2},        {2, 0x100000, 0x200000, 9, 1},      {0, 0x1000, 0x100000, 8, 1},
      {2, 0x200000, 0x200000, 9, 1},       {2, 0x400000, 0x200000, 9, 1},      {0, 0x2000, 0x100000, 8, 1},
      {2, 0x40000000, 0x10, 3, 1},         {2, 0x800000, 0x10, 3, 1},          {2, 0x4000000, 0x40, 5, 1},
      {0, 0x10, 0x100000, 8, 1},           {0, 0x20, 0x100000, 8, 1},          {0, 0x100, 0x100000, 8, 2},
      {2, 0x8000000, 0x100000, 8, 1},      {2, 0x20000, 0x20000, 10, 2},       {1, 0x40000000, 0x100000, 1, 1},
      {2, 0x80000, 0x100000, 8, 2},        {1, 0x200000, 0x100000, 8, 2},      {0, 0x200, 0x100000, 8, 2},
      {0, 0x4000, 0x100000, 8, 2},         {2, 0x1000, 0x80, 1, 1},            {2, 0x100, 0, 0, 0},
      {2, 0x8000000, 0x200, 0, 0},         {2, 0x10000000, 0x200, 0, 0},       {2, 0x200, 0x200, 0, 0},
      {2, 0x10, 0x10000, 11, 3},           {1, 0x8000, 0x10000, 11, 3},        {2, 0x8, 0x400, 0, 0},
      {1, 0x4000, 0x100000, 8, 2},         {2, 0x2, 0x20000, 10, 2},           {1, 0x800000, 0x100000, 8, 2},
      {1, 0x1000000, 0, 0, 2},             {1, 0x20000, 0x100000, 8, 2},       {2, 0x800, 0x100000, 8, 2},
      {2, 0x4, 0, 0, 0},                   {2, 0x40, 0, 0, 0},                 {2, 0x1, 0, 0, 0},
      {1, 0x10000, 0, 0, 0},
  };
  // The table has no stored length; a row whose bit is 0 ends it, and the loop below counts up to
  // that row.
  const qvlm::PortStatusRow* table = qvlm::PortStatusTable();
  size_t rows = 0;
  while (table[rows].bit) ++rows;
  // Fatal, because the loop below uses one index for both tables.
  ASSERT_EQ(rows, sizeof(expected) / sizeof(expected[0]));
  port_->readyFlag = 1;  // no word-2 substitution
  // The node has the port's own model bit, so the table's values reach it unchanged.
  qvlm::PrinterNode* node = AddNode(kC4510);
  for (size_t i = 0; i < rows; ++i) {
    const qvlm::PortStatusRow& e = expected[i];
    EXPECT_EQ(table[i].word, e.word) << i;
    EXPECT_EQ(table[i].bit, e.bit) << i;
    EXPECT_EQ(table[i].printerStatus, e.printerStatus) << i;
    EXPECT_EQ(table[i].portStatus, e.portStatus) << i;
    EXPECT_EQ(table[i].severity, e.severity) << i;
    // Set alone, the bit gives the first row that tests it and the bits of
    // every row that tests it.
    DWORD words[3] = {0, 0, 0};
    words[e.word] = e.bit;
    const qvlm::PortStatusRow* first = nullptr;
    DWORD bits = 0;
    for (size_t j = 0; j < rows; ++j) {
      // Works out the expected result from the test's own table. Word 2 bit 0x8000000 is in two
      // rows: the first gives port status 8 with severity 1, and both together give the bits
      // 0x100000 | 0x200 = 0x100200.
      if (!(words[expected[j].word] & expected[j].bit)) continue;
      if (!first) first = &expected[j];
      bits |= expected[j].printerStatus;
    }
    ASSERT_TRUE(qvlm::PublishNodePortStatus(port_, node, words)) << i;
    qvplat::SpoolerPortStatus status;
    ASSERT_TRUE(qvplat::GetSpoolerPortStatus(u"USB009", &status));
    EXPECT_EQ(status.status, first->portStatus) << i;
    EXPECT_EQ(status.severity, first->severity) << i;
    // One node serves all rows, so this also shows that each publication replaces the bits of the
    // one before and does not add to them.
    EXPECT_EQ(node->printerStatusBits, bits) << i;
  }
}

// Covers what the table alone does not show: the effect of the ready flag, refusals, nodes of
// another model, which node sets the port status, and a mutex held by another thread. The steps
// build on each other, because the nodes and the last port status are kept from one to the next.
TEST_F(StatusBlockTest, PortStatusEdgeCases) {
  qvlm::PrinterNode* node = AddNode(kC4510);
  qvplat::SpoolerPortStatus status;
  struct Case {
    DWORD words[3];
    // Copied into readyFlag. With 0, bit 0x2 of word 2 is read as 0x800 and 0x4000 as 0x80000, so
    // the port shows user intervention instead of low toner. A paper jam, 0x10000, is shown even
    // when the flag is 0.
    DWORD ready;
    DWORD portStatus, severity, bits;
  } cases[] = {
      {{0, 0, 0x10000}, 0, PORT_STATUS_PAPER_JAM, PORT_STATUS_TYPE_ERROR, PRINTER_STATUS_PAPER_JAM},
      {{0, 0, 0x2}, 0, PORT_STATUS_USER_INTERVENTION, PORT_STATUS_TYPE_WARNING, 0x100000},  // not ready: 0x800
      {{0, 0, 0x2}, 1, PORT_STATUS_TONER_LOW, PORT_STATUS_TYPE_WARNING, 0x20000},
      {{0, 0, 0x4000}, 0, PORT_STATUS_USER_INTERVENTION, PORT_STATUS_TYPE_WARNING, 0x100000},  // 0x80000
      {{0, 0x1000000, 0}, 1, PORT_STATUS_USER_INTERVENTION, PORT_STATUS_TYPE_ERROR, 0x100000},
      {{0, 0, 0}, 1, 0, 0, 0},
  };
  // The last case has all words at 0 and must clear what the earlier ones left in the spooler and
  // in the node.
  for (const Case& c : cases) {
    port_->readyFlag = c.ready;
    ASSERT_TRUE(qvlm::PublishNodePortStatus(port_, node, c.words));
    ASSERT_TRUE(qvplat::GetSpoolerPortStatus(u"USB009", &status));
    EXPECT_EQ(status.status, c.portStatus) << c.words[2];
    EXPECT_EQ(status.severity, c.severity) << c.words[2];
    EXPECT_EQ(node->printerStatusBits, c.bits) << c.words[2];
  }
  // Word 0 bit 0x80000 refuses; a node of another model reads as not
  // available unless word 1 says why.
  const DWORD refused[3] = {0x80000, 0, 0};
  // This is the word that a block of another format leads to, so such a block publishes nothing.
  EXPECT_FALSE(qvlm::PublishNodePortStatus(port_, node, refused));
  // Added last, so this node is now the first in the port's list, ahead of the one with the
  // matching model.
  qvlm::PrinterNode* other = AddNode(0x0002000000000000ull);
  const DWORD plain[3] = {0, 0, 0x10000};
  ASSERT_TRUE(qvlm::PublishNodePortStatus(port_, other, plain));
  // The jam belongs to the port's own model. This node gets the not-available bit 0x1000 in its
  // place.
  EXPECT_EQ(other->printerStatusBits, 0x1000u);
  const DWORD word1[3] = {0, 0x400, 0};  // a port without status: nothing to show
  ASSERT_TRUE(qvlm::PublishNodePortStatus(port_, other, word1));
  EXPECT_EQ(other->printerStatusBits, 0u);
  const DWORD why[3] = {0, 0x100, 0};
  ASSERT_TRUE(qvlm::PublishNodePortStatus(port_, other, why));
  // Bit 0x100 of word 1 has its own row, whose bits 0x100000 are used instead of 0x1000.
  EXPECT_EQ(other->printerStatusBits, 0x100000u);
  // The first node is of another model now: the port status is clear.
  const DWORD jam[3] = {0, 0, 0x10000};
  ASSERT_TRUE(qvlm::PublishNodePortStatus(port_, other, jam));
  ASSERT_TRUE(qvplat::GetSpoolerPortStatus(u"USB009", &status));
  EXPECT_EQ(status.status, 0u);

  // Held elsewhere: this change is not made and the node keeps its bits.
  std::atomic<bool> held{false}, release{false};
  // A second thread is needed because a Win32 mutex can be taken again by the thread that already
  // owns it; held by the test's own thread, it would not stop the call below.
  std::thread holder([&] {
    // Opened by name, so this is the same mutex that the publishing code waits for.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, "QVLANGMON:OpenPrinterMutex");
    WaitForSingleObject(mutex, INFINITE);
    // Set only once the mutex is owned. The test waits for this flag, so the call below is certain
    // to find the mutex taken.
    held = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Released by the holder itself, since only the owning thread may release a Win32 mutex.
    ReleaseMutex(mutex);
    CloseHandle(mutex);
  });
  while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const DWORD before = node->printerStatusBits;
  // The holder lets go only after this call has returned, so the call has to give up by itself; an
  // endless wait would hang the test.
  EXPECT_FALSE(qvlm::PublishNodePortStatus(port_, node, jam));
  EXPECT_EQ(node->printerStatusBits, before);
  release = true;
  // Joined before the next try, so the mutex is free again by then and the retry cannot fail for
  // the old reason.
  holder.join();
  // The next publication tries again.
  EXPECT_TRUE(qvlm::PublishNodePortStatus(port_, node, jam));
  EXPECT_EQ(node->printerStatusBits, DWORD{PRINTER_STATUS_PAPER_JAM});
}

}  // namespace
}  // namespace prntest
