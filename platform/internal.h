// Services that the parts of the platform layer share among themselves.
// Plug-in code never includes this header.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace qvplat {

// Registers a function that ResetPlatform calls to put one stand-in back to
// its defaults. Call it from a static initialiser of the stand-in's file.
void RegisterReset(std::function<void()> reset);
void RunResets();

// Host folder of the system root: the drives, the registry database and the
// spool folder live below it. Created on first use.
std::string SystemRoot();
void SetSystemRoot(const std::string& hostFolder);

// UTF-16 <-> UTF-8 without the code-page machinery (for host paths, database
// keys and messages). Unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// The configured user and machine names.
std::u16string UserName();
std::u16string ComputerName();

// The clock that every time function, Sleep and timed wait follow: the
// current time as 100-ns intervals since 1601-01-01 UTC, and milliseconds
// since the process started (or since the test clock was set).
ULONGLONG NowFileTime();
ULONGLONG NowTickMs();

}  // namespace qvplat
