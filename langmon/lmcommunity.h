// The stored form of the SNMP community, shared by the monitor and the tool
// that stores it: each stored byte is the community's byte plus the key's
// byte at the same position (the key, 32 letters and spaces, is the
// monitor's "CommunityKey" setting, chosen at installation). This is only
// an obfuscation: whoever reads the settings can undo it.
#pragma once

#include <cstddef>
#include <cstring>

namespace qvlm {

inline constexpr size_t kCommunityKeyLength = 32;

inline bool IsCommunityKey(const char* key) {
  if (!key || std::strlen(key) != kCommunityKeyLength) return false;
  for (const char* p = key; *p; ++p)
    if (!((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') || *p == ' ')) return false;
  return true;
}

// Printable ASCII communities only; false for anything else or no room.
inline bool ScrambleCommunity(const char* community, const char* key, char* out, size_t outSize) {
  if (!community || !IsCommunityKey(key) || std::strlen(community) + 1 > outSize) return false;
  size_t i = 0;
  for (; community[i]; ++i) {
    const auto c = static_cast<unsigned char>(community[i]);
    if (c < 0x20 || c > 0x7E) return false;
    out[i] = static_cast<char>(static_cast<unsigned char>(c + static_cast<unsigned char>(key[i % kCommunityKeyLength])));
  }
  out[i] = 0;
  return true;
}

inline bool UnscrambleCommunity(const char* stored, const char* key, char* out, size_t outSize) {
  if (!stored || !IsCommunityKey(key) || std::strlen(stored) + 1 > outSize) return false;
  size_t i = 0;
  for (; stored[i]; ++i) {
    const auto byte = static_cast<unsigned char>(static_cast<unsigned char>(stored[i]) -
                                                 static_cast<unsigned char>(key[i % kCommunityKeyLength]));
    if (byte < 0x20 || byte > 0x7E) return false;
    out[i] = static_cast<char>(byte);
  }
  out[i] = 0;
  return true;
}

}  // namespace qvlm
