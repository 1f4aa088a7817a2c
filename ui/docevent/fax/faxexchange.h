// The fax helper's exchange buffer and the destination text it returns:
// read within the buffer, and split into the job information's fax
// entries.
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

class CJobInfo;

// The exchange buffer: the registry key path (UTF-16) on entry, the
// helper's result text (narrow, 0-ended) on a successful return.
inline constexpr size_t kFaxExchangeSize = 25712;

// The result text of the exchange buffer: up to its first 0 byte, and an
// unended text up to the buffer's last byte, which stands for its end.
std::string ReadFaxExchangeText(const BYTE* exchange, size_t size);
// The helper's destination text as the job keeps it: with `monitorLines`
// its first two lines (up to their line feeds) become entries 23 and 24;
// the rest is entry 22. A part too long for its entry is not stored.
void StoreFaxDestinations(CJobInfo& jobInfo, std::string text, bool monitorLines);

}  // namespace Qvpf
