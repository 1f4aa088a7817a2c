// Small services of the whole monitor: memory from its private heap (every
// block starts cleared), string copies and conversions, growable byte
// buffers, the two job-name makers and the text checks of its own PJL.
#pragma once

#include <cstddef>

#include "platform/win32.h"

namespace qvlm {

// The private heap, created at process attach (or on first use).
HANDLE PrivateHeap();
void DestroyPrivateHeap();
void* HeapAllocCleared(SIZE_T bytes);
BOOL HeapFreeIfAny(void* block);

char* HeapCopyString(const char* text);
WCHAR* HeapCopyWideString(const WCHAR* text);
BOOL AppendString(char** string, const char* text);
BOOL AppendBytes(BYTE** buffer, DWORD* length, const BYTE* bytes, DWORD count);
void DropLeadingBytes(BYTE** buffer, DWORD* length, DWORD count);
char* WideToAnsi(const WCHAR* text);
WCHAR* Utf8ToWide(const char* text);
const char* FindChar(const char* text, char c);
int CompareBytes(const void* a, const void* b, size_t count);
// With start: stores the tick (1 for 0) and returns TRUE; otherwise TRUE when
// the interval has passed since the stored tick or the count wrapped.
BOOL TickTimer(DWORD* startTick, bool start, DWORD intervalMs);

// CRC-16/ARC.
unsigned short Crc16Arc(const unsigned char* data, size_t length);
// A 32-character upper-case name from a new UUID (every byte two digits).
void CreateJobClientId(char* out, size_t size);
// "03", five computer-name bytes, the name's CRC and the tick count: 24
// characters.
void CreateHostJobName(char* out, size_t size);
// A name the monitor may put into its own PJL: 1 to 80 printable ASCII
// characters without a double quote.
bool IsSafePjlName(const char* text, size_t length);
// Copies at most `limit` bytes of a narrow text and terminates it, cutting
// on a whole UTF-8 character.
void CopyNarrowCut(char* out, size_t limit, const char* text);
// A REG_DWORD of the monitor's printer settings (HKEY_LOCAL_MACHINE,
// kStatusPrintersKey); false, and *value 0, when it is absent or of another
// type.
bool ReadPrinterSettingDword(const WCHAR* name, DWORD* value);

}  // namespace qvlm
