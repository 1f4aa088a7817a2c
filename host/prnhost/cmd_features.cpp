// prnhost features: the features of a printer as the description model
// (model 0) and the public-devmode model (model 2) answer them, with their
// options, display names and current values; or the attributes of one
// feature.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/description/compileddescription.h"
#include "framework/description/devicedescription.h"
#include "framework/description/kwlsingleton.h"
#include "framework/description/kwltree.h"
#include "framework/devmode/privatedevmode.h"
#include "framework/model/devicemodel_plugin.h"
#include "framework/model/devicemodel_public.h"
#include "framework/storage/preservation_layout.h"
#include "framework/util/strutil.h"
#include "host/prnhost/command.h"
#include "host/prnhost/session.h"
#include "platform/internal.h"
#include "platform/win32.h"
#include "platform/winspool.h"

namespace prnhost {
namespace {

// The printer, closed when the command ends.
struct PrinterHandle {
  HANDLE handle = nullptr;
  // Runs on a thrown error too, and leaves a handle that was never opened alone. It is declared
  // first in RunFeatures, so the printer is closed after the model that was given the handle is
  // gone.
  ~PrinterHandle() {
    if (handle) ClosePrinter(handle);
  }
};

// A wide text of `bytes` bytes (terminator included) read no further than
// that.
std::string WideText(const BYTE* data, DWORD bytes) {
  std::u16string text;
  // i + 1 < bytes asks for a whole unit, so an odd last byte is ignored: 5 bytes are read as two
  // units. With 0 bytes the result is empty.
  for (DWORD i = 0; i + 1 < bytes; i += 2) {
    char16_t unit;
    // Copied bytewise because the data need not be aligned for char16_t.
    std::memcpy(&unit, data + i, sizeof(unit));
    if (unit == 0) break;
    text.push_back(unit);
  }
  return Qvpf::WideToUtf8(text);
}

std::string NarrowText(const BYTE* data, DWORD bytes) {
  const char* text = reinterpret_cast<const char*>(data);
  // strnlen stops at the terminator or at the size, whichever comes first, so the data may lack a
  // terminator.
  return std::string(text, strnlen(text, bytes));
}

// index counts LONGs, not bytes. Nothing is checked here: the caller must have made sure that
// (index + 1) * 4 bytes are there, which is what the size tests in DescribeData do.
LONG LongAt(const BYTE* data, DWORD index) {
  LONG value;
  std::memcpy(&value, data + index * sizeof(LONG), sizeof(value));
  return value;
}

// An attribute answer as "type value", every read bounded by its size.
std::string DescribeData(DWORD type, const BYTE* data, DWORD size) {
  if (data == nullptr) return "(no data)";
  // Large enough for the longest line: a RECT of four 11-character numbers takes 57 characters
  // with its label and separators.
  char buffer[96];
  switch (type) {
    case Qvpf::kAttributeBool:
      return size >= 1 ? std::string("BOOL ") + (data[0] ? "True" : "False") : "BOOL ?";
    case Qvpf::kAttributeInt:
    case Qvpf::kAttributeLong:
      // A value shorter than its type leaves the switch and is reported by type number and size,
      // without its bytes being read; DWORD, SIZE and RECT do the same.
      if (size < 4) break;
      std::snprintf(buffer, sizeof(buffer), "%s %d", type == Qvpf::kAttributeInt ? "INT" : "LONG", LongAt(data, 0));
      return buffer;
    case Qvpf::kAttributeDword:
      if (size < 4) break;
      std::snprintf(buffer, sizeof(buffer), "DWORD %u", static_cast<DWORD>(LongAt(data, 0)));
      return buffer;
    case Qvpf::kAttributeAscii:
      return "ASCII \"" + Printable(NarrowText(data, size)) + "\"";
    case Qvpf::kAttributeUnicode:
      return "UNICODE \"" + Printable(WideText(data, size)) + "\"";
    case Qvpf::kAttributeBinary:
      // Takes the full size, since binary data may contain zero bytes that would end a text early.
      return "BINARY \"" + Printable(std::string(reinterpret_cast<const char*>(data), size)) + "\"";
    case Qvpf::kAttributeSize:
      if (size < 8) break;
      std::snprintf(buffer, sizeof(buffer), "SIZE (%d, %d)", LongAt(data, 0), LongAt(data, 1));
      return buffer;
    case Qvpf::kAttributeRect:
      if (size < 16) break;
      std::snprintf(buffer, sizeof(buffer), "RECT (%d, %d, %d, %d)", LongAt(data, 0), LongAt(data, 1),
                    LongAt(data, 2), LongAt(data, 3));
      return buffer;
    default:
      break;
  }
  std::snprintf(buffer, sizeof(buffer), "type %u, %u bytes", type, size);
  return buffer;
}

// The display name a model gives, or "" when it gives none.
std::string DisplayName(Qvpf::CDeviceModel& model, const char* feature, const char* option) {
  DWORD type = 0, size = 0;
  const BYTE* data = nullptr;
  // A null option asks for the feature's own name. The name may come as wide or narrow text;
  // another type counts as no name.
  const HRESULT hr = option ? model.GetOptionAttribute(feature, option, "DisplayName", &type, &data, &size)
                            : model.GetFeatureAttribute(feature, "DisplayName", &type, &data, &size);
  if (hr != S_OK || data == nullptr) return "";
  if (type == Qvpf::kAttributeUnicode) return WideText(data, size);
  if (type == Qvpf::kAttributeAscii) return NarrowText(data, size);
  return "";
}

// The printer's default DEVMODE as the spooler holds it (level 2), copied
// after checking that it lies inside the answer; empty when there is none.
std::vector<BYTE> PrinterDevmode(HANDLE printer) {
  DWORD needed = 0;
  // Called without a buffer only to learn the size; its failure is expected, and needed staying 0
  // means there is nothing to read.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return {};
  std::vector<BYTE> buffer(needed);
  // Can still fail, for instance when the data has grown since the size was asked.
  if (!GetPrinterW(printer, 2, buffer.data(), needed, &needed)) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
  const BYTE* devmode = reinterpret_cast<const BYTE*>(info->pDevMode);
  // pDevMode points into the same buffer when it is in order; a pointer outside is taken as no
  // DEVMODE, and the distance to the end bounds the reads below.
  if (devmode == nullptr || devmode < buffer.data() || devmode >= buffer.data() + buffer.size()) return {};
  const size_t available = static_cast<size_t>(buffer.data() + buffer.size() - devmode);
  DEVMODEW head = {};
  // Only the part before dmFields is copied at first, because it holds dmSize and dmDriverExtra,
  // which tell how long the rest is.
  const size_t fixed = offsetof(DEVMODEW, dmFields);
  if (available < fixed) return {};
  std::memcpy(&head, devmode, fixed);
  const size_t total = static_cast<size_t>(head.dmSize) + head.dmDriverExtra;
  // The stored sizes are believed only within the buffer: with dmSize 220 and dmDriverExtra 1000,
  // at least 1220 bytes must remain from the DEVMODE on.
  if (head.dmSize < fixed || total > available) return {};
  // Room for a whole DEVMODEW even when the stored one is shorter.
  std::vector<BYTE> copy(std::max(total, sizeof(DEVMODEW)), 0);
  std::memcpy(copy.data(), devmode, total);
  return copy;
}

// The private devmode section for model 0: the one in the printer's
// DEVMODE when it is there and sound, else a header with a zeroed feature
// area of the current layout.
std::vector<BYTE> PrivateSection(Qvpf::CDeviceDescription_PlugIn* description, std::vector<BYTE>& devmode,
                                 bool* fromPrinter) {
  // Only the area size is used of this layout; the header size plus that area is the exact length
  // a section must have for the current description.
  std::vector<Qvpf::FeatureLayoutRecord> records;
  DWORD areaSize = 0;
  Qvpf::ComputeFeatureLayout(description, Qvpf::kCategoryDevmode, records, &areaSize);
  const DWORD sectionSize = Qvpf::kOemPrivateHeaderSize + areaSize;
  *fromPrinter = false;
  if (!devmode.empty()) {
    const auto location = Qvpf::LocateOemPrivateDevmode(reinterpret_cast<const DEVMODEW*>(devmode.data()),
                                                        devmode.size(), Qvpf::kCorePostScript);
    // The header is read only once the section is known to be found and long enough. Its recorded
    // size must equal the computed one, since another size means another feature layout, in which
    // the values would lie at other offsets.
    if (location.status == Qvpf::PrivateDevmodeStatus::kFound && location.available >= sectionSize &&
        Qvpf::ReadOemPrivateHeader(location.section, location.available).size == sectionSize) {
      *fromPrinter = true;
      // Returned as a copy, so that changes by model 0 do not reach the DEVMODE that model 2 works
      // on.
      return std::vector<BYTE>(location.section, location.section + sectionSize);
    }
  }
  std::vector<BYTE> section(sectionSize, 0);
  Qvpf::WriteDefaultOemPrivateHeader(section.data(), section.size(), sectionSize, Qvpf::IsLocalePaperLetter());
  return section;
}

// The names and options are pointers that the model hands out; nothing is freed here, and current
// has to stay valid through the option loop, which compares against it.
void ListModel(Qvpf::CDeviceModel& model, const char* title) {
  const char** features = nullptr;
  DWORD count = 0;
  const HRESULT hr = model.EnumFeatures(&features, &count);
  if (hr != S_OK || features == nullptr) {
    std::printf("%s: cannot list the features (%s)\n", title, HresultText(hr).c_str());
    return;
  }
  std::printf("%s: %u features\n", title, count);
  for (DWORD i = 0; i < count; ++i) {
    const char* feature = features[i];
    if (feature == nullptr) continue;
    const char* current = nullptr;
    const std::string value = model.GetOption(feature, &current) == S_OK && current ? ShownValue(current) : "-";
    std::printf("  %s %s = %s\n", feature, ShownDisplayName(DisplayName(model, feature, nullptr)).c_str(),
                value.c_str());
    const char** options = nullptr;
    DWORD optionCount = 0;
    if (model.EnumOptions(feature, &options, &optionCount) != S_OK || options == nullptr) continue;
    for (DWORD j = 0; j < optionCount; ++j) {
      if (options[j] == nullptr) continue;
      // Compared by text, since the same option may come from two different strings. With no
      // current value no option gets the mark.
      const bool chosen = current != nullptr && std::strcmp(current, options[j]) == 0;
      std::printf("    %c %s %s\n", chosen ? '*' : ' ', Printable(options[j]).c_str(),
                  ShownDisplayName(DisplayName(model, feature, options[j])).c_str());
    }
  }
}

// The keywords of the entries of one list of the compiled description,
// each once, in order of first appearance.
std::vector<std::string> ListKeywords(const Qvpf::CompiledDescription& c, DWORD first, const char* skip) {
  std::vector<std::string> keywords;
  // Walks one list from first to the entry without a keyword, which ends it. A first of 0 is how
  // an entry without children is given, and yields an empty result. For A, B, A with B skipped,
  // the answer is A alone.
  for (DWORD i = first; i != 0 && i < c.NodeCount() && c.Node(i).keyword != 0; ++i) {
    const std::string keyword = c.Text(c.Node(i).keyword);
    if (keyword == skip) continue;
    bool seen = false;
    for (const auto& k : keywords) seen = seen || k == keyword;
    if (!seen) keywords.push_back(keyword);
  }
  return keywords;
}

void PrintAnswer(const char* indent, const std::string& name, HRESULT hr, DWORD type, const BYTE* data,
                 DWORD size) {
  // Only S_OK counts as an answer; with another result type, data and size are not looked at.
  if (hr == S_OK)
    std::printf("%s%-24s %s (%u bytes)\n", indent, name.c_str(), DescribeData(type, data, size).c_str(), size);
  else
    std::printf("%s%-24s fails (%s)\n", indent, name.c_str(), HresultText(hr).c_str());
}

// One feature's attributes: the computed ones, every keyword of its block,
// and the same for each option.
bool ShowAttributes(Qvpf::CDeviceModel_PlugIn& model, Qvpf::CDeviceDescription_PlugIn* description,
                    const std::string& feature) {
  Qvpf::NodeHandle node;
  // False means only that the description has no such feature; a feature whose options cannot be
  // listed has still been shown and gives true.
  if (description->FindNode(nullptr, &node, "*Feature:", feature.c_str()) != S_OK) return false;
  auto* compiled = dynamic_cast<Qvpf::CDeviceDescription_PlugIn_bin*>(description);
  std::printf("Feature %s (model 0)\n", feature.c_str());
  // These two are asked of the model by name and come first; the keywords of the block follow when
  // the description is a compiled one.
  std::vector<std::string> names{"DisplayName", "DefaultOption"};
  if (compiled) {
    // Options are left out here because each gets its own section below.
    for (const auto& k : ListKeywords(compiled->Compiled(), compiled->Compiled().Node(node.index).child, "*Option:"))
      names.push_back(k);
  }
  for (const auto& name : names) {
    // Reset for each name, so that a failed call cannot leave the previous answer behind.
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    const HRESULT hr = model.GetFeatureAttribute(feature.c_str(), name.c_str(), &type, &data, &size);
    PrintAnswer("  ", name, hr, type, data, size);
  }
  const char** options = nullptr;
  DWORD count = 0;
  if (model.EnumOptions(feature.c_str(), &options, &count) != S_OK || options == nullptr) return true;
  for (DWORD i = 0; i < count; ++i) {
    if (options[i] == nullptr) continue;
    std::printf("  Option %s\n", options[i]);
    std::vector<std::string> optionNames{"DisplayName"};
    Qvpf::NodeHandle optionNode;
    // Searched below the feature's node, so that an option of the same name in another feature is
    // not taken.
    if (compiled && description->FindNode(&node, &optionNode, "*Option:", options[i]) == S_OK) {
      for (const auto& k : ListKeywords(compiled->Compiled(), compiled->Compiled().Node(optionNode.index).child, ""))
        optionNames.push_back(k);
    }
    for (const auto& name : optionNames) {
      DWORD type = 0, size = 0;
      const BYTE* data = nullptr;
      const HRESULT hr = model.GetOptionAttribute(feature.c_str(), options[i], name.c_str(), &type, &data, &size);
      PrintAnswer("    ", name, hr, type, data, size);
    }
  }
  return true;
}

// A feature of the public-devmode model: its names and default.
bool ShowPublicAttributes(Qvpf::CDeviceModel& model, const std::string& feature) {
  // Asked first so that nothing is printed for a name that model 2 does not know.
  if (Qvpf::FindPublicFeature(feature.c_str()) == nullptr) return false;
  std::printf("Feature %s (model 2)\n", feature.c_str());
  for (const char* name : {"DisplayName", "DefaultOption"}) {
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    const HRESULT hr = model.GetFeatureAttribute(feature.c_str(), name, &type, &data, &size);
    PrintAnswer("  ", name, hr, type, data, size);
  }
  const char** options = nullptr;
  DWORD count = 0;
  if (model.EnumOptions(feature.c_str(), &options, &count) != S_OK || options == nullptr) return true;
  for (DWORD i = 0; i < count; ++i) {
    if (options[i] == nullptr) continue;
    DWORD type = 0, size = 0;
    const BYTE* data = nullptr;
    const HRESULT hr = model.GetOptionAttribute(feature.c_str(), options[i], "DisplayName", &type, &data, &size);
    PrintAnswer("  ", std::string("Option ") + options[i] + " DisplayName", hr, type, data, size);
  }
  return true;
}

int RunFeatures(const Args& args) {
  const std::string printerName = args.Require("--printer");
  const auto attributes = args.Option("--attributes");
  if (!args.Positional({"--printer", "--attributes"}).empty()) throw UsageError{"features takes no arguments"};

  PrinterHandle printer;
  const std::u16string name = qvplat::FromUtf8(printerName);
  if (!OpenPrinterW(name.c_str(), &printer.handle, nullptr))
    throw CommandError{"cannot open the printer " + printerName + " (error " + std::to_string(GetLastError()) +
                       ")"};
  Qvpf::CDeviceDescription_PlugIn* description = nullptr;
  try {
    description = Qvpf::CKWLSingleton::GetInstance()->GetDescription(printer.handle);
  } catch (const std::invalid_argument& e) {
    throw CommandError{e.what()};
  }
  if (description == nullptr) throw CommandError{"the printer has no device description"};

  // Model 2 over the printer's default DEVMODE, or over an empty one.
  std::vector<BYTE> devmode = PrinterDevmode(printer.handle);
  const bool haveDevmode = !devmode.empty();
  if (!haveDevmode) {
    // A zeroed DEVMODE with only dmSize set gives model 2 a full structure to work on; haveDevmode
    // keeps the difference for the heading below.
    devmode.assign(sizeof(DEVMODEW), 0);
    reinterpret_cast<DEVMODEW*>(devmode.data())->dmSize = sizeof(DEVMODEW);
  }
  // Model 0 over the private section of that DEVMODE, or a fresh one, with
  // the settings the printer keeps for its default document settings.
  bool sectionFromPrinter = false;
  // devmode and section own the memory that the two models are given by pointer. Both vectors must
  // outlive the models and must not be resized from here on.
  std::vector<BYTE> section = PrivateSection(description, devmode, &sectionFromPrinter);
  std::unique_ptr<Qvpf::CDeviceModel_PlugIn> model0;
  try {
    model0 = std::make_unique<Qvpf::CDeviceModel_PlugIn>(description, section.data(), printer.handle);
  } catch (const std::invalid_argument& e) {
    throw CommandError{e.what()};
  }
  // Done before either output, so that stored settings are already in the model when options are
  // read.
  model0->LoadSettings(printer.handle, 1);
  Qvpf::CDeviceModel_public model2(reinterpret_cast<DEVMODEW*>(devmode.data()));

  if (attributes) {
    // Both models are asked before the result is tested, because a feature may exist in both; an
    // error is raised only when neither knows it.
    const bool found0 = ShowAttributes(*model0, description, *attributes);
    const bool found2 = ShowPublicAttributes(model2, *attributes);
    if (!found0 && !found2) throw CommandError{"no feature " + *attributes + " in model 0 or model 2"};
    return 0;
  }
  std::printf("Private settings: %s\n%s\n", sectionFromPrinter ? "from the printer's DEVMODE" : "a fresh section",
              kUnknownDisplayNames);
  ListModel(*model0, "Model 0 (device description)");
  std::printf("Public DEVMODE: %s\n", haveDevmode ? "the printer's default" : "empty (no default DEVMODE)");
  ListModel(model2, "Model 2 (public DEVMODE)");
  return 0;
}

const RegisterCommand kFeatures(
    {"features", "list a printer's features with their options and current values",
     "--printer NAME [--attributes FEATURE]\n\n"
     "Lists every feature of the description model (model 0) and of the public\n"
     "DEVMODE model (model 2): the feature with its display name and current\n"
     "value (\"-\" when the model gives none), then its options with their display\n"
     "names, the current one marked \"*\". Model 0 reads the private section of the\n"
     "printer's default DEVMODE when it has one, model 2 that DEVMODE (an empty one\n"
     "when the printer has none).\n"
     "  --printer NAME         the installed printer\n"
     "  --attributes FEATURE   instead, the attributes of one feature and of its\n"
     "                         options: the display names, the default option and\n"
     "                         every keyword of its block, with type and size",
     RunFeatures, std::vector<std::string>{"--printer=", "--attributes="}, true});

}  // namespace
}  // namespace prnhost
