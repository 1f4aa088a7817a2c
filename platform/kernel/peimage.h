// The PE resource reader and the module loader's services for the rest of
// the platform layer (the window system's dialogs, bitmaps and icons, the
// system modules of other areas). Plug-in code never includes this header.
//
// Everything here reads outside input: each reader checks every offset and
// length against the bytes it was given and reports a malformed input as a
// failure, never by reading past the buffer.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/winmodule.h"

namespace qvplat {

// Compares names as resource and module look-ups do: ASCII and Latin-1
// letters without regard to case.
bool EqualsIgnoreCase(std::u16string_view a, std::u16string_view b);

// ---------------------------------------------------------------------------
// Resource identifiers

// A resource type or name: an integer (MAKEINTRESOURCEW) or a string.
// Strings compare without regard to case, as the platform's resource
// compiler stores them in capitals and the look-up converts the query.
struct ResourceId {
  bool isName = false;
  WORD id = 0;
  std::u16string name;

  static ResourceId Int(WORD id);
  static ResourceId Name(std::u16string_view name);
  // From an API argument: an integer resource, "#123" (the integer 123) or a
  // string. NULL and the empty string give an empty name, which matches no
  // resource.
  static ResourceId FromParam(LPCWSTR param);
  bool Matches(const ResourceId& other) const;
};

// ---------------------------------------------------------------------------
// The PE reader

// The type and name are shared by every entry below the same directory
// entry, and live as long as the image.
struct ResourceEntry {
  const ResourceId* type = nullptr;
  const ResourceId* name = nullptr;
  LANGID language = 0;
  const BYTE* data = nullptr;  // valid while the image lives
  DWORD size = 0;
  DWORD codePage = 0;
};

class PeImage {
 public:
  // Upper bounds that keep a hostile file from costing unbounded memory or
  // time: the file itself, the resource entries visited, one resource's data
  // when it lies in the zero-filled tail of a section. Beside these, what the
  // image holds is bounded by the file's size: each directory entry takes 8
  // bytes of the file, each name its own bytes, and the copies of unaligned
  // or zero-filled data together at most the file's size.
  static constexpr size_t kMaxFileSize = 256u << 20;
  static constexpr size_t kMaxEntries = 1u << 20;
  static constexpr size_t kMaxPaddedResource = 16u << 20;
  static constexpr unsigned kMaxSections = 96;

  // Reads a PE file from its bytes. Headers, section table and the root of
  // the resource directory must be well formed (ERROR_BAD_EXE_FORMAT
  // otherwise). Entries below the root that point outside the file's bytes
  // (the zero-filled tail of a section included), loop back into a directory
  // already read, share a directory already read, or sit at the wrong depth
  // are left out and counted in SkippedEntries; so are the entries past as
  // many as the file has room for. A file with no resource directory is
  // valid and has no resources.
  static std::unique_ptr<PeImage> Parse(std::vector<BYTE> bytes, DWORD* error);

  WORD Machine() const { return machine_; }
  bool HasResourceDirectory() const { return hasResources_; }
  size_t SkippedEntries() const { return skipped_; }

  // Every resource, in directory order (types, then names, then languages,
  // each level with its named entries first).
  const std::vector<ResourceEntry>& Resources() const { return entries_; }

  // The resource of that type and name in the language `language`; when
  // that language is absent: the same primary language with the neutral
  // sublanguage, the neutral languages 0x0000 and 0x0400, U.S. English
  // 0x0409, and at last the first language present. nullptr with
  // ERROR_RESOURCE_DATA_NOT_FOUND (no resource directory),
  // ERROR_RESOURCE_TYPE_NOT_FOUND or ERROR_RESOURCE_NAME_NOT_FOUND.
  const ResourceEntry* Find(const ResourceId& type, const ResourceId& name, LANGID language, DWORD* error) const;

  // Whether `entry` is one of this image's entries (checks an HRSRC).
  bool Owns(const ResourceEntry* entry) const;

 private:
  PeImage() = default;
  std::vector<BYTE> file_;
  std::deque<std::vector<BYTE>> padded_;
  std::deque<ResourceId> ids_;
  std::vector<ResourceEntry> entries_;
  // The entries whose type and name are both integers, as (type << 16 |
  // name, entry index) in key order and, within a key, directory order; and
  // the integer types present. Find looks these up in place of visiting
  // every entry: a string or a dialog of a module with thousands of
  // resources is asked for many times as a page opens.
  std::vector<std::pair<uint32_t, uint32_t>> integerIndex_;
  std::vector<WORD> integerTypes_;
  void BuildIndex();
  WORD machine_ = 0;
  bool hasResources_ = false;
  size_t skipped_ = 0;
  friend struct PeParser;
};

// ---------------------------------------------------------------------------
// Readers of resource formats

// String `index` (0-15) of one RT_STRING block: the text (not terminated)
// and its length. False when the block is too short for that string.
bool StringFromBlock(std::span<const BYTE> block, unsigned index, const WCHAR** text, size_t* length);

// A VS_VERSIONINFO tree: the value of the node that `subBlock` names
// ("\\", "\\VarFileInfo\\Translation", "\\StringFileInfo\\040904b0\\Name";
// keys compare without regard to case). `length` is what VerQueryValueW
// reports: bytes for binary values, characters (with the terminator) for
// text values. False when the path names no node or the tree is malformed.
bool QueryVersionValue(std::span<const BYTE> block, std::u16string_view subBlock, const BYTE** value, UINT* length);

// Dialog templates: DLGTEMPLATE or DLGTEMPLATEEX, with their items.
#define QV_DS_SETFONT 0x40
struct DialogTemplateItem {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  ResourceId windowClass;  // an ordinal (0x80 button ... 0x85 combo box) or a class name
  ResourceId title;        // text, or an ordinal (a resource id of a picture)
  std::span<const BYTE> creationData;  // after its size word
};
struct DialogTemplateInfo {
  bool extended = false;
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  SHORT x = 0, y = 0, cx = 0, cy = 0;
  ResourceId menu;         // empty name: none
  ResourceId windowClass;  // empty name: the standard dialog class
  std::u16string title;
  bool hasFont = false;
  WORD pointSize = 0;
  WORD weight = 0;
  BYTE italic = 0;
  BYTE charSet = 0;
  std::u16string typeface;
  std::vector<DialogTemplateItem> items;
};
// Checks the whole template (header and every item) against its bytes.
bool ParseDialogTemplate(std::span<const BYTE> bytes, DialogTemplateInfo* info);

// An RT_BITMAP resource (a packed DIB: BITMAPINFOHEADER or BITMAPCOREHEADER,
// colour table, pixels) whose header, colour table and pixel rows fit.
bool CheckBitmapResource(std::span<const BYTE> bytes);

// An RT_GROUP_ICON or RT_GROUP_CURSOR directory.
struct GroupIconEntry {
  BYTE width = 0;  // 0 stands for 256
  BYTE height = 0;
  BYTE colorCount = 0;
  WORD planes = 0;
  WORD bitCount = 0;
  DWORD bytesInRes = 0;
  WORD id = 0;  // the RT_ICON (RT_CURSOR) resource of this image
};
bool ParseGroupIcon(std::span<const BYTE> bytes, std::vector<GroupIconEntry>* entries);

// ---------------------------------------------------------------------------
// Module services for the rest of the layer. Each sets the last error as
// FindResourceW does when it fails. A NULL module stands for the host
// executable. The bytes stay valid until the module is freed.

bool ModuleResource(HMODULE module, LPCWSTR type, LPCWSTR name, std::span<const BYTE>* bytes);
bool DialogTemplateResource(HMODULE module, LPCWSTR name, std::span<const BYTE>* bytes,
                            DialogTemplateInfo* info = nullptr);
bool BitmapResource(HMODULE module, LPCWSTR name, std::span<const BYTE>* bytes);
// The bytes from `address` to the end of the loaded resource that holds it
// (a template passed by pointer, found by LockResource); false when no
// loaded module's resource holds the address.
bool ResourceBytesAt(const void* address, std::span<const BYTE>* bytes);
// The image of an icon group that fits `size` pixels best (the exact size,
// else the smallest larger one, else the largest), with the deepest colour.
bool IconResource(HMODULE module, LPCWSTR name, int size, std::span<const BYTE>* bytes);

// The host path of a loaded module (empty for an unknown one).
std::string ModuleHostPath(HMODULE module);

// System modules ("kernel32.dll", "shlwapi.dll", ...) are built in: they
// are always loaded, are found by name before any file, never unload, and
// export what the areas of the layer register here (normally from a static
// initialiser). A module comes into being with its first export. Names
// compare without regard to case; ".dll" is added to a name without an
// extension. The loader registers its own functions under "kernel32.dll".
void RegisterSystemExport(std::u16string_view module, const char* name, FARPROC function);
void RegisterSystemOrdinal(std::u16string_view module, WORD ordinal, FARPROC function);

// An ELF module carries resources of its own when it defines these two
// symbols with default visibility: the bytes of a PE resource DLL and their
// count. They are read at load like a resource DLL.
#define QV_MODULE_RESOURCE_IMAGE_SYMBOL "QvModuleResourceImage"
#define QV_MODULE_RESOURCE_SIZE_SYMBOL "QvModuleResourceImageSize"

}  // namespace qvplat
