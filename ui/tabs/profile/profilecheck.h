// The ICC profile page's shared rules: the header check of a picked profile
// file, the message of a failed check, and the two profiles, each a choice
// feature ("FileName" means the picked file) linked to a wide text feature
// that holds the file's path.
//
// Profile files are outside input: the check reads at most the header's
// 132 bytes, whatever the file's size, and a folder or a file that cannot be
// read fails as one that cannot be opened.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32.h"

namespace Qvpf {

class IDataMgr;
class IDeviceModelMgr;

// Result codes of the check.
inline constexpr int32_t kProfileAcceptedAcsp = 1;
inline constexpr int32_t kProfileAcceptedNicc = 2;
inline constexpr int32_t kProfileCannotOpen = -2;
inline constexpr int32_t kProfileTooShort = -3;
inline constexpr int32_t kProfileBadSignature = -5;
inline constexpr int32_t kProfileBadClassOrSpace = -6;
inline constexpr int32_t kProfileBadConnectionSpace = -7;
inline constexpr int32_t kProfileBadPath = -10;

inline bool IsProfileAccepted(int32_t result) {
  return result == kProfileAcceptedAcsp || result == kProfileAcceptedNicc;
}

// The header bytes the check reads.
inline constexpr size_t kProfileHeaderSize = 132;
// The option of a profile feature that stands for the picked file.
inline constexpr char kProfileFileOption[] = "FileName";

// One profile: its choice feature, its path feature, and the choice it
// falls back to when its file fails as the page opens.
struct ProfileFeatures {
  const char* profile;
  const char* path;
  const char* fallback;
};
inline constexpr ProfileFeatures kMonitorProfile{"ProfileMonitor", "MonitorICCSetting", "None"};
inline constexpr ProfileFeatures kInputImageProfile{"ProfileInputImage", "InputImageICCSetting", "Monitor"};

// The profile whose choice or path feature is `feature`; null for any
// other feature.
const ProfileFeatures* FindProfile(const std::string& feature);

// A checker for one check, made on the stack.
class CCommCheckICCProFile {
 public:
  // `pathFeature` gives the longest path allowed ("*MaxLength:").
  CCommCheckICCProFile(IDataMgr* dataMgr, std::string pathFeature, WString path);
  virtual ~CCommCheckICCProFile() = default;

  // True for an accepted profile (codes 1 and 2); the code tells why not.
  bool Check();
  int32_t GetResult() const { return m_result; }

 private:
  int32_t MaxPathLength();
  int32_t CheckHeader(const unsigned char (&header)[kProfileHeaderSize]);

  std::string m_pathFeature;
  WString m_path;
  IDeviceModelMgr* m_manager;
  int32_t m_result = 0;
};

// The path of the profile's path feature, empty when it cannot be read.
WString GetProfilePath(IDataMgr* dataMgr, const ProfileFeatures& profile);

// Runs the check of a path with its path feature.
int32_t CheckProfilePath(IDataMgr* dataMgr, const char* pathFeature, const WString& path);

// The message of a failed check (warning, OK) owned by `owner`, with the
// file name (the path after its last backslash, or the whole path when it
// has none) as its insert.
void ShowProfileError(IDataMgr* dataMgr, HWND owner, const WString& path, int32_t result);

// The file-name part of the path of a profile feature's picked file; empty
// for another feature, an empty path or one without a backslash.
WString GetProfileFileName(IDataMgr* dataMgr, const std::string& profileFeature);

// Empties both path features (the Defaults buttons of the colour pages).
void ClearProfilePaths(IDataMgr* dataMgr);

}  // namespace Qvpf
