/*
 * Builds the header and footer block for a print job and draws its texts on a page. Refresh sets
 * the pointers and job number that the other methods read, so it comes first. BuildForRenderData
 * fills the shared block_ from the settings, the login name and the clock, while FillFromJob fills
 * it from the spooler's job record if it holds no text yet. Draw asks the renderer for a block,
 * falls back to FillFromJob, and then draws the joined items between an opening and a closing
 * bracket escape.
 */
#include "ui/docevent/headerfooter/headerfootercontext.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

#include "framework/description/devicedescription.h"
#include "framework/description/resourcehandler.h"
#include "framework/manager/idevicemodelmgr.h"
#include "platform/winerror.h"
#include "platform/winspool.h"
#include "platform/winsys.h"
#include "platform/winwindow.h"
#include "ui/docevent/core/doceventobject.h"
#include "ui/docevent/headerfooter/headerfooteruser.h"
#include "ui/docevent/overlay/overlaydraw.h"

namespace Qvpf {

namespace {

// JOB_INFO_1's texts are at most this long where they are used.
constexpr size_t kHfJobTextLimit = 1024;

WString HfJobText(LPWSTR text) {
  if (text == nullptr) return WString();
  WString out;
  for (const WCHAR* p = text; *p != 0 && out.size() < kHfJobTextLimit; ++p) out.push_back(*p);
  return out;
}

struct HfFontSearch {
  WString wanted;
  std::vector<LOGFONTW> fonts;
};

// Keeps each font offered and answers 1 so that the enumeration goes on; MakeFont picks from the
// list afterwards. The data pointer refers to a local of MakeFont, which outlives the enumeration.
int CALLBACK CollectHfFont(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data) {
  if (font != nullptr) reinterpret_cast<HfFontSearch*>(data)->fonts.push_back(*font);
  return 1;
}

WString HfFaceName(const LOGFONTW& font) {
  size_t n = 0;
  while (n < LF_FACESIZE && font.lfFaceName[n] != 0) ++n;
  return WString(reinterpret_cast<const WCHAR*>(font.lfFaceName), n);
}

// The leading decimal number of a resource string, as a character set.
BYTE HfCharSet(const WString& text) {
  size_t at = 0;
  while (at < text.size() && text[at] == WCH(' ')) ++at;
  // Reading stops as soon as the value passes 255, so a long number cannot overflow: "2999" stops
  // at 299 and gives 0. "128" gives 128, and a text with no leading digits gives 0.
  unsigned value = 0;
  for (; at < text.size() && text[at] >= WCH('0') && text[at] <= WCH('9') && value <= 255; ++at)
    value = value * 10 + static_cast<unsigned>(text[at] - WCH('0'));
  return value <= 255 ? static_cast<BYTE>(value) : 0;
}

}  // namespace

bool ReadHeaderFooterJob(HANDLE printer, DWORD jobId, HeaderFooterJob& job) {
  if (printer == nullptr || jobId == 0) return false;
  DWORD needed = 0;
  // The first call is expected to fail and report the size needed. Any other outcome, or a size
  // below the fixed structure, means there is no record to read.
  if (GetJobW(printer, jobId, 1, nullptr, 0, &needed) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
      needed < sizeof(JOB_INFO_1W)) {
    return false;
  }
  std::vector<BYTE> buffer(needed, 0);
  if (!GetJobW(printer, jobId, 1, buffer.data(), needed, &needed)) return false;
  // The structure's text pointers lead into the buffer, so the texts are copied out before it is
  // freed. On failure the caller's job is left unchanged.
  const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  job.userName = HfJobText(info->pUserName);
  job.machineName = HfJobText(info->pMachineName);
  job.documentName = HfJobText(info->pDocument);
  job.submitted = info->Submitted;
  return true;
}

// The pointers are stored as given and must stay valid for the calls that follow. The cached job
// record and block_ are not reset here.
void HeaderFooterContext::Refresh(IDeviceModelMgr* manager, CDeviceDescription_PlugIn* description,
                                  const DEVMODEW* devmode, HANDLE printer, DWORD jobId) {
  manager_ = manager;
  description_ = description;
  devmode_ = devmode;
  printer_ = printer;
  jobId_ = jobId;
}

int HeaderFooterContext::Escape(HDC hdc, uint32_t code, ULONG inSize, const void* in, ULONG outSize, void* out) {
  // A supplied escape function takes the place of the device call. With either route, callers
  // treat an answer below 1 as failure.
  if (escape_) return escape_(code, inSize, in, outSize, out);
  return ExtEscape(hdc, static_cast<int>(code), static_cast<int>(inSize), static_cast<LPCSTR>(in),
                   static_cast<int>(outSize), static_cast<LPSTR>(out));
}

bool HeaderFooterContext::LoadString(UINT id, WString& text) {
  if (strings_) return strings_(id, text);
  if (description_ == nullptr) return false;
  try {
    CResourceHandler resources(description_->GetBaseDirectory());
    return resources.LoadDefaultString(description_, id, text);
  } catch (const std::exception&) {
    return false;  // no resource handler can be made
  }
}

std::string HeaderFooterContext::Option(const char* feature) {
  std::string option;
  // Results other than S_OK clear the text, so a failed read looks the same as an empty option to
  // callers.
  if (manager_ == nullptr || manager_->GetOptionString(feature, option) != S_OK) option.clear();
  return option;
}

WString HeaderFooterContext::WideOption(const char* feature) {
  WString option;
  if (manager_ == nullptr || manager_->GetOptionWide(feature, option) != S_OK) option.clear();
  return option;
}

bool HeaderFooterContext::Is(const char* feature, const char* value) {
  std::string option;
  return manager_ != nullptr && manager_->GetOptionString(feature, option) == S_OK && option == value;
}

bool HeaderFooterContext::IsOn(const char* feature) { return Is(feature, "On"); }

int16_t HeaderFooterContext::Place(const char* feature) { return HeaderFooterPlaceCode(Option(feature)); }

int HeaderFooterContext::Resolution() const {
  // The signed type is kept because dmPrintQuality can hold negative quality codes as well as a
  // resolution in dots per inch.
  return devmode_ == nullptr ? 0 : static_cast<int16_t>(devmode_->dmPrintQuality);
}

const HeaderFooterJob* HeaderFooterContext::Job() {
  if (jobRead_ != jobId_ || jobId_ == 0) {
    // The number is noted before the read, so a failed read is remembered too and is not repeated
    // for the same job. Job 0 gives null in every case.
    jobRead_ = jobId_;
    jobValid_ = ReadHeaderFooterJob(printer_, jobId_, job_);
  }
  return jobValid_ && jobId_ != 0 ? &job_ : nullptr;
}

bool HeaderFooterContext::GetLoginUserName(WString& out) {
  // A process running for another person (SYSTEM) names the job's user:
  // the record is read only then.
  std::vector<WCHAR> own(1024, 0);
  DWORD size = static_cast<DWORD>(own.size());
  bool isOwn = GetUserNameW(own.data(), &size) != FALSE;
  if (isOwn) {
    own.back() = 0;
    isOwn = WString(own.data()) != WSTR("SYSTEM");
  }
  // A failed GetUserNameW also leads to the job record. If that cannot be read either, a null name
  // is passed on.
  const HeaderFooterJob* job = isOwn ? nullptr : Job();
  const WString jobUser = job != nullptr ? job->userName : WString();
  return GetHeaderFooterLoginName(job != nullptr ? &jobUser : nullptr, out);
}

// The popup setting takes precedence over a name entered in the settings, and the account mode
// selects which pair of options is read. True means that one of these sources is selected; the
// name may still be empty. On false, `name` is left unchanged.
bool HeaderFooterContext::AccountingOwnerName(WString& name) {
  const bool administrator = Is("AccountMode", "Administrator");
  if (IsOn(administrator ? "AccountPopup_Admin" : "AccountPopup_User")) {
    name = WideOption("JobOwnerName_Popup");
    return true;
  }
  if (Is(administrator ? "SpecifyJobOwnerName_Admin" : "SpecifyJobOwnerName_User", "EnterName")) {
    name = WideOption(administrator ? "JobOwnerName_Admin" : "JobOwnerName_User");
    return true;
  }
  return false;
}

int HeaderFooterContext::BuildForRenderData() {
  int answer = 1;
  WString login;
  bool loginFound = false;
  bool loginAsked = false;
  // The login name is looked up on first use and at most once, because both the user name and the
  // user ID may need it. A failed lookup yields an empty text, with loginFound telling the two
  // apart.
  const auto loginName = [&]() -> const WString& {
    if (!loginAsked) {
      loginFound = GetLoginUserName(login);
      if (!loginFound) login.clear();
      loginAsked = true;
    }
    return login;
  };

  const bool userName = IsOn("HFUserNameToPrint");
  CopyHeaderFooterField(block_.userName, 64, userName ? AnsiRoundTrip(loginName(), kHfUserNameLimit) : WSTR(""));

  const bool userId = IsOn("HFUserIDToPrint");
  if (!userId) {
    CopyHeaderFooterField(block_.userId, 32, WSTR(""));
  } else if (HasDescriptionFlag(manager_, "CapSupport_ZRN")) {
    WString taken;
    const bool tookOption = AccountingOwnerName(taken);
    // The choices in order: a non-empty owner name from the options, then the login name, then an
    // empty ID if an options source was selected. The last case reports -1, but the rest of the
    // block is still filled.
    if (!tookOption || taken.empty()) {
      loginName();
      if (loginFound) {
        CopyHeaderFooterField(block_.userId, 32, AnsiRoundTrip(login, kHfUserIdLimit));
      } else if (tookOption) {
        CopyHeaderFooterField(block_.userId, 32, WSTR(""));
      } else {
        answer = -1;  // no user ID at all: the field stays as it was
      }
    } else {
      CopyHeaderFooterField(block_.userId, 32, AnsiRoundTrip(taken, kHfUserIdLimit));
    }
  } else {
    CopyHeaderFooterField(block_.userId, 32, AnsiRoundTrip(HeaderFooterUserIdWithHost(loginName()), kHfUserIdLimit));
  }

  bool documentCopied = false;
  if (IsOn("HFDocNameToPrint")) {
    // With no document name known, the field keeps its earlier content and does not count towards
    // hasText below.
    if (!documentName_.empty()) {
      CopyHeaderFooterField(block_.documentName, 261, documentName_);
      documentCopied = true;
    }
  } else {
    CopyHeaderFooterField(block_.documentName, 261, WSTR(""));
  }

  const bool date = IsOn("HFDateToPrint");
  const bool time = IsOn("HFTimeToPrint");
  if (!date) CopyHeaderFooterField(block_.date, 11, WSTR(""));
  if (!time) CopyHeaderFooterField(block_.time, 7, WSTR(""));
  if (date || time) {
    // One reading of the clock serves both fields, so the date and time cannot fall on different
    // sides of midnight.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    if (date) {
      CopyHeaderFooterField(block_.date, 11,
                            FormatHeaderFooterDate(HeaderFooterDateOrder(), now.wYear, now.wMonth, now.wDay));
    }
    if (time) CopyHeaderFooterField(block_.time, 7, FormatHeaderFooterTime(now.wHour, now.wMinute));
  }

  if (date || time) {
    block_.hasText = 1;
  } else {
    block_.hasText = userName || userId || documentCopied || IsOn("HFPageNumberToPrint") ? 1 : 0;
  }
  return answer;
}

void HeaderFooterContext::UpdatePageNumber(HDC hdc, HeaderFooterBlock& block) {
  if (!IsOn("HFPageNumberToPrint")) return;
  int32_t page = 0;
  if (Escape(hdc, kPageNumberQueryEscape, 0, nullptr, sizeof(page), &page) < 1) return;
  // The block holds 16 bits of the page number, so 65537 becomes 1. The number is stored even if
  // no place is found; the place and hasText then stay as they were.
  block.pageNumber = static_cast<uint16_t>(page & 0xFFFF);
  const int16_t place = Place("HFPageNumberPosition");
  if (place != -1) {
    block.positions[kHfPageNumber] = place;
    block.hasText = 1;
  }
}

bool HeaderFooterContext::FillFromJob(HDC hdc, HeaderFooterBlock* out) {
  if (out == nullptr) return false;
  // A block that already has text is reused, with just its page number brought up to date, so
  // later pages do not read the spooler again.
  if (block_.hasText != 0) {
    UpdatePageNumber(hdc, block_);
    std::memcpy(out, &block_, sizeof(block_));
    return true;
  }
  int32_t jobId = 0;
  if (Escape(hdc, kJobIdQueryEscape, 0, nullptr, sizeof(jobId), &jobId) < 1 || jobId == 0) return false;
  HeaderFooterJob job;
  // The number comes from the renderer and may differ from jobId_, so the record is read directly
  // and not through the cache of Job().
  if (!ReadHeaderFooterJob(printer_, static_cast<DWORD>(jobId), job)) return false;

  block_ = HeaderFooterBlock{};
  // A new block starts with places of 0, which means repeated over the page. They become -1 so
  // that items not switched on below are not printed.
  for (int16_t& place : block_.positions) place = -1;

  if (IsOn("HFUserNameToPrint")) {
    CopyHeaderFooterField(block_.userName, 64, AnsiRoundTrip(job.userName, kHfUserNameLimit));
    const int16_t place = Place("HFUserNamePosition");
    if (place != -1) {
      block_.positions[kHfUserName] = place;
      block_.hasText = 1;
    }
  }
  if (IsOn("HFUserIDToPrint")) {
    WString id;
    if (HasDescriptionFlag(manager_, "CapSupport_ZRN")) {
      // The fallback here is the user in the job record, whereas BuildForRenderData falls back to
      // the login name.
      if (!AccountingOwnerName(id)) id = job.userName;
    } else {
      const bool administrator = Is("AccountMode", "Administrator");
      if (Is(administrator ? "SpecifyJobOwnerName_Admin" : "SpecifyJobOwnerName_User", "OwnerNameForAllUser")) {
        id = WideOption(administrator ? "JobOwnerName_Admin" : "JobOwnerName_User");
      } else {
        id = job.userName + WSTR("\\") + job.machineName;
      }
    }
    CopyHeaderFooterField(block_.userId, 32, AnsiRoundTrip(id, kHfUserIdLimit));
    block_.positions[kHfUserId] = Place("HFUserIDPosition");
    block_.hasText = 1;
  }
  if (IsOn("HFDocNameToPrint")) {
    CopyHeaderFooterField(block_.documentName, 261, job.documentName.substr(0, 260));
    block_.positions[kHfDocumentName] = Place("HFDocNamePosition");
    block_.hasText = 1;
  }
  UpdatePageNumber(hdc, block_);
  const bool date = IsOn("HFDateToPrint");
  const bool time = IsOn("HFTimeToPrint");
  if (date || time) {
    FILETIME utc{}, local{};
    SYSTEMTIME when{};
    // The spooler gives the submission time in UTC, so it goes through file times to reach local
    // time. If a step fails, date and time stay empty and keep their places of -1.
    if (SystemTimeToFileTime(&job.submitted, &utc) && FileTimeToLocalFileTime(&utc, &local) &&
        FileTimeToSystemTime(&local, &when)) {
      if (date) {
        CopyHeaderFooterField(block_.date, 11,
                              FormatHeaderFooterDate(HeaderFooterDateOrder(), when.wYear, when.wMonth, when.wDay));
        block_.positions[kHfDate] = Place("HFDatePosition");
      }
      if (time) {
        CopyHeaderFooterField(block_.time, 7, FormatHeaderFooterTime(when.wHour, when.wMinute));
        block_.positions[kHfTime] = Place("HFTimePosition");
      }
      block_.hasText = 1;
    }
  }
  std::memcpy(out, &block_, sizeof(block_));
  return true;
}

LOGFONTW HeaderFooterContext::MakeFont() {
  LOGFONTW font{};
  HfFontSearch search;
  search.wanted = WideOption("HFFont");
  bool matched = false;
  if (!search.wanted.empty()) {
    HWND desktop = GetDesktopWindow();
    HDC screen = GetDC(desktop);
    if (screen != nullptr) {
      EnumFontFamiliesW(screen, reinterpret_cast<LPCWSTR>(search.wanted.c_str()), CollectHfFont,
                        reinterpret_cast<LPARAM>(&search));
      ReleaseDC(desktop, screen);
    }
    for (const LOGFONTW& candidate : search.fonts) {
      // The face name must equal the wanted one exactly, including case. The first match supplies
      // the whole font description, character set and weight included.
      if (HfFaceName(candidate) == search.wanted) {
        font = candidate;
        matched = true;
        break;
      }
    }
  }
  if (!matched) {
    // An unmatched name is still passed on, cut to 31 characters so that its terminator fits,
    // leaving the choice of a substitute to GDI.
    const size_t n = std::min<size_t>(search.wanted.size(), LF_FACESIZE - 1);
    std::memcpy(font.lfFaceName, search.wanted.data(), n * sizeof(WCHAR));
    font.lfFaceName[n] = 0;
    WString charSet;
    font.lfCharSet = LoadString(kHfCharSetString, charSet) ? HfCharSet(charSet) : 0;
    font.lfOutPrecision = 0;
    font.lfClipPrecision = 0;
    font.lfQuality = 2;
    font.lfPitchAndFamily = 0;
  }
  int32_t size = 0;
  if (manager_ == nullptr || manager_->GetOptionInt("HFFontSize", size) != S_OK) size = 0;
  font.lfWidth = 0;
  // A negative height asks GDI for the character height without internal leading. Points are 1/72
  // inch, so size 10 at 600 dots per inch gives -83. A size or resolution of 0 gives 0, GDI's
  // default height.
  font.lfHeight = -MulDiv(size, Resolution(), 72);
  // The options can only add bold or italic; a style that came with the matched font is not
  // removed.
  if (IsOn("HFFontBold")) font.lfWeight = FW_BOLD;
  if (IsOn("HFFontItalic")) font.lfItalic = 1;
  return font;
}

int HeaderFooterContext::Draw(HDC hdc, PageOverlayReply& reply, int phase) {
  WString loaded;
  const WString pageFormat = HeaderFooterPageFormat(LoadString(kHfPageFormatString, loaded) ? &loaded : nullptr);
  int answer = 1;
  HeaderFooterBlock copy{};
  bool ready = true;
  if (Escape(hdc, kHeaderFooterBlockQueryEscape, 0, nullptr, sizeof(copy), &copy) < 1) {
    // Cleared again because a failed query may have written part of the block.
    copy = HeaderFooterBlock{};
    if (!FillFromJob(hdc, &copy)) {
      answer = -1;
      ready = false;
    }
  }
  if (ready) SanitizeHeaderFooterBlock(copy);
  // A block without text is not a failure: nothing is drawn and the answer stays 1.
  if (ready && copy.hasText == 0) ready = false;
  if (ready) {
    const int32_t on = 1;
    int32_t ignored = 0;
    if (Escape(hdc, kHeaderFooterBracketEscape, sizeof(on), &on, sizeof(ignored), &ignored) < 1) {
      answer = -1;
      ready = false;
    }
  }
  if (ready) {
    const COLORREF colour = HeaderFooterFontColor(Option("HFFontColor"));
    const int resolution = Resolution();
    const LOGFONTW font = MakeFont();
    const bool booklet = Is("PageLayout", "Booklet");
    const bool multipleUpNone = Is("MultipleUp", "None");
    const bool useRectA = booklet && multipleUpNone;
    const OverlayDrawContext context{manager_, devmode_, 1};
    // DrawOverlayText gets the same route to the renderer that Escape uses: the supplied function,
    // or the device call bound to this context.
    const RendererEscape escape =
        escape_ ? escape_ : RendererEscape([hdc](uint32_t code, ULONG inSize, const void* in, ULONG outSize, void* out) {
          return ExtEscape(hdc, static_cast<int>(code), static_cast<int>(inSize), static_cast<LPCSTR>(in),
                           static_cast<int>(outSize), static_cast<LPSTR>(out));
        });
    for (const HeaderFooterPlacedText& item : JoinHeaderFooterItems(copy, pageFormat)) {
      // In a booklet with several pages per sheet, the overlay reply is fetched anew before each
      // item and replaces the caller's. If that fails, the answer is 0 and the items already drawn
      // remain.
      if (booklet && !multipleUpNone) {
        const int32_t again = phase;
        reply = PageOverlayReply{};
        if (Escape(hdc, kPageOverlayQueryEscape, sizeof(again), &again, sizeof(reply), &reply) < 1) {
          answer = 0;
          break;
        }
      }
      if (!DrawOverlayText(context, hdc, reply, resolution, static_cast<uint16_t>(item.place), font, item.text,
                           colour, 0, useRectA, &escape)) {
        answer = 0;
        break;
      }
    }
  }
  // The closing escape is sent on every path, even when the opening one failed or there was
  // nothing to draw. Its result is ignored, so it does not change the answer.
  const int32_t off = 0;
  int32_t ignored = 0;
  Escape(hdc, kHeaderFooterBracketEscape, sizeof(off), &off, sizeof(ignored), &ignored);
  return answer;
}

}  // namespace Qvpf
