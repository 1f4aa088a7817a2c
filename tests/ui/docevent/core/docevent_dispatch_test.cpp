// The document-event dispatcher and registry, the render-data blob, the
// job-information file's name and the devmode copy of the PostScript
// document-event object, on their own.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "framework/devmode/privatedevmode.h"
#include "platform/winerror.h"
#include "platform/wingdi.h"
#include "platform/winsync.h"
#include "framework/plugin/jobinfofilename.h"
#include "ui/docevent/core/docevent.h"
#include "ui/docevent/core/doceventps.h"
#include "ui/docevent/core/rendersenddata.h"

namespace {

// Sends events through DispatchDocumentEvent with invented printer handles, then tests the
// render-data builder, the job file's name and the PostScript object's devmode copy directly.
// CREATEDCPRE registers an object under the printer handle, later events are answered by that
// object, and DELETEDC removes it. The registry is shared by the tests, so each test that
// registers a printer also deletes it; otherwise the counts checked elsewhere would be off. Filter
// asks for the event list of one kind and returns the entries the dispatcher reports as filled.
std::vector<DWORD> Filter(int kind, UINT allocated = 16, UINT* needed = nullptr) {
  // offsetof leaves out the array element declared in the structure itself, so the buffer has room
  // for exactly the allocated entries.
  std::vector<BYTE> buffer(offsetof(DOCEVENT_FILTER, aDocEventCall) + allocated * sizeof(DWORD), 0);
  auto* filter = reinterpret_cast<DOCEVENT_FILTER*>(buffer.data());
  filter->cbSize = static_cast<UINT>(buffer.size());
  filter->cElementsAllocated = allocated;
  // A value no list here needs, so that the 8 expected later can only come from the dispatcher.
  filter->cElementsNeeded = 0xFFFF;
  EXPECT_EQ(DispatchDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_QUERYFILTER, 0, nullptr,
                                  static_cast<ULONG>(buffer.size()), filter, nullptr, kind),
            1);
  if (needed != nullptr) *needed = filter->cElementsNeeded;
  return std::vector<DWORD>(filter->aDocEventCall, filter->aDocEventCall + filter->cElementsReturned);
}

TEST(DocEventDispatch, FilterListsTheKindsEventsAndTheEscapeOnlyWithItsMutex) {
  // No mutex exists yet, so event 11, the escape, is missing from both lists. Kind 3 also takes
  // events 3, 7 and 8.
  EXPECT_EQ(Filter(1), (std::vector<DWORD>{1, 2, 4, 5, 6, 10, 13, 14}));
  EXPECT_EQ(Filter(3), (std::vector<DWORD>{1, 2, 3, 4, 5, 6, 7, 8, 10, 13, 14}));
  // The mutex only has to exist; nobody waits on it. The PostScript name adds event 11 for kind 1
  // and leaves kind 3 as it was.
  HANDLE ps = CreateMutexA(nullptr, FALSE, kDdmMutexPostScript);
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(Filter(1), (std::vector<DWORD>{1, 2, 4, 5, 6, 10, 11, 13, 14}));
  EXPECT_EQ(Filter(3), (std::vector<DWORD>{1, 2, 3, 4, 5, 6, 7, 8, 10, 13, 14}));
  // A named mutex goes away with its last handle, so the Unidrv half below starts without this
  // one.
  CloseHandle(ps);
  HANDLE uni = CreateMutexA(nullptr, FALSE, kDdmMutexUnidrv);
  EXPECT_EQ(Filter(1), (std::vector<DWORD>{1, 2, 4, 5, 6, 10, 13, 14}));
  EXPECT_EQ(Filter(3), (std::vector<DWORD>{1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, 14}));
  CloseHandle(uni);
  // A short array is filled as far as it goes and says how many are needed.
  UINT needed = 0;
  // Kind 1 has eight events without a mutex: the first three are returned, and the count needed is
  // still the full eight.
  EXPECT_EQ(Filter(1, 3, &needed), (std::vector<DWORD>{1, 2, 4}));
  EXPECT_EQ(needed, 8u);
}

TEST(DocEventDispatch, RegistryFollowsCreationReplacementAndDeletion) {
  // The handle serves only as the registry's key here; no printer is opened.
  HANDLE printer = reinterpret_cast<HANDLE>(0x5150);
  // TRUE in the last member asks for an information context. The event is answered with 1 but
  // registers nothing, so the DELETEDC and STARTPAGE that follow find no object and give 0.
  DOCEVENT_CREATEDCPRE info{nullptr, nullptr, nullptr, TRUE};
  EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(info), &info, 0, nullptr,
                                  nullptr, 1),
            1);
  EXPECT_EQ(Qvpf::DocEventCount(), 0u);
  EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, nullptr, 1), 0);
  EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr, nullptr, 1), 0);

  DOCEVENT_CREATEDCPRE dc{nullptr, nullptr, nullptr, FALSE};
  EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(dc), &dc, 0, nullptr, nullptr, 1),
            1);
  Qvpf::CDocEvent* first = Qvpf::FindDocEvent(printer);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(dynamic_cast<Qvpf::CDocEventPS*>(first), nullptr);
  EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(dc), &dc, 0, nullptr, nullptr, 3),
            1);
  // A second creation for the same printer replaces the object instead of adding one: the count
  // stays 1 and the kind changes from 1 to 3.
  EXPECT_EQ(Qvpf::DocEventCount(), 1u);
  EXPECT_EQ(Qvpf::FindDocEvent(printer)->Kind(), 3);
  // Handlers the kind does not override answer 0.
  for (int event : {DOCUMENTEVENT_RESETDCPRE, DOCUMENTEVENT_ABORTDOC, DOCUMENTEVENT_ENDDOCPOST, 15})
    EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, event, 0, nullptr, 0, nullptr, nullptr, 3), 0) << event;
  // 1 this time, as there was an object to remove.
  EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, nullptr, 3), 1);
  EXPECT_EQ(Qvpf::DocEventCount(), 0u);
  // Other kinds are not the dispatcher's.
  EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(dc), &dc, 0, nullptr, nullptr, 2),
            0);
  EXPECT_EQ(Qvpf::DocEventCount(), 0u);
}

TEST(DocEventDispatch, SettingsEscapeOpensASessionOnlyForItsOwnRecord) {
  HANDLE printer = reinterpret_cast<HANDLE>(0x5151);
  DOCEVENT_CREATEDCPRE dc{nullptr, nullptr, nullptr, FALSE};
  ASSERT_EQ(
      DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(dc), &dc, 0, nullptr, nullptr, 1), 1);
  // The record is passed by reference because the opening call writes its answer into it.
  auto escape = [&](int code, std::vector<BYTE>& record) {
    DOCEVENT_ESCAPE e{code, static_cast<int>(record.size()), record.data()};
    return DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_ESCAPE, sizeof(e), &e, 0, nullptr, nullptr, 1);
  };
  std::vector<BYTE> wrong(16, 0);
  // The command is a 16-bit number at bytes 6 and 7, low byte first: E9 03 is 0x03E9, or 1001.
  wrong[6] = 0xE9;  // command 1001
  wrong[7] = 0x03;
  std::vector<BYTE> open(16, 0);
  open[6] = 0xE8;  // command 1000
  open[7] = 0x03;
  // The record's header is 16 bytes: a shorter one is not the session's.
  std::vector<BYTE> shortRecord(open.begin(), open.begin() + 15);
  // Order matters from here: three attempts that must not open a session, each wrong in one
  // respect (command, escape code, length), come before the one that does.
  EXPECT_EQ(escape(0x1200, wrong), 0);
  EXPECT_EQ(escape(0x1201, open), 0);
  EXPECT_EQ(escape(0x1200, shortRecord), 0);
  EXPECT_EQ(Qvpf::FindDocEvent(printer)->Session(), nullptr);
  EXPECT_EQ(escape(0x1200, open), 1);
  // The answer is written over the start of the caller's record.
  EXPECT_EQ(open[0], 1);
  EXPECT_NE(Qvpf::FindDocEvent(printer)->Session(), nullptr);
  // The record refused at first is accepted now that a session is open, but only under escape code
  // 0x1200.
  EXPECT_EQ(escape(0x1200, wrong), 1);
  EXPECT_EQ(escape(0x1300, wrong), 0);
  EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, nullptr, 1), 1);
}

TEST(RenderSendData, BlobIsLaidOutByteForByte) {
  Qvpf::CRenderSendData builder;
  DWORD size = 0;
  const BYTE* blob = nullptr;
  // Without records there is no blob, not even an empty frame.
  EXPECT_EQ(builder.GetBlob(&size, &blob), 0u);
  std::vector<BYTE> data(100, 0x5A);
  EXPECT_EQ(builder.AddRecord(0x1002, 100, data.data()), 100u);
  // An empty record is not added; the count of 1 in the header below confirms it.
  EXPECT_EQ(builder.AddRecord(0x2001, 0, data.data()), 0u);
  EXPECT_EQ(builder.GetBlob(&size, nullptr), 0u);
  // 136 = 20 for the header, 8 + 100 for the record and 8 for the end marker.
  ASSERT_EQ(builder.GetBlob(&size, &blob), 136u);
  // Little-endian numbers: start marker, header size 12, version, one record, 0x6C = 108 bytes of
  // records, then the record's type 0x1002 and its size 0x64 = 100.
  const BYTE head[] = {0xFE, 0xFF, 0xFF, 0xFF, 0x0C, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0,
                       0x6C, 0,    0,    0,    0x02, 0x10, 0, 0, 0x64, 0, 0, 0};
  EXPECT_EQ(std::memcmp(blob, head, sizeof(head)), 0);
  const BYTE tail[] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
  // The end marker follows the header and the records: 20 + 108 = 128.
  EXPECT_EQ(std::memcmp(blob + 128, tail, sizeof(tail)), 0);
  // Five bytes take 8 + 8 and say 5.
  EXPECT_EQ(builder.AddRecord(0x2003, 5, "abcde"), 5u);
  // 136 + 16. The new record begins at 128, where the end marker was, and moves the marker to 144.
  ASSERT_EQ(builder.GetBlob(&size, &blob), 152u);
  DWORD recordSize = 0;
  std::memcpy(&recordSize, blob + 128 + 4, 4);
  // The size field gives the real length, so a reader has to round 5 up to 8 itself to find the
  // next record.
  EXPECT_EQ(recordSize, 5u);
  EXPECT_EQ(std::memcmp(blob + 144, tail, sizeof(tail)), 0);
}

TEST(JobInfoFileName, KeyFollowsTheJobAndTheNameIsItsHexadecimalDigits) {
  Qvpf::CJobInfoFileName name;
  std::u16string text;
  // There is no name before a job has been set.
  EXPECT_EQ(name.GetFileName(text), E_FAIL);
  JOB_INFO_1W job{};
  // These values show the byte order in the name: the year 0x07EA becomes EA07, followed by one
  // byte each for month and day.
  job.Submitted.wYear = 0x07EA;
  job.Submitted.wMonth = 0x0A;
  job.Submitted.wDay = 0xFF;
  job.Submitted.wMilliseconds = 0x0102;
  job.pUserName = const_cast<LPWSTR>(u"abcdefghijklmnopqrstuvwxy");  // 25
  job.pMachineName = const_cast<LPWSTR>(u"MACHINE-NAME-0123");       // 17
  ASSERT_EQ(name.SetFromJob(job), S_OK);
  ASSERT_EQ(name.GetFileName(text), S_OK);
  ASSERT_EQ(text.size(), Qvpf::kJobInfoFileNameLength);
  EXPECT_EQ(text.substr(0, 8), u"EA070AFF");
  // Digits 14 to 17 are key bytes 7 and 8, the milliseconds 0x0102 with the low byte first.
  EXPECT_EQ(text.substr(14, 4), u"0201");
  // The key has 83 bytes: 9 for the time, 42 for the user (20 characters and a zero) and 32 for
  // the machine (15 and a zero). Two digits each make 166, and the extension follows.
  EXPECT_EQ(text.substr(166), u".rbq");
  const auto& key = name.Key();
  EXPECT_EQ(key[9], 'f');  // the last 20 of 25 start at the sixth
  EXPECT_EQ(key[9 + 2 * 19], 'y');
  EXPECT_EQ(key[9 + 2 * 20], 0);
  // The machine name keeps its first 15 characters, whereas the user name keeps its last 20.
  EXPECT_EQ(key[51], 'M');
  EXPECT_EQ(key[51 + 2 * 14], '1');  // the 15th character
  EXPECT_EQ(key[51 + 2 * 15], 0);
  EXPECT_TRUE(Qvpf::CJobInfoFileName::IsValidName(text.c_str(), text.size() + 1));
  // The size has to count the terminator, so the bare length is refused.
  EXPECT_FALSE(Qvpf::CJobInfoFileName::IsValidName(text.c_str(), text.size()));
  std::u16string lower = text;
  // Digits are written in upper case, and a lower-case one makes the name invalid.
  lower[0] = u'e';
  EXPECT_FALSE(Qvpf::CJobInfoFileName::IsValidName(lower.c_str(), lower.size() + 1));
}

// A devmode of the PostScript layout: the core's part, whose size word
// sits at byte 114 of the driver extra, then the plug-in's section.
std::vector<BYTE> PsDevmode(WORD extra, WORD coreSize, DWORD sectionSize, BYTE fill) {
  std::vector<BYTE> bytes(sizeof(DEVMODEW) + extra, fill);
  auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
  dm->dmSize = sizeof(DEVMODEW);
  dm->dmDriverExtra = extra;
  // With a driver extra of 116 or less the size word is not written and keeps the fill.
  if (extra > 116) std::memcpy(bytes.data() + sizeof(DEVMODEW) + 114, &coreSize, 2);
  // The section's header takes 8 bytes, its size and its signature. A core part that leaves less
  // room gets no header, as with 196 + 8 > 200.
  if (static_cast<size_t>(coreSize) + 8 <= extra) {
    BYTE* section = bytes.data() + sizeof(DEVMODEW) + coreSize;
    std::memcpy(section, &sectionSize, 4);
    std::memcpy(section + 4, &Qvpf::kOemPrivateSignature, 4);
  }
  return bytes;
}

TEST(DocEventPS, PrivateSectionIsLocatedOnlyWithinTheDriverExtra) {
  Qvpf::CDocEventPS events(nullptr);
  struct Case {
    const char* name;
    WORD extra, core;
    DWORD sectionSize;
    bool located;
  };
  // Behind a core part of 140 bytes, 200 leaves 60: a section of 60 fits and one of 61 does not.
  // With an extra of 116 the section starts at offset 0 and fills all of it.
  for (const Case& c : {Case{"behind the core", 200, 140, 60, true}, Case{"size runs past", 200, 140, 61, false},
                        Case{"header past the end", 200, 196, 4, false}, Case{"extra 116: offset 0", 116, 0, 116, true}}) {
    std::vector<BYTE> dm = PsDevmode(c.extra, c.core, c.sectionSize, 0);
    // The copy is made in every case; only the section's place depends on the sizes.
    EXPECT_GT(events.SetDevmodeCopy(reinterpret_cast<DEVMODEW*>(dm.data()), false), 0) << c.name;
    EXPECT_EQ(events.PrivateSection() != nullptr, c.located) << c.name;
    if (c.located) {
      EXPECT_EQ(events.PrivateSection() - events.DevmodeCopy().data(), static_cast<long>(sizeof(DEVMODEW) + c.core));
    }
  }
  // A copy is never longer than the bytes given.
  std::vector<BYTE> dm = PsDevmode(200, 140, 60, 0);
  // 219 is one byte short of the public DEVMODEW alone, so nothing can be copied.
  EXPECT_EQ(events.SetDevmodeCopy(reinterpret_cast<DEVMODEW*>(dm.data()), false, 219), 0);
  EXPECT_EQ(events.SetDevmodeCopy(nullptr, false), 0);
}

TEST(DocEventPS, KeepingThePrivatePartTakesTheOldDriverExtraOnlyWhenItsSizeMatches) {
  Qvpf::CDocEventPS events(nullptr);
  std::vector<BYTE> first = PsDevmode(200, 140, 60, 0x11);
  ASSERT_GT(events.SetDevmodeCopy(reinterpret_cast<DEVMODEW*>(first.data()), false), 0);
  ASSERT_NE(events.PrivateSection(), nullptr);
  std::vector<BYTE> second = PsDevmode(200, 140, 60, 0x22);
  // true keeps the driver extra of the copy already held; the public part still comes from the new
  // devmode.
  events.SetDevmodeCopy(reinterpret_cast<DEVMODEW*>(second.data()), true);
  // Byte 10 of the extra lies before the size word and the section, so it holds the plain fill and
  // tells which devmode it came from.
  EXPECT_EQ(events.DevmodeCopy()[sizeof(DEVMODEW) + 10], 0x11);
  EXPECT_EQ(events.DevmodeCopy()[10], 0x22);
  std::vector<BYTE> third = PsDevmode(210, 140, 60, 0x33);
  events.SetDevmodeCopy(reinterpret_cast<DEVMODEW*>(third.data()), true);
  // 210 bytes do not match the 200 held, so the new driver extra is taken although keeping was
  // asked for.
  EXPECT_EQ(events.DevmodeCopy()[sizeof(DEVMODEW) + 10], 0x33);
}

}  // namespace

namespace {

TEST(DocEventPS, EveryDocumentStartsItsPagesAgain) {
  HANDLE printer = reinterpret_cast<HANDLE>(0x5152);
  DOCEVENT_CREATEDCPRE dc{nullptr, nullptr, nullptr, FALSE};
  ASSERT_EQ(
      DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_CREATEDCPRE, sizeof(dc), &dc, 0, nullptr, nullptr, 1), 1);
  // The page index and the mode belong to the PostScript class, so the registered object is cast
  // to it.
  auto* events = dynamic_cast<Qvpf::CDocEventPS*>(Qvpf::FindDocEvent(printer));
  ASSERT_NE(events, nullptr);
  for (int page = 0; page < 2; ++page)
    EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr, nullptr, 1), 1);
  // Each STARTPAGE moves the index on by one.
  EXPECT_EQ(events->PageIndex(), 2);
  DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_STARTDOC, 0, nullptr, 0, nullptr, nullptr, 1);
  // STARTDOC sets the index back on the same object, so a second document on one device context
  // does not go on counting from the first.
  EXPECT_EQ(events->PageIndex(), 0);
  EXPECT_EQ(events->Mode(), Qvpf::RendererMode::kNoticeSent);
  EXPECT_EQ(DispatchDocumentEvent(printer, nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, nullptr, 1), 1);
}

}  // namespace
