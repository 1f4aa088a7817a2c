#include "framework/util/printerid.h"

#include "framework/util/driverinfo.h"
#include "framework/util/printerdata.h"

namespace Qvpf {

namespace {
}  // namespace

bool SetPrinterId(HANDLE printer, const std::u16string& id) {
  return SetPrinterDataString(printer, std::u16string(), kPrinterIdValue, id);
}

bool GetPrinterId(HANDLE printer, std::u16string* id) {
  std::u16string stored;
  if (GetPrinterDataString(printer, std::u16string(), kPrinterIdValue, stored)) {
    if (id) *id = stored;
    return true;
  }
  // A UUID that is only locally unique counts as a failure too.
  UUID uuid;
  if (UuidCreate(&uuid) != RPC_S_OK) return false;
  RPC_WSTR text = nullptr;
  if (UuidToStringW(&uuid, &text) != RPC_S_OK || text == nullptr) return false;
  std::u16string created = GetPrinterDriverName(printer) + u":" + std::u16string(text);
  RpcStringFreeW(&text);
  if (!SetPrinterId(printer, created)) return false;
  if (id) *id = created;
  return true;
}

}  // namespace Qvpf
