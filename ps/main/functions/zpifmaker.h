// The special-pages job ticket: the covers, inserted sheets and page
// exceptions of the job's special-pages value as an XML ticket in front of
// the job header, their codes translated through the description.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/plugin/specialpagerecords.h"
#include "jobheader/jclmaker.h"

namespace Qvpf {

class IDeviceModelMgr;
class CJobInfo;

// The description's code tables of one ticket.
struct ZpifCodeTables {
  using SyntaxValue = std::pair<std::string, std::string>;
  std::map<int, SyntaxValue> mediaType, mediaColor, sides, coverType;
  std::map<int, std::string> paperSize, tray8, insertPosition;
  // "*ZPIFSyntax:" and the two "*ZPIFValue:" numbers of each paper size.
  std::map<std::string, std::pair<std::string, std::pair<std::string, std::string>>> paperDimension;

  void Build(IDeviceModelMgr* deviceModel);
};

// The ticket text of the records (without the end entry); false (and `out` untouched) when a
// record cannot be written.
bool BuildSpecialPagesTicket(const std::vector<SpecialPageEntry>& entries, const ZpifCodeTables& tables, bool booklet,
                             std::string& out);

// The device takes the ticket: "pfsst_ZPIF_SpecialPages" is "ON".
bool SupportsSpecialPagesTicket(IDeviceModelMgr* deviceModel);

class CZPIFMaker : public CJclMakerBase {
 public:
  // The ticket comes from the device model's value alone; the job
  // information is not read.
  CZPIFMaker(IDeviceModelMgr* deviceModel, CJobInfo*) : m_deviceModel(deviceModel) {}
  // Appends the ticket when the value holds one; always true.
  bool MakeHeader(std::string& out) override;

 private:
  IDeviceModelMgr* m_deviceModel;
};

}  // namespace Qvpf
