// A form registry held in memory: the records of both kinds in order, the
// access level and the limits the test gives, and a store that can be told
// to refuse.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "framework/paper/form.h"

namespace customformtest {

// Answers the CForm interface from one vector in which common and local forms sit together in the
// order they were added. Lookups, counts and the name check read that vector directly, so a test
// may fill it itself or go through AddForm, which assigns the option name. Updating finds a record
// by name and type, while deleting goes by option name. The refuse flag blocks adding, updating
// and deleting; the reading calls go on answering.
class FakeForms : public Qvpf::CForm {
 public:
  bool AddForm(const Qvpf::FormRecord& record) override {
    if (refuse) return false;
    Qvpf::FormRecord stored = record;
    // The counter is raised before use and shared by both kinds: with the initial 100, a common
    // form added first becomes "QVC_101" and a local one after it "QVL_102". The caller's record
    // keeps its own option name, so the new one has to be looked up.
    stored.optionName = (record.formType == Qvpf::kFormTypeCommon ? "QVC_" : "QVL_") + std::to_string(++next);
    forms.push_back(stored);
    return true;
  }
  bool UpdateForm(const Qvpf::FormRecord& record) override {
    if (refuse) return false;
    for (auto& form : forms)
      if (form.formName == record.formName && form.formType == record.formType) {
        // Kept across the assignment of the whole record, so an update cannot change the name that
        // DeleteForm and FindFormByOptionName search by.
        const std::string option = form.optionName;
        form = record;
        form.optionName = option;
        ++updates;
        return true;
      }
    return false;
  }
  bool DeleteForm(const Qvpf::FormRecord& record) override {
    if (refuse) return false;
    const auto before = forms.size();
    std::erase_if(forms, [&](const Qvpf::FormRecord& form) { return form.optionName == record.optionName; });
    // An unchanged size means that no record had the option name, which is reported as failure.
    return forms.size() != before;
  }
  bool FindFormByFormName(const std::u16string& name, int32_t formType, Qvpf::FormRecord& record) override {
    for (const auto& form : forms)
      if (form.formName == name && form.formType == formType) return (record = form), true;
    return false;
  }
  bool FindFormByOptionName(const std::string& name, Qvpf::FormRecord& record) override {
    for (const auto& form : forms)
      if (form.optionName == name) return (record = form), true;
    return false;
  }
  bool CollectForms(std::vector<Qvpf::FormRecord>& out, DWORD, bool) override {
    ++collections;
    // Appends to what the caller already has, both kinds alike; the other two arguments are
    // ignored.
    out.insert(out.end(), forms.begin(), forms.end());
    return true;
  }
  bool FormNameExists(const std::u16string& name, int32_t formType, DWORD& flags) override {
    for (const auto& form : forms) {
      if (form.formType != formType) continue;
      // Common names clash regardless of ASCII case, so "a4" meets "A4"; local names must be
      // identical.
      const bool same = formType == Qvpf::kFormTypeCommon ? Lower(form.formName) == Lower(name) : form.formName == name;
      if (same) return (flags = form.flags), true;
    }
    return false;
  }
  bool CanChangeForm(const Qvpf::FormRecord& record, int32_t) override { return (record.flags & FORM_BUILTIN) == 0; }
  int32_t CanWriteFormsDatabase() override { return access; }
  int32_t CountLocalForms() override { return Count(Qvpf::kFormTypeLocal); }
  int32_t CountCommonForms() override { return Count(Qvpf::kFormTypeCommon); }
  int32_t GetMaxLocalForms(Qvpf::IDeviceModelMgr*) override { return maxLocal; }
  int32_t GetMaxCommonForms(Qvpf::IDeviceModelMgr*) override { return maxCommon; }

  // Builds a record without adding it; the option name is taken as given, not numbered.
  static Qvpf::FormRecord Form(const std::u16string& name, int32_t type, const std::string& option,
                               int32_t width = 100000, int32_t height = 150000) {
    Qvpf::FormRecord form;
    form.formName = name;
    form.formType = type;
    form.optionName = option;
    form.width = width;
    form.height = height;
    form.SetWholeSheetImageable();
    form.displayName = name + u" (" + std::u16string(u"100 x 150 mm") + u")";
    return form;
  }

  std::vector<Qvpf::FormRecord> forms;
  bool refuse = false;
  int32_t access = 3;
  int32_t maxLocal = 10;
  int32_t maxCommon = 10;
  int updates = 0;
  int collections = 0;
  int next = 100;

 private:
  int32_t Count(int32_t type) {
    return static_cast<int32_t>(std::count_if(forms.begin(), forms.end(),
                                              [&](const Qvpf::FormRecord& form) { return form.formType == type; }));
  }
  static std::u16string Lower(std::u16string text) {
    for (auto& c : text)
      if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    return text;
  }
};

}  // namespace customformtest
