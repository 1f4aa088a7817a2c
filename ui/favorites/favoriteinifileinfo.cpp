#include "ui/favorites/favoriteinifileinfo.h"

#include <map>
#include <memory>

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

constexpr char16_t kHeader[] = u"Header";
constexpr char16_t kSelComment[] = u"Sel Comment";
constexpr char16_t kModelName[] = u"Model Name";
constexpr char16_t kCustomizeId[] = u"CustomizeID";
constexpr char16_t kSelName[] = u"Sel Name";
constexpr char16_t kKeyword[] = u"Keyword";
constexpr char16_t kLineBreak[] = u"\r\n";
// The platform refuses profile files above 64 MiB; no answer can be longer.
constexpr DWORD kMaxProfileChars = 32u << 20;

// The driver name and the default DEVMODE's driver version of the printer.
bool ReadPrinterDriver(HANDLE printer, std::u16string& driverName, unsigned& driverVersion) {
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

std::u16string NumberText(unsigned value) { return Utf8ToWide(std::to_string(value)); }

bool HasLineBreak(const std::u16string& text) { return text.find_first_of(u"\r\n") != std::u16string::npos; }

// The list of NUL-ended strings of a double-NUL answer.
std::vector<std::u16string> SplitStrings(const std::u16string& list) {
  std::vector<std::u16string> strings;
  size_t start = 0;
  while (start < list.size() && list[start] != 0) {
    size_t end = list.find(u'\0', start);
    if (end == std::u16string::npos) end = list.size();
    strings.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return strings;
}

// The largest favorites file read: the platform's profile functions refuse
// larger files as well.
constexpr LONGLONG kMaxFileBytes = 64ll << 20;

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view Trimmed(std::u16string_view text) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::u16string Folded(std::u16string text) {
  if (!text.empty()) CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

// The file's bytes as text, in the encoding its byte-order mark names (the
// ANSI code page without one), as the profile functions decode it.
bool DecodeFile(const std::string& bytes, std::u16string& text) {
  text.clear();
  auto starts = [&](const char* mark, size_t n) { return bytes.size() >= n && bytes.compare(0, n, mark, n) == 0; };
  if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2)) {
    const bool little = bytes[0] == '\xFF';
    text.reserve((bytes.size() - 2) / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
      const auto first = static_cast<unsigned char>(bytes[i]);
      const auto second = static_cast<unsigned char>(bytes[i + 1]);
      text.push_back(static_cast<char16_t>(little ? first | (second << 8) : second | (first << 8)));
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
  text.assign(static_cast<size_t>(units), u'\0');
  MultiByteToWideChar(codePage, 0, data, size, text.data(), units);
  return true;
}

// The file's folder: where the temporary file must be, so that the rename
// replaces the target in one step.
std::u16string FolderOf(const std::u16string& path) {
  const size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string::npos ? std::u16string(u".") : path.substr(0, slash);
}

}  // namespace

bool CFavoriteINIFileInfo::ReadString(const std::u16string& section, const std::u16string& key,
                                      std::u16string& value) {
  // Grown until the answer fits: the platform cuts a long value to the
  // buffer and says so only by its length.
  for (DWORD size = 256; size <= kMaxProfileChars; size *= 2) {
    std::u16string buffer(size, u'\0');
    const DWORD got =
        GetPrivateProfileStringW(section.c_str(), key.c_str(), u"", buffer.data(), size, m_path.c_str());
    if (got + 1 < size) {
      value.assign(buffer.data(), got);
      return !value.empty();
    }
  }
  return false;
}

bool CFavoriteINIFileInfo::ReadSections(std::vector<FileSection>& sections) {
  sections.clear();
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
  std::u16string text;
  if (!read || !DecodeFile(bytes, text)) return false;
  bytes = std::string();

  // Lines end at CR LF, LF or CR. Blank lines, comments (";") and the lines
  // before the first section belong to no section; a line with "=" is the
  // entry key=value with both sides trimmed, one without is its key.
  FileSection* current = nullptr;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = text.size();
    const std::u16string_view line = Trimmed(std::u16string_view(text).substr(start, end - start));
    start = end + (end + 1 < text.size() && text[end] == u'\r' && text[end + 1] == u'\n' ? 2 : 1);
    if (line.empty() || line.front() == u';') continue;
    if (line.front() == u'[') {
      const size_t close = line.find(u']');
      sections.push_back({std::u16string(Trimmed(line.substr(1, close == std::u16string_view::npos ? line.npos
                                                                                                 : close - 1))),
                          {}});
      current = &sections.back();
      continue;
    }
    if (current == nullptr) continue;
    const size_t equals = line.find(u'=');
    if (equals == std::u16string_view::npos) {
      current->lines.emplace_back(line);
    } else {
      std::u16string entry(Trimmed(line.substr(0, equals)));
      entry += u'=';
      entry += Trimmed(line.substr(equals + 1));
      current->lines.push_back(std::move(entry));
    }
  }
  return true;
}

void CFavoriteINIFileInfo::ParseSectionEntries(const std::u16string& section,
                                               std::vector<std::pair<std::string, std::u16string>>& entries) {
  for (const std::u16string& line : SplitStrings(section)) {
    const size_t equals = line.find(u'=');
    if (equals == std::u16string::npos) break;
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

bool CFavoriteINIFileInfo::GetCustomizeId(std::u16string& id) {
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
  std::u16string fileId;
  ReadString(kHeader, kCustomizeId, fileId);
  if (IsCustomized()) {
    std::u16string id;
    if (!GetCustomizeId(id) || id.empty() || id != fileId) return false;
  } else if (!fileId.empty()) {
    return false;
  }
  std::u16string driverName, modelName;
  unsigned version = 0;
  if (!ReadPrinterDriver(m_dataMgr->GetPrinterHandle(), driverName, version)) return false;
  // The whole name, however long the driver's name is.
  return ReadString(kHeader, kModelName, modelName) && modelName == driverName;
}

bool CFavoriteINIFileInfo::ReadFavoriteFile(FavoriteEntry& entry) {
  if (m_dataMgr == nullptr) return false;
  entry.fromFile = true;
  std::vector<std::string> limits;
  DWORD limit = kMaxFavoriteNameUnits;
  if (m_dataMgr->GetFeatureAttributeList("FavoriteNameEdit", "*MaxLength:", limits) >= 0 && !limits.empty())
    limit = ParseNumberAutoBase(limits.front());
  std::u16string name;
  if (!ReadString(kHeader, kSelName, name)) return false;
  if (name.size() > limit) name.resize(limit);
  TruncateWideToByteLimit(name, GetFeatureSetCodePage(m_dataMgr->GetDeviceModelMgr()), limit);
  if (name.empty()) return false;
  entry.loadedName = name;
  entry.currentName = name;

  // The file is read once: asked section by section, as the profile
  // functions answer, each question reads the whole file again.
  std::vector<FileSection> sections;
  if (!ReadSections(sections)) return false;
  // Section names compare as the profile functions compare them, without
  // regard to case: of two sections of one name, the first is the one read.
  std::map<std::u16string, size_t> first;
  for (size_t i = 0; i < sections.size(); ++i) first.emplace(Folded(sections[i].name), i);
  bool any = false;
  for (const FileSection& listed : sections) {
    const std::u16string& section = listed.name;
    if (section.empty()) continue;
    any = true;
    if (section == kHeader) continue;
    const FileSection& body = sections[first[Folded(section)]];
    if (body.lines.empty()) return false;
    std::vector<std::pair<std::string, std::u16string>> entries;
    for (const std::u16string& line : body.lines) {
      const size_t equals = line.find(u'=');
      if (equals == std::u16string::npos) break;
      entries.emplace_back(WideToUtf8(line.substr(0, equals)), line.substr(equals + 1));
    }
    // A section whose first line is no entry gives nothing.
    if (entries.empty()) continue;
    if (section == kSelComment) {
      std::u16string comment;
      for (size_t i = 0; i < entries.size(); ++i) comment += (i ? kLineBreak : u"") + entries[i].second;
      entry.comment = comment;
      continue;
    }
    const std::string feature = WideToUtf8(section);
    // The names the store keeps beside a favorite's values are no feature's:
    // taken in, they would overwrite the favorite's place or comment.
    if (feature.empty() || CUICmd_Favorite::IsStoreValueName(feature)) continue;
    std::u16string value = entries.front().second;
    if (IsEncrypted(feature) && !value.empty()) {
      const std::string plain = DecodeStoredPassword(WideToUtf8(value));
      if (!plain.empty()) value = Utf8ToWide(plain);
    }
    entry.values[feature] = value;
  }
  return any;
}

bool CFavoriteINIFileInfo::Write(const std::u16string& section, const std::u16string& key,
                                 const std::u16string& value) {
  // A line break would end the entry and start lines of its own.
  if (HasLineBreak(value)) return false;
  return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), m_writePath.c_str()) != FALSE;
}

bool CFavoriteINIFileInfo::WriteCommentLines(const std::u16string& comment) {
  if (m_writePath.empty()) m_writePath = m_path;
  // Lines end at CR LF; a lone CR or LF, which an entry cannot hold, ends a
  // line too.
  size_t start = 0;
  for (unsigned line = 1;; ++line) {
    const size_t end = comment.find_first_of(u"\r\n", start);
    const std::u16string piece = comment.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
    if (!Write(kSelComment, u"String" + NumberText(line), piece)) return false;
    if (end == std::u16string::npos) return true;
    start = end + (comment.compare(end, 2, kLineBreak) == 0 ? 2 : 1);
  }
}

bool CFavoriteINIFileInfo::WriteContents(const FavoriteEntry& entry, const std::u16string& driverName,
                                         unsigned driverVersion) {
  if (!Write(kHeader, kModelName, driverName) || !Write(kHeader, u"DRVVersion", NumberText(driverVersion)) ||
      !Write(kHeader, u"Lang", NumberText(GetUserDefaultLangID())))
    return false;
  std::u16string id;
  if (IsCustomized() && GetCustomizeId(id)) Write(kHeader, kCustomizeId, id);
  if (!Write(kHeader, kSelName, entry.currentName) || !WriteCommentLines(entry.comment)) return false;
  // std::map orders its keys byte by byte (as unsigned bytes).
  for (const auto& [feature, value] : entry.values) {
    const std::u16string section = Utf8ToWide(feature);
    if (section.empty()) return false;
    std::u16string text = value;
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
  std::u16string driverName;
  unsigned driverVersion = 0;
  if (!ReadPrinterDriver(m_dataMgr->GetPrinterHandle(), driverName, driverVersion)) return false;

  std::u16string temp(MAX_PATH + 1, u'\0');
  if (GetTempFileNameW(FolderOf(m_path).c_str(), u"kvt", 0, temp.data()) == 0) return false;
  temp.resize(std::char_traits<char16_t>::length(temp.c_str()));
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

std::u16string CFavoriteINIFileInfo::JoinSeparatorLocations(const std::vector<std::string>& features,
                                                            CFavoriteDataCache& cache) {
  std::u16string text;
  for (const std::string& feature : features) {
    int32_t value = 0;
    bool isDefault = false;
    if (!cache.GetValueInt(feature, value, isDefault)) value = 0;
    if (value == 0) continue;
    if (!text.empty()) text += u",";
    text += Utf8ToWide(std::to_string(value));
  }
  return text;
}

}  // namespace Qvpf
