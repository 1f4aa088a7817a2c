// A favorites file (".kvt"): one favorite as an INI file, read and written
// through the platform's profile functions.
//
//   [Header]        "Model Name" (the printer's driver name), "DRVVersion"
//                   and "Lang" (for information), "CustomizeID" (from a
//                   customized driver only), "Sel Name" (the favorite)
//   [Sel Comment]   "String1", "String2", ...: the comment's lines
//   [<feature>]     "Keyword": the feature's value; an encrypted feature's
//                   in its scrambled stored form
//
// Sections follow in that order, the features in ascending byte order.
// Files come from other computers: everything read is checked, and a file is
// read whole however long its sections are.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/wstring.h"

namespace Qvpf {

class CFavoriteDataCache;
class IDataMgr;
struct FavoriteEntry;

class CFavoriteINIFileInfo {
 public:
  CFavoriteINIFileInfo(const WString& path, IDataMgr* dataMgr) : m_path(path), m_dataMgr(dataMgr) {}
  virtual ~CFavoriteINIFileInfo() = default;

  // The file's customize id and model name are this driver's.
  bool IsFileForThisModel();
  // Fills the entry (marked as read from a file); false on a file without a
  // name or sections, or with an empty section.
  bool ReadFavoriteFile(FavoriteEntry& entry);
  // The secrets the last read dropped (feature, reason): a stored form that
  // is not Base64 or does not decode leaves the entry without the value.
  const std::vector<std::pair<std::string, std::string>>& DroppedSecrets() const { return m_droppedSecrets; }
  // Writes the file whole or not at all: into a temporary file of the same
  // folder, renamed over the target only when every write succeeded.
  bool WriteFavoriteFile(const FavoriteEntry& entry);
  // The "Sel Comment" section of the file being written.
  bool WriteCommentLines(const WString& comment);
  // key=value strings (each NUL-ended, the list ended by a second NUL) as
  // pairs, the key in UTF-8; stops at the first string without "=".
  static void ParseSectionEntries(const WString& section,
                                  std::vector<std::pair<std::string, WString>>& entries);
  bool GetCustomizeId(WString& id);
  // The non-zero number values of the features, joined by ",".
  static WString JoinSeparatorLocations(const std::vector<std::string>& features, CFavoriteDataCache& cache);

 private:
  // A section of the file as the import reads it, by places in the file's
  // text: its name, the start of its body and of its first line (blank
  // lines and comments passed over), not its lines: a file of many sections
  // is held once, as text.
  struct FileSection {
    size_t nameAt = 0;
    size_t nameLength = 0;
    size_t bodyAt = 0;
    size_t firstAt = 0;
    bool hasLines = false;
  };
  // The file decoded whole, as the profile functions decode it.
  bool ReadText(WString& text);
  bool ReadString(const WString& section, const WString& key, WString& value);
  // Every section of the text in file order.
  static bool ReadSections(const WString& text, std::vector<FileSection>& sections);
  bool Write(const WString& section, const WString& key, const WString& value);
  bool IsCustomized();
  bool IsEncrypted(const std::string& feature);
  bool WriteContents(const FavoriteEntry& entry, const WString& driverName, unsigned driverVersion);

  WString m_path;
  IDataMgr* m_dataMgr;
  // The file the writes go to: the temporary file while one is written.
  WString m_writePath;
  std::vector<std::pair<std::string, std::string>> m_droppedSecrets;
};

}  // namespace Qvpf
