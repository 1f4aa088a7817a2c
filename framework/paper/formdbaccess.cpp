/*
 * Passes form operations to the spooler for one printer handle and keeps a snapshot of the
 * enumerated forms. Load fills the snapshot through a CFormDBAccess, and lookups then read only
 * that copy, so they miss later changes until the next Load.
 */
#include "framework/paper/formdbaccess.h"
#include "platform/qvplat.h"

#include <cstring>

namespace Qvpf {

BOOL CFormDBAccess::AddForm(const FORM_INFO_1W& form) {
  // The API takes a non-const pointer, hence the copy. It is shallow: pName still points to the
  // caller's string, which must outlive the call.
  FORM_INFO_1W copy = form;
  return AddFormW(m_printer, 1, reinterpret_cast<LPBYTE>(&copy));
}

BOOL CFormDBAccess::DeleteForm(const WString& name) { return DeleteFormW(m_printer, const_cast<LPWSTR>(name.c_str())); }

BOOL CFormDBAccess::EnumForms(BYTE* buffer, DWORD size, DWORD* needed, DWORD* returned) {
  return EnumFormsW(m_printer, 1, buffer, size, needed, returned);
}

BOOL CFormDBAccess::SetForm(const WString& name, const FORM_INFO_1W& form) {
  FORM_INFO_1W copy = form;
  return SetFormW(m_printer, const_cast<LPWSTR>(name.c_str()), 1, reinterpret_cast<LPBYTE>(&copy));
}

BOOL CFormDBAccess::GetForm(const WString& name, BYTE* buffer, DWORD size, DWORD* needed) {
  return GetFormW(m_printer, const_cast<LPWSTR>(name.c_str()), 1, buffer, size, needed);
}

bool CSpoolerFormList::Load(CFormDBAccess& access) {
  // Emptied first, so every failing return below leaves an empty list.
  m_buffer.reset();
  m_count = 0;
  // The forms may change between the size query and the read: ask again a
  // few times while the spooler reports a larger size.
  for (int attempt = 0; attempt < 4; ++attempt) {
    DWORD needed = 0;
    DWORD returned = 0;
    access.EnumForms(nullptr, 0, &needed, &returned);
    if (needed == 0) return false;
    std::unique_ptr<BYTE[]> buffer(new BYTE[needed]);
    std::memset(buffer.get(), 0, needed);
    DWORD used = 0;
    returned = 0;
    if (access.EnumForms(buffer.get(), needed, &used, &returned)) {
      // The records must lie inside the buffer the spooler filled.
      if (static_cast<uint64_t>(returned) * sizeof(FORM_INFO_1W) > needed) return false;
      // The records' names point into this same buffer, so forms from AtIndex are valid only until
      // the next Load.
      m_buffer = std::move(buffer);
      m_count = returned;
      return true;
    }
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
  }
  return false;
}

const FORM_INFO_1W* CSpoolerFormList::AtIndex(int64_t index) const {
  // With three forms, position 3 is index 2, the last; positions 0 and 4 become -1 and 3 and give
  // null.
  if (index < 0 || index >= static_cast<int64_t>(m_count) || !m_buffer) return nullptr;
  return reinterpret_cast<const FORM_INFO_1W*>(m_buffer.get()) + index;
}

WString CSpoolerFormList::NameOf(const FORM_INFO_1W& form) {
  return form.pName != nullptr ? WString(form.pName) : WString();
}

int64_t CSpoolerFormList::FindByName(const WString& name) const {
  for (DWORD i = 0; i < m_count; ++i)
    if (qvplat::WideEqualNoCase(NameOf(*AtIndex(i)), name)) return i;
  return -1;
}

}  // namespace Qvpf
