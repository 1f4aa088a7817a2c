/*
 * Turns a page-list text into (first, last) pairs in stages. ParsePageList cuts the text at
 * commas, JoinDashes closes up the blanks around dashes in each group, and what blanks remain cut
 * the group into words for ParseWord, which appends the pairs. Numbers go through ReadDecimal,
 * whose count of characters read moves the position on. Page order and the greatest page are not
 * checked here; ReadPagePairs does that.
 */
#include "ui/spmodel/sppagelist.h"

#include <string>

namespace Qvpf {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The group without the blanks that touch a "-".
std::string JoinDashes(std::string_view group) {
  std::string text;
  text.reserve(group.size());
  for (size_t i = 0; i < group.size(); ++i) {
    const char c = group[i];
    if (IsBlank(c)) {
      if (!text.empty() && text.back() == '-') continue;
      // Looks past the whole run of blanks. In "3  - 5" the run ends at a dash and is dropped; in
      // "3 5" it stays and later splits the group into two words.
      size_t next = i;
      while (next < group.size() && IsBlank(group[next])) ++next;
      if (next < group.size() && group[next] == '-') {
        i = next - 1;
        continue;
      }
    }
    text.push_back(c);
  }
  return text;
}

void ParseWord(std::string_view word, std::vector<PageRange>& pairs) {
  size_t at = 0;
  while (at < word.size()) {
    const char c = word[at];
    if (c == '-') {
      if (at + 1 < word.size() && word[at + 1] != '-') {
        size_t used = 0;
        const int32_t last = ReadDecimal(word.substr(at + 1), &used);
        pairs.emplace_back(kOpenStartPage, last);
        at += 1 + (used > 0 ? used : 0);
      } else {
        pairs.emplace_back(kOpenStartPage, kOpenEndPage);
        ++at;
      }
      continue;
    }
    if (!IsDigit(c) && c != '+') {
      ++at;  // not a page list character
      continue;
    }
    size_t used = 0;
    const int32_t first = ReadDecimal(word.substr(at), &used);
    // A "+" without digits reports 0 characters used; stepping over it by 1 keeps the loop moving.
    at += used > 0 ? used : 1;
    if (at >= word.size() || word[at] != '-') {
      pairs.emplace_back(first, first);
    } else if (at + 1 < word.size() && word[at + 1] != '-') {
      size_t lastUsed = 0;
      const int32_t last = ReadDecimal(word.substr(at + 1), &lastUsed);
      pairs.emplace_back(first, last);
      at += 1 + lastUsed;
    } else {
      // A dash followed by another dash or by the end leaves the range open: "5--7" gives (5, open
      // end), and the second dash then begins (open start, 7).
      pairs.emplace_back(first, kOpenEndPage);
      ++at;
    }
  }
}

}  // namespace

int32_t ReadDecimal(std::string_view text, size_t* used) {
  size_t at = 0;
  while (at < text.size() && IsBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  int64_t value = 0;
  size_t digits = 0;
  while (at < text.size() && IsDigit(text[at])) {
    // Once the value passes 2^32, further digits are counted but not added. It stays below 43
    // billion, so 64 bits cannot overflow, and the clamp below gives the same result.
    if (value <= int64_t{1} << 32) value = value * 10 + (text[at] - '0');
    ++at;
    ++digits;
  }
  if (used != nullptr) *used = digits > 0 ? at : 0;
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

void ParsePageList(std::string_view text, std::vector<PageRange>& pairs) {
  size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && (IsBlank(text[at]) || text[at] == ',')) ++at;
    if (at >= text.size()) break;
    size_t end = text.find(',', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string group = JoinDashes(text.substr(at, end - at));
    at = end;
    size_t word = 0;
    while (word < group.size()) {
      while (word < group.size() && IsBlank(group[word])) ++word;
      size_t wordEnd = word;
      while (wordEnd < group.size() && !IsBlank(group[wordEnd])) ++wordEnd;
      if (wordEnd > word) ParseWord(std::string_view(group).substr(word, wordEnd - word), pairs);
      word = wordEnd;
    }
  }
}

}  // namespace Qvpf
