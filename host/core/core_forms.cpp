#include "host/core/core_forms.h"

#include <cstring>

#include "platform/prcomoem.h"
#include "platform/wingdi.h"
#include "platform/winspool.h"

namespace prnhost::core {

namespace {

std::u16string FormsLower(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

std::vector<std::u16string> FormsDatabaseNames(HANDLE printer) {
  DWORD needed = 0, count = 0;
  std::vector<std::u16string> names;
  if (EnumFormsW(printer, 1, nullptr, 0, &needed, &count) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return names;
  std::vector<BYTE> buffer(needed);
  if (!EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count)) return names;
  const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (forms[i].pName != nullptr) names.push_back(FormsLower(forms[i].pName));
  return names;
}

}  // namespace

std::vector<std::u16string> AddPrinterForms(HANDLE printer, const CoreModel& model, DWORD& error) {
  error = ERROR_SUCCESS;
  std::vector<std::u16string> added;
  const CoreFeature* paper = nullptr;
  for (const CoreFeature& feature : model.features)
    if (feature.publicField == PublicField::PaperSize) paper = &feature;
  if (paper == nullptr) return added;
  std::vector<std::u16string> known = FormsDatabaseNames(printer);
  for (const CoreOption& option : paper->options) {
    if (option.devmodeCode == DMPAPER_CUSTOMSIZE || option.devmodeCode == DMPAPER_USER) continue;
    const auto dimension = option.attributes.find("PaperDimension");
    if (dimension == option.attributes.end() || dimension->second.data.size() != sizeof(SIZE)) continue;
    SIZE size;
    std::memcpy(&size, dimension->second.data.data(), sizeof(size));
    // The database keeps names of up to CCHFORMNAME - 1 characters.
    const std::u16string name = option.displayText.substr(0, CCHFORMNAME - 1);
    if (name.empty() || size.cx <= 0 || size.cy <= 0) continue;
    const std::u16string key = FormsLower(name);
    bool present = false;
    for (const std::u16string& k : known) present = present || k == key;
    if (present) continue;
    std::u16string formName = name;
    FORM_INFO_1W form = {};
    form.Flags = FORM_PRINTER;
    form.pName = formName.data();
    form.Size = SIZEL{size.cx, size.cy};
    form.ImageableArea = RECTL{0, 0, size.cx, size.cy};
    if (!AddFormW(printer, 1, reinterpret_cast<LPBYTE>(&form))) {
      error = GetLastError();
      continue;
    }
    known.push_back(key);
    added.push_back(name);
  }
  return added;
}

}  // namespace prnhost::core
