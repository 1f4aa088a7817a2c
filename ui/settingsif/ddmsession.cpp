#include "ui/settingsif/ddmsession.h"

#include <cstring>

namespace Qvpf {

namespace {

constexpr ULONG kDdmRecordHeader = 12;

}  // namespace

std::unique_ptr<CDdmSession> CDdmSession::Open(HANDLE, IPrintCoreHelper*, int escape, ULONG inputSize,
                                               void* input) {
  if (escape != kDdmSessionEscape || input == nullptr || inputSize < kDdmRecordHeader) return nullptr;
  auto* record = static_cast<BYTE*>(input);
  WORD cls = 0, command = 0;
  DWORD flags = 0;
  std::memcpy(&cls, record + 4, 2);
  std::memcpy(&command, record + 6, 2);
  std::memcpy(&flags, record + 8, 4);
  if (cls != kDdmSessionClass || command != kDdmSessionOpenCommand) return nullptr;
  std::unique_ptr<CDdmSession> session(new CDdmSession((flags & 1) != 0));
  const DWORD result = 1;
  std::memcpy(record, &result, 4);
  return session;
}

bool CDdmSession::Dispatch(IPrintCoreHelper*, int escape, ULONG, void*, bool) { return escape == kDdmSessionEscape; }

}  // namespace Qvpf
