// The positional formatter of the header and footer texts: "%Ns" and "%Nd"
// take argument N (1 to 9), "%s" and "%d" the next one in order, the capitals
// "%S" and "%D" consume their argument but print nothing, and "%%" is a
// literal percent sign.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/wintypes.h"

namespace Qvpf {

// One argument of FormatPositional: a text (null pointer for an empty text)
// or a 32-bit number.
struct PositionalArg {
  bool isText = false;
  const WCHAR* text = nullptr;
  int32_t number = 0;

  static PositionalArg Text(const WCHAR* value) { return {true, value, 0}; }
  static PositionalArg Number(int32_t value) { return {false, nullptr, value}; }
};

// Formats `format` with `args` into `output` of `capacity` characters and
// answers the length of the result. An item that would not fit together with
// the terminator is left out (later, shorter items may still appear); an item
// that refers to an argument beyond those given, or to one of the other kind,
// is left out too. The output is always terminated when capacity > 0.
int FormatPositional(WCHAR* output, size_t capacity, const WCHAR* format,
                     std::span<const PositionalArg> args);

}  // namespace Qvpf
