#include "host/core/ps_booklet.h"

#include <algorithm>
#include <cerrno>

#include "platform/winerror.h"

namespace prnhost::core {

namespace psjob {

std::vector<std::array<int, 2>> BookletSides(int pages) {
  std::vector<std::array<int, 2>> sides;
  if (pages <= 0) return sides;
  const int total = (pages + 3) / 4 * 4;
  auto shown = [pages](int page) { return page <= pages ? page : 0; };
  for (int side = 0; side < total / 2; ++side) {
    // The front of each sheet has the later page on the left, the back the
    // earlier one, so that each sheet folded lies inside the one before.
    if (side % 2 == 0)
      sides.push_back({shown(total - side), shown(side + 1)});
    else
      sides.push_back({shown(side + 1), shown(total - side)});
  }
  return sides;
}

std::string BookletLabel(const std::array<int, 2>& side) {
  std::string label;
  for (int page : side) {
    if (page == 0) continue;
    if (!label.empty()) label += ',';
    label += std::to_string(page);
  }
  return label.empty() ? "blank" : label;
}

}  // namespace psjob

std::unique_ptr<PsBookletStore> PsBookletStore::Open(DWORD& error) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    error = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
    return nullptr;
  }
  return std::unique_ptr<PsBookletStore>(new PsBookletStore(file));
}

PsBookletStore::~PsBookletStore() { std::fclose(file_); }

void PsBookletStore::StartPage() { starts_.push_back(size_); }

bool PsBookletStore::Append(const void* data, size_t size, DWORD& error) {
  if (size == 0) return true;
  // A read since the last write left the file elsewhere.
  if (!writing_ && std::fseek(file_, 0, SEEK_END) != 0) {
    error = ERROR_WRITE_FAULT;
    return false;
  }
  writing_ = true;
  if (std::fwrite(data, 1, size, file_) != size) {
    error = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
    return false;
  }
  size_ += size;
  return true;
}

bool PsBookletStore::CopyPage(int number, const std::function<bool(const char* data, size_t size)>& out,
                              DWORD& error) {
  if (number < 1 || number > Pages()) return true;
  const uint64_t begin = starts_[static_cast<size_t>(number - 1)];
  const uint64_t end = number < Pages() ? starts_[static_cast<size_t>(number)] : size_;
  // What was written is read back: the library's buffer goes to the file
  // first, and the read starts at the page.
  if (std::fflush(file_) != 0 || std::fseek(file_, static_cast<long>(begin), SEEK_SET) != 0) {
    error = ERROR_READ_FAULT;
    return false;
  }
  writing_ = false;
  std::vector<char> buffer(std::min<uint64_t>(end - begin, 64 * 1024));
  for (uint64_t left = end - begin; left > 0;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(left, buffer.size()));
    if (std::fread(buffer.data(), 1, want, file_) != want) {
      error = ERROR_READ_FAULT;
      return false;
    }
    if (!out(buffer.data(), want)) return false;
    left -= want;
  }
  return true;
}

}  // namespace prnhost::core
