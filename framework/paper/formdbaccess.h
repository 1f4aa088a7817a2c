// The spooler's forms database: a thin wrapper of the forms API at level 1
// for one printer handle, and a checked snapshot of the enumerated forms.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/win32.h"
#include "platform/winspool.h"

namespace Qvpf {

// Each operation is one call of the forms API on the kept printer handle
// (not owned) and returns that call's BOOL; GetLastError tells the reason.
class CFormDBAccess {
 public:
  explicit CFormDBAccess(HANDLE printer = nullptr) : m_printer(printer) {}
  virtual ~CFormDBAccess() = default;

  virtual BOOL AddForm(const FORM_INFO_1W& form);
  virtual BOOL DeleteForm(const WString& name);
  virtual BOOL EnumForms(BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned);
  virtual BOOL SetForm(const WString& name, const FORM_INFO_1W& form);
  virtual BOOL GetForm(const WString& name, BYTE* buffer, DWORD size, DWORD* needed);
  virtual void SetPrinter(HANDLE printer) { m_printer = printer; }

  HANDLE GetPrinter() const { return m_printer; }

 private:
  HANDLE m_printer;
};

// The spooler's forms as one enumeration gave them. Positions that come
// from elsewhere (a devmode's dmPaperSize, a description's "*dmPaperSize:",
// a form's paper id) are checked here against the enumerated array: a
// position outside it, zero and negative values included, finds nothing.
class CSpoolerFormList {
 public:
  CSpoolerFormList() = default;

  // Enumerates the forms afresh through `access`; false (and an empty list)
  // when the spooler gives none or the enumeration fails.
  bool Load(CFormDBAccess& access);

  DWORD Count() const { return m_count; }
  // The form at a 0-based index, or null.
  const FORM_INFO_1W* AtIndex(int64_t index) const;
  // The form at a 1-based position (the paper id of a spooler form), or null.
  const FORM_INFO_1W* AtPosition(int64_t position) const { return AtIndex(position - 1); }
  // The name of a form, empty for a form without one.
  static WString NameOf(const FORM_INFO_1W& form);
  // The 0-based index of the first form of that name (case ignored, as the
  // spooler compares form names), or -1.
  int64_t FindByName(const WString& name) const;

 private:
  std::unique_ptr<BYTE[]> m_buffer;
  DWORD m_count = 0;
};

}  // namespace Qvpf
