// The trace of the PostScript side: time-stamped lines in the file
// "<temporary folder>\<module file name>.log". Only the levels at or above
// the module context's trace level are written; level 0 in the context
// switches the trace off (the user-interface plug-in never sets one).
#pragma once

#include <string>

namespace Qvps {

// Writes "QVPS[<level name>]: <file name>(<line>): <function>: <message>"
// (the file part after its last backslash; file and function left out
// when empty), the whole line cut to 255 bytes. The message is the format
// applied to the arguments, as wsprintfA formats them. Returns -1 for a
// null format, 0 otherwise (also when nothing is written).
int DebugTrace(int level, const char* sourceFile, int sourceLine, const char* function, const char* format, ...);

// Appends the local time stamp, the text and CR LF to the trace file (a
// line feed that ends the text is its own line end and is left out). The
// file is opened without sharing and without following a link; a line that
// cannot be written is dropped.
void AppendTraceLine(const std::string& text);

}  // namespace Qvps
