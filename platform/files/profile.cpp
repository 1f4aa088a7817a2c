// The profile (INI file) functions. A file is read whole into lines; a write
// changes only the lines it must, keeps every other line byte for byte and
// the file's encoding, and replaces the file in one step (new content in a
// temporary file of the same folder, renamed over the old one).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/internal.h"
#include "platform/winfile.h"
#include "platform/winprofile.h"
#include "platform/winstring.h"
#include "platform/winsync.h"

namespace {

// Larger files are refused rather than read into memory.
constexpr size_t kMaxProfileBytes = 64u << 20;

// Answers and edits INI files along one path: ProfilePath and HostPath find the file, Load reads
// it and picks one of these encodings from the byte-order mark, SplitLines and Classify turn it
// into lines, and the section and entry searches work on those. Reads gather an Answer and copy it
// into the caller's buffer. Writes run an edit inside EditProfile, which holds its locks from Load
// to ReplaceFile. Documents are not kept between calls.
enum class Encoding { Ansi, Utf8, Utf16Le, Utf16Be };
enum class LineKind { Blank, Comment, Section, Entry };

// An untouched line is written from rawText and a dirty one from text, so a change to text without
// `dirty` would be lost in Serialize. Kind, name, folded and value are derived from text by
// Classify and must be refreshed with it.
struct Line {
  std::string rawText;   // the line's bytes as found, without its end of line
  std::string rawEol;    // its end of line as found (empty for the last line without one)
  std::u16string text;   // the decoded text
  bool dirty = false;    // written anew in the file's encoding
  LineKind kind = LineKind::Blank;
  std::u16string name;    // section name or key, trimmed
  std::u16string folded;  // the name upper-cased for compares
  std::u16string value;   // trimmed value of an entry
  bool hasValue = false;  // the entry has an '='
};

struct Document {
  Encoding encoding = Encoding::Ansi;
  // The mark's bytes as found, empty for an ANSI file; Serialize puts them back first.
  std::string bom;
  std::vector<Line> lines;
  bool exists = false;
};

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string Trim(std::u16string_view text) {
  size_t b = 0;
  size_t e = text.size();
  while (b < e && IsBlank(text[b])) ++b;
  while (e > b && IsBlank(text[e - 1])) --e;
  return std::u16string(text.substr(b, e - b));
}

// Sorts a line by its first character that is not blank. A ';' further on belongs to the value: "a
// = 1 ; x" gives the name "a" and the value "1 ; x". Earlier results are cleared first, so it can
// run again on the same line.
void Classify(Line& line) {
  std::u16string trimmed = Trim(line.text);
  line.name.clear();
  line.value.clear();
  line.hasValue = false;
  if (trimmed.empty()) {
    line.kind = LineKind::Blank;
  } else if (trimmed[0] == u';') {
    line.kind = LineKind::Comment;
  } else if (trimmed[0] == u'[') {
    line.kind = LineKind::Section;
    // Text after ']' is ignored, and without a ']' the rest of the line is the name. In "[ab] x"
    // the bracket is at 3, so two characters from 1 give "ab"; "[ab" gives "ab" as well.
    size_t close = trimmed.find(u']');
    line.name = Trim(std::u16string_view(trimmed).substr(1, close == std::u16string::npos ? std::u16string::npos : close - 1));
  } else {
    line.kind = LineKind::Entry;
    // The first '=' splits, so "a=b=c" has the value "b=c". Without one the whole line is the name
    // and hasValue stays false, which lets SectionLines give back "a" rather than "a=".
    size_t eq = trimmed.find(u'=');
    if (eq == std::u16string::npos) {
      line.name = trimmed;
    } else {
      line.name = Trim(std::u16string_view(trimmed).substr(0, eq));
      line.value = Trim(std::u16string_view(trimmed).substr(eq + 1));
      line.hasValue = true;
    }
  }
  line.folded = qvplat::ToUpperString(line.name);
}

// The line has no raw bytes and an empty rawEol, so Serialize ends it with CR LF unless the caller
// sets another end of line, as SetValue does.
Line NewLine(std::u16string text) {
  Line line;
  line.text = std::move(text);
  line.dirty = true;
  Classify(line);
  return line;
}

// ---------------------------------------------------------------------------
// Encodings.

std::u16string DecodeAnsi(const std::string& bytes) {
  // MultiByteToWideChar treats a length of zero as an error, so empty input leaves first.
  if (bytes.empty()) return {};
  // The first call measures and the second fills. When the conversion gives nothing, the bytes are
  // read as UTF-8 instead.
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  if (n <= 0) return qvplat::FromUtf8(bytes);
  std::u16string out(static_cast<size_t>(n), u'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), out.data(), n);
  return out;
}

std::string EncodeAnsi(std::u16string_view text) {
  if (text.empty()) return {};
  // Characters the code page cannot hold may be replaced here, so such text need not come back
  // unchanged from an ANSI file.
  int n = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return qvplat::ToUtf8(text);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::u16string Decode(const std::string& raw, Encoding encoding) {
  switch (encoding) {
    case Encoding::Ansi:
      return DecodeAnsi(raw);
    case Encoding::Utf8:
      return qvplat::FromUtf8(raw);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      std::u16string out;
      bool le = encoding == Encoding::Utf16Le;
      // Takes whole pairs and passes over an odd last byte. The bytes 41 00 in little endian and
      // 00 41 in big endian both give U+0041.
      for (size_t i = 0; i + 1 < raw.size(); i += 2) {
        auto lo = static_cast<unsigned char>(raw[i + (le ? 0 : 1)]);
        auto hi = static_cast<unsigned char>(raw[i + (le ? 1 : 0)]);
        out += static_cast<char16_t>(lo | (hi << 8));
      }
      return out;
    }
  }
  return {};
}

std::string Encode(std::u16string_view text, Encoding encoding) {
  switch (encoding) {
    case Encoding::Ansi:
      return EncodeAnsi(text);
    case Encoding::Utf8:
      return qvplat::ToUtf8(text);
    case Encoding::Utf16Le:
    case Encoding::Utf16Be: {
      std::string out;
      bool le = encoding == Encoding::Utf16Le;
      for (char16_t c : text) {
        char lo = static_cast<char>(c & 0xFF);
        char hi = static_cast<char>(c >> 8);
        out += le ? lo : hi;
        out += le ? hi : lo;
      }
      return out;
    }
  }
  return {};
}

// Splits the content after the byte-order mark into lines ending in CR LF,
// LF or CR, in units of the encoding.
void SplitLines(const std::string& content, Document& doc) {
  const bool wide = doc.encoding == Encoding::Utf16Le || doc.encoding == Encoding::Utf16Be;
  const size_t unit = wide ? 2 : 1;
  // Reads one unit in the file's byte order. Single bytes would split a UTF-16 file in the wrong
  // places: U+010A is stored as 0A 01 in little endian, and its first byte alone looks like LF.
  auto at = [&](size_t i) -> char16_t {
    if (!wide) return static_cast<unsigned char>(content[i]);
    auto a = static_cast<unsigned char>(content[i]);
    auto b = static_cast<unsigned char>(content[i + 1]);
    return doc.encoding == Encoding::Utf16Le ? static_cast<char16_t>(a | (b << 8)) : static_cast<char16_t>(b | (a << 8));
  };
  // An odd last byte of a UTF-16 file is no character; it stays in the file.
  const size_t usable = wide ? content.size() & ~static_cast<size_t>(1) : content.size();
  size_t start = 0;
  size_t i = 0;
  while (i < usable) {
    char16_t c = at(i);
    if (c != u'\r' && c != u'\n') {
      i += unit;
      continue;
    }
    // CR LF counts as one end of line, while CR CR counts as two with an empty line between them.
    size_t eolEnd = i + unit;
    if (c == u'\r' && eolEnd < usable && at(eolEnd) == u'\n') eolEnd += unit;
    Line line;
    line.rawText = content.substr(start, i - start);
    line.rawEol = content.substr(i, eolEnd - i);
    doc.lines.push_back(std::move(line));
    start = i = eolEnd;
  }
  // Whatever follows the last end of line, an odd byte included, becomes a line with an empty
  // rawEol. Content that stops right at an end of line adds no empty line here.
  if (start < content.size()) {
    Line line;
    line.rawText = content.substr(start);
    doc.lines.push_back(std::move(line));
  }
  for (Line& line : doc.lines) {
    line.text = Decode(line.rawText, doc.encoding);
    Classify(line);
  }
}

// With no dirty lines this gives back the very bytes that were loaded, mark included.
std::string Serialize(const Document& doc) {
  std::string eol = Encode(u"\r\n", doc.encoding);
  std::string out = doc.bom;
  for (size_t i = 0; i < doc.lines.size(); ++i) {
    const Line& line = doc.lines[i];
    out += line.dirty ? Encode(line.text, doc.encoding) : line.rawText;
    // Ends of line found in the file are kept, so old lines with LF stay so while added lines get
    // CR LF. A former last line without an end gets one as soon as another line follows, else the
    // two would run together.
    if (!line.rawEol.empty())
      out += line.rawEol;
    else if (line.dirty || i + 1 < doc.lines.size())
      out += eol;
  }
  return out;
}

// ---------------------------------------------------------------------------
// Files.

// The path of a profile file: a bare name is in the Windows folder, no name
// at all is win.ini there.
std::u16string ProfilePath(const char16_t* file) {
  std::u16string name = file ? std::u16string(file) : std::u16string(u"win.ini");
  // A separator or colon marks a path of its own: "sub\a.ini" is left alone and HostPath takes it
  // against the current directory, while "a.ini" goes to the Windows folder.
  if (name.find_first_of(u"\\/:") != std::u16string::npos) return name;
  WCHAR windows[MAX_PATH];
  UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
  return std::u16string(windows, n < MAX_PATH ? n : 0) + u"\\" + name;
}

// Missing is kept apart from Failed because EditProfile may start a new file in the first case,
// but must not write over a file it could not read.
enum class LoadStatus { Ok, Missing, Failed };

LoadStatus Load(const std::string& host, Document& doc, DWORD& error) {
  doc = Document{};
  error = ERROR_SUCCESS;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
    if (errno == ENOENT || errno == ENOTDIR) return LoadStatus::Missing;
    error = errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTREAD;
    return LoadStatus::Failed;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = ERROR_CANTREAD;
  } else if (S_ISDIR(st.st_mode)) {
    error = ERROR_ACCESS_DENIED;
  } else if (static_cast<size_t>(st.st_size) > kMaxProfileBytes) {
    error = ERROR_FILE_INVALID;
  }
  if (error != ERROR_SUCCESS) {
    close(fd);
    return LoadStatus::Failed;
  }
  std::string bytes;
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof(buffer));
    // A read broken off by a signal is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      close(fd);
      error = ERROR_CANTREAD;
      return LoadStatus::Failed;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<size_t>(got));
    // The limit is tested again while reading, since the file may have grown after fstat gave its
    // size.
    if (bytes.size() > kMaxProfileBytes) {
      close(fd);
      error = ERROR_FILE_INVALID;
      return LoadStatus::Failed;
    }
  }
  close(fd);
  doc.exists = true;
  auto starts = [&](const char* mark, size_t n) { return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0; };
  // A file without a mark stays Ansi, the default in Document, even if its bytes would also be
  // valid UTF-8. The mark is cut off before SplitLines, else it would become part of the first
  // line and hide a section header there.
  if (starts("\xFF\xFE", 2)) {
    doc.encoding = Encoding::Utf16Le;
    doc.bom = bytes.substr(0, 2);
  } else if (starts("\xFE\xFF", 2)) {
    doc.encoding = Encoding::Utf16Be;
    doc.bom = bytes.substr(0, 2);
  } else if (starts("\xEF\xBB\xBF", 3)) {
    doc.encoding = Encoding::Utf8;
    doc.bom = bytes.substr(0, 3);
  }
  SplitLines(bytes.substr(doc.bom.size()), doc);
  return LoadStatus::Ok;
}

// Reads the document of a profile path; a missing file is an empty document.
bool ReadDocument(const char16_t* file, Document& doc) {
  std::string host = qvplat::HostPath(ProfilePath(file));
  DWORD error = ERROR_SUCCESS;
  // Load's error is dropped, so a missing, unreadable or oversized file looks the same to the
  // readers. The document is emptied, which lets them search it without testing the result first.
  if (host.empty() || Load(host, doc, error) != LoadStatus::Ok) {
    doc = Document{};
    return false;
  }
  return true;
}

// The sections of one name: header line indexes; a body runs to the next header.
size_t BodyEnd(const Document& doc, size_t header) {
  // Gives the index one past the body: the next header, or the number of lines. An empty section
  // gives header + 1.
  size_t i = header + 1;
  while (i < doc.lines.size() && doc.lines[i].kind != LineKind::Section) ++i;
  return i;
}

// The first section of a name wins. Later ones of the same name are out of reach for lookups and
// SetValue, though DeleteSection removes them too. The name must come in already upper-cased by
// ToUpperString.
std::optional<size_t> FindSection(const Document& doc, const std::u16string& folded) {
  for (size_t i = 0; i < doc.lines.size(); ++i)
    if (doc.lines[i].kind == LineKind::Section && doc.lines[i].folded == folded) return i;
  return std::nullopt;
}

// The search starts below a header, so entries above the first header belong to no section and are
// not found. Of duplicate keys the first counts.
std::optional<size_t> FindEntry(const Document& doc, size_t header, const std::u16string& foldedKey) {
  size_t end = BodyEnd(doc, header);
  for (size_t i = header + 1; i < end; ++i)
    if (doc.lines[i].kind == LineKind::Entry && doc.lines[i].folded == foldedKey) return i;
  return std::nullopt;
}

// Removes one outer pair of equal quotes. A value that opens with one kind and closes with the
// other stays as it is. The size test keeps a lone quote from counting as both ends.
std::u16string StripQuotes(const std::u16string& value) {
  if (value.size() >= 2 && (value[0] == u'"' || value[0] == u'\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// ---------------------------------------------------------------------------
// Reading: an answer is one string or a list of strings.

struct Answer {
  // Picks the form of the copy: one string with its NUL, or items each ended by a NUL with one
  // more behind the last.
  bool list = false;
  std::vector<std::u16string> items;
};

// Trailing blanks are cut and leading ones stay: "  x  " becomes "  x". Null counts as empty.
std::u16string DefaultText(const char16_t* def) {
  std::u16string text = def ? std::u16string(def) : std::u16string();
  while (!text.empty() && IsBlank(text.back())) text.pop_back();
  return text;
}

// A name that occurs twice is listed twice. "[]" is left out, because an empty item would read as
// the end of the list.
std::vector<std::u16string> SectionNames(const Document& doc) {
  std::vector<std::u16string> names;
  for (const Line& line : doc.lines)
    if (line.kind == LineKind::Section && !line.name.empty()) names.push_back(line.name);
  return names;
}

// Items are rebuilt from the trimmed parts, so "a = 1" is given as "a=1". Quotes around a value
// stay, unlike in GetString.
std::vector<std::u16string> SectionLines(const Document& doc, size_t header) {
  std::vector<std::u16string> items;
  size_t end = BodyEnd(doc, header);
  for (size_t i = header + 1; i < end; ++i) {
    const Line& line = doc.lines[i];
    if (line.kind != LineKind::Entry) continue;
    items.push_back(line.hasValue ? line.name + u"=" + line.value : line.name);
  }
  return items;
}

// A null app asks for the section names, a null key for the keys of one section, and both together
// for one value. The last error is set on each path, and the public functions carry it past the
// copy.
Answer GetString(const char16_t* app, const char16_t* key, const char16_t* def, const char16_t* file) {
  Document doc;
  bool read = ReadDocument(file, doc);
  Answer answer;
  if (!app) {
    answer.list = true;
    answer.items = SectionNames(doc);
    SetLastError(read ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
    return answer;
  }
  std::optional<size_t> section = FindSection(doc, qvplat::ToUpperString(app));
  if (!key) {
    answer.list = true;
    if (section) {
      size_t end = BodyEnd(doc, *section);
      for (size_t i = *section + 1; i < end; ++i)
        if (doc.lines[i].kind == LineKind::Entry && !doc.lines[i].name.empty())
          answer.items.push_back(doc.lines[i].name);
      SetLastError(ERROR_SUCCESS);
    } else {
      // Without the section, the default stands in as the one item of the list; an empty default
      // leaves the list empty.
      std::u16string text = DefaultText(def);
      if (!text.empty()) answer.items.push_back(text);
      SetLastError(ERROR_FILE_NOT_FOUND);
    }
    return answer;
  }
  std::optional<size_t> entry;
  if (section) entry = FindEntry(doc, *section, qvplat::ToUpperString(key));
  // A key with an empty value counts as found, so "a=" gives an empty string and not the default.
  if (entry) {
    answer.items.push_back(StripQuotes(doc.lines[*entry].value));
    SetLastError(ERROR_SUCCESS);
  } else {
    answer.items.push_back(DefaultText(def));
    SetLastError(ERROR_FILE_NOT_FOUND);
  }
  return answer;
}

// The value of a key, when the key is there.
std::optional<std::u16string> FindValue(const char16_t* app, const char16_t* key, const char16_t* file) {
  Document doc;
  // The result can be ignored, since a failed read leaves an empty document in which no section is
  // found. Callers make sure that app and key are not null.
  ReadDocument(file, doc);
  std::optional<size_t> section = FindSection(doc, qvplat::ToUpperString(app));
  if (!section) return std::nullopt;
  std::optional<size_t> entry = FindEntry(doc, *section, qvplat::ToUpperString(key));
  if (!entry) return std::nullopt;
  return StripQuotes(doc.lines[*entry].value);
}

// The platform's truncation: a string is cut to nSize - 1 characters; a list
// that does not fit is cut to nSize - 2 characters and ended by two NULs.
template <class C>
DWORD CopySingle(const std::basic_string<C>& text, size_t fit, C* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  // `fit` must be at most size - 1, which leaves room for the NUL. With "hello" and a size of 4,
  // fit is 3: the buffer gets "hel" and the result is 3.
  size_t n = std::min<size_t>(text.size(), fit);
  std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  buffer[n] = 0;
  return static_cast<DWORD>(n);
}

template <class C>
DWORD CopyList(const std::basic_string<C>& stream, size_t fit, C* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  // The stream already has a NUL after each item, and the one added here ends the list. "a" and
  // "b" make 4 characters, need a size of 5 and give the result 4.
  if (stream.size() + 1 <= size) {
    std::copy(stream.begin(), stream.end(), buffer);
    buffer[stream.size()] = 0;
    // An empty list gets its second NUL too when there is room for it.
    if (stream.empty() && size > 1) buffer[1] = 0;
    return static_cast<DWORD>(stream.size());
  }
  if (size < 2) {
    buffer[0] = 0;
    return 0;
  }
  // Room for both closing NULs is set aside before the cut. The stream of "a" and "b" in a size of
  // 4 is cut to 2 characters, "a" and its NUL, and two NULs follow.
  size_t n = std::min<size_t>(fit, size - 2);
  std::copy(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(n), buffer);
  buffer[n] = 0;
  buffer[n + 1] = 0;
  return static_cast<DWORD>(size - 2);
}

DWORD CopyAnswer(const Answer& answer, LPWSTR buffer, DWORD size) {
  if (!answer.list) {
    const std::u16string& text = answer.items.empty() ? std::u16string() : answer.items[0];
    return CopySingle(text, size ? size - 1 : 0, buffer, size);
  }
  std::u16string stream;
  for (const auto& item : answer.items) {
    stream += item;
    stream += u'\0';
  }
  return CopyList(stream, size >= 2 ? size - 2 : 0, buffer, size);
}

// How many leading bytes of ANSI text fit in `limit` without splitting a
// character of a double-byte or UTF-8 code page.
size_t AnsiFit(const std::string& text, size_t limit) {
  if (limit >= text.size()) return text.size();
  if (GetACP() == CP_UTF8) {
    // Steps back while the first byte left out is a continuation byte. For the bytes C3 A9 and a
    // limit of 1, byte 1 is A9, so n falls to 0 and no half character is copied. The index is
    // valid because limit is below the size here.
    size_t n = limit;
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
  }
  // A double-byte text must be walked from its start, since a trail byte can have the value of a
  // lead byte. With two double-byte characters and a limit of 3, i stops at 2, as 2 + 2 exceeds 3.
  size_t i = 0;
  while (i < limit) {
    size_t len = IsDBCSLeadByte(static_cast<BYTE>(text[i])) && i + 1 < text.size() ? 2 : 1;
    if (i + len > limit) break;
    i += len;
  }
  return i;
}

DWORD CopyAnswerA(const Answer& answer, LPSTR buffer, DWORD size) {
  if (!answer.list) {
    // The text is converted before it is cut, because the buffer size counts bytes of the code
    // page and not UTF-16 units.
    std::string text = answer.items.empty() ? std::string() : EncodeAnsi(answer.items[0]);
    return CopySingle(text, AnsiFit(text, size ? size - 1 : 0), buffer, size);
  }
  std::string stream;
  for (const auto& item : answer.items) {
    stream += EncodeAnsi(item);
    stream += '\0';
  }
  return CopyList(stream, AnsiFit(stream, size >= 2 ? size - 2 : 0), buffer, size);
}

// Null has to survive the conversion, since it selects what a call does: listing, deleting or the
// default file. An empty string is something else.
std::optional<std::u16string> Widen(LPCSTR text) {
  if (!text) return std::nullopt;
  return DecodeAnsi(std::string(text));
}

// The pointer holds as long as the optional lives and is not changed, so callers keep the widened
// strings in local variables.
const char16_t* Ptr(const std::optional<std::u16string>& text) { return text ? text->c_str() : nullptr; }

// ---------------------------------------------------------------------------
// Writing.

std::mutex& WriteLock() {
  // One lock serves the whole process, whichever file is written.
  static std::mutex lock;
  return lock;
}

// Keeps the temporary names of one process apart; the process id in the name does so between
// processes.
std::atomic<unsigned> g_tempCounter{0};

DWORD WriteError(int err) {
  switch (err) {
    case ENOENT:
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    default:
      return ERROR_WRITE_FAULT;
  }
}

// Writes `bytes` to a new file beside `host` and renames it over `host`;
// the attributes and the creation time of the file it replaces stay.
DWORD ReplaceFile(const std::string& host, const std::string& folder, const std::string& bytes, bool existed,
                  const struct stat& old) {
  std::string temp = folder + "/.~qv" + std::to_string(getpid()) + "-" + std::to_string(g_tempCounter.fetch_add(1)) +
                     ".ini.tmp";
  // O_EXCL refuses a name that is already taken, so no other file is overwritten. The creation
  // mask may take bits off this mode, which is why fchmod sets the old mode again below.
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existed ? (old.st_mode & 0777) : 0666);
  if (fd < 0) return WriteError(errno);
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      DWORD error = WriteError(errno);
      close(fd);
      unlink(temp.c_str());
      return error;
    }
    // write may take fewer bytes than offered; the loop goes on from the first one not yet taken.
    done += static_cast<size_t>(put);
  }
  if (existed) (void)fchmod(fd, old.st_mode & 07777);
  if (fsync(fd) != 0 || close(fd) != 0) {
    unlink(temp.c_str());
    return ERROR_WRITE_FAULT;
  }
  if (existed) {
    // The attribute and time calls take platform paths, so both host paths are mapped back. This
    // has to happen before the rename, while the old file can still be reached by its name. A
    // failure here does not stop the replacement.
    std::u16string oldPath = qvplat::WindowsPath(host);
    std::u16string newPath = qvplat::WindowsPath(temp);
    DWORD attributes = GetFileAttributesW(oldPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
      SetFileAttributesW(newPath.c_str(), (attributes & ~FILE_ATTRIBUTE_DIRECTORY) | FILE_ATTRIBUTE_ARCHIVE);
    HANDLE from = CreateFileW(oldPath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (from != INVALID_HANDLE_VALUE) {
      FILETIME created{};
      bool got = GetFileTime(from, &created, nullptr, nullptr) != FALSE;
      CloseHandle(from);
      HANDLE to = CreateFileW(newPath.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
      if (to != INVALID_HANDLE_VALUE) {
        if (got) SetFileTime(to, &created, nullptr, nullptr);
        CloseHandle(to);
      }
    }
  }
  // The rename swaps the name in one step, so a reader opens either the old content or the new.
  // The bytes were flushed before it, so that a crash does not leave the name on content that
  // never reached the disk.
  if (rename(temp.c_str(), host.c_str()) != 0) {
    DWORD error = WriteError(errno);
    unlink(temp.c_str());
    return error;
  }
  // Flushes the folder entry the rename changed. A failure is passed over, as the new file is
  // already in place.
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)fsync(dir);
    close(dir);
  }
  return ERROR_SUCCESS;
}

// Loads the file, lets `edit` change the document (it returns whether it
// did) and writes the result back. One writer at a time per folder, also
// across processes.
BOOL EditProfile(const char16_t* file, const std::function<bool(Document&)>& edit) {
  std::string host = qvplat::HostPath(ProfilePath(file));
  if (host.empty()) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  size_t slash = host.rfind('/');
  // A file directly below the root has its slash at 0, and cutting there would leave an empty
  // folder name.
  std::string folder = slash == 0 ? "/" : host.substr(0, slash);
  std::lock_guard<std::mutex> guard(WriteLock());
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  // The folder is locked and not the file, because ReplaceFile puts a new file under the name, and
  // a lock on the old one would not hold back a writer that opens the new one. The lock is
  // advisory: it orders programs that take it too.
  flock(dir, LOCK_EX);
  // Returns below the flock go through here, so the folder is unlocked and closed. The last error
  // is set after both calls, so that it is the one the caller sees.
  auto finish = [&](DWORD error) {
    flock(dir, LOCK_UN);
    close(dir);
    SetLastError(error);
    return error == ERROR_SUCCESS ? TRUE : FALSE;
  };
  Document doc;
  DWORD error = ERROR_SUCCESS;
  LoadStatus status = Load(host, doc, error);
  if (status == LoadStatus::Failed) return finish(error);
  if (status == LoadStatus::Missing) doc = Document{};
  // An edit that changes nothing counts as success and leaves the disk alone: deleting a key from
  // a missing file does not create the file.
  if (!edit(doc)) return finish(ERROR_SUCCESS);
  struct stat old{};
  bool existed = stat(host.c_str(), &old) == 0;
  // A rename needs write access to the folder and not to the file, so without this test a
  // read-only file would be replaced.
  if (existed && !(old.st_mode & S_IWUSR)) return finish(ERROR_ACCESS_DENIED);
  return finish(ReplaceFile(host, folder, Serialize(doc), existed, old));
}

bool SetValue(Document& doc, const std::u16string& app, const std::u16string& key, const std::u16string& value) {
  std::optional<size_t> section = FindSection(doc, qvplat::ToUpperString(app));
  // A missing section is added at the end of the file together with its key.
  if (!section) {
    doc.lines.push_back(NewLine(u"[" + app + u"]"));
    doc.lines.push_back(NewLine(key + u"=" + value));
    return true;
  }
  std::optional<size_t> entry = FindEntry(doc, *section, qvplat::ToUpperString(key));
  if (entry) {
    Line& line = doc.lines[*entry];
    // The key keeps the spelling found in the file. Setting "key" to "1" over "Key = 1" builds
    // "Key=1", which differs and is written; a second call finds the text equal and returns false,
    // so nothing is written.
    std::u16string text = line.name + u"=" + value;
    if (line.text == text) return false;
    // Saved first, because the assignment below replaces the whole line with one that has no end
    // of line.
    std::string eol = line.rawEol;
    line = NewLine(text);
    line.rawEol = eol;
    return true;
  }
  // A new key goes after the section's last line that is not blank.
  size_t at = *section + 1;
  // With the header at 4, "a=1" at 5, blank lines at 6 and 7 and the next header at 8, the new key
  // goes to 6, ahead of the blank lines.
  size_t end = BodyEnd(doc, *section);
  for (size_t i = *section + 1; i < end; ++i)
    if (doc.lines[i].kind != LineKind::Blank) at = i + 1;
  doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(at), NewLine(key + u"=" + value));
  return true;
}

bool DeleteKey(Document& doc, const std::u16string& app, const std::u16string& key) {
  std::optional<size_t> section = FindSection(doc, qvplat::ToUpperString(app));
  if (!section) return false;
  std::u16string folded = qvplat::ToUpperString(key);
  bool changed = false;
  size_t end = BodyEnd(doc, *section);
  // Goes from back to front, so that an erase does not shift the lines still to be visited.
  // Duplicates of the key go as well, else the next one would come to light in later lookups.
  for (size_t i = end; i-- > *section + 1;) {
    if (doc.lines[i].kind == LineKind::Entry && doc.lines[i].folded == folded) {
      doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(i));
      changed = true;
    }
  }
  return changed;
}

bool DeleteSection(Document& doc, const std::u16string& app) {
  std::u16string folded = qvplat::ToUpperString(app);
  bool changed = false;
  size_t i = 0;
  while (i < doc.lines.size()) {
    if (doc.lines[i].kind == LineKind::Section && doc.lines[i].folded == folded) {
      size_t end = BodyEnd(doc, i);
      // After the erase, i stands at the header that followed and is tested again without a step,
      // so two sections of the same name in a row both go. Comments and blank lines of the body go
      // with them.
      doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(i),
                      doc.lines.begin() + static_cast<std::ptrdiff_t>(end));
      changed = true;
    } else {
      ++i;
    }
  }
  return changed;
}

// Puts `entries` in place of the section's entries and comments; blank lines
// at the end of the section stay.
bool ReplaceSection(Document& doc, const std::u16string& app, const std::vector<std::u16string>& entries) {
  std::optional<size_t> section = FindSection(doc, qvplat::ToUpperString(app));
  if (!section) {
    doc.lines.push_back(NewLine(u"[" + app + u"]"));
    for (const auto& entry : entries) doc.lines.push_back(NewLine(entry));
    return true;
  }
  size_t end = BodyEnd(doc, *section);
  size_t keepFrom = end;
  while (keepFrom > *section + 1 && doc.lines[keepFrom - 1].kind == LineKind::Blank) --keepFrom;
  doc.lines.erase(doc.lines.begin() + static_cast<std::ptrdiff_t>(*section + 1),
                  doc.lines.begin() + static_cast<std::ptrdiff_t>(keepFrom));
  std::vector<Line> fresh;
  for (const auto& entry : entries) fresh.push_back(NewLine(entry));
  doc.lines.insert(doc.lines.begin() + static_cast<std::ptrdiff_t>(*section + 1), fresh.begin(), fresh.end());
  return true;
}

// Walks strings that lie one behind the other up to the first empty one. The step covers an item
// and its NUL: "a=1" moves p by 4.
std::vector<std::u16string> SplitMulti(const char16_t* block) {
  std::vector<std::u16string> items;
  for (const char16_t* p = block; p && *p;) {
    std::u16string item(p);
    p += item.size() + 1;
    items.push_back(std::move(item));
  }
  return items;
}

BOOL WriteString(const char16_t* app, const char16_t* key, const char16_t* value, const char16_t* file) {
  if (!app) {
    // All NULL asks to flush a cache this layer does not keep: the platform
    // answers that with zero.
    SetLastError(key || value ? ERROR_INVALID_PARAMETER : ERROR_SUCCESS);
    return FALSE;
  }
  // The edits capture these copies by reference, which holds because EditProfile runs them before
  // it returns.
  std::u16string section = app;
  if (!key) return EditProfile(file, [&](Document& doc) { return DeleteSection(doc, section); });
  std::u16string name = key;
  if (!value) return EditProfile(file, [&](Document& doc) { return DeleteKey(doc, section, name); });
  std::u16string text = value;
  return EditProfile(file, [&](Document& doc) { return SetValue(doc, section, name, text); });
}

// Takes both cases, though WritePrivateProfileStructW writes upper case; -1 marks a character that
// is no digit.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------

DWORD GetPrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpDefault, LPWSTR lpReturnedString,
                               DWORD nSize, LPCWSTR lpFileName) {
  Answer answer = GetString(lpAppName, lpKeyName, lpDefault, lpFileName);
  DWORD error = GetLastError();
  DWORD result = CopyAnswer(answer, lpReturnedString, nSize);
  SetLastError(error);
  return result;
}

DWORD GetPrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault, LPSTR lpReturnedString,
                               DWORD nSize, LPCSTR lpFileName) {
  auto app = Widen(lpAppName);
  auto key = Widen(lpKeyName);
  auto def = Widen(lpDefault);
  auto file = Widen(lpFileName);
  Answer answer = GetString(Ptr(app), Ptr(key), Ptr(def), Ptr(file));
  // The code page conversion in CopyAnswerA may set the last error, so the one from GetString is
  // kept and put back afterwards.
  DWORD error = GetLastError();
  DWORD result = CopyAnswerA(answer, lpReturnedString, nSize);
  SetLastError(error);
  return result;
}

UINT GetPrivateProfileIntW(LPCWSTR lpAppName, LPCWSTR lpKeyName, INT nDefault, LPCWSTR lpFileName) {
  if (!lpAppName || !lpKeyName) return static_cast<UINT>(nDefault);
  std::optional<std::u16string> value = FindValue(lpAppName, lpKeyName, lpFileName);
  // An empty value gives the default, while a value such as "abc" gives 0, because the digit loop
  // ends at once.
  if (!value || value->empty()) return static_cast<UINT>(nDefault);
  // Decimal digits after an optional sign; the first other character ends the number.
  size_t i = 0;
  while (i < value->size() && IsBlank((*value)[i])) ++i;
  bool negative = false;
  if (i < value->size() && ((*value)[i] == u'-' || (*value)[i] == u'+')) negative = (*value)[i++] == u'-';
  // Unsigned arithmetic wraps modulo 2^32 on long numbers: "4294967297" gives 1.
  UINT number = 0;
  for (; i < value->size() && (*value)[i] >= u'0' && (*value)[i] <= u'9'; ++i)
    number = number * 10u + static_cast<UINT>((*value)[i] - u'0');
  // "-12abc" gives 4294967284, which reads as -12 when the caller takes it as an INT.
  return negative ? 0u - number : number;
}

UINT GetPrivateProfileIntA(LPCSTR lpAppName, LPCSTR lpKeyName, INT nDefault, LPCSTR lpFileName) {
  auto app = Widen(lpAppName);
  auto key = Widen(lpKeyName);
  auto file = Widen(lpFileName);
  return GetPrivateProfileIntW(Ptr(app), Ptr(key), nDefault, Ptr(file));
}

namespace {

Answer SectionAnswer(const char16_t* app, const char16_t* file) {
  Answer answer;
  answer.list = true;
  if (!app) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return answer;
  }
  Document doc;
  bool read = ReadDocument(file, doc);
  std::optional<size_t> section = FindSection(doc, qvplat::ToUpperString(app));
  if (section) answer.items = SectionLines(doc, *section);
  // A file that was read but lacks the section gives an empty list with ERROR_SUCCESS; the error
  // speaks of the file alone.
  SetLastError(read ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  return answer;
}

Answer NamesAnswer(const char16_t* file) {
  Answer answer;
  answer.list = true;
  Document doc;
  bool read = ReadDocument(file, doc);
  answer.items = SectionNames(doc);
  SetLastError(read ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
  return answer;
}

}  // namespace

DWORD GetPrivateProfileSectionW(LPCWSTR lpAppName, LPWSTR lpReturnedString, DWORD nSize, LPCWSTR lpFileName) {
  Answer answer = SectionAnswer(lpAppName, lpFileName);
  DWORD error = GetLastError();
  DWORD result = CopyAnswer(answer, lpReturnedString, nSize);
  SetLastError(error);
  return result;
}

DWORD GetPrivateProfileSectionA(LPCSTR lpAppName, LPSTR lpReturnedString, DWORD nSize, LPCSTR lpFileName) {
  auto app = Widen(lpAppName);
  auto file = Widen(lpFileName);
  Answer answer = SectionAnswer(Ptr(app), Ptr(file));
  DWORD error = GetLastError();
  DWORD result = CopyAnswerA(answer, lpReturnedString, nSize);
  SetLastError(error);
  return result;
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR lpszReturnBuffer, DWORD nSize, LPCWSTR lpFileName) {
  Answer answer = NamesAnswer(lpFileName);
  DWORD error = GetLastError();
  DWORD result = CopyAnswer(answer, lpszReturnBuffer, nSize);
  SetLastError(error);
  return result;
}

DWORD GetPrivateProfileSectionNamesA(LPSTR lpszReturnBuffer, DWORD nSize, LPCSTR lpFileName) {
  auto file = Widen(lpFileName);
  Answer answer = NamesAnswer(Ptr(file));
  DWORD error = GetLastError();
  DWORD result = CopyAnswerA(answer, lpszReturnBuffer, nSize);
  SetLastError(error);
  return result;
}

BOOL WritePrivateProfileStringW(LPCWSTR lpAppName, LPCWSTR lpKeyName, LPCWSTR lpString, LPCWSTR lpFileName) {
  return WriteString(lpAppName, lpKeyName, lpString, lpFileName);
}

BOOL WritePrivateProfileStringA(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString, LPCSTR lpFileName) {
  auto app = Widen(lpAppName);
  auto key = Widen(lpKeyName);
  auto value = Widen(lpString);
  auto file = Widen(lpFileName);
  return WriteString(Ptr(app), Ptr(key), Ptr(value), Ptr(file));
}

BOOL WritePrivateProfileSectionW(LPCWSTR lpAppName, LPCWSTR lpString, LPCWSTR lpFileName) {
  if (!lpAppName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string section = lpAppName;
  // Null removes the section with its header. An empty block goes to ReplaceSection instead, which
  // keeps the header or adds it.
  if (!lpString) return EditProfile(lpFileName, [&](Document& doc) { return DeleteSection(doc, section); });
  std::vector<std::u16string> entries = SplitMulti(lpString);
  return EditProfile(lpFileName, [&](Document& doc) { return ReplaceSection(doc, section, entries); });
}

BOOL WritePrivateProfileSectionA(LPCSTR lpAppName, LPCSTR lpString, LPCSTR lpFileName) {
  auto app = Widen(lpAppName);
  auto file = Widen(lpFileName);
  if (!lpString) return WritePrivateProfileSectionW(Ptr(app), nullptr, Ptr(file));
  // The block runs to its double NUL.
  size_t length = 0;
  while (lpString[length] || lpString[length + 1]) ++length;
  // For "a=1" and "b=2", length is 7 and 8 bytes are converted, the NUL of the last item included.
  // The two wide NULs close the block for SplitMulti. The caller's block must end in two NULs even
  // when it is empty, since the loop reads both.
  std::u16string block = DecodeAnsi(std::string(lpString, length + 1));
  block += u'\0';
  block += u'\0';
  return WritePrivateProfileSectionW(Ptr(app), block.c_str(), Ptr(file));
}

BOOL GetPrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                              LPCWSTR szFile) {
  // A null buffer is accepted for a size of 0, where the checksum alone is compared.
  if (!lpszSection || !lpszKey || (!lpStruct && uSizeStruct)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::u16string> value = FindValue(lpszSection, lpszKey, szFile);
  if (!value) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // Two hexadecimal digits per byte, then the checksum: the sum of the bytes modulo 256.
  if (value->size() != 2 * (static_cast<size_t>(uSizeStruct) + 1)) {
    SetLastError(ERROR_BAD_LENGTH);
    return FALSE;
  }
  std::vector<BYTE> bytes;
  // The one extra place is for the checksum, which is decoded like the data and ends up last.
  bytes.reserve(uSizeStruct + 1);
  for (size_t i = 0; i < value->size(); i += 2) {
    int hi = HexDigit((*value)[i]);
    int lo = HexDigit((*value)[i + 1]);
    if (hi < 0 || lo < 0) {
      SetLastError(ERROR_INVALID_DATA);
      return FALSE;
    }
    bytes.push_back(static_cast<BYTE>(hi * 16 + lo));
  }
  BYTE sum = 0;
  for (UINT i = 0; i < uSizeStruct; ++i) sum = static_cast<BYTE>(sum + bytes[i]);
  if (sum != bytes[uSizeStruct]) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  // The caller's structure is written after all checks, so a failure leaves it as it was.
  std::copy(bytes.begin(), bytes.begin() + uSizeStruct, static_cast<BYTE*>(lpStruct));
  SetLastError(ERROR_SUCCESS);
  return TRUE;
}

BOOL WritePrivateProfileStructW(LPCWSTR lpszSection, LPCWSTR lpszKey, LPVOID lpStruct, UINT uSizeStruct,
                                LPCWSTR szFile) {
  // WriteString takes the null value or key as a request to delete: without a structure the key
  // goes, and without a key the whole section.
  if (!lpszKey || !lpStruct) return WriteString(lpszSection, lpszKey, nullptr, szFile);
  static const char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string text;
  text.reserve(2 * (static_cast<size_t>(uSizeStruct) + 1));
  const auto* bytes = static_cast<const BYTE*>(lpStruct);
  // The sum wraps at 256 by its type. The bytes 01 02 FF add up to 258, which is held as 2, so the
  // text is "0102FF02": 8 digits for a size of 3, the length GetPrivateProfileStructW expects.
  BYTE sum = 0;
  for (UINT i = 0; i < uSizeStruct; ++i) {
    text += kHex[bytes[i] >> 4];
    text += kHex[bytes[i] & 0xF];
    sum = static_cast<BYTE>(sum + bytes[i]);
  }
  text += kHex[sum >> 4];
  text += kHex[sum & 0xF];
  return WriteString(lpszSection, lpszKey, text.c_str(), szFile);
}
