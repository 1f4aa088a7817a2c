// The hand-over job's writer of a job-information file: the file the
// file-name escape created, written by the render-data escape and closed
// by it, or by the end of the document.
#pragma once

#include <memory>
#include <string>

#include "platform/win32.h"

namespace Qvps {

class HandOverFileWriter {
 public:
  // Creates the file (owner-only, no link followed); null on failure.
  static std::unique_ptr<HandOverFileWriter> Create(const WString& path);
  ~HandOverFileWriter();
  HandOverFileWriter(const HandOverFileWriter&) = delete;
  HandOverFileWriter& operator=(const HandOverFileWriter&) = delete;

  // Writes all bytes; false on a short write.
  bool Write(const void* data, DWORD size);
  // Closes the file, keeping it.
  void Close();
  // Closes the file and deletes it (a writer replaced before it finished).
  void Discard();
  const WString& Path() const { return path_; }

 private:
  HandOverFileWriter(HANDLE file, WString path) : file_(file), path_(std::move(path)) {}
  HANDLE file_;
  WString path_;
};

}  // namespace Qvps
