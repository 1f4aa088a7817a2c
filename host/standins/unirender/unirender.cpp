// The stand-in for the printer maker's Unidrv rendering plug-in, the PCL
// model's driver file. The Unidrv core opens one renderer per device context
// and hands it every escape it does not answer itself (entry points in
// host/core/unidrv_renderer.h). The renderer answers the page-overlay,
// header/footer and block escapes from the [unidrv] section of the file that
// QV_STANDIN_SCRIPT names (read when the renderer is opened):
//   phase0=E P H    phase1=E P H   extraPageWatermark, pageWatermark and
//                                  headerFooter of 0x5001 for that phase
//                                  (default 0 0 1 and 0 0 0)
//   frameA=L T R B  frameB=L T R B the two frames (default the printable
//                                  area of the page the core started, as
//                                  the core tells it; A4 at 600 dpi before
//                                  any page)
//   positions=C1 ... C6            place codes written into the header/footer
//                                  block that 0x5006 answers (default: the
//                                  places the job's HF...Position features
//                                  name for the items printed, -1 for those
//                                  its HF...ToPrint features turn off)
//   page=N  job=N                  the answers to 0x500D and 0x5043 (default
//                                  the pages started so far, the spool job)
//   blocks=HEX[,HEX,HEX]           the bytes of 0x5028, 0x502E and 0x5034
//                                  (one value for all three, or one each)
//   fail=CODE ...                  escapes answered with failure (0)
// Numbers are decimal or 0x-prefixed hexadecimal, separated by blanks or
// commas. Each escape and each record of the render data (0x4B5A526A) is
// appended to the file QV_STANDIN_LOG names:
//   unirender: escape 0xCODE INHEX        (at most 32 input bytes)
//   unirender: record 0xTYPE N bytes HEX  (its first 32 bytes)
// in upper-case hexadecimal without blanks.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <new>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/core/unidrv_renderer.h"

#define UNIRENDER_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr ULONG kRenderDataEscape = 0x4B5A526A;
constexpr size_t kBlockSize = 768;
constexpr size_t kPlacesAt = 4;
constexpr size_t kPageAt = 730;

struct Renderer {
  std::array<int32_t, 3> phase[2] = {{0, 0, 1}, {0, 0, 0}};
  std::array<float, 4> frame[2] = {{0, 0, 4960, 7016}, {0, 0, 4960, 7016}};
  bool frameScripted[2] = {false, false};  // a scripted frame is kept for every page
  std::optional<std::array<int16_t, 6>> positions;
  std::optional<int32_t> page, job;
  std::vector<uint8_t> blocks[3];  // 0x5028, 0x502E, 0x5034
  std::set<ULONG> fail;
  // What the core and the render data told.
  DWORD jobId = 0;
  int32_t pages = 0;
  std::optional<std::vector<uint8_t>> block;  // record 0x2004 or escape 0x5007
  std::map<std::string, std::string> features;  // record 0x2001
};

std::string Hex(const void* data, size_t size) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size && i < 32; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0F];
  }
  return text;
}

void Log(const std::string& line) {
  const char* path = std::getenv("QV_STANDIN_LOG");
  if (path == nullptr || *path == 0) return;
  std::ofstream out(path, std::ios::app | std::ios::binary);
  out << "unirender: " << line << "\n";
}

std::string CodeText(ULONG code) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%04lX", static_cast<unsigned long>(code));
  return text;
}

std::vector<std::string> Words(const std::string& value) {
  std::vector<std::string> words;
  std::string word;
  for (char c : value + " ") {
    if (c == ' ' || c == '\t' || c == ',') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

std::optional<long long> Number(const std::string& word) {
  if (word.empty()) return std::nullopt;
  const bool hex = word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
  char* end = nullptr;
  const long long value = std::strtoll(word.c_str() + (hex ? 2 : 0), &end, hex ? 16 : 10);
  if (end == nullptr || *end != 0) return std::nullopt;
  return value;
}

std::optional<std::vector<uint8_t>> Bytes(const std::string& hex) {
  if (hex.size() % 2 != 0 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < hex.size() && bytes.size() < (1u << 20); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

void ReadScript(Renderer& r) {
  const char* path = std::getenv("QV_STANDIN_SCRIPT");
  if (path == nullptr || *path == 0) return;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  bool inSection = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == ';' || line[first] == '#') continue;
    if (line[first] == '[') {
      inSection = line.compare(first, 8, "[unidrv]") == 0;
      continue;
    }
    if (!inSection) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    std::string key = line.substr(first, equals - first);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
    const std::vector<std::string> words = Words(line.substr(equals + 1));
    std::vector<long long> numbers;
    bool numeric = true;
    for (const std::string& w : words) {
      if (auto n = Number(w)) numbers.push_back(*n);
      else numeric = false;
    }
    if ((key == "phase0" || key == "phase1") && numeric && numbers.size() == 3) {
      auto& phase = r.phase[key == "phase1" ? 1 : 0];
      for (size_t i = 0; i < 3; ++i) phase[i] = static_cast<int32_t>(numbers[i]);
    } else if (key == "frameA" || key == "frameB") {
      auto& frame = r.frame[key == "frameB" ? 1 : 0];
      if (words.size() == 4) {
        for (size_t i = 0; i < 4; ++i) frame[i] = std::strtof(words[i].c_str(), nullptr);
        r.frameScripted[key == "frameB" ? 1 : 0] = true;
      }
    } else if (key == "positions" && numeric && numbers.size() == 6) {
      std::array<int16_t, 6> places{};
      for (size_t i = 0; i < 6; ++i) places[i] = static_cast<int16_t>(numbers[i]);
      r.positions = places;
    } else if (key == "page" && numeric && numbers.size() == 1) {
      r.page = static_cast<int32_t>(numbers[0]);
    } else if (key == "job" && numeric && numbers.size() == 1) {
      r.job = static_cast<int32_t>(numbers[0]);
    } else if (key == "blocks" && (words.size() == 1 || words.size() == 3)) {
      for (size_t i = 0; i < 3; ++i)
        if (auto bytes = Bytes(words[words.size() == 1 ? 0 : i])) r.blocks[i] = *bytes;
    } else if (key == "fail" && numeric) {
      for (long long code : numbers) r.fail.insert(static_cast<ULONG>(code));
    }
  }
}

// The place code a position option names, as the header/footer text does.
std::optional<int16_t> PlaceOf(const std::string& option) {
  static const std::map<std::string, int16_t> kPlaces = {{"LeftTop", 0x101},    {"Top", 0x201},
                                                         {"RightTop", 0x301},   {"LeftBottom", 0x103},
                                                         {"Bottom", 0x203},     {"RightBottom", 0x303}};
  const auto it = kPlaces.find(option);
  if (it == kPlaces.end()) return std::nullopt;
  return it->second;
}

void TakeFeatures(Renderer& r, const uint8_t* data, size_t size) {
  // Name, NUL, option, NUL, ..., then one more NUL.
  size_t at = 0;
  auto next = [&](std::string& text) {
    const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data + at, 0, size - at));
    if (end == nullptr) return false;
    text.assign(reinterpret_cast<const char*>(data + at), static_cast<size_t>(end - (data + at)));
    at = static_cast<size_t>(end - data) + 1;
    return true;
  };
  std::string name, option;
  while (at < size && next(name) && !name.empty() && next(option)) r.features[name] = option;
}

void TakeRenderData(Renderer& r, const uint8_t* blob, size_t size) {
  auto word = [&](size_t at) {
    int32_t v;
    std::memcpy(&v, blob + at, 4);
    return v;
  };
  if (size <= 15 || word(0) != -2 || word(4) < 12 || word(8) < 0x10000 || word(12) < 0) return;
  size_t at = 8 + static_cast<size_t>(word(4));
  while (at + 8 <= size) {
    const int32_t type = word(at), length = word(at + 4);
    if (type == -1 || length < 0 || static_cast<size_t>(length) > size - at - 8) break;
    const uint8_t* data = blob + at + 8;
    Log("record " + CodeText(static_cast<ULONG>(type)) + " " + std::to_string(length) + " bytes " +
        Hex(data, static_cast<size_t>(length)));
    if (type == 0x2004 && length == static_cast<int32_t>(kBlockSize)) r.block.emplace(data, data + kBlockSize);
    if (type == 0x2001) TakeFeatures(r, data, static_cast<size_t>(length));
    at += 8 + ((static_cast<size_t>(length) + 3) & ~size_t{3});
  }
}

// The block 0x5006 answers: the one received, with the places and the page.
bool FilledBlock(Renderer& r, uint8_t* out) {
  if (!r.block) return false;
  std::memcpy(out, r.block->data(), kBlockSize);
  static const char* const kItems[6] = {"HFUserName", "HFUserID", "HFDocName", "HFPageNumber", "HFDate", "HFTime"};
  // Where each item's text begins in the block (0: the page number, a number).
  static const size_t kTextAt[6] = {16, 144, 208, 0, 732, 754};
  for (size_t i = 0; i < 6; ++i) {
    int16_t place;
    std::memcpy(&place, out + kPlacesAt + 2 * i, 2);
    if (r.positions) {
      place = (*r.positions)[i];
    } else {
      // The job's settings, where the render data carries them: an item
      // turned off is not printed, one turned on goes to its place.
      const auto shown = r.features.find(std::string(kItems[i]) + "ToPrint");
      if (shown != r.features.end() && shown->second == "Off") place = -1;
      const bool on = shown == r.features.end() ? place != -1 : shown->second == "On";
      const auto it = r.features.find(std::string(kItems[i]) + "Position");
      if (on && it != r.features.end())
        if (auto p = PlaceOf(it->second)) place = *p;
      // The switches live in the devmode, which the render data does not
      // carry; the block empties the text of an item that is off, so an
      // empty text is not printed. The page number has no text of its own.
      if (kTextAt[i] != 0 && out[kTextAt[i]] == 0 && out[kTextAt[i] + 1] == 0) place = -1;
    }
    std::memcpy(out + kPlacesAt + 2 * i, &place, 2);
  }
  const uint16_t page = static_cast<uint16_t>(r.page.value_or(r.pages));
  std::memcpy(out + kPageAt, &page, 2);
  return true;
}

int Answer(Renderer& r, ULONG code, ULONG inSize, const uint8_t* in, ULONG outSize, uint8_t* out) {
  auto put = [&](const void* data, size_t size) {
    if (out == nullptr || outSize < size) return 0;
    std::memcpy(out, data, size);
    return 1;
  };
  auto request = [&]() -> int {
    if (in == nullptr || inSize < 2) return -1;
    uint16_t value;
    std::memcpy(&value, in, 2);
    return value;
  };
  switch (code) {
    case 0x5001: {
      if (in == nullptr || inSize < 4 || out == nullptr || outSize < 44) return 0;
      int32_t phase;
      std::memcpy(&phase, in, 4);
      if (phase != 0 && phase != 1) return 0;
      uint8_t reply[44];
      std::memcpy(reply, r.phase[phase].data(), 12);
      std::memcpy(reply + 12, r.frame[0].data(), 16);
      std::memcpy(reply + 28, r.frame[1].data(), 16);
      return put(reply, sizeof(reply));
    }
    case 0x5003:
    case 0x5008: {
      if (out != nullptr && outSize >= 4) std::memset(out, 0, 4);
      return 1;
    }
    case 0x5004:
    case 0x502B:
    case 0x5044:
      return 1;
    case 0x5006: {
      if (out == nullptr || outSize < kBlockSize) return 0;
      return FilledBlock(r, out) ? 1 : 0;
    }
    case 0x5007:
      if (in == nullptr || inSize < kBlockSize) return 0;
      r.block.emplace(in, in + kBlockSize);
      return 1;
    case 0x500D: {
      const int32_t page = r.page.value_or(r.pages);
      return put(&page, 4);
    }
    case 0x5043: {
      const int32_t job = r.job.value_or(static_cast<int32_t>(r.jobId));
      return put(&job, 4);
    }
    case 0x5028: {
      uint8_t block[12] = {};
      if (!r.blocks[0].empty())
        std::memcpy(block, r.blocks[0].data(), std::min<size_t>(r.blocks[0].size(), sizeof(block)));
      return put(block, sizeof(block));
    }
    case 0x502E:
    case 0x5034: {
      const std::vector<uint8_t>& bytes = r.blocks[code == 0x502E ? 1 : 2];
      const int which = request();
      if (which == 0) {
        const uint32_t count = static_cast<uint32_t>(bytes.size());
        return put(&count, 4);
      }
      if (which == 1) return bytes.empty() ? 0 : put(bytes.data(), bytes.size());
      return 0;
    }
    case kRenderDataEscape:
      if (in == nullptr) return 0;
      TakeRenderData(r, in, inSize);
      return 1;
    default:
      return 0;
  }
}

}  // namespace

UNIRENDER_EXPORT void* QvUniRenderOpen(const char16_t*) {
  auto* renderer = new (std::nothrow) Renderer;
  if (renderer != nullptr) ReadScript(*renderer);
  return renderer;
}

UNIRENDER_EXPORT void QvUniRenderClose(void* renderer) { delete static_cast<Renderer*>(renderer); }

UNIRENDER_EXPORT void QvUniRenderStartDoc(void* renderer, DWORD jobId) {
  if (renderer == nullptr) return;
  auto& r = *static_cast<Renderer*>(renderer);
  r.jobId = jobId;
  r.pages = 0;
}

UNIRENDER_EXPORT void QvUniRenderStartPage(void* renderer) {
  if (renderer != nullptr) ++static_cast<Renderer*>(renderer)->pages;
}

UNIRENDER_EXPORT void QvUniRenderPageFrame(void* renderer, LONG width, LONG height) {
  if (renderer == nullptr || width <= 0 || height <= 0) return;
  auto& r = *static_cast<Renderer*>(renderer);
  // Both frames are the page's printable area: the overlays of a page must
  // stay on its paper whatever size, orientation and resolution it has.
  for (int i = 0; i < 2; ++i)
    if (!r.frameScripted[i]) r.frame[i] = {0, 0, static_cast<float>(width), static_cast<float>(height)};
}

UNIRENDER_EXPORT int QvUniRenderEscape(void* renderer, ULONG code, ULONG inSize, const void* in, ULONG outSize,
                                       void* out) {
  if (renderer == nullptr) return 0;
  auto& r = *static_cast<Renderer*>(renderer);
  const auto* input = static_cast<const uint8_t*>(in);
  Log("escape " + CodeText(code) + (input != nullptr && inSize > 0 ? " " + Hex(input, inSize) : std::string()));
  if (r.fail.count(code) != 0) return 0;
  return Answer(r, code, input != nullptr ? inSize : 0, input, out != nullptr ? outSize : 0,
                static_cast<uint8_t*>(out));
}
