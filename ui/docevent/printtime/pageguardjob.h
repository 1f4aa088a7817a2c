// The document-monitor job record: what the maker's document-monitor client
// library needs about one job, in the fixed layout that the library takes
// (a job block followed by its destination block), with the library's
// handle, the client identifier and whether the library took the record.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"
#include "ui/docevent/printtime/pageguardclient.h"

namespace Qvpf {

class CJobInfo;
class IDeviceModelMgr;

// Job kinds of the destination block.
inline constexpr uint32_t kPageguardKindOther = 0;
inline constexpr uint32_t kPageguardKindPrint = 1;
inline constexpr uint32_t kPageguardKindSecure = 3;
inline constexpr uint32_t kPageguardKindSample = 4;
inline constexpr uint32_t kPageguardKindDelayed = 5;
inline constexpr uint32_t kPageguardKindFax = 6;
inline constexpr uint32_t kPageguardKindForm = 8;
inline constexpr uint32_t kPageguardKindMailBox = 9;

// The job block (608 bytes), handed to the library.
struct PageguardJobBlock {
  uint32_t size;
  uint32_t destinationCount;
  uint32_t style;   // 3
  uint32_t params;  // 11
  char portName[260];
  char printerName[256];
  char userName[64];
  BYTE reserved[4];
  void* destination;  // set just before the hand-over
};

// The destination block (812 bytes).
struct PageguardDestinationBlock {
  uint32_t size;
  uint32_t jobKind;
  uint32_t handOverTime;  // seconds since 1970
  char address[260];
  char jobId[64];
  char documentName[260];
  char faxLine1[32];
  char faxLine2[32];
  uint32_t staple;
  uint32_t delay;  // seconds until the delayed-print time
  BYTE reserved[64];
  char destinationName[80];
};

class CPageguardJob {
 public:
  // Closed: every byte 0 but the block sizes, one destination and the
  // values 3 and 11 of the job block.
  CPageguardJob();
  // Closes the record when it is still open.
  ~CPageguardJob();
  CPageguardJob(const CPageguardJob&) = delete;
  CPageguardJob& operator=(const CPageguardJob&) = delete;

  // Binds the client library and fills the record from the job information
  // and the device settings; entry 10 of the job information becomes the
  // job client identifier. False (and the record closed) without the
  // library, or when an identifier cannot be created or is not terminated
  // within its 64-byte field.
  bool Open(CJobInfo* jobInfo, IDeviceModelMgr* deviceModel);
  // Stamps the hand-over time (and for a delayed job the delay), links the
  // destination into the job block and hands the job block over; true when
  // the library took it (the accepted flag).
  bool Send();
  // Releases the library when open; the record is then as constructed.
  void Close();

  void FillJobData(CJobInfo* jobInfo);
  void ReadDeviceSettings(IDeviceModelMgr* deviceModel);
  void FillDestinations(CJobInfo* jobInfo);

  PageguardHandle Handle() const { return m_handle; }
  bool IsOpen() const { return m_handle != nullptr; }
  bool Accepted() const { return m_accepted != 0; }
  const PageguardJobBlock& Job() const { return m_job; }
  const PageguardDestinationBlock& Destination() const { return m_destination; }
  const char* ClientId() const { return m_clientId; }
  WORD DelayedPrintTime() const { return m_delayedPrintTime; }
  // The whole record as the layout above places it.
  const BYTE* Bytes() const { return reinterpret_cast<const BYTE*>(this); }

  // The delay of a job handed over at `handOverTime` (seconds since 1970)
  // until the next local hour and minute of `delayedPrintTime` (hour in the
  // high byte): 0 when the local time cannot be determined.
  static uint32_t ComputeDelay(WORD delayedPrintTime, uint32_t handOverTime);

 private:
  void Reset();

  PageguardHandle m_handle;
  PageguardJobBlock m_job;
  PageguardDestinationBlock m_destination;
  char m_clientId[64];
  BYTE m_accepted;
  BYTE m_padding;
  WORD m_delayedPrintTime;
};

}  // namespace Qvpf
