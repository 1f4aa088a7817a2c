#include "framework/util/storedpassword.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "framework/util/passcode.h"

namespace Qvpf {
namespace {

// The codec counts in signed 32-bit lengths; this leaves room for the buffers
// computed from the length (the Base64 text of the longest one still fits).
constexpr std::size_t kMaxCodecText = (std::numeric_limits<INT>::max() / 4) * 3 - 4;

}  // namespace

std::string EncodeStoredPassword(std::string_view text) {
  if (text.empty() || text.size() > kMaxCodecText) return {};
  const INT length = static_cast<INT>(text.size());

  std::vector<BYTE> scrambled(text.size() + 1);
  INT scrambledLength = 0;
  if (Qvps::ScrambleBytes(reinterpret_cast<const BYTE*>(text.data()), length, scrambled.data(),
                          &scrambledLength, length + 1) != Qvps::kCodecOk) {
    return {};
  }

  const INT capacity = (length + 2) / 3 * 4 + 1;
  std::string encoded(static_cast<std::size_t>(capacity), '\0');
  INT encodedLength = 0;
  const int result = Qvps::Base64Encode(scrambled.data(), scrambledLength, encoded.data(),
                                        &encodedLength, capacity);
  if (result != Qvps::kCodecOk) return {};
  encoded.resize(static_cast<std::size_t>(encodedLength));
  return encoded;
}

std::string DecodeStoredPassword(std::string_view stored) {
  if (stored.empty() || stored.size() > kMaxCodecText) return {};
  const INT length = static_cast<INT>(stored.size());

  std::vector<BYTE> decoded(stored.size() + 1);
  INT decodedLength = 0;
  if (Qvps::Base64Decode(stored.data(), length, decoded.data(), &decodedLength, length + 1) !=
      Qvps::kCodecOk) {
    return {};
  }

  std::vector<BYTE> plain(stored.size() + 1);
  INT plainLength = 0;
  const int result =
      Qvps::ScrambleBytes(decoded.data(), decodedLength, plain.data(), &plainLength, length + 1);
  if (result != Qvps::kCodecOk) return {};

  std::size_t end = 0;
  while (end < static_cast<std::size_t>(plainLength) && plain[end] != 0) ++end;
  return std::string(reinterpret_cast<const char*>(plain.data()), end);
}

}  // namespace Qvpf
