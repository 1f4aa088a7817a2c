// The sample's job through the rendering plug-in, the test playing the
// PostScript core: the object given the host's core (its helper and
// IPrintCorePS2, whose DrvWriteSpoolBuf comes back to the plug-in's
// WritePrinter), the default devmode, a PDEV over the core's own four
// drawing functions, and one page written between the injection points. One
// sequence for the Linux test and the host-platform harness; each reads
// the job the spooler kept its own way and compares it with the other's
// through JobLines.
#pragma once

#include <string>
#include <vector>

#include "host/core/core_driver.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"
#include "platform/winddi.h"
#include "platform/winspool.h"

namespace prntest::jobrows {

// The job's lines up to the PostScript, each @PJL line with the values that
// differ from one machine or moment to the next (the job's number, the
// computer's and the user's names, the date and time) replaced by "*", then
// the first line of the PostScript.
inline constexpr const char* kVariableKeys[] = {"@JCID", "@CNAM", "@JOAU", "@LUNA", "DATE", "TIME"};

// The sample job's lines as both platforms give them: the default devmode of
// the sample, a document "Report".
inline constexpr const char* kHeaderLines[] = {
    "\x1B%-12345X@PJL SET STRINGCODESET=UTF8",
    "@PJL SET JOBATTR=\"@JCID=*",
    "@PJL SET JOBATTR=\"@CNAM=*",
    "@PJL SET JOBATTR=\"@NLPP=1\"",
    "@PJL SET JOBATTR=\"@JOAU=*",
    "@PJL SET JOBATTR=\"@JOEP=\"",
    "@PJL SET JOBATTR=\"@DAID=\"",
    "@PJL SET JOBATTR=\"@ACNA=Report\"",
    "@PJL SET JOBATTR=\"@BANR=DEVICE\"",
    "@PJL SET JOBATTR=\"@TABS=OFF\"",
    "@PJL SET JOBATTR=\"@LUNA=*",
    "@PJL SET JOBATTR=\"@MDOC=1\"",
    "@PJL SET JOBATTR=\"@TRMR=0\"",
    "@PJL SET JOBATTR=\"@SQFD=OFF\"",
    "@PJL SET JOBATTR=\"@MSDA=OFF\"",
    "@PJL SET JOBATTR=\"@FACE=OFF\"",
    "@PJL COMMENT DNAME=Report",
    "@PJL COMMENT DATE=*",
    "@PJL COMMENT TIME=*",
    "@PJL ENTER LANGUAGE=POSTSCRIPT",
    "%!PS-Adobe-3.0",
};

// The end of the sample job: the PostScript's last line, then the universal
// exit and the end of the PJL job.
inline constexpr char kEnd[] = "%%EOF\n\x1B%-12345X@PJL EOJ\r\n";

inline std::string Masked(const std::string& line) {
  for (const char* key : kVariableKeys) {
    const std::string pattern = std::string(key) + "=";
    const size_t at = line.find(pattern);
    if (at == std::string::npos || (at > 0 && line[at - 1] != ' ' && line[at - 1] != '"')) continue;
    return line.substr(0, at + pattern.size()) + "*";
  }
  return line;
}

inline std::vector<std::string> JobLines(const std::string& job) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < job.size()) {
    size_t end = job.find('\n', at);
    if (end == std::string::npos) end = job.size();
    std::string line = job.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    const bool pjl = line.find("@PJL") != std::string::npos;
    lines.push_back(pjl ? Masked(line) : line);
    if (!pjl && line.rfind("%!PS", 0) == 0) break;
  }
  return lines;
}

// What follows the PostScript's end: the trailer the plug-in writes at the
// last injection point.
inline std::string JobEnd(const std::string& job) {
  const size_t eof = job.rfind("%%EOF");
  return eof == std::string::npos ? "(no %%EOF)" : job.substr(eof);
}

inline constexpr ULONG kIndexSendPage = 32, kIndexEscape = 24, kIndexStartDoc = 35, kIndexEndDoc = 34;

class JobSequence {
 public:
  // `printer` is the handle the PDEV prints on; `outputFile` the file the
  // spooler writes the job to (null: the spooler's own).
  JobSequence(IPrintOemPS2* plugin, prnhost::core::CoreDriver& core, HANDLE printer, const WCHAR* printerName)
      : plugin_(plugin), core_(core), printer_(printer), printerName_(printerName) {}
  ~JobSequence() {
    if (pdev_.pdevOEM != nullptr) plugin_->DisablePDEV(&pdev_);
    if (enabled_) plugin_->DisableDriver();
    Current() = nullptr;
  }

  // The whole job; the spooler's job id, 0 when a step failed (`failed`
  // says which).
  DWORD Run(const WCHAR* document, WCHAR* outputFile, std::string& failed) {
    Current() = this;
    core_.SetSpoolWriter([this](PDEVOBJ devobj, const void* data, DWORD size, DWORD* written) {
      return plugin_->WritePrinter(devobj, const_cast<void*>(data), size, written);
    });
    auto step = [&failed](bool ok, const char* what) {
      if (!ok && failed.empty()) failed = what;
      return ok;
    };
    DWORD wanted = 0, needed = 0;
    if (!step(plugin_->GetInfo(OEMGI_GETREQUESTEDHELPERINTERFACES, &wanted, sizeof(wanted), &needed) == S_OK,
              "GetInfo") ||
        !step(plugin_->PublishDriverInterface(core_.Published()) == S_OK, "PublishDriverInterface") ||
        !step(plugin_->PublishDriverInterface(core_.Published()) == S_OK, "PublishDriverInterface again"))
      return 0;
    OEMDMPARAM p{};
    p.cbSize = sizeof(p);
    p.hPrinter = printer_;
    if (!step(plugin_->DevMode(OEMDM_SIZE, &p) == S_OK, "OEMDM_SIZE")) return 0;
    core_.SetPluginPrivateSize(p.cbBufSize);
    using CoreText = std::remove_cvref_t<decltype(prnhost::core::CoreOption::displayText)>;
    devmode_ = core_.DefaultDevmode(CoreText(reinterpret_cast<const CoreText::value_type*>(printerName_)));
    const WORD coreSize = core_.CorePrivateSize();
    std::vector<BYTE> input(devmode_.begin(), devmode_.begin() + sizeof(DEVMODEW) + coreSize);
    reinterpret_cast<DEVMODEW*>(input.data())->dmDriverExtra = coreSize;
    p.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
    p.pPublicDMOut = reinterpret_cast<DEVMODEW*>(devmode_.data());
    p.pOEMDMOut = devmode_.data() + sizeof(DEVMODEW) + coreSize;
    if (!step(plugin_->DevMode(OEMDM_DEFAULT, &p) == S_OK, "OEMDM_DEFAULT") ||
        !step(plugin_->EnableDriver(0x00030000, sizeof(hooks_), &hooks_) == S_OK, "EnableDriver"))
      return 0;
    enabled_ = true;

    core_.SetCurrentDevmode(reinterpret_cast<DEVMODEW*>(devmode_.data()), static_cast<DWORD>(devmode_.size()));
    pdev_.dwSize = sizeof(DEVOBJ);
    pdev_.hPrinter = printer_;
    pdev_.pPublicDM = reinterpret_cast<DEVMODEW*>(devmode_.data());
    pdev_.pOEMDM = p.pOEMDMOut;
    surface_.dhpdev = reinterpret_cast<DHPDEV>(&pdev_);
    RECTL margins{100, 100, 4860, 6916};
    BOOL done = FALSE;
    PDEVOEM oem = nullptr;
    if (!step(plugin_->GetPDEVAdjustment(&pdev_, PDEV_ADJUST_PAPER_MARGIN_TYPE, &margins, sizeof(margins), &done) ==
                  S_OK,
              "GetPDEVAdjustment") ||
        !step(plugin_->EnablePDEV(&pdev_, const_cast<PWSTR>(printerName_), 0, nullptr, 0, nullptr, 0, nullptr,
                                  &coreTable_, &oem) == S_OK &&
                  oem != nullptr,
              "EnablePDEV"))
      return 0;
    pdev_.pdevOEM = oem;

    WCHAR raw[] = {'R', 'A', 'W', 0};
    DOC_INFO_1W info{const_cast<LPWSTR>(document), outputFile, raw};
    const DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
    if (!step(job != 0, "StartDocPrinterW")) return 0;
    DWORD result = 0;
    const bool written =
        step(Hook<BOOL (*)(SURFOBJ*, LPWSTR, DWORD)>(kIndexStartDoc)(&surface_, const_cast<LPWSTR>(document), job),
             "the StartDoc hook") &&
        step(plugin_->Command(&pdev_, PSINJECT_BEGINSTREAM, nullptr, 0, &result) == S_OK, "PSINJECT_BEGINSTREAM") &&
        step(CoreWrite("%!PS-Adobe-3.0\n%%BeginProlog\n%%EndProlog\n"), "the prolog") &&
        step(plugin_->Command(&pdev_, PSINJECT_BEGINPAGESETUP, nullptr, 0, &result) == S_OK,
             "PSINJECT_BEGINPAGESETUP") &&
        step(CoreWrite("(page) show\n"), "the page") &&
        step(plugin_->Command(&pdev_, PSINJECT_SHOWPAGE, nullptr, 0, &result) == S_OK, "PSINJECT_SHOWPAGE") &&
        step(CoreWrite("showpage\n"), "showpage") &&
        step(Hook<BOOL (*)(SURFOBJ*)>(kIndexSendPage)(&surface_), "the SendPage hook") &&
        step(Hook<BOOL (*)(SURFOBJ*, FLONG)>(kIndexEndDoc)(&surface_, 0), "the EndDoc hook");
    EndDocPrinter(printer_);
    return written ? job : 0;
  }

 private:
  static JobSequence*& Current() {
    static JobSequence* current = nullptr;
    return current;
  }
  template <typename Fn>
  Fn Hook(ULONG index) const {
    for (ULONG i = 0; i < hooks_.c; ++i)
      if (hooks_.pdrvfn[i].iFunc == index) return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(hooks_.pdrvfn[i].pfn));
    return nullptr;
  }
  bool CoreWrite(const std::string& text) {
    DWORD count = 0;
    return plugin_->WritePrinter(&pdev_, const_cast<char*>(text.data()), static_cast<DWORD>(text.size()), &count) ==
               S_OK &&
           count == text.size();
  }
  static PFN AsPfn(void (*fn)()) { return reinterpret_cast<PFN>(fn); }
  // The core's own drawing functions: its end of document writes the
  // trailer and the last injection point.
  static BOOL CoreSendPage(SURFOBJ*) { return TRUE; }
  static BOOL CoreStartDoc(SURFOBJ*, LPWSTR, DWORD) { return TRUE; }
  static ULONG CoreEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return 0; }
  static BOOL CoreEndDoc(SURFOBJ*, FLONG) {
    JobSequence* job = Current();
    DWORD result = 0;
    return job->CoreWrite("%%Trailer\n%%EOF\n") &&
           job->plugin_->Command(&job->pdev_, PSINJECT_ENDSTREAM, nullptr, 0, &result) == S_OK;
  }

  IPrintOemPS2* plugin_;
  prnhost::core::CoreDriver& core_;
  HANDLE printer_;
  const WCHAR* printerName_;
  bool enabled_ = false;
  std::vector<BYTE> devmode_;
  DRVENABLEDATA hooks_{};
  DRVFN coreFunctions_[4] = {
      {kIndexSendPage, AsPfn(reinterpret_cast<void (*)()>(&CoreSendPage))},
      {kIndexEscape, AsPfn(reinterpret_cast<void (*)()>(&CoreEscape))},
      {kIndexStartDoc, AsPfn(reinterpret_cast<void (*)()>(&CoreStartDoc))},
      {kIndexEndDoc, AsPfn(reinterpret_cast<void (*)()>(&CoreEndDoc))}};
  DRVENABLEDATA coreTable_{0x00030000, 4, coreFunctions_};
  DEVOBJ pdev_{};
  SURFOBJ surface_{};
};

}  // namespace prntest::jobrows
