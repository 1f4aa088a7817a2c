// The PostScript core's booklet ("%PagePerSheet" Booklet): the document's
// pages, their count rounded up to a multiple of four with blank pages at
// the end, two to a side of a sheet read landscape, in the order that makes
// the folded stack read in order (left binding; the core has no binding
// setting). The sides can only be written once the last page is known, so
// each page's PostScript is kept in a temporary file of its own until the
// document ends; memory holds one offset a page.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace prnhost::core {

namespace psjob {

// The pages of each side, left then right (1-based; 0 for a blank cell),
// for a document of `pages` pages: for T pages rounded up to four, the first
// side holds T and 1, the second 2 and T-1, the third T-2 and 3, and so on.
std::vector<std::array<int, 2>> BookletSides(int pages);
// The cell a page takes on its side: even pages the left (0), odd pages the
// right (1), whatever the document's length.
inline int BookletCell(int page) { return page % 2 == 1 ? 1 : 0; }
// The side's DSC label: the numbers of the pages printed on it, left to
// right ("8,1"), or "blank" for a side without any.
std::string BookletLabel(const std::array<int, 2>& side);

}  // namespace psjob

// The pages of a booklet in a temporary file (removed when the store is
// closed, or by the system when the process ends).
class PsBookletStore {
 public:
  // Null with the system error in `error` when no temporary file can be made.
  static std::unique_ptr<PsBookletStore> Open(DWORD& error);
  ~PsBookletStore();
  PsBookletStore(const PsBookletStore&) = delete;
  PsBookletStore& operator=(const PsBookletStore&) = delete;

  // What is appended from now on is the next page's.
  void StartPage();
  int Pages() const { return static_cast<int>(starts_.size()); }
  // False with the system error (ERROR_DISK_FULL, ERROR_WRITE_FAULT) when the
  // file does not take the bytes; the page is then incomplete.
  bool Append(const void* data, size_t size, DWORD& error);
  // Hands page `number` (1-based) to `out` in pieces of at most 64 KiB;
  // false with `error` when the file cannot be read back (ERROR_READ_FAULT)
  // or `out` fails (its error is the caller's to keep).
  bool CopyPage(int number, const std::function<bool(const char* data, size_t size)>& out, DWORD& error);

 private:
  explicit PsBookletStore(std::FILE* file) : file_(file) {}
  std::FILE* file_;
  uint64_t size_ = 0;
  bool writing_ = true;  // the file is positioned at its end
  std::vector<uint64_t> starts_;
};

}  // namespace prnhost::core
