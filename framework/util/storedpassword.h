// The stored form of passwords, passcodes and settings marked "Encrypt": the
// text scrambled with the process's scramble key and Base64-encoded (see
// framework/util/passcode.h). Printer data, per-user settings, the job-account
// record and the job header all carry this form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Qvpf {

// The stored form of `text`; empty for an empty text or when a coding step
// fails (a text longer than the codec's 32-bit lengths).
std::string EncodeStoredPassword(std::string_view text);

// The text back from its stored form, up to its first NUL byte; empty for an
// empty input or when a coding step fails (for instance a single character,
// or text that decodes to no bytes). White space in the stored form is
// skipped.
std::string DecodeStoredPassword(std::string_view stored);

// Whether `text` is whole standard Base64 once its white space is skipped:
// groups of four characters of the alphabet, "=" only as the padding of the
// last group (one or two). The decoder itself reads any other character as a
// value and would hand back garbled bytes as the secret.
bool IsWholeBase64(std::string_view text);

// The one rule every reader of a stored secret applies (devmodes, favorites,
// favorites files, the settings interface): the stored form is taken only
// when it is whole Base64 and decodes to a text of at most `maxBytes` bytes
// (0: no limit); otherwise it is dropped, never applied as junk. The empty
// form is the empty secret.
enum class StoredSecret { kTaken, kNotBase64, kDoesNotDecode, kTooLong };
StoredSecret ReadStoredSecret(std::string_view stored, std::size_t maxBytes, std::string& plain);
// The reason a stored secret is dropped, for the caller's message and the
// log ("" for kTaken).
const char* StoredSecretProblem(StoredSecret result);
// Logs that the stored secret of `feature` was dropped, and why; never the
// secret or its stored form.
void NoteDroppedSecret(std::string_view feature, StoredSecret result, std::string_view where);

}  // namespace Qvpf
