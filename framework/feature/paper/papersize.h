// "PaperSize": the sheet the user chooses. Its options are built at run time
// from three sources, each option standing for one FormRecord:
// - the description's paper options matched to a spooler form ("Fixed"),
// - the forms registry's user forms: spooler forms added by users
//   ("Common", "QVC_<n>") and per-user custom forms ("Local", "QVL_<n>"),
// - the custom size "SpecifySize" ("Custom"), whose width and length come
//   from "CustomPageWidth" and "CustomPageLength".
// Reading and writing an option maps its record to and from the paper
// fields of a DEVMODE (dmPaperSize, dmPaperWidth, dmPaperLength, dmFields);
// the chosen form is also kept in "SelectedFormName" / "SelectedFormType".
//
// What depends on the core driver (geometry, form names, the custom size
// in a devmode) is left to CFeature_PaperSize_PS and CFeature_PaperSize_Uni.
//
// Lengths are thousandths of a millimetre unless named otherwise; the
// DEVMODE's width and length are tenths. Option names and attribute data
// handed out stay valid while the feature lives (an attribute answer until
// the same question is asked again).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/feature/paper/paperfeatureutil.h"
#include "framework/feature/paper/papersizecommon.h"
#include "framework/paper/formrecord.h"
#include "platform/wstring.h"

namespace Qvpf {

class CForm;

class CSpoolerFormList;

// The selection mask of CFeature_PaperSize::GetOptionList (0 stands for 31).
enum PaperListFlags : DWORD {
  kPaperListFixed = 1,        // Fixed papers, filtered by "@CM_PaperSize" unless 32
  kPaperListCustom = 2,       // "SpecifySize"
  kPaperListCommon = 4,       // Common forms within the limits, when shown
  kPaperListLocal = 8,        // Local forms within the limits
  kPaperListOther = 16,       // other spooler forms, under devmode emulation
  kPaperListUnfiltered = 32,  // no "@CM_PaperSize" filter of the Fixed papers
  // The user forms as the listing before this one fetched them: for a
  // caller that builds one list of its own from two listings (the forms are
  // fetched again when none were fetched yet).
  kPaperListKeepUserForms = 64,
  kPaperListDefault = 31,
};

// The paper id of a per-user form in a DEVMODE (DMPAPER_USER).
inline constexpr int32_t kUserPaperId = 256;
// dmFields bits of the paper fields.
inline constexpr DWORD kDmPaperSizeBit = 0x00000002;
inline constexpr DWORD kDmPaperLengthBit = 0x00000004;
inline constexpr DWORD kDmPaperWidthBit = 0x00000008;
inline constexpr DWORD kDmFormNameBit = 0x00010000;

class CFeature_PaperSize : public CFeature_PaperSize_Common {
 public:
  CFeature_PaperSize(CDeviceModelContainer* models, const char* name, IDeviceModelMgr* manager,
                     const NodeHandle& node, BYTE needOptionUpdate = 1);
  ~CFeature_PaperSize() override;

  // The options selected by `flags` (PaperListFlags), in this order: Fixed
  // papers, Common forms, Local forms, "SpecifySize", other spooler forms.
  // Always S_OK.
  HRESULT GetOptionList(const char*** options, DWORD* count, DWORD flags) override;
  // The record-based attributes ("DisplayName", "DisplayNameBase",
  // "PaperDimension", "ImageableArea", "FormID", "FormType", "FormName");
  // any other attribute is the description feature's.
  HRESULT GetOptionAttribute(const char* option, const char* attribute, DWORD* type, const BYTE** data,
                             DWORD* size) override;
  HRESULT GetOptionImpl(const char** option) override;
  HRESULT GetOptionFromDevmodeImpl(const DEVMODEW* devmode, DWORD devmodeSize, const char** option) override;
  // Only the option of the first pair is used.
  HRESULT SetOptionsInDevmodeImpl(DEVMODEW* devmode, DWORD devmodeSize, BOOL resolveConflicts,
                                  const PRINT_FEATURE_OPTION* pairs, DWORD count, DWORD* written,
                                  DWORD* result) override;
  HRESULT SetOptionImpl(const char* option, DWORD* result) override;

  // The operations left to the core-specific classes and their defaults.
  virtual HRESULT SetCustomSizeInDevmode(DEVMODEW* devmode, DWORD devmodeSize, int32_t width, int32_t length,
                                         DWORD* result) = 0;
  virtual HRESULT GetOptionPaperDimension(const std::string& option, int32_t& width, int32_t& length) = 0;
  virtual bool GetOptionFormName(const std::string& option, WString& name) = 0;
  // The option's "*dmPaperSize:" as a decimal number; 0 when absent.
  virtual int32_t GetOptionDmPaperSize(const std::string& option);
  // The 0-based index of the option's spooler form, `forms.Count()` when
  // there is none.
  virtual DWORD FindSpoolerForm(const std::string& option, const CSpoolerFormList& forms);
  // The record named by the "SelectedFormName" of the devmode (null: the
  // current settings), local when the current "SelectedFormType" is
  // "Local"; null when the name is empty or names no record.
  virtual const FormRecord* FindSelectedFormRecord(const DEVMODEW* devmode, DWORD devmodeSize);
  virtual void GetSelectedFormName(WString& name, const DEVMODEW* devmode, DWORD devmodeSize);
  virtual bool IsSelectedFormLocal();
  virtual HRESULT GetCoreOptionFromDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const char** option);
  // Exchanges the second and the fourth value.
  virtual void SwapTopBottom(int32_t (&rect)[4]);
  // "DisplayOversizedPaper" reads "Off".
  virtual bool IsOversizedPaperHidden();
  virtual int32_t LengthToPoints(int32_t value, int32_t divisor, bool round);
  virtual int32_t PointsToLength(int32_t points, int32_t factor, bool round);
  // Fields of the public-devmode model for a devmode (null: the bound one).
  virtual int32_t GetDevmodePaperSize(const DEVMODEW* devmode, DWORD devmodeSize);
  virtual HRESULT GetDevmodePaperLength(const DEVMODEW* devmode, DWORD devmodeSize, int32_t& tenths);
  virtual HRESULT GetDevmodePaperWidth(const DEVMODEW* devmode, DWORD devmodeSize, int32_t& tenths);
  // dmFormName of the bound DEVMODE as wide text of at most 256
  // characters; empty when the field is empty or cannot be converted.
  virtual HRESULT GetDevmodeFormName(WString& name);
  virtual bool LoadCustomSize();
  virtual bool LoadCustomDimension();
  virtual bool ComputeCustomImageableArea() = 0;
  // The imageable-area rules: each changes the record it is given and
  // answers whether it could.
  virtual bool ApplyUserFormMargins(FormRecord& record);
  virtual bool LoadFixedImageableArea(FormRecord& record);
  virtual bool ApplyNoMargins(FormRecord& record);
  virtual bool ApplySpecifiedMargins(FormRecord& record);
  // "PaperLength" and "PaperWidth" of the bound DEVMODE, in thousandths.
  virtual bool GetPublicPaperDimension(int32_t& width, int32_t& length);
  // The current "CustomPageWidth" and "CustomPageLength", in thousandths.
  virtual bool GetCustomPageOptions(int32_t& width, int32_t& length);
  // dmPaperSize 256 with the size in tenths, the paper-size, length and
  // width bits set and the form-name bit cleared. E_FAIL, nothing written,
  // when a size does not fit the DEVMODE's 16-bit fields.
  virtual HRESULT SetUserSizeInDevmode(DEVMODEW* devmode, DWORD devmodeSize, int32_t width, int32_t length,
                                       DWORD* result);
  virtual int32_t GetUserPaperId();
  virtual int32_t GetCustomPaperId() = 0;

  // Read access for callers and tests.
  const std::vector<FormRecord>& FixedPapers() const { return m_fixedPapers; }
  const std::vector<FormRecord>& UserForms() const { return m_userForms; }
  bool DevmodeWritten() const { return m_devmodeWritten; }
  int32_t CustomWidth() const { return m_customWidth; }
  int32_t CustomLength() const { return m_customLength; }
  // left, bottom, right, top.
  const int32_t (&CustomImageableArea() const)[4] { return m_customArea; }

  // The imageable area of a record as "ImageableArea" answers it: a copy of
  // the record with the rules applied (the record itself keeps its base
  // area, so that an answer never depends on an earlier question).
  FormRecord ComputeImageableArea(const FormRecord& record);

 protected:
  void EnsureFixedPaperList();
  void BuildFixedPaperList();
  FormRecord MakeFixedRecord(int32_t id, const FORM_INFO_1W& form, const std::string& option);
  FormRecord MakeCustomRecord();
  void RefreshUserFormList(bool force);
  void AddOtherSpoolerForms(CForm& registry);
  void AddFixedPaperOptions(DWORD flags);
  struct FormListing;
  HRESULT AddFormOptions(const std::vector<FormRecord>& list, int32_t formType, bool withinLimits, bool otherForms,
                         FormListing& listing);
  const FormRecord* FindRecordByOption(const std::string& option);
  const FormRecord* FindRecordByFormName(const WString& name, bool local);
  const FormRecord* FindRecordForDevmode(const DEVMODEW* devmode, DWORD devmodeSize);
  bool RecordMatchesDevmode(const DEVMODEW* devmode, DWORD devmodeSize, const FormRecord& record);
  // Into the devmode when a devmode other than the bound one is given,
  // else into the current settings.
  HRESULT StoreSelectedForm(DEVMODEW* devmode, DWORD devmodeSize, const WString& formName, int32_t formType);
  HRESULT UpdateDmFields(DEVMODEW* devmode, DWORD devmodeSize, DWORD bits, bool set);

  // A public-devmode field as text (null devmode: the bound one).
  HRESULT ReadPublicField(const DEVMODEW* devmode, DWORD devmodeSize, const char* field, std::string& text);
  HRESULT WritePublicField(DEVMODEW* devmode, DWORD devmodeSize, const char* field, const std::string& text);
  // A GPD-like option attribute of "PaperSize" through the manager, as
  // text; false when absent.
  bool ReadOptionText(const std::string& option, const char* attribute, std::string& text);

  const char* Intern(const std::string& name) { return m_names.Intern(name); }

  bool m_devmodeWritten = false;
  int32_t m_customWidth = 0;
  int32_t m_customLength = 0;
  int32_t m_customArea[4] = {};  // left, bottom, right, top
  std::vector<FormRecord> m_userForms;
  // Whether m_userForms holds the registry's forms: a registry without any
  // is read once, as one with forms is, not again at every look-up.
  bool m_userFormsRead = false;
  std::vector<FormRecord> m_fixedPapers;
  COptionNamePool m_names;
  CAttributeAnswers m_answers;
  CKeptCustomSizeLimits m_limits;
};

}  // namespace Qvpf
