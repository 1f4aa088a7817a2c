/*
 * Supplies the lookups and text steps that fill a header and footer block and turn it back into
 * texts to draw. Option names become place codes, numbers and colours by exact, case-sensitive
 * comparison, and the formatting helpers produce texts sized for the block's fields.
 * JoinHeaderFooterItems reads a filled block and merges the items that share a place. A block from
 * outside has to pass SanitizeHeaderFooterBlock before that, and no function here keeps state
 * between calls.
 */
#include "ui/docevent/headerfooter/headerfooterblock.h"

#include <array>
#include <cstdio>
#include <utility>

#include "platform/winstring.h"
#include "platform/winsys.h"
#include "ui/docevent/headerfooter/formatpositional.h"

namespace Qvpf {

namespace {

struct HfNamedValue {
  const char* name;
  int32_t value;
};

// The first six entries must stay in the order of kHfPlaces, because HeaderFooterPlaceCode finds a
// name here and takes the code at the same index there. Inserting a name among them would shift
// the codes.
constexpr std::array<HfNamedValue, 16> kHfNamedValues = {{
    {"LeftTop", 0x101},
    {"Top", 0x201},
    {"RightTop", 0x301},
    {"LeftBottom", 0x103},
    {"Bottom", 0x203},
    {"RightBottom", 0x303},
    {"Administrator", 0},
    {"User", 1},
    {"UseLoginName", 0},
    {"EnterOwnerName", 1},
    {"NotUse", 2},
    {"UseLoginNameANDIPAddress", 3},
    {"OwnerNameANDIPAddressForAdministrator", 4},
    {"OwnerNameForUser", 5},
    {"OwnerNameAndIPAddressForUser", 6},
    {"OwnerNameForAllUser", 7},
}};

struct HfColour {
  const char* name;
  COLORREF value;
};

// A COLORREF keeps red in its lowest byte: Red, 0x0033FF, is red 255, green 51 and blue 0.
constexpr std::array<HfColour, 7> kHfColours = {{
    {"Black", 0x000000},
    {"Red", 0x0033FF},
    {"Orange", 0x3399FF},
    {"Yellow", 0x00CCFF},
    {"Green", 0x658963},
    {"Blue", 0xCC6633},
    {"Purple", 0x93518D},
}};

constexpr std::array<int16_t, 6> kHfPlaces = {0x101, 0x201, 0x301, 0x103, 0x203, 0x303};

template <size_t N>
void TerminateField(WCHAR (&field)[N]) {
  field[N - 1] = 0;
}

template <size_t N>
WString FieldText(const WCHAR (&field)[N]) {
  // The bound comes first, so a field with no terminator is read to its end and no further.
  size_t length = 0;
  while (length < N && field[length] != 0) ++length;
  return WString(field, length);
}

WString AsciiToWide(const char* text) {
  WString out;
  // The step through unsigned char keeps a byte above 127 from being sign-extended into a large
  // wide value.
  for (const char* p = text; *p != 0; ++p) out.push_back(static_cast<WCHAR>(static_cast<unsigned char>(*p)));
  return out;
}

}  // namespace

int16_t HeaderFooterPlaceCode(const std::string& option) {
  for (size_t i = 0; i < kHfPlaces.size(); ++i) {
    if (option == kHfNamedValues[i].name) return kHfPlaces[i];
  }
  return -1;
}

bool HeaderFooterNamedValue(const std::string& name, int32_t& value) {
  for (const HfNamedValue& entry : kHfNamedValues) {
    if (name == entry.name) {
      value = entry.value;
      return true;
    }
  }
  return false;
}

COLORREF HeaderFooterFontColor(const std::string& option) {
  for (const HfColour& entry : kHfColours) {
    if (option == entry.name) return entry.value;
  }
  return 0;
}

void SanitizeHeaderFooterBlock(HeaderFooterBlock& block) {
  TerminateField(block.userName);
  TerminateField(block.userId);
  TerminateField(block.documentName);
  TerminateField(block.date);
  TerminateField(block.time);
  for (int16_t& place : block.positions) {
    bool known = place == -1 || place == 0;
    for (int16_t code : kHfPlaces) known = known || place == code;
    if (!known) place = -1;
  }
}

WString AnsiRoundTrip(const WString& text, size_t limit) {
  if (text.empty()) return WString();
  // The buffer has room for the limit and the terminator. A longer text makes the conversion fail,
  // so it comes back empty instead of cut: with a limit of 63, 63 bytes pass and 64 give nothing.
  std::string ansi(limit + 1, '\0');
  const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, ansi.data(), static_cast<int>(ansi.size()),
                                        nullptr, nullptr);
  if (bytes <= 0) return WString();
  WString wide(static_cast<size_t>(bytes) + 1, WCH('\0'));
  const int units = MultiByteToWideChar(CP_ACP, 0, ansi.c_str(), -1, wide.data(), static_cast<int>(wide.size()));
  if (units <= 0) return WString();
  // The count includes the terminator, which must not stay in the string's length.
  wide.resize(static_cast<size_t>(units) - 1);
  return wide;
}

void CopyHeaderFooterField(WCHAR* field, size_t capacity, const WString& text) {
  if (field == nullptr || capacity == 0) return;
  const size_t n = std::min(text.size(), capacity - 1);
  text.copy(field, n);
  field[n] = 0;
}

int HeaderFooterDateOrder() {
  DWORD order = 2;
  // With LOCALE_RETURN_NUMBER the value is written as a DWORD, but the size is still given in
  // characters: 4 bytes are 2.
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&order),
                     sizeof(order) / sizeof(WCHAR)) <= 0 ||
      order > 2) {
    return 2;
  }
  return static_cast<int>(order);
}

WString FormatHeaderFooterDate(int order, int year, int month, int day) {
  // The indexes name the arguments, not their order in the text: 1 is the year, 2 the month and 3
  // the day. The year needs "d" because it is passed as a number. 5 March 2024 in order 0 gives
  // "03/05/2024", whose 10 characters and terminator fill the 11 units exactly.
  static const WCHAR* const kFormats[3] = {WSTR("%2s/%3s/%1d"), WSTR("%3s/%2s/%1d"), WSTR("%1d/%2s/%3s")};
  char text[16];
  std::snprintf(text, sizeof(text), "%02d", month);
  const WString monthText = AsciiToWide(text);
  std::snprintf(text, sizeof(text), "%02d", day);
  const WString dayText = AsciiToWide(text);
  const PositionalArg args[] = {PositionalArg::Number(year), PositionalArg::Text(monthText.c_str()),
                                PositionalArg::Text(dayText.c_str())};
  WCHAR out[11];
  FormatPositional(out, 11, kFormats[order < 0 || order > 2 ? 2 : order], args);
  return WString(out);
}

WString FormatHeaderFooterTime(int hour, int minute) {
  char text[16];
  std::snprintf(text, sizeof(text), "%02d:%02d", hour, minute);
  WString out = AsciiToWide(text);
  out.resize(std::min<size_t>(out.size(), 6));
  return out;
}

WString HeaderFooterPageFormat(const WString* loaded) {
  if (loaded == nullptr) return WSTR("Page %d");
  return loaded->substr(0, 9);
}

std::vector<HeaderFooterPlacedText> JoinHeaderFooterItems(const HeaderFooterBlock& block,
                                                          const WString& pageFormat) {
  std::array<WString, kHfItemCount> texts;
  texts[kHfUserName] = FieldText(block.userName);
  texts[kHfUserId] = FieldText(block.userId);
  texts[kHfDocumentName] = FieldText(block.documentName);
  WCHAR page[64];
  const PositionalArg pageArg[] = {PositionalArg::Number(block.pageNumber)};
  FormatPositional(page, 64, pageFormat.c_str(), pageArg);
  texts[kHfPageNumber] = page;
  texts[kHfDate] = FieldText(block.date);
  texts[kHfTime] = FieldText(block.time);

  // A working copy, since joined items are marked -1 in it while the caller's block stays
  // unchanged.
  std::array<int16_t, kHfItemCount> places;
  for (int i = 0; i < kHfItemCount; ++i) places[i] = block.positions[i];
  std::vector<HeaderFooterPlacedText> out;
  for (int i = 0; i < kHfItemCount; ++i) {
    if (places[i] == -1) continue;
    HeaderFooterPlacedText placed{places[i], texts[i]};
    // Later items with the same code are added to this one and marked as taken, so the outer loop
    // skips them. User name "U" and date "D" both at 0x101 give the single text "U : D". Code 0 is
    // joined in the same way.
    for (int j = i + 1; j < kHfItemCount; ++j) {
      if (places[j] != places[i]) continue;
      if (!(j == kHfUserId && texts[j].empty())) {
        placed.text += WSTR(" : ");
        placed.text += texts[j];
      }
      places[j] = -1;
    }
    out.push_back(std::move(placed));
  }
  return out;
}

}  // namespace Qvpf
