// The special-pages job ticket: the covers, inserted sheets and page
// exceptions of the job's special-pages value as an XML ticket in front of
// the job header, their codes translated through the description.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "jobheader/jclmaker.h"

namespace Qvpf {

class IDeviceModelMgr;
class CJobInfo;

inline constexpr uint8_t kSpecialFrontCover = 1, kSpecialBackCover = 2, kSpecialInsert = 3, kSpecialException = 4;

// One record of the special-pages value, its fields by kind.
struct SpecialPageEntry {
  uint8_t type = 0;
  uint16_t paperSize = 0;
  uint8_t mediaColor = 0;
  uint8_t mediaType = 0;
  uint8_t coverType = 0;
  uint8_t tray8 = 0;
  bool hasTray8 = false;
  uint8_t insertPosition = 0;
  uint16_t insertCount = 0;
  uint16_t pageNumber = 0;
  uint16_t firstPage = 0;
  uint16_t lastPage = 0;
  uint8_t sides = 0;
  uint16_t customLength = 0;
  uint16_t customWidth = 0;
};

// The records of the value, read within its `size` bytes; false for a
// value of 4 bytes or less, a record of an unknown type, one that does not
// fit, a missing end record or a count that differs from the records.
bool ParseSpecialPages(const uint8_t* data, size_t size, std::vector<SpecialPageEntry>& entries);

// The description's code tables of one ticket.
struct ZpifCodeTables {
  using SyntaxValue = std::pair<std::string, std::string>;
  std::map<int, SyntaxValue> mediaType, mediaColor, sides, coverType;
  std::map<int, std::string> paperSize, tray8, insertPosition;
  // "*ZPIFSyntax:" and the two "*ZPIFValue:" numbers of each paper size.
  std::map<std::string, std::pair<std::string, std::pair<std::string, std::string>>> paperDimension;

  void Build(IDeviceModelMgr* deviceModel);
};

// The ticket text of the records; false (and `out` untouched) when a
// record cannot be written.
bool BuildSpecialPagesTicket(const std::vector<SpecialPageEntry>& entries, const ZpifCodeTables& tables, bool booklet,
                             std::string& out);

// The device takes the ticket: "pfsst_ZPIF_SpecialPages" is "ON".
bool SupportsSpecialPagesTicket(IDeviceModelMgr* deviceModel);

class CZPIFMaker : public CJclMakerBase {
 public:
  CZPIFMaker(IDeviceModelMgr* deviceModel, CJobInfo* jobInfo) : m_deviceModel(deviceModel), m_jobInfo(jobInfo) {}
  // Appends the ticket when the value holds one; always true.
  bool MakeHeader(std::string& out) override;

 private:
  IDeviceModelMgr* m_deviceModel;
  CJobInfo* m_jobInfo;
};

}  // namespace Qvpf
