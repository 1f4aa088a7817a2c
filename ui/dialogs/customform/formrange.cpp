/*
 * Determines the smallest and largest width or length a custom form may have.
 * UsesCustomPageParameters chooses the source: either the binary custom page parameters, converted
 * by 100, or the feature's own minimum and maximum attributes. Callers have to look at `valid`
 * before using the limits.
 */
#include "ui/dialogs/customform/formrange.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framework/datamgr/idatamgr.h"

namespace Qvpf {
namespace {

// Each parameter is {order, minimum, maximum}.
constexpr size_t kParamSize = 3 * sizeof(LONG);

// from_chars does not skip blanks, hence the loop. Text after the number is ignored, so " 100 mm"
// reads as 100.
bool ReadInteger(const std::string& text, int32_t& value) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && *begin == ' ') ++begin;
  const auto [at, error] = std::from_chars(begin, end, value);
  return error == std::errc() && at != begin;
}

bool ReadAttribute(IDataMgr* dataMgr, const std::string& feature, const char* keyword, int32_t& value) {
  std::vector<std::string> values;
  return SUCCEEDED(dataMgr->GetFeatureAttributeList(feature, keyword, values)) && !values.empty() &&
         ReadInteger(values.front(), value);
}

}  // namespace

bool UsesCustomPageParameters(IDataMgr* dataMgr) {
  std::string pdl;
  if (FAILED(dataMgr->GetOptionString("PDLKind", pdl)) || pdl != "PS") return false;
  std::string text;
  // A version that is missing or not a number counts as an old one.
  if (FAILED(dataMgr->GetGlobalAttributeString("*KWLSpecVersion:", text))) return true;
  char* end = nullptr;
  const double version = std::strtod(text.c_str(), &end);
  if (end == text.c_str()) return true;
  // The tolerance absorbs rounding: 1.1 is older, while 1.2 and 1.1996 are not.
  return 1.2 - version >= 0.0005;
}

FormSizeRange ReadFormSizeRange(IDataMgr* dataMgr, const std::string& feature, bool width) {
  FormSizeRange range;
  if (!UsesCustomPageParameters(dataMgr)) {
    // If the second attribute fails, the minimum is already filled in, yet the range is not valid.
    range.valid = ReadAttribute(dataMgr, feature, "*MinValue:", range.minimum) &&
                  ReadAttribute(dataMgr, feature, "*MaxValue:", range.maximum);
    return range;
  }
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  const size_t entry = width ? 0 : 1;
  // The width is the first triple and the length the second, so with 4-byte values at least 12 or
  // 24 bytes are needed.
  if (FAILED(dataMgr->GetOptionAttribute("PageSize", "CustomPageSize", "ParamCustomPageSize", &type, &data, &size)) ||
      data == nullptr || size < (entry + 1) * kParamSize)
    return range;
  LONG minimum = 0, maximum = 0;
  // Copied bytewise because the buffer promises no alignment. For the length the minimum lies at
  // offset 16 and the maximum at 20.
  std::memcpy(&minimum, data + entry * kParamSize + sizeof(LONG), sizeof(LONG));
  std::memcpy(&maximum, data + entry * kParamSize + 2 * sizeof(LONG), sizeof(LONG));
  // Inwards: the minimum rounded up, the maximum down.
  const auto up = [](LONG v) { return static_cast<int32_t>(v >= 0 ? (v + 99) / 100 : v / 100); };
  const auto down = [](LONG v) { return static_cast<int32_t>(v >= 0 ? v / 100 : (v - 99) / 100); };
  // For example 25410 to 32385 becomes 255 to 323, so neither end lies outside the original
  // limits.
  range.minimum = up(minimum);
  range.maximum = down(maximum);
  range.valid = true;
  return range;
}

}  // namespace Qvpf
