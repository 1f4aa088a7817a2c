// The reader of a job's job-information file: the render data that the
// document events (or the hand-over job's renderer) left in the user's
// temporary folder for a job rendered later or in another process. The
// file is deleted once read.
#pragma once

#include <string>

#include "platform/win32.h"
#include "platform/prcomoem.h"

namespace Qvpf {

class DocumentInfoBase;
class IDeviceModelMgr;

class CEscapeStreamData {
 public:
  // Reads the file of `jobId` of the PDEV's printer into the document;
  // true when its name was built and the read did not fail (no file is no
  // failure).
  bool Receive(PDEVOBJ devobj, DocumentInfoBase& document, DWORD jobId);
  bool BuildFileName(HANDLE printer, DWORD jobId, WString& path);
  // 0 when the file cannot be read (nothing to do); otherwise the file's
  // size, the file parsed when read whole and deleted after reading even
  // when the parse failed; 0xFFFFFFFF for a short read (the file deleted)
  // or when it cannot be opened or held in memory (the file kept).
  DWORD ReadJobInfoFile(IDeviceModelMgr* model, DocumentInfoBase& document, const WString& path);
};

}  // namespace Qvpf
