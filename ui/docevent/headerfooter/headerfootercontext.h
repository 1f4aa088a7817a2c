// The header and footer text of a Unidrv printer's job: the 768-byte block
// built from the settings for the render data, the block made from the
// spooler's job record when the renderer has none at drawing time, and the
// drawing of the items of a page, items that share a place joined.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/win32.h"
#include "platform/wingdi.h"
#include "ui/docevent/headerfooter/headerfooterblock.h"
#include "ui/docevent/overlay/overlaygeometry.h"
#include "ui/docevent/core/rendererblock.h"

namespace Qvpf {

class IDeviceModelMgr;
class CDeviceDescription_PlugIn;

// The renderer escapes of the header and footer drawing.
inline constexpr uint32_t kPageOverlayQueryEscape = 0x5001;
inline constexpr uint32_t kHeaderFooterBlockQueryEscape = 0x5006;
inline constexpr uint32_t kHeaderFooterBlockEscape = 0x5007;
inline constexpr uint32_t kHeaderFooterBracketEscape = 0x5008;
inline constexpr uint32_t kPageNumberQueryEscape = 0x500D;
inline constexpr uint32_t kJobIdQueryEscape = 0x5043;

// The resource strings the drawing reads: the page-number format and the
// character set of a font the system does not have.
inline constexpr UINT kHfPageFormatString = 26101;
inline constexpr UINT kHfCharSetString = 21090;

// The spooler's record of a job, as the header and footer use it.
struct HeaderFooterJob {
  WString userName;
  WString machineName;
  WString documentName;
  SYSTEMTIME submitted{};
};

// JOB_INFO_1 of `jobId` (its size asked first); false when it cannot be read.
bool ReadHeaderFooterJob(HANDLE printer, DWORD jobId, HeaderFooterJob& job);

class HeaderFooterContext {
 public:
  // Loads a string of the description's default string module.
  using StringLoader = std::function<bool(UINT id, WString& text)>;

  HeaderFooterContext() = default;
  HeaderFooterContext(const HeaderFooterContext&) = delete;
  HeaderFooterContext& operator=(const HeaderFooterContext&) = delete;

  // What the context reads, copied again from its document event before
  // every use (none of it is owned).
  void Refresh(IDeviceModelMgr* manager, CDeviceDescription_PlugIn* description, const DEVMODEW* devmode,
               HANDLE printer, DWORD jobId);
  // How escapes reach the renderer; when none is set, ExtEscape on the
  // device context of the call.
  void SetEscape(RendererEscape escape) { escape_ = std::move(escape); }
  // Where strings come from; when none is set, the description's default
  // string module.
  void SetStringLoader(StringLoader loader) { strings_ = std::move(loader); }
  // The application's document name, at most 260 characters.
  void SetDocumentName(const WString& name) { documentName_ = name.substr(0, 260); }
  const WString& DocumentName() const { return documentName_; }

  // Fills the block from the settings at the start of the job; 1, or -1
  // when the accounting choice found no user ID at all.
  int BuildForRenderData();
  // The block made from the spooler's job record into `out` (768 bytes);
  // false when it cannot be made.
  bool FillFromJob(HDC hdc, HeaderFooterBlock* out);
  // Draws the items of the current page: 1, 0 (an overlay re-query or a
  // drawing failed) or -1 (no block, or the bracket escape failed).
  int Draw(HDC hdc, PageOverlayReply& reply, int phase);

  // The feature's current option is "On" (or `value`).
  bool IsOn(const char* feature);
  bool Is(const char* feature, const char* value);
  // The login name; false when none was found ("UnknownUser" in `out` for an
  // empty or blank name).
  bool GetLoginUserName(WString& out);
  // The font of the items.
  LOGFONTW MakeFont();

  HeaderFooterBlock& Block() { return block_; }

 private:
  int Escape(HDC hdc, uint32_t code, ULONG inSize, const void* in, ULONG outSize, void* out);
  bool LoadString(UINT id, WString& text);
  std::string Option(const char* feature);
  WString WideOption(const char* feature);
  int16_t Place(const char* feature);
  // The accounting side's job-owner text, when the settings name one.
  bool AccountingOwnerName(WString& name);
  const HeaderFooterJob* Job();
  void UpdatePageNumber(HDC hdc, HeaderFooterBlock& block);
  int Resolution() const;

  IDeviceModelMgr* manager_ = nullptr;
  CDeviceDescription_PlugIn* description_ = nullptr;
  const DEVMODEW* devmode_ = nullptr;
  HANDLE printer_ = nullptr;
  DWORD jobId_ = 0;
  HeaderFooterBlock block_{};
  WString documentName_;
  RendererEscape escape_;
  StringLoader strings_;
  // The job record, read once per job id.
  HeaderFooterJob job_;
  DWORD jobRead_ = 0;
  bool jobValid_ = false;
};

}  // namespace Qvpf
