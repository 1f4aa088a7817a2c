/*
 * Follows one printer handle's document from creating the device context to deleting it, keeping a
 * private copy of the DEVMODE and a settings model bound to that copy. The copy is refreshed from
 * the renderer through escapes, and the model is then pointed at the new bytes. STARTDOC clears
 * the per-document state, fixes the job type and runs the checks with the user; STARTDOCPOST
 * learns where rendering happens and sends the collected job data there. The data goes out by
 * escape, by file or by a hand-over job, depending on the process and the renderer mode. A DEVMODE
 * change after synchronisation is only noted, and is read back at the end of a page.
 */
#include "ui/docevent/core/doceventobject.h"

#include <cstring>
#include <new>

#include "framework/description/kwlsingleton.h"
#include "framework/description/preconfig.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/feature/customizeinfo.h"
#include "framework/rules/settingsqueries.h"
#include "framework/storage/vsbinfo.h"
#include "framework/util/osversion.h"
#include "framework/util/printerdata.h"
#include "framework/util/spoolerinfo.h"
#include "platform/winfile.h"
#include "platform/wingdi.h"
#include "platform/winspool.h"
#include "framework/plugin/jobinfofilename.h"
#include "framework/plugin/privateescapes.h"
#include "ui/docevent/core/handoverjob.h"
#include "ui/docevent/printtime/printtimefacade.h"
#include "ui/docevent/core/rendersenddata.h"
#include "ui/drawing/bytebuffer.h"
#include "ui/drawing/faxcoversheet.h"
#include "ui/system/docpropfile.h"

namespace Qvpf {

namespace {

constexpr SettingsOccasion kDocEventPrintTimeOccasion = 4;
constexpr char kDocEventCreateJobType[] = "DocEventCreateJobType";
constexpr char kDocEventNormalPrint[] = "NormalPrint";

}  // namespace

// The job information starts without a model; OnStartDocPre attaches it once the settings are
// bound.
CDocEvent::CDocEvent(HANDLE printer, int kind) : printer_(printer), kind_(kind), jobInfo_(nullptr) {}

CDocEvent::~CDocEvent() {
  // The model must not keep pointers into the copy it outlives.
  model_.SetPrivateDevmode(nullptr);
  model_.SetPublicDevmode(nullptr);
}

int CDocEvent::Dispatch(int event, HDC hdc, ULONG inSize, PVOID in, ULONG outSize, PVOID out,
                        IPrintCoreHelper* core) {
  hdc_ = hdc;
  // The model is rebound only when the helper pointer changes, and before the event is handled.
  // The device context is stored on each call because Escape sends through it.
  if (core != core_) {
    core_ = core;
    BindDeviceModel();
  }
  switch (event) {
    case DOCUMENTEVENT_CREATEDCPRE:
      return OnCreateDCPre(inSize, in, outSize, out);
    case DOCUMENTEVENT_CREATEDCPOST:
      return OnCreateDCPost(inSize, in, outSize, out);
    case DOCUMENTEVENT_RESETDCPRE:
      return OnResetDCPre(inSize, in, outSize, out);
    case DOCUMENTEVENT_RESETDCPOST:
      return OnResetDCPost(inSize, in, outSize, out);
    case DOCUMENTEVENT_STARTDOC:
      return OnStartDocPre(inSize, in, outSize, out);
    case DOCUMENTEVENT_STARTPAGE:
      return OnStartPage(inSize, in, outSize, out);
    case DOCUMENTEVENT_ENDPAGE:
      return OnEndPage(inSize, in, outSize, out);
    case DOCUMENTEVENT_ENDDOCPRE:
      return OnEndDocPre(inSize, in, outSize, out);
    case DOCUMENTEVENT_ABORTDOC:
      return OnAbortDoc(inSize, in, outSize, out);
    case DOCUMENTEVENT_DELETEDC:
      return OnDeleteDC(inSize, in, outSize, out);
    case DOCUMENTEVENT_ESCAPE:
      return OnEscape(inSize, in, outSize, out);
    case DOCUMENTEVENT_ENDDOCPOST:
      return OnEndDocPost(inSize, in, outSize, out);
    case DOCUMENTEVENT_STARTDOCPOST:
      return OnStartDocPost(inSize, in, outSize, out);
    default:
      return 0;
  }
}

int CDocEvent::Escape(uint32_t code, ULONG inSize, const void* in, ULONG outSize, void* out) {
  return ExtEscape(hdc_, static_cast<int>(code), static_cast<int>(inSize), static_cast<LPCSTR>(in),
                   static_cast<int>(outSize), static_cast<LPSTR>(out));
}

// Replaces the private copy and returns the source's byte count, or 0 when it is refused. With
// keepPrivatePart the private bytes already held are moved behind the new public part.
int CDocEvent::SetDevmodeCopy(const DEVMODEW* devmode, bool keepPrivatePart, ULONG available) {
  if (devmode == nullptr) return 0;
  // The sum in 32 bits, never more than the bytes the caller has.
  ULONG size = static_cast<ULONG>(devmode->dmSize) + devmode->dmDriverExtra;
  // An `available` of 0 means that the limit is unknown, and the sizes in the DEVMODE are then
  // taken as they are.
  if (available != 0 && size > available) return 0;
  if (size < offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD)) return 0;
  std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(devmode), reinterpret_cast<const BYTE*>(devmode) + size);
  // A short public part still gives the model a whole DEVMODEW to read.
  if (copy.size() < sizeof(DEVMODEW)) copy.resize(sizeof(DEVMODEW), 0);
  if (!devmodeCopy_.empty()) {
    const auto* old = reinterpret_cast<const DEVMODEW*>(devmodeCopy_.data());
    const auto* fresh = reinterpret_cast<const DEVMODEW*>(copy.data());
    // The public parts may differ in length, the private parts may not: with old and new dmSize of
    // 188 and 220 and the same dmDriverExtra, the old bytes from 188 on go to offset 220.
    if (keepPrivatePart && privateSection_ != nullptr && old->dmDriverExtra == fresh->dmDriverExtra &&
        devmodeCopy_.size() >= static_cast<size_t>(old->dmSize) + old->dmDriverExtra) {
      std::memcpy(copy.data() + fresh->dmSize, devmodeCopy_.data() + old->dmSize, old->dmDriverExtra);
      // From here on a false flag means that the private bytes are in place and can be searched.
      // If nothing could be carried over it stays true, and the section remains unlocated.
      keepPrivatePart = false;
    }
  }
  // This points into the old vector, whose storage goes away with the next line.
  privateSection_ = nullptr;
  devmodeCopy_ = std::move(copy);
  if (!keepPrivatePart) {
    auto* dm = reinterpret_cast<DEVMODEW*>(devmodeCopy_.data());
    if (GetOemDevmodeOffset(dm) < dm->dmDriverExtra) FindOemDevmode();
  }
  return static_cast<int>(size);
}

void CDocEvent::ReadBackDevmode(bool keepPrivatePart) {
  const DWORD query[2] = {static_cast<DWORD>(GetDevmodeQuerySelector()), 0};
  // The first call, without a buffer, asks for the size and the second fetches the bytes. A size
  // below the minimum or a second answer of another length keeps the present copy.
  const int size = Escape(kQueryEscape, sizeof(query), query, 0, nullptr);
  if (size < static_cast<int>(kDocEventDevmodeMinimum)) return;
  std::vector<BYTE> buffer(static_cast<size_t>(size));
  if (Escape(kQueryEscape, sizeof(query), query, static_cast<ULONG>(size), buffer.data()) != size) return;
  SetDevmodeCopy(reinterpret_cast<const DEVMODEW*>(buffer.data()), keepPrivatePart, static_cast<ULONG>(size));
}

// Points the model at the current helper, DEVMODE copy and private section, and returns -1 if
// initialising failed. It has to run again after the copy was replaced, because the model holds
// raw pointers into it.
int CDocEvent::BindDeviceModel() {
  // The description and the printer handle are given once; the pointers below can change between
  // calls and are passed each time.
  if (!modelBound_) {
    if (description_ == nullptr) {
      try {
        description_ = CKWLSingleton::GetInstance()->GetDescription(printer_);
      } catch (const std::exception&) {
        description_ = nullptr;
      }
    }
    model_.SetDeviceDescription(description_);
    model_.SetPrinterHandle(printer_);
  }
  if (core_ != nullptr) {
    // The casts are unchecked, so kind_ must match the helper the host really passed.
    if (kind_ == 1)
      model_.SetCoreHelperPS(static_cast<IPrintCoreHelperPS*>(core_));
    else if (kind_ >= 2 && kind_ <= 4)
      model_.SetCoreHelperUni(static_cast<IPrintCoreHelperUni*>(core_));
  }
  HRESULT rc = S_OK;
  if (!devmodeCopy_.empty()) model_.SetPublicDevmode(reinterpret_cast<DEVMODEW*>(devmodeCopy_.data()));
  if (privateSection_ != nullptr) model_.SetPrivateDevmode(privateSection_);
  // The model is initialised only when all three parts are there. If one is missing, the function
  // still returns 1, with no settings loaded.
  if (!devmodeCopy_.empty() && privateSection_ != nullptr && description_ != nullptr) {
    try {
      rc = model_.Initialize(true);
      // Settings are loaded the first time only; a later bind initialises the model again but
      // keeps what was loaded.
      if (!model_.IsSettingsLoaded()) {
        model_.LoadSettings(printer_, kDocEventPrintTimeOccasion, true);
        if (CVsbInfo* vsb = model_.GetVsbInfo()) vsb->Load(printer_, kDocEventPrintTimeOccasion);
      }
    } catch (const std::exception&) {
      rc = E_FAIL;
    }
  }
  modelBound_ = true;
  return FAILED(rc) ? -1 : 1;
}

bool CDocEvent::IsInSplwow64() {
  // 0 means not asked yet, 1 no and 2 yes, so the process is examined once per object.
  if (splwow64State_ == 0) splwow64State_ = IsRunningInSplwow64() ? 2 : 1;
  return splwow64State_ == 2;
}

int32_t CDocEvent::CreateJobTypeOr0() {
  int32_t value = 0;
  if (FAILED(model_.GetOptionInt(kDocEventCreateJobType, value))) value = 0;
  return value;
}

bool CDocEvent::OptionIsTrue(const char* feature) {
  std::string option;
  return SUCCEEDED(model_.GetOptionString(feature, option)) && option == "True";
}

void CDocEvent::ApplyRendererFeatureRecord() {
  // The feature pairs are applied to the model, so it must first be bound to the renderer's own
  // DEVMODE.
  if (!devmodeSynchronised_) {
    ReadBackDevmode(false);
    BindDeviceModel();
    devmodeSynchronised_ = true;
  }
  if (featureRecordApplied_) return;
  const DWORD query[2] = {kQueryFeatureRecord, 0};
  const int size = Escape(kQueryEscape, sizeof(query), query, 0, nullptr);
  // No record yet leaves featureRecordApplied_ unset, and the next call asks again. Once a record
  // has been announced, it is not requested a second time until STARTDOC clears the flag.
  if (size < 1) return;
  std::vector<BYTE> record(static_cast<size_t>(size));
  const int copied = Escape(kQueryEscape, sizeof(query), query, static_cast<ULONG>(size), record.data());
  if (copied == size) ApplyFeatureOptionPairs(&model_, static_cast<DWORD>(size), record.data());
  featureRecordApplied_ = true;
}

int CDocEvent::OnCreateDCPre(ULONG inSize, PVOID in, ULONG, PVOID) {
  if (in == nullptr || inSize < sizeof(DOCEVENT_CREATEDCPRE)) return 1;
  const auto* pre = static_cast<const DOCEVENT_CREATEDCPRE*>(in);
  // A DEVMODE without a private part is not copied; the event is answered 1 all the same.
  if (pre->pdm != nullptr && pre->pdm->dmDriverExtra > 0) SetDevmodeCopy(pre->pdm, true);
  return 1;
}

int CDocEvent::OnCreateDCPost(ULONG, PVOID, ULONG, PVOID) {
  ReadBackDevmode(true);
  return 1;
}

int CDocEvent::OnResetDCPre(ULONG, PVOID, ULONG, PVOID) { return 0; }

int CDocEvent::OnResetDCPost(ULONG, PVOID, ULONG, PVOID) {
  // Once synchronised, the refresh is put off until OnEndPage, so the copy is not replaced here.
  if (devmodeSynchronised_) {
    refreshPending_ = true;
  } else {
    const DWORD query[2] = {kQueryDocumentStarted, 0};
    // Zeroed first, so that an escape which fails without writing counts as "not started".
    DWORD answer[2] = {0, 0};
    Escape(kQueryEscape, sizeof(query), query, sizeof(answer), answer);
    if (answer[0] == 1) {
      devmodeSynchronised_ = true;
      rendererMode_ = RendererMode::kRenderedElsewhere;
      ReadBackDevmode(false);
    } else {
      ReadBackDevmode(true);
    }
    BindDeviceModel();
  }
  // Before STARTDOCPOST there is no job data to renew; what follows repeats its sending for
  // settings changed in mid-document.
  if (!documentStarted_) return 1;
  int result = 1;
  // An unreadable "DocEventCreateJobType" counts as 0, as at STARTDOC.
  if (rendererMode_ == RendererMode::kRenderedElsewhere && !IsInSplwow64() && CreateJobTypeOr0() == 0) {
    if (SendRenderData() == -1) return -1;
  }
  std::string pdl;
  if ((FAILED(model_.GetOptionString("PDLKind", pdl)) || pdl != "PCL") && IsFormJobOnSharedNetworkQueue()) {
    const DWORD on = 1;
    if (Escape(0x502B, sizeof(on), &on, 0, nullptr) < 1) result = -1;
  }
  return result;
}

int CDocEvent::OnStartDocPre(ULONG, PVOID, ULONG, PVOID) {
  // One device context can print several documents, so the state of the previous one is cleared
  // here. Setting devmodeSynchronised_ sends later resets down the deferred path.
  documentStarted_ = false;
  featureRecordApplied_ = false;
  devmodeSynchronised_ = true;
  refreshPending_ = false;
  try {
    CDocPropFile(printer_).SweepStale();
  } catch (const std::exception&) {
    // A printer whose key cannot be named has nothing to sweep.
  }
  // The notice goes out before the DEVMODE is read. OnStartDocPost asks what became of it and sets
  // the final renderer mode.
  const DWORD notice[2] = {1, 0};
  Escape(kStartDocNoticeEscape, sizeof(notice), notice, 0, nullptr);
  rendererMode_ = RendererMode::kNoticeSent;
  ReadBackDevmode(false);
  const int bound = BindDeviceModel();
  jobInfo_.SetDeviceModel(&model_);
  // A create job type other than 0 skips the job type, the user's confirmation and the checks;
  // only the result of binding is returned.
  if (CreateJobTypeOr0() != 0) return bound;
  SetJobType();
  int r = ConfirmUserDetails();
  // The checks run only after the confirmation returned 1; another result goes back to the caller
  // unchanged.
  if (r == 1) r = RunPrintTimeChecks();
  return r;
}

int CDocEvent::OnStartDocPost(ULONG inSize, PVOID in, ULONG, PVOID) {
  const DWORD query[2] = {kQueryNoticePending, 0};
  DWORD answer[2] = {0, 0};
  Escape(kQueryEscape, sizeof(query), query, sizeof(answer), answer);
  // Has to be settled before SendRenderData, because DeliverRenderData chooses its route by this
  // mode.
  rendererMode_ = answer[0] == 2 ? RendererMode::kRenderedElsewhere : RendererMode::kRenderedHere;
  // Fewer than four bytes leave jobId_ at its former value.
  if (inSize > 3 && in != nullptr) std::memcpy(&jobId_, in, sizeof(jobId_));
  if (CreateJobTypeOr0() == 0) {
    if (!CheckFormJobOnSharedQueue()) return -1;
    // The job information is filled before SendRenderData, which serialises it into the first
    // record.
    FillJobInfo(jobId_);
    RunPageguard();
    if (SendRenderData() == -1) return -1;
    std::string browser;
    if (SUCCEEDED(model_.GetOptionString("LaunchWebBrowser", browser)) && browser == "On") LaunchWebBrowser();
  }
  // Set last: LaunchWebBrowser above refuses to run once this flag is true.
  documentStarted_ = true;
  return 1;
}

int CDocEvent::OnStartPage(ULONG, PVOID, ULONG, PVOID) { return 0; }

int CDocEvent::OnEndPage(ULONG, PVOID, ULONG, PVOID) {
  // Picks up the change noted by OnResetDCPost and rebinds the model, since the read replaces the
  // bytes it points at.
  if (refreshPending_) {
    ReadBackDevmode(false);
    BindDeviceModel();
    refreshPending_ = false;
  }
  return 1;
}

int CDocEvent::OnEscape(ULONG inSize, PVOID in, ULONG, PVOID) {
  if (in == nullptr || inSize < sizeof(DOCEVENT_ESCAPE)) return 0;
  const auto* escape = static_cast<const DOCEVENT_ESCAPE*>(in);
  // A negative length counts as no data; converted directly, it would become a huge unsigned size.
  const ULONG dataSize = escape->cjInput > 0 ? static_cast<ULONG>(escape->cjInput) : 0;
  // The first escape opens the session and later ones are dispatched to it. If opening gives none,
  // the next escape tries again.
  if (session_ != nullptr)
    return session_->Dispatch(core_, escape->iEscape, dataSize, escape->pvInData, kind_ == 1) ? 1 : 0;
  session_ = CDdmSession::Open(printer_, core_, escape->iEscape, dataSize, escape->pvInData);
  return session_ != nullptr ? 1 : 0;
}

int CDocEvent::OnAbortDoc(ULONG, PVOID, ULONG, PVOID) { return 0; }
int CDocEvent::OnEndDocPre(ULONG, PVOID, ULONG, PVOID) { return 0; }
int CDocEvent::OnEndDocPost(ULONG, PVOID, ULONG, PVOID) { return 0; }
int CDocEvent::OnDeleteDC(ULONG, PVOID, ULONG, PVOID) { return 0; }

bool CDocEvent::SetJobType() {
  std::string jobType;
  if (!DetermineJobType(jobType)) jobType = kDocEventNormalPrint;
  jobInfo_.SetStringA(kJobTypeName, jobType);
  return true;
}

// Looks for the type in order: enforced by the pre-configuration, then the current setting. False
// means that neither could be read, and SetJobType then falls back to normal printing.
bool CDocEvent::DetermineJobType(std::string& jobType) {
  jobTypeFixed_ = false;
  std::string enforced;
  bool isEnforced = false;
  try {
    isEnforced = CPreConfigInfo(printer_, nullptr).GetEnforcedOption("JobType", enforced);
  } catch (const std::exception&) {
    isEnforced = false;  // no readable pre-configuration
  }
  if (isEnforced) {
    jobType = enforced;
    jobTypeFixed_ = true;
    return true;
  }
  if (FAILED(model_.GetOptionString("JobType", jobType))) return false;
  // A locked type is kept without looking at the storage or fax options, just like an enforced
  // one.
  if (CCustomizeInfo(&model_, nullptr).IsLocked("JobType")) {
    jobTypeFixed_ = true;
    return true;
  }
  bool available = true;
  // Types that need a disk, memory or a fax unit become normal printing when it is absent:
  // "SecurePrint" needs "HardDisk" or "RamDisk", "SaveToMailBox" needs "HardDisk". Types not named
  // here pass unchanged.
  if (jobType == "SaveToMailBox")
    available = CheckMailboxStorage();
  else if (jobType == "PrivateMailBox" || jobType == "PublicMailBox" || jobType == "DelayedPrint" ||
           jobType == "SamplePrint" || jobType == "SecurePrint")
    available = CheckJobStorage();
  else if (jobType == "Fax")
    available = CheckFaxOption();
  if (!available) jobType = kDocEventNormalPrint;
  return true;
}

bool CDocEvent::CheckMailboxStorage() { return OptionIsTrue("HardDisk"); }
bool CDocEvent::CheckJobStorage() { return OptionIsTrue("HardDisk") || OptionIsTrue("RamDisk"); }
bool CDocEvent::CheckFaxOption() { return OptionIsTrue("FaxModule") || OptionIsTrue("FaxKit2"); }

int CDocEvent::SendRenderData() {
  // The results of the three steps are ignored on purpose of flow: a record that cannot be built
  // is left out and the others are still delivered.
  CRenderSendData builder;
  AddJobInfoRecord(builder);
  AddDevmodeRecord(builder);
  AddFaxCoverSheetRecord(builder);
  DeliverRenderData(builder);
  return 1;
}

int CDocEvent::AddJobInfoRecord(CRenderSendData& builder) {
  // Counts 16 bytes for the whole and 12 more per entry that is set; entries are numbered from 1.
  // Two entries of 10 and 20 bytes give 16 + 22 + 32 = 70.
  DWORD size = 16;
  for (int i = 1; i <= kJobInfoEntryCount; ++i)
    if (jobInfo_.IsSet(i)) size += jobInfo_.GetEntrySize(i) + 12;
  std::vector<BYTE> bytes(size);
  const DWORD written = jobInfo_.Serialize(bytes.data(), size);
  if (written == 0) return -1;
  return builder.AddRecord(kRecordJobInfo, written, bytes.data()) != 0 ? 1 : -1;
}

// Builds a list of name and option pairs, each text ended by a zero and the list by one more: A=1
// and B=2 take 9 bytes. False means that the names could not be read or nothing qualified.
bool CDocEvent::CollectOemFeatures(std::vector<BYTE>& bytes) {
  bytes.clear();
  std::vector<std::string> features;
  if (FAILED(model_.GetFeatureNames(features))) return false;
  for (const std::string& feature : features) {
    std::vector<std::string> dataType;
    if (FAILED(model_.GetFeatureAttributeList(feature, "*OEMDataType:", dataType)) || dataType.empty()) continue;
    // A feature is taken when its first data type is "OEMDM", or when it is external printer data
    // whose first property is "DEVICE_OPTIONS".
    bool take = dataType.front() == "OEMDM";
    if (!take && dataType.front() == "EXTERNAL_PRINTERDATA") {
      std::vector<std::string> property;
      take = SUCCEEDED(model_.GetFeatureAttributeList(feature, "*FeatureProperty:", property)) &&
             !property.empty() && property.front() == "DEVICE_OPTIONS";
    }
    if (!take) continue;
    std::string option;
    // An unreadable option drops its feature before the name is written, so the list keeps its
    // strict pairs.
    if (FAILED(model_.GetOptionString(feature, option))) continue;
    bytes.insert(bytes.end(), feature.begin(), feature.end());
    bytes.push_back(0);
    bytes.insert(bytes.end(), option.begin(), option.end());
    bytes.push_back(0);
  }
  if (bytes.empty()) return false;
  bytes.push_back(0);
  return true;
}

int CDocEvent::AddDevmodeRecord(CRenderSendData& builder) {
  std::vector<BYTE> bytes;
  if (!CollectOemFeatures(bytes)) return -1;
  builder.AddRecord(kRecordDevmodeFeatures, static_cast<DWORD>(bytes.size()), bytes.data());
  return 1;
}

int CDocEvent::AddFaxCoverSheetRecord(CRenderSendData& builder) {
  if (coverSheet_.size() < sizeof(FaxJobRecord)) return -1;
  uint32_t wanted = 0;
  // The first four bytes of the stored fax record say whether a cover sheet is wanted; 0 means
  // none. They are copied out because the byte buffer is not typed.
  std::memcpy(&wanted, coverSheet_.data(), sizeof(wanted));
  if (wanted == 0) return -1;
  CPrintTimeFacade facade(description_, model_);
  ByteBuffer* out = nullptr;
  DEVMODEW* devmode = devmodeCopy_.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmodeCopy_.data());
  CFaxCoverSheetJobGenerator<CDeviceModelMgr>().Generate(
      out, facade.DataMgr(), printer_, reinterpret_cast<const FaxJobRecord*>(coverSheet_.data()), devmode);
  if (out == nullptr) return -1;
  builder.AddRecord(kRecordFaxCoverSheet, static_cast<DWORD>(out->BlockSize()), reinterpret_cast<const BYTE*>(out));
  // The block is freed right after it was added, so the builder must not rely on this pointer when
  // the data is delivered later.
  ByteBuffer::Free(out);
  return 1;
}

int CDocEvent::DeliverRenderData(CRenderSendData& builder) {
  DWORD size = 0;
  const BYTE* blob = nullptr;
  if (builder.GetBlob(&size, &blob) == 0) return 1;
  // Under splwow64 with rendering elsewhere the escape is not used: the job file is tried first,
  // and the hand-over job takes over when the file is ruled out or not written completely.
  if (IsInSplwow64() && rendererMode_ == RendererMode::kRenderedElsewhere) {
    if (CanUseJobInfoFile() && WriteJobInfoFile(size, blob)) return 1;
    HandOverRequest request{printer_, kind_, jobId_, devmodeCopy_};
    RunHandOverJob(request, size, blob);
    return 1;
  }
  Escape(kRenderDataEscape, size, blob, 0, nullptr);
  return 1;
}

bool CDocEvent::CanUseJobInfoFile() {
  if (rendererMode_ != RendererMode::kRenderedElsewhere) return true;
  PrinterInfoBuffer info;
  info.printer = printer_;
  info.level = 5;
  if (LoadPrinterInfo(info)) {
    const DWORD attributes = reinterpret_cast<const PRINTER_INFO_5W*>(info.buffer.get())->Attributes;
    constexpr DWORD kSharedNetwork = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
    // Both attributes must be set to count as a shared network queue; a printer that is only
    // shared may use the file.
    if ((attributes & kSharedNetwork) != kSharedNetwork) return true;
  }
  if (!IsVistaOrLater()) return false;
  DWORD value = 0;
  // For a shared network queue, or when the printer information could not be loaded, a missing or
  // zero setting allows the file and another value forbids it.
  if (!GetPrinterDataDword(printer_, WSTR(""), WSTR("EMFDespoolingSetting"), value) || value == 0) return true;
  return false;
}

bool CDocEvent::WriteJobInfoFile(DWORD size, const BYTE* data) {
  WString path;
  if (!BuildJobInfoFilePath(printer_, jobId_, path)) return false;
  HANDLE file = CreateJobInfoFile(path);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return false;
  DWORD written = 0;
  // A partial write counts as failure, so that DeliverRenderData goes on to the hand-over job.
  const bool ok = WriteFile(file, data, size, &written, nullptr) && written == size;
  CloseHandle(file);
  return ok;
}

bool HasDescriptionFlag(IDeviceModelMgr* deviceModel, const std::string& name) {
  if (deviceModel == nullptr) return false;
  std::string value;
  return SUCCEEDED(deviceModel->GetGlobalAttributeString("*" + name + ":", value)) && value == "True";
}

// Sets privateSection_ only when the section's header, signature and stated size all fit the
// private part of the copy; otherwise it stays null and BindDeviceModel does not initialise the
// model.
void CDocEvent::LocateOemDevmode() {
  constexpr DWORD kSectionHeader = 8;  // the section's size and signature
  privateSection_ = nullptr;
  if (devmodeCopy_.empty()) return;
  auto* dm = reinterpret_cast<DEVMODEW*>(devmodeCopy_.data());
  const DWORD extra = dm->dmDriverExtra;
  const DWORD offset = GetOemDevmodeOffset(dm);
  if (offset + kSectionHeader > extra) return;
  BYTE* section = devmodeCopy_.data() + dm->dmSize + offset;
  DWORD size = 0, signature = 0;
  // Copied byte by byte because the section may begin at an address that is not aligned for a
  // DWORD.
  std::memcpy(&size, section, 4);
  std::memcpy(&signature, section + 4, 4);
  // The subtraction cannot wrap after the header check above. With 1000 private bytes and an
  // offset of 900, a stated size of up to 100 is accepted.
  if (signature != kOemPrivateSignature || size > extra - offset) return;
  privateSection_ = section;
}

}  // namespace Qvpf
