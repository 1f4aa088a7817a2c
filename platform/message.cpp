// Message formatting (FormatMessageW/A), the local and global memory blocks
// that hold its allocated results, and debugger output.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/internal.h"
#include "platform/winstring.h"
#include "platform/winsys.h"

namespace qvplat {
namespace {

// Formats messages from templates, manages the memory blocks that can hold the results, and
// carries debugger output. A FormatMessage call passes through Template, which finds the text,
// Format, which splits it into tokens, works out the argument kinds and renders, and Deliver,
// which hands out the result. The work is done in UTF-16, and the narrow call converts at its
// edges. The Local and Global memory functions are thin wrappers over one mutex-guarded table;
// Deliver allocates through it too, so its blocks are released with LocalFree. The step that fails
// sets the last error.
constexpr UINT kAnsi = CP_ACP;

// ---------------------------------------------------------------------------
// Memory blocks. Local and global blocks live in one table, as on the
// platform where either family's free releases the other's blocks. A fixed
// block's handle is its address; a movable block's handle is a token of its
// own, and GlobalLock/LocalLock give the address. Unknown handles are
// refused with ERROR_INVALID_HANDLE instead of being dereferenced.
// ---------------------------------------------------------------------------

struct Block {
  void* data = nullptr;
  // The size last asked for, which can be less than what malloc supplied: a shrink only lowers
  // this number.
  SIZE_T size = 0;
  bool moveable = false;
  // Counts the open locks of a movable block and stays 0 for a fixed one. Freeing and reallocating
  // do not look at it.
  DWORD locks = 0;
};

// byHandle holds the records, and handleOfData leads from a movable block's address back to its
// handle. Both must change together under the lock, or FindBlock would resolve an address to the
// wrong block.
struct Heap {
  std::mutex lock;
  std::unordered_map<void*, Block> byHandle;
  std::unordered_map<void*, void*> handleOfData;  // movable blocks only
};
Heap& TheHeap() {
  static Heap* heap = new Heap;  // never destroyed: blocks may be freed during exit
  return *heap;
}

void* RawAlloc(SIZE_T bytes, bool zero) {
  // malloc(0) may return null, which would look like a lack of memory, so an empty block still
  // gets one byte.
  void* p = std::malloc(bytes ? bytes : 1);
  if (p && zero) std::memset(p, 0, bytes ? bytes : 1);
  return p;
}

void* AllocBlock(UINT flags, SIZE_T bytes) {
  const bool moveable = (flags & LMEM_MOVEABLE) != 0;
  void* data = RawAlloc(bytes, (flags & LMEM_ZEROINIT) != 0);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* handle = data;
  if (moveable) {
    // The token's content is never used, only its address. While the token is allocated, malloc
    // cannot give the same address to another block, so the handle stays unique.
    handle = std::malloc(16);
    if (!handle) {
      std::free(data);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  heap.byHandle[handle] = Block{data, bytes, moveable, 0};
  if (moveable) heap.handleOfData[data] = handle;
  return handle;
}

// The block of a handle (or, leniently, of a movable block's address).
Block* FindBlock(Heap& heap, void*& handle) {
  // The caller must hold heap.lock. When given a movable block's address, this replaces the
  // argument with the real handle, which is the key needed to erase the entry. The returned
  // pointer goes stale once that entry is erased.
  auto it = heap.byHandle.find(handle);
  if (it == heap.byHandle.end()) {
    auto alias = heap.handleOfData.find(handle);
    if (alias == heap.handleOfData.end()) return nullptr;
    handle = alias->second;
    it = heap.byHandle.find(handle);
    if (it == heap.byHandle.end()) return nullptr;
  }
  return &it->second;
}

// Null means success, and an unknown handle comes back unchanged with the last error set. Freeing
// a null handle succeeds without doing anything.
void* FreeBlock(void* handle) {
  if (!handle) return nullptr;
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  void* key = handle;
  Block* block = FindBlock(heap, key);
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return handle;
  }
  // Memory and table entry go under the same lock. Another thread's malloc may return this address
  // at once, but AllocBlock cannot enter it until the old entry is gone.
  std::free(block->data);
  // The alias is erased first, because block points into the entry that the last erase destroys.
  // key is the token even when the caller passed the data address.
  if (block->moveable) {
    heap.handleOfData.erase(block->data);
    std::free(key);
  }
  heap.byHandle.erase(key);
  return nullptr;
}

// Returns the handle to use from now on. A movable block keeps its handle; a fixed block that
// grows gets its new address as handle, and the old one becomes unknown. On failure the old block
// stays valid and unchanged.
void* ReAllocBlock(void* handle, SIZE_T bytes, UINT flags) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  void* key = handle;
  Block* block = handle ? FindBlock(heap, key) : nullptr;
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (flags & LMEM_MODIFY) return key;  // attributes only: nothing to change here
  // Growing again after a shrink takes the copying path below, even if the memory would have
  // sufficed, because only the reduced size is remembered.
  if (bytes <= block->size) {
    block->size = bytes;  // shrinks in place
    return key;
  }
  // A fixed block grows only when it may move; a movable one always may.
  if (!block->moveable && !(flags & LMEM_MOVEABLE)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* data = RawAlloc(bytes, false);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Only the old size is copied, and zeroing covers just the added part: growing from 10 to 16
  // bytes clears bytes 10 to 15.
  std::memcpy(data, block->data, block->size);
  if (flags & LMEM_ZEROINIT) std::memset(static_cast<char*>(data) + block->size, 0, bytes - block->size);
  // A copy of the record is updated first, because the table's own record still has to supply the
  // old address for erasing the alias.
  Block moved = *block;
  std::free(moved.data);
  moved.data = data;
  moved.size = bytes;
  if (moved.moveable) {
    heap.handleOfData.erase(block->data);
    heap.handleOfData[data] = key;
    *block = moved;
    return key;
  }
  // For a fixed block the address is the key, so its entry has to move to the new address.
  heap.byHandle.erase(key);
  heap.byHandle[data] = moved;
  return data;
}

// A block of zero bytes also gives 0, but then the last error is not touched.
SIZE_T BlockSize(void* handle) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  void* key = handle;
  Block* block = handle ? FindBlock(heap, key) : nullptr;
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return block->size;
}

void* LockBlock(void* handle) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  void* key = handle;
  Block* block = handle ? FindBlock(heap, key) : nullptr;
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The handle of a fixed block already is its address, so there is nothing to count.
  if (block->moveable) ++block->locks;
  return block->data;
}

// FALSE does not by itself mean failure; the last error tells. After two locks the first call
// returns TRUE, the second FALSE with NO_ERROR, and a third FALSE with ERROR_NOT_LOCKED.
BOOL UnlockBlock(void* handle) {
  Heap& heap = TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  void* key = handle;
  Block* block = handle ? FindBlock(heap, key) : nullptr;
  if (!block) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!block->moveable) {
    SetLastError(NO_ERROR);
    return FALSE;
  }
  if (block->locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--block->locks > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

// ---------------------------------------------------------------------------
// System message texts: English texts of the error codes the plug-ins show.
// Each ends with a line break, as message-table texts do.
// ---------------------------------------------------------------------------

struct SystemText {
  DWORD id;
  const char16_t* text;
};
// The texts are templates like any other. The one for ERROR_MR_MID_NOT_FOUND contains %1 and %2,
// so formatting it without arguments fails unless inserts are ignored. The closing line break
// becomes a Break token and follows the width setting.
const SystemText kSystemTexts[] = {
    {ERROR_SUCCESS, u"The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, u"Incorrect function.\r\n"},
    {ERROR_FILE_NOT_FOUND, u"The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, u"The system cannot find the path specified.\r\n"},
    {ERROR_ACCESS_DENIED, u"Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, u"The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, u"Not enough memory resources are available to process this command.\r\n"},
    {ERROR_INVALID_DATA, u"The data is invalid.\r\n"},
    {ERROR_OUTOFMEMORY, u"Not enough memory resources are available to complete this operation.\r\n"},
    {ERROR_NO_MORE_FILES, u"There are no more files.\r\n"},
    {ERROR_NOT_READY, u"The device is not ready.\r\n"},
    {ERROR_WRITE_FAULT, u"The system cannot write to the specified device.\r\n"},
    {ERROR_READ_FAULT, u"The system cannot read from the specified device.\r\n"},
    {ERROR_GEN_FAILURE, u"A device attached to the system is not functioning.\r\n"},
    {ERROR_SHARING_VIOLATION,
     u"The process cannot access the file because it is being used by another process.\r\n"},
    {ERROR_NOT_SUPPORTED, u"The request is not supported.\r\n"},
    {ERROR_FILE_EXISTS, u"The file exists.\r\n"},
    {ERROR_INVALID_PARAMETER, u"The parameter is incorrect.\r\n"},
    {ERROR_DISK_FULL, u"There is not enough space on the disk.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, u"The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_NAME, u"The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {ERROR_MOD_NOT_FOUND, u"The specified module could not be found.\r\n"},
    {ERROR_PROC_NOT_FOUND, u"The specified procedure could not be found.\r\n"},
    {ERROR_BAD_ARGUMENTS, u"One or more arguments are not correct.\r\n"},
    {ERROR_BUSY, u"The requested resource is in use.\r\n"},
    {ERROR_ALREADY_EXISTS, u"Cannot create a file when that file already exists.\r\n"},
    {ERROR_MORE_DATA, u"More data is available.\r\n"},
    {WAIT_TIMEOUT, u"The wait operation timed out.\r\n"},
    {ERROR_NO_MORE_ITEMS, u"No more data is available.\r\n"},
    {ERROR_MR_MID_NOT_FOUND,
     u"The system cannot find message text for message number 0x%1 in the message file for %2.\r\n"},
    {ERROR_INVALID_FLAGS, u"Invalid flags.\r\n"},
    {ERROR_OLD_WIN_VERSION, u"The specified program requires a newer version of the operating system.\r\n"},
    {ERROR_NOT_FOUND, u"Element not found.\r\n"},
    {ERROR_CANCELLED, u"The operation was canceled by the user.\r\n"},
    {ERROR_TIMEOUT, u"This operation returned because the timeout period expired.\r\n"},
    {ERROR_UNKNOWN_PORT, u"The specified port is unknown.\r\n"},
    {ERROR_UNKNOWN_PRINTER_DRIVER, u"The printer driver is unknown.\r\n"},
    {ERROR_INVALID_PRINTER_NAME, u"The printer name is invalid.\r\n"},
    {ERROR_PRINTER_ALREADY_EXISTS, u"The printer already exists.\r\n"},
    {ERROR_INVALID_FORM_NAME, u"The specified form name is invalid.\r\n"},
    {ERROR_PRINTER_DELETED, u"The printer has been deleted.\r\n"},
    {ERROR_INVALID_PRINTER_STATE, u"The state of the printer is invalid.\r\n"},
    {ERROR_PRINTER_NOT_FOUND, u"The printer could not be found.\r\n"},
};

struct SystemHresultText {
  DWORD id;
  const char16_t* text;
};
const SystemHresultText kHresultTexts[] = {
    {0x8000FFFFu, u"Catastrophic failure\r\n"},       {0x80004001u, u"Not implemented\r\n"},
    {0x80004002u, u"No such interface supported\r\n"}, {0x80004003u, u"Invalid pointer\r\n"},
    {0x80004004u, u"Operation aborted\r\n"},           {0x80004005u, u"Unspecified error\r\n"},
    {0x80040154u, u"Class not registered\r\n"},
};

// Returns null for an unknown code. 0x80070005 is not in the first table, is reduced to 5 and
// yields the text of ERROR_ACCESS_DENIED.
const char16_t* FindSystemText(DWORD id) {
  for (const auto& entry : kHresultTexts)
    if (entry.id == id) return entry.text;
  // An HRESULT of the Win32 facility has the text of its error code.
  if ((id & 0xFFFF0000u) == 0x80070000u) id &= 0xFFFFu;
  for (const auto& entry : kSystemTexts)
    if (entry.id == id) return entry.text;
  return nullptr;
}

// ---------------------------------------------------------------------------
// The template: literal text, line breaks and inserts.
// ---------------------------------------------------------------------------

struct Directive {
  std::string flags;
  bool starWidth = false;
  bool starPrecision = false;
  // For width and precision, -1 means that none was written, which differs from an explicit 0.
  int width = -1;
  int precision = -1;
  enum Size { Default, Short, Long, LongLong, Wide, Pointer } size = Default;
  char conversion = 's';
};

struct Token {
  enum Kind { Text, Break, Insert } kind;
  std::u16string text;  // Text: literal characters (escapes already resolved)
  int index = 0;        // Insert: 1..99
  Directive directive;
};

// Parses one "!printf-format!" body (without the marks).
bool ParseDirective(std::u16string_view body, Directive& directive) {
  // The parts are read in printf order: flags, width, precision, size, conversion. "08lX" gives
  // the flag "0", width 8, size Long and conversion X.
  size_t i = 0;
  // Reading past the end gives a NUL, which none of the tests below accept, so looking ahead needs
  // no bounds checks.
  auto at = [&](size_t k) -> char16_t { return k < body.size() ? body[k] : u'\0'; };
  while (at(i) == u'-' || at(i) == u'+' || at(i) == u' ' || at(i) == u'#' || at(i) == u'0')
    directive.flags += static_cast<char>(body[i++]);
  if (at(i) == u'*') {
    directive.starWidth = true;
    ++i;
  } else if (at(i) >= u'0' && at(i) <= u'9') {
    // The cap is applied after each digit, so a long digit string cannot overflow the int: the
    // largest intermediate value is 4096 * 10 + 9.
    directive.width = 0;
    while (at(i) >= u'0' && at(i) <= u'9') directive.width = std::min(directive.width * 10 + (body[i++] - u'0'), 4096);
  }
  if (at(i) == u'.') {
    ++i;
    if (at(i) == u'*') {
      directive.starPrecision = true;
      ++i;
    } else {
      // A dot without digits means precision 0, as in printf.
      directive.precision = 0;
      while (at(i) >= u'0' && at(i) <= u'9') directive.precision = std::min(directive.precision * 10 + (body[i++] - u'0'), 4096);
    }
  }
  // Longer size prefixes are tested before their own beginnings, ll before l and I64 or I32 before
  // I; otherwise the rest would be taken for the conversion.
  if (at(i) == u'h') {
    directive.size = Directive::Short;
    ++i;
  } else if (at(i) == u'l' && at(i + 1) == u'l') {
    directive.size = Directive::LongLong;
    i += 2;
  } else if (at(i) == u'l') {
    directive.size = Directive::Long;
    ++i;
  } else if (at(i) == u'w') {
    directive.size = Directive::Wide;
    ++i;
  } else if (at(i) == u'I' && at(i + 1) == u'6' && at(i + 2) == u'4') {
    directive.size = Directive::LongLong;
    i += 3;
  } else if (at(i) == u'I' && at(i + 1) == u'3' && at(i + 2) == u'2') {
    directive.size = Directive::Long;
    i += 3;
  } else if (at(i) == u'I') {
    directive.size = Directive::Pointer;
    ++i;
  }
  // Exactly one character must be left for the conversion. This refuses an empty body as well as
  // "hhd", where a second h remains.
  if (i + 1 != body.size()) return false;
  const char16_t c = body[i];
  // The list leaves out n, which would write through its argument, and the floating-point
  // conversions.
  if (std::u16string_view(u"sScCdiuxXop").find(c) == std::u16string_view::npos) return false;
  directive.conversion = static_cast<char>(c);
  return true;
}

// Splits a template into tokens. With `ignoreInserts` every %-sequence is
// kept as written, so that the text can be formatted later. Stops at %0.
bool Tokenize(std::u16string_view source, bool ignoreInserts, std::vector<Token>& tokens) {
  // Appends to the last token if that is text, so a run of plain characters becomes one token
  // instead of one for each.
  auto text = [&](std::u16string_view literal) {
    if (tokens.empty() || tokens.back().kind != Token::Text) tokens.push_back(Token{Token::Text, {}, 0, {}});
    tokens.back().text.append(literal);
  };
  size_t i = 0;
  while (i < source.size()) {
    const char16_t c = source[i];
    if (c == u'\r' || c == u'\n') {
      // A regular line break: CR LF, or a lone CR or LF.
      i += (c == u'\r' && i + 1 < source.size() && source[i + 1] == u'\n') ? 2 : 1;
      // Kept apart from literal text, because only Format knows whether it becomes a line break or
      // a space.
      tokens.push_back(Token{Token::Break, {}, 0, {}});
      continue;
    }
    if (c != u'%') {
      text(source.substr(i, 1));
      ++i;
      continue;
    }
    if (i + 1 >= source.size()) {  // a lone % at the end stands for nothing
      ++i;
      continue;
    }
    const char16_t e = source[i + 1];
    if (ignoreInserts) {
      // Both characters are taken together, so the second cannot start another sequence: "%%1"
      // stays "%%1". In this mode %0 is kept as well and does not end the text.
      text(source.substr(i, 2));
      i += 2;
      continue;
    }
    // Everything after %0 is dropped, including a closing line break.
    if (e == u'0') return true;
    if (e >= u'1' && e <= u'9') {
      int index = e - u'0';
      i += 2;
      // An insert number has at most two digits: "%123" is insert 12 followed by the text "3".
      if (i < source.size() && source[i] >= u'0' && source[i] <= u'9') index = index * 10 + (source[i++] - u'0');
      Token insert{Token::Insert, {}, index, {}};
      // A format between two '!'. A '!' without a second one is text, so
      // that "Welcome %1!" keeps its exclamation mark.
      if (i < source.size() && source[i] == u'!') {
        const size_t close = source.find(u'!', i + 1);
        if (close != std::u16string_view::npos) {
          // One malformed format makes the whole message fail; nothing is rendered partially.
          if (!ParseDirective(source.substr(i + 1, close - i - 1), insert.directive)) return false;
          i = close + 1;
        }
      }
      tokens.push_back(insert);
      continue;
    }
    i += 2;
    switch (e) {
      case u'n':
        // This is text and not a Break token, so it remains a real line break even when the width
        // setting turns regular breaks into spaces.
        text(u"\r\n");
        break;
      case u'r':
        text(u"\r");
        break;
      case u't':
        text(u"\t");
        break;
      case u'b':
        text(u" ");
        break;
      default:  // "%%", "%.", "%!", "% " and any other character stand for themselves
        text(std::u16string_view(&e, 1));
        break;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Arguments
// ---------------------------------------------------------------------------

enum class ArgKind { Unknown, Int32, Int64, Pointer };

ArgKind KindOf(const Directive& directive) {
  switch (directive.conversion) {
    case 's':
    case 'S':
    case 'p':
      return ArgKind::Pointer;
    default:
      return directive.size == Directive::LongLong || directive.size == Directive::Pointer ? ArgKind::Int64 : ArgKind::Int32;
  }
}

// The arguments of one call: from an array of DWORD_PTR, or read from a
// va_list in insert order once the template has said what each one is.
class ArgumentList {
 public:
  // The array is neither copied nor measured: it must outlive this object and have an entry for
  // each slot that the template reads.
  explicit ArgumentList(const DWORD_PTR* array) : array_(array) {}
  ArgumentList(va_list* list, const std::vector<ArgKind>& kinds) {
    // A va_list can only be read forward and with the right type at each step, which is why the
    // kinds must be known first. Reading a copy leaves the caller's list where it was. kinds[0] is
    // unused, as inserts count from 1.
    va_list copy;
    va_copy(copy, *list);
    for (size_t n = 1; n < kinds.size(); ++n) {
      switch (kinds[n]) {
        case ArgKind::Int32:
          // Stored without sign extension, so -1 becomes 0xFFFFFFFF. RenderInsert narrows it to 32
          // bits again and recovers the sign.
          values_.push_back(static_cast<DWORD_PTR>(static_cast<unsigned>(va_arg(copy, int))));
          break;
        case ArgKind::Int64:
          values_.push_back(static_cast<DWORD_PTR>(va_arg(copy, long long)));
          break;
        case ArgKind::Pointer:
          values_.push_back(reinterpret_cast<DWORD_PTR>(va_arg(copy, void*)));
          break;
        case ArgKind::Unknown:  // not referenced: one pointer-sized slot
          // A template that uses only %2 still has to step over argument 1 to reach it.
          values_.push_back(va_arg(copy, DWORD_PTR));
          break;
      }
    }
    va_end(copy);
  }
  // index counts from 1. A slot beyond the values read from a va_list gives 0; in array mode there
  // is no such limit.
  DWORD_PTR Get(int index) const {
    if (array_) return array_[index - 1];
    return static_cast<size_t>(index - 1) < values_.size() ? values_[static_cast<size_t>(index - 1)] : 0;
  }

 private:
  const DWORD_PTR* array_ = nullptr;
  std::vector<DWORD_PTR> values_;
};

// The argument slots each insert reads: width and precision stars first.
int SlotsOf(const Directive& directive) { return 1 + (directive.starWidth ? 1 : 0) + (directive.starPrecision ? 1 : 0); }

// ---------------------------------------------------------------------------
// Rendering
// ---------------------------------------------------------------------------

std::u16string Pad(std::u16string body, int width, bool left) {
  // Text that is already long enough is returned whole, never cut. The width counts UTF-16 units.
  if (width > 0 && body.size() < static_cast<size_t>(width)) {
    const std::u16string fill(static_cast<size_t>(width) - body.size(), u' ');
    body = left ? body + fill : fill + body;
  }
  return body;
}

std::u16string RenderInsert(const Token& token, const ArgumentList& args, bool ansiCall) {
  const Directive& directive = token.directive;
  // Stars use up the slots ahead of the value: "%1!*.*s!" reads the width from argument 1, the
  // precision from 2 and the string from 3.
  int slot = token.index;
  int width = directive.width;
  int precision = directive.precision;
  bool left = directive.flags.find('-') != std::string::npos;
  if (directive.starWidth) {
    const int w = static_cast<int>(static_cast<INT>(args.Get(slot++)));
    if (w < 0) left = true;
    width = std::min(w < 0 ? -w : w, 4096);
  }
  if (directive.starPrecision) {
    const int p = static_cast<int>(static_cast<INT>(args.Get(slot++)));
    // A negative precision counts as none given, as in printf. The cap is the one that
    // ParseDirective applies to written numbers.
    precision = p < 0 ? -1 : std::min(p, 4096);
  }
  const DWORD_PTR value = args.Get(slot);
  const char conversion = directive.conversion;

  if (conversion == 's' || conversion == 'S' || conversion == 'c' || conversion == 'C') {
    // Which width the argument has: the call's own for s/c, the other for S/C,
    // or what h (narrow) and l/w (wide) say.
    bool wide = ansiCall ? false : true;
    // The order matters: S and C first swap the call's default, then a size prefix overrides
    // either, so hs is narrow and ls is wide in both calls.
    if (conversion == 'S' || conversion == 'C') wide = !wide;
    if (directive.size == Directive::Short) wide = false;
    if (directive.size == Directive::Long || directive.size == Directive::Wide) wide = true;
    std::u16string body;
    if (conversion == 's' || conversion == 'S') {
      // A null string is shown as a word and not read. The precision does not shorten it, but the
      // width still pads it.
      if (value == 0) {
        body = u"(null)";
      } else if (wide) {
        const WCHAR* s = reinterpret_cast<const WCHAR*>(value);
        // The limit is tested before the character is read, so with a precision the string needs
        // no terminator: precision 3 reads at most three characters.
        size_t n = 0;
        while ((precision < 0 || n < static_cast<size_t>(precision)) && s[n]) ++n;
        body.assign(s, n);
      } else {
        const char* s = reinterpret_cast<const char*>(value);
        size_t n = 0;
        while ((precision < 0 || n < static_cast<size_t>(precision)) && s[n]) ++n;
        body = AnsiToWide(std::string_view(s, n), kAnsi);
      }
    } else if (wide) {
      body.assign(1, static_cast<char16_t>(value & 0xFFFF));
    } else {
      const char narrow = static_cast<char>(value & 0xFF);
      body = AnsiToWide(std::string_view(&narrow, 1), kAnsi);
    }
    return Pad(body, width, left);
  }

  // Numbers go through the C library's formatter with a format rebuilt from
  // the parsed parts only, so that nothing of the template reaches it raw.
  std::string format = "%" + directive.flags;
  if (width >= 0) format += std::to_string(width);
  if (precision >= 0) format += "." + std::to_string(precision);
  // Width and precision are at most 4096, which leaves room for a sign, a prefix and the
  // terminator.
  char buffer[4200 + 64];
  // Each number is brought to 64 bits with the right sign first, so that a single "ll" length fits
  // all the formats below.
  const bool is64 = directive.size == Directive::LongLong || directive.size == Directive::Pointer;
  if (conversion == 'p') {
    // A pointer shows all 16 hexadecimal digits unless the format says otherwise.
    if (width < 0 && precision < 0) format += "016";
    std::snprintf(buffer, sizeof(buffer), (format + "llX").c_str(), static_cast<unsigned long long>(value));
  } else if (conversion == 'd' || conversion == 'i') {
    // The low 32 bits are reinterpreted: 0xFFFFFFFF prints as -1 with d, and as 4294967295 with u
    // further down. With h the same happens to 16 bits.
    long long number = is64 ? static_cast<long long>(value) : static_cast<long long>(static_cast<INT>(value));
    if (directive.size == Directive::Short) number = static_cast<SHORT>(value);
    std::snprintf(buffer, sizeof(buffer), (format + "lld").c_str(), number);
  } else {
    unsigned long long number = is64 ? value : static_cast<unsigned long long>(static_cast<UINT>(value));
    if (directive.size == Directive::Short) number = static_cast<WORD>(value);
    std::snprintf(buffer, sizeof(buffer), (format + "ll" + conversion).c_str(), number);
  }
  return FromUtf8(buffer);
}

// Breaks lines longer than `width` at their last blank within the width, or
// at the width when a line has no blank there.
std::u16string Wrap(const std::u16string& text, size_t width) {
  // width must be at least 1; with 0 the inner loop would remove nothing from a line and never
  // end.
  std::u16string out;
  size_t lineStart = 0;
  while (lineStart <= text.size()) {
    size_t lineEnd = text.find(u"\r\n", lineStart);
    const bool last = lineEnd == std::u16string::npos;
    if (last) lineEnd = text.size();
    std::u16string_view line(text.data() + lineStart, lineEnd - lineStart);
    while (line.size() > width) {
      // One character more than the width is searched, so a blank just behind a full line still
      // counts. With width 5, "hello world" is cut at index 5 into "hello" and "world", and the
      // blank itself is dropped.
      size_t cut = line.substr(0, width + 1).find_last_of(u' ');
      // A blank at the very start is no use as a cut, since it would only produce an empty line.
      if (cut == std::u16string_view::npos || cut == 0) {
        out.append(line.substr(0, width));
        line.remove_prefix(width);
      } else {
        out.append(line.substr(0, cut));
        line.remove_prefix(cut + 1);
      }
      out.append(u"\r\n");
    }
    out.append(line);
    if (last) break;
    out.append(u"\r\n");
    // Skips the CR LF. If the text ends there, one more round appends an empty last line, so a
    // closing break is kept and not doubled.
    lineStart = lineEnd + 2;
  }
  return out;
}

// Formats a template; sets the last error and returns nothing on failure.
std::optional<std::u16string> Format(std::u16string_view source, DWORD flags, va_list* arguments, bool ansiCall) {
  const bool ignoreInserts = (flags & FORMAT_MESSAGE_IGNORE_INSERTS) != 0;
  std::vector<Token> tokens;
  if (!Tokenize(source, ignoreInserts, tokens)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  // What each argument slot holds, from the inserts that read it.
  std::vector<ArgKind> kinds(1, ArgKind::Unknown);
  // Rendering cannot begin at once: a va_list has to be read in slot order, while a template may
  // name its inserts in any order. This pass therefore collects the kinds first.
  bool anyInsert = false;
  for (const Token& token : tokens) {
    if (token.kind != Token::Insert) continue;
    anyInsert = true;
    int slot = token.index;
    const int slots = SlotsOf(token.directive);
    // Index 0 stays unused, so the list needs one entry more than the highest slot. "%1!*.*s!" has
    // three slots and makes the size 4.
    if (kinds.size() < static_cast<size_t>(slot + slots)) kinds.resize(static_cast<size_t>(slot + slots), ArgKind::Unknown);
    // Stars are 32-bit integers. The first insert that refers to a slot fixes its kind, and later
    // ones leave it alone.
    for (int k = 0; k < slots - 1; ++k, ++slot)
      if (kinds[static_cast<size_t>(slot)] == ArgKind::Unknown) kinds[static_cast<size_t>(slot)] = ArgKind::Int32;
    if (kinds[static_cast<size_t>(slot)] == ArgKind::Unknown) kinds[static_cast<size_t>(slot)] = KindOf(token.directive);
  }
  // Arguments are required only when the template really uses them; plain text formats with a null
  // pointer.
  if (anyInsert && !arguments) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return std::nullopt;
  }
  std::optional<ArgumentList> args;
  if (anyInsert) {
    // With this flag the pointer is not a va_list but the address of an array of pointer-sized
    // values.
    if (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY)
      args.emplace(reinterpret_cast<const DWORD_PTR*>(arguments));
    else
      args.emplace(arguments, kinds);
  }

  // The low byte of the flags has three meanings: 0 keeps the template's line breaks, 255 turns
  // them into spaces without wrapping, and 1 to 254 turns them into spaces and wraps at that
  // width.
  const DWORD width = flags & FORMAT_MESSAGE_MAX_WIDTH_MASK;
  std::u16string out;
  for (const Token& token : tokens) {
    switch (token.kind) {
      case Token::Text:
        out += token.text;
        break;
      case Token::Break:
        out += width == 0 ? u"\r\n" : u" ";
        break;
      case Token::Insert:
        out += RenderInsert(token, *args, ansiCall);
        break;
    }
  }
  // Wrapping comes last, because only the rendered inserts show how long the lines are.
  if (width != 0 && width != FORMAT_MESSAGE_MAX_WIDTH_MASK) out = Wrap(out, width);
  return out;
}

// Finds the template of a call; sets the last error and returns nothing when
// there is none.
std::optional<std::u16string> Template(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, bool ansiCall) {
  // The sources are tried in a fixed order and the first flag found decides alone: a string wins
  // over the system texts, and a code unknown to the system does not go on to the module.
  if (flags & FORMAT_MESSAGE_FROM_STRING) {
    if (!source) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return std::nullopt;
    }
    if (ansiCall) return AnsiToWide(static_cast<const char*>(source), kAnsi);
    return std::u16string(static_cast<const WCHAR*>(source));
  }
  if (flags & FORMAT_MESSAGE_FROM_SYSTEM) {
    // The texts exist only in English, so another primary language fails instead of getting the
    // wrong one: 0x0409 is served, 0x0407 is not. Zero stands for no preference.
    const WORD primary = PRIMARYLANGID(static_cast<LANGID>(languageId));
    if (languageId != 0 && primary != LANG_NEUTRAL && primary != LANG_ENGLISH) {
      SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
      return std::nullopt;
    }
    if (const char16_t* text = FindSystemText(messageId)) return std::u16string(text);
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return std::nullopt;
  }
  if (flags & FORMAT_MESSAGE_FROM_HMODULE) {
    // Modules carry no message tables here.
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return std::nullopt;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return std::nullopt;
}

// Hands the result to the caller: into its buffer, or into a LocalAlloc'd one.
template <class Char>
DWORD Deliver(const std::basic_string<Char>& text, DWORD flags, Char* buffer, DWORD nSize) {
  const size_t count = text.size();
  // With this flag buffer is not a buffer but the address of a pointer, which receives the new
  // block. The caller releases the block with LocalFree.
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    if (!buffer) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // The limit is in bytes and leaves out the terminator: 64000 wide characters pass, one more
    // fails.
    if (count * sizeof(Char) > 128000) {
      SetLastError(ERROR_MORE_DATA);
      return 0;
    }
    // Here nSize is a minimum size in characters, not a limit. The part behind the text is zero.
    const size_t chars = std::max<size_t>(count + 1, nSize);
    Char* block = static_cast<Char*>(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, chars * sizeof(Char)));
    if (!block) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    std::memcpy(block, text.c_str(), (count + 1) * sizeof(Char));
    *reinterpret_cast<Char**>(buffer) = block;
    return static_cast<DWORD>(count);
  }
  if (!buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The terminator must fit too: five characters need nSize 6. A short buffer is left untouched,
  // not filled with a cut text.
  if (nSize < count + 1) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.c_str(), (count + 1) * sizeof(Char));
  // The count leaves out the terminator. An empty message therefore returns 0 like a failure, but
  // without setting the last error.
  return static_cast<DWORD>(count);
}

// ---------------------------------------------------------------------------
// Debugger output
// ---------------------------------------------------------------------------

struct DebugOutput {
  std::mutex lock;
  bool capture = false;
  // One entry for each output call, even if its text holds several lines or no line break.
  std::vector<std::u16string> lines;
};
DebugOutput& Debug() {
  static DebugOutput output;
  return output;
}

// Registered during static initialization. A reset switches capturing off and drops what was
// collected, so one test does not see the output of another.
const bool kMessageResetRegistered = [] {
  RegisterReset([] {
    std::lock_guard<std::mutex> guard(Debug().lock);
    Debug().capture = false;
    Debug().lines.clear();
  });
  return true;
}();

void EmitDebug(std::u16string text) {
  // Read on each call, so the variable takes effect while the program runs. Writing to stderr and
  // capturing are independent; either can happen without the other.
  if (const char* env = std::getenv("QV_DEBUG_OUTPUT"); env && *env) {
    const std::string utf8 = ToUtf8(text);
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    std::fflush(stderr);
  }
  std::lock_guard<std::mutex> guard(Debug().lock);
  // The text is this function's own copy and is not needed afterwards, so it can be moved into the
  // list.
  if (Debug().capture) Debug().lines.push_back(std::move(text));
}

}  // namespace
}  // namespace qvplat

// Both families call the same functions, so a block from GlobalAlloc can be released with
// LocalFree and the other way round. The Global flags are tested with the LMEM constants.
HLOCAL LocalAlloc(UINT uFlags, SIZE_T uBytes) { return qvplat::AllocBlock(uFlags, uBytes); }
HLOCAL LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) { return qvplat::ReAllocBlock(hMem, uBytes, uFlags); }
HLOCAL LocalFree(HLOCAL hMem) { return qvplat::FreeBlock(hMem); }
SIZE_T LocalSize(HLOCAL hMem) { return qvplat::BlockSize(hMem); }
LPVOID LocalLock(HLOCAL hMem) { return qvplat::LockBlock(hMem); }
BOOL LocalUnlock(HLOCAL hMem) { return qvplat::UnlockBlock(hMem); }

HGLOBAL GlobalAlloc(UINT uFlags, SIZE_T dwBytes) { return qvplat::AllocBlock(uFlags, dwBytes); }
HGLOBAL GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) { return qvplat::ReAllocBlock(hMem, dwBytes, uFlags); }
HGLOBAL GlobalFree(HGLOBAL hMem) { return qvplat::FreeBlock(hMem); }
SIZE_T GlobalSize(HGLOBAL hMem) { return qvplat::BlockSize(hMem); }
LPVOID GlobalLock(HGLOBAL hMem) { return qvplat::LockBlock(hMem); }
BOOL GlobalUnlock(HGLOBAL hMem) { return qvplat::UnlockBlock(hMem); }

// Also accepts a handle. FindBlock turns the address of a movable block into its handle in key,
// while for a fixed block both are the same. The address must be the start of the block, not a
// place inside it.
HGLOBAL GlobalHandle(LPCVOID pMem) {
  qvplat::Heap& heap = qvplat::TheHeap();
  std::lock_guard<std::mutex> guard(heap.lock);
  void* key = const_cast<void*>(pMem);
  if (!pMem || !qvplat::FindBlock(heap, key)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return key;
}

// Each step returns nothing after setting the last error, so a 0 from here needs no error code of
// its own.
DWORD FormatMessageW(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                     DWORD nSize, va_list* Arguments) {
  auto source = qvplat::Template(dwFlags, lpSource, dwMessageId, dwLanguageId, false);
  if (!source) return 0;
  auto text = qvplat::Format(*source, dwFlags, Arguments, false);
  if (!text) return 0;
  return qvplat::Deliver(*text, dwFlags, lpBuffer, nSize);
}

DWORD FormatMessageA(DWORD dwFlags, LPCVOID lpSource, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                     DWORD nSize, va_list* Arguments) {
  auto source = qvplat::Template(dwFlags, lpSource, dwMessageId, dwLanguageId, true);
  if (!source) return 0;
  auto text = qvplat::Format(*source, dwFlags, Arguments, true);
  if (!text) return 0;
  // Converted only after formatting, so nSize and the returned length count narrow characters of
  // the final text, while a wrap width was applied to UTF-16 units.
  return qvplat::Deliver(qvplat::WideToAnsi(*text, qvplat::kAnsi), dwFlags, lpBuffer, nSize);
}

void OutputDebugStringW(LPCWSTR lpOutputString) {
  if (lpOutputString) qvplat::EmitDebug(lpOutputString);
}

void OutputDebugStringA(LPCSTR lpOutputString) {
  if (lpOutputString) qvplat::EmitDebug(qvplat::AnsiToWide(lpOutputString, qvplat::kAnsi));
}

// Switching capture off keeps the entries collected so far; only a reset clears them.
void qvplat::test::CaptureDebugOutput(bool enable) {
  std::lock_guard<std::mutex> guard(Debug().lock);
  Debug().capture = enable;
}

// Returns a copy made under the lock and leaves the list as it is, so a second call repeats the
// earlier entries.
std::vector<std::u16string> qvplat::test::CapturedDebugOutput() {
  std::lock_guard<std::mutex> guard(Debug().lock);
  return Debug().lines;
}
