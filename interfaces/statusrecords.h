// The layout of the status records that the language monitor publishes
// through the status-monitor manager and that readers of the manager's
// records (the maker's tools, `prnhost status`) decode. Values are
// little-endian; offsets are in bytes from the start of the record's value.
#pragma once

#include <cstddef>

namespace qvstatus {

// "SendingJobInfo" (the job being sent) and "PrintingJobInfo2" (the job the
// device prints): the document name and the user name as narrow texts cut
// on whole characters and terminated, the spooler's job id (u32) and, in
// "PrintingJobInfo2" only, the pages printed (u32).
inline constexpr size_t kJobDocument = 0;
inline constexpr size_t kJobDocumentSize = 256;
inline constexpr size_t kJobUser = 256;
inline constexpr size_t kJobUserSize = 32;
inline constexpr size_t kJobId = 288;
inline constexpr size_t kJobPages = 292;
inline constexpr size_t kSendingJobInfoSize = 292;
inline constexpr size_t kPrintingJobInfoSize = 320;

// The counted lists ("PrinterBinConfig", "PrinterOptConfig"): a u32 count,
// then the entries.
inline constexpr size_t kListCount = 0;
inline constexpr size_t kListEntries = 4;

// An entry of "PrinterBinConfig": tray number, tray type and paper code
// (u16 each), the level and the media code (u8 each), the feed bits (u32).
inline constexpr size_t kBinEntrySize = 12;
inline constexpr size_t kBinTray = 0;
inline constexpr size_t kBinType = 2;
inline constexpr size_t kBinPaper = 4;
inline constexpr size_t kBinLevel = 6;
inline constexpr size_t kBinMedia = 7;
inline constexpr size_t kBinFeed = 8;

// An entry of "PrinterOptConfig": the option's id and its value (u16 each).
inline constexpr size_t kOptionEntrySize = 8;
inline constexpr size_t kOptionId = 0;
inline constexpr size_t kOptionValue = 2;

// "ErrNoPaper2": the empty tray (u16), the paper code (u16), the media code
// (u8), 0 (u8), the feed bits (u16).
inline constexpr size_t kNoPaperSize = 8;
inline constexpr size_t kNoPaperTray = 0;
inline constexpr size_t kNoPaperPaper = 2;
inline constexpr size_t kNoPaperMedia = 4;
inline constexpr size_t kNoPaperFeed = 6;

// "PrinterDisplay": the panel's kind (u32), then its text as 32 UTF-16
// characters, terminated when shorter.
inline constexpr size_t kDisplayText = 4;
inline constexpr size_t kDisplayTextLength = 32;

}  // namespace qvstatus
