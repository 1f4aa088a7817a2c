/*
 * Runs the accounting component's dialog from start to end: it creates the COM object, tells it
 * the language and the rules of the three fields, shows the dialog and has the answer read into
 * the caller's record. The language and field rules have to be set before the dialog is shown.
 * Once the object exists, the returns go through one closing step that releases it before COM may
 * be ended. At load time the same dialog is also registered as a service for the form printer,
 * through an adapter that copies the record into three plain buffers.
 */
#include "ui/docevent/accounting/accountingdialog.h"

#include <cstring>
#include <string>

#include "framework/feature/derived/accountingsystem.h"
#include "framework/util/strutil.h"
#include "framework/plugin/printerdll.h"
#include "framework/plugin/psmodulecontext.h"
#include "ui/docevent/accounting/formaccounting.h"

namespace Qvpf {
namespace {

constexpr UINT kLanguageNumberString = 8308;
constexpr int kLanguageNumberCapacity = 1024;

struct AccountingField {
  const char* name;
  unsigned flags;
  int minimum;
  int maximum;
};
// By the bits BuildAccountingFieldSpecification tests, 0x31 gives the widest code range and
// forbids a null UserID. Password (0x02) and AccountID (0x12) are limited to printable ASCII and
// may be null.
constexpr AccountingField kAccountingFields[] = {
    {"UserID", 0x31, 1, 32},
    {"Password", 0x02, 4, 12},
    {"AccountID", 0x12, 0, 32},
};

// The three field names as a double-NUL list.
constexpr char kAccountingFieldList[] = "UserID\0Password\0AccountID\0";

// The decimal number at the start of a text; 0 when there is none.
LONG LeadingDecimal(const WCHAR* text) {
  LONG value = 0;
  for (; *text >= WCH('0') && *text <= WCH('9'); ++text) {
    // Checked before multiplying, so the largest result is 100000000 * 10 + 9 = 1000000009, which
    // fits a 32-bit LONG. Further digits are ignored: 12345678901 yields 123456789.
    if (value > 100000000) break;
    value = value * 10 + (*text - WCH('0'));
  }
  return value;
}

// The language number from string 8308 of the printer plug-in library;
// 0 when the library or the string is not there.
LONG PrinterDllLanguageNumber() {
  WCHAR text[kLanguageNumberCapacity] = {};
  if (Qvps::LoadPrinterPluginDll()) {
    HMODULE library = Qvps::GetPsModuleContext().printerDll;
    if (LoadStringW(library, kLanguageNumberString, reinterpret_cast<LPWSTR>(text), kLanguageNumberCapacity) <= 0)
      text[0] = 0;
  }
  return LeadingDecimal(text);
}

void EndCom(const AccountingDialogRequest& request) {
  if (request.uninitialiseCom) CoUninitialize();
}

// The form printer's account check runs the same dialog; its caller keeps
// COM initialised around it.
bool FormAccountingDialog(HWND owner, WCHAR* userId, WCHAR* password, WCHAR* accountId) {
  UserDetailsRecord record{};
  AccountingDialogRequest request;
  request.scramblePassword = true;
  request.record = &record;
  // The default is true, which would end COM underneath the caller.
  request.uninitialiseCom = false;
  bool cancelled = false;
  // Cancelling and failing look the same to the form printer: both return false and leave its
  // three buffers untouched.
  if (!ShowAccountingComDialog(request, owner, cancelled)) return false;
  // Whole arrays are copied whatever the text length, so the caller's buffers must hold 33, 17 and
  // 33 units.
  std::memcpy(userId, record.userId, sizeof(record.userId));
  std::memcpy(password, record.password, sizeof(record.password));
  std::memcpy(accountId, record.accountId, sizeof(record.accountId));
  return true;
}

// The initialiser runs for its side effect during static initialisation. That works in whatever
// order the files are initialised, because the store behind SetFormAccountingServices is created
// on first use.
[[maybe_unused]] const bool kFormAccountingInstalled = [] {
  FormAccountingServices services;
  services.showAccountingDialog = FormAccountingDialog;
  SetFormAccountingServices(services);
  return true;
}();

}  // namespace

bool ShowAccountingComDialog(AccountingDialogRequest& request, HWND owner, bool& cancelled) {
  cancelled = false;
  void* created = nullptr;
  if (FAILED(CoCreateInstance(kAccountingComponentClass, nullptr, CLSCTX_INPROC_SERVER, kAccountingComponentInterface,
                              &created)) ||
      created == nullptr) {
    EndCom(request);
    return false;
  }
  request.component = static_cast<IQvAccountingComponent*>(created);
  // The order matters: the component must be released while COM is still initialised on this
  // thread.
  auto finish = [&request](bool result) {
    request.component->Release();
    request.component = nullptr;
    EndCom(request);
    return result;
  };
  request.component->SetLanguageNumber(PrinterDllLanguageNumber());
  for (const AccountingField& field : kAccountingFields) {
    const std::string specification = BuildAccountingFieldSpecification(field.flags, field.minimum, field.maximum);
    if (request.component->SetFieldSpecification(field.name, specification.c_str()) != 0) return finish(false);
  }
  // The answer is read only within these bytes.
  char answer[kAccountingAnswerSize] = {};
  const LONG shown = request.component->ShowDialog(owner, kAccountingFieldList, answer, kAccountingAnswerSize);
  // Only this result sets `cancelled`; another non-zero result is a failure and leaves it false.
  if (shown == kAccountingCancelled) {
    cancelled = true;
    return finish(false);
  }
  if (shown != 0) return finish(false);
  // Without a record the answer is discarded, and a completed dialog still counts as success.
  if (request.record != nullptr)
    ReadAccountingAnswer(answer, static_cast<size_t>(kAccountingAnswerSize), request.scramblePassword,
                         *request.record);
  return finish(true);
}

}  // namespace Qvpf
