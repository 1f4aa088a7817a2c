// The device-information, text and time adapters: three read-only facts
// (the devmode's device name and specification version, the model number
// of the description), two text settings (the network address, the mailbox
// number) and the delayed-print time, one feature that holds the hour and
// the minute of two identifiers. Writing a read-only fact succeeds and
// changes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wstring.h"
#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

// The devmode's device name (identifier 1, text).
class CDdmAdpt_DeviceName : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  // The given devmode's, or the manager's public devmode when none is
  // given; E_FAIL when there is neither.
  HRESULT GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, WString& text) override;
  HRESULT SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WString& text) override;
};

// The devmode's specification version (identifier 2, integer).
class CDdmAdpt_SpecVersion : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
};

// The description's "*ModelID:" as a number (identifier 5137, integer).
class CDdmAdpt_ModelID : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
};

// "NetworkAddress" seen as an IPv4 address (8209) or an IPv6 address
// (8213): an address with a colon is IPv6, and each identifier reads the
// other kind as the empty text. A write stores the text for either.
class CDdmAdpt_NetworkAddress : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  HRESULT GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, WString& text) override;
  // The empty text keeps the stored address.
  HRESULT SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WString& text) override;
};

// "MailboxNumber" (identifier 435, text of five characters).
class CDdmAdpt_CindermoorNo : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  HRESULT GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, WString& text) override;
  // The empty text clears the number.
  HRESULT SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WString& text) override;
};

// "DelayedPrintTime" holds hour x 256 + minute as decimal (or "0x"
// hexadecimal) text, the number the job header reads; 451 is the hour and
// 452 the minute. Only the low byte of a written value is kept.
class CDdmAdpt_DelayedPrintTime : public CDdmAdapter {
 public:
  using CDdmAdapter::CDdmAdapter;
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  HRESULT GetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t* value) override;
  HRESULT SetInt(DEVMODEW* devmode, DWORD devmodeSize, WORD id, int32_t value) override;
};

}  // namespace Qvpf
