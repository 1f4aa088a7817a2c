// The password adapters, over the eight password and passcode features.
// CDdmAdpt_Password hands applications the stored (scrambled, Base64) form
// of a password and takes it back, so that an application can read a
// password and write it back unchanged without ever holding it in plain
// text. CDdmAdpt_PasswordWithEncrypting takes a plain password and answers
// none: what is stored is never read through it.
//
// Both answer their sizes themselves, from the feature's "*MaxLength:".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wstring.h"
#include "ui/settingsif/ddmadapter.h"

namespace Qvpf {

// What both adapters share: eight identifiers over the eight features, and
// text sizes from the feature's "*MaxLength:".
class CDdmAdpt_PasswordFeatures : public CDdmAdapter {
 public:
  void GetFeatureIds(std::vector<uint16_t>& ids) override;
  int32_t GetValueSize(WORD id, DdmValueKind* kind) override;
  bool GetDataInfo(WORD id, const char** feature, DdmDataType* dataType, int32_t* byteSize) override;

 protected:
  // `stored`: the identifiers of the stored form, else those of the plain.
  CDdmAdpt_PasswordFeatures(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize, bool stored);
  // The feature of `id`; "" for an identifier the adapter does not serve.
  static const char* FeatureOf(WORD id, bool stored);
  const char* Feature(WORD id) const { return FeatureOf(id, m_stored); }

 private:
  // The characters of a value, terminator included.
  int32_t TextCount(WORD id);

  bool m_stored;
};

// Text of ((n + 2) / 3) x 4 + 1 characters: the Base64 form of n bytes and
// its terminator, n the feature's "*MaxLength:".
class CDdmAdpt_Password : public CDdmAdpt_PasswordFeatures {
 public:
  CDdmAdpt_Password(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize);
  static const char* GetFeatureName(WORD id) { return FeatureOf(id, true); }
  // The stored form of the password; "" when none is stored.
  HRESULT GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, WString& text) override;
  // Stores the password that the stored form `text` holds; a text that is
  // not such a form clears the password.
  HRESULT SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WString& text) override;
};

// Text of n + 1 characters, n the feature's "*MaxLength:".
class CDdmAdpt_PasswordWithEncrypting : public CDdmAdpt_PasswordFeatures {
 public:
  CDdmAdpt_PasswordWithEncrypting(CDeviceModelMgrDdm* manager, DdmDataType dataType, int32_t byteSize);
  static const char* GetFeatureName(WORD id) { return FeatureOf(id, false); }
  // Always "": a stored password is never answered in plain text.
  HRESULT GetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, WString& text) override;
  // Stores the plain password; an empty text leaves the stored one.
  HRESULT SetTextW(DEVMODEW* devmode, DWORD devmodeSize, WORD id, const WString& text) override;
};

}  // namespace Qvpf
