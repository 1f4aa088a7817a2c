// The special-page tests' data manager, answering from maps, and the
// elements they build lists of.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/constraint/cstrecords.h"
#include "framework/datamgr/datamgr.h"
#include "ui/spmodel/spelement.h"

namespace sptest {

// Answers the model code from public maps that a test fills or changes directly. Written and
// resolved options go into the same map the option getters read, so later reads see them, and each
// kind of write also keeps its own log.
class SpecialPagesDataMgr : public Qvpf::CDataMgr {
 public:
  SpecialPagesDataMgr() {
    // Pairs each option name with the text given as its "*Value:". A code has meaning only within
    // its feature: "3" is "Tabloid" for SPPaperSize but "Legal" for SPPaperSize2nd. The order
    // matters too, since GetOptionNames lists the options in it.
    codes = {{"CoverOptions", {{"None", "0"}, {"FrontOnly", "1"}, {"BackOnly", "2"}, {"Both", "3"}}},
             {"SPPaperSize", {{"A4", "9"}, {"Letter", "1"}, {"SpecifySize", "256"}, {"Tabloid", "3"}}},
             {"SPPaperSize2nd", {{"A4", "9"}, {"Legal", "3"}}},
             {"SPPaperColor", {{"White", "1"}, {"Blue", "2"}}},
             {"SPPaperType", {{"Plain", "1"}, {"Tab3", "7"}}},
             {"CoverPrintingOptions", {{"Blank", "0"}, {"Printed", "1"}}},
             {"InsertOptions", {{"Before", "0"}, {"After", "1"}}},
             {"ExceptionDuplex", {{"None", "0"}, {"DuplexLongEdge", "1"}}},
             {"SPTray8Inserter", {{"Off", "0"}, {"On", "1"}}},
             {"Units", {{"Millimeter", "0"}, {"Inches", "1"}, {"Point", "2"}}}};
    strings = {{54435, u"Front"}, {54436, u"Back"}, {54437, u"Cover"}, {54438, u"Sheets: "},
               {54439, u"Insert"}, {54440, u"Exception"}, {54444, u"Custom "}, {54445, u"Custom "}};
    // Only these two features have a value at first; reading another one gives E_FAIL until a test
    // or a setter fills it in.
    options = {{"CoverOptions", "None"}, {"DecimalComma", ","}};
  }

  std::map<std::string, std::vector<std::pair<std::string, std::string>>> codes;
  std::map<UINT, std::u16string> strings;
  std::map<std::string, std::string> options;
  std::map<std::string, int32_t> kinds;
  std::map<std::string, std::vector<Qvpf::ConstrainedOption>> constrained;
  std::map<std::string, std::vector<std::string>> macros;
  // The raw bytes that GetValue hands out for "SpecialPagesSummary".
  std::vector<BYTE> summary;
  // Every SetOptionString call in order, repeats included, so a test can check the sequence of
  // writes as well as the final values.
  std::vector<std::pair<std::string, std::string>> sets;

  HRESULT GetOptionNames(const std::string& feature, std::vector<std::string>& names, DWORD) override {
    const auto it = codes.find(feature);
    if (it == codes.end()) return E_FAIL;
    // Names are appended, so whatever the caller already has in the vector stays in front of them.
    for (const auto& [option, value] : it->second) names.push_back(option);
    return S_OK;
  }
  HRESULT GetOptionAttributeList(const std::string& feature, const std::string& option, const std::string& keyword,
                                 std::vector<std::string>& values) override {
    // "*Value:" is the only keyword answered; with another keyword, or an option not in the table,
    // the loop finds nothing and the call fails.
    for (const auto& [name, value] : codes[feature])
      if (name == option && keyword == "*Value:") {
        values.push_back(value);
        return S_OK;
      }
    return E_FAIL;
  }
  HRESULT GetOptionString(const std::string& feature, std::string& option) override {
    const auto it = options.find(feature);
    if (it == options.end()) return E_FAIL;
    option = it->second;
    return S_OK;
  }
  HRESULT SetOptionString(const std::string& feature, const std::string& option) override {
    sets.emplace_back(feature, option);
    options[feature] = option;
    return S_OK;
  }
  HRESULT GetOptionInt(const std::string& feature, int32_t& value) override {
    const auto it = options.find(feature);
    // A feature without a value gives 0 together with E_FAIL. A value that is present must begin
    // with a number, because std::stoi throws on text such as "None".
    value = it == options.end() ? 0 : std::stoi(it->second);
    return it == options.end() ? E_FAIL : S_OK;
  }
  HRESULT GetOptionWide(const std::string& feature, std::u16string& text) override {
    const auto it = options.find(feature);
    if (it == options.end()) return E_FAIL;
    // Each byte becomes one UTF-16 unit, which is right for ASCII text only.
    text.assign(it->second.begin(), it->second.end());
    return S_OK;
  }
  bool LoadDescriptionString(UINT id, std::u16string& text) override {
    const auto it = strings.find(id);
    if (it == strings.end()) return false;
    text = it->second;
    return true;
  }
  bool GetOptionDisplayNameString(const std::string& feature, const std::string& option,
                                  std::u16string& name) override {
    // Builds a name that shows both arguments, such as "A4@SPPaperSize", so a test can tell which
    // feature the caller asked about.
    const std::string text = option + "@" + feature;
    name.assign(text.begin(), text.end());
    return true;
  }
  bool GetFeatureDisplayNameString(const std::string& feature, std::u16string& name) override {
    const std::string text = feature == "Parentheses_Left" ? "(" : feature == "Parentheses_Right" ? ")" : feature;
    name.assign(text.begin(), text.end());
    return true;
  }
  // A feature that no test has given a kind comes back as 0.
  int32_t GetFeatureConstraintKind(const std::string& feature) override { return kinds[feature]; }
  HRESULT GetValue(const std::string& feature, BYTE* buffer, DWORD* size) override {
    if (feature != "SpecialPagesSummary") return E_FAIL;
    // A null buffer is tested first, so the incoming size is not read in that case. Otherwise,
    // with 10 bytes in the summary and room for 4, the call fails but reports 10, and the caller
    // can try again with enough space.
    if (buffer == nullptr || *size < summary.size()) {
      *size = static_cast<DWORD>(summary.size());
      return E_FAIL;
    }
    std::copy(summary.begin(), summary.end(), buffer);
    *size = static_cast<DWORD>(summary.size());
    return S_OK;
  }
  bool CollectConstrainedOptions(const void*, int32_t, const std::string& feature,
                                 Qvpf::CCstOptionsInfo& info) override {
    // A feature without constrained options adds nothing, and the call still reports success.
    for (const auto& option : constrained[feature]) info.AddOption(option.option, option.kind, option.messageName);
    return true;
  }
  // "*MaxValue:", "DefaultOption" and the other attributes the placement
  // reads, by feature and keyword.
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> attributes;
  // Kept apart from the log of plain sets, so a test can tell which of the two ways changed an
  // option.
  std::vector<std::pair<std::string, std::string>> resolved;
  HRESULT GetFeatureAttributeList(const std::string& feature, const std::string& keyword,
                                  std::vector<std::string>& values) override {
    const auto it = attributes.find({feature, keyword});
    if (it == attributes.end()) return E_FAIL;
    values = it->second;
    return S_OK;
  }
  // Accepts every change without asking the constraint handler, so no conflict can turn one down
  // here.
  bool ResolveOptionChange(const std::string& feature, const std::string& option, Qvpf::ICstHandler*) override {
    resolved.emplace_back(feature, option);
    options[feature] = option;
    return true;
  }
  bool EvaluateMacroTarget(const std::string& macro, const std::string&, std::vector<std::string>& out) override {
    const auto it = macros.find(macro);
    if (it == macros.end()) return false;
    out = it->second;
    return true;
  }
};

// The sizes are 0 in millimetres, and only the kind, the cover options and the paper vary between
// tests.
inline std::unique_ptr<Qvpf::CSP_CoverElement> Cover(int32_t kind, const std::string& options = "FrontOnly",
                                        const std::string& paper = "A4") {
  return std::make_unique<Qvpf::CSP_CoverElement>(options, paper, "White", "Plain", "Printed", "Off", "Millimeter", 0, 0,
                                            kind, 0);
}
inline std::unique_ptr<Qvpf::CSP_InsertElement> Insert(int32_t page, int32_t quantity = 1) {
  // Page 0 stands for the place before the first page, so Insert(0) is built as "Before" and
  // Insert(4) as "After" page 4.
  return std::make_unique<Qvpf::CSP_InsertElement>(page == 0 ? "Before" : "After", "Letter", "Blue", "Plain", "Off",
                                             "Millimeter", quantity, page, 0, 0, 0);
}
inline std::unique_ptr<Qvpf::CSP_ExceptionElement> Exception(int32_t first, int32_t last) {
  auto e = std::make_unique<Qvpf::CSP_ExceptionElement>("A4", "White", "Plain", "Millimeter", 0, 0, 0);
  // The constructor takes neither the duplex option nor the pages, so they are set afterwards; a
  // single page has the same first and last page.
  e->SetExceptionDuplex("None");
  e->SetFirstPage(first);
  e->SetLastPage(last);
  return e;
}


}  // namespace sptest
