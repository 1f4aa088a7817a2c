// The virtual printer's PJL side of one USB connection: it reads what the
// host writes, answers the PJL queries as a printer does (each reply ends
// with a form feed), and sends the unsolicited job and page messages that
// the host switched on. It also builds the identifier's status block from
// the printer's state.
#pragma once

#include <cstdint>
#include <string>

namespace qvhost {

// The state the status block reports.
struct DeviceState {
  uint32_t deviceCode = 246;  // ready (status 58)
  uint8_t toner[4] = {80, 70, 60, 50};
  uint8_t drum[4] = {90, 90, 90, 90};
  uint8_t memoryUnits = 8;  // 32 MB each
  uint16_t options = 0x0001;  // duplex unit
  uint32_t jamBits = 0;
  uint16_t coverBits = 0x010F;  // every cover closed
  uint8_t creditUnitKb = 0, creditFree = 0;
  // The multipurpose tray, tray 1 and tray 2: the kind (bits 14-15, 0 not
  // installed), the paper level (12-13), the media code (7-11) and the
  // paper code (0-5). By default the multipurpose tray holds A4 plain
  // paper and tray 1 Letter; tray 2 is not installed.
  uint16_t trays[3] = {0x4000 | (1 << 7) | 2, 0x8000 | 0x3000 | (1 << 7) | 6, 0};
};

// "STS:<Base64>" of a 95-byte status block.
std::string StatusBlockField(const DeviceState& state);

// The states a test or a person names: "ready", "printing", "paper-jam",
// "cover-open", "toner-low", "paper-out", "offline" and "warming-up", each
// the default state with the device code (and the bits) that report it.
// False for another name.
bool NamedDeviceState(const std::string& name, DeviceState* state);

// Faults of the replies, on request.
enum class ReplyFault {
  None,
  Garbage,      // garbage bytes (ended by a form feed) before each reply
  NoFormFeed,   // replies without their form feed
  LongDisplay,  // INFO STATUS with a 100 KiB DISPLAY line
  Silent,       // no replies at all
  OneByte,      // replies handed over one byte a read (on the raw port one byte a send)
  // On the raw port:
  Huge,         // each reply followed by 1 MiB of text before its form feed
  Cut,          // half of the first reply, then the connection closes
  CloseEarly,   // the connection closes when a reply is due, with none sent
  Noise,        // 8 KiB of text that echoes no query, without form feed, in place of each reply
};

// What Ghostscript made of a job's PostScript: its pages, whether it
// failed, and (with a render folder) one PNG a page there.
struct RenderResult {
  int pages = 0;
  bool error = false;
  bool ran = false;  // false: Ghostscript could not be started
};
RenderResult RunGhostscript(const std::string& postscript, const std::string& renderFolder, const std::string& name);

class PjlResponder {
 public:
  void SetFault(ReplyFault fault) { fault_ = fault; }
  void SetRenderFolder(const std::string& folder) { renderFolder_ = folder; }
  // Takes bytes the host wrote; queues the replies they ask for.
  void Take(const char* data, size_t length);
  // Hands over at most `max` bytes of what the device has for the host
  // (with `whole`, without the one-byte fault's limit).
  std::string Give(size_t max, bool whole = false);
  // The job's END message waits while held.
  void HoldJobEnd(bool hold);
  int StatusOffCount() const { return statusOff_; }
  // The last page the device reported printed (of any job).
  int LastPage() const { return lastPage_; }
  // A job is on the device: from its job line until its end is reported.
  bool Busy() const { return busy_; }
  // Replies the device has for the host as if it had sent them.
  void Inject(const std::string& text) { out_ += text; }
  // The end of a job that carries no end-of-job line (a network job ends
  // with its connection): its pages are printed; their count, 0 for none.
  int PrintJobData();

 private:
  // Counts the pages of the job's data and lets it go; `failed` tells of a
  // PostScript error.
  int CountJobPages(bool* failed);
  void Line(const std::string& line);
  void Queue(const std::string& reply);
  void Send(const std::string& text);

  std::string partial_, out_, heldEnd_;
  bool jobOn_ = false, pageOn_ = false, deviceOn_ = false, hold_ = false, busy_ = false;
  std::string jobName_;
  std::string jobData_;  // the job's PostScript, for Ghostscript
  std::string renderFolder_;
  int pages_ = 0;
  int lastPage_ = 0;
  int statusOff_ = 0;
  ReplyFault fault_ = ReplyFault::None;
};

}  // namespace qvhost
