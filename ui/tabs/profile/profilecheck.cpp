/*
 * Judges picked ICC profiles by their header and holds the helpers that the profile controls
 * share. CheckProfilePath makes a checker whose Check tests the path's length, then whether the
 * file opens, then how much was read; only a full header reaches CheckHeader. The first test that
 * fails sets the code, and ShowProfileError has MessageOf turn it into string ids.
 */
#include "ui/tabs/profile/profilecheck.h"

#include <cstring>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/message/cstmessages_plain.h"
#include "framework/util/qvfile.h"
#include "ui/display/filedlg/filedlgsupport.h"

namespace Qvpf {
namespace {

// Header fields, as offsets of four-character signatures in file order.
constexpr size_t kClassOffset = 12;
constexpr size_t kColourSpaceOffset = 16;
constexpr size_t kConnectionSpaceOffset = 20;
constexpr size_t kSignatureOffset = 36;

// The array size of 5 counts the literal's closing null, so four bytes are compared; the space in
// "RGB " is part of the signature.
bool SignatureIs(const unsigned char (&header)[kProfileHeaderSize], size_t offset, const char (&signature)[5]) {
  return std::memcmp(header + offset, signature, 4) == 0;
}

// The message texts of a result: caption and text string ids.
struct ProfileMessage {
  UINT caption;
  UINT text;
};

// Two codes have texts of their own; others, such as kProfileTooShort or kProfileBadSignature,
// share the last pair.
ProfileMessage MessageOf(int32_t result) {
  if (result == kProfileCannotOpen) return {4087, 4088};
  if (result == kProfileBadPath) return {4091, 4092};
  return {4093, 4094};
}

}  // namespace

// Either feature of a pair finds it: "ProfileMonitor" and "MonitorICCSetting" both give
// kMonitorProfile.
const ProfileFeatures* FindProfile(const std::string& feature) {
  for (const ProfileFeatures* profile : {&kMonitorProfile, &kInputImageProfile}) {
    if (feature == profile->profile || feature == profile->path) return profile;
  }
  return nullptr;
}

CCommCheckICCProFile::CCommCheckICCProFile(IDataMgr* dataMgr, std::string pathFeature, WString path)
    : m_pathFeature(std::move(pathFeature)),
      m_path(std::move(path)),
      m_manager(dataMgr != nullptr ? dataMgr->GetDeviceModelMgr() : nullptr) {}

int32_t CCommCheckICCProFile::MaxPathLength() {
  std::vector<std::string> values;
  // A null manager or a failed read leaves no values, and PathLengthLimit then sets the limit from
  // an empty list.
  if (m_manager == nullptr || FAILED(m_manager->GetFeatureAttributeList(m_pathFeature, "*MaxLength:", values)))
    values.clear();
  return PathLengthLimit(values);
}

// The first mismatch sets the code. A header with "acsp", "RGB ", "Lab " and "mntr" gives 1; the
// same one with "CMYK" as its colour space gives -6 before its class is looked at.
int32_t CCommCheckICCProFile::CheckHeader(const unsigned char (&header)[kProfileHeaderSize]) {
  int32_t code = 0;
  if (SignatureIs(header, kSignatureOffset, "acsp")) code = kProfileAcceptedAcsp;
  else if (SignatureIs(header, kSignatureOffset, "nicc")) code = kProfileAcceptedNicc;
  else return kProfileBadSignature;
  if (!SignatureIs(header, kColourSpaceOffset, "RGB ")) return kProfileBadClassOrSpace;
  if (!SignatureIs(header, kConnectionSpaceOffset, "XYZ ") && !SignatureIs(header, kConnectionSpaceOffset, "Lab "))
    return kProfileBadConnectionSpace;
  if (!SignatureIs(header, kClassOffset, "mntr") && !SignatureIs(header, kClassOffset, "scnr"))
    return kProfileBadClassOrSpace;
  return code;
}

bool CCommCheckICCProFile::Check() {
  // The length is tested before the file system is touched; a path exactly as long as the limit
  // passes.
  if (m_path.empty() || m_path.size() > static_cast<size_t>(MaxPathLength())) {
    m_result = kProfileBadPath;
    return false;
  }
  m_result = 0;
  // A folder opens on some systems; it is no more a profile than a file
  // that cannot be opened.
  const DWORD attributes = GetFileAttributesW(m_path.c_str());
  CQvFile file;
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
      !file.Open(m_path.c_str(), CQvFile::kModeRead)) {
    m_result = kProfileCannotOpen;
    return false;
  }
  unsigned char header[kProfileHeaderSize] = {};
  const DWORD read = file.Read(header, static_cast<DWORD>(kProfileHeaderSize));
  file.Close();
  // A file of 131 bytes gives kProfileTooShort, so the zeros left in the buffer are not taken for
  // header fields.
  m_result = read < kProfileHeaderSize ? kProfileTooShort : CheckHeader(header);
  return IsProfileAccepted(m_result);
}

WString GetProfilePath(IDataMgr* dataMgr, const ProfileFeatures& profile) {
  WString path;
  if (FAILED(dataMgr->GetOptionWide(profile.path, path))) path.clear();
  return path;
}

int32_t CheckProfilePath(IDataMgr* dataMgr, const char* pathFeature, const WString& path) {
  CCommCheckICCProFile check(dataMgr, pathFeature, path);
  // The returned bool is dropped because the code read next says more: which signature passed or
  // which test failed.
  check.Check();
  return check.GetResult();
}

void ShowProfileError(IDataMgr* dataMgr, HWND owner, const WString& path, int32_t result) {
  // A path without a backslash is still cleared and its choice reset, so
  // the user is told, with the whole path as the name.
  const size_t slash = path.rfind(WCH('\\'));
  // For "C:\a\x.icc" the last backslash is at 4, so the name starts at 5: "x.icc".
  const WString name = slash == WString::npos ? path : path.substr(slash + 1);
  WString module;
  if (!dataMgr->QueryResourceOption("String", module)) module.clear();
  const ProfileMessage texts = MessageOf(result);
  CCstMessage_10 message(dataMgr, module, owner, name, MB_ICONWARNING | MB_OK);
  message.ShowWithArgs(texts.caption, texts.text);
}

WString GetProfileFileName(IDataMgr* dataMgr, const std::string& profileFeature) {
  const ProfileFeatures* profile = FindProfile(profileFeature);
  // FindProfile also accepts a path feature, so the second test is what limits this to choice
  // features.
  if (profile == nullptr || profileFeature != profile->profile) return {};
  const WString path = GetProfilePath(dataMgr, *profile);
  const size_t slash = path.rfind(WCH('\\'));
  if (slash == WString::npos) return {};
  return path.substr(slash + 1);
}

// Only the paths are emptied; a choice still at "FileName" stays so until the caller resets it.
void ClearProfilePaths(IDataMgr* dataMgr) {
  for (const ProfileFeatures* profile : {&kMonitorProfile, &kInputImageProfile})
    dataMgr->SetOptionString(profile->path, "");
}

}  // namespace Qvpf
