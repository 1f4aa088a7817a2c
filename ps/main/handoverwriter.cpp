/*
 * Owns the handle of a job-information file from its creation until it is closed. Destruction
 * closes the file but keeps it; only Discard deletes it.
 */
#include "ps/main/handoverwriter.h"

#include "platform/winfile.h"
#include "framework/plugin/jobinfofilename.h"

namespace Qvps {

std::unique_ptr<HandOverFileWriter> HandOverFileWriter::Create(const WString& path) {
  HANDLE file = Qvpf::CreateJobInfoFile(path);
  if (file == INVALID_HANDLE_VALUE || file == nullptr) return nullptr;
  return std::unique_ptr<HandOverFileWriter>(new HandOverFileWriter(file, path));
}

HandOverFileWriter::~HandOverFileWriter() { Close(); }

bool HandOverFileWriter::Write(const void* data, DWORD size) {
  if (file_ == nullptr) return false;
  DWORD written = 0;
  return WriteFile(file_, data, size, &written, nullptr) && written == size;
}

// Clearing the handle makes a second Close do nothing and later writes return false.
void HandOverFileWriter::Close() {
  if (file_ != nullptr) CloseHandle(file_);
  file_ = nullptr;
}

void HandOverFileWriter::Discard() {
  // The handle is closed first, since an open one can keep Windows from deleting the file.
  Close();
  DeleteFileW(path_.c_str());
}

}  // namespace Qvps
