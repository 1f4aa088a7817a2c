// What every stand-in of a maker's component shares: its answers from the
// INI file named by QV_STANDIN_SCRIPT (one section per stand-in) and one
// line per call appended to the file named by QV_STANDIN_LOG. Both names
// are host paths (a platform path, "C:\..." or "Z:\...", is taken too).
#pragma once

#include <string>

namespace standin {

// The script's value of `key` in `section`, or `fallback` when there is no
// script or no such value. UTF-8.
std::string ScriptValue(const char* section, const char* key, const std::string& fallback = std::string());
// The value as a number (decimal, or hexadecimal with "0x").
long ScriptNumber(const char* section, const char* key, long fallback);

// Appends `line` and a line feed to the log; nothing without a log.
void Log(const std::string& line);

}  // namespace standin
