#include "framework/util/storedpassword.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "framework/util/log.h"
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

bool IsWholeBase64(std::string_view text) {
  std::string digits;
  for (const char c : text)
    if (!Qvps::IsBase64Space(static_cast<unsigned char>(c))) digits += c;
  if (digits.size() % 4 != 0) return false;
  std::size_t padding = 0;
  while (padding < 2 && padding < digits.size() && digits[digits.size() - 1 - padding] == '=') ++padding;
  for (std::size_t i = 0; i + padding < digits.size(); ++i) {
    const char c = digits[i];
    const bool alphabet =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    if (!alphabet) return false;
  }
  return true;
}

StoredSecret ReadStoredSecret(std::string_view stored, std::size_t maxBytes, std::string& plain) {
  plain.clear();
  bool blank = true;
  for (const char c : stored) blank = blank && Qvps::IsBase64Space(static_cast<unsigned char>(c));
  if (blank) return StoredSecret::kTaken;
  if (!IsWholeBase64(stored)) return StoredSecret::kNotBase64;
  std::string text = DecodeStoredPassword(stored);
  if (text.empty()) return StoredSecret::kDoesNotDecode;
  if (maxBytes != 0 && text.size() > maxBytes) return StoredSecret::kTooLong;
  plain = std::move(text);
  return StoredSecret::kTaken;
}

const char* StoredSecretProblem(StoredSecret result) {
  switch (result) {
    case StoredSecret::kTaken:
      return "";
    case StoredSecret::kNotBase64:
      return "its stored form is not Base64";
    case StoredSecret::kDoesNotDecode:
      return "its stored form decodes to nothing";
    case StoredSecret::kTooLong:
      return "it is longer than its setting holds";
  }
  return "";
}

void NoteDroppedSecret(std::string_view feature, StoredSecret result, std::string_view where) {
  CLog log;
  WriteLogText(log, "stored secret of " + std::string(feature) + " in " + std::string(where) + " dropped: " +
                        StoredSecretProblem(result));
}

}  // namespace Qvpf
