// The two sources of the forms registry: the common forms of the spooler's
// forms database (shared by every user) and the local forms of the user's
// registry (shared by every printer of the same description). Each keeps a
// list of FormRecord and makes the "PaperSize" option names of its forms.
// The sources take no lock; they are reached only through CForm.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/paper/formdbaccess.h"
#include "framework/paper/formrecord.h"
#include "framework/storage/userregistry.h"
#include "platform/win32.h"

namespace Qvpf {

constexpr size_t kDriverFormNameCount = 20;

// What the write probe found out, the access level of CanChangeForm.
constexpr int32_t kFormAccessNone = 1;       // forms cannot be added
constexpr int32_t kFormAccessAddOnly = 2;    // added, but not changed
constexpr int32_t kFormAccessAddChange = 3;  // added and changed

class CAbstractForm {
 public:
  CAbstractForm(HANDLE printer, int32_t formType, int32_t maxCount, WString decimalSeparator);
  CAbstractForm(const CAbstractForm&) = delete;
  CAbstractForm& operator=(const CAbstractForm&) = delete;

  virtual ~CAbstractForm();
  virtual bool AddForm(const FormRecord& record) = 0;
  virtual bool UpdateForm(const FormRecord& record) = 0;
  virtual bool DeleteForm(const FormRecord& record) = 0;
  // The first listed record whose form name, respectively option name,
  // equals the name exactly.
  virtual bool FindByFormName(const WString& name, FormRecord& record);
  virtual bool FindByOptionName(const std::string& name, FormRecord& record);
  // Appends copies of GetForms(otherList); always true.
  virtual bool AppendFormsTo(std::vector<FormRecord>& forms, bool otherList);
  virtual bool IsOwnType(const FormRecord& record);
  virtual bool Load() = 0;
  virtual bool FormNameExists(const WString& name, int32_t formType, DWORD& flags) = 0;
  virtual bool CanChangeForm(const FormRecord& record, int32_t accessLevel) = 0;
  virtual void SetPrinter(HANDLE printer);
  virtual void SetDecimalSeparator(const WString& separator);
  virtual const std::vector<FormRecord>& GetForms(bool otherList);
  virtual void SetForms(const std::vector<FormRecord>& records);
  virtual std::string MakeOptionName(int32_t n) = 0;
  virtual int32_t GetMaxCount();
  virtual WString GetDecimalSeparator();

  HANDLE GetPrinter() const { return m_printer; }
  int32_t FormType() const { return m_formType; }

 protected:
  std::vector<FormRecord> m_forms;
  HANDLE m_printer;
  WString m_decimalSeparator;
  int32_t m_formType;
  int32_t m_maxCount;
};

// Per-user custom forms: below the per-user base key of the printer's
// description, the sub-key "CustomForms", one sub-key per form named by the
// form name as four lower-case hex digits per UTF-16 unit, holding the
// REG_DWORD values "FormWidth" and "FormLength".
class CFormLocal : public CAbstractForm {
 public:
  // The key path is "<per-user base of the printer>\CustomForms", fixed here.
  CFormLocal(HANDLE printer, int32_t maxCount, WString decimalSeparator);
  // The same with the per-user base given.
  CFormLocal(HANDLE printer, int32_t maxCount, WString decimalSeparator, const WString& basePath);

  bool AddForm(const FormRecord& record) override;
  bool UpdateForm(const FormRecord& record) override;
  bool DeleteForm(const FormRecord& record) override;
  bool Load() override;
  bool FormNameExists(const WString& name, int32_t formType, DWORD& flags) override;
  bool CanChangeForm(const FormRecord& record, int32_t accessLevel) override;
  std::string MakeOptionName(int32_t n) override;

  const WString& KeyPath() const { return m_keyPath; }

 private:
  bool WriteSize(const FormRecord& record);

  WString m_keyPath;
  std::unique_ptr<CCurrentUserRegAccess> m_registry;
};

// The forms of the spooler's forms database. The listed forms are the user
// forms (and the printer forms under one of the driver's form names), up to
// the maximum; every other form, the built-in ones included, is one of the
// other forms.
class CFormCommon : public CAbstractForm {
 public:
  // Loads the 20 driver form names from the string DLL of the printer's
  // description.
  CFormCommon(HANDLE printer, int32_t maxCount, WString decimalSeparator);

  bool AddForm(const FormRecord& record) override;
  bool UpdateForm(const FormRecord& record) override;
  bool DeleteForm(const FormRecord& record) override;
  bool Load() override;
  bool FormNameExists(const WString& name, int32_t formType, DWORD& flags) override;
  bool CanChangeForm(const FormRecord& record, int32_t accessLevel) override;
  void SetPrinter(HANDLE printer) override;
  const std::vector<FormRecord>& GetForms(bool otherList) override;
  std::string MakeOptionName(int32_t n) override;

  // The record of the spooler form at a 1-based position.
  FormRecord FromFormInfo(const FORM_INFO_1W& form, int32_t position);
  static FORM_INFO_1W ToFormInfo(const FormRecord& record);

  const std::vector<WString>& DriverFormNames() const { return m_driverFormNames; }
  // Replaces the names read from the string DLL (a model whose DLL has
  // other names; tests). The list is cut or filled with empty names to 20.
  void SetDriverFormNames(std::vector<WString> names);
  bool IsDriverFormName(const WString& name) const;

  // Whether the spooler lets this user delete forms, asked with the name of
  // a form that does not exist: only a missing right refuses that with
  // ERROR_ACCESS_DENIED.
  bool MayDeleteForms(const WString& absentName);
  // The access level (kFormAccess*) from the spooler's refusals alone,
  // without writing: adding a form under an existing name and changing the
  // absent one fail with ERROR_ACCESS_DENIED only when the right is missing.
  int32_t AccessLevelWithoutWriting(const WString& absentName);

 private:
  bool Qualifies(const WString& name, DWORD flags) const;

  std::vector<FormRecord> m_otherForms;
  std::unique_ptr<CFormDBAccess> m_db;
  std::vector<WString> m_driverFormNames;
};

}  // namespace Qvpf
