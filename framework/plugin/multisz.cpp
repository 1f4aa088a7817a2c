/*
 * Keeps a list of strings in one fixed buffer, each string terminated and an empty one closing the
 * list, and searches such lists. The end offset marks the closing empty string: additions
 * overwrite it and write a new one behind them, and lookups walk the strings up to it. The cursor
 * is moved by the stepping methods and reset by a new assignment. The pair class reads the same
 * buffer as keys and values, either joined by a separator character within one string or, with
 * separator 0, as alternating strings.
 */
#include "framework/plugin/multisz.h"

#include <cstring>

namespace Qvps {

CMultiSzA::CMultiSzA(char separator) : m_separator(separator) { std::memset(m_buffer, 0, sizeof(m_buffer)); }

void CMultiSzA::Assign(const char* list, size_t size) {
  // The list is emptied before the input is checked, so refused input leaves an empty list and not
  // the former one.
  m_count = 0;
  m_cursor = 0;
  m_end = 0;
  std::memset(m_buffer, 0, sizeof(m_buffer));
  if (list == nullptr || size == 0 || list[0] == '\0') return;
  int count = 0;
  size_t pos = 0;
  while (pos < size && list[pos] != '\0') {
    const void* terminator = std::memchr(list + pos, '\0', size - pos);
    if (terminator == nullptr) return;  // a string runs past the caller's bytes
    pos = static_cast<size_t>(static_cast<const char*>(terminator) - list) + 1;
    // With a separator a string counts as a key and a value: "a=1", "b=2" gives 4. Without one the
    // same two strings give 2.
    count += m_separator != 0 ? 2 : 1;
  }
  // The closing empty string must lie within the caller's bytes too.
  if (pos >= size) return;
  if (pos + 1 > kBufferSize) return;
  // Only the strings are copied; the closing empty string comes from the zero fill above.
  std::memcpy(m_buffer, list, pos);
  m_end = pos;
  m_count = count;
}

bool CMultiSzA::Add(const char* text) {
  if (text == nullptr || text[0] == '\0') return false;
  const size_t length = std::strlen(text);
  // The 2 stands for the string's terminator and the closing empty string: "abc" in an empty list
  // needs 5 bytes and moves the end to 4.
  if (m_end + length + 2 > kBufferSize) return false;
  std::memcpy(m_buffer + m_end, text, length + 1);
  m_end += length + 1;
  m_buffer[m_end] = '\0';
  ++m_count;
  return true;
}

bool CMultiSzA::Append(const char* list) {
  if (list == nullptr) return false;
  // The room includes the byte of the present closing empty string, which the appended list
  // overwrites.
  const size_t room = kBufferSize - m_end;
  // Measured within the room left only: a longer list cannot fit anyway.
  size_t length = 0;
  int strings = 0;
  while (length < room && list[length] != '\0') {
    const void* terminator = std::memchr(list + length, '\0', room - length);
    if (terminator == nullptr) return false;
    length = static_cast<size_t>(static_cast<const char*>(terminator) - list) + 1;
    ++strings;
  }
  if (room < length + 1) return false;
  // The extra byte carries over the list's own closing empty string. An empty list thus rewrites
  // that byte only and succeeds.
  std::memcpy(m_buffer + m_end, list, length + 1);
  m_end += length;
  m_count += strings;
  return true;
}

// Steps to the string after the cursor, so the first call gives the second string. At the last
// string the cursor stays put and further calls give null again.
const char* CMultiSzA::Next() {
  const char* current = m_buffer + m_cursor;
  if (*current == '\0') return nullptr;
  const size_t after = m_cursor + std::strlen(current) + 1;
  if (after >= m_end) return nullptr;
  m_cursor = after;
  return m_buffer[after] != '\0' ? m_buffer + after : nullptr;
}

const char* CMultiSzA::StringAt(int index) const {
  if (index < 0) return nullptr;
  size_t pos = 0;
  for (int i = 0; pos < m_end; ++i) {
    if (i == index) return m_buffer + pos;
    pos += std::strlen(m_buffer + pos) + 1;
  }
  return nullptr;
}

// Accepts a pointer into the middle of a string as well: with "ab", "cd" stored, offset 4 (the
// "d") gives 1. A terminator belongs to the string before it.
int CMultiSzA::IndexOf(const char* at) const {
  if (at < m_buffer || at >= m_buffer + m_end) return -1;
  size_t pos = 0;
  for (int i = 0; pos < m_end; ++i) {
    const size_t next = pos + std::strlen(m_buffer + pos) + 1;
    if (static_cast<size_t>(at - m_buffer) < next) return i;
    pos = next;
  }
  return -1;
}

const char* CMultiSzA::GetAt(int index) const {
  if (index < 0 || index >= m_count) return nullptr;
  return StringAt(index);
}

bool CMultiSzA::Contains(const char* text) const {
  if (text == nullptr) return false;
  return FindMultiSzString(m_buffer, sizeof(m_buffer), text) != nullptr;
}

const char* CMultiSzPairA::FindKey(const char* key) const {
  if (key == nullptr) return nullptr;
  const size_t keyLength = std::strlen(key);
  size_t pos = 0;
  while (pos < m_end) {
    const char* string = m_buffer + pos;
    const size_t length = std::strlen(string);
    if (m_separator == 0) {
      if (length == keyLength && std::memcmp(string, key, keyLength) == 0) return string;
    } else {
      const char* at = string;
      const char* stringEnd = string + length;
      while (true) {
        const size_t left = static_cast<size_t>(stringEnd - at);
        // A match must fill a whole part between separators: in "name=size=3" the key "size"
        // matches at offset 5, while "siz" does not match. The length test keeps the comparison
        // inside the string.
        if (left >= keyLength && std::memcmp(at, key, keyLength) == 0 &&
            (at[keyLength] == m_separator || at[keyLength] == '\0'))
          return at;
        const void* separator = std::memchr(at, m_separator, left);
        if (separator == nullptr) break;
        at = static_cast<const char*>(separator) + 1;
      }
    }
    pos += length + 1;
  }
  return nullptr;
}

const char* CMultiSzPairA::GetValue(const char* key) const {
  const char* match = FindKey(key);
  if (match == nullptr) return nullptr;
  const size_t keyLength = std::strlen(key);
  // With a separator this drops a match that ends its string and so has no value. With separator 0
  // the byte is the key's terminator and the test passes.
  if (match[keyLength] != m_separator) return nullptr;
  // The value runs to the end of the string, further separators included: "a" in "a=b=c" gives
  // "b=c".
  if (m_separator != 0) return match + keyLength + 1;
  const int index = IndexOf(match);
  // Keys stand at even indexes in an alternating list; a match at an odd one is a value.
  if (index < 0 || index % 2 != 0) return nullptr;
  const char* value = match + keyLength + 1;
  if (value >= m_buffer + m_end) return nullptr;  // the key is the last string
  return value;
}

bool CMultiSzPairA::Contains(const char* key) const {
  if (key == nullptr) return false;
  return FindKey(key) != nullptr;
}

const char* CMultiSzPairA::Next() {
  if (m_separator != 0) return CMultiSzA::Next();
  const char* current = m_buffer + m_cursor;
  if (*current == '\0') return nullptr;
  const char* value = GetValue(current);
  if (value == nullptr) return nullptr;
  // Goes past the value to the next key: with "k1", "v1", "k2", "v2" the value of "k1" is at 3 and
  // the next key at 6.
  const size_t after = static_cast<size_t>(value - m_buffer) + std::strlen(value) + 1;
  if (after >= m_end) return nullptr;
  m_cursor = after;
  return m_buffer[after] != '\0' ? m_buffer + after : nullptr;
}

bool CMultiSzPairA::Add(const char*) { return false; }

bool CMultiSzPairA::Append(const char*) { return false; }

const char* CMultiSzPairA::GetAt(int index) const {
  // Half the count is the number of pairs in both forms, since a string with a separator was
  // counted twice. A last key without a value is left out.
  if (index >= m_count / 2) return nullptr;
  if (index <= 0) return StringAt(0);
  return StringAt(m_separator != 0 ? index : 2 * index);
}

// Has no size limit, so the list must end with an empty string. An empty text is not found, as the
// walk stops there.
const char* FindMultiSzString(const char* list, const char* text) {
  if (list == nullptr || text == nullptr) return nullptr;
  for (const char* at = list; *at != '\0'; at += std::strlen(at) + 1)
    if (std::strcmp(at, text) == 0) return at;
  return nullptr;
}

// Reads no byte at or beyond the size. A string cut off by it ends the search with null, while a
// missing closing empty string is accepted.
const char* FindMultiSzString(const char* list, size_t size, const char* text) {
  if (list == nullptr || text == nullptr) return nullptr;
  const size_t textLength = std::strlen(text);
  size_t pos = 0;
  while (pos < size && list[pos] != '\0') {
    const void* terminator = std::memchr(list + pos, '\0', size - pos);
    if (terminator == nullptr) return nullptr;
    const size_t length = static_cast<size_t>(static_cast<const char*>(terminator) - list) - pos;
    if (length == textLength && std::memcmp(list + pos, text, length) == 0) return list + pos;
    pos += length + 1;
  }
  return nullptr;
}

}  // namespace Qvps
