#include "ui/docevent/fax/faxexchange.h"

#include <cstring>

#include "jobheader/jobinfo.h"

namespace Qvpf {
namespace {

// The text up to the first line feed, taken off `text` with the line feed
// (the whole text when there is none).
std::string TakeFaxLine(std::string& text) {
  const size_t end = text.find('\n');
  std::string line = text.substr(0, end);
  text.erase(0, end == std::string::npos ? std::string::npos : end + 1);
  return line;
}

}  // namespace

std::string ReadFaxExchangeText(const BYTE* exchange, size_t size) {
  if (exchange == nullptr || size == 0) return std::string();
  const void* end = std::memchr(exchange, 0, size);
  const size_t n = end != nullptr ? static_cast<size_t>(static_cast<const BYTE*>(end) - exchange) : size - 1;
  return std::string(reinterpret_cast<const char*>(exchange), n);
}

void StoreFaxDestinations(CJobInfo& jobInfo, std::string text, bool monitorLines) {
  if (monitorLines) {
    jobInfo.SetStringA(kFaxLine1, TakeFaxLine(text));
    jobInfo.SetStringA(kFaxLine2, TakeFaxLine(text));
  }
  jobInfo.SetStringA(kFaxLines, text);
}

}  // namespace Qvpf
