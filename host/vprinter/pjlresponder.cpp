// The virtual printer's PJL replies and its status block.
#include "host/vprinter/pjlresponder.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qvhost {
namespace {

// PJL's universal exit sequence. Line() removes it before it looks at what a line says.
const std::string kExit = "\x1B%-12345X";

// Returns the text between the quotes after KEY=, so NAME="A B" gives A B. The 2 steps over the
// equals sign and the opening quote. A missing key or closing quote gives an empty string.
std::string Quoted(const std::string& line, const std::string& key) {
  const size_t at = line.find(key + "=\"");
  if (at == std::string::npos) return std::string();
  const size_t start = at + key.size() + 2, end = line.find('"', start);
  return end == std::string::npos ? std::string() : line.substr(start, end - start);
}

// Turns each 3 bytes into 4 characters, with absent bytes taken as 0 and marked by padding. 95
// bytes make 32 groups, the last with 2 bytes, so the result has 128 characters and ends in one
// equals sign.
std::string Base64(const unsigned char* b, size_t length) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < length; i += 3) {
    const uint32_t n = (uint32_t{b[i]} << 16) | (i + 1 < length ? uint32_t{b[i + 1]} << 8 : 0) |
                       (i + 2 < length ? b[i + 2] : 0);
    out += abc[(n >> 18) & 63];
    out += abc[(n >> 12) & 63];
    out += i + 1 < length ? abc[(n >> 6) & 63] : '=';
    out += i + 2 < length ? abc[n & 63] : '=';
  }
  return out;
}

}  // namespace

// Fields are written big-endian at fixed offsets, and bytes not set here stay 0. A shifted offset
// changes what the reader of the block sees, not its length.
std::string StatusBlockField(const DeviceState& s) {
  unsigned char b[95] = {};
  // High byte first: 0x010F is stored as 01 0F.
  auto put16 = [&](int at, uint16_t v) {
    b[at] = static_cast<unsigned char>(v >> 8);
    b[at + 1] = static_cast<unsigned char>(v);
  };
  auto put32 = [&](int at, uint32_t v) {
    put16(at, static_cast<uint16_t>(v >> 16));
    put16(at + 2, static_cast<uint16_t>(v));
  };
  put32(0, s.deviceCode);
  b[12] = 18;  // the block's format
  b[14] = s.memoryUnits;
  put16(15, s.coverBits);
  // Toner levels start at bytes 17, 19, 21 and 23, drum levels at 25, 27, 29 and 31. The shift
  // puts the level in the first byte of each pair, so 80 is stored as 50 00 in hexadecimal.
  for (int i = 0; i < 4; ++i) {
    put16(17 + 2 * i, static_cast<uint16_t>(s.toner[i] << 8));
    put16(25 + 2 * i, static_cast<uint16_t>(s.drum[i] << 8));
  }
  // The trays are 6 bytes apart, at 42, 48 and 54, and only the first 2 bytes of each are filled.
  for (int i = 0; i < 3; ++i) put16(42 + 6 * i, s.trays[i]);
  put16(66, static_cast<uint16_t>(1 << 13));
  put16(68, s.options);
  put32(70, s.jamBits);
  b[78] = s.creditUnitKb;
  b[79] = s.creditFree;
  return "STS:" + Base64(b, sizeof(b));
}

bool NamedDeviceState(const std::string& name, DeviceState* state) {
  struct Named {
    const char* name;
    uint32_t code;
  };
  // Device codes of the monitor's status map: 246 ready, 175 printing, 100
  // paper jam, 168 a cover open, 222 toner low (ready), 171 out of paper, 95 off
  // line, 211 warming up.
  static const Named kNamed[] = {{"ready", 246},     {"printing", 175},  {"paper-jam", 100}, {"cover-open", 168},
                                 {"toner-low", 222}, {"paper-out", 171}, {"offline", 95},    {"warming-up", 211}};
  for (const Named& named : kNamed) {
    if (name != named.name) continue;
    *state = DeviceState();
    // The state was just reset to its defaults, so nothing from an earlier state mixes with this
    // one. For an unknown name the loop ends without touching *state.
    state->deviceCode = named.code;
    if (name == "paper-jam") state->jamBits = 1;
    // The default is 0x010F with every cover closed; this value clears bit 0 alone.
    if (name == "cover-open") state->coverBits = 0x010E;
    if (name == "toner-low") state->toner[0] = 5;
    // Clears tray 1's paper level and keeps its kind, media and paper codes: 0xB086 becomes
    // 0x8086.
    if (name == "paper-out") state->trays[1] &= static_cast<uint16_t>(~0x3000);
    return true;
  }
  return false;
}

// Writes the job to a temporary file, runs gs on it through the shell and waits for it to end.
// Whenever ran stays false the caller counts pages in another way, so each early return leaves the
// result at its defaults.
RenderResult RunGhostscript(const std::string& postscript, const std::string& renderFolder, const std::string& name) {
  RenderResult result;
  char path[] = "/tmp/prnvprinter-job-XXXXXX";
  // mkstemp creates the file and writes its name over the X characters, which is why path is an
  // array and not a literal.
  const int fd = mkstemp(path);
  if (fd < 0) return result;
  // A short write counts as a failure, since a cut job would give a wrong page count.
  const bool wrote = ::write(fd, postscript.data(), postscript.size()) == static_cast<ssize_t>(postscript.size());
  ::close(fd);
  if (!wrote) {
    ::unlink(path);
    return result;
  }
  // The bounding-box device names each page it ends; with a render folder
  // every page is also written as a PNG. The job's name is not put into
  // the command line: only hexadecimal digits of it are.
  std::string safeName;
  // Lower-case digits are dropped as well: "JOB-1A" becomes B1A. A name with nothing left is
  // replaced by "job".
  for (char c : name)
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) safeName += c;
  if (safeName.empty()) safeName = "job";
  // The bounding boxes are written to standard error, and popen reads standard output, so the two
  // are joined.
  std::string command = "gs -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox '" + std::string(path) + "' 2>&1";
  // A single quote in the folder's name would end the quoting in the command. Such a folder gets
  // no PNG files, and the pages are counted from the bounding boxes.
  if (!renderFolder.empty() && renderFolder.find('\'') == std::string::npos)
    command = "gs -dSAFER -dBATCH -dNOPAUSE -sDEVICE=png16m -r72 -sOutputFile='" + renderFolder + "/" + safeName +
              "-%d.png' '" + std::string(path) + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    ::unlink(path);
    return result;
  }
  std::string output;
  char buffer[4096];
  // Reads to the end before pclose, so that gs is not left blocked on a full pipe.
  for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0;) output.append(buffer, n);
  const int status = pclose(pipe);
  ::unlink(path);
  // The shell exits with 127 when it cannot find the command, which is how a machine without gs is
  // told from a job that failed.
  result.ran = WIFEXITED(status) && WEXITSTATUS(status) != 127;
  // The text is searched too, so an error message counts as a failure even with exit code 0.
  result.error = !WIFEXITED(status) || WEXITSTATUS(status) != 0 || output.find("Error:") != std::string::npos;
  // Tests the command as well as the folder, because a folder may have been passed over above. The
  // search text includes both percent signs, so the %%HiResBoundingBox line of the same page is
  // not counted again.
  if (renderFolder.empty() || command.find("png16m") == std::string::npos) {
    for (size_t at = output.find("%%BoundingBox:"); at != std::string::npos; at = output.find("%%BoundingBox:", at + 1))
      ++result.pages;
  } else {
    // A page a file.
    for (;;) {
      // Files are numbered from 1 and the count stops at the first missing one: with B1A-1.png and
      // B1A-2.png present and no B1A-3.png, it is 2.
      const std::string file = renderFolder + "/" + safeName + "-" + std::to_string(result.pages + 1) + ".png";
      std::FILE* page = std::fopen(file.c_str(), "rb");
      if (!page) break;
      std::fclose(page);
      ++result.pages;
    }
  }
  return result;
}

// Adds the form feed that ends a reply and applies the faults that change a reply's shape. Silent
// and Garbage are left to Send, which these replies pass through as well.
void PjlResponder::Queue(const std::string& reply) {
  if (fault_ == ReplyFault::Huge) {
    Send(reply + std::string(size_t{1} << 20, 'x') + "\r\n\f");
    return;
  }
  if (fault_ == ReplyFault::Noise) {
    Send(std::string(8192, 'z'));
    return;
  }
  Send(fault_ == ReplyFault::NoFormFeed ? reply : reply + "\f");
}

// Everything the device says by itself comes through here, so Silent also drops job and page
// messages. The length of 10 counts the three control bytes, "junk" and the three line-end bytes.
void PjlResponder::Send(const std::string& text) {
  if (fault_ == ReplyFault::Silent) return;
  if (fault_ == ReplyFault::Garbage) out_ += std::string("\x01\x02\x7Fjunk\r\n\f", 10);
  out_ += text;
}

// Letting go sends the END messages collected meanwhile in one piece and marks the device idle,
// even if no message was waiting.
void PjlResponder::HoldJobEnd(bool hold) {
  hold_ = hold;
  if (!hold) busy_ = false;
  if (!hold && !heldEnd_.empty()) {
    Send(heldEnd_);
    heldEnd_.clear();
  }
}

// Data may arrive cut at any byte: "@PJL INFO ST" waits in partial_ until "ATUS" and its line feed
// come. Only complete lines go to Line(), and they are removed together after the loop.
void PjlResponder::Take(const char* data, size_t length) {
  partial_.append(data, length);
  size_t at = 0;
  for (size_t lf; (lf = partial_.find('\n', at)) != std::string::npos; at = lf + 1)
    Line(partial_.substr(at, lf - at));
  partial_.erase(0, at);
  // Data without line ends is not kept without bound.
  if (partial_.size() > (1u << 16)) partial_.clear();
}

// Removes what it returns, so each byte is handed over once; an empty string means there is
// nothing to read.
std::string PjlResponder::Give(size_t max, bool whole) {
  if (fault_ == ReplyFault::OneByte && max > 1 && !whole) max = 1;
  const std::string piece = out_.substr(0, max);
  out_.erase(0, piece.size());
  return piece;
}

void PjlResponder::Line(const std::string& raw) {
  std::string line = raw;
  // Host software may put the exit sequence directly before a PJL command. Left in place, it would
  // keep the line from starting with @PJL, and the command would be taken for job data.
  for (size_t exit; (exit = line.find(kExit)) != std::string::npos;) line.erase(exit, kExit.size());
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  // A PostScript end of job (control-D) before the universal exit ends the
  // language, not the PJL line after it.
  if (line.size() > 4 && line[0] == '\x04' && line.find("@PJL", 1) == line.find_first_not_of('\x04'))
    line.erase(0, line.find_first_not_of('\x04'));
  // PJL lines are read wherever they stand at a line's start.
  if (line.rfind("@PJL", 0) != 0) {
    // The job's data, printed at its end.
    if (jobData_.size() < (64u << 20)) jobData_ += line + "\n";
    // Data gets no reply. Once 64 MiB are held, further lines are dropped, so pages beyond that
    // point are not counted.
    return;
  }
  // Comparisons without a prefix search need the exact line. A PJL line that matches no branch is
  // passed over without a reply.
  if (line == "@PJL USTATUSOFF") {
    jobOn_ = pageOn_ = deviceOn_ = false;
    ++statusOff_;
  } else if (line.rfind("@PJL USTATUS ", 0) == 0) {
    // One =ON anywhere in the line switches on each kind it names; without it, as in JOB=OFF, they
    // are switched off.
    const bool on = line.find("=ON") != std::string::npos;
    if (line.find("JOB=") != std::string::npos) jobOn_ = on;
    if (line.find("PAGE=") != std::string::npos) pageOn_ = on;
    if (line.find("DEVICE=") != std::string::npos) deviceOn_ = on;
  } else if (line == "@PJL INFO STATUS") {
    const std::string display = fault_ == ReplyFault::LongDisplay ? std::string(100 * 1024, 'x') : "Ready";
    Queue("@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"" + display + "\"\r\nONLINE=TRUE\r\n");
  } else if (line == "@PJL INFO VARIABLES") {
    Queue("@PJL INFO VARIABLES\r\nCOPIES=1 [2 RANGE]\r\n\t1\r\n\t999\r\nPOWERSAVETIME=30 [2 RANGE]\r\n\t1\r\n"
          "\t240\r\nOUTBIN=OUTTRAY1 [2 ENUMERATED]\r\n\tOUTTRAY1\r\n\tOUTTRAY2\r\n");
  } else if (line.rfind("@PJL INQUIRE ", 0) == 0) {
    // 13 is the length of "@PJL INQUIRE " with its trailing space. A variable not known here is
    // answered with a question mark.
    const std::string name = line.substr(13);
    const std::string value = name == "OUTBIN" ? "OUTTRAY1" : name == "POWERSAVETIME" ? "30" : "?";
    Queue("@PJL INQUIRE " + name + "\r\n" + value + "\r\n");
  } else if (line == "@PJL INFO ASSETPLATE") {
    Queue("@PJL INFO ASSETPLATE\r\nQV04510\r\n");
  } else if (line == "@PJL DINQUIRE LANG") {
    Queue("@PJL DINQUIRE LANG\r\nENGLISH\r\n");
  } else if (line == "@PJL INFO CONFIG") {
    Queue("@PJL INFO CONFIG\r\nIN TRAYS [2 ENUMERATED]\r\n\tINTRAY1\r\n\tINTRAY2\r\nDUPLEX\r\nMEMORY=262144\r\n");
  } else if (line == "@PJL INFO PAGECOUNT") {
    Queue("@PJL INFO PAGECOUNT\r\nPAGECOUNT=1234\r\n");
  } else if (line.rfind("@PJL ECHO", 0) == 0) {
    // The line comes back unchanged, so a host can look for its own text to tell where its replies
    // begin.
    Queue(line + "\r\n");
  } else if (line.rfind("@PJL JOB", 0) == 0) {
    // A new job starts from nothing: data left from before this line is dropped, or its pages
    // would be added to this job's.
    jobName_ = Quoted(line, "NAME");
    busy_ = true;
    pages_ = 0;
    jobData_.clear();
    if (jobOn_) Queue("@PJL USTATUS JOB\r\nSTART\r\nNAME=\"" + jobName_ + "\"\r\n");
  } else if (line.rfind("@PJL EOJ", 0) == 0) {
    bool failed = false;
    // The pages must be counted first, as the messages below report them. This call waits for
    // Ghostscript, so the replies to later lines wait too.
    pages_ = CountJobPages(&failed);
    if (pageOn_)
      for (int page = 1; page <= pages_; ++page) Queue("@PJL USTATUS PAGE\r\n" + std::to_string(page) + "\r\n");
    // A job without pages leaves the last reported page as it was.
    if (pages_) lastPage_ = pages_;
    // The form feed is part of the text because this message goes through Send and not Queue; the
    // faults handled in Queue therefore do not change it. The name comes from the end-of-job line,
    // not from the job line.
    const std::string end = "@PJL USTATUS JOB\r\nEND\r\n" + std::string(failed ? "RESULT=POSTSCRIPT ERROR\r\n" : "") +
                            "NAME=\"" + Quoted(line, "NAME") + "\"\r\nPAGES=" + std::to_string(pages_) + "\r\n\f";
    if (jobOn_) {
      // Appended, not assigned, so several jobs that end while held keep their messages in order.
      // The device stays busy until HoldJobEnd(false).
      if (hold_) heldEnd_ += end;
      else Send(end);
    }
    if (!hold_) busy_ = false;
  }
}

int PjlResponder::CountJobPages(bool* failed) {
  // The job's PostScript goes through Ghostscript, which counts its pages;
  // without Ghostscript each "showpage" is a page.
  int pages = 0;
  *failed = false;
  const RenderResult render = RunGhostscript(jobData_, renderFolder_, jobName_);
  if (render.ran) {
    pages = render.pages;
    *failed = render.error;
  } else {
    // Steps on by 8, the length of the word. On this path no error can be detected, so failed
    // stays false.
    for (size_t p = jobData_.find("showpage"); p != std::string::npos; p = jobData_.find("showpage", p + 8)) ++pages;
  }
  // Emptied on both paths, so the same pages are not counted again by a later end of job or by
  // PrintJobData.
  jobData_.clear();
  return pages;
}

int PjlResponder::PrintJobData() {
  // Only PostScript is printed (a connection of PJL queries prints nothing).
  if (jobData_.find("%!") == std::string::npos) {
    jobData_.clear();
    return 0;
  }
  // Needed for the call but not passed on: a job that ends with its connection has no END message
  // to carry the error.
  bool failed = false;
  const int pages = CountJobPages(&failed);
  if (pages) lastPage_ = pages;
  return pages;
}

}  // namespace qvhost
