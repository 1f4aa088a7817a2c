/*
 * Reads a feature's or option's four byte lists from the device model when the object is
 * constructed, then tests texts against them. CheckString first converts wide text to the
 * description's code page, while CheckBytes takes bytes already in it. Both hand over to
 * CheckConverted, which steps through the text character by character and stops at the first one
 * refused. The code page is asked for anew at each check, but the lists are not read again.
 */
#include "jobheader/checkstringcode.h"

#include <cctype>
#include <memory>
#include <new>

#include "framework/manager/idevicemodelmgr.h"
#include "framework/rules/settingsqueries.h"

namespace Qvpf {
namespace {

int CodeListHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool CodeListContains(const std::vector<BYTE>& list, BYTE value) {
  for (BYTE b : list)
    if (b == value) return true;
  return false;
}

}  // namespace

CCheckStringCode::CCheckStringCode(IDeviceModelMgr* deviceModel, const std::string& feature)
    : deviceModel_(deviceModel), feature_(feature) {
  LoadLists(false);
}

CCheckStringCode::CCheckStringCode(IDeviceModelMgr* deviceModel, const std::string& feature,
                                   const std::string& option)
    : deviceModel_(deviceModel), feature_(feature), option_(option) {
  LoadLists(true);
}

CCheckStringCode::~CCheckStringCode() = default;

void CCheckStringCode::LoadLists(bool fromOption) {
  // Made once: two of the keywords are too long to be made without a block.
  static const std::string kSingleRanges = "*MinMaxSb:", kDoubleRanges = "*MinMaxDb:",
                           kSingleInhibit = "*InhibitCharsSb:", kDoubleInhibit = "*InhibitCharsDb:";
  LoadCodeList(kSingleRanges, singleRanges_, fromOption);
  LoadCodeList(kDoubleRanges, doubleRanges_, fromOption);
  LoadCodeList(kSingleInhibit, singleInhibit_, fromOption);
  LoadCodeList(kDoubleInhibit, doubleInhibit_, fromOption);
}

void CCheckStringCode::LoadCodeList(const std::string& keyword, std::vector<BYTE>& list, bool fromOption) {
  list.clear();
  if (deviceModel_ == nullptr) return;
  // The manager adds to the list it is given.
  std::vector<std::string>& values = values_;
  values.clear();
  const HRESULT hr = fromOption ? deviceModel_->GetOptionAttributeList(feature_, option_, keyword, values)
                                : deviceModel_->GetFeatureAttributeList(feature_, keyword, values);
  if (hr != S_OK) return;
  for (const std::string& value : values) {
    // Each round reads one field: "20,7E" stores 0x20, then 0x7E. A field that comes to 0, or has
    // no digits, stores nothing.
    size_t at = 0;
    while (at < value.size()) {
      while (at < value.size() && std::isspace(static_cast<unsigned char>(value[at]))) ++at;
      unsigned long number = 0;
      for (; at < value.size() && CodeListHexDigit(value[at]) >= 0; ++at)
        number = (number << 4 | static_cast<unsigned long>(CodeListHexDigit(value[at]))) & 0xFFFFFFFFul;
      // Only the low byte is kept, so "17E" stores 0x7E.
      if (number != 0) list.push_back(static_cast<BYTE>(number & 0xFF));
      if (at >= value.size()) break;
      // Whatever follows the digits is skipped up to the next comma.
      const size_t comma = value.find(',', at);
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
  }
}

bool CCheckStringCode::IsInDoubleByteRange(BYTE lead, BYTE trail) const {
  // Four bytes make one range. A list of another length cannot be split into ranges, so it matches
  // nothing.
  if (doubleRanges_.size() % 4 != 0) return false;
  // Lead and trail compare as one 16-bit number: with 81,40,9F,FC the limits are 0x8140 and
  // 0x9FFC, and 0x82 0x50 (0x8250) lies between them.
  const unsigned code = lead * 256u + trail;
  for (size_t i = 0; i + 3 < doubleRanges_.size(); i += 4) {
    const unsigned low = doubleRanges_[i] * 256u + doubleRanges_[i + 1];
    const unsigned high = doubleRanges_[i + 2] * 256u + doubleRanges_[i + 3];
    if (low <= code && code <= high) return true;
  }
  return false;
}

bool CCheckStringCode::CheckConverted(const char* bytes, bool singleByteOnly, UINT codePage) const {
  for (size_t i = 0; bytes[i] != '\0';) {
    const auto c = static_cast<BYTE>(bytes[i]);
    if (IsDBCSLeadByteEx(codePage, c)) {
      const auto trail = static_cast<BYTE>(bytes[i + 1]);
      // The test for a zero trail keeps the step of two bytes below from jumping over the
      // terminator.
      if (singleByteOnly || trail == 0 || !IsInDoubleByteRange(c, trail)) return false;
      for (size_t k = 0; k + 1 < doubleInhibit_.size(); k += 2)
        if (doubleInhibit_[k] == c && doubleInhibit_[k + 1] == trail) return false;
      i += 2;
      continue;
    }
    bool inRange = false;
    // Ranges are pairs with both ends included. With no single-byte ranges at all, every
    // single-byte character is refused.
    for (size_t k = 0; k + 1 < singleRanges_.size() && !inRange; k += 2)
      inRange = singleRanges_[k] <= c && c <= singleRanges_[k + 1];
    if (!inRange || CodeListContains(singleInhibit_, c)) return false;
    ++i;
  }
  return true;
}

bool CCheckStringCode::CheckString(const WString& text, bool singleByteOnly) const {
  const UINT codePage = GetFeatureSetCodePage(deviceModel_);
  // UTF-8 takes neither the flag nor the default-character report.
  const bool utf8 = codePage == CP_UTF8;
  // Without best-fit mapping, a character that the code page lacks becomes the default character,
  // which usedDefault then reports.
  const DWORD flags = utf8 ? 0 : WC_NO_BEST_FIT_CHARS;
  // The length includes the terminator, so an empty text measures 1 and is not taken for a
  // failure.
  const int length = WideCharToMultiByte(codePage, flags, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return false;
  // Only range lists switch the check on; inhibit lists alone do not. Double-byte ranges do not
  // count when only single bytes are allowed.
  if (singleRanges_.empty() && (doubleRanges_.empty() || singleByteOnly)) return true;
  std::unique_ptr<char[]> bytes(new (std::nothrow) char[static_cast<size_t>(length)]);
  // Without memory the text is refused; no exception leaves here.
  if (!bytes) return false;
  BOOL usedDefault = FALSE;
  if (WideCharToMultiByte(codePage, flags, text.c_str(), -1, bytes.get(), length, nullptr,
                          utf8 ? nullptr : &usedDefault) <= 0 ||
      usedDefault)
    return false;
  return CheckConverted(bytes.get(), singleByteOnly, codePage);
}

bool CCheckStringCode::CheckBytes(const char* text) const {
  // A null text passes, as does any text when neither range list has entries.
  if (text == nullptr || (singleRanges_.empty() && doubleRanges_.empty())) return true;
  return CheckConverted(text, false, GetFeatureSetCodePage(deviceModel_));
}

}  // namespace Qvpf
