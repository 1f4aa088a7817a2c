/*
 * Answers printer capability queries with lists or single numbers taken from the device model.
 * Compute is the entry point: for a list it calls PrepareList, which fills a member list once,
 * then reports the count and, when given a buffer, copies the records into it. A count query and
 * the data query after it share that member list, so they see the same records in the same order
 * until ClearLists empties it. The list writers are not told how long the buffer is, so it must
 * have room for the whole list. Extents and the plain settings put their answer in the result
 * alone.
 */
#include "ui/devcaps/devcapclasses.h"

#include <cstring>
#include <memory>

#include "framework/constraint/csthandler.h"
#include "framework/constraint/cstrecords.h"
#include "framework/description/kwlsingleton.h"
#include "framework/devmode/devmodeemulation.h"
#include "framework/manager/idevicemodelmgr.h"
#include "framework/util/driverinfo.h"
#include "framework/util/strutil.h"

namespace Qvpf {
namespace {

constexpr DWORD kPaperListingMode = 23;
constexpr DWORD kExtentListingMode = 1;
constexpr DWORD kPlainListingMode = 0;
// Has the value of DMPAPER_USER in the Windows headers, so applications read the record as the
// user-defined size.
constexpr WORD kUserSizeCode = 256;
// Has the value of DMBIN_FORMSOURCE in the Windows headers.
constexpr WORD kFormSourceBin = 15;
constexpr int32_t kActionHide = 9;

// Success with an empty list counts as failure, so front() is not called on an empty vector. On
// failure the caller's value stays as it was.
bool FirstAttributeValue(IDeviceModelMgr* manager, const std::string& feature, const std::string& option,
                         const std::string& keyword, std::string& value) {
  std::vector<std::string> values;
  if (manager->GetOptionAttributeList(feature, option, keyword, values) != S_OK || values.empty()) return false;
  value = values.front();
  return true;
}

// Signs, spaces and empty text are refused. A bad character found late leaves a partial number
// behind: "12a" returns false with value 12, so callers must test the return before using it.
bool DecimalDigits(const std::string& text, DWORD& value) {
  // Nine digits reach at most 999999999, which fits a DWORD, so the loop needs no overflow check.
  if (text.empty() || text.size() > 9) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<DWORD>(c - '0');
  }
  return true;
}

// A numeric option attribute: a 32-bit number, or decimal digits as text.
bool OptionNumber(IDeviceModelMgr* manager, const char* feature, const std::string& option, const char* attribute,
                  DWORD& value) {
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  if (manager->GetOptionAttribute(feature, option.c_str(), attribute, &type, &data, &size) != S_OK || data == nullptr)
    return false;
  if (type == kADT_INT || type == kADT_DWORD || type == kADT_LONG) {
    // A shorter attribute is refused because the copy below reads four bytes whatever the size
    // says.
    if (size < sizeof(DWORD)) return false;
    // The attribute arrives as plain bytes, so it is copied rather than read through a DWORD
    // pointer that might be misaligned.
    std::memcpy(&value, data, sizeof(DWORD));
    return true;
  }
  if (type != kADT_ASCII) return false;
  const char* text = reinterpret_cast<const char*>(data);
  // strnlen stops at the terminator or at size, whichever comes first, so text stored without a
  // terminator is not read past its end.
  return DecimalDigits(std::string(text, strnlen(text, size)), value);
}

// Reads two LONGs, width first, and hands them on unscaled. The callers divide by 100 to get
// tenths of a millimetre.
bool OptionSize(IDeviceModelMgr* manager, const char* feature, const std::string& option, LONG& width,
                LONG& height) {
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  if (manager->GetOptionAttribute(feature, option.c_str(), "PaperDimension", &type, &data, &size) != S_OK ||
      type != kADT_SIZE || data == nullptr || size < 2 * sizeof(LONG))
    return false;
  std::memcpy(&width, data, sizeof(LONG));
  std::memcpy(&height, data + sizeof(LONG), sizeof(LONG));
  return true;
}

// "*DdmMap:" codes: decimal, or hexadecimal after "0x".
bool ParseBinCode(const std::string& text, DWORD& value) {
  // A bare "0x" is too short for this branch and falls through to the decimal parser, which
  // refuses it at the 'x'.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    // Ten characters are the prefix and eight hex digits, exactly 32 bits; one more digit would
    // push the top bits out.
    if (text.size() > 10) return false;
    value = 0;
    for (size_t i = 2; i < text.size(); ++i) {
      const char c = text[i];
      // Each digit moves the earlier ones up four bits: "0x10F" goes 1, 16, 271.
      value <<= 4;
      if (c >= '0' && c <= '9') value |= static_cast<DWORD>(c - '0');
      else if (c >= 'a' && c <= 'f') value |= static_cast<DWORD>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F') value |= static_cast<DWORD>(c - 'A' + 10);
      else return false;
    }
    return true;
  }
  return DecimalDigits(text, value);
}

// The index counts WORDs, not bytes. Copying bytes keeps the write valid when the caller's buffer
// is not aligned.
void WriteWords(PVOID output, size_t index, WORD value) {
  std::memcpy(static_cast<BYTE*>(output) + index * sizeof(WORD), &value, sizeof(value));
}

// The index counts pairs of eight bytes, so pair 2 starts at byte 16. This matches the factor 8 in
// the GetResultSize methods.
void WritePair(PVOID output, size_t index, LONG first, LONG second) {
  BYTE* at = static_cast<BYTE*>(output) + index * 2 * sizeof(LONG);
  std::memcpy(at, &first, sizeof(first));
  std::memcpy(at + sizeof(first), &second, sizeof(second));
}

void WriteOne(PVOID output) {
  if (output == nullptr) return;
  const DWORD one = 1;
  std::memcpy(output, &one, sizeof(one));
}

}  // namespace

// ---------------------------------------------------------------------------
// Papers

bool CDevCap_PaperCaps::Handles(WORD code) { return code == DC_PAPERS || code == DC_PAPERSIZE || code == DC_PAPERNAMES; }

// The name is the key of the cache entry. A code refused here is neither read from the cache nor
// written to it.
bool CDevCap_PaperCaps::GetCacheValueName(WORD code, WString& name) {
  switch (code) {
    case DC_PAPERS: name = WSTR("DC_PAPERS"); return true;
    case DC_PAPERSIZE: name = WSTR("DC_PAPERSIZE"); return true;
    case DC_PAPERNAMES: name = WSTR("DC_PAPERNAMES"); return true;
    default: return false;
  }
}

// Turns a record count into the bytes that FillOutput writes for it, since the cache stores and
// reads a list by this size. Three papers take 6 bytes as codes and 24 as sizes. The two methods
// must change together.
DWORD CDevCap_PaperCaps::GetResultSize(WORD code, DWORD result) {
  switch (code) {
    case DC_PAPERS: return result * 2;
    case DC_PAPERSIZE: return result * 8;
    case DC_PAPERNAMES: return result * static_cast<DWORD>(kPaperNameChars * sizeof(WCHAR));
    default: return 0;
  }
}

bool CDevCap_PaperCaps::GetFormId(const std::string& option, WORD& code) {
  DWORD value = 0;
  // Codes go out as WORDs, so a larger value is refused rather than cut: 65537 would otherwise
  // turn into code 1.
  if (!OptionNumber(m_manager, "PaperSize", option, "FormID", value) || value > 0xFFFF) return false;
  code = static_cast<WORD>(value);
  return true;
}

bool CDevCap_PaperCaps::GetDisplayName(const std::string& option, WString& name) {
  return m_manager->GetOptionDisplayNameString("PaperSize", option, name);
}

bool CDevCap_PaperCaps::GetFormName(const std::string& option, WString& name) {
  std::string text;
  if (!FirstAttributeValue(m_manager, "PaperSize", option, "FormName", text)) return false;
  name = Utf8ToWide(text);
  return true;
}

// Scales to tenths of a millimetre: 210000 by 297000 becomes 2100 by 2970. The division drops the
// remainder, so 215950 gives 2159.
bool CDevCap_PaperCaps::GetPaperDimension(const std::string& option, LONG& width, LONG& height) {
  if (!OptionSize(m_manager, "PaperSize", option, width, height)) return false;
  width /= 100;
  height /= 100;
  return true;
}

bool CDevCap_PaperCaps::GetFormType(const std::string& option, int32_t& type) {
  DWORD value = 0;
  if (!OptionNumber(m_manager, "PaperSize", option, "FormType", value)) return false;
  type = static_cast<int32_t>(value);
  return true;
}

// A paper is added only when all five attributes can be read, so the list holds no half-filled
// record. The new record goes to the back, where the PostScript override picks it up.
bool CDevCap_PaperCaps::AddOption(const std::string& option, std::vector<DevCapsPaper>& list) {
  DevCapsPaper paper;
  if (!GetFormId(option, paper.code) || !GetDisplayName(option, paper.displayName) ||
      !GetFormName(option, paper.formName) || !GetPaperDimension(option, paper.width, paper.height) ||
      !GetFormType(option, paper.formType))
    return false;
  paper.optionName = option;
  list.push_back(std::move(paper));
  return true;
}

void CDevCap_PaperCaps::AddOptions(const std::vector<std::string>& options, std::vector<DevCapsPaper>& list) {
  // The result is ignored on purpose of the loop: an option that cannot be read is left out and
  // the others still get in. The call is virtual, so a derived class can add more than one record
  // per option.
  for (const std::string& option : options) AddOption(option, list);
}

bool CDevCap_PaperCaps::PrepareList() {
  // A filled list is reused, which keeps the count and the later data in step. An empty one is
  // built again on each call, as empty also means not built yet.
  if (!m_papers.empty()) return true;
  std::vector<std::string> options;
  if (m_manager->GetOptionNames("PaperSize", options, kPaperListingMode) != S_OK) return false;
  AddOptions(options, m_papers);
  return true;
}

void CDevCap_PaperCaps::FillOutput(WORD code, PVOID output) {
  // Writes every record with no bound but the list itself. Code, size and name of one paper share
  // the same index, so an application can match the three answers.
  for (size_t i = 0; i < m_papers.size(); ++i) {
    const DevCapsPaper& paper = m_papers[i];
    if (code == DC_PAPERS) {
      WriteWords(output, i, paper.code);
    } else if (code == DC_PAPERSIZE) {
      WritePair(output, i, paper.width, paper.height);
    } else {
      WCHAR slot[kPaperNameChars];
      // CopyNameSlot clears the slot first and copies at most kPaperNameChars - 1 characters, so
      // the name ends in a zero and no stale stack bytes reach the caller.
      CopyNameSlot(GetAnswerName(paper), slot, kPaperNameChars);
      std::memcpy(static_cast<BYTE*>(output) + i * sizeof(slot), slot, sizeof(slot));
    }
  }
}

bool CDevCap_PaperCaps::Compute(WORD code, PVOID output, DWORD, DWORD* result) {
  // The list is prepared for the count query too, because the count is known only after unreadable
  // options have dropped out.
  if (!PrepareList()) return false;
  *result = static_cast<DWORD>(m_papers.size());
  if (output != nullptr) FillOutput(code, output);
  return true;
}

CDevCap_PaperCaps_PS::CDevCap_PaperCaps_PS(IDeviceModelMgr* manager, CDevCapsCache* cache, HANDLE printer)
    : CDevCap_PaperCaps(manager, cache), m_printer(printer) {
  LoadSpoolerForms();
}

// Keeps the forms in the order the spooler returns them, because AddOption looks them up by
// position. If the enumeration fails the list stays empty and no twin records are made.
void CDevCap_PaperCaps_PS::LoadSpoolerForms() {
  m_spoolerForms.clear();
  DWORD needed = 0, count = 0;
  // This first call passes no buffer and is expected to fail; it only reports the bytes needed.
  EnumFormsW(m_printer, 1, nullptr, 0, &needed, &count);
  if (needed == 0) return;
  std::vector<BYTE> buffer(needed);
  if (!EnumFormsW(m_printer, 1, buffer.data(), needed, &needed, &count)) return;
  const auto* forms = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  // The second condition keeps the whole record inside the buffer, whatever count says.
  for (DWORD i = 0; i < count && (i + 1) * sizeof(FORM_INFO_1W) <= buffer.size(); ++i) {
    SpoolerFormEntry entry;
    // pName points to memory filled in by EnumFormsW, so the text is copied into the entry. A form
    // without a name is still added, as skipping it would shift the numbers of all later forms.
    if (forms[i].pName != nullptr) entry.name = forms[i].pName;
    entry.width = forms[i].Size.cx;
    entry.height = forms[i].Size.cy;
    m_spoolerForms.push_back(std::move(entry));
  }
}

// May add two records for one option: the paper itself and a twin that carries the spooler's
// number, size and form name. Once the paper is in, the method returns true whether or not a twin
// follows.
bool CDevCap_PaperCaps_PS::AddOption(const std::string& option, std::vector<DevCapsPaper>& list) {
  if (!CDevCap_PaperCaps::AddOption(option, list)) return false;
  const DevCapsPaper first = list.back();
  if (first.formType != 0) return true;
  DWORD number = 0;
  if (!OptionNumber(m_manager, "PaperSize", option, "*dmPaperSize:", number)) return true;
  // Form numbers start at 1, so with 120 forms 1 to 120 are accepted and 0 or 121 add no twin. A
  // number equal to the paper's own code would only repeat it.
  if (number == first.code || number < 1 || number > m_spoolerForms.size()) return true;
  const SpoolerFormEntry& form = m_spoolerForms[number - 1];
  DevCapsPaper twin = first;
  twin.code = static_cast<WORD>(number);
  // Spooler sizes are in thousandths of a millimetre, so they get the same division by 100 as the
  // paper's own dimensions. The option name and display name stay those of the first record.
  twin.width = form.width / 100;
  twin.height = form.height / 100;
  twin.formName = form.name;
  list.push_back(std::move(twin));
  return true;
}

// Builds the record for the user-defined size. It borrows the dimensions of the default paper and
// uses the display name of "SpecifySize" for both names, because the PostScript answer is taken
// from formName.
bool CDevCap_PaperCaps_PS::MakeUserSizeRecord(std::vector<DevCapsPaper>& list) {
  std::vector<std::string> defaults;
  if (m_manager->GetFeatureAttributeList("PaperSize", "DefaultOption", defaults) != S_OK || defaults.empty())
    return false;
  DevCapsPaper paper;
  if (!GetPaperDimension(defaults.front(), paper.width, paper.height)) return false;
  WString name;
  if (!GetDisplayName("SpecifySize", name)) return false;
  paper.code = kUserSizeCode;
  paper.optionName = "SpecifySize";
  paper.formName = name;
  paper.displayName = name;
  list.push_back(std::move(paper));
  return true;
}

bool CDevCap_PaperCaps_PS::PrepareList() {
  if (!m_papers.empty()) return true;
  std::vector<std::string> options;
  if (m_manager->GetOptionNames("PaperSize", options, kPaperListingMode) != S_OK) return false;
  AddOptions(options, m_papers);
  // The user-defined size comes after the papers and their twins, so it is the last record.
  return MakeUserSizeRecord(m_papers);
}

// ---------------------------------------------------------------------------
// Bins

bool CDevCap_InputBinCaps::GetCacheValueName(WORD code, WString& name) {
  if (code == DC_BINS) name = WSTR("DC_BINS");
  else if (code == DC_BINNAMES) name = WSTR("DC_BINNAMES");
  else return false;
  return true;
}

DWORD CDevCap_InputBinCaps::GetResultSize(WORD code, DWORD result) {
  if (code == DC_BINS) return result * 2;
  if (code == DC_BINNAMES) return result * static_cast<DWORD>(kBinNameChars * sizeof(WCHAR));
  return 0;
}

bool CDevCap_InputBinCaps::BuildBinList(const std::vector<std::string>& options, std::vector<BinRecord>& list) {
  std::string method;
  // The form-source entry goes in first, ahead of the real bins. It is left out when the method is
  // "Application" or cannot be read.
  if (CurrentOption(m_manager, "PaperTraySelectionMethod", method) && method != "Application") {
    BinRecord formSource{kFormSourceBin, {}};
    m_manager->GetOptionDisplayNameString("DefaultSource", "FormSource", formSource.name);
    list.push_back(std::move(formSource));
  }
  // The device's own bins are collected apart from the output list, so emulation rewrites only
  // these and leaves the form-source entry alone.
  std::vector<BinRecord> bins;
  for (const std::string& option : options) {
    std::string text;
    DWORD code = 0;
    BinRecord bin;
    // A bin needs a code that parses and fits a WORD as well as a display name; one that lacks any
    // of them is skipped.
    if (!FirstAttributeValue(m_manager, "InputBin", option, "*DdmMap:", text) || !ParseBinCode(text, code) ||
        code > 0xFFFF || !m_manager->GetOptionDisplayNameString("InputBin", option, bin.name))
      continue;
    bin.code = static_cast<WORD>(code);
    bins.push_back(std::move(bin));
  }
  std::vector<std::pair<DWORD, DWORD>> pairs;
  LoadEmulatedBins(pairs);
  if (pairs.empty())
    list.insert(list.end(), bins.begin(), bins.end());
  else
    ApplyEmulatedBins(bins, pairs, list);
  // Runs last, so hidden codes are compared with the codes as emulation left them.
  RemoveHiddenBins(list);
  return true;
}

// Leaves pairs empty when there is no configuration file, the rules do not load or emulation is
// not "On"; the caller then lists the bins unchanged.
void CDevCap_InputBinCaps::LoadEmulatedBins(std::vector<std::pair<DWORD, DWORD>>& pairs) {
  const WString config = FindDependentFile(m_printer, WSTR(".cfg"));
  if (config.empty()) return;
  DevmodeEmulationRules* rules = LoadDevmodeEmulation(config.c_str());
  if (rules == nullptr) return;
  std::string emulation;
  if (CurrentOption(m_manager, "DevmodeEmulation", emulation) && emulation == "On") {
    DWORD count = 0;
    DevmodeEmulationBinPair* list = nullptr;
    if (GetEmulatedBinList(rules, &count, &list) == 1 && list != nullptr) {
      for (DWORD i = 0; i < count; ++i) pairs.emplace_back(list[i].driverValue, list[i].emulatedValue);
    }
    // The list is released even when the call did not return 1. The values were copied into pairs,
    // so nothing points into it afterwards.
    if (list != nullptr) GlobalFree(list);
  }
  FreeDevmodeEmulation(rules);
}

// Works in two passes: first the bins whose code no pair claims as its emulated value, then one
// renumbered copy per pair that finds its driver bin. With bins 1, 2, 3 and the pair 2 to 3, the
// first pass keeps 1 and 2, and the second adds bin 2's name under code 3.
void CDevCap_InputBinCaps::ApplyEmulatedBins(const std::vector<BinRecord>& bins,
                                             const std::vector<std::pair<DWORD, DWORD>>& pairs,
                                             std::vector<BinRecord>& list) {
  for (const BinRecord& bin : bins) {
    bool emulated = false;
    for (const auto& pair : pairs) emulated = emulated || pair.second == bin.code;
    if (!emulated) list.push_back(bin);
  }
  for (const auto& pair : pairs) {
    for (const BinRecord& bin : bins) {
      if (bin.code != pair.first) continue;
      BinRecord copy = bin;
      copy.code = static_cast<WORD>(pair.second);
      list.push_back(std::move(copy));
      break;
    }
  }
}

// Removes the bins that the constraints hide. If the description, the handler or the constrained
// options cannot be had, the list stays as it is, so a failure here does not cost the caller the
// bin answer.
void CDevCap_InputBinCaps::RemoveHiddenBins(std::vector<BinRecord>& list) {
  CDeviceDescription_PlugIn* description = nullptr;
  try {
    description = CKWLSingleton::GetInstance()->GetDescription(m_printer);
  } catch (const std::exception&) {
    return;
  }
  if (description == nullptr) return;
  std::unique_ptr<ICstHandler> handler(CreateConstraintHandler(description, m_manager));
  if (handler == nullptr) return;
  CCstOptionsInfo constrained;
  if (!handler->CollectConstrainedOptions(nullptr, 0, "InputBin", constrained)) return;
  for (const ConstrainedOption& option : constrained.GetOptions()) {
    // Options constrained in another way than hiding stay in the list.
    if (option.kind != kActionHide) continue;
    std::string text;
    DWORD code = 0;
    if (!FirstAttributeValue(m_manager, "InputBin", option.option, "*DdmMap:", text) ||
        !ParseBinCode(text, code))
      continue;
    // Removes every record with this code, not just the first. A code above 0xFFFF matches none,
    // as records hold WORDs.
    std::erase_if(list, [code](const BinRecord& bin) { return bin.code == code; });
  }
}

bool CDevCap_InputBinCaps::PrepareList() {
  if (!m_bins.empty()) return true;
  std::vector<std::string> options;
  if (m_manager->GetOptionNames("InputBin", options, kPlainListingMode) != S_OK) return false;
  return BuildBinList(options, m_bins);
}

// Codes and names share the index, so name i belongs to code i.
void CDevCap_InputBinCaps::FillOutput(WORD code, PVOID output) {
  for (size_t i = 0; i < m_bins.size(); ++i) {
    if (code == DC_BINS) {
      WriteWords(output, i, m_bins[i].code);
    } else {
      WCHAR slot[kBinNameChars];
      CopyNameSlot(m_bins[i].name, slot, kBinNameChars);
      std::memcpy(static_cast<BYTE*>(output) + i * sizeof(slot), slot, sizeof(slot));
    }
  }
}

bool CDevCap_InputBinCaps::Compute(WORD code, PVOID output, DWORD, DWORD* result) {
  if (!PrepareList()) return false;
  *result = static_cast<DWORD>(m_bins.size());
  if (output != nullptr) FillOutput(code, output);
  return true;
}

// ---------------------------------------------------------------------------
// Resolutions and extents

bool CDevCap_EnumResolutions::GetCacheValueName(WORD code, WString& name) {
  if (code != DC_ENUMRESOLUTIONS) return false;
  name = WSTR("DC_ENUMRESOLUTIONS");
  return true;
}

bool CDevCap_EnumResolutions::PrepareList() {
  if (!m_resolutions.empty()) return true;
  std::vector<std::string> options;
  if (m_manager->GetOptionNames("Resolution", options, kPlainListingMode) != S_OK) return false;
  // Each option yields one pair, so the count equals the number of options. A name outside the
  // four below repeats the pair before it, or 0 by 0 at the start.
  std::pair<LONG, LONG> previous{0, 0};
  for (const std::string& option : options) {
    if (option == "DPI600") previous = {600, 600};
    else if (option == "DPI1200") previous = {1200, 1200};
    else if (option == "DPI300") previous = {300, 300};
    else if (option == "DPI200") previous = {200, 200};
    m_resolutions.push_back(previous);
  }
  return true;
}

bool CDevCap_EnumResolutions::Compute(WORD, PVOID output, DWORD, DWORD* result) {
  if (!PrepareList()) return false;
  *result = static_cast<DWORD>(m_resolutions.size());
  if (output != nullptr)
    for (size_t i = 0; i < m_resolutions.size(); ++i) WritePair(output, i, m_resolutions[i].first, m_resolutions[i].second);
  return true;
}

bool CDevCap_xxxExtentCaps::GetCacheValueName(WORD code, WString& name) {
  if (code == DC_MINEXTENT) name = WSTR("DC_MINEXTENT");
  else if (code == DC_MAXEXTENT) name = WSTR("DC_MAXEXTENT");
  else return false;
  return true;
}

bool CDevCap_xxxExtentCaps::PrepareList() {
  if (!m_extents.empty()) return true;
  std::vector<std::string> options;
  if (m_manager->GetOptionNames("PaperSize", options, kExtentListingMode) != S_OK) return false;
  for (const std::string& option : options) {
    LONG width = 0, height = 0;
    // An option without a readable size is skipped, so it cannot pull the minimum down to zero.
    if (OptionSize(m_manager, "PaperSize", option, width, height)) m_extents.emplace_back(width / 100, height / 100);
  }
  return true;
}

// Width and length are maximised separately and may come from different papers. Sizes 2000 by 3000
// and 2500 by 2500 give width 2500 and length 3000, packed as 3000 * 65536 + 2500 = 196610500. An
// empty list gives 0.
DWORD CDevCap_xxxExtentCaps::GetMaxExtent() const {
  LONG width = 0, length = 0;
  for (const auto& [w, l] : m_extents) {
    if (w > width) width = w;
    if (l > length) length = l;
  }
  return (static_cast<DWORD>(length) & 0xFFFF) * 65536u + (static_cast<DWORD>(width) & 0xFFFF);
}

DWORD CDevCap_xxxExtentCaps::GetMinExtent() const {
  // Starts at the largest value a 16-bit half can hold, so any smaller size replaces it. An empty
  // list therefore gives 0xFFFFFFFF.
  LONG width = 65535, length = 65535;
  for (const auto& [w, l] : m_extents) {
    if (w < width) width = w;
    if (l < length) length = l;
  }
  return (static_cast<DWORD>(length) & 0xFFFF) * 65536u + (static_cast<DWORD>(width) & 0xFFFF);
}

// The buffer is left alone: both extents travel in the result, length in the high word and width
// in the low word.
bool CDevCap_xxxExtentCaps::Compute(WORD code, PVOID, DWORD, DWORD* result) {
  if (!PrepareList()) return false;
  *result = code == DC_MAXEXTENT ? GetMaxExtent() : GetMinExtent();
  return true;
}

// ---------------------------------------------------------------------------
// Single values

bool CDevCap_Duplex::Compute(WORD, PVOID, DWORD, DWORD* result) {
  std::string option;
  // An unreadable option makes the query unanswered instead of reporting no duplex.
  if (!CurrentOption(m_manager, "DuplexOption", option)) return false;
  *result = option == "True" ? 1 : 0;
  return true;
}

bool CDevCap_Staple::Compute(WORD, PVOID, DWORD, DWORD* result) {
  std::string option;
  // Any finisher other than "None" counts as stapling. Without a readable option the caller's
  // result keeps its value and the query still counts as answered.
  if (CurrentOption(m_manager, "Finisher", option)) *result = option == "None" ? 0 : 1;
  return true;
}

bool CDevCap_ColorDevice::Compute(WORD, PVOID, DWORD, DWORD* result) {
  std::string option;
  // Every imager type but "Mono" reports colour; an unreadable one leaves the result as the caller
  // set it.
  if (CurrentOption(m_manager, "pfsst_ImagerType", option)) *result = option == "Mono" ? 0 : 1;
  return true;
}

bool CDevCap_CollateCaps::Compute(WORD, PVOID, DWORD, DWORD* result) {
  *result = 1;
  return true;
}

bool CDevCap_CollateCaps_PS::GetCapability(WORD code, int pass, PVOID output, DWORD coreAnswer, DWORD* result) {
  // Declining pass 0 leaves the query for pass 1, where the base class goes on to Compute.
  if (pass == 0) return false;
  return CDevCaps::GetCapability(code, pass, output, coreAnswer, result);
}

bool CDevCap_CollateCaps_PS::Compute(WORD, PVOID, DWORD, DWORD* result) {
  // CurrentOption leaves its string alone on failure, so these are the answers for unreadable
  // options. With none readable, hardDisk stays "True" and the result is 1.
  std::string spooling = "False", hardDisk = "True", ramDisk = "False";
  CurrentOption(m_manager, "%MetafileSpooling", spooling);
  CurrentOption(m_manager, "HardDisk", hardDisk);
  CurrentOption(m_manager, "RamDisk", ramDisk);
  *result = spooling == "False" && hardDisk == "False" && ramDisk == "False" ? 0 : 1;
  return true;
}

bool CDevCap_OrientationCaps::Compute(WORD, PVOID, DWORD, DWORD* result) {
  *result = 90;
  return true;
}

bool CDevCap_TrueType::Compute(WORD, PVOID, DWORD, DWORD* result) {
  *result = 7;
  return true;
}

bool CDevCap_NupCaps::Compute(WORD, PVOID output, DWORD, DWORD* result) {
  *result = 1;
  // The list has a single entry, the DWORD 1, meaning one page per sheet. A count query passes no
  // buffer and gets just the count.
  WriteOne(output);
  return true;
}

}  // namespace Qvpf
