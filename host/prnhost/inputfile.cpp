// The one reader of the files a command is given: a folder, a missing file
// and a failed read are the command's failure, said as such, never an
// exception of the stream library that ends the process. Files it is to
// write are checked the same way before the command starts its work.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "host/prnhost/command.h"

namespace prnhost {

std::optional<std::string> ReadInputFile(const std::string& path, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *why = errno == ENOENT ? "no such file" : std::strerror(errno);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
    *why = S_ISDIR(info.st_mode) ? "it is a folder" : std::strerror(errno);
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes;
  if (S_ISREG(info.st_mode) && info.st_size > 0) bytes.reserve(static_cast<size_t>(info.st_size));
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof(chunk));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      *why = std::strerror(errno);
      ::close(fd);
      return std::nullopt;
    }
    bytes.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  return bytes;
}

std::string ReadInputFile(const std::string& path) {
  std::string why;
  auto bytes = ReadInputFile(path, &why);
  if (!bytes) throw CommandError{"cannot read " + path + ": " + why};
  return std::move(*bytes);
}

void CheckOutputFile(const std::string& path) {
  std::error_code error;
  const std::filesystem::path file(path);
  if (path.empty()) throw CommandError{"cannot write a file without a name"};
  if (std::filesystem::is_directory(file, error)) throw CommandError{"cannot write " + path + ": it is a folder"};
  const std::filesystem::path folder = std::filesystem::absolute(file, error).parent_path();
  if (!std::filesystem::is_directory(folder, error))
    throw CommandError{"cannot write " + path + ": there is no folder " + folder.string()};
}

}  // namespace prnhost
