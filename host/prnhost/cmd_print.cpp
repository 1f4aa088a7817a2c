// prnhost print: the host plays an application that prints a document on a
// printer through a printer device context. The job's DEVMODE is built from
// the printer's (or the user's) with the --set values applied under the
// constraints and nothing saved; the document is the host's small page
// format; the output is the spooler's job, copied to --out.
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/manager/devicemodelmgr.h"
#include "framework/storage/storagetypes.h"
#include "framework/util/strutil.h"
#include "host/core/core_provider.h"
#include "host/core/ps_job_part.h"
#include "host/core/ps_provider.h"
#include "host/prnhost/command.h"
#include "host/prnhost/constraints.h"
#include "host/prnhost/errortext.h"
#include "host/prnhost/optioncheck.h"
#include "host/prnhost/session.h"
#include "platform/gdi/printerdriver.h"
#include "platform/internal.h"
#include "platform/testhooks.h"
#include "platform/winsync.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {

// Two commands share the PrintDc wrapper here: one prints a page document, the other runs escapes
// on a printer's device context. Each parses its arguments first, then opens a ManagerSession,
// applies the --set changes, takes the resulting DEVMODE and registers a core provider before it
// creates the device context. For printing, the document becomes a list of PrintPage, and RunPrint
// turns each page's settings into a DEVMODE and its items into GDI calls. A GDI call that fails
// throws PrintFailed, which both commands catch to print a message and return 1. UsageError and
// CommandError are not caught here and pass to the caller.
std::string JobStatusText(DWORD status);
namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// The document

struct PrintItem {
  // PrintableFrame has no statement in the document language. The built-in document uses it, and
  // its size comes from the device context when it is drawn, so x, y, w and h stay unused.
  enum Kind { Text, Rect, Frame, PrintableFrame } kind = Text;
  // Lengths are in points and are converted to device units while the page is drawn, because the
  // resolution is known only from the device context.
  double x = 0, y = 0, w = 0, h = 0, size = 0;
  // Percent of white: 0 is black and 100 is white. A rect without GREY keeps this 0 and so is
  // filled black.
  int grey = 0;
  std::string text;
};

// An unset paper or landscape means that the page says nothing about it and keeps what the page
// before it had. That is different from asking for portrait, which is landscape set to false.
struct PrintPage {
  std::optional<std::string> paper;
  std::optional<bool> landscape;
  std::vector<PrintItem> items;
};

// The whole word must be the number, so "12pt" fails on the end check. The range test also turns
// away the "inf" and "nan" spellings that from_chars accepts, since infinity is not below 1e6 and
// a NaN compares false.
bool PrintNumber(const std::string& word, double& value) {
  if (word.empty() || word[0] == '+') return false;
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && value >= 0 && value < 1e6;
}

// Splits off up to `count` words at blanks and tabs. `rest`, when given, receives what follows
// them with its inner spacing kept: "36 36 24 Page  one" with count 3 gives three words and the
// rest "Page  one". With fewer words than asked the result is simply shorter and `rest` is empty,
// so callers check the size.
std::vector<std::string> PrintWords(const std::string& line, size_t count, std::string* rest) {
  std::vector<std::string> words;
  size_t at = 0;
  while (words.size() < count) {
    at = line.find_first_not_of(" \t", at);
    if (at == std::string::npos) break;
    const size_t end = line.find_first_of(" \t", at);
    words.push_back(line.substr(at, end == std::string::npos ? std::string::npos : end - at));
    // At the end of the line the position becomes the line's size rather than npos, and the next
    // search then finds nothing.
    at = end == std::string::npos ? line.size() : end;
  }
  if (rest != nullptr) {
    at = line.find_first_not_of(" \t", at);
    *rest = at == std::string::npos ? std::string() : line.substr(at);
  }
  return words;
}

// Each byte that is not part of a well-formed UTF-8 sequence becomes "?".
std::string Utf8WithQuestionMarks(const std::string& text) {
  if (IsUtf8(text)) return text;
  std::string out;
  for (size_t at = 0; at < text.size(); ++at) {
    size_t end = at + 1;
    // The longest well-formed piece from here, at most four bytes.
    size_t good = 0;
    // All lengths from one to four are tried, without stopping at the first bad one, because the
    // first byte of a longer sequence is not well formed alone. For the bytes 61 FF 62 the pieces
    // are "a", none and "b", which gives "a?b".
    for (; end <= text.size() && end - at <= 4; ++end)
      if (IsUtf8(text.substr(at, end - at))) good = end - at;
    if (good == 0) {
      out += '?';
    } else {
      out.append(text, at, good);
      // The loop's own ++at supplies the last step, so only good - 1 is added here.
      at += good - 1;
    }
  }
  return out;
}

// Reads DOCUMENT; UsageError "FILE:LINE: message" for anything it does not
// take. The paper names are checked against `papers`.
std::vector<PrintPage> ReadPrintDocument(const std::string& path, const std::vector<std::string>& papers) {
  // Binary mode keeps the bytes as they are in the file; a carriage return at a line's end is
  // taken off below.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UsageError{path + ": cannot be read"};
  std::vector<PrintPage> pages;
  std::string line;
  int number = 0;
  // Tells a page made by a page statement from the one made silently for items that come before
  // it.
  bool seenPage = false;
  // The line's bytes are quoted escaped: a byte that is not UTF-8 as \xFF.
  auto fail = [&](const std::string& message) {
    // Throws, so the code after a call to fail can rely on the condition that was checked, such as
    // the number of words.
    throw UsageError{path + ":" + std::to_string(number) + ": " + Printable(message)};
  };
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Such bytes are printed as "?"; the user is told.
    if (!IsUtf8(line)) {
      std::fflush(stdout);
      std::fprintf(stderr, "prnhost print: %s:%d: warning: bytes that are not UTF-8 are printed as ?: %s\n",
                   path.c_str(), number, Printable(line).c_str());
    }
    // Blank lines and comment lines are skipped but already counted, so the line numbers in
    // messages match the file.
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::string rest;
    // The line has a character that is not a blank, so there is at least one word and head[0]
    // exists.
    const std::vector<std::string> head = PrintWords(line, 1, &rest);
    const std::string& statement = head[0];
    if (statement == "page") {
      PrintPage page;
      // A comment may follow the page's settings.
      if (const size_t hash = rest.find('#'); hash != std::string::npos) rest.erase(hash);
      for (const std::string& word : PrintWords(rest, 64, nullptr)) {
        const size_t equals = word.find('=');
        // Without an equals sign the key is the whole word and the value is empty. The paper test
        // therefore asks for the sign as well, and a bare "paper" ends in the general message.
        const std::string key = word.substr(0, equals), value = equals == std::string::npos ? "" : word.substr(equals + 1);
        if (key == "paper" && equals != std::string::npos) {
          // The name must match an option exactly, capitals included, because it is later used to
          // look up the paper's code.
          if (std::find(papers.begin(), papers.end(), value) == papers.end())
            fail("paper " + value + " is not a PaperSize option of the printer");
          page.paper = value;
        } else if (key == "orientation" && (value == "portrait" || value == "landscape")) {
          page.landscape = value == "landscape";
        } else {
          fail("page takes paper=OPTION and orientation=portrait|landscape, not " + word);
        }
      }
      // Statements before the first page statement belong to its page.
      if (!seenPage && pages.size() == 1) {
        // The silently made page gives its items to this one and is replaced by it, so a page
        // statement after early items sets that page's paper instead of starting a second page.
        // For "text ..." followed by "page orientation=landscape" the result is one landscape page
        // that holds the text.
        page.items = std::move(pages.front().items);
        pages.front() = std::move(page);
      } else {
        pages.push_back(std::move(page));
      }
      seenPage = true;
      continue;
    }
    PrintItem item;
    if (statement == "text") {
      std::string text;
      // The fourth part is taken as the rest of the line and not as a word, so the text keeps its
      // spaces and any "#" in it.
      const std::vector<std::string> words = PrintWords(rest, 3, &text);
      if (words.size() < 3 || text.empty()) fail("text takes X Y SIZE TEXT");
      if (!PrintNumber(words[0], item.x) || !PrintNumber(words[1], item.y)) fail("text: X and Y are lengths in points");
      // PrintNumber lets 0 through, which is fine for a position but not for a character height.
      if (!PrintNumber(words[2], item.size) || item.size <= 0) fail("text: SIZE is a length in points above 0");
      item.kind = PrintItem::Text;
      item.text = Utf8WithQuestionMarks(text);
    } else if (statement == "rect" || statement == "frame") {
      if (const size_t hash = rest.find('#'); hash != std::string::npos) rest.erase(hash);
      const std::vector<std::string> words = PrintWords(rest, 6, nullptr);
      // Only rect may have a fifth word, so the grey step below is never reached for a frame.
      const size_t wanted = statement == "rect" ? 5 : 4;
      if (words.size() < 4 || words.size() > wanted)
        fail(statement == "rect" ? "rect takes X Y W H [GREY]" : "frame takes X Y W H");
      if (!PrintNumber(words[0], item.x) || !PrintNumber(words[1], item.y) || !PrintNumber(words[2], item.w) ||
          !PrintNumber(words[3], item.h))
        fail(statement + ": X Y W H are lengths in points");
      item.kind = statement == "rect" ? PrintItem::Rect : PrintItem::Frame;
      if (words.size() == 5) {
        double grey = 0;
        // The limit of 100 is tested before the cast, so the cast stays in int's range. The
        // comparison then refuses fractions: 12.5 becomes 12 and differs.
        if (!PrintNumber(words[4], grey) || grey > 100 || grey != static_cast<int>(grey))
          fail("rect: GREY is a whole number from 0 (black) to 100 (white)");
        item.grey = static_cast<int>(grey);
      }
    } else {
      fail("unknown statement " + statement + " (page, text, rect and frame are known)");
    }
    // An item before the first page statement opens a page without settings. seenPage stays false,
    // so that the first page statement can still claim it.
    if (pages.empty()) pages.emplace_back();
    pages.back().items.push_back(item);
  }
  // The stream keeps a failure to read (or to hold a line) to itself.
  if (in.bad()) throw CommandError{path + ": cannot be read to its end (line " + std::to_string(number + 1) + ")"};
  // A document with no statements still prints one blank page. RunPrint relies on this when it
  // takes pages.front().
  if (pages.empty()) pages.emplace_back();
  return pages;
}

std::vector<PrintPage> DefaultPrintDocument() {
  std::vector<PrintPage> pages(2);
  for (size_t i = 0; i < pages.size(); ++i) {
    PrintItem frame;
    frame.kind = PrintItem::PrintableFrame;
    PrintItem line;
    line.kind = PrintItem::Text;
    // 36 points are half an inch from the left and the top of the printable area.
    line.x = 36;
    line.y = 36;
    line.size = 24;
    line.text = "Page " + std::to_string(i + 1) + " of " + std::to_string(pages.size());
    // The frame comes first, so the text is drawn over it where they meet.
    pages[i].items = {frame, line};
  }
  return pages;
}

// ---------------------------------------------------------------------------
// The application's device context

struct PrintFailed {
  std::string call;
  DWORD error;
};

// "CALL failed: error N (WORDS)", with the folder concerned when the spool
// folder refuses the job's file.
std::string PrintFailureText(const PrintFailed& failed) {
  std::string text = FailedCallText(failed.call, failed.error);
  if (failed.call == "StartDocW" || failed.error == ERROR_ACCESS_DENIED || failed.error == ERROR_DISK_FULL) {
    // Job number 1 serves only to form a spool file path whose parent folder is the one wanted; no
    // such job has to exist.
    const std::string folder = fs::path(qvplat::HostPath(qvplat::SpoolFilePath(1))).parent_path().string();
    // With an error code the checks do not throw, so a folder that cannot be examined does not
    // replace the failure being reported.
    std::error_code ec;
    if (!fs::exists(folder, ec)) text += ": the spool folder " + folder + " does not exist";
    else if (!fs::is_directory(folder, ec)) text += ": the spool folder " + folder + " is not a folder";
    else if (::access(folder.c_str(), W_OK) != 0) text += ": the spool folder " + folder + " is not writable";
    else if (failed.error == ERROR_DISK_FULL) text += ": in the spool folder " + folder;
  }
  return text;
}

// The application's printer device context, through the platform's GDI.
class PrintDc {
 public:
  PrintDc(const std::u16string& printer, const DEVMODEW* devmode) {
    dc_ = CreateDCW(u"WINSPOOL", printer.c_str(), nullptr, devmode);
    // The destructor does not run when the constructor throws, so the clean-up below can count on
    // a valid device context.
    if (dc_ == nullptr) throw PrintFailed{"CreateDCW", GetLastError()};
  }
  ~PrintDc() {
    // Reached with a job when an exception leaves between StartDoc and EndDoc, as can happen in
    // RunEscape. After EndDoc or Abort job_ is 0 and nothing is aborted.
    if (job_ != 0) AbortDoc(dc_);
    // The objects made here are deselected before they are deleted.
    SelectObject(dc_, GetStockObject(SYSTEM_FONT));
    SelectObject(dc_, GetStockObject(BLACK_PEN));
    SelectObject(dc_, GetStockObject(WHITE_BRUSH));
    DeleteDC(dc_);
    for (HGDIOBJ object : objects_) DeleteObject(object);
  }
  int Caps(int index) const { return GetDeviceCaps(dc_, index); }
  HDC Handle() const { return dc_; }
  // Changes the DEVMODE in the middle of a job. GDI does not allow ResetDC between StartPage and
  // EndPage, so RunPrint calls this before it starts the page.
  void Reset(const DEVMODEW* devmode) {
    if (ResetDCW(dc_, devmode) == nullptr) throw PrintFailed{"ResetDCW", GetLastError()};
  }
  DWORD StartDoc(const std::u16string& title, const std::optional<std::u16string>& output) {
    // A null output name sends the job to the printer's own port; a name makes the output go to
    // that file.
    DOCINFOW info{sizeof(DOCINFOW), title.c_str(), output ? output->c_str() : nullptr, nullptr, 0};
    const int job = StartDocW(dc_, &info);
    if (job <= 0) throw PrintFailed{"StartDocW", GetLastError()};
    // Stored only after success, so a StartDocW that failed leaves nothing for the destructor to
    // abort.
    job_ = static_cast<DWORD>(job);
    return job_;
  }
  void StartPage() {
    if (::StartPage(dc_) <= 0) throw PrintFailed{"StartPage", GetLastError()};
  }
  void EndPage() {
    if (::EndPage(dc_) <= 0) throw PrintFailed{"EndPage", GetLastError()};
  }
  void EndDoc() {
    const int result = ::EndDoc(dc_);
    // Cleared before the result is looked at: whether EndDoc worked or not, Abort and the
    // destructor must not abort the job afterwards.
    job_ = 0;
    if (result <= 0) throw PrintFailed{"EndDoc", GetLastError()};
  }
  void Abort() {
    if (job_ == 0) return;
    // Cleared first, so a second Abort or the destructor does nothing more.
    job_ = 0;
    AbortDoc(dc_);
  }
  void Text(LONG x, LONG y, LONG height, const std::u16string& text) {
    LOGFONTW font{};
    // A negative height asks for the height of the characters themselves; a positive one would
    // mean the cell, which includes the internal leading.
    font.lfHeight = -height;
    font.lfWeight = FW_NORMAL;
    const char16_t face[] = u"Arial";
    // The array includes its terminating zero, which is copied with the name; the rest of
    // lfFaceName is zero already from the initialisation.
    std::copy(std::begin(face), std::end(face), font.lfFaceName);
    HFONT handle = CreateFontIndirectW(&font);
    if (handle == nullptr) throw PrintFailed{"CreateFontIndirectW", GetLastError()};
    // Handed over before it is selected, so the font is deleted by the destructor even if one of
    // the next calls fails. It has to live on in any case, as it stays selected after this method.
    Keep(handle);
    if (SelectObject(dc_, handle) == nullptr) throw PrintFailed{"SelectObject", GetLastError()};
    if (!TextOutW(dc_, x, y, text.c_str(), static_cast<int>(text.size()))) throw PrintFailed{"TextOutW", GetLastError()};
  }
  void Fill(LONG x, LONG y, LONG w, LONG h, int grey) {
    // Scales percent to a byte with whole-number division: 0 gives 0, 50 gives 127 and 100 gives
    // 255. The same level in red, green and blue makes a grey.
    const BYTE level = static_cast<BYTE>(grey * 255 / 100);
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(level | (level << 8) | (level << 16)));
    if (brush == nullptr) throw PrintFailed{"CreateSolidBrush", GetLastError()};
    Keep(brush);
    // Rectangle draws its border with the current pen, which may be left over from Frame. The null
    // pen leaves only the filled area.
    if (SelectObject(dc_, brush) == nullptr || SelectObject(dc_, GetStockObject(NULL_PEN)) == nullptr)
      throw PrintFailed{"SelectObject", GetLastError()};
    if (!::Rectangle(dc_, x, y, x + w, y + h)) throw PrintFailed{"Rectangle", GetLastError()};
  }
  void Frame(LONG x, LONG y, LONG w, LONG h, LONG width) {
    // Colour 0 is black, and the width is in device units.
    HPEN pen = CreatePen(PS_SOLID, width, 0);
    if (pen == nullptr) throw PrintFailed{"CreatePen", GetLastError()};
    Keep(pen);
    // Rectangle also fills its inside with the current brush. The null brush keeps what was drawn
    // there before, which matters after a Fill.
    if (SelectObject(dc_, pen) == nullptr || SelectObject(dc_, GetStockObject(NULL_BRUSH)) == nullptr)
      throw PrintFailed{"SelectObject", GetLastError()};
    if (!::Rectangle(dc_, x, y, x + w, y + h)) throw PrintFailed{"Rectangle", GetLastError()};
  }

 private:
  // Objects are collected for the whole life of the device context and deleted together after it,
  // not after each item.
  void Keep(HGDIOBJ object) { objects_.push_back(object); }

  HDC dc_ = nullptr;
  DWORD job_ = 0;
  std::vector<HGDIOBJ> objects_;
};

// ---------------------------------------------------------------------------

DWORD PrintCount(const Args& args, const char* name, DWORD low) {
  const auto text = args.Option(name);
  // 0 stands for an option that was not given. The callers pass 1 as `low`, so a given value can
  // never be mistaken for it.
  if (!text) return 0;
  DWORD value = 0;
  if (!Qvpf::ParseUnsigned(text->c_str(), value) || value < low)
    throw UsageError{std::string(name) + " takes a whole number from " + std::to_string(low)};
  return value;
}

std::set<std::string> PrintTraceCategories(const Args& args) {
  std::set<std::string> categories;
  const auto list = args.Option("--trace");
  // No --trace means an empty set, while a --trace that names nothing is an error further down.
  if (!list) return categories;
  std::stringstream words(*list);
  std::string word;
  while (std::getline(words, word, ',')) {
    if (!core::PsTrace::Known().count(word))
      throw UsageError{"--trace knows calls, inject, hooks, writes, events, escapes, files, jobs, gdi and shell, not " + word};
    categories.insert(word);
  }
  if (categories.empty())
    throw UsageError{"--trace names at least one of calls, inject, hooks, writes, events, escapes, files, jobs, gdi and shell"};
  return categories;
}

// A job carries its DEVMODE only: a setting the plug-in keeps in another
// store (printer data, the user's registry key, the document-properties
// file, or nowhere) would be dropped without effect, so it is refused.
void RequireJobDevmodeSetting(Qvpf::CDeviceModelMgr& manager, const std::string& feature) {
  int32_t category = Qvpf::kCategoryNone;
  // A feature the manager cannot give a category for passes here without an error, as this check
  // is only about where a known setting is kept.
  if (!manager.GetFeatureCategory(&category, feature) || category == Qvpf::kCategoryDevmode) return;
  const char* kept = "";
  switch (category) {
    case Qvpf::kCategoryPrinterData: kept = "the printer data"; break;
    case Qvpf::kCategoryDocProperty:
    case Qvpf::kCategoryPrinterProperty:
    case Qvpf::kCategoryPopUp: kept = "the user's settings"; break;
    case Qvpf::kCategoryNonDev: kept = "the document properties"; break;
    case Qvpf::kCategoryTemporary: kept = "no store (it is not kept)"; break;
    default: kept = "the user's driver settings"; break;
  }
  throw UsageError{"--set " + feature + ": the job's devmode does not carry this setting (it is kept in " + kept +
                   "); change it with prnhost set"};
}

// The job's DEVMODE with a page's paper and orientation, as an application
// changes it.
std::vector<BYTE> PrintPageDevmode(std::vector<BYTE> devmode, Qvpf::CDeviceModelMgr& manager, const PrintPage& page) {
  auto* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
  if (page.paper) {
    std::vector<std::string> codes;
    LONG code = 0;
    // The option's name is turned into the number an application would put in dmPaperSize. The
    // DEVMODE is changed only if the option has such a number and it is above 0.
    if (manager.GetOptionAttributeList("PaperSize", *page.paper, "*dmPaperSize:", codes) == S_OK && !codes.empty() &&
        Qvpf::ParseSigned(codes.front().c_str(), code) && code > 0) {
      dm->dmPaperSize = static_cast<short>(code);
      dm->dmFields |= DM_PAPERSIZE;
      // A length, width or form name that is still marked valid would describe another paper
      // beside the new code, so their flags are dropped.
      dm->dmFields &= ~static_cast<DWORD>(DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME);
    }
  }
  if (page.landscape) {
    dm->dmOrientation = *page.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    dm->dmFields |= DM_ORIENTATION;
  }
  return devmode;
}

// Holds the stand-ins of one print run and puts them back at its end.
class PrintStandIns {
 public:
  ~PrintStandIns() {
    for (HANDLE mutex : mutexes_) CloseHandle(mutex);
    // The attributes are put back only if SharedNetwork changed them; the job observer is cleared
    // in either case.
    if (shared_) qvplat::test::SetReportedPrinterAttributes(0);
    qvplat::test::SetJobObserver(nullptr);
  }
  void Host32() { qvplat::test::SetCommandLine(u"C:\\Windows\\splwow64.exe 8192"); }
  void SharedNetwork() {
    shared_ = true;
    qvplat::test::SetReportedPrinterAttributes(PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK);
  }
  void Mutex(const std::string& name) {
    // The mutex is created without being owned. Its handle stays open until the end of the run
    // because a named mutex disappears with its last handle.
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name.c_str());
    if (mutex == nullptr) throw CommandError{"--app-mutex " + name + " cannot be created"};
    mutexes_.push_back(mutex);
  }
  void TraceJobs(const core::PsTrace& trace) {
    if (!trace.On("jobs")) return;
    // The observer keeps a reference to `trace`, which must outlive this object. In RunPrint it
    // does, as it is declared earlier and so destroyed later.
    qvplat::test::SetJobObserver([&trace](const qvplat::test::JobEvent& event) {
      switch (event.kind) {
        case qvplat::test::JobEvent::kStarted:
          trace.Line("jobs", "started " + std::to_string(event.jobId) + " \"" + qvplat::ToUtf8(event.document) +
                                 "\" priority " + std::to_string(event.priority));
          break;
        case qvplat::test::JobEvent::kPriority:
          trace.Line("jobs", "priority " + std::to_string(event.jobId) + " " + std::to_string(event.priority));
          break;
        case qvplat::test::JobEvent::kEnded:
          trace.Line("jobs", "ended " + std::to_string(event.jobId) + " " + JobStatusText(event.status));
          break;
      }
    });
  }

 private:
  bool shared_ = false;
  std::vector<HANDLE> mutexes_;
};

int RunPrint(const Args& args) {
  const std::string printerName = args.Require("--printer");
  const bool host32 = args.Flag("--host32");
  const bool deferred = args.Flag("--deferred");
  const bool sharedNetwork = args.Flag("--shared-network");
  const std::vector<std::string> appMutexes = args.OptionValues("--app-mutex");
  const bool user = args.Flag("--user");
  const std::vector<std::string> sets = args.OptionValues("--set");
  const auto out = args.Option("--out");
  const auto postscript = args.Option("--postscript");
  // Wrong arguments are refused before the printer's session is opened, so that a usage mistake
  // has no effects.
  if (postscript && postscript->empty()) throw UsageError{"--postscript takes a FILE"};
  const DWORD spoolLimit = PrintCount(args, "--spool-limit", 1);
  const DWORD spoolFail = PrintCount(args, "--spool-fail", 1);
  const std::set<std::string> categories = PrintTraceCategories(args);
  const auto pictures = args.Option("--png");
  // Asks whether the option is there first, because PrintCount would return 0 for a missing one
  // and the default here is 75.
  const DWORD pictureDpi = args.Option("--png-dpi") ? PrintCount(args, "--png-dpi", 1) : 75;
  if (pictureDpi > 1200) throw UsageError{"--png-dpi takes a whole number from 1 to 1200"};
  if (pictures && pictures->empty()) throw UsageError{"--png takes a folder"};
  const std::vector<std::string> positional =
      args.Positional({"--printer", "--set", "--title", "--out", "--postscript", "--trace", "--spool-limit",
                       "--spool-fail", "--app-mutex", "--png", "--png-dpi", "--do", "--tree"});
  if (positional.size() > 1) throw UsageError{"print takes one DOCUMENT"};
  const std::optional<std::string> document = positional.empty() ? std::nullopt : std::optional(positional[0]);
  std::string title = args.Option("--title").value_or("");
  // An empty --title counts as none, so the job gets the document's file name or the fixed title.
  if (title.empty()) title = document ? fs::path(*document).filename().string() : "prnhost test page";

  ManagerSession session(printerName, user ? 2 : 1, false);
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  std::vector<std::string> papers;
  manager.GetOptionNames("PaperSize", papers, 0);
  std::vector<std::string> hidden;
  manager.GetOptionNames("PaperSize", hidden, 0xFFFFFFFF);
  // The two lists are joined so that a document may name a paper from either of them.
  papers.insert(papers.end(), hidden.begin(), hidden.end());
  const std::vector<PrintPage> pages = document ? ReadPrintDocument(*document, papers) : DefaultPrintDocument();

  // For this job only: nothing is saved.
  for (const std::string& pair : sets)
    RequireJobDevmodeSetting(manager, pair.substr(0, pair.find('=')));
  ChangeForThisJob(manager, sets, true);
  // Taken after the changes, since these are the bytes the device context is created from.
  std::vector<BYTE> devmode = session.Devmode();

  const core::PsTrace trace(categories, [](const std::string& line) {
    // Standard output is flushed before each trace line and standard error after it, so the two
    // keep their order when both go to the same place.
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  });
  if (pictures) {
    std::error_code made;
    // A folder that is there already is not an error; `made` is set only when the folder cannot be
    // made.
    fs::create_directories(*pictures, made);
    if (made) throw CommandError{"--png " + *pictures + ": the folder cannot be made (" + made.message() + ")"};
  }
  // The host's core answers for the printer's device contexts.
  core::CoreDriverProvider provider(PrinterCoreOpener(), trace);
  // Has to come before CreateDCW, so that the new device context finds this provider.
  qvplat::RegisterPrinterDriverProvider(&provider);
  if (pictures) provider.SetPictures(*pictures, static_cast<int>(pictureDpi));
  // Declared after `trace` and `provider`, and therefore destroyed before them.
  PrintStandIns standIns;
  if (host32) standIns.Host32();
  if (sharedNetwork) standIns.SharedNetwork();
  for (const std::string& name : appMutexes) standIns.Mutex(name);
  provider.SetDeferred(deferred);
  standIns.TraceJobs(trace);
  if (trace.On("shell")) {
    qvplat::test::SetShellExecuteObserver([&trace](const qvplat::test::ShellExecuteCall& call) {
      trace.Line("shell", (call.verb.empty() ? std::string("open") : qvplat::ToUtf8(call.verb)) + " " +
                              qvplat::ToUtf8(call.file));
    });
  }
  if (trace.On("writes")) {
    qvplat::test::SetWritePrinterObserver([&trace](HANDLE, DWORD asked, DWORD written, BOOL result) {
      // Only writes that succeeded are traced. One that took 100 of 4096 bytes gives "spool 100 of
      // 4096", and a full one gives just its count.
      if (!result) return;
      trace.Line("writes", "spool " + std::to_string(written) +
                               (written < asked ? " of " + std::to_string(asked) : std::string()));
    });
  }

  // The dialogs that the job shows while it starts (the user-details
  // pop-up) are served the --do actions one by one, then Escape; the tree
  // of the innermost dialog is written before each, so the file shows the
  // dialog as the last action found it.
  const std::vector<std::string> actions = args.OptionValues("--do");
  for (const std::string& action : actions) {
    std::string error;
    // All the actions are parsed now, so a mistake in the third is found before a job exists and
    // not halfway through a dialog.
    if (!qvplat::test::ParseInputAction(action, &error)) throw UsageError{"bad action \"" + action + "\": " + error};
  }
  const std::optional<std::string> treeFile = args.Option("--tree");
  if (treeFile && treeFile->empty()) throw UsageError{"--tree takes a FILE"};
  // Where the tree goes is checked before the job starts, not found out
  // after it printed.
  if (treeFile) CheckOutputFile(*treeFile);
  if (out) CheckOutputFile(*out);
  if (postscript) CheckOutputFile(*postscript);
  size_t nextAction = 0;
  std::string treeFailure;
  // The callback refers to local variables of this function, so it must be removed on every way
  // out, exceptions included. The scope is declared after those variables and so ends before they
  // do.
  struct InputScope {
    bool active;
    ~InputScope() {
      if (active) qvplat::test::SetInputCallback(nullptr);
    }
  } inputScope{!actions.empty() || treeFile.has_value()};
  if (inputScope.active) {
    qvplat::test::SetInputCallback([&](HWND modal) -> std::optional<std::string> {
      if (treeFile && treeFailure.empty()) {
        // Each call empties the file and writes it anew, so the tree of the last call remains.
        // After a noted failure the writing is not tried again, but the actions go on.
        std::ofstream tree(*treeFile, std::ios::trunc);
        tree << qvplat::test::WindowTree(modal);
        if (!tree) treeFailure = "cannot write " + *treeFile;
      }
      // An empty answer means that no action is left, which the dialog receives as Escape.
      if (nextAction >= actions.size()) return std::nullopt;
      return actions[nextAction++];
    });
  }
  // What the dialogs could not do, and the actions no dialog took.
  auto reportActions = [&] {
    for (const auto& failure : qvplat::test::InputFailures())
      std::fprintf(stderr, "action %s: %s\n", failure.action.c_str(), failure.reason.c_str());
    // nextAction counts the actions that were handed out, so those from there on never reached a
    // dialog.
    for (size_t i = nextAction; i < actions.size(); ++i)
      std::fprintf(stderr, "action %s: no dialog was shown for it\n", actions[i].c_str());
    if (!treeFailure.empty()) std::fprintf(stderr, "%s\n", treeFailure.c_str());
  };

  const std::u16string printerWide = qvplat::FromUtf8(printerName);
  const std::u16string titleWide = qvplat::FromUtf8(title);
  std::optional<std::u16string> output;
  // Made absolute from the host's current folder before it is turned into a Windows path.
  if (out) output = qvplat::WindowsPath(fs::absolute(*out).string());
  DWORD job = 0;
  int printed = 0;
  std::unique_ptr<PrintDc> dc;
  try {
    // The first page's settings go into the DEVMODE given to CreateDCW, so the loop below needs no
    // reset for page 0.
    std::vector<BYTE> current = PrintPageDevmode(devmode, manager, pages.front());
    dc = std::make_unique<PrintDc>(printerWide, reinterpret_cast<DEVMODEW*>(current.data()));
    // Set after the device context exists and before the job starts, so creating the context
    // happens without the fault. A 0 stands for an option that was not given.
    if (spoolLimit != 0 || spoolFail != 0) qvplat::test::SetWritePrinterFault({spoolLimit, spoolFail, static_cast<DWORD>(ERROR_WRITE_FAULT)});
    job = dc->StartDoc(titleWide, output);
    for (size_t i = 0; i < pages.size(); ++i) {
      const PrintPage& page = pages[i];
      // A page without settings keeps the current DEVMODE. If page 1 sets A4, page 2 landscape and
      // page 3 nothing, then pages 2 and 3 are both A4 landscape, as each change builds on
      // `current`.
      if (i > 0 && (page.paper || page.landscape)) {
        std::vector<BYTE> next = PrintPageDevmode(current, manager, page);
        // Compared byte by byte, so a page that repeats the settings in force causes no ResetDCW.
        if (next != current) {
          current = next;
          dc->Reset(reinterpret_cast<DEVMODEW*>(current.data()));
        }
      }
      dc->StartPage();
      // Read again for each page, because a reset may have changed the device context.
      const double dpiX = dc->Caps(88), dpiY = dc->Caps(90);
      // 72 points are an inch, and adding 0.5 rounds to the nearest unit. At 600 dots per inch 36
      // points become 300 units and 1 point becomes 8 (8.33 rounded).
      auto px = [&](double points) { return static_cast<LONG>(points * dpiX / 72.0 + 0.5); };
      auto py = [&](double points) { return static_cast<LONG>(points * dpiY / 72.0 + 0.5); };
      for (const PrintItem& item : page.items) {
        switch (item.kind) {
          case PrintItem::Text: dc->Text(px(item.x), py(item.y), py(item.size), qvplat::FromUtf8(item.text)); break;
          case PrintItem::Rect: dc->Fill(px(item.x), py(item.y), px(item.w), py(item.h), item.grey); break;
          case PrintItem::Frame: dc->Frame(px(item.x), py(item.y), px(item.w), py(item.h), px(1)); break;
          // The two values come from the device context in device units, so only the line width
          // goes through px.
          case PrintItem::PrintableFrame: dc->Frame(0, 0, dc->Caps(8), dc->Caps(10), px(1)); break;
        }
      }
      dc->EndPage();
      ++printed;
    }
    dc->EndDoc();
    // Destroys the device context inside the try block, before the spool file is measured and read
    // below.
    dc.reset();
  } catch (const PrintFailed& failed) {
    // `dc` is still null if the PrintDc constructor threw. Otherwise the job is aborted and the
    // context destroyed while the provider is still there to serve it.
    if (dc != nullptr) dc->Abort();
    dc.reset();
    // The fault and the observer are set for the process and not for this job, so they are removed
    // here as well as on the normal way out.
    qvplat::test::SetWritePrinterFault({});
    qvplat::test::SetWritePrinterObserver(nullptr);
    std::fflush(stdout);
    reportActions();
    std::fprintf(stderr, "%s\n", PrintFailureText(failed).c_str());
    return 1;
  }
  reportActions();
  qvplat::test::SetWritePrinterFault({});
  qvplat::test::SetWritePrinterObserver(nullptr);
  std::error_code ec;
  // If the size cannot be read the line below says 0 bytes; the print itself still counts as done.
  const auto bytes = fs::file_size(qvplat::HostPath(qvplat::SpoolFilePath(job)), ec);
  std::printf("job %u \"%s\": %d pages, %llu bytes", job, Printable(title).c_str(), printed,
              static_cast<unsigned long long>(ec ? 0 : bytes));
  if (out) std::printf(" -> %s", out->c_str());
  std::printf("\n");
  if (postscript) {
    // What the printer's interpreter reads: the spooled job without its
    // special-pages ticket, its PJL header and its trailer.
    std::ifstream in(qvplat::HostPath(qvplat::SpoolFilePath(job)), std::ios::binary);
    if (!in) throw CommandError{"--postscript: the spooled job cannot be read"};
    const std::string spooled((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    // The reason comes back in `why` when no part is found, and it becomes the message.
    const std::optional<std::string> part = core::PostScriptPartOf(spooled, &why);
    if (!part) throw CommandError{"--postscript: " + why};
    std::ofstream file(*postscript, std::ios::binary | std::ios::trunc);
    file << *part;
    // Flushing first brings errors of buffered writes to light, such as a full disk, before
    // success is reported.
    if (!file.flush()) throw CommandError{"--postscript " + *postscript + ": the file cannot be written"};
    std::printf("postscript: %zu bytes -> %s\n", part->size(), postscript->c_str());
  }
  return 0;
}

// The object's constructor registers the command when the program starts. In the list at the end a
// name with "=" takes a value and one without is a flag.
const RegisterCommand kPrint(
    {"print", "print a document as an application does",
     "--printer NAME [--user] [--set FEATURE=VALUE]... [--title TEXT] [--out FILE] [--trace LIST]\n"
     "                [--spool-limit BYTES] [--spool-fail N] [--host32] [--deferred]\n"
     "                [--shared-network] [--app-mutex NAME]... [--png DIR [--png-dpi N]]\n"
     "                [--do ACTION]... [--tree FILE] [DOCUMENT]\n"
     "  --do ACTION        an input action (as for ui show) for a dialog the job\n"
     "                     shows while it starts (the user-details pop-up)\n"
     "  --tree FILE        the innermost such dialog's window tree, as the last\n"
     "                     action found it\n"
     "                [DOCUMENT]\n\n"
     "Plays an application that prints DOCUMENT on the printer: the job's DEVMODE\n"
     "is the printer's (--user: the user's) with each --set applied under the\n"
     "constraints (nothing is saved; a feature that holds bytes takes hexadecimal\n"
     "digits, padded with zero bytes); then CreateDCW, StartDocW, StartPage and\n"
     "EndPage for each page, EndDoc and DeleteDC. Prints\n"
     "  job ID \"TITLE\": N pages, B bytes [-> FILE]\n"
     "A call that fails is printed as \"CALL failed: error N (WHY)\", the job is aborted\n"
     "and the exit code is 1.\n"
     "  --title TEXT       the document's name (default DOCUMENT's file name, or\n"
     "                     \"prnhost test page\")\n"
     "  --out FILE         the spooler copies the job to FILE\n"
     "  --postscript FILE  the job's PostScript part alone (what the printer's\n"
     "                     interpreter reads after the ticket and the PJL) to FILE\n"
     "  --trace LIST       lines on standard error, categories separated by commas:\n"
     "                     calls (the rendering plug-in's calls), inject (its\n"
     "                     injection points), hooks (its hooks' results), writes\n"
     "                     (its WritePrinter and the spooler's writes), events\n"
     "                     (the document events and their results), escapes\n"
     "                     (each ExtEscape), files (files of the temporary folder\n"
     "                     created and deleted), jobs (spool jobs started, their\n"
     "                     priority changed, ended), gdi (each GDI call the\n"
     "                     plug-in makes on a Unidrv printer's DC while a document\n"
     "                     event runs: \"gdi: CALL ARGS\"), shell (each\n"
     "                     ShellExecuteW: \"shell: VERB FILE\")\n"
     "  --spool-limit N    every spooler write of the job takes at most N bytes\n"
     "  --spool-fail N     the Nth spooler write of the job fails (ERROR_WRITE_FAULT)\n"
     "  --host32           the document events run as in the 32-bit application\n"
     "                     print host (the process's image is splwow64.exe)\n"
     "  --deferred         the job is rendered after EndDoc by a separate rendering\n"
     "                     pass, as a print processor despools it\n"
     "  --shared-network   the printer reports itself shared and a network printer\n"
     "  --app-mutex NAME   a named mutex created before CreateDCW, as an application\n"
     "                     of the settings interface does (may be repeated)\n"
     "  --png DIR          a Unidrv printer's pages are also drawn as DIR/page-N.png\n"
     "  --png-dpi N        their resolution (default 75)\n\n"
     "DOCUMENT has one statement a line; # starts a comment (TEXT runs to the\n"
     "end of its line). Lengths in points from the top left corner of the\n"
     "printable area. Statements before the first page belong to page 1.\n"
     "  page [paper=OPTION] [orientation=portrait|landscape]\n"
     "                     a page; OPTION a PaperSize option of the printer\n"
     "  text X Y SIZE TEXT a line in Arial (the core's device font)\n"
     "  rect X Y W H [GREY] a filled rectangle, GREY 0 (black) to 100 (white)\n"
     "  frame X Y W H      a 1-point outline\n"
     "Without DOCUMENT two pages are printed, each with a frame around the\n"
     "printable area and the line \"Page N of 2\".\n",
     RunPrint,
     std::vector<std::string>{"--printer=", "--user", "--set=", "--title=", "--out=", "--postscript=", "--trace=",
                              "--spool-limit=", "--spool-fail=", "--host32", "--deferred", "--shared-network", "--app-mutex=",
                              "--png=", "--png-dpi=", "--do=", "--tree="}});


// ---------------------------------------------------------------------------
// prnhost escape

struct EscapeCall {
  DWORD code = 0;
  std::vector<BYTE> input;
  // Unset means that no output was asked for. 0 is a given size: the result line then ends in a
  // space with no digits after it.
  std::optional<DWORD> outSize;
};

// Splits CODE[:INHEX[:OUTSIZE]] at the first two colons. "0x11:0a0b:4" gives code 17, the input
// bytes 0A 0B and a 4-byte output buffer, and "17::4" gives the same without input.
EscapeCall ParseEscapeCall(const std::string& text) {
  EscapeCall call;
  const size_t first = text.find(':');
  const std::string code = text.substr(0, first);
  bool ok = false;
  if (code.size() > 2 && (code.rfind("0x", 0) == 0 || code.rfind("0X", 0) == 0)) {
    // from_chars does not take the "0x" prefix itself, so it starts after it. The end must be
    // reached, or "0x1g" would pass as 1.
    const auto [end, ec] = std::from_chars(code.data() + 2, code.data() + code.size(), call.code, 16);
    ok = ec == std::errc() && end == code.data() + code.size();
  } else if (!code.empty()) {
    ok = Qvpf::ParseUnsigned(code.c_str(), call.code);
  }
  if (!ok) throw UsageError{"escape CODE is decimal or 0x-prefixed hexadecimal, not " + code};
  if (first == std::string::npos) return call;
  const size_t second = text.find(':', first + 1);
  const std::string hex = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  // Both tests come before the conversion, so each stoul call below gets exactly two valid digits
  // and cannot throw.
  if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    throw UsageError{"escape INHEX is pairs of hexadecimal digits, not " + hex};
  for (size_t i = 0; i < hex.size(); i += 2) call.input.push_back(static_cast<BYTE>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  if (second != std::string::npos) {
    DWORD size = 0;
    // The limit of 0x1000000 is 16 MiB and bounds the buffer that RunEscape allocates for this
    // call.
    if (!Qvpf::ParseUnsigned(text.substr(second + 1).c_str(), size) || size > 0x1000000)
      throw UsageError{"escape OUTSIZE is a byte count, not " + text.substr(second + 1)};
    call.outSize = size;
  }
  return call;
}

int RunEscape(const Args& args) {
  const std::string printerName = args.Require("--printer");
  const std::vector<std::string> sets = args.OptionValues("--set");
  const bool document = args.Flag("--document");
  const std::vector<std::string> positional = args.Positional({"--printer", "--set"});
  if (positional.empty()) throw UsageError{"escape takes at least one CODE[:INHEX[:OUTSIZE]]"};
  std::vector<EscapeCall> calls;
  // The calls are all parsed before the printer is opened, so a bad last argument stops the
  // command before the first escape runs.
  for (const std::string& text : positional) calls.push_back(ParseEscapeCall(text));

  ManagerSession session(printerName, 1, false);
  Qvpf::CDeviceModelMgr& manager = session.Manager();
  ChangeForThisJob(manager, sets, false);
  std::vector<BYTE> devmode = session.Devmode();
  const core::PsTrace trace;
  core::CoreDriverProvider provider(PrinterCoreOpener(), trace);
  qvplat::RegisterPrinterDriverProvider(&provider);
  try {
    // Lives inside the try block, so when a call throws, the context is destroyed and an open job
    // aborted before the handler runs, with the provider still registered.
    PrintDc dc(qvplat::FromUtf8(printerName), reinterpret_cast<DEVMODEW*>(devmode.data()));
    if (document) {
      dc.StartDoc(u"prnhost escape", std::nullopt);
      dc.StartPage();
    }
    for (const EscapeCall& call : calls) {
      // Filled with zero bytes, so what an escape does not write is printed as 00.
      std::vector<BYTE> output(call.outSize.value_or(0));
      // An empty input or output is passed as a null pointer with size 0. The result is printed
      // whatever it is: a negative one does not stop the calls after it or change the exit code.
      const int result = ExtEscape(dc.Handle(), static_cast<int>(call.code), static_cast<int>(call.input.size()),
                                   call.input.empty() ? nullptr : reinterpret_cast<LPCSTR>(call.input.data()),
                                   static_cast<int>(output.size()),
                                   output.empty() ? nullptr : reinterpret_cast<LPSTR>(output.data()));
      std::string line = core::PsHex(call.code) + " = " + std::to_string(result);
      if (call.outSize) {
        line += " ";
        static const char kDigits[] = "0123456789abcdef";
        for (BYTE b : output) {
          // High half first, so the byte 4A is printed as "4a". The whole buffer is printed,
          // whatever the escape returned.
          line += kDigits[b >> 4];
          line += kDigits[b & 0x0F];
        }
      }
      std::printf("%s\n", line.c_str());
    }
    if (document) {
      dc.EndPage();
      dc.EndDoc();
    }
  } catch (const PrintFailed& failed) {
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", PrintFailureText(failed).c_str());
    // The provider is a local object, so its registration has to go before the function returns
    // and the pointer becomes invalid.
    qvplat::RegisterPrinterDriverProvider(nullptr);
    return 1;
  }
  // The device context is gone by now, as it ended with the try block, so nothing of this command
  // still needs the provider.
  qvplat::RegisterPrinterDriverProvider(nullptr);
  return 0;
}

const RegisterCommand kEscape(
    {"escape", "run escapes on a printer's device context",
     "--printer NAME [--set FEATURE=VALUE]... [--document] CODE[:INHEX[:OUTSIZE]]...\n\n"
     "Makes a device context of the printer (its DEVMODE the printer's with each\n"
     "--set applied under the constraints), runs ExtEscape for each CODE in order\n"
     "(inside a started document and page with --document) and ends it. CODE is\n"
     "decimal or 0x-prefixed hexadecimal, INHEX the input bytes in hexadecimal\n"
     "(none when empty), OUTSIZE the size of an output buffer. One line an\n"
     "escape on standard output:\n"
     "  0xCODE = RESULT [OUTPUT IN HEXADECIMAL]\n",
     RunEscape, std::vector<std::string>{"--printer=", "--set=", "--document"}});
}  // namespace
}  // namespace prnhost
