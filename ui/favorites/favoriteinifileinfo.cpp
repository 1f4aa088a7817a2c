#include "ui/favorites/favoriteinifileinfo.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/rules/settingsqueries.h"
#include "framework/util/printerid.h"
#include "framework/util/storedpassword.h"
#include "framework/util/strutil.h"
#include "platform/win32.h"
#include "ui/favorites/favoritedatacache.h"
#include "ui/favorites/favoriteentry.h"
#include "ui/favorites/uicmd_favorite.h"

namespace Qvpf {

namespace {

constexpr WCHAR kHeader[] = WSTR("Header");
constexpr WCHAR kSelComment[] = WSTR("Sel Comment");
constexpr WCHAR kModelName[] = WSTR("Model Name");
constexpr WCHAR kCustomizeId[] = WSTR("CustomizeID");
constexpr WCHAR kSelName[] = WSTR("Sel Name");
constexpr WCHAR kKeyword[] = WSTR("Keyword");
constexpr WCHAR kLineBreak[] = WSTR("\r\n");

// The driver name and the default DEVMODE's driver version of the printer.
bool ReadPrinterDriver(HANDLE printer, WString& driverName, unsigned& driverVersion) {
  if (printer == nullptr) return false;
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return false;
  std::unique_ptr<BYTE[]> buffer(new BYTE[needed]);
  if (!GetPrinterW(printer, 2, buffer.get(), needed, &needed)) return false;
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.get());
  if (info->pDriverName == nullptr || info->pDriverName[0] == 0) return false;
  driverName = info->pDriverName;
  driverVersion = info->pDevMode ? info->pDevMode->dmDriverVersion : 0;
  return true;
}

WString NumberText(unsigned value) { return Utf8ToWide(std::to_string(value)); }

bool HasLineBreak(const WString& text) { return text.find_first_of(WSTR("\r\n")) != WString::npos; }

// The list of NUL-ended strings of a double-NUL answer.
std::vector<WString> SplitStrings(const WString& list) {
  std::vector<WString> strings;
  size_t start = 0;
  while (start < list.size() && list[start] != 0) {
    size_t end = list.find(WCH('\0'), start);
    if (end == WString::npos) end = list.size();
    strings.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return strings;
}

// The largest favorites file read: the platform's profile functions refuse
// larger files as well.
constexpr LONGLONG kMaxFileBytes = 64ll << 20;

bool IsBlank(WCHAR c) { return c == WCH(' ') || c == WCH('\t'); }

WStringView Trimmed(WStringView text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

WString Folded(WString text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The line that begins at `start`, trimmed; `start` moves past its end (CR
// LF, LF or CR).
WStringView NextLine(const WString& text, size_t& start) {
  size_t end = text.find_first_of(WSTR("\r\n"), start);
  if (end == WString::npos) end = text.size();
  const WStringView line = Trimmed(WStringView(text).substr(start, end - start));
  start = end + (end + 1 < text.size() && text[end] == WCH('\r') && text[end + 1] == WCH('\n') ? 2 : 1);
  return line;
}

// The name of a section line ("[name]", or "[name" to the line's end),
// trimmed.
WStringView SectionName(WStringView line) {
  const size_t close = line.find(WCH(']'));
  return Trimmed(line.substr(1, close == WStringView::npos ? line.npos : close - 1));
}

// The entries of a section body from `at`, in file order, up to its first
// line without "=" or the next section: (key in UTF-8, value), both trimmed.
void BodyEntries(const WString& text, size_t at, std::vector<std::pair<std::string, WString>>& entries) {
  for (size_t start = at; start < text.size();) {
    const WStringView line = NextLine(text, start);
    if (line.empty() || line.front() == WCH(';')) continue;
    if (line.front() == WCH('[')) return;
    const size_t equals = line.find(WCH('='));
    if (equals == WStringView::npos) return;
    entries.emplace_back(WideToUtf8(WString(Trimmed(line.substr(0, equals)))),
                         WString(Trimmed(line.substr(equals + 1))));
  }
}

// The file's bytes as text, in the encoding its byte-order mark names (the
// ANSI code page without one), as the profile functions decode it.
bool DecodeFile(const std::string& bytes, WString& text) {
  text.clear();
  auto starts = [&](const char* mark, size_t n) { return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0; };
  if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2)) {
    const bool little = bytes[0] == '\xFF';
    text.reserve((bytes.size() - 2) / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto first = static_cast<unsigned char>(bytes[i]);
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      text.push_back(static_cast<WCHAR>(little ? first | (second << 8) : second | (first << 8)));
    }
    return true;
  }
  const bool utf8 = starts("\xEF\xBB\xBF", 3);
  const char* data = bytes.data() + (utf8 ? 3 : 0);
  const int size = static_cast<int>(bytes.size() - (utf8 ? 3 : 0));
  if (size == 0) return true;
  const UINT codePage = utf8 ? CP_UTF8 : CP_ACP;
  const int units = MultiByteToWideChar(codePage, 0, data, size, nullptr, 0);
  if (units <= 0) {
    if (utf8) return false;
    text = Utf8ToWide(std::string(data, static_cast<size_t>(size)));
    return true;
  }
  text.assign(static_cast<size_t>(units), WCH('\0'));
  MultiByteToWideChar(codePage, 0, data, size, text.data(), units);
  return true;
}

// The file's folder: where the temporary file must be, so that the rename
// replaces the target in one step.
WString FolderOf(const WString& path) {
  const size_t slash = path.find_last_of(WSTR("\\/"));
  return slash == WString::npos ? WString(WSTR(".")) : path.substr(0, slash);
}

}  // namespace

bool CFavoriteINIFileInfo::ReadText(WString& text) {
  text.clear();
  HANDLE file = CreateFileW(m_path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  std::string bytes;
  bool read = GetFileSizeEx(file, &size) && size.QuadPart >= 0 && size.QuadPart <= kMaxFileBytes;
  if (read) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD got = 0;
    read = bytes.empty() || (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                             got == bytes.size());
  }
  CloseHandle(file);
  return read && DecodeFile(bytes, text);
}

bool CFavoriteINIFileInfo::ReadString(const WString& section, const WString& key, WString& value) {
  // As the profile functions answer: the first section of that name and its
  // first entry of that key, names without regard to case, the value
  // trimmed and out of one pair of matching quotes. The file is read here
  // rather than by them: they hold every line of it several times over.
  value.clear();
  WString text;
  if (!ReadText(text)) return false;
  const WString wantedSection = Folded(section);
  const WString wantedKey = Folded(key);
  bool inSection = false;
  bool seen = false;
  for (size_t start = 0; start < text.size();) {
    const WStringView line = NextLine(text, start);
    if (line.empty() || line.front() == WCH(';')) continue;
    if (line.front() == WCH('[')) {
      if (seen) return false;
      inSection = Folded(WString(SectionName(line))) == wantedSection;
      seen = inSection;
      continue;
    }
    if (!inSection) continue;
    const size_t equals = line.find(WCH('='));
    if (equals == WStringView::npos || Folded(WString(Trimmed(line.substr(0, equals)))) != wantedKey) continue;
    WStringView found = Trimmed(line.substr(equals + 1));
    if (found.size() >= 2 && (found.front() == WCH('"') || found.front() == WCH('\'')) && found.back() == found.front())
      found = found.substr(1, found.size() - 2);
    value.assign(found);
    return !value.empty();
  }
  return false;
}

bool CFavoriteINIFileInfo::ReadSections(const WString& text, std::vector<FileSection>& sections) {
  sections.clear();
  // Lines end at CR LF, LF or CR. Blank lines, comments (";") and the lines
  // before the first section belong to no section; a line with "=" is the
  // entry key=value with both sides trimmed, one without is its key. Only
  // where each section's lines start and its first line are kept: the
  // import takes one value of a section, and reads "Sel Comment" again.
  FileSection* current = nullptr;
  for (size_t start = 0; start < text.size();) {
    const size_t lineStart = start;
    const WStringView line = NextLine(text, start);
    if (line.empty() || line.front() == WCH(';')) continue;
    if (line.front() == WCH('[')) {
      const WStringView name = SectionName(line);
      FileSection section;
      section.nameAt = static_cast<size_t>(name.data() - text.data());
      section.nameLength = name.size();
      section.bodyAt = start;
      sections.push_back(section);
      current = &sections.back();
      continue;
    }
    if (current == nullptr || current->hasLines) continue;
    current->hasLines = true;
    current->firstAt = lineStart;
  }
  return true;
}

void CFavoriteINIFileInfo::ParseSectionEntries(const WString& section,
                                               std::vector<std::pair<std::string, WString>>& entries) {
  for (const WString& line : SplitStrings(section)) {
    const size_t equals = line.find(WCH('='));
    if (equals == WString::npos) break;
    entries.emplace_back(WideToUtf8(line.substr(0, equals)), line.substr(equals + 1));
  }
}

bool CFavoriteINIFileInfo::IsCustomized() {
  IDeviceModelMgr* manager = m_dataMgr ? m_dataMgr->GetDeviceModelMgr() : nullptr;
  return manager != nullptr && manager->IsCustomizedDriver();
}

bool CFavoriteINIFileInfo::IsEncrypted(const std::string& feature) {
  std::vector<std::string> values;
  return m_dataMgr->GetFeatureAttributeList(feature, "*Security:", values) >= 0 && !values.empty() &&
         values.front() == "Encrypt";
}

bool CFavoriteINIFileInfo::GetCustomizeId(WString& id) {
  id.clear();
  if (m_dataMgr == nullptr || !IsCustomized()) return false;
  std::string product;
  if (m_dataMgr->GetGlobalAttributeString("*PDCTID:", product) >= 0 && !product.empty()) {
    id = Utf8ToWide(product);
    return true;
  }
  return GetPrinterId(m_dataMgr->GetPrinterHandle(), &id);
}

bool CFavoriteINIFileInfo::IsFileForThisModel() {
  if (m_dataMgr == nullptr) return false;
  WString fileId;
  ReadString(kHeader, kCustomizeId, fileId);
  if (IsCustomized()) {
    WString id;
    if (!GetCustomizeId(id) || id.empty() || id != fileId) return false;
  } else if (!fileId.empty()) {
    return false;
  }
  WString driverName, modelName;
  unsigned version = 0;
  if (!ReadPrinterDriver(m_dataMgr->GetPrinterHandle(), driverName, version)) return false;
  // The whole name, however long the driver's name is.
  return ReadString(kHeader, kModelName, modelName) && modelName == driverName;
}

bool CFavoriteINIFileInfo::ReadFavoriteFile(FavoriteEntry& entry) {
  m_droppedSecrets.clear();
  if (m_dataMgr == nullptr) return false;
  entry.fromFile = true;
  std::vector<std::string> limits;
  DWORD limit = kMaxFavoriteNameUnits;
  if (m_dataMgr->GetFeatureAttributeList("FavoriteNameEdit", "*MaxLength:", limits) >= 0 && !limits.empty())
    limit = ParseNumberAutoBase(limits.front());
  WString name;
  if (!ReadString(kHeader, kSelName, name)) return false;
  if (name.size() > limit) name.resize(limit);
  TruncateWideToByteLimit(name, GetFeatureSetCodePage(m_dataMgr->GetDeviceModelMgr()), limit);
  if (name.empty()) return false;
  entry.loadedName = name;
  entry.currentName = name;

  // The file is read once: asked section by section, as the profile
  // functions answer, each question reads the whole file again.
  WString text;
  std::vector<FileSection> sections;
  if (!ReadText(text) || !ReadSections(text, sections)) return false;
  // Section names compare as the profile functions compare them, without
  // regard to case: of two sections of one name, the first is the one read.
  // The folded names stand in one buffer, and each section learns its first
  // namesake by one sort of their numbers.
  WString folded;
  folded.reserve(text.size() / 4);
  std::vector<size_t> foldedAt(sections.size());
  for (size_t i = 0; i < sections.size(); ++i) {
    foldedAt[i] = folded.size();
    folded.append(text, sections[i].nameAt, sections[i].nameLength);
  }
  folded = Folded(std::move(folded));
  const auto foldedName = [&](size_t i) { return WStringView(folded).substr(foldedAt[i], sections[i].nameLength); };
  std::vector<uint32_t> order(sections.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<uint32_t>(i);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const int compared = foldedName(a).compare(foldedName(b));
    return compared != 0 ? compared < 0 : a < b;
  });
  std::vector<uint32_t> first(sections.size());
  for (size_t k = 0; k < order.size(); ++k)
    first[order[k]] = k > 0 && foldedName(order[k]) == foldedName(order[k - 1]) ? first[order[k - 1]] : order[k];
  folded = WString();
  foldedAt = std::vector<size_t>();
  order = std::vector<uint32_t>();

  bool any = false;
  std::vector<std::pair<std::string, WString>> entries;
  for (size_t i = 0; i < sections.size(); ++i) {
    const WStringView section = WStringView(text).substr(sections[i].nameAt, sections[i].nameLength);
    if (section.empty()) continue;
    any = true;
    if (section == kHeader) continue;
    const FileSection& body = sections[first[i]];
    if (!body.hasLines) return false;
    if (section == kSelComment) {
      entries.clear();
      BodyEntries(text, body.bodyAt, entries);
      if (entries.empty()) continue;
      WString comment;
      for (size_t e = 0; e < entries.size(); ++e) comment += (e ? kLineBreak : WSTR("")) + entries[e].second;
      entry.comment = comment;
      continue;
    }
    // A section whose first line is no entry gives nothing.
    size_t firstLine = body.firstAt;
    const WStringView line = NextLine(text, firstLine);
    const size_t equals = line.find(WCH('='));
    if (equals == WStringView::npos) continue;
    const std::string feature = WideToUtf8(WString(section));
    // The names the store keeps beside a favorite's values are no feature's:
    // taken in, they would overwrite the favorite's place or comment.
    if (feature.empty() || CUICmd_Favorite::IsStoreValueName(feature)) continue;
    WString value(Trimmed(line.substr(equals + 1)));
    if (IsEncrypted(feature) && !value.empty()) {
      // The rule of every stored secret: dropped, never taken as junk.
      std::string plain;
      const StoredSecret read = ReadStoredSecret(WideToUtf8(value), 0, plain);
      if (read != StoredSecret::kTaken) {
        NoteDroppedSecret(feature, read, "a favorites file");
        m_droppedSecrets.emplace_back(feature, StoredSecretProblem(read));
        continue;
      }
      value = Utf8ToWide(plain);
    }
    entry.values[feature] = value;
  }
  return any;
}

bool CFavoriteINIFileInfo::Write(const WString& section, const WString& key,
                                 const WString& value) {
  // A line break would end the entry and start lines of its own.
  if (HasLineBreak(value)) return false;
  return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), m_writePath.c_str()) != FALSE;
}

bool CFavoriteINIFileInfo::WriteCommentLines(const WString& comment) {
  if (m_writePath.empty()) m_writePath = m_path;
  // Lines end at CR LF; a lone CR or LF, which an entry cannot hold, ends a
  // line too.
  size_t start = 0;
  for (unsigned line = 1;; ++line) {
    const size_t end = comment.find_first_of(WSTR("\r\n"), start);
    const WString piece = comment.substr(start, end == WString::npos ? WString::npos : end - start);
    if (!Write(kSelComment, WSTR("String") + NumberText(line), piece)) return false;
    if (end == WString::npos) return true;
    start = end + (comment.compare(end, 2, kLineBreak) == 0 ? 2 : 1);
  }
}

bool CFavoriteINIFileInfo::WriteContents(const FavoriteEntry& entry, const WString& driverName,
                                         unsigned driverVersion) {
  if (!Write(kHeader, kModelName, driverName) || !Write(kHeader, WSTR("DRVVersion"), NumberText(driverVersion)) ||
      !Write(kHeader, WSTR("Lang"), NumberText(GetUserDefaultLangID())))
    return false;
  WString id;
  if (IsCustomized() && GetCustomizeId(id)) Write(kHeader, kCustomizeId, id);
  if (!Write(kHeader, kSelName, entry.currentName) || !WriteCommentLines(entry.comment)) return false;
  // std::map orders its keys byte by byte (as unsigned bytes).
  for (const auto& [feature, value] : entry.values) {
    const WString section = Utf8ToWide(feature);
    if (section.empty()) return false;
    WString text = value;
    if (IsEncrypted(feature) && !value.empty()) {
      const std::string stored = EncodeStoredPassword(WideToUtf8(value));
      if (stored.empty()) return false;
      text = Utf8ToWide(stored);
    }
    if (!Write(section, kKeyword, text)) return false;
  }
  return true;
}

bool CFavoriteINIFileInfo::WriteFavoriteFile(const FavoriteEntry& entry) {
  if (m_dataMgr == nullptr || m_path.empty()) return false;
  WString driverName;
  unsigned driverVersion = 0;
  if (!ReadPrinterDriver(m_dataMgr->GetPrinterHandle(), driverName, driverVersion)) return false;

  WString temp(MAX_PATH + 1, WCH('\0'));
  if (GetTempFileNameW(FolderOf(m_path).c_str(), WSTR("kvt"), 0, temp.data()) == 0) return false;
  temp.resize(std::char_traits<WCHAR>::length(temp.c_str()));
  // A UTF-16 file, so that names and values outside the ANSI code page
  // survive; the profile functions keep a file's encoding.
  bool written = false;
  HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    static const BYTE kBom[] = {0xFF, 0xFE};
    DWORD done = 0;
    written = WriteFile(file, kBom, sizeof(kBom), &done, nullptr) && done == sizeof(kBom);
    CloseHandle(file);
  }
  m_writePath = temp;
  written = written && WriteContents(entry, driverName, driverVersion);
  m_writePath.clear();
  if (written && MoveFileExW(temp.c_str(), m_path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
  DeleteFileW(temp.c_str());
  return false;
}

WString CFavoriteINIFileInfo::JoinSeparatorLocations(const std::vector<std::string>& features,
                                                            CFavoriteDataCache& cache) {
  WString text;
  for (const std::string& feature : features) {
    int32_t value = 0;
    bool isDefault = false;
    if (!cache.GetValueInt(feature, value, isDefault)) value = 0;
    if (value == 0) continue;
    if (!text.empty()) text += WSTR(",");
    text += Utf8ToWide(std::to_string(value));
  }
  return text;
}

}  // namespace Qvpf
