#include "ui/docevent/headerfooter/formatpositional.h"

#include <string>
#include <vector>

namespace Qvpf {

namespace {

// At most this many items arise from one format; from the last one on, a
// percent sign is literal.
constexpr size_t kMaxPositionalItems = 20;

struct PositionalItem {
  bool literal = true;
  WString text;   // the literal run
  int argument = 0;      // 1-based argument index of a conversion
  WCHAR letter = 0;      // s, d, S or D
  const PositionalArg* value = nullptr;
};

bool IsConversionLetter(WCHAR c) { return c == WCH('s') || c == WCH('d') || c == WCH('S') || c == WCH('D'); }

void AppendLiteral(std::vector<PositionalItem>& items, WCHAR c) {
  if (items.empty() || !items.back().literal) {
    items.push_back(PositionalItem{});
  }
  items.back().text.push_back(c);
}

std::vector<PositionalItem> ParsePositional(const WCHAR* format) {
  std::vector<PositionalItem> items;
  int conversions = 0;
  for (const WCHAR* p = format; *p != 0; ++p) {
    // Once 19 items are made, the rest of the format is one literal run.
    const bool percentIsLiteral = items.size() >= kMaxPositionalItems - 1;
    if (*p != WCH('%') || percentIsLiteral) {
      AppendLiteral(items, *p);
      continue;
    }
    if (p[1] == WCH('%')) {
      AppendLiteral(items, WCH('%'));
      ++p;
      continue;
    }
    int argument = 0;
    const WCHAR* letter = p + 1;
    if (*letter >= WCH('1') && *letter <= WCH('9') && IsConversionLetter(letter[1])) {
      argument = *letter - WCH('0');
      ++letter;
    } else if (IsConversionLetter(*letter)) {
      argument = conversions + 1;
    } else {
      AppendLiteral(items, WCH('%'));  // not a conversion: the sign stands as it is
      continue;
    }
    PositionalItem item;
    item.literal = false;
    item.argument = argument;
    item.letter = *letter;
    items.push_back(std::move(item));
    ++conversions;
    p = letter;
  }
  return items;
}

}  // namespace

int FormatPositional(WCHAR* output, size_t capacity, const WCHAR* format,
                     std::span<const PositionalArg> args) {
  if (output == nullptr || capacity == 0) {
    return 0;
  }
  output[0] = 0;
  if (format == nullptr) {
    return 0;
  }
  std::vector<PositionalItem> items = ParsePositional(format);

  // The values go out by argument index, in increasing order; items of one
  // index take them in format order. No value beyond those given is taken.
  size_t next = 0;
  for (int argument = 1; argument <= static_cast<int>(kMaxPositionalItems) && next < args.size(); ++argument) {
    for (PositionalItem& item : items) {
      if (!item.literal && item.argument == argument && next < args.size()) {
        item.value = &args[next++];
      }
    }
  }

  size_t length = 0;
  for (const PositionalItem& item : items) {
    WString piece;
    if (item.literal) {
      piece = item.text;
    } else {
      if (item.value == nullptr) {
        continue;
      }
      const bool wantsText = item.letter == WCH('s') || item.letter == WCH('S');
      if (wantsText != item.value->isText) {
        continue;
      }
      if (item.letter == WCH('S') || item.letter == WCH('D')) {
        continue;  // consumed, printed as nothing
      }
      if (wantsText) {
        if (item.value->text != nullptr) {
          piece = item.value->text;
        }
      } else {
        for (char c : std::to_string(item.value->number)) {
          piece.push_back(static_cast<WCHAR>(c));
        }
      }
    }
    if (length + piece.size() + 1 > capacity) {
      continue;
    }
    piece.copy(output + length, piece.size());
    length += piece.size();
    output[length] = 0;
  }
  return static_cast<int>(length);
}

}  // namespace Qvpf
