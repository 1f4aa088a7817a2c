// Fonts: the face names the plug-ins ask for are mapped to the bundled DejaVu
// fonts through fontconfig, and FreeType gives the metrics and glyphs. Advances
// are unhinted and rounded per glyph, with no kerning, so measuring never
// depends on hinting. The dialog faces are drawn in DejaVu Sans Condensed at an
// em of 10.5 x P / 8 pixels (P the size in points at 96 DPI), which gives an
// average width of 6 and a height of 13 at 8 points, as the dialog base units
// assume. The raster faces (System, Fixedsys, Terminal) report the sizes of
// their LOGFONTW.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <map>
#include <unordered_map>

#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"

namespace qvplat::gdi {
namespace {

struct FontLibrary {
  FT_Library library = nullptr;
  std::map<char16_t, FT_Face> fallbacks;  // a face for characters the DejaVu fonts lack
  std::map<std::string, FT_Face> faces;  // by file
  std::map<std::string, std::unique_ptr<RealFont>> fonts;  // by LOGFONTW key
  std::mutex lock;
};

FontLibrary& Library() {
  static FontLibrary* lib = [] {
    auto* l = new FontLibrary;
    if (FT_Init_FreeType(&l->library) != 0) l->library = nullptr;
    FcInit();
    // fontconfig's configuration goes with the process.
    std::atexit([] { FcFini(); });
    return l;
  }();
  return *lib;
}

enum class Family { Dialog, Sans, Serif, Mono, Raster };

// The family a face name maps to.
Family FamilyOf(std::u16string_view face, BYTE pitchAndFamily) {
  const std::u16string f = Lower(face);
  static const std::pair<const char16_t*, Family> kTable[] = {
      {u"ms shell dlg", Family::Dialog},     {u"ms shell dlg 2", Family::Dialog}, {u"ms sans serif", Family::Dialog},
      {u"microsoft sans serif", Family::Dialog}, {u"tahoma", Family::Dialog},     {u"segoe ui", Family::Dialog},
      {u"ms ui gothic", Family::Dialog},     {u"meiryo ui", Family::Dialog},      {u"system", Family::Raster},
      {u"fixedsys", Family::Raster},         {u"terminal", Family::Raster},       {u"arial", Family::Sans},
      {u"helvetica", Family::Sans},          {u"verdana", Family::Sans},          {u"arial black", Family::Sans},
      {u"dejavu sans", Family::Sans},        {u"times new roman", Family::Serif}, {u"times", Family::Serif},
      {u"georgia", Family::Serif},           {u"dejavu serif", Family::Serif},    {u"courier new", Family::Mono},
      {u"courier", Family::Mono},            {u"lucida console", Family::Mono},   {u"consolas", Family::Mono},
      {u"dejavu sans mono", Family::Mono},
  };
  for (const auto& [name, family] : kTable)
    if (f == name) return family;
  if ((pitchAndFamily & 3) == 1 || (pitchAndFamily & 0xF0) == 0x30) return Family::Mono;
  if ((pitchAndFamily & 0xF0) == 0x10) return Family::Serif;
  return Family::Dialog;
}

// The font file of a family and style, through fontconfig.
std::string MatchFile(Family family, bool bold, bool italic) {
  const char* name = family == Family::Serif ? "DejaVu Serif" : family == Family::Mono ? "DejaVu Sans Mono" : "DejaVu Sans";
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_OBLIQUE : FC_SLANT_ROMAN);
  if (family == Family::Dialog || family == Family::Raster)
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_SEMICONDENSED);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  std::string file;
  FcChar8* path = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) file = reinterpret_cast<char*>(path);
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

FT_Face FaceOf(FontLibrary& lib, const std::string& file) {
  auto it = lib.faces.find(file);
  if (it != lib.faces.end()) return it->second;
  FT_Face face = nullptr;
  if (lib.library == nullptr || file.empty() || FT_New_Face(lib.library, file.c_str(), 0, &face) != 0) face = nullptr;
  lib.faces.emplace(file, face);
  return face;
}

// A request's face name: up to its end, or the whole field when a caller
// filled it without one.
std::u16string_view FaceNameOf(const LOGFONTW& lf) {
  const auto* end = std::find(std::begin(lf.lfFaceName), std::end(lf.lfFaceName), u'\0');
  return std::u16string_view(lf.lfFaceName, static_cast<size_t>(end - std::begin(lf.lfFaceName)));
}

std::string KeyOf(const LOGFONTW& lf) {
  std::string key(reinterpret_cast<const char*>(&lf), offsetof(LOGFONTW, lfFaceName));
  key += ToUtf8(Lower(FaceNameOf(lf)));
  return key;
}

// A face that has a character the chosen one lacks (a CJK font, say), found
// through fontconfig by character set; NULL when none is installed.
FT_Face FallbackFor(FontLibrary& lib, char16_t c) {
  auto it = lib.fallbacks.find(c);
  if (it != lib.fallbacks.end()) return it->second;
  FT_Face face = nullptr;
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* set = FcCharSetCreate();
  FcCharSetAddChar(set, c);
  FcPatternAddCharSet(pattern, FC_CHARSET, set);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* path = nullptr;
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
    FT_Face candidate = FaceOf(lib, reinterpret_cast<char*>(path));
    if (candidate != nullptr && FT_Get_Char_Index(candidate, c) != 0) face = candidate;
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  FcCharSetDestroy(set);
  lib.fallbacks.emplace(c, face);
  return face;
}

struct GlyphCache {
  std::unordered_map<uint64_t, Glyph> glyphs;
};

GlyphCache& Glyphs() {
  static GlyphCache* cache = new GlyphCache;
  return *cache;
}

void SetSize(FT_Face face, double em) {
  FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72);
}

}  // namespace

const Glyph* RealFont::GlyphOf(char16_t c) const {
  if (face == nullptr) return nullptr;
  if (c < latin.size()) {
    if (const Glyph* known = latin[c].load(std::memory_order_acquire)) return known;
  }
  FontLibrary& lib = Library();
  std::lock_guard<std::mutex> guard(lib.lock);
  const uint64_t key = (reinterpret_cast<uint64_t>(this) << 16) ^ c;
  GlyphCache& cache = Glyphs();
  auto it = cache.glyphs.find(key);
  if (it != cache.glyphs.end()) {
    if (c < latin.size()) latin[c].store(&it->second, std::memory_order_release);
    return &it->second;
  }
  auto ftFace = static_cast<FT_Face>(face);
  if (FT_Get_Char_Index(ftFace, c) == 0 && c > 0x7F) {
    if (FT_Face other = FallbackFor(lib, c)) ftFace = other;
  }
  SetSize(ftFace, em);
  Glyph g;
  if (FT_Load_Char(ftFace, c, FT_LOAD_NO_HINTING | FT_LOAD_RENDER) == 0) {
    FT_GlyphSlot slot = ftFace->glyph;
    g.advance = static_cast<int>(std::lround(slot->linearHoriAdvance / 65536.0));
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(slot->bitmap.width);
    g.height = static_cast<int>(slot->bitmap.rows);
    g.coverage.resize(static_cast<size_t>(g.width) * g.height);
    for (int y = 0; y < g.height; ++y)
      memcpy(g.coverage.data() + static_cast<size_t>(y) * g.width, slot->bitmap.buffer + y * slot->bitmap.pitch,
             static_cast<size_t>(g.width));
  }
  // The cache's nodes stay where they are as it grows.
  const Glyph* made = &cache.glyphs.emplace(key, std::move(g)).first->second;
  if (c < latin.size()) latin[c].store(made, std::memory_order_release);
  return made;
}

int RealFont::Advance(char16_t c) const {
  const Glyph* g = GlyphOf(c);
  return g != nullptr ? g->advance : aveCharWidth;
}

namespace {

// Whether two LOGFONTWs are the same request byte for byte (the face names
// up to their ends): the same key, so the same realised font.
bool SameRequest(const LOGFONTW& a, const LOGFONTW& b) {
  if (std::memcmp(&a, &b, offsetof(LOGFONTW, lfFaceName)) != 0) return false;
  for (size_t i = 0; i < LF_FACESIZE; ++i) {
    if (a.lfFaceName[i] != b.lfFaceName[i]) return false;
    if (a.lfFaceName[i] == 0) return true;
  }
  return true;
}

// The last fonts a thread asked for, answered without the key's conversion
// or the lock: text calls ask for the DC's font at each call, a line drawn
// asks twice, and a page's painting goes back and forth between a few fonts
// (the dialog's, its bold one, the system font). The realised fonts live
// for the process.
struct RecentFonts {
  static constexpr int kCount = 4;
  LOGFONTW asked[kCount]{};
  const RealFont* font[kCount]{};
  int next = 0;  // the entry the next new font takes

  const RealFont* Find(const LOGFONTW& lf) const {
    for (int i = 0; i < kCount; ++i)
      if (font[i] != nullptr && SameRequest(lf, asked[i])) return font[i];
    return nullptr;
  }
  const RealFont& Keep(const LOGFONTW& lf, const RealFont* realised) {
    asked[next] = lf;
    font[next] = realised;
    next = (next + 1) % kCount;
    return *realised;
  }
};

}  // namespace

const RealFont& Realize(const LOGFONTW& lf) {
  thread_local RecentFonts recent;
  if (const RealFont* known = recent.Find(lf)) return *known;
  FontLibrary& lib = Library();
  const std::string key = KeyOf(lf);
  {
    std::lock_guard<std::mutex> guard(lib.lock);
    auto it = lib.fonts.find(key);
    if (it != lib.fonts.end()) return recent.Keep(lf, it->second.get());
  }
  auto font = std::make_unique<RealFont>();
  const std::u16string_view faceName = FaceNameOf(lf);
  const Family family = FamilyOf(faceName, lf.lfPitchAndFamily);
  const bool bold = lf.lfWeight >= 600 || (family == Family::Raster && lf.lfWeight == 0);
  font->faceName = faceName.empty() ? u"MS Shell Dlg" : std::u16string(faceName);
  font->weight = lf.lfWeight == 0 ? FW_NORMAL : static_cast<int>(lf.lfWeight);
  font->italic = lf.lfItalic != 0;
  font->underline = lf.lfUnderline != 0;
  font->strikeOut = lf.lfStrikeOut != 0;
  font->charSet = lf.lfCharSet;
  font->pitchAndFamily = family == Family::Mono ? 0x31 : 0x22;
  std::lock_guard<std::mutex> guard(lib.lock);
  font->file = MatchFile(family, bold, font->italic);
  FT_Face face = FaceOf(lib, font->file);
  font->face = face;
  // The ratio of a cell (ascender + descender) to the em.
  double cellPerEm = 1.164;
  if (face != nullptr && face->units_per_EM > 0)
    cellPerEm = (face->ascender - face->descender) / static_cast<double>(face->units_per_EM);
  const LONG height = lf.lfHeight;
  if (height < 0) {
    // The size in whole points, as a template's point size comes back from
    // its pixel height (MulDiv both ways), then 10.5 / 8 pixels a point.
    const LONG points = (-height * 72 + 48) / 96;
    font->em = (points > 0 ? points : 1) * 10.5 / 8.0;
  }
  else if (height > 0)
    font->em = height / cellPerEm;
  else
    font->em = 10.5;
  if (face != nullptr) {
    const double scale = font->em / face->units_per_EM;
    font->ascent = static_cast<int>(std::ceil(face->ascender * scale));
    font->descent = static_cast<int>(std::ceil(-face->descender * scale));
    font->internalLeading = font->ascent + font->descent - static_cast<int>(std::lround(font->em));
    if (font->internalLeading < 0) font->internalLeading = 0;
    font->maxCharWidth = static_cast<int>(std::ceil((face->bbox.xMax - face->bbox.xMin) * scale));
    // The average width of the letters, as dialog base units measure it.
    SetSize(face, font->em);
    double sum = 0;
    for (char16_t c = u'A'; c <= u'z'; c = (c == u'Z' ? u'a' : static_cast<char16_t>(c + 1))) {
      if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING) == 0) sum += std::lround(face->glyph->linearHoriAdvance / 65536.0);
    }
    font->aveCharWidth = static_cast<int>(std::lround(sum / 52));
  } else {
    font->ascent = static_cast<int>(std::lround(font->em * 0.93));
    font->descent = static_cast<int>(std::lround(font->em * 0.24));
    font->aveCharWidth = static_cast<int>(std::lround(font->em * 0.5));
    font->maxCharWidth = static_cast<int>(std::lround(font->em));
  }
  if (family == Family::Raster && height > 0) {
    // A raster face reports the cell it was asked for.
    font->em = height / cellPerEm;
    font->descent = std::max(1, height / 5);
    font->ascent = height - font->descent;
    if (lf.lfWidth > 0) font->aveCharWidth = lf.lfWidth;
  }
  // Another thread may have realised the same font meanwhile: keep the first.
  return recent.Keep(lf, lib.fonts.emplace(key, std::move(font)).first->second.get());
}

const RealFont& DcFont(const DeviceContext& dc) { return Realize(SelectedFont(dc)); }

namespace {

struct OutlineSink {
  std::vector<DeviceContext::PathPoint>* path;
  double x, y, scale;
  DeviceContext::PathPoint At(const FT_Vector* v, BYTE kind) const {
    return DeviceContext::PathPoint{x + v->x / 64.0, y - v->y / 64.0, kind};
  }
  FT_Vector last{};
};

int MoveTo(const FT_Vector* to, void* user) {
  auto* s = static_cast<OutlineSink*>(user);
  if (!s->path->empty() && s->path->back().kind != 6 /* PT_MOVETO */) s->path->back().kind |= 1;  // PT_CLOSEFIGURE
  s->path->push_back(s->At(to, 6));
  s->last = *to;
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* s = static_cast<OutlineSink*>(user);
  s->path->push_back(s->At(to, 2));
  s->last = *to;
  return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* s = static_cast<OutlineSink*>(user);
  // A quadratic curve as the cubic with the same shape.
  FT_Vector c1{s->last.x + 2 * (control->x - s->last.x) / 3, s->last.y + 2 * (control->y - s->last.y) / 3};
  FT_Vector c2{to->x + 2 * (control->x - to->x) / 3, to->y + 2 * (control->y - to->y) / 3};
  s->path->push_back(s->At(&c1, 4));
  s->path->push_back(s->At(&c2, 4));
  s->path->push_back(s->At(to, 4));
  s->last = *to;
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* s = static_cast<OutlineSink*>(user);
  s->path->push_back(s->At(c1, 4));
  s->path->push_back(s->At(c2, 4));
  s->path->push_back(s->At(to, 4));
  s->last = *to;
  return 0;
}

}  // namespace

void AppendGlyphOutline(const RealFont& font, char16_t c, double x, double y,
                        std::vector<DeviceContext::PathPoint>* path) {
  if (font.face == nullptr) return;
  FontLibrary& lib = Library();
  std::lock_guard<std::mutex> guard(lib.lock);
  auto face = static_cast<FT_Face>(font.face);
  SetSize(face, font.em);
  if (FT_Load_Char(face, c, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return;
  FT_Outline_Funcs funcs{};
  funcs.move_to = &MoveTo;
  funcs.line_to = &LineTo;
  funcs.conic_to = &ConicTo;
  funcs.cubic_to = &CubicTo;
  OutlineSink sink{path, x, y, 1.0};
  const size_t start = path->size();
  FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
  if (path->size() > start) path->back().kind |= 1;  // PT_CLOSEFIGURE
}

}  // namespace qvplat::gdi
