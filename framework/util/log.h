// The debug log for field diagnosis: a text file that stays off unless the
// driver's configuration file switches it on ("Log" in the section "Log":
// a mask in decimal or, after "0x", hexadecimal). When on, the entry points
// of the plug-ins write marker lines and dump the public devmode, its field
// flags and a few private settings to "DEBUG_LOG.txt" in the folder
// "DEBUG_LOG" at the root of the system drive.
//
// Every place that logs makes a CLog on the stack, writes lines and lets it
// go. The flags are read once per process, at the first CLog; the file is
// opened then (when the flags are not 0) and kept open for the process. Each
// CLog collects its text and hands every complete line to the shared file
// under one process-wide lock, so lines of different threads never mix; the
// file is opened for appending and shared, so several processes may write
// at once.
//
// Secrets stay out of the file: the value of a setting whose feature is
// marked "*Security: Encrypt", or whose name is that of a password or
// passcode, is written as kLogSecretMask.
#pragma once

#include <ostream>
#include <streambuf>
#include <string>

#include "platform/win32.h"
#include "platform/wingdi.h"

namespace Qvpf {

class CDeviceModel;
class IDeviceModelMgr;

// Flag bits. The three dump bits act only inside a marker block that one of
// the marker bits switches on; other bits have no effect.
inline constexpr DWORD kLogPublicDevmode = 0x1;
inline constexpr DWORD kLogDmFields = 0x2;
inline constexpr DWORD kLogPrivateSettings = 0x4;
inline constexpr DWORD kLogStartDoc = 0x100000;          // rendering plug-in: start of each document
inline constexpr DWORD kLogDevmodeMerge = 0x1000000;     // UI plug-in: devmode merge request
inline constexpr DWORD kLogDevmodeConvert = 0x2000000;   // UI plug-in: devmode convert request
inline constexpr DWORD kLogDocumentPropertySheets = 0x4000000;

// The marker lines of the blocks.
inline constexpr const char* kLogMarkerStartDoc = "<PS::OEMStartDoc> in";
inline constexpr const char* kLogMarkerDevmodeMerge = "<IOemUI::DevMode OEMDM_MERGE> out";
inline constexpr const char* kLogMarkerDevmodeConvert = "<IOemUI::DevMode OEMDM_CONVERT> in";
inline constexpr const char* kLogMarkerDocumentPropertySheetsIn = "<IOemUI::DocumentPropertySheets> in";
inline constexpr const char* kLogMarkerDocumentPropertySheetsOut = "<IOemUI::DocumentPropertySheets> out";

// What a secret setting's value is written as.
inline constexpr const char* kLogSecretMask = "********";

// The width of the name field of a dump line.
inline constexpr size_t kLogNameWidth = 25;

class CLog : public std::ostream {
 public:
  // Attaches the stream to the process-wide log file, sets left
  // justification and, at the first construction in the process, reads the
  // flags and opens the file. While the file is not open the stream is in
  // its failed state and writes nothing.
  CLog();
  // Hands over what is left of the text, clears left justification and
  // detaches the stream; the file stays open.
  ~CLog() override;
  CLog(const CLog&) = delete;
  CLog& operator=(const CLog&) = delete;

  // Once per process, whatever the outcome: the flags from the
  // configuration file (GetConfigurationFilePath; without one the flags stay
  // 0), then, when they are not 0, the log file opened for appending.
  static void InitializeOnce();
  // The flags (0 until the first CLog or InitializeOnce).
  static DWORD GetFlags();
  // Whether the log file is open.
  static bool IsOpen();
  // Puts the log back as it is when the module is loaded: the file closed,
  // the flags 0, nothing read yet, root and folder forgotten. For the
  // module's unload and for tests that start from a fresh system.
  static void ResetProcessState();

 private:
  // Collects the text of one CLog and hands each complete line (and, at a
  // flush, any incomplete rest) to the shared file.
  class LineBuffer : public std::streambuf {
   public:
    ~LineBuffer() override;

   protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

   private:
    void EmitLines(bool all);
    std::string m_pending;
  };

  LineBuffer m_buffer;
};

// The system-drive root: the Windows directory up to and including its
// first "\" (for example "C:\"); worked out once and remembered.
WString GetLogRoot();
// The root followed by "DEBUG_LOG\". The folder is created when missing,
// for the process's user alone; the result is remembered only when the
// folder is usable: a real folder (not a link), the user's own and
// writable by nobody else. The log file is opened only in a remembered
// folder, and never through a link.
WString GetLogFolder();

// One dump line: the name left-justified in a field of kLogNameWidth blanks
// (never cut), "=  " and the value; then "\n" and a flush.
void WriteLogLine(std::ostream& out, const std::string& name, const std::string& value);
// A plain line: the text, "\n" and a flush.
void WriteLogText(std::ostream& out, const std::string& text);

// "<PublicDevmode>" and one line per field of the devmode in declared order
// (the printer variant of the unions). Only the bytes below dmSize and below
// `bufferSize` are read: a field that does not lie wholly inside them gets
// no line. A null devmode writes "lpDevmode = NULL" instead.
void DumpPublicDevmode(std::ostream& out, const DEVMODEW* devmode, DWORD bufferSize = 0xFFFFFFFFu);
// "<dmFields>" and 30 lines, "ON" or "OFF" per field flag, read with the
// same bound (without dmFields inside it only the heading is written). A
// null devmode writes "lpDevmode = NULL" instead.
void DumpDmFields(std::ostream& out, const DEVMODEW* devmode, DWORD bufferSize = 0xFFFFFFFFu);
// "<PrivateDevmode>" and the current options of "OutputBin",
// "OutputMethod", "OutputColor" and "BypassPaperType" (the last one not
// when "PDLKind" defaults to "PS"), from a description device model or from
// the device-model manager. A setting that cannot be read gets the line
// "Failed to get the setting of " and its name; a null model or manager
// writes that line for every feature.
void DumpPrivateDevmodeFromModel(std::ostream& out, CDeviceModel* model);
void DumpPrivateDevmodeFromManager(std::ostream& out, IDeviceModelMgr* manager);

// One marker block: nothing unless `markerBit` is among the flags;
// otherwise the marker line, then each dump whose bit is set (public
// devmode, field flags, private settings), the devmode read within
// `devmodeSize` bytes. Each writes through its own CLog.
void LogMarkerBlockWithModel(DWORD markerBit, const char* marker, const DEVMODEW* devmode, DWORD devmodeSize,
                             CDeviceModel* model);
void LogMarkerBlockWithManager(DWORD markerBit, const char* marker, const DEVMODEW* devmode, DWORD devmodeSize,
                               IDeviceModelMgr* manager);

}  // namespace Qvpf
