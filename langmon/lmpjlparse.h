// The reader of the device's PJL replies: each reply ends with a form feed
// and may arrive in pieces; a table keyed by its first line picks the
// handler, and the handlers store what they read into the status records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/wintypes.h"

namespace qvlm {

struct PortRecord;

// The most text a reply may bring before its form feed; a longer one is
// dropped up to the next form feed.
inline constexpr size_t kPjlReplyLimit = 64 * 1024;

// Results of ParsePjlResponses.
inline constexpr int PjlConsumed = 0;    // a whole reply was taken; the cursor is after its form feed
inline constexpr int PjlIncomplete = 1;  // the reply goes on; what came is kept for the next piece
inline constexpr int PjlFailed = 2;
inline constexpr int PjlSkipping = 6;  // text is dropped up to the next form feed

// Results of DispatchPjlResponse and of the line walks.
inline constexpr int PjlComplete = 5;
inline constexpr int PjlPartial = 6;

inline constexpr size_t kPjlRowCacheSize = 16;
inline constexpr size_t kPjlDisplayMemoSize = 4;

// The replies remembered with the stores they made: one of each reply
// whose whole effect is its stores, up to this many bytes, stores and value
// bytes (a longer one is read every time).
inline constexpr size_t kPjlReplyMemoRows = 4;
inline constexpr size_t kPjlReplyMemoText = 512;
inline constexpr size_t kPjlReplyMemoStores = 16;
inline constexpr size_t kPjlReplyMemoValues = 256;

// Set in the reader flags once a whole INFO VARIABLES reply was read.
inline constexpr DWORD PjlVariablesRead = 0x80000000u;

struct PjlParseState {
  DWORD pendingMark;   // 1 while an incomplete reply is kept
  char* pendingText;   // the reply so far (grown in place, never copied again in full)
  DWORD pendingLength;
  DWORD pendingCapacity;
  DWORD pendingFirstLine;  // the reply's first line is complete and its row chosen
  int currentRow;          // the row of the reply table at work, -1 for none
  DWORD lastResult;
  DWORD skipMark;
  DWORD optionMode;
  DWORD repeatMark;
  DWORD lineCounter;
  DWORD addedSinceLast;  // bytes kept since the previous call
  // Set while ParsePjlResponses holds the port lock: the stores of the
  // replies it reads take it no further.
  DWORD lockHeld;
  // The status records the replies store into, found once by their names
  // (kept for the table and device model they were found in).
  const void* rowCacheTable;
  std::uint64_t rowCacheMask;
  DWORD rowCacheCount;
  const char* rowCacheName[kPjlRowCacheSize];
  void* rowCacheRow[kPjlRowCacheSize];
  // DISPLAY texts converted lately (their bytes and code page) with the
  // values made of them: the same text again gives the same value.
  struct DisplayMemo {
    DWORD length;  // bytes + 1; 0 for an empty slot
    DWORD codePage;
    char text[256];
    BYTE value[132];
  } displayMemo[kPjlDisplayMemoSize];
  DWORD displayMemoNext;
  // The last reply of each remembered kind: its bytes, the stores it made
  // in their order (the record's name, the value, a word or bytes) and its
  // result. The same bytes again make the same stores through the same
  // store functions, so that the records' present state decides their
  // effect as a reading would; only what reading the bytes depends on
  // besides them (the code page of a display text) keys it too.
  struct ReplyMemo {
    DWORD length;  // the reply's bytes; 0 for an empty slot
    DWORD codePage;
    DWORD usesCodePage;
    int result;
    DWORD readerFlags;  // the reader flags the reply set
    DWORD storeCount;
    DWORD valueBytes;
    // The table and model the stores' records were found for.
    const void* rowsTable;
    std::uint64_t rowsMask;
    struct Store {
      const char* name;
      void* row;  // the record found (null: none for that model)
      WORD offset;  // in `values`
      WORD size;
      DWORD word;  // stored as a word (else as bytes)
    } stores[kPjlReplyMemoStores];
    BYTE values[kPjlReplyMemoValues];
    char text[kPjlReplyMemoText];
  } replyMemo[kPjlReplyMemoRows];
  // The memo the reply at work writes its stores to, null when it is not
  // remembered.
  ReplyMemo* recording;
};

// Feeds one piece of what the device sent. The piece need not hold a whole
// reply: an incomplete one is kept and completed by the next piece, which
// the caller hands over without the text already given. Returns one of the
// results above; the caller calls again while the cursor is short of the
// piece's end and the result is PjlConsumed.
int ParsePjlResponses(const char* text, size_t length, size_t* cursor, PortRecord* port, DWORD* readerFlags,
                      bool publish);
// Runs the handler of one whole reply `text` (up to, not including, its
// form feed) or of its first line: PjlComplete, PjlPartial or the handler's
// own result.
int DispatchPjlResponse(const char* text, size_t length, PjlParseState* state, PortRecord* port,
                        DWORD* readerFlags);
void ResetPjlParseState(PortRecord* port, PjlParseState* state, bool releaseJobBuffer);
void FreePjlParseState(PjlParseState* state);

}  // namespace qvlm
