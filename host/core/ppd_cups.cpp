// The one source file that calls the host's PPD library. The library marks
// its PPD interface deprecated; this file alone is built without that
// warning (host/core/core.cmake).
#include <cups/ppd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "host/core/ppd_reader.h"

namespace prnhost::core {

namespace {

struct PpdCloser {
  void operator()(ppd_file_t* ppd) const { ppdClose(ppd); }
};
using PpdPtr = std::unique_ptr<ppd_file_t, PpdCloser>;

PpdPtr OpenPpd(const std::string& path, ppd_conform_t conformance, std::string& error) {
  ppdSetConformance(conformance);
  ppd_file_t* ppd = ppdOpenFile(path.c_str());
  ppdSetConformance(PPD_CONFORM_RELAXED);
  if (ppd == nullptr) {
    int line = 0;
    ppd_status_t status = ppdLastError(&line);
    std::ostringstream os;
    os << path << ": " << (status == PPD_OK ? "cannot be opened" : ppdErrorString(status));
    if (status != PPD_OK && status != PPD_FILE_OPEN_ERROR && line > 0) os << " (line " << line << ")";
    error = os.str();
  }
  return PpdPtr(ppd);
}

// The value of an attribute without the quotes of a quoted value.
std::string Unquote(const char* value) {
  if (value == nullptr) return {};
  std::string v(value);
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

// What the file's text tells of its UI keywords: the open group of each (the
// PPD library files options outside any group under a made-up group of its
// own) and the place of its first line (the library orders options by group).
struct UiLayout {
  std::map<std::string, std::string> groups;
  std::map<std::string, size_t> order;
};

UiLayout ReadUiLayout(const std::string& path) {
  UiLayout layout;
  auto& groups = layout.groups;
  std::ifstream in(path, std::ios::binary);
  std::string line, current;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    auto after = [&line](std::string_view key) -> std::string {
      std::string rest = line.substr(key.size());
      size_t b = rest.find_first_not_of(" \t");
      rest = b == std::string::npos ? std::string() : rest.substr(b);
      size_t e = rest.find_first_of("/ \t");
      return e == std::string::npos ? rest : rest.substr(0, e);
    };
    if (line.rfind("*OpenGroup:", 0) == 0) {
      current = after("*OpenGroup:");
    } else if (line.rfind("*CloseGroup:", 0) == 0) {
      current.clear();
    } else if (line.rfind("*OpenUI", 0) == 0 || line.rfind("*JCLOpenUI", 0) == 0) {
      size_t star = line.find('*', 1);
      if (star == std::string::npos) continue;
      size_t end = line.find_first_of("/: \t", star + 1);
      std::string keyword = line.substr(star + 1, end == std::string::npos ? std::string::npos : end - star - 1);
      if (!current.empty()) groups[keyword] = current;
      layout.order.emplace(keyword, layout.order.size());
    }
  }
  return layout;
}

const char* SectionName(ppd_section_t section) {
  switch (section) {
    case PPD_ORDER_EXIT: return "ExitServer";
    case PPD_ORDER_PROLOG: return "Prolog";
    case PPD_ORDER_DOCUMENT: return "DocumentSetup";
    case PPD_ORDER_PAGE: return "PageSetup";
    case PPD_ORDER_JCL: return "JCLSetup";
    default: return "AnySetup";
  }
}

const char* UiTypeName(ppd_ui_t ui) {
  switch (ui) {
    case PPD_UI_BOOLEAN: return "Boolean";
    case PPD_UI_PICKMANY: return "PickMany";
    default: return "PickOne";
  }
}

// Microns from a custom page size parameter given in `unit`.
LONG ParamToMicrons(double value, const std::string& unit) {
  if (unit == "points") return PointsToMicrons(value);
  if (unit == "in") return static_cast<LONG>(value * 25400.0 + 0.5);
  if (unit == "cm") return static_cast<LONG>(value * 10000.0 + 0.5);
  if (unit == "mm") return static_cast<LONG>(value * 1000.0 + 0.5);
  return static_cast<LONG>(value);
}

bool IsBoolAttribute(const std::string& name) {
  return name == "ColorDevice" || name == "PrintPSErrors" || name == "ContoneOnly" ||
         name == "AccurateScreensSupport";
}

bool IsDwordAttribute(const std::string& name) {
  return name == "LanguageLevel" || name == "FreeVM" || name == "Throughput" || name == "SuggestedJobCancel" ||
         name == "SuggestedWaitTimeout" || name == "SuggestedManualFeedTimeout" || name == "VMOption";
}

void AddGlobals(ppd_file_t* ppd, CoreModel& model) {
  for (int i = 0; i < ppd->num_attrs; ++i) {
    const ppd_attr_t* a = ppd->attrs[i];
    if (a->spec[0] != '\0') continue;
    std::string name = a->name;
    if (model.globals.count(name)) continue;  // the first occurrence counts
    std::string value = Unquote(a->value);
    if (IsBoolAttribute(name)) {
      model.globals[name] = AttributeValue::Bool(value == "True");
    } else if (IsDwordAttribute(name)) {
      model.globals[name] = AttributeValue::Dword(static_cast<DWORD>(std::strtoul(value.c_str(), nullptr, 10)));
    } else if (name == "NickName" || name == "ShortNickName") {
      model.globals[name] = AttributeValue::Unicode(Utf8ToUtf16(value));
    } else {
      model.globals[name] = AttributeValue::Ascii(value);
    }
  }
}

void AddCustomSize(ppd_file_t* ppd, CoreModel& model) {
  if (!ppd->variable_sizes) return;
  auto& cs = model.customSize;
  cs.supported = true;
  static const char* const kParams[CUSTOMPARAM_MAX] = {"Width", "Height", "WidthOffset", "HeightOffset",
                                                       "Orientation"};
  for (int p = 0; p < CUSTOMPARAM_MAX; ++p) {
    cs.params[p] = CUSTOMSIZEPARAM{p + 1, 0, 0};
    if (ppd_attr_t* a = ppdFindAttr(ppd, "ParamCustomPageSize", kParams[p]); a != nullptr && a->value != nullptr) {
      std::istringstream is(a->value);
      long order = 0;
      std::string unit;
      double lo = 0, hi = 0;
      if (is >> order >> unit >> lo >> hi) {
        cs.params[p].dwOrder = static_cast<LONG>(order);
        if (p == CUSTOMPARAM_ORIENTATION) {
          cs.params[p].lMinVal = static_cast<LONG>(lo);
          cs.params[p].lMaxVal = static_cast<LONG>(hi);
        } else {
          cs.params[p].lMinVal = ParamToMicrons(lo, unit);
          cs.params[p].lMaxVal = ParamToMicrons(hi, unit);
        }
      }
    } else if (p < 2) {
      cs.params[p].lMinVal = PointsToMicrons(ppd->custom_min[p]);
      cs.params[p].lMaxVal = PointsToMicrons(ppd->custom_max[p]);
    } else if (p == CUSTOMPARAM_ORIENTATION) {
      cs.params[p].lMaxVal = 3;
    }
  }
  // The library keeps the hardware margins as left, bottom, right, top.
  cs.hwMargins = RECT{PointsToMicrons(ppd->custom_margins[0]), PointsToMicrons(ppd->custom_margins[3]),
                      PointsToMicrons(ppd->custom_margins[2]), PointsToMicrons(ppd->custom_margins[1])};
  if (ppd_attr_t* a = ppdFindAttr(ppd, "MaxMediaWidth", nullptr)) cs.maxMediaWidth = PointsToMicrons(std::atof(Unquote(a->value).c_str()));
  if (ppd_attr_t* a = ppdFindAttr(ppd, "MaxMediaHeight", nullptr)) cs.maxMediaHeight = PointsToMicrons(std::atof(Unquote(a->value).c_str()));
}

void AddPaperGeometry(ppd_file_t* ppd, CoreOption& option) {
  ppd_size_t* size = ppdPageSize(ppd, option.keyword.c_str());
  if (size == nullptr || size->width <= 0 || size->length <= 0) return;
  option.attributes["PaperDimension"] = AttributeValue::Size(PointsToMicrons(size->width), PointsToMicrons(size->length));
  // PostScript coordinates, origin at the lower left corner of the sheet:
  // left, top = upper edge of the area, right, bottom = lower edge.
  option.attributes["ImageableArea"] = AttributeValue::Rect(PointsToMicrons(size->left), PointsToMicrons(size->top),
                                                            PointsToMicrons(size->right), PointsToMicrons(size->bottom));
}

void AddFeatures(ppd_file_t* ppd, const UiLayout& layout, CoreModel& model) {
  const auto& groups = layout.groups;
  auto addOption = [&](ppd_option_t* o) {
    CoreFeature f;
    f.keyword = o->keyword;
    f.displayText = Utf8ToUtf16(o->text);
    auto g = groups.find(f.keyword);
    if (g != groups.end()) f.group = g->second;
    f.uiType = UiTypeName(o->ui);
    f.kind = ValueKind::PickOne;
    f.sticky = f.group == "InstallableOptions" ? Sticky::Printer : Sticky::Document;
    const bool pageSize = f.keyword == "PageSize";
    const bool pageRegion = f.keyword == "PageRegion";
    for (int c = 0; c < o->num_choices; ++c) {
      ppd_choice_t* choice = &o->choices[c];
      CoreOption opt;
      opt.keyword = choice->choice;
      if (opt.keyword == "Custom" && ppd->variable_sizes && (pageSize || pageRegion)) {
        // The library's own custom choice; the core calls it "CustomPageSize"
        // and offers it for the page size only.
        if (pageRegion) continue;
        opt.keyword = "CustomPageSize";
      }
      opt.displayText = Utf8ToUtf16(choice->text);
      opt.invocation = choice->code != nullptr ? choice->code : "";
      if (pageSize || pageRegion || f.keyword == "ImageableArea" || f.keyword == "PaperDimension")
        AddPaperGeometry(ppd, opt);
      if (f.keyword == "InputSlot") {
        if (ppd_attr_t* a = ppdFindAttr(ppd, "RequiresPageRegion", opt.keyword.c_str()))
          opt.attributes["RequiresPageRegion"] = AttributeValue::Bool(Unquote(a->value) == "True");
      }
      if (f.keyword == "OutputBin") {
        if (ppd_attr_t* a = ppdFindAttr(ppd, "PageStackOrder", opt.keyword.c_str()))
          opt.attributes["OutputOrderReversed"] = AttributeValue::Bool(Unquote(a->value) == "Reverse");
      }
      f.options.push_back(std::move(opt));
    }
    if (pageSize && ppd->variable_sizes) {
      bool hasCustom = false;
      for (const auto& opt : f.options) hasCustom = hasCustom || opt.keyword == "CustomPageSize";
      if (!hasCustom) {
        CoreOption opt;
        opt.keyword = "CustomPageSize";
        opt.displayText = u"Custom Page Size";
        f.options.push_back(std::move(opt));
      }
    }
    if (pageSize && ppd->variable_sizes) {
      for (auto& opt : f.options) {
        if (opt.keyword != "CustomPageSize") continue;
        if (ppd_attr_t* a = ppdFindAttr(ppd, "CustomPageSize", "True"); a != nullptr && a->value != nullptr)
          opt.invocation = a->value;
        const auto& cs = model.customSize;
        AttributeValue params;
        params.type = kADT_CUSTOMSIZEPARAMS;
        params.data.resize(sizeof(cs.params));
        std::memcpy(params.data.data(), cs.params, sizeof(cs.params));
        opt.attributes["ParamCustomPageSize"] = params;
        opt.attributes["HWMargins"] =
            AttributeValue::Rect(cs.hwMargins.left, cs.hwMargins.top, cs.hwMargins.right, cs.hwMargins.bottom);
        if (cs.maxMediaWidth) opt.attributes["MaxMediaWidth"] = AttributeValue::Dword(static_cast<DWORD>(cs.maxMediaWidth));
        if (cs.maxMediaHeight)
          opt.attributes["MaxMediaHeight"] = AttributeValue::Dword(static_cast<DWORD>(cs.maxMediaHeight));
        if (ppd_attr_t* c = ppdFindAttr(ppd, "CenterRegistered", nullptr))
          opt.attributes["CenterRegistered"] = AttributeValue::Bool(Unquote(c->value) == "True");
      }
    }
    f.defaultIndex = 0;
    for (size_t i = 0; i < f.options.size(); ++i)
      if (f.options[i].keyword == o->defchoice) f.defaultIndex = static_cast<int>(i);
    f.attributes["OrderDependencyOrder"] = AttributeValue::Long(static_cast<LONG>(o->order));
    f.attributes["OrderDependencySection"] = AttributeValue::Ascii(SectionName(o->section));
    model.features.push_back(std::move(f));
  };

  // Groups and their sub-groups, in file order.
  std::vector<ppd_group_t*> stack;
  for (int g = ppd->num_groups - 1; g >= 0; --g) stack.push_back(&ppd->groups[g]);
  std::vector<ppd_group_t*> ordered;
  while (!stack.empty()) {
    ppd_group_t* g = stack.back();
    stack.pop_back();
    ordered.push_back(g);
    for (int s = g->num_subgroups - 1; s >= 0; --s) stack.push_back(&g->subgroups[s]);
  }
  std::vector<ppd_option_t*> options;
  for (ppd_group_t* g : ordered)
    for (int o = 0; o < g->num_options; ++o) options.push_back(&g->options[o]);
  // The file order is the order of the options' first lines; the library
  // files them by group, so sort them back by their place in the text.
  auto place = [&layout](const ppd_option_t* o) {
    auto it = layout.order.find(o->keyword);
    return it == layout.order.end() ? layout.order.size() : it->second;
  };
  std::stable_sort(options.begin(), options.end(),
                   [&](const ppd_option_t* a, const ppd_option_t* b) { return place(a) < place(b); });
  for (ppd_option_t* o : options) addOption(o);
}

void AddConstraints(ppd_file_t* ppd, CoreModel& model) {
  auto resolve = [&model](const char* option, const char* choice, int& f, int& o) {
    f = model.FindFeature(option[0] == '*' ? option + 1 : option);
    if (f < 0) return false;
    if (choice == nullptr || choice[0] == '\0') {
      o = -1;
      return true;
    }
    std::string c = choice;
    if (c == "Custom" && model.features[f].keyword == "PageSize") c = "CustomPageSize";
    o = model.FindOption(f, c);
    return o >= 0;
  };
  for (int i = 0; i < ppd->num_consts; ++i) {
    const ppd_const_t& c = ppd->consts[i];
    CoreConstraint k;
    if (!resolve(c.option1, c.choice1, k.feature1, k.option1)) continue;
    if (!resolve(c.option2, c.choice2, k.feature2, k.option2)) continue;
    model.constraints.push_back(k);
  }
}

}  // namespace

bool ReadPpdModel(const std::string& hostPath, CoreModel& model, std::string& error) {
  PpdPtr ppd = OpenPpd(hostPath, PPD_CONFORM_RELAXED, error);
  if (!ppd) return false;
  CoreModel m;
  m.kind = CoreKind::PostScript;
  m.modelName = ppd->modelname != nullptr ? ppd->modelname : "";
  AddGlobals(ppd.get(), m);
  AddCustomSize(ppd.get(), m);
  AddFeatures(ppd.get(), ReadUiLayout(hostPath), m);
  AddConstraints(ppd.get(), m);
  for (int i = 0; i < ppd->num_fonts; ++i) m.deviceFonts.emplace_back(ppd->fonts[i]);
  model = std::move(m);
  return true;
}

std::vector<std::string> CheckPpdConformance(const std::string& hostPath) {
  std::vector<std::string> problems;
  std::string error;
  PpdPtr ppd = OpenPpd(hostPath, PPD_CONFORM_STRICT, error);
  if (!ppd) {
    problems.push_back(error);
    return problems;
  }
  ppd_file_t* p = ppd.get();
  static const char* const kRequired[] = {"FormatVersion", "FileVersion",   "LanguageVersion", "LanguageEncoding",
                                          "PCFileName",    "Manufacturer",  "Product",         "PSVersion",
                                          "ModelName",     "NickName",      "ShortNickName"};
  for (const char* keyword : kRequired)
    if (ppdFindAttr(p, keyword, nullptr) == nullptr) problems.push_back(std::string("missing *") + keyword);
  if (ppd_attr_t* a = ppdFindAttr(p, "ShortNickName", nullptr); a != nullptr && Unquote(a->value).size() > 31)
    problems.push_back("*ShortNickName longer than 31 characters");
  if (ppd_attr_t* a = ppdFindAttr(p, "PCFileName", nullptr); a != nullptr && Unquote(a->value).size() > 12)
    problems.push_back("*PCFileName longer than 12 characters");

  for (int g = 0; g < p->num_groups; ++g) {
    for (int o = 0; o < p->groups[g].num_options; ++o) {
      ppd_option_t* option = &p->groups[g].options[o];
      if (ppdFindChoice(option, option->defchoice) == nullptr)
        problems.push_back(std::string("*Default") + option->keyword + " names no option");
    }
  }

  ppd_option_t* pageSize = ppdFindOption(p, "PageSize");
  ppd_option_t* pageRegion = ppdFindOption(p, "PageRegion");
  if (pageSize == nullptr) problems.push_back("missing *PageSize");
  if (pageRegion == nullptr) problems.push_back("missing *PageRegion");
  if (ppdFindAttr(p, "DefaultImageableArea", nullptr) == nullptr) problems.push_back("missing *DefaultImageableArea");
  if (ppdFindAttr(p, "DefaultPaperDimension", nullptr) == nullptr) problems.push_back("missing *DefaultPaperDimension");
  if (pageSize != nullptr) {
    for (int c = 0; c < pageSize->num_choices; ++c) {
      std::string name = pageSize->choices[c].choice;
      if (name == "Custom") continue;
      ppd_size_t* size = ppdPageSize(p, name.c_str());
      if (size == nullptr || size->width <= 0 || size->length <= 0) {
        problems.push_back("*PaperDimension missing for " + name);
        continue;
      }
      if (size->right <= size->left || size->top <= size->bottom || size->left < 0 || size->bottom < 0 ||
          size->right > size->width || size->top > size->length)
        problems.push_back("*ImageableArea missing or outside the sheet for " + name);
      if (pageRegion != nullptr && ppdFindChoice(pageRegion, name.c_str()) == nullptr)
        problems.push_back("*PageRegion missing for " + name);
    }
  }
  if (p->variable_sizes) {
    static const char* const kParams[] = {"Width", "Height", "WidthOffset", "HeightOffset", "Orientation"};
    for (const char* param : kParams)
      if (ppdFindAttr(p, "ParamCustomPageSize", param) == nullptr)
        problems.push_back(std::string("missing *ParamCustomPageSize ") + param);
    if (ppdFindAttr(p, "HWMargins", nullptr) == nullptr) problems.push_back("missing *HWMargins");
    if (ppdFindAttr(p, "MaxMediaWidth", nullptr) == nullptr) problems.push_back("missing *MaxMediaWidth");
    if (ppdFindAttr(p, "MaxMediaHeight", nullptr) == nullptr) problems.push_back("missing *MaxMediaHeight");
  }

  for (int i = 0; i < p->num_consts; ++i) {
    const ppd_const_t& c = p->consts[i];
    for (int side = 0; side < 2; ++side) {
      const char* option = side == 0 ? c.option1 : c.option2;
      const char* choice = side == 0 ? c.choice1 : c.choice2;
      ppd_option_t* o = ppdFindOption(p, option[0] == '*' ? option + 1 : option);
      if (o == nullptr) {
        problems.push_back(std::string("*UIConstraints names an unknown keyword ") + option);
      } else if (choice[0] != '\0' && ppdFindChoice(o, choice) == nullptr) {
        problems.push_back(std::string("*UIConstraints names an unknown option ") + option + " " + choice);
      }
    }
  }

  ppdMarkDefaults(p);
  if (int n = ppdConflicts(p); n > 0) problems.push_back(std::to_string(n) + " conflicts among the default options");
  return problems;
}

}  // namespace prnhost::core
