// The private-devmode requests of the user-interface plug-in for the sample
// printer, made as the PostScript core makes them, and what they must give:
// one sequence and one table for the Linux test and the host-platform
// harness, so that both platforms are held to the same answers. The core is
// the host's PostScript core over the sample PPD's model; only the printer
// handle and the plug-in object differ.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "host/core/core_driver.h"
#include "platform/prcomoem.h"
#include "platform/win32.h"

namespace prntest::devmoderows {

struct Row {
  const char* name;
  const char* value;
};

inline constexpr Row kRows[] = {
    {"size", "S_OK 13275"},
    // The core's default with the plug-in's default section.
    {"default", "S_OK"},
    {"default public", "fields 0x381FF13 paper 1 orientation 1 copies 1 color 2 duplex 1 collate 1"},
    {"default header", "size 13275 signature 0x51565046 version 0x64030000 copies same pending 1 letter 1"},
    // The first merge of a default section sets the locale's paper and the
    // core's spooling once, then the section is no longer pending.
    {"first merge", "S_OK"},
    {"first merge calls", "PageSize=Letter %MetafileSpooling=False"},
    {"first merge header", "size 13275 signature 0x51565046 version 0x64030000 copies same pending 0 letter 1"},
    {"second merge calls", "none"},
    // A devmode whose public fields an application changed: the public part
    // and the core's settings are the core's to merge, so the plug-in's merge
    // leaves the output's as they were.
    {"changed merge", "S_OK"},
    {"changed public", "fields 0x381FF13 paper 1 orientation 1 copies 1 color 2 duplex 1 collate 1"},
    {"changed core", "PageSize=Letter %Orientation=Portrait"},
    // A section whose signature is broken is replaced by the default one.
    {"corrupt merge", "S_OK"},
    {"corrupt header", "size 13275 signature 0x51565046 version 0x64030000 copies same pending 0 letter 1"},
    // A devmode of another driver: the core validates its public part and
    // drops its private bytes; the plug-in gives its section anew.
    {"foreign validated", "dmDriverExtra core+section, section zero"},
    {"foreign merge", "S_OK"},
    {"foreign header", "size 13275 signature 0x51565046 version 0x64030000 copies same pending 0 letter 1"},
    // Requests the plug-in refuses.
    {"default into a short buffer", "E_OUTOFMEMORY"},
    {"without parameters", "E_INVALIDARG"},
};

using Observations = std::vector<std::pair<std::string, std::string>>;

inline std::string HexText(unsigned long value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  do {
    digits.insert(digits.begin(), kDigits[value & 15]);
    value >>= 4;
  } while (value != 0);
  return "0x" + digits;
}

inline std::string ResultText(HRESULT hr) {
  switch (hr) {
    case S_OK: return "S_OK";
    case E_FAIL: return "E_FAIL";
    case E_INVALIDARG: return "E_INVALIDARG";
    case E_OUTOFMEMORY: return "E_OUTOFMEMORY";
    default: return HexText(static_cast<unsigned long>(hr));
  }
}

// The requests as the core makes them of the plug-in, over the core's
// devmode layout: its public part, its own private part, then the plug-in's
// section.
class Requests {
 public:
  Requests(IPrintOemUI2* plugin, prnhost::core::CoreDriver& core, HANDLE printer)
      : plugin_(plugin), core_(core), printer_(printer) {}

  OEMDMPARAM Params() const {
    OEMDMPARAM p{};
    p.cbSize = sizeof(p);
    p.hPrinter = printer_;
    return p;
  }
  BYTE* Section(std::vector<BYTE>& devmode) const {
    return devmode.data() + sizeof(DEVMODEW) + core_.CorePrivateSize();
  }
  // OEMDM_DEFAULT as the core asks it: its default devmode with its own part
  // as the input, the whole devmode as the output.
  HRESULT Default(std::vector<BYTE>& devmode, std::u16string_view device) const {
    devmode = core_.DefaultDevmode(device);
    std::vector<BYTE> input(devmode.begin(), devmode.begin() + sizeof(DEVMODEW) + core_.CorePrivateSize());
    reinterpret_cast<DEVMODEW*>(input.data())->dmDriverExtra = core_.CorePrivateSize();
    OEMDMPARAM p = Params();
    p.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
    p.pPublicDMOut = reinterpret_cast<DEVMODEW*>(devmode.data());
    p.pOEMDMOut = Section(devmode);
    p.cbBufSize = core_.PluginPrivateSize();
    return plugin_->DevMode(OEMDM_DEFAULT, &p);
  }
  HRESULT Merge(std::vector<BYTE>& input, std::vector<BYTE>& output) const {
    OEMDMPARAM p = Params();
    p.pPublicDMIn = reinterpret_cast<DEVMODEW*>(input.data());
    p.pOEMDMIn = Section(input);
    p.pPublicDMOut = reinterpret_cast<DEVMODEW*>(output.data());
    p.pOEMDMOut = Section(output);
    p.cbBufSize = core_.PluginPrivateSize();
    return plugin_->DevMode(OEMDM_MERGE, &p);
  }

 private:
  IPrintOemUI2* plugin_;
  prnhost::core::CoreDriver& core_;
  HANDLE printer_;
};

class Sequence {
 public:
  Sequence(IPrintOemUI2* plugin, prnhost::core::CoreDriver& core, HANDLE printer, const WCHAR* device)
      : plugin_(plugin), core_(core), requests_(plugin, core, printer) {
    using CoreText = std::remove_cvref_t<decltype(prnhost::core::CoreOption::displayText)>;
    device_ = CoreText(reinterpret_cast<const CoreText::value_type*>(device));
  }

  Observations Run() {
    Observations seen;
    OEMDMPARAM size = Params();
    const HRESULT sized = plugin_->DevMode(OEMDM_SIZE, &size);
    core_.SetPluginPrivateSize(size.cbBufSize);
    seen.emplace_back("size", ResultText(sized) + " " + std::to_string(size.cbBufSize));

    std::vector<BYTE> fresh;
    seen.emplace_back("default", ResultText(Default(fresh)));
    seen.emplace_back("default public", Public(fresh));
    seen.emplace_back("default header", Header(fresh));

    std::vector<BYTE> merged = fresh;
    core_.ClearCallLog();
    seen.emplace_back("first merge", ResultText(Merge(fresh, merged)));
    seen.emplace_back("first merge calls", Calls());
    seen.emplace_back("first merge header", Header(merged));
    std::vector<BYTE> again = merged;
    core_.ClearCallLog();
    Merge(merged, again);
    seen.emplace_back("second merge calls", Calls());

    std::vector<BYTE> changed = merged;
    auto* dm = reinterpret_cast<DEVMODEW*>(changed.data());
    dm->dmOrientation = DMORIENT_LANDSCAPE;
    dm->dmPaperSize = DMPAPER_A4;
    dm->dmCopies = 3;
    std::vector<BYTE> output = merged;
    seen.emplace_back("changed merge", ResultText(Merge(changed, output)));
    seen.emplace_back("changed public", Public(output));
    seen.emplace_back("changed core", Option(output, "PageSize") + " " + Option(output, "%Orientation"));

    std::vector<BYTE> corrupt = merged;
    Section(corrupt)[4] ^= 0xFF;
    output = merged;
    seen.emplace_back("corrupt merge", ResultText(Merge(corrupt, output)));
    seen.emplace_back("corrupt header", Header(output));

    std::vector<BYTE> foreign(sizeof(DEVMODEW) + 64, 0x5A);
    std::memcpy(foreign.data(), fresh.data(), sizeof(DEVMODEW));
    reinterpret_cast<DEVMODEW*>(foreign.data())->dmDriverExtra = 64;
    std::vector<BYTE> validated =
        core_.ValidateDevmode(reinterpret_cast<const DEVMODEW*>(foreign.data()), static_cast<DWORD>(foreign.size()));
    const bool layout = validated.size() == fresh.size() &&
                        reinterpret_cast<DEVMODEW*>(validated.data())->dmDriverExtra ==
                            core_.CorePrivateSize() + core_.PluginPrivateSize();
    bool zero = layout;
    for (DWORD i = 0; zero && i < core_.PluginPrivateSize(); ++i) zero = Section(validated)[i] == 0;
    seen.emplace_back("foreign validated", std::string(layout ? "dmDriverExtra core+section" : "other layout") +
                                               (zero ? ", section zero" : ", section kept"));
    output = merged;
    seen.emplace_back("foreign merge", layout ? ResultText(Merge(validated, output)) : "not asked");
    seen.emplace_back("foreign header", Header(output));

    OEMDMPARAM shortBuffer = Params();
    shortBuffer.pPublicDMIn = reinterpret_cast<DEVMODEW*>(again.data());
    shortBuffer.pPublicDMOut = reinterpret_cast<DEVMODEW*>(again.data());
    shortBuffer.pOEMDMOut = Section(again);
    shortBuffer.cbBufSize = core_.PluginPrivateSize() - 1;
    seen.emplace_back("default into a short buffer", ResultText(plugin_->DevMode(OEMDM_DEFAULT, &shortBuffer)));
    seen.emplace_back("without parameters", ResultText(plugin_->DevMode(OEMDM_DEFAULT, nullptr)));
    return seen;
  }

 private:
  OEMDMPARAM Params() const { return requests_.Params(); }
  BYTE* Section(std::vector<BYTE>& devmode) const { return requests_.Section(devmode); }
  HRESULT Default(std::vector<BYTE>& devmode) const { return requests_.Default(devmode, device_); }
  HRESULT Merge(std::vector<BYTE>& input, std::vector<BYTE>& output) const { return requests_.Merge(input, output); }
  static std::string Public(const std::vector<BYTE>& devmode) {
    const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
    return "fields " + HexText(dm->dmFields) + " paper " + std::to_string(dm->dmPaperSize) + " orientation " +
           std::to_string(dm->dmOrientation) + " copies " + std::to_string(dm->dmCopies) + " color " +
           std::to_string(dm->dmColor) + " duplex " + std::to_string(dm->dmDuplex) + " collate " +
           std::to_string(dm->dmCollate);
  }
  std::string Header(std::vector<BYTE>& devmode) const {
    DWORD words[6];
    std::memcpy(words, Section(devmode), sizeof(words));
    const BYTE* flags = Section(devmode) + 24;
    const bool same = words[0] == words[3] && words[1] == words[4] && words[2] == words[5];
    return "size " + std::to_string(words[0]) + " signature " + HexText(words[1]) + " version " + HexText(words[2]) +
           " copies " + (same ? "same" : "differ") + " pending " + std::to_string(flags[0]) + " letter " +
           std::to_string(flags[1]);
  }
  // The settings the plug-in set in the core since the log was cleared.
  std::string Calls() const {
    std::string text;
    for (const std::string& line : core_.CallLog()) {
      if (line.rfind("SetOptions(", 0) != 0) continue;
      for (size_t at = line.find(',', line.find("resolve=")); at != std::string::npos; at = line.find(',', at + 1)) {
        const size_t end = line.find_first_of(",)", at + 1);
        if (!text.empty()) text += ' ';
        text += line.substr(at + 1, end - at - 1);
      }
    }
    return text.empty() ? "none" : text;
  }
  std::string Option(std::vector<BYTE>& devmode, const std::string& feature) {
    std::string option;
    const HRESULT hr = core_.GetOption(reinterpret_cast<const DEVMODEW*>(devmode.data()),
                                       static_cast<DWORD>(devmode.size()), feature, option);
    return feature + "=" + (hr == S_OK ? option : ResultText(hr));
  }

  IPrintOemUI2* plugin_;
  prnhost::core::CoreDriver& core_;
  Requests requests_;
  std::remove_cvref_t<decltype(prnhost::core::CoreOption::displayText)> device_;
};

}  // namespace prntest::devmoderows
