// The 768-byte header and footer block of a Unidrv printer's job (the payload
// of render-data record 0x2004 and of the renderer's block escapes) and the
// pieces of its texts: place codes, colours, the ANSI round trip, dates and
// the page-number format, and the joining of items that share a place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace Qvpf {

struct HeaderFooterBlock {
  int32_t hasText = 0;
  // user name, user ID, document name, page number, date, time; -1 = not
  // printed, 0 = repeated over the page, else a place code.
  int16_t positions[6] = {0, 0, 0, 0, 0, 0};
  WCHAR userName[64] = {};
  WCHAR userId[32] = {};
  WCHAR documentName[261] = {};
  uint16_t pageNumber = 0;
  WCHAR date[11] = {};
  WCHAR time[7] = {};
};
static_assert(sizeof(HeaderFooterBlock) == 768, "the header and footer block is 768 bytes");
static_assert(offsetof(HeaderFooterBlock, positions) == 4 && offsetof(HeaderFooterBlock, userName) == 16 &&
              offsetof(HeaderFooterBlock, userId) == 144 && offsetof(HeaderFooterBlock, documentName) == 208 &&
              offsetof(HeaderFooterBlock, pageNumber) == 730 && offsetof(HeaderFooterBlock, date) == 732 &&
              offsetof(HeaderFooterBlock, time) == 754,
              "the header and footer block's layout is fixed");

// The items of the block, in its order.
enum HeaderFooterItem { kHfUserName, kHfUserId, kHfDocumentName, kHfPageNumber, kHfDate, kHfTime, kHfItemCount };

// ANSI byte limits of the user name and the user ID.
inline constexpr size_t kHfUserNameLimit = 63;
inline constexpr size_t kHfUserIdLimit = 31;

// The place code of a "HF...Position" option, -1 when it names none of the
// six places.
int16_t HeaderFooterPlaceCode(const std::string& option);

// The one table of named values of the header and footer settings (places,
// account sides and job-owner choices). False for a name not in it.
bool HeaderFooterNamedValue(const std::string& name, int32_t& value);

// The COLORREF of an "HFFontColor" option; black for any other name.
COLORREF HeaderFooterFontColor(const std::string& option);

// A block received from the renderer is outside input: every text is
// terminated within its field and a place code other than -1, 0 and the six
// places becomes -1 (the item is left out).
void SanitizeHeaderFooterBlock(HeaderFooterBlock& block);

// The text after its round trip through the ANSI code page, or an empty text
// when its ANSI form takes more than `limit` bytes (or cannot be made).
WString AnsiRoundTrip(const WString& text, size_t limit);

// Copies `text` into a field of `capacity` units, cut to fit, terminated.
void CopyHeaderFooterField(WCHAR* field, size_t capacity, const WString& text);

// The date order of the user locale (LOCALE_IDATE): 0 M/D/Y, 1 D/M/Y,
// 2 Y/M/D; 2 when it cannot be read or is larger.
int HeaderFooterDateOrder();

// The date field text of a date in the given order, and the time field text.
WString FormatHeaderFooterDate(int order, int year, int month, int day);
WString FormatHeaderFooterTime(int hour, int minute);

// The page-number format: the loaded string cut to 9 characters, or
// "Page %d" when none was loaded.
WString HeaderFooterPageFormat(const WString* loaded);

// One text to draw: the items of one place joined by " : " in item order.
struct HeaderFooterPlacedText {
  int16_t place = 0;
  WString text;
};

// The texts of a block, one per place in use; the page number is formatted
// with `pageFormat`. An empty user ID joined to an earlier item adds nothing.
std::vector<HeaderFooterPlacedText> JoinHeaderFooterItems(const HeaderFooterBlock& block,
                                                          const WString& pageFormat);

}  // namespace Qvpf
