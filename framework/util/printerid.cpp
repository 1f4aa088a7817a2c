#include "framework/util/printerid.h"

#include "framework/util/driverinfo.h"
#include "framework/util/printerdata.h"

namespace Qvpf {

namespace {
}  // namespace

bool SetPrinterId(HANDLE printer, const WString& id) {
  return SetPrinterDataString(printer, WString(), kPrinterIdValue, id);
}

bool GetPrinterId(HANDLE printer, WString* id) {
  WString stored;
  if (GetPrinterDataString(printer, WString(), kPrinterIdValue, stored)) {
    if (id) *id = stored;
    return true;
  }
  // A UUID that is only locally unique counts as a failure too.
  UUID uuid;
  if (UuidCreate(&uuid) != RPC_S_OK) return false;
  RPC_WSTR text = nullptr;
  if (UuidToStringW(&uuid, &text) != RPC_S_OK || text == nullptr) return false;
  WString created = GetPrinterDriverName(printer) + WSTR(":") + WString(reinterpret_cast<const WCHAR*>(text));
  RpcStringFreeW(&text);
  if (!SetPrinterId(printer, created)) return false;
  if (id) *id = created;
  return true;
}

}  // namespace Qvpf
