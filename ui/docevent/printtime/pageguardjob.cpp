/*
 * Builds the job record for the client library and hands it over. Open binds the library, has it
 * create both identifiers, then fills the two blocks from the job information and the device
 * model; Send stamps the times and passes the job block on; Close releases the handle and puts the
 * record back to its starting state. The job kind is settled in two steps: FillJobData maps the
 * type name, and FillDestinations then looks for fax destinations. Send refuses to work unless an
 * Open has succeeded and no Close has followed.
 */
#include "ui/docevent/printtime/pageguardjob.h"

#include <cstddef>
#include <cstring>
#include <string_view>

#include "framework/manager/idevicemodelmgr.h"
#include "jobheader/jobinfo.h"

namespace Qvpf {
namespace {

// The library reads these blocks by byte position, so a changed field size or order must stop the
// build here.
static_assert(sizeof(PageguardJobBlock) == kPageguardJobBlockSize);
static_assert(offsetof(PageguardJobBlock, destinationCount) == 4);
static_assert(offsetof(PageguardJobBlock, style) == 8);
static_assert(offsetof(PageguardJobBlock, params) == 12);
static_assert(offsetof(PageguardJobBlock, portName) == 16);
static_assert(offsetof(PageguardJobBlock, printerName) == 276);
static_assert(offsetof(PageguardJobBlock, userName) == 532);
// 532 + 64 ends at 596; the four reserved bytes bring the pointer to 600, and 8 pointer bytes end
// the block at 608. A 32-bit build would fail these assertions.
static_assert(offsetof(PageguardJobBlock, destination) == 600);
static_assert(sizeof(PageguardDestinationBlock) == kPageguardDestinationSize);
static_assert(offsetof(PageguardDestinationBlock, jobKind) == 4);
static_assert(offsetof(PageguardDestinationBlock, handOverTime) == 8);
static_assert(offsetof(PageguardDestinationBlock, address) == 12);
static_assert(offsetof(PageguardDestinationBlock, jobId) == 272);
static_assert(offsetof(PageguardDestinationBlock, documentName) == 336);
static_assert(offsetof(PageguardDestinationBlock, faxLine1) == 596);
static_assert(offsetof(PageguardDestinationBlock, faxLine2) == 628);
static_assert(offsetof(PageguardDestinationBlock, staple) == 660);
static_assert(offsetof(PageguardDestinationBlock, delay) == 664);
// The delay ends at 668 and 64 reserved bytes follow, which gives 732; the 80-byte name then ends
// the block at 812.
static_assert(offsetof(PageguardDestinationBlock, destinationName) == 732);

// Seconds between 1601 and 1970, in 100-nanosecond units.
constexpr ULONGLONG kPgdEpochOffset = 116444736000000000ull;
constexpr ULONGLONG kPgdTicksPerSecond = 10000000ull;
constexpr ULONGLONG kPgdSecondsPerDay = 86400ull;
// The job client identifier's room in entry 10, terminator included.
constexpr size_t kPgdJobClientIdMax = 128;

constexpr std::string_view kPgdDestinationLine = "@PJL SET JOBATTR=\"@DESE";

// A text into a field, filled with 0 bytes behind it. The library reads the
// field as a terminated string, so a text is cut to leave the terminator.
template <size_t N>
void PgdCopyField(char (&field)[N], const std::string& text) {
  std::memset(field, 0, N);
  // A text of exactly N bytes is cut too: 32 bytes into a 32-byte field keep 31, and the last byte
  // stays 0 from the fill above.
  std::memcpy(field, text.data(), text.size() < N ? text.size() : N - 1);
}

ULONGLONG PgdFileTimeValue(const FILETIME& time) {
  // The cast comes before the shift, because shifting a 32-bit DWORD by 32 is undefined.
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

uint32_t PgdSecondsSince1970(const FILETIME& time) {
  const ULONGLONG value = PgdFileTimeValue(time);
  // The subtraction is unsigned, so a time before 1970 would wrap to a huge count; it gives 0
  // instead.
  if (value < kPgdEpochOffset) return 0;
  return static_cast<uint32_t>((value - kPgdEpochOffset) / kPgdTicksPerSecond);
}

// Matches the whole name, case included. A name outside the table gives the "other" kind, which
// FillDestinations later turns into print or fax.
uint32_t PageguardKind(const std::string& jobType) {
  static const std::pair<const char*, uint32_t> kKinds[] = {
      {"SecurePrint", kPageguardKindSecure}, {"SamplePrint", kPageguardKindSample},
      {"DelayedPrint", kPageguardKindDelayed}, {"Fax", kPageguardKindFax},
      {"Form", kPageguardKindForm},          {"SaveToMailBox", kPageguardKindMailBox},
  };
  for (const auto& [name, kind] : kKinds)
    if (jobType == name) return kind;
  return kPageguardKindOther;
}

}  // namespace

CPageguardJob::CPageguardJob() {
  // The assertions stand in a member function because offsetof needs access to the private fields.
  // The sum runs 8 + 608 = 616, + 812 = 1428, + 64 = 1492, then two bytes and a WORD to 1496.
  static_assert(sizeof(CPageguardJob) == 1496);
  static_assert(offsetof(CPageguardJob, m_handle) == 0);
  static_assert(offsetof(CPageguardJob, m_job) == 8);
  static_assert(offsetof(CPageguardJob, m_destination) == 616);
  static_assert(offsetof(CPageguardJob, m_clientId) == 1428);
  static_assert(offsetof(CPageguardJob, m_accepted) == 1492);
  static_assert(offsetof(CPageguardJob, m_delayedPrintTime) == 1494);
  // Reset and not Close: the handle is still uninitialised here, and Close would test it and might
  // release it.
  Reset();
}

CPageguardJob::~CPageguardJob() { Close(); }

// Forgets the handle without releasing it, so an open record must go through Close.
void CPageguardJob::Reset() {
  m_handle = nullptr;
  std::memset(&m_job, 0, sizeof(m_job));
  std::memset(&m_destination, 0, sizeof(m_destination));
  std::memset(m_clientId, 0, sizeof(m_clientId));
  m_accepted = 0;
  m_padding = 0;
  m_delayedPrintTime = 0;
  m_job.size = static_cast<uint32_t>(kPageguardJobBlockSize);
  m_job.destinationCount = 1;
  m_job.style = 3;
  m_job.params = 11;
  m_job.destination = nullptr;
  m_destination.size = static_cast<uint32_t>(kPageguardDestinationSize);
}

bool CPageguardJob::Open(CJobInfo* jobInfo, IDeviceModelMgr* deviceModel) {
  // Reopening first releases the previous handle and wipes the last job's data, even when the call
  // then fails on a null jobInfo.
  Close();
  if (jobInfo == nullptr) return false;
  m_handle = InitPageguardClient(0);
  if (m_handle == nullptr) return false;
  // The identifiers are taken only when the library terminated them within
  // their fields.
  if (PageguardCreateJobId(m_handle, m_destination.jobId) == 0 ||
      std::memchr(m_destination.jobId, 0, sizeof(m_destination.jobId)) == nullptr ||
      PageguardCreateClientId(m_handle, m_clientId) == 0 ||
      std::memchr(m_clientId, 0, sizeof(m_clientId)) == nullptr) {
    Close();
    return false;
  }
  // Runs after the identifiers exist, because it joins them into the job client identifier, and
  // before FillDestinations, which depends on the kind set here.
  FillJobData(jobInfo);
  ReadDeviceSettings(deviceModel);
  // A fax job already has its kind from the type name; its two fax line fields stay zero.
  if (jobInfo->GetStringA(kJobTypeName) != "Fax") FillDestinations(jobInfo);
  return true;
}

void CPageguardJob::FillJobData(CJobInfo* jobInfo) {
  PgdCopyField(m_destination.documentName, jobInfo->GetStringA(kDocumentName));
  PgdCopyField(m_job.printerName, jobInfo->GetStringA(kPrinterName));
  PgdCopyField(m_job.userName, jobInfo->GetStringA(kUserName));
  const std::string port = jobInfo->GetStringA(kPortName);
  // The port name serves twice, as the destination's address and as the job block's port; both
  // fields hold 260 bytes.
  PgdCopyField(m_destination.address, port);
  PgdCopyField(m_job.portName, port);
  PgdCopyField(m_destination.destinationName, jobInfo->GetStringA(kDestinationName));
  m_destination.jobKind = PageguardKind(jobInfo->GetStringA(kJobTypeName));

  const std::string client(m_clientId, strnlen(m_clientId, sizeof(m_clientId)));
  const std::string job(m_destination.jobId, strnlen(m_destination.jobId, sizeof(m_destination.jobId)));
  // Counts both texts, the dot and the terminator. Two identifiers of 63 characters give 63 + 1 +
  // 63 + 1 = 128 and just fit. When both are empty the entry is left untouched.
  if ((!client.empty() || !job.empty()) && client.size() + 1 + job.size() + 1 <= kPgdJobClientIdMax)
    jobInfo->SetStringA(kJobClientId, client + "." + job);
}

void CPageguardJob::ReadDeviceSettings(IDeviceModelMgr* deviceModel) {
  std::string staple;
  if (deviceModel == nullptr || deviceModel->GetOptionString("StapleInMenu", staple) != S_OK) staple.clear();
  // Anything but "Off" counts as 1, including the empty text left by a null model or a failed
  // read.
  m_destination.staple = staple != "Off" ? 1 : 0;
  int32_t time = 0;
  if (deviceModel == nullptr || deviceModel->GetOptionInt("DelayedPrintTime", time) != S_OK) time = 0;
  // Keeps the low 16 bits, hour above minute: 0x0E1E is 14:30.
  m_delayedPrintTime = static_cast<WORD>(static_cast<uint32_t>(time) & 0xFFFF);
}

void CPageguardJob::FillDestinations(CJobInfo* jobInfo) {
  PgdCopyField(m_destination.faxLine1, jobInfo->GetStringA(kFaxLine1));
  PgdCopyField(m_destination.faxLine2, jobInfo->GetStringA(kFaxLine2));
  const std::string lines = jobInfo->GetStringA(kFaxLines);
  bool destination = false;
  size_t start = 0;
  while (start < lines.size()) {
    size_t end = lines.find('\n', start);
    if (end == std::string::npos) end = lines.size();
    // Compares just the start of the line. substr shortens itself at the end, so a line shorter
    // than the prefix is simply unequal.
    if (std::string_view(lines).substr(start, end - start).substr(0, kPgdDestinationLine.size()) ==
        kPgdDestinationLine) {
      destination = true;
      break;
    }
    // Steps over the line break; after a last line without one, start lies past the end and the
    // loop stops.
    start = end + 1;
  }
  // A job with fax destinations is a fax job; a job whose type names no
  // kind of its own is an ordinary print; the kinds of secure, sample,
  // delayed, form and mailbox jobs stay.
  if (destination)
    m_destination.jobKind = kPageguardKindFax;
  else if (m_destination.jobKind == kPageguardKindOther)
    m_destination.jobKind = kPageguardKindPrint;
}

uint32_t CPageguardJob::ComputeDelay(WORD delayedPrintTime, uint32_t handOverTime) {
  const WORD hour = static_cast<WORD>(delayedPrintTime >> 8);
  const WORD minute = static_cast<WORD>(delayedPrintTime & 0xFF);
  SYSTEMTIME local = {};
  GetLocalTime(&local);
  // The copy supplies today's date; only the time of day is replaced.
  SYSTEMTIME target = local;
  target.wHour = hour;
  target.wMinute = minute;
  target.wSecond = 0;
  target.wMilliseconds = 0;
  FILETIME targetLocal = {};
  FILETIME targetUtc = {};
  // An hour above 23 or a minute above 59 is refused by the conversion, which gives a delay of 0.
  if (!SystemTimeToFileTime(&target, &targetLocal) || !LocalFileTimeToFileTime(&targetLocal, &targetUtc)) return 0;
  ULONGLONG value = PgdFileTimeValue(targetUtc);
  // Minutes of the day decide between today and tomorrow. At 23:50 a target of 06:15 compares 375
  // with 1430 and moves on one day; a target in the current minute stays today and gives 0.
  if (hour * 60 + minute < local.wHour * 60 + local.wMinute) value += kPgdSecondsPerDay * kPgdTicksPerSecond;
  FILETIME moment = {static_cast<DWORD>(value & 0xFFFFFFFF), static_cast<DWORD>(value >> 32)};
  const uint32_t at = PgdSecondsSince1970(moment);
  // Guards the unsigned subtraction against a target that has already passed.
  return at > handOverTime ? at - handOverTime : 0;
}

bool CPageguardJob::Send() {
  if (m_handle == nullptr) return false;
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  // Must come before the delay, which is counted from this same moment.
  m_destination.handOverTime = PgdSecondsSince1970(now);
  if (m_destination.jobKind == kPageguardKindDelayed)
    m_destination.delay = ComputeDelay(m_delayedPrintTime, m_destination.handOverTime);
  // The pointer leads into this object, so the record has to stay in place while the library reads
  // it.
  m_job.destination = &m_destination;
  m_accepted = SetPageguardJobData(m_handle, reinterpret_cast<const BYTE*>(&m_job)) != 0 ? 1 : 0;
  return m_accepted != 0;
}

void CPageguardJob::Close() {
  // Reset clears the handle afterwards, so a second Close, or the destructor after a Close,
  // releases nothing twice. The accepted flag is cleared as well, so it has to be read before
  // closing.
  if (m_handle != nullptr) ReleasePageguardClient(m_handle);
  Reset();
}

}  // namespace Qvpf
