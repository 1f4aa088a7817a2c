// Lists of narrow strings in the double-terminated form of the platform's
// multi-strings (each string ends with a terminator, the list with an
// empty string), kept in a fixed buffer of the list object, with a read
// cursor. The print-time accounting code builds plain lists with them and
// reads the accounting component's key/value answers.
#pragma once

#include <cstddef>

namespace Qvps {

class CMultiSzA {
 public:
  // The buffer's size: the strings, their terminators and the closing empty
  // string must fit it.
  static constexpr size_t kBufferSize = 3072;

  CMultiSzA() : CMultiSzA('\0') {}
  virtual ~CMultiSzA() = default;
  CMultiSzA(const CMultiSzA&) = delete;
  CMultiSzA& operator=(const CMultiSzA&) = delete;

  // The string after the cursor's, which becomes the cursor's; null when
  // the cursor's string is empty or is the last one.
  virtual const char* Next();
  // Appends one string; false (nothing changed) for a null or empty text or
  // one that does not fit.
  virtual bool Add(const char* text);
  // Whether a string equals the text (exact, case-sensitive).
  virtual bool Contains(const char* text) const;
  // Appends every string of a double-terminated list; false (nothing
  // changed) for a null list or one that does not fit.
  virtual bool Append(const char* list);
  // The string with that index (from 0), or null.
  virtual const char* GetAt(int index) const;

  // Replaces the content by the double-terminated list in the `size` bytes
  // at `list` (a list that comes from outside). Only those bytes are read.
  // A null list, an empty one, one that is not double-terminated within
  // `size`, and one that does not fit the buffer leave the list empty.
  void Assign(const char* list, size_t size);

  // Items: one per string, or two per string (key and value) with a
  // separator.
  int Count() const { return m_count; }
  // The list as it is held: double-terminated, within kBufferSize bytes.
  const char* Data() const { return m_buffer; }
  // The bytes of the strings with their terminators (without the closing
  // empty string).
  size_t Length() const { return m_end; }
  char Separator() const { return m_separator; }

 protected:
  explicit CMultiSzA(char separator);
  // The position of the string at `index` among all strings, or null.
  const char* StringAt(int index) const;
  // The index among all strings of the string that `at` lies in; -1 outside.
  int IndexOf(const char* at) const;

  char m_buffer[kBufferSize];
  int m_count = 0;
  size_t m_cursor = 0;  // offset of the current string
  size_t m_end = 0;     // offset of the closing empty string
  char m_separator = 0;
};

// A list read as key/value pairs: with a separator every string is a key,
// the separator and a value ("UserID=abc"); without one keys and values
// alternate as strings of their own. Strings cannot be added to it.
class CMultiSzPairA : public CMultiSzA {
 public:
  explicit CMultiSzPairA(char separator = 0) : CMultiSzA(separator) {}
  ~CMultiSzPairA() override = default;

  // As CMultiSzA::Next; without a separator it steps over the current key
  // and its value, and gives null when that key has no value.
  const char* Next() override;
  // Refused: false, the list unchanged.
  bool Add(const char* text) override;
  // Whether FindKey finds the key.
  bool Contains(const char* key) const override;
  // Refused: false, the list unchanged.
  bool Append(const char* list) override;
  // The entry with that index: with a separator the index-th string,
  // without one the key of the index-th pair; null at or above the number
  // of entries; an index of 0 or below gives the first string.
  const char* GetAt(int index) const override;
  // Where the key matches, or null. Without a separator: the first string
  // equal to it (keys and values alike). With one: at the start of a string
  // or after any separator in it, followed by the separator or the string's
  // end.
  virtual const char* FindKey(const char* key) const;

  // The value of a key, or null: the text after the key and the separator,
  // or without a separator the string after a key that stands at an even
  // position.
  const char* GetValue(const char* key) const;
};

// The first string of the double-terminated list equal to the text, or
// null (also for a null list or text). The second form reads no byte at or
// after `size`.
const char* FindMultiSzString(const char* list, const char* text);
const char* FindMultiSzString(const char* list, size_t size, const char* text);

}  // namespace Qvps
