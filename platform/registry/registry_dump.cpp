// Keys by full path and the text dump of a key tree, on top of the Reg*
// functions.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/internal.h"
#include "platform/registry/registry_dump.h"

namespace qvplat {
namespace {

// Only `a` is folded, so `b` must be given in upper case. A unit outside ASCII matches nothing in
// an ASCII `b`.
bool SameAscii(std::u16string_view a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t c = a[i];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != static_cast<unsigned char>(b[i])) return false;
  }
  return true;
}

// `digits` is a minimum width padded with zeros: 10 with 2 digits gives "0A", while a larger value
// is written in full.
void AppendHex(std::string& out, unsigned value, int digits) {
  char buf[24];
  std::snprintf(buf, sizeof(buf), "%0*X", digits, value);
  out += buf;
}

// UTF-16 text as a quoted UTF-8 string with C-style escapes.
std::string Quote(std::u16string_view text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    switch (c) {
      case u'"': out += "\\\""; continue;
      case u'\\': out += "\\\\"; continue;
      case u'\0': out += "\\0"; continue;
      case u'\n': out += "\\n"; continue;
      case u'\r': out += "\\r"; continue;
      case u'\t': out += "\\t"; continue;
      default: break;
    }
    // The remaining control characters get exactly two hex digits, so 0x1B becomes \x1B.
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      AppendHex(out, c, 2);
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Both halves of a surrogate pair must be converted in one call, as neither is a character
      // alone. The extra ++i then skips the low half.
      out += ToUtf8(text.substr(i, 2));
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      out += "\\u";
      AppendHex(out, c, 4);
    } else {
      out += ToUtf8(text.substr(i, 1));
    }
  }
  return out + "\"";
}

const char* TypeName(DWORD type) {
  switch (type) {
    case REG_NONE: return "REG_NONE";
    case REG_SZ: return "REG_SZ";
    case REG_EXPAND_SZ: return "REG_EXPAND_SZ";
    case REG_BINARY: return "REG_BINARY";
    case REG_DWORD: return "REG_DWORD";
    case REG_DWORD_BIG_ENDIAN: return "REG_DWORD_BIG_ENDIAN";
    case REG_LINK: return "REG_LINK";
    case REG_MULTI_SZ: return "REG_MULTI_SZ";
    case REG_RESOURCE_LIST: return "REG_RESOURCE_LIST";
    case REG_FULL_RESOURCE_DESCRIPTOR: return "REG_FULL_RESOURCE_DESCRIPTOR";
    case REG_RESOURCE_REQUIREMENTS_LIST: return "REG_RESOURCE_REQUIREMENTS_LIST";
    case REG_QWORD: return "REG_QWORD";
    // Describe takes nullptr as the sign to print the type's number instead.
    default: return nullptr;
  }
}

void AppendBytes(std::string& out, const BYTE* data, size_t size) {
  out += "(" + std::to_string(size) + (size == 1 ? " byte)" : " bytes)");
  for (size_t i = 0; i < size; ++i) {
    // The break comes before bytes 32, 64 and so on, not after a full line, so exactly 32 bytes
    // leave no empty line behind.
    out += (i % 32 == 0 && i) ? "\n      " : " ";
    AppendHex(out, data[i], 2);
  }
}

// Copies the bytes instead of casting the pointer, so `data` needs no alignment. An odd last byte
// is dropped here (5 bytes give 2 units) and Describe reports it.
std::u16string Units(const BYTE* data, size_t size) {
  std::u16string text(size / 2, u'\0');
  if (!text.empty()) std::memcpy(text.data(), data, text.size() * 2);
  return text;
}

// Turns one value into its type and readable data. A number type whose size does not fit leaves
// the switch by `break` and is shown as raw bytes, like the types without a case of their own.
std::string Describe(DWORD type, const BYTE* data, size_t size) {
  std::string out;
  const char* name = TypeName(type);
  if (name) {
    out = name;
  } else {
    out = "type 0x";
    AppendHex(out, type, 8);
  }
  out += ' ';
  switch (type) {
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_LINK: {
      std::u16string text = Units(data, size);
      bool terminated = !text.empty() && text.back() == u'\0';
      // Just one terminator is removed; further ones stay in the text and show up as \0. Empty
      // data counts as not terminated.
      if (terminated) text.pop_back();
      out += Quote(text);
      if (!terminated) out += " (no terminator)";
      if (size % 2) {
        out += " (odd byte 0x";
        AppendHex(out, data[size - 1], 2);
        out += ")";
      }
      return out;
    }
    case REG_MULTI_SZ: {
      std::u16string text = Units(data, size);
      const char* note = "";
      // A well-formed list ends with the last string's terminator and the list's own. Cutting both
      // turns a\0b\0\0 into a\0b, which the loop below splits into "a" and "b".
      if (text.size() >= 2 && text[text.size() - 1] == u'\0' && text[text.size() - 2] == u'\0') {
        text.resize(text.size() - 2);
      } else if (!text.empty() && text.back() == u'\0') {
        text.pop_back();
        // A lone terminator is an empty list, so it gets no note.
        if (!text.empty()) note = " (one terminator)";
      } else {
        note = " (no terminator)";
      }
      out += '[';
      if (!text.empty()) {
        size_t start = 0;
        for (;;) {
          size_t end = text.find(u'\0', start);
          // For the last string `end` is npos, which substr takes as "up to the end"; subtracting
          // `start` from it would be meaningless.
          out += Quote(std::u16string_view(text).substr(start, end == std::u16string::npos ? end : end - start));
          if (end == std::u16string::npos) break;
          out += ", ";
          start = end + 1;
        }
      }
      out += ']';
      out += note;
      if (size % 2) {
        out += " (odd byte 0x";
        AppendHex(out, data[size - 1], 2);
        out += ")";
      }
      return out;
    }
    case REG_DWORD:
    case REG_DWORD_BIG_ENDIAN:
      if (size == 4) {
        // The bytes 01 02 00 00 give 0x00000201 (513) as REG_DWORD and 0x01020000 as big endian.
        // The top byte is cast before its shift because a BYTE is promoted to int, where 0x80 <<
        // 24 would not fit.
        DWORD v = type == REG_DWORD
                      ? static_cast<DWORD>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<DWORD>(data[3]) << 24)
                      : static_cast<DWORD>(data[3] | data[2] << 8 | data[1] << 16 | static_cast<DWORD>(data[0]) << 24);
        out += "0x";
        AppendHex(out, v, 8);
        out += " (" + std::to_string(v) + ")";
        return out;
      }
      break;
    case REG_QWORD:
      if (size == 8) {
        ULONGLONG v = 0;
        // Starts at the highest byte, as the value is stored with its lowest byte first.
        for (int i = 7; i >= 0; --i) v = v << 8 | data[i];
        char buf[40];
        std::snprintf(buf, sizeof(buf), "0x%016llX (%llu)", static_cast<unsigned long long>(v),
                      static_cast<unsigned long long>(v));
        out += buf;
        return out;
      }
      break;
    default:
      break;
  }
  AppendBytes(out, data, size);
  return out;
}

// Adds the separator only where one is needed: "HKCU" and "Software" give "HKCU\Software", and an
// empty path gives the bare name.
std::u16string Join(std::u16string_view path, std::u16string_view name) {
  std::u16string full(path);
  if (!full.empty() && full.back() != u'\\') full += u'\\';
  full += name;
  return full;
}

}  // namespace

// Either output pointer may be null. When the root is unknown, both outputs are left untouched.
bool SplitRegistryPath(std::u16string_view path, HKEY* root, std::u16string* subKey) {
  size_t sep = path.find(u'\\');
  std::u16string_view head = path.substr(0, sep);
  HKEY key = nullptr;
  if (SameAscii(head, "HKLM") || SameAscii(head, "HKEY_LOCAL_MACHINE"))
    key = HKEY_LOCAL_MACHINE;
  else if (SameAscii(head, "HKCU") || SameAscii(head, "HKEY_CURRENT_USER"))
    key = HKEY_CURRENT_USER;
  else if (SameAscii(head, "HKCR") || SameAscii(head, "HKEY_CLASSES_ROOT"))
    key = HKEY_CLASSES_ROOT;
  else if (SameAscii(head, "HKU") || SameAscii(head, "HKEY_USERS"))
    key = HKEY_USERS;
  else
    return false;
  if (root) *root = key;
  if (subKey) {
    // A path of the root alone gives an empty sub-key. Extra separators after the root are
    // dropped, but later ones are kept.
    std::u16string_view rest = sep == std::u16string_view::npos ? std::u16string_view() : path.substr(sep + 1);
    while (!rest.empty() && rest.front() == u'\\') rest.remove_prefix(1);
    subKey->assign(rest);
  }
  return true;
}

LONG OpenRegistryPath(std::u16string_view path, REGSAM access, HKEY* result, bool create) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  HKEY root = nullptr;
  std::u16string subKey;
  if (!SplitRegistryPath(path, &root, &subKey)) return ERROR_BAD_PATHNAME;
  if (create)
    return RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, result,
                           nullptr);
  return RegOpenKeyExW(root, subKey.c_str(), 0, access, result);
}

// Lists the values first, then recurses into the sub-keys. `key` stays open and belongs to the
// caller. On an error, the text appended so far remains in `out`.
LONG DumpRegistryTree(HKEY key, std::u16string_view path, std::string& out) {
  out += "[" + ToUtf8(path) + "]\n";
  DWORD maxName = 0, maxData = 0, maxSubKey = 0;
  LONG rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, &maxSubKey, nullptr, nullptr, &maxName, &maxData,
                             nullptr, nullptr);
  if (rc != ERROR_SUCCESS) return rc;

  // The reported longest name does not count the terminator, hence the extra unit.
  std::vector<WCHAR> name(maxName + 1);
  // At least one byte, so that data.data() is a real buffer even when no value holds data.
  std::vector<BYTE> data(std::max<DWORD>(maxData, 1));
  for (DWORD index = 0;;) {
    // Both sizes are set again on each round, because the call overwrites them with the lengths of
    // the value it read.
    DWORD cch = static_cast<DWORD>(name.size());
    DWORD cb = static_cast<DWORD>(data.size());
    DWORD type = REG_NONE;
    rc = RegEnumValueW(key, index, name.data(), &cch, nullptr, &type, data.data(), &cb);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc == ERROR_MORE_DATA) {
      // The key changed meanwhile: grow the buffers and try again.
      if (name.size() < 16384 + 1) name.resize(std::min<size_t>(name.size() * 2 + 2, 16384 + 1));
      // The error does not tell which buffer was short, so both may grow. `index` is unchanged, so
      // the same value is read again.
      data.resize(std::max<size_t>(data.size() * 2, cb));
      continue;
    }
    if (rc != ERROR_SUCCESS) return rc;
    out += "  ";
    // A value really named @ is still distinct from the default one, as its name appears in
    // quotes.
    out += cch ? Quote(std::u16string_view(name.data(), cch)) : std::string("@");
    out += " = " + Describe(type, data.data(), cb) + "\n";
    ++index;
  }

  // The names are collected before any child is opened, so the enumeration by index does not
  // stretch over the whole recursion.
  std::vector<std::u16string> subKeys;
  std::vector<WCHAR> keyName(std::max<DWORD>(maxSubKey, 255) + 1);
  for (DWORD index = 0;; ++index) {
    DWORD cch = static_cast<DWORD>(keyName.size());
    rc = RegEnumKeyExW(key, index, keyName.data(), &cch, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc == ERROR_MORE_DATA) {
      keyName.resize(keyName.size() * 2);
      // Cancels the loop's ++index so that the same sub-key is asked for again. At index 0 the
      // unsigned value wraps around and back to 0.
      --index;
      continue;
    }
    if (rc != ERROR_SUCCESS) return rc;
    subKeys.emplace_back(keyName.data(), cch);
  }
  for (const auto& sub : subKeys) {
    HKEY child = nullptr;
    rc = RegOpenKeyExW(key, sub.c_str(), 0, KEY_READ, &child);
    if (rc == ERROR_FILE_NOT_FOUND) continue;  // deleted meanwhile
    if (rc != ERROR_SUCCESS) return rc;
    out += "\n";
    rc = DumpRegistryTree(child, Join(path, sub), out);
    // Closed before `rc` is checked, so a failed dump of the child does not leak its handle.
    RegCloseKey(child);
    if (rc != ERROR_SUCCESS) return rc;
  }
  return ERROR_SUCCESS;
}

LONG DumpRegistryPath(std::u16string_view path, std::string& out) {
  HKEY key = nullptr;
  LONG rc = OpenRegistryPath(path, KEY_READ, &key);
  if (rc != ERROR_SUCCESS) return rc;
  // Trailing separators are cut for the heading only: "HKCU\" is shown as [HKCU]. The root keeps
  // the spelling the caller used.
  std::u16string shown(path);
  while (!shown.empty() && shown.back() == u'\\') shown.pop_back();
  rc = DumpRegistryTree(key, shown, out);
  RegCloseKey(key);
  return rc;
}

}  // namespace qvplat
