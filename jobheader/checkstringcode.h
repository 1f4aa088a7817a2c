// Whether a text may be sent to the printer: every character, in the code
// page of the device description, must lie in a byte range that the
// description allows for the feature or option ("*MinMaxSb:", "*MinMaxDb:")
// and must not be one it forbids ("*InhibitCharsSb:", "*InhibitCharsDb:").
// Each keyword's values are comma-separated hexadecimal bytes ("20,7E";
// double-byte ranges as four bytes "81,40,9F,FC").
#pragma once

#include <string>
#include <vector>

#include "platform/win32.h"

namespace Qvpf {

class IDeviceModelMgr;

class CCheckStringCode {
 public:
  // Lists from the feature's attributes.
  CCheckStringCode(IDeviceModelMgr* deviceModel, const std::string& feature);
  // Lists from the option's attributes.
  CCheckStringCode(IDeviceModelMgr* deviceModel, const std::string& feature, const std::string& option);
  virtual ~CCheckStringCode();

  // The text converted to the description's code page passes the lists. A
  // text that cannot be converted (or measured) is refused; with no range
  // list there is nothing to check and every text passes.
  bool CheckString(const WString& text, bool singleByteOnly) const;
  // The same rules on bytes already in the description's code page.
  bool CheckBytes(const char* text) const;

  bool IsInDoubleByteRange(BYTE lead, BYTE trail) const;
  // Fills one list from the keyword's values; an unreadable keyword leaves
  // it empty.
  void LoadCodeList(const std::string& keyword, std::vector<BYTE>& list, bool fromOption);

  const std::vector<BYTE>& SingleByteRanges() const { return singleRanges_; }
  const std::vector<BYTE>& DoubleByteRanges() const { return doubleRanges_; }

 private:
  void LoadLists(bool fromOption);
  bool CheckConverted(const char* bytes, bool singleByteOnly, UINT codePage) const;

  std::vector<BYTE> singleRanges_;
  std::vector<BYTE> singleInhibit_;
  std::vector<BYTE> doubleRanges_;
  std::vector<BYTE> doubleInhibit_;
  // The keyword's values as read, one buffer for all four lists.
  std::vector<std::string> values_;
  IDeviceModelMgr* deviceModel_;
  std::string feature_;
  std::string option_;
};

}  // namespace Qvpf
