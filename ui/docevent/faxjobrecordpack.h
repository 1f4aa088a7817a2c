// The fax helper's cover-sheet record kept packed in one block: the 72-byte
// head followed by its strings, the head's pointers pointing into the same
// block. The helper's strings are outside data: each is measured with the
// drawing layer's limit (kFaxMostStringChars; the whole recipient list,
// its strings' ends included, shares one such budget) and a longer one is cut there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/drawing/faxcoversheet.h"

namespace Qvpf {

// 72, plus 2 x length + 2 for each present string, plus for the recipient
// list its strings and 2 for its closing empty string.
uint32_t FaxJobRecordPackedSize(const FaxJobRecord& head);
// Copies the head's number and three bytes, then the eight strings in the
// record's order from offset 72, setting the block's pointers to them
// (null for an absent one). False when they do not fit `blockSize`.
bool PackFaxJobRecord(const FaxJobRecord& head, uint8_t* block, uint32_t blockSize);
// The recipient list of a record split at its 0 characters, up to its
// closing empty string (within the same limit).
std::vector<std::u16string> GetFaxRecipients(const FaxJobRecord& record);

}  // namespace Qvpf
