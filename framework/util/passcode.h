// Passcode scrambler and Base64 codec.
//
// Passwords and passcodes are kept and sent only in scrambled form: the bytes
// are combined by exclusive or with a four-byte key (byte i with key byte
// i mod 4) and the result is Base64-encoded. The printer reverses the same
// two steps, so the key must match the printers' key: the default is the
// four ASCII bytes "kbnq"; an installation that changes its printers' key
// sets the machine value HKLM\SOFTWARE\QVPF\Passcode "ScrambleKey"
// (REG_BINARY, four bytes), or calls SetScrambleKey.
//
// This is an encoding, not protection: the key is shared by every
// installation that keeps the default.
//
// Result codes of the three codec routines:
//    0  success
//   -1  a null pointer argument
//   -2  an input length or a capacity below 1
//   -3  the output does not fit the capacity
// All lengths are signed 32-bit byte counts; no routine writes a terminator
// and none allocates.
#pragma once

#include <array>

#include "platform/wintypes.h"

namespace Qvps {

inline constexpr int kCodecOk = 0;
inline constexpr int kCodecNullPointer = -1;
inline constexpr int kCodecBadLength = -2;
inline constexpr int kCodecNoRoom = -3;

// The key that printers use unless an installation says otherwise, and where
// an installation says so.
inline constexpr std::array<BYTE, 4> kDefaultScrambleKey = {'k', 'b', 'n', 'q'};
inline constexpr WCHAR kScrambleKeySettingPath[] = WSTR("SOFTWARE\\QVPF\\Passcode");
inline constexpr WCHAR kScrambleKeySettingName[] = WSTR("ScrambleKey");

// The process-wide scramble key. On first use it is taken from the
// installation's setting, or is the default key when there is none. Both calls are thread-safe; a
// scramble that runs while the key changes uses either the old key or the
// new one for all of its bytes, never a mixture.
void SetScrambleKey(const BYTE key[4]);
std::array<BYTE, 4> GetScrambleKey();

// The installation's setting (REG_BINARY of exactly four bytes), read anew;
// the default key when it is missing or malformed. The process key is taken
// from it once, at its first use.
std::array<BYTE, 4> ReadInstalledScrambleKey();

// output[i] = input[i] XOR key[i mod 4], in groups of four bytes. The output
// length becomes the input length. When the capacity is smaller than the
// input, every complete group of four that fits (and, for the last group,
// nothing of it unless it fits whole) is written, *outputLength counts the
// bytes written and the result is -3. Applying it twice gives the input back.
int ScrambleBytes(const BYTE* input, INT inputLength, BYTE* output, INT* outputLength,
                  INT capacity);

// Standard Base64 (A-Z, a-z, 0-9, "+", "/") with "=" padding and without line
// breaks: 4 * ceil(inputLength / 3) characters. -3 (nothing written) when the
// capacity is below that.
int Base64Encode(const BYTE* input, INT inputLength, char* output, INT* outputLength,
                 INT capacity);

// Decodes Base64 text. -3 when the capacity is below 3 * ceil(textLength / 4).
// White space (IsBase64Space) before and between characters is skipped.
// Decoding goes group by group and ends at a NUL, at the end of the counted
// text, or at padding: a group whose third character is "=" or has no fourth
// character yields one byte, a group whose fourth character is "=" yields two;
// a group with fewer than three characters yields nothing. Characters outside
// the alphabet are not rejected: they count as the value 0xFF.
int Base64Decode(const char* text, INT textLength, BYTE* output, INT* outputLength,
                 INT capacity);

// True for the bytes 9 to 13 and 32.
bool IsBase64Space(int character);

// Size of the output buffer of ScrambleAndEncodePassword, terminator included.
inline constexpr int kEncodedPasswordCapacity = 128;
// Longest text that ScrambleAndEncodePassword accepts, in bytes.
inline constexpr int kMaxPasswordBytes = 64;

// Scrambles the NUL-terminated text (1 to 64 bytes) and writes its Base64
// text with a terminator into output (kEncodedPasswordCapacity bytes).
// Returns 1 on success; 0 for a null pointer, an empty or a longer text, with
// output (when given) left as an empty string.
int ScrambleAndEncodePassword(const char* text, char* output);

}  // namespace Qvps
