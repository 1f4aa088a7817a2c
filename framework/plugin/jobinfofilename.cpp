/*
 * Turns a spooler job into a fixed-length file name, checks such names and opens the file for
 * writing. The key is filled from the job record and then spelled out as hexadecimal text, so
 * equal time, user and machine fields give equal names. The path builder loads the record, asks
 * for the name and puts the user's temporary folder before it; creating the file is a separate
 * step on the finished path.
 */
#include "framework/plugin/jobinfofilename.h"
#include "platform/qvplat.h"

#include <cstring>

#include "framework/rules/settingsqueries.h"
#include "framework/util/spoolerinfo.h"
#include "platform/winfile.h"
#include "platform/winsys.h"

namespace Qvpf {

namespace {

// The fields adjoin: the time takes bytes 0 to 8, the user 21 two-byte units from 9 (9 + 42 = 51),
// the machine 16 units from 51 (51 + 32 = 83, the key size).
constexpr size_t kKeyUserOffset = 9;
constexpr size_t kKeyUserUnits = 21;
constexpr size_t kKeyMachineOffset = 51;
constexpr size_t kKeyMachineUnits = 16;
constexpr WCHAR kJobInfoFileExtension[] = WSTR(".rbq");

size_t WideLength(const WCHAR* text) {
  size_t n = 0;
  if (text != nullptr)
    while (text[n] != 0) ++n;
  return n;
}

// Writes the low byte first. The caller keeps offset + 2 * count within the key.
void PutUnits(std::array<BYTE, kJobInfoFileKeySize>& key, size_t offset, const WCHAR* text, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    key[offset + 2 * i] = static_cast<BYTE>(text[i] & 0xFF);
    key[offset + 2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
  }
}

bool IsUpperHexDigit(WCHAR c) { return (c >= WCH('0') && c <= WCH('9')) || (c >= WCH('A') && c <= WCH('F')); }

}  // namespace

HRESULT CJobInfoFileName::SetFromJob(const JOB_INFO_1W& job) {
  // The zero fill supplies the terminators and the unused tail of both text fields, also when the
  // object is set a second time.
  key_.fill(0);
  const SYSTEMTIME& t = job.Submitted;
  // Year and milliseconds need two bytes, low one first: 2024 is 0x07E8 and gives E8 07.
  key_[0] = static_cast<BYTE>(t.wYear & 0xFF);
  key_[1] = static_cast<BYTE>(t.wYear >> 8);
  key_[2] = static_cast<BYTE>(t.wMonth & 0xFF);
  key_[3] = static_cast<BYTE>(t.wDay & 0xFF);
  key_[4] = static_cast<BYTE>(t.wHour & 0xFF);
  key_[5] = static_cast<BYTE>(t.wMinute & 0xFF);
  key_[6] = static_cast<BYTE>(t.wSecond & 0xFF);
  key_[7] = static_cast<BYTE>(t.wMilliseconds & 0xFF);
  key_[8] = static_cast<BYTE>(t.wMilliseconds >> 8);
  // The user's last 20 characters, the machine's first 15, each terminated.
  const size_t user = WideLength(job.pUserName);
  const size_t userTaken = user > kKeyUserUnits - 1 ? kKeyUserUnits - 1 : user;
  // A user name of 25 characters is copied from index 5, which keeps its last 20.
  if (userTaken > 0) PutUnits(key_, kKeyUserOffset, job.pUserName + (user - userTaken), userTaken);
  const size_t machine = WideLength(job.pMachineName);
  const size_t machineTaken = machine > kKeyMachineUnits - 1 ? kKeyMachineUnits - 1 : machine;
  if (machineTaken > 0) PutUnits(key_, kKeyMachineOffset, job.pMachineName, machineTaken);
  valid_ = true;
  return S_OK;
}

HRESULT CJobInfoFileName::GetFileName(WString& name) const {
  if (!valid_) return E_FAIL;
  static const WCHAR kDigits[] = WSTR("0123456789ABCDEF");
  name.clear();
  name.reserve(kJobInfoFileNameLength);
  for (BYTE b : key_) {
    name.push_back(kDigits[b >> 4]);
    name.push_back(kDigits[b & 0x0F]);
  }
  name += kJobInfoFileExtension;
  return S_OK;
}

bool CJobInfoFileName::IsValidName(const WCHAR* text, size_t capacity) {
  // 166 digits, 4 extension characters and the terminator make 171; a smaller capacity is refused
  // before anything is read.
  if (text == nullptr || capacity < kJobInfoFileNameLength + 1) return false;
  for (size_t i = 0; i < 2 * kJobInfoFileKeySize; ++i)
    if (!IsUpperHexDigit(text[i])) return false;
  for (size_t i = 0; i < 4; ++i)
    if (text[2 * kJobInfoFileKeySize + i] != kJobInfoFileExtension[i]) return false;
  return text[kJobInfoFileNameLength] == 0;
}

bool BuildJobInfoFileName(HANDLE printer, DWORD jobId, WString& name) {
  JobInfoBuffer record;
  record.printer = printer;
  record.jobId = jobId;
  record.level = 1;
  if (printer == nullptr || jobId == 0 || !LoadJobInfo(record)) return false;
  CJobInfoFileName fileName;
  fileName.SetFromJob(*reinterpret_cast<const JOB_INFO_1W*>(record.buffer.get()));
  return SUCCEEDED(fileName.GetFileName(name));
}

bool BuildJobInfoFilePath(HANDLE printer, DWORD jobId, WString& path) {
  WString name;
  if (!BuildJobInfoFileName(printer, jobId, name)) return false;
  WString folder;
  if (!GetUserTempDirectory(folder)) return false;
  // No separator is put in between, so the folder has to end with one.
  path = folder + name;
  return true;
}

HANDLE CreateJobInfoFile(const WString& path) {
  // The file holds the job's scrambled passwords: it is its owner's alone
  // before a byte is written, and a link planted under its name is refused.
  if (!qvplat::CreateOwnerOnlyFileW(path.c_str())) return INVALID_HANDLE_VALUE;
  // TRUNCATE_EXISTING opens only a file that exists, so this relies on the creation step above.
  // Share mode 0 keeps other opens out while the handle is open.
  return CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING,
                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
}

}  // namespace Qvpf
