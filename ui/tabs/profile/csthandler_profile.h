// The constraint rules of the profile page's radio group and combo boxes:
// a change that turns on a picked profile file whose check fails is made a
// silent change, and its resolution shows the check's message, forgets the
// path and puts the profile choice back to the description's default. Each
// control makes its handler over the sheet's and owns it.
#pragma once

#include <cstdint>
#include <string>

#include "framework/constraint/csthandler_override.h"
#include "platform/win32.h"
#include "ui/tabs/profile/profilecheck.h"

namespace Qvpf {

class CCtrlBase;
class IDataMgr;

class CCstHandler_ProFile : public CCstHandler_Override {
 public:
  // None of the three is owned; `dialog` owns the messages.
  CCstHandler_ProFile(ICstHandler* base, IDataMgr* dataMgr, HWND dialog);

  // The base handler's evaluation (its false as is); a failing check makes
  // the kind a silent change, so that the resolution below runs. True.
  bool EvaluateOption(const void* reserved, int32_t reservedValue, const std::string& feature,
                      const std::string& option, CWhyCstInfo& why) override;
  // The change with the layout rules (its false as is), then for each
  // failing check, the monitor first: the path cleared, the message, and
  // the profile's "DefaultOption" added to the final set. True.
  bool ResolveChange(const void* reserved, int32_t reservedValue, const std::string& feature,
                     const std::string& option, CFinalSolutionsInfo& solutions) override;

 protected:
  // The check of one profile for the requested change: 0 when its trigger
  // does not hold or the file passes, else the check's code.
  virtual int32_t CheckFor(const ProfileFeatures& profile, const std::string& feature,
                           const std::string& option) = 0;
  // The check of the profile's picked file, when its path is not empty.
  int32_t CheckPickedFile(const ProfileFeatures& profile);

  IDataMgr* m_dataMgr;
  HWND m_dialog;
};

// "ProFileSettings" set to "ICCFile" checks each profile whose choice is
// already the picked file.
class CCstHandler_ProFile_RadioButtons : public CCstHandler_ProFile {
 public:
  using CCstHandler_ProFile::CCstHandler_ProFile;

 protected:
  int32_t CheckFor(const ProfileFeatures& profile, const std::string& feature, const std::string& option) override;
};

// A profile choice set to "FileName" checks that profile's file.
class CCstHandler_ProFile_ComboBox : public CCstHandler_ProFile {
 public:
  using CCstHandler_ProFile::CCstHandler_ProFile;

 protected:
  int32_t CheckFor(const ProfileFeatures& profile, const std::string& feature, const std::string& option) override;
};

// Binds a profile control: a fresh adapter for the control's layout
// feature with `handler` (kept by the control, living as long as it) as its
// constraint source, in place of the one the base class made.
void InstallProfileAdapter(CCtrlBase& control, ICstHandler* handler);

}  // namespace Qvpf
