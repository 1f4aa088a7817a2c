// Devmode emulation rules: how the public DEVMODE values of another driver
// (its bin and media numbers, its collate and field conventions) relate to
// this driver's values. The rules come from the section "DME,1" of the
// driver's configuration file (the dependent file ending ".cfg"): lines
// "<entry>.<key>=<number>" set an entry's merge, mode, default and
// WindowsValue keys, lines "<entry>.<value name>=<number>" map a value of
// this driver to the emulated one, and "formdb.mode=<number>" sets the form
// database mode. Numbers are decimal, or hexadecimal after "0x".
//
// The configuration file is outside input: a line that does not parse, a
// number that does not fit its field, or value lines beyond the table limit
// are ignored one by one, and the built-in starting values stay.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"

namespace Qvpf {

// One row of an entry's value table (12 bytes).
struct DevmodeEmulationValue {
  DWORD driverValue;    // this driver's value
  DWORD emulatedValue;  // the other driver's value
  BYTE differs;         // 1 when the two values differ
  BYTE reserved[3];
};
static_assert(sizeof(DevmodeEmulationValue) == 12);

// One entry (32 bytes). 0xFFFF in a 16-bit key stands for "not set".
struct DevmodeEmulationEntry {
  WORD fieldCode;      // the devmode field the entry governs
  DWORD read;          // 1 when a key or value line of the entry was found
  WORD merge;          // how the field's dmFields bit is treated
  WORD defaultValue;   // the value used for unmapped values
  WORD mode;           // entry-specific mode
  WORD windowsValue;   // 1: the table starts from the built-in table
  WORD valueCount;     // rows in `values`
  DevmodeEmulationValue* values;
};
static_assert(sizeof(DevmodeEmulationEntry) == 32);
static_assert(offsetof(DevmodeEmulationEntry, read) == 4);
static_assert(offsetof(DevmodeEmulationEntry, merge) == 8);
static_assert(offsetof(DevmodeEmulationEntry, valueCount) == 16);
static_assert(offsetof(DevmodeEmulationEntry, values) == 24);

// The rules block, owned by whoever loaded it (FreeDevmodeEmulation).
struct DevmodeEmulationRules {
  DWORD active;        // 1 when the file has the section "DME,1"
  WORD formDbMode;     // the form database mode (8 bits), 0 when absent
  WORD entryCount;     // always kDevmodeEmulationEntryCount
  DevmodeEmulationEntry* entries;
};
static_assert(sizeof(DevmodeEmulationRules) == 16);

inline constexpr WORD kDevmodeEmulationEntryCount = 6;
inline constexpr WORD kDmeNotSet = 0xFFFF;
// The most rows a value table takes; later value lines are ignored.
inline constexpr WORD kDmeMaxValueRows = 1024;

// The entries, in block order.
enum DevmodeEmulationEntryIndex : int {
  kDmeFields = 0,      // field code 6
  kDmeCollate = 1,     // 18
  kDmeResolution = 2,  // 14
  kDmeBin = 3,         // 13
  kDmeMedia = 4,       // 24
  kDmeColor = 5,       // 15
};

// One emulated bin as GetEmulatedBinList lists it.
struct DevmodeEmulationBinPair {
  DWORD driverValue;
  DWORD emulatedValue;
};
static_assert(sizeof(DevmodeEmulationBinPair) == 8);

// Reads the rules of the configuration file `configPath`. `version` is the
// rules version asked for; this driver knows version 1 (the section
// "DME,1") and answers null for any other. Null also when the path is null
// or empty, the file does not exist or is a folder, or memory runs out. A
// file without the section gives a block with active 0 and the starting
// values.
DevmodeEmulationRules* LoadDevmodeEmulation(const WCHAR* configPath, int version = 1);

// Frees every value table, the entries and the block; null is allowed.
void FreeDevmodeEmulation(DevmodeEmulationRules* rules);
// Frees the block the holder points to and sets the holder to null.
void FreeDevmodeEmulation(DevmodeEmulationRules** holder);

// True when the block's form database mode is 1.
bool IsFormDatabaseEmulationOn(const DevmodeEmulationRules* rules);

// The bin entry's rows whose two values differ, as a new array (GlobalAlloc;
// the caller frees it with GlobalFree) of `count` pairs. 1 on success (count
// 0 and a null list when there are none), -1 for a missing argument, -3 when
// memory runs out.
int GetEmulatedBinList(const DevmodeEmulationRules* rules, DWORD* count, DevmodeEmulationBinPair** list);

// "0x" or "0X" and hexadecimal digits, or decimal digits only, as an
// unsigned 32-bit number. False for an empty text, any other character, or a
// number above 0xFFFFFFFF; `value` is written only on success.
bool ParseDmeNumber(const WCHAR* text, DWORD& value);

}  // namespace Qvpf
