/*
 * Turns the mixed-size settings into the seven values that decide the layered preview, and
 * supplies the layer tables those values index. Keywords become codes, the codes become small
 * flags, and the flags are packed into indexes. Build fills the tables by unpacking the same bits,
 * so the packing in ComputeMixPreviewState and the layout in Build must change together. The
 * tables and the named layers are built on first use and then shared.
 */
#include "ui/dialogs/mixedsize/mixpreviewqdn.h"

#include <string_view>

#include "framework/datamgr/idatamgr.h"
#include "ui/dialogs/mixedsizepartner.h"

namespace Qvpf {
namespace {

struct KeywordCode {
  std::string_view keyword;
  uint16_t code;
};

// One table for every feature the preview reads. The mixed-size papers
// have the codes the preview tells apart; every other paper has a number
// of its own that matches none of them.
constexpr KeywordCode kMixPreviewKeywordCodes[] = {
    {"Portrait", 1},        {"Landscape", 2},      {"Kanban_S", 40},       {"Kanban", 41},
    {"Kanban_L", 42},       {"Tag", 43},           {"Tag_L", 44},          {"A1", 15},
    {"A2", 16},             {"A3", 8},             {"A4", 9},              {"A5", 11},
    {"A6", 14},             {"B4", 12},            {"B5", 13},             {"B6", 17},
    {"DT_S_A3", 45},        {"SRA3", 46},          {"S_A4", 47},           {"A4_Cover", 48},
    {"4x6", 49},            {"5x7", 50},           {"Statement", 6},       {"Executive", 7},
    {"8x10", 51},           {"846x124", 52},       {"Folio", 18},          {"Legal", 5},
    {"Letter", 1},          {"Letter_Cover", 53},  {"10x11", 54},          {"11x15", 55},
    {"Tabloid", 3},         {"12x18", 56},         {"12x19", 57},          {"126x192", 58},
    {"13x18", 59},          {"13x19", 60},         {"Postcard", 61},       {"Postcard_Double", 62},
    {"JEnv_Kaku2", 63},     {"JEnv_Chou3", 64},    {"JEnv_Chou3_YOU", 65}, {"Env_YOU2", 66},
    {"Env_YOU3", 67},       {"Env_YOU4", 68},      {"Env_C4", 69},         {"Env_C5", 70},
    {"Env_COM10", 20},      {"Env_DL", 27},        {"Env_MONARCH", 37},    {"16KAI", 258},
    {"16KAI_VKR", 283},     {"8KAI", 257},         {"8KAI_VKR", 282},      {"LONG", 71},
    {"LONG_A", 72},         {"LONG_Ax3", 73},      {"LONG_Ax4", 74},       {"LONG_B", 75},
    {"LONG_Bx3", 76},       {"LONG_Bx4", 77},      {"SpecifySize", 256},   {"On", 1},
    {"Off", 0},             {"Staple1", 1},        {"Staple2", 2},         {"Staple4", 2},
    {"None", 0},            {"2Hole", 0},          {"3Hole", 2},           {"4Hole", 1},
};

constexpr int32_t kLevel = 3;

// A failed read becomes an empty string, which has no row in the code table, so the setting keeps
// its default.
std::string Option(IDataMgr* dataMgr, const char* feature) {
  std::string option;
  if (FAILED(dataMgr->GetOptionString(feature, option))) option.clear();
  return option;
}

// The paper group: A 0, B 1, inch 2, Chinese 3; -1 for none.
int32_t GroupOf(uint16_t paper) {
  // The cases are A3 and A4, B4 and B5, Tabloid and Letter, then the 8KAI and 16KAI papers. The
  // group number is multiplied into both s[1] and the picture ids, so renumbering the groups would
  // select other papers' pages.
  switch (paper) {
    case 8:
    case 9: return 0;
    case 12:
    case 13: return 1;
    case 3:
    case 1: return 2;
    case 257:
    case 258:
    case 282:
    case 283: return 3;
    default: return -1;
  }
}

bool IsSmallCode(uint16_t paper) {
  // A4, B5, Letter and the two 16KAI papers: the smaller size of each group.
  return paper == 9 || paper == 13 || paper == 1 || paper == 258 || paper == 283;
}

FinishingLayerRow Row(int32_t id, int32_t x, int32_t y) { return {id, x, y, kLevel}; }

MixPreviewLayerTables Build() {
  MixPreviewLayerTables t;
  t.notMixed = {Row(56568, 0, 0), Row(56569, 0, 0)};
  // Steps 1 and 3 are indexed by s[0] = 4 * fold + 2 * big + x. An unfolded A4 portrait has index
  // 0 and takes 24034 at 32, 31; an unfolded A3 portrait has x = 1, index 3, and takes 24037 at
  // 40, 19.
  t.steps[0] = {Row(24034, 32, 31), Row(24035, 40, 19), Row(24036, 32, 31), Row(24037, 40, 19),
                Row(24038, 32, 31), Row(24039, 40, 19), Row(24036, 32, 31), Row(24037, 40, 19)};
  t.steps[2] = {Row(24036, 27, 26),  Row(24037, 35, 14), Row(24120, 27, 26), Row(24121, 35, 14),
                Row(24036, 27, 26),  Row(24037, 35, 14), Row(24122, 27, 14), Row(24123, 23, 14)};
  // Steps 2, 4 and 5 by s1 = 128 Z + 32 G + 16 B + 8 Y + 4 W + r: the other
  // size's pages, the big paper's turned sheet, and the document's pages.
  t.steps[1].resize(256);
  // Combinations the loop doesn't assign keep the value-initialized row from resize: step 2 has
  // none for unfolded big paper, and step 4 has rows for that case alone.
  t.steps[3].resize(256);
  t.steps[4].resize(256);
  for (int32_t s1 = 0; s1 < 256; ++s1) {
    // Shifts bind tighter than the mask. s1 = 155 unpacks to z 1, g 0, b 1, y 1, w 0, r 3.
    const int32_t z = s1 >> 7 & 1, g = s1 >> 5 & 3, b = s1 >> 4 & 1, y = s1 >> 3 & 1, w = s1 >> 2 & 1, r = s1 & 3;
    // True for rotation "Portrait" (2) and "All" (3), the values that select the second picture of
    // a pair in steps 2 and 4.
    const int32_t turned = r >= 2 ? 1 : 0;
    // For s1 = 34 (g 1, r 2, the rest 0) the row is 24040 + 4 + 1 = 24045 at 80, 45.
    if (z == 0 && b == 0)
      t.steps[1][s1] = w == 0 ? Row(24040 + 4 * g + turned, 80, g == 1 ? 45 : 44) : Row(24042 + 4 * g + turned, 75, 57);
    else if (z == 1)
      t.steps[1][s1] = Row(24056 + 16 * g + 8 * b + 4 * y + 2 * w + turned, b == 0 ? 97 : 101, b == 0 ? 87 : 74);
    // For s1 = 22 (b 1, w 1, r 2) the row is 24124 + 2 + 1 = 24127 at 63, 31.
    if (z == 0 && b == 1) t.steps[3][s1] = Row(24124 + 4 * g + 2 * w + turned, w == 0 ? 68 : 63, w == 0 ? 26 : 31);
    // Step 5 takes its second picture for each rotation but "Off", unlike steps 2 and 4. For s1 =
    // 43 (g 1, y 1, r 3) that is 24140 + 2 + 1 = 24143 at 52, 31.
    const int32_t rotated = r != 0 ? 1 : 0;
    if (b == 0)
      t.steps[4][s1] = Row(24140 + 2 * g + rotated, y == 0 ? 35 : 52, y == 0 ? 53 : 31);
    else if (z == 1)
      t.steps[4][s1] = Row(24148 + 2 * g + rotated, 41, 51);
    else
      t.steps[4][s1] = Row(24043, 48, 63);
  }
  // One row is enough, as s[2] is either 0 or kMixNoIndex.
  t.steps[5] = {Row(24156, 52, 39)};
  // Indexed by s[3] = 6 * big + 3 * x + staples, so each group of three starts with an empty row
  // for no staples. Small landscape paper with two staples has index 3 + 2 = 5: 23807 at 51, 16.
  t.steps[6] = {{},  Row(23806, 29, 28), Row(23805, 29, 42), {}, Row(23806, 37, 16), Row(23807, 51, 16),
                {},  Row(23806, 30, 29), Row(23805, 32, 42), {}, Row(23806, 38, 17), Row(23807, 51, 19)};
  // Indexed by s[4] = 8 * big + 4 * x + holes, in the order none, two, three, four holes. Big
  // portrait paper with three holes has index 8 + 4 + 2 = 14: 23832 at 45, 21.
  t.steps[7] = {{}, Row(23823, 30, 53), Row(23827, 30, 36), Row(23825, 30, 36),
                {}, Row(23828, 62, 17), Row(23832, 45, 17), Row(23830, 45, 17),
                {}, Row(23823, 34, 53), Row(23827, 34, 36), Row(23825, 34, 36),
                {}, Row(23828, 62, 21), Row(23832, 45, 21), Row(23830, 45, 21)};
  return t;
}

}  // namespace

// Codes repeat across features ("Portrait", "Letter", "On" and "Staple1" are all 1), so a code has
// meaning only together with the feature it was read from. An unknown keyword leaves the output
// argument untouched.
bool MixPreviewKeywordCode(const std::string& keyword, uint16_t& code) {
  for (const KeywordCode& row : kMixPreviewKeywordCodes) {
    if (row.keyword == keyword) {
      code = row.code;
      return true;
    }
  }
  return false;
}

MixPreviewSettings ReadMixPreviewSettings(IDataMgr* dataMgr) {
  MixPreviewSettings s;
  uint16_t code = 0;
  if (MixPreviewKeywordCode(Option(dataMgr, "Orientation"), code)) s.orientation = code;
  if (MixPreviewKeywordCode(Option(dataMgr, "MixPageOrientation"), code)) s.otherOrientation = code;
  if (MixPreviewKeywordCode(Option(dataMgr, "PaperSize"), code)) s.paper = code;
  if (MixPreviewKeywordCode(Option(dataMgr, "StapleInMenu"), code)) s.staple = code;
  const std::string punch = Option(dataMgr, "PunchHoleInMenu");
  // "2Hole" and "None" share code 0, so the presence of holes has to be kept apart from the hole
  // code.
  if (MixPreviewKeywordCode(punch, code)) {
    s.holesPresent = punch != "None" ? 1 : 0;
    s.hole = code;
  }
  const std::string rotation = Option(dataMgr, "ImageRotation");
  // Not taken from the code table, where "Portrait" is 1 and "Landscape" 2: the rotation numbers
  // them the other way round.
  s.rotation = rotation == "Landscape" ? 1 : rotation == "Portrait" ? 2 : rotation == "All" ? 3 : 0;
  if (MixPreviewKeywordCode(Option(dataMgr, "ZFoldHalfSheet"), code)) s.zFold = code;
  return s;
}

// Derives all seven values from one reading of the settings. An unfolded A3 with both orientations
// portrait and rotation "Off" gives big 1, x 1, y 0 and w 0, hence s[0] = 3 and s[1] = 16; without
// staples and holes s[3] = 9 and s[4] = 12.
MixPreviewState ComputeMixPreviewState(IDataMgr* dataMgr) {
  const MixPreviewSettings m = ReadMixPreviewSettings(dataMgr);
  const int32_t z = m.zFold != 0 ? 1 : 0;
  const int32_t group = GroupOf(m.paper);
  // A paper outside the groups counts as big.
  const int32_t big = group < 0 || !IsSmallCode(m.paper) ? 1 : 0;
  const bool portrait = m.orientation == 1;
  const bool otherPortrait = m.otherOrientation == 1;
  int32_t x = 0, y = 0, w = 0;
  // Whichever size the document has, y marks landscape pages of the small size and w those of the
  // big one. x follows the document's own orientation, but in the opposite sense for big paper.
  if (big) {
    x = portrait;
    w = !portrait;
    y = !otherPortrait;
  } else {
    x = y = !portrait;
    w = !otherPortrait;
  }
  const int32_t r = m.rotation >= 1 && m.rotation <= 3 ? static_cast<int32_t>(m.rotation) : 0;
  // Any other code counts as no staples, which keeps s[3] below the twelve rows of step 7.
  const int32_t staples = m.staple == 1 || m.staple == 2 ? static_cast<int32_t>(m.staple) : 0;
  // Reorders the hole codes to the columns of step 8: "2Hole" 0 becomes 1, "3Hole" 2 stays 2,
  // "4Hole" 1 becomes 3.
  const int32_t holes = m.holesPresent == 0 ? 0 : m.hole == 0 ? 1 : m.hole == 2 ? 2 : m.hole == 1 ? 3 : 0;
  MixPreviewState st;
  st.s[0] = static_cast<uint16_t>(4 * z + 2 * big + x);
  // The largest sum is 128 + 96 + 16 + 8 + 4 + 3 = 255, the last of the 256 rows. A paper without
  // a group must not reach the formula, as -1 would distort the index; it gets no row in steps 2,
  // 4 and 5.
  st.s[1] = group < 0 ? kMixNoIndex : static_cast<uint16_t>(128 * z + 32 * group + 16 * big + 8 * y + 4 * w + r);
  // The table's fold layer belongs to Z-folded big paper that isn't portrait.
  st.s[2] = z == 1 && big == 1 && w == 1 ? 0 : kMixNoIndex;
  st.s[3] = static_cast<uint16_t>(6 * big + 3 * x + staples);
  st.s[4] = static_cast<uint16_t>(8 * big + 4 * x + holes);
  std::string enabled;
  // An unreadable switch counts as off here, and a paper in neither macro shows the unmixed
  // picture even with the switch on.
  st.s[5] = SUCCEEDED(dataMgr->GetOptionString("EnableMixSizePrint", enabled)) && enabled == "True" &&
                    (IsCurrentPaperInMacro(dataMgr, kSmallPaperMacro) || IsCurrentPaperInMacro(dataMgr, kBigPaperMacro))
                ? 1
                : 0;
  // 0 is no Z-fold, 1 binding on the left, 2 any other answer, an unreadable one included.
  st.s[6] = m.zFold == 0 ? 0 : Option(dataMgr, "ZFoldHalfSheetOrientation") == "LeftBind" ? 1 : 2;
  return st;
}

const MixPreviewLayerTables& GetMixPreviewLayerTables() {
  static const MixPreviewLayerTables tables = Build();
  return tables;
}

// The names are the exact strings BuildMixedLayers composes: binding side, then paper code and
// orientation letters, with a final "r" for turned pages. "lA3lpr" is left binding, partner A3,
// landscape document, portrait other pages, turned. A combination without a name here falls back
// to the step's table row. Several entries reuse pictures of the step tables at other positions,
// such as 24036 for "lpu" and "rll".
const std::vector<MixPreviewNamedLayer>& MixPreviewNamedLayers() {
  static const std::vector<MixPreviewNamedLayer> layers = {
      {"lbp", 26113, 23, 44, 3},     {"rbl", 26179, 68, 14, 3},     {"lsl", 26112, 40, 44, 3},
      {"lsp", 26178, 63, 31, 3},     {"lA3lpr", 26114, 96, -1, 3},  {"lB4lpr", 26115, 96, -1, 3},
      {"l8Klpr", 26116, 96, -1, 3},  {"lL11lpr", 26117, 96, -1, 3}, {"lA3ll", 26118, 96, -1, 3},
      {"lB4ll", 26119, 96, -1, 3},   {"l8Kll", 26120, 96, -1, 3},   {"lL11ll", 26121, 96, -1, 3},
      {"lA4plr", 26122, 101, 11, 3}, {"lB5plr", 26123, 101, 11, 3}, {"l16Kplr", 26124, 101, 11, 3},
      {"lLTplr", 26125, 101, 11, 3}, {"lA4pp", 26126, 101, 11, 3},  {"lB5pp", 26127, 101, 11, 3},
      {"l16Kpp", 26128, 101, 11, 3}, {"lLTpp", 26129, 101, 11, 3},  {"lA3ppr", 26130, 18, 87, 3},
      {"lB4ppr", 26131, 18, 87, 3},  {"l8Kppr", 26132, 18, 87, 3},  {"lL11ppr", 26133, 18, 87, 3},
      {"lA3plr", 26134, 18, 87, 3},  {"lB4plr", 26135, 18, 87, 3},  {"l8Kplr", 26136, 18, 87, 3},
      {"lL11plr", 26137, 18, 87, 3}, {"rA4lpr", 26138, 31, 87, 3},  {"rB5lpr", 26139, 31, 87, 3},
      {"r16Klpr", 26140, 31, 87, 3}, {"rLTlpr", 26141, 31, 87, 3},  {"rA4llr", 26142, 31, 87, 3},
      {"rB5llr", 26143, 31, 87, 3},  {"r16Kllr", 26144, 31, 87, 3}, {"rLTllr", 26145, 31, 87, 3},
      {"lA3lp", 26146, 96, -1, 3},   {"lB4lp", 26147, 96, -1, 3},   {"l8Klp", 26148, 96, -1, 3},
      {"lL11lp", 26149, 96, -1, 3},  {"lA3llr", 26150, 96, -1, 3},  {"lB4llr", 26151, 96, -1, 3},
      {"l8Kllr", 26152, 96, -1, 3},  {"lL11llr", 26153, 96, -1, 3}, {"lA4pl", 26154, 101, 11, 3},
      {"lB5pl", 26155, 101, 11, 3},  {"l16Kpl", 26156, 101, 11, 3}, {"lLTpl", 26157, 101, 11, 3},
      {"lA4ppr", 26158, 101, 11, 3}, {"lB5ppr", 26159, 101, 11, 3}, {"l16Kppr", 26160, 101, 11, 3},
      {"lLTppr", 26161, 101, 11, 3}, {"lA3pp", 26162, 18, 87, 3},   {"lB4pp", 26163, 18, 87, 3},
      {"l8Kpp", 26164, 18, 87, 3},   {"lL11pp", 26165, 18, 87, 3},  {"lA3pl", 26166, 18, 87, 3},
      {"lB4pl", 26167, 18, 87, 3},   {"l8Kpl", 26168, 18, 87, 3},   {"lL11pl", 26169, 18, 87, 3},
      {"rA4lp", 26170, 31, 85, 3},   {"rB5lp", 26171, 31, 85, 3},   {"r16Klp", 26172, 31, 85, 3},
      {"rLTlp", 26173, 31, 85, 3},   {"rA4ll", 26174, 31, 85, 3},   {"rB5ll", 26175, 31, 85, 3},
      {"r16Kll", 26176, 31, 85, 3},  {"rLTll", 26177, 31, 85, 3},   {"lpu", 24036, 80, 27, 3},
      {"llu", 24037, 35, 62, 3},     {"rll", 24036, 75, 31, 3},     {"lpl", 24037, 40, 51, 3},
      {"lA4p", 24140, 89, 53, 3},    {"lB5p", 24142, 92, 53, 3},    {"l16Kp", 24146, 89, 53, 3},
      {"lLTp", 24144, 93, 53, 3},    {"lA4pr", 24141, 89, 53, 3},   {"lB5pr", 24143, 92, 53, 3},
      {"l16Kpr", 24147, 89, 53, 3},  {"lLTpr", 24145, 93, 53, 3},   {"lA4l", 24141, 52, 80, 3},
      {"lB5l", 24143, 55, 80, 3},    {"l16Kl", 24147, 52, 80, 3},   {"lLTl", 24145, 56, 80, 3},
      {"lA4lr", 24140, 52, 80, 3},   {"lB5lr", 24142, 55, 80, 3},   {"l16Klr", 24146, 52, 80, 3},
      {"lLTlr", 24144, 56, 80, 3},   {"rA3l", 24148, 70, 41, 3},    {"rB4l", 24150, 70, 41, 3},
      {"r8Kl", 24154, 70, 41, 3},    {"rL11l", 24152, 70, 41, 3},   {"rA3lr", 24149, 70, 41, 3},
      {"rB4lr", 24151, 70, 41, 3},   {"r8Klr", 24155, 70, 41, 3},   {"rL11lr", 24153, 70, 41, 3},
      {"lA3p", 24149, 41, 51, 3},    {"lB4p", 24151, 41, 51, 3},    {"l8Kp", 24155, 41, 51, 3},
      {"lL11p", 24153, 41, 51, 3},   {"lA3pr", 24148, 41, 51, 3},   {"lB4pr", 24150, 41, 51, 3},
      {"l8Kpr", 24154, 41, 51, 3},   {"lL11pr", 24152, 41, 51, 3},  {"rl", 26180, 104, 41, 3},
  };
  return layers;
}

}  // namespace Qvpf
