// The state of one document on a PDEV: the job-information block, the
// document's device model and, on the PostScript side, the held output.
#pragma once

#include <memory>
#include <vector>

#include "jobheader/jobinfo.h"
#include "ps/main/qvpsbuffer.h"
#include "ps/main/devicemodelmgrps.h"

namespace Qvpf {

class DocumentInfoBase {
 public:
  DocumentInfoBase();
  virtual ~DocumentInfoBase();
  DocumentInfoBase(const DocumentInfoBase&) = delete;
  DocumentInfoBase& operator=(const DocumentInfoBase&) = delete;

  // Takes a render-data blob: the size on success, 0xFFFFFFFF when the blob
  // is malformed or a record fails (the records behind a failed one are
  // still taken). Nothing is read past `size`.
  virtual DWORD Parse(IDeviceModelMgr* model, DWORD size, const BYTE* blob);
  // Record 0x2001: the pairs set on the model, a copy kept as the block's
  // second buffer.
  virtual bool ApplyDevmodeFeatures(IDeviceModelMgr* model, DWORD size, const BYTE* data);
  // Records 0x2004 to 0x2008; other types are skipped.
  virtual bool OtherRecord(DWORD type, const BYTE* data, DWORD size);

  // A fax cover sheet (record 0x2003, the block's first buffer) waits to be
  // written; the buffer counts as empty once it has been.
  BYTE coverSheetPending = 0;
  // What records 0x2007 and 0x2008 brought (nothing here uses them).
  DWORD pairRecord[2] = {0, 0};
  std::vector<BYTE> bytesRecord;

  // Replaces (and deletes) the model; the block is filled from it.
  void SetDeviceModel(std::unique_ptr<CDeviceModelMgrPS> model);
  CDeviceModelMgrPS* DeviceModel() const { return m_deviceModel.get(); }
  CJobInfo& JobInfo() { return *m_jobInfo; }
  // A new document starts from the block's construction state.
  void ResetJobInfo();

  BYTE documentEnded = 0;
  BYTE jobInfoComplete = 0;

 protected:
  std::unique_ptr<CJobInfo> m_jobInfo;
  std::unique_ptr<CDeviceModelMgrPS> m_deviceModel;
};

}  // namespace Qvpf

namespace Qvps {

inline constexpr uint64_t kHeldOutputStartCapacity = 0x10000;
// More than this many held bytes flush the held output at once.
inline constexpr uint64_t kHeldOutputFlushThreshold = 0x3FF000;

class DocumentInfoPS : public Qvpf::DocumentInfoBase {
 public:
  DocumentInfoPS() : heldOutput(kHeldOutputStartCapacity, true) {}

  CQvpsBuffer heldOutput;
  BYTE outputOpen = 0;
  // "OEMDisablePSFeatures" was set when the document started.
  BYTE passThrough = 0;
};

}  // namespace Qvps
