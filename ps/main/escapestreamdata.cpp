/*
 * Brings render data left in a file into the document: Receive builds the path from printer and
 * job, and ReadJobInfoFile reads the bytes, removes the file and only then parses them.
 */
#include "ps/main/escapestreamdata.h"

#include <memory>
#include <new>

#include "framework/util/qvfile.h"
#include "platform/winfile.h"
#include "framework/plugin/jobinfofilename.h"
#include "framework/plugin/privateescapes.h"
#include "ps/main/documentinfo.h"

namespace Qvpf {

bool CEscapeStreamData::BuildFileName(HANDLE printer, DWORD jobId, WString& path) {
  return BuildJobInfoFilePath(printer, jobId, path);
}

bool CEscapeStreamData::Receive(PDEVOBJ devobj, DocumentInfoBase& document, DWORD jobId) {
  if (devobj == nullptr) return false;
  WString path;
  if (!BuildFileName(devobj->hPrinter, jobId, path)) return false;
  return ReadJobInfoFile(document.DeviceModel(), document, path) != kEscapeFailed;
}

DWORD CEscapeStreamData::ReadJobInfoFile(IDeviceModelMgr* model, DocumentInfoBase& document,
                                         const WString& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // Receive counts this 0 as success, since a job need not have such a file.
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return 0;
  CQvFile file;
  if (!file.Open(path.c_str(), CQvFile::kModeRead)) return kEscapeFailed;
  const DWORD size = file.GetSize();
  // An empty file still gets one byte, so Parse receives a real pointer with size 0.
  std::unique_ptr<BYTE[]> bytes(new (std::nothrow) BYTE[size == 0 ? 1 : size]);
  if (!bytes) return kEscapeFailed;
  const DWORD read = size == 0 ? 0 : file.Read(bytes.get(), size);
  // Closed before the deletion, because an open handle can keep Windows from removing the file.
  file.Close();
  // The file holds the job's secrets: it goes whatever its contents are.
  DeleteFileW(path.c_str());
  if (read != size) return kEscapeFailed;
  document.Parse(model, size, bytes.get());
  return size;
}

}  // namespace Qvpf
