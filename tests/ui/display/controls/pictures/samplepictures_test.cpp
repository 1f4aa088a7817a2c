// The sample models' pictures, read from their built resource DLLs: every
// bitmap is a drawing (none is the placeholder that showed its number on a
// flat field), the id a picture carries in its first row is its own, every
// picture a model's description names is in one of its modules, and the
// page-layout pictures of two different settings differ, so a person can
// tell the settings apart.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/kernel/peimage.h"
#include "platform/win32.h"
#include "tests/support/picture_marker.h"
#include "tests/support/platform_fixture.h"
#include "tests/support/sample_printer.h"

// A named namespace: the test files of a folder are compiled as one unit.
namespace samplepictures {

namespace fs = std::filesystem;

uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(r << 16 | g << 8 | b); }

uint32_t U32(std::span<const BYTE> b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// A bitmap, read pixel by pixel (most checks stop at the first pixels).
struct Picture {
  int width = 0;
  int height = 0;
  int bits = 0;
  uint32_t used = 0;
  size_t stride = 0;
  std::vector<BYTE> dib;
  // The colour at (x, y) from the top, 0x00RRGGBB; ~0 for an index past
  // the colour table.
  uint32_t At(int x, int y) const {
    const size_t row = 40 + 4 * used + stride * (height - 1 - y);  // bottom-up rows
    const uint32_t index = bits == 8 ? dib[row + x] : (dib[row + x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0x0F;
    if (index >= used) return ~0u;
    const size_t entry = 40 + 4 * index;
    return Rgb(dib[entry + 2], dib[entry + 1], dib[entry]);
  }
};

// The sample's pictures are palette bitmaps of 4 or 8 bits with an info
// header; anything else fails.
bool Decode(std::span<const BYTE> dib, Picture* out) {
  if (dib.size() < 40 || U32(dib, 0) != 40) return false;
  out->width = static_cast<int>(U32(dib, 4));
  out->height = static_cast<int>(U32(dib, 8));
  out->bits = dib[14] | dib[15] << 8;
  if (out->width <= 0 || out->height <= 0 || (out->bits != 4 && out->bits != 8)) return false;
  out->used = U32(dib, 32) != 0 ? U32(dib, 32) : (1u << out->bits);
  out->stride = ((static_cast<size_t>(out->width) * out->bits + 31) / 32) * 4;
  if (out->used > (1u << out->bits) || dib.size() < 40 + 4 * out->used + out->stride * out->height) return false;
  out->dib.assign(dib.begin(), dib.end());
  return true;
}

BOOL CollectName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR list) {
  if (IS_INTRESOURCE(name)) reinterpret_cast<std::vector<int>*>(list)->push_back(static_cast<int>(
      reinterpret_cast<uintptr_t>(name)));
  return TRUE;
}

// Every bitmap of a module, by id.
std::map<int, Picture> Bitmaps(HMODULE module) {
  std::vector<int> ids;
  EnumResourceNamesW(module, RT_BITMAP, CollectName, reinterpret_cast<LONG_PTR>(&ids));
  std::map<int, Picture> pictures;
  for (int id : ids) {
    std::span<const BYTE> bytes;
    Picture picture;
    EXPECT_TRUE(qvplat::BitmapResource(module, MAKEINTRESOURCEW(id), &bytes)) << id;
    EXPECT_TRUE(Decode(bytes, &picture)) << "bitmap " << id << " is no 4- or 8-bit palette bitmap";
    pictures[id] = picture;
  }
  return pictures;
}

// The first-row id marker of a picture; -1 when there is none.
int MarkedId(const Picture& p) {
  if (p.width < 2) return -1;
  const auto colour = [](uint32_t rgb) {
    return prntest::MarkerColour{static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                 static_cast<uint8_t>(rgb)};
  };
  return prntest::MarkedPictureId(colour(p.At(0, 0)), colour(p.At(1, 0)));
}

// A placeholder drew nothing but black, white, magenta and its field
// RGB(id >> 8, id & 0xFF, 90) besides its marker: the id in black digits on
// the field, or an outlined white sheet on magenta.
bool IsPlaceholder(int id, const Picture& p) {
  const std::set<uint32_t> plain = {Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(255, 0, 255),
                                    Rgb(id >> 8 & 0xFF, id & 0xFF, 90)};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      if (y == 0 && x < 2 && MarkedId(p) == id) continue;
      if (!plain.count(p.At(x, y))) return false;
    }
  return true;
}

// The picture ids a model folder's description files name as
// "RESDLL.<module>.<id>" after `key` ("*Bitmap:" or "*Icon:").
std::set<int> NamedPictures(const fs::path& folder, const std::string& key = "*Bitmap:") {
  std::set<int> ids;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".kwl" && ext != ".kwi" && ext != ".kwlt") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string body = text.str();
    for (size_t at = body.find(key); at != std::string::npos; at = body.find(key, at + 1)) {
      // The value up to the end of its line: RESDLL, the module, the id.
      const size_t end = body.find('\n', at);
      std::string value = body.substr(at + key.size(), end == std::string::npos ? end : end - at - key.size());
      const size_t start = value.find_first_not_of(" \t");
      if (start == std::string::npos || value.compare(start, 7, "RESDLL.") != 0) continue;
      const size_t dot = value.rfind('.');
      if (dot != std::string::npos && dot + 1 < value.size() && std::isdigit(static_cast<unsigned char>(value[dot + 1])))
        ids.insert(std::atoi(value.c_str() + dot + 1));
    }
  }
  return ids;
}

struct Model {
  const char* folder;
  const char* module;
};
const Model kModels[] = {{"qvc4510", "QVC4510R.DLL"}, {"qvp4510", "QVP4510R.DLL"}, {"qvp4510-qdn", "QVP4510Q.DLL"}};

class SamplePicturesTest : public prntest::PlatformTest {
 protected:
  // The pictures of every module of a model folder, decoded once for the
  // whole program.
  static const std::map<int, Picture>& Load(const fs::path& folder) {
    static std::map<fs::path, std::map<int, Picture>> loaded;
    if (auto it = loaded.find(folder); it != loaded.end()) return it->second;
    std::map<int, Picture>& all = loaded[folder];
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().extension() != ".DLL") continue;
      HMODULE module = LoadLibraryExW(qvplat::WindowsPath(entry.path().string()).c_str(), nullptr,
                                      LOAD_LIBRARY_AS_DATAFILE);
      if (module == nullptr) continue;  // the plug-ins' stand-ins are no resource modules
      for (auto& [id, picture] : Bitmaps(module)) all.emplace(id, std::move(picture));
      FreeLibrary(module);
    }
    return all;
  }
  fs::path Folder(const char* name) { return prntest::SampleModelFolder().parent_path() / name; }
};

TEST_F(SamplePicturesTest, EveryPictureOfEverySampleIsADrawingMarkedWithItsOwnId) {
  for (const Model& model : kModels) {
    const fs::path folder = Folder(model.folder);
    if (!fs::exists(folder / model.module)) GTEST_SKIP() << "the sample models are not part of this build";
    const auto pictures = Load(folder);
    EXPECT_FALSE(pictures.empty()) << model.folder;
    for (const auto& [id, picture] : pictures) {
      if (picture.dib.empty()) continue;  // reported by the decoding
      EXPECT_FALSE(IsPlaceholder(id, picture)) << model.folder << ": picture " << id << " is a placeholder";
      const int marked = MarkedId(picture);
      EXPECT_TRUE(marked == -1 || marked == id) << model.folder << ": picture " << id << " is marked " << marked;
    }
    // What the descriptions name is there to be drawn.
    for (int id : NamedPictures(folder)) EXPECT_TRUE(pictures.count(id)) << model.folder << ": picture " << id;
  }
}

// The bytes of a module's resource; empty when it has none.
std::vector<BYTE> ResourceBytes(HMODULE module, int id, LPCWSTR type) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (found == nullptr) return {};
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
  return data == nullptr ? std::vector<BYTE>() : std::vector<BYTE>(data, data + SizeofResource(module, found));
}

// Every icon a description names ("*Icon:", the page orders of the Basic
// tab's box) is an icon of one of its model's modules, and no two of them
// show the same image.
TEST_F(SamplePicturesTest, EveryIconTheDescriptionsNameIsThereAndTheyDiffer) {
  for (const Model& model : kModels) {
    const fs::path folder = Folder(model.folder);
    if (!fs::exists(folder / model.module)) GTEST_SKIP() << "the sample models are not part of this build";
    std::map<std::vector<BYTE>, int> seen;
    for (int id : NamedPictures(folder, "*Icon:")) {
      std::vector<BYTE> image;
      for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != ".DLL" || !image.empty()) continue;
        HMODULE module = LoadLibraryExW(qvplat::WindowsPath(entry.path().string()).c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE);
        if (module == nullptr) continue;
        // The group's first entry names its image (the entry's last two
        // bytes, after the 6-byte header and 12 bytes of the entry).
        const std::vector<BYTE> group = ResourceBytes(module, id, RT_GROUP_ICON);
        if (group.size() >= 20) image = ResourceBytes(module, group[18] | group[19] << 8, RT_ICON);
        FreeLibrary(module);
      }
      EXPECT_FALSE(image.empty()) << model.folder << ": icon " << id;
      if (image.empty()) continue;
      auto [where, added] = seen.emplace(image, id);
      EXPECT_TRUE(added) << model.folder << ": icons " << where->second << " and " << id << " look the same";
    }
    if (std::string(model.folder) == "qvc4510") {
      EXPECT_EQ(seen.size(), 4u);
    }
  }
}

TEST_F(SamplePicturesTest, ThePageLayoutPicturesOfDifferentSettingsDiffer) {
  const fs::path folder = Folder("qvc4510");
  if (!fs::exists(folder / "QVC4510R.DLL")) GTEST_SKIP() << "the sample models are not part of this build";
  const auto pictures = Load(folder);
  // The layout tab's tables (booklet and N-up codes, poster codes, booklet
  // N-up entries), the booklet-creation pictures and the finisher summaries.
  const std::vector<std::pair<int, int>> tables = {{40028, 40285}, {40300, 40723}, {21000, 21079},
                                                   {14000, 14167}, {55120, 55123}, {55151, 55154},
                                                   {55189, 55196}, {55239, 55252}, {55678, 55685},
                                                   {58004, 58007}, {10022, 10023}};
  for (const auto& [first, last] : tables) {
    std::map<uint64_t, int> seen;
    for (int id = first; id <= last; ++id) {
      auto it = pictures.find(id);
      ASSERT_NE(it, pictures.end()) << "picture " << id;
      // Each carries its id: what the tests of the pages read.
      EXPECT_EQ(MarkedId(it->second), id);
      const Picture& p = it->second;
      // What a person sees: the colours of every pixel but the marker's.
      uint64_t face = 14695981039346656037ull;
      for (int y = 0; y < p.height; ++y)
        for (int x = y == 0 ? 2 : 0; x < p.width; ++x) face = (face ^ p.At(x, y)) * 1099511628211ull;
      auto [where, added] = seen.emplace(face, id);
      EXPECT_TRUE(added) << "pictures " << where->second << " and " << id << " look the same";
    }
  }
}

}  // namespace samplepictures
