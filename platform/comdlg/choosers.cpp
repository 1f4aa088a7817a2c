// ChooseColorW and ChooseFontW: the colour and font choosers over the input
// driver's answer, with the platform's checks of their structures, and the
// record of each chooser shown.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/comdlg/comdlg_internal.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"
#include "platform/user/user_internal.h"
#include "platform/winstring.h"

namespace qvplat::comdlg {
namespace {

// Runs the colour and font choosers and keeps a record of each one that passed its checks.
// RunChooseColor and RunChooseFont follow the same path: clear the extended error, check the
// caller's structure, copy its starting values into a record, get a choice from a window or from
// the input driver, store the record, and only then write the choice back through the caller's
// pointers. A chooser that ends without a choice is recorded too. The records sit in one shared
// state behind a mutex, which the test functions at the end copy from.
struct ChooserState {
  std::mutex lock;
  std::vector<test::ColorDialogRecord> colours;
  std::vector<test::FontDialogRecord> fonts;
};

// The state is created on first use and never deleted, so it can still be reached while other
// static objects are being destroyed.
ChooserState& Choosers() {
  static ChooserState* state = new ChooserState;
  return *state;
}

[[maybe_unused]] const bool kChoosersResetRegistered = [] {
  RegisterReset([] { ClearChooserRecords(); });
  return true;
}();

// An error of 0 beside the FALSE result tells the caller that the user cancelled, not that the
// call failed.
BOOL FailChooser(DWORD error) {
  SetExtendedError(error);
  return FALSE;
}

// The top-level window the user looks at, which the callback is asked with.
HWND AskedWindow(HWND owner) { return owner != nullptr && IsWindow(owner) ? GetAncestor(owner, GA_ROOT) : owner; }

// A face read no further than its field, terminated or not.
std::u16string FaceOf(const LOGFONTW& font) {
  size_t length = 0;
  while (length < LF_FACESIZE && font.lfFaceName[length] != 0) ++length;
  return std::u16string(font.lfFaceName, length);
}

}  // namespace

void ClearChooserRecords() {
  ChooserState& s = Choosers();
  std::lock_guard<std::mutex> guard(s.lock);
  s.colours.clear();
  s.fonts.clear();
}

BOOL RunChooseColor(LPCHOOSECOLORW cc) {
  SetExtendedError(0);
  // The null test must come before the size is read. The failures up to the owner check return
  // before a record is made, so they leave no trace in the records.
  if (cc == nullptr) return FailChooser(CDERR_INITIALIZATION);
  if (cc->lStructSize != sizeof(CHOOSECOLORW)) return FailChooser(CDERR_STRUCTSIZE);
  if (cc->lpCustColors == nullptr) return FailChooser(CDERR_INITIALIZATION);
  if (cc->hwndOwner != nullptr && !IsWindow(cc->hwndOwner)) return FailChooser(CDERR_DIALOGFAILURE);

  test::ColorDialogRecord record;
  record.flags = cc->Flags;
  record.initial = (cc->Flags & CC_RGBINIT) != 0 ? cc->rgbResult : 0;
  // Copied before the dialog runs, because ColorInWindow may write new custom colours into the
  // caller's array. That array must hold 16 entries.
  record.custom.assign(cc->lpCustColors, cc->lpCustColors + 16);
  if (InWindows()) {
    if (const std::optional<COLORREF> chosen = ColorInWindow(cc->hwndOwner, record.initial, cc->lpCustColors)) {
      record.chosen = true;
      // Keeps the red, green and blue bytes and drops the top one.
      record.color = *chosen & 0x00FFFFFF;
    }
  } else if (const user::MenuChoice choice = user::TakeColorChoice(AskedWindow(cc->hwndOwner)); choice.action) {
    record.chosen = true;
    record.color = static_cast<COLORREF>(choice.action->amount) & 0x00FFFFFF;
  }
  record.endingsBefore = test::ModalEndings().size();
  record.order = NextDialogOrder();
  {
    ChooserState& s = Choosers();
    // The lock covers just the push. Holding it while a dialog is up would block a thread that
    // asks for the records.
    std::lock_guard<std::mutex> guard(s.lock);
    s.colours.push_back(record);
  }
  // After a cancel rgbResult keeps the caller's value.
  if (!record.chosen) return FailChooser(0);
  cc->rgbResult = record.color;
  return TRUE;
}

BOOL RunChooseFont(LPCHOOSEFONTW cf) {
  SetExtendedError(0);
  if (cf == nullptr) return FailChooser(CDERR_INITIALIZATION);
  if (cf->lStructSize != sizeof(CHOOSEFONTW)) return FailChooser(CDERR_STRUCTSIZE);
  if (cf->lpLogFont == nullptr) return FailChooser(CDERR_INITIALIZATION);
  if (cf->hwndOwner != nullptr && !IsWindow(cf->hwndOwner)) return FailChooser(CDERR_DIALOGFAILURE);
  const bool limited = (cf->Flags & CF_LIMITSIZE) != 0;
  // Equal limits pass and allow a single size.
  if (limited && cf->nSizeMax < cf->nSizeMin) return FailChooser(CFERR_MAXLESSTHANMIN);

  test::FontDialogRecord record;
  record.flags = cf->Flags;
  if ((cf->Flags & CF_INITTOLOGFONTSTRUCT) != 0) {
    record.face = FaceOf(*cf->lpLogFont);
    record.height = cf->lpLogFont->lfHeight;
    record.weight = cf->lpLogFont->lfWeight;
    record.italic = cf->lpLogFont->lfItalic;
  }
  record.sizeMin = cf->nSizeMin;
  record.sizeMax = cf->nSizeMax;
  if (InWindows()) {
    FontChoice initial;
    initial.face = record.face;
    // Turns a height in pixels into points whatever its sign: -16 at 96 dpi gives 16 * 72 / 96 =
    // 12. Height 0 names no size, so 10 is used.
    initial.points = record.height != 0 ? MulDiv(record.height < 0 ? -record.height : record.height, 72, gdi::ScreenDpi()) : 10;
    initial.bold = record.weight >= FW_BOLD;
    initial.italic = record.italic != 0;
    if (const std::optional<FontChoice> chosen =
            FontInWindow(cf->hwndOwner, initial, limited ? cf->nSizeMin : 1, limited ? cf->nSizeMax : 1638)) {
      record.chosen = true;
      // Cut to 31 characters so that the terminator still fits the field.
      record.chosenFace = chosen->face.substr(0, LF_FACESIZE - 1);
      // A negative lfHeight asks for a character height and not a cell height: 12 points at 96 dpi
      // give -16.
      record.chosenHeight = -MulDiv(chosen->points, gdi::ScreenDpi(), 72);
      record.chosenWeight = chosen->bold ? FW_BOLD : FW_NORMAL;
      record.chosenItalic = chosen->italic ? 1 : 0;
      // iPointSize counts tenths of a point, so 12 points are stored as 120.
      cf->iPointSize = chosen->points * 10;
    }
  } else if (const user::MenuChoice choice = user::TakeFontChoice(AskedWindow(cf->hwndOwner)); choice.action) {
    const test::InputAction& a = *choice.action;
    // An answer without text keeps the starting face, which is filled in only under
    // CF_INITTOLOGFONTSTRUCT.
    const std::u16string face = a.text.empty() ? record.face : a.text;
    // An answer that the dialog could not have given is reported as an input failure. `chosen`
    // then stays false, so the call ends like a cancel.
    if (limited && (a.amount < cf->nSizeMin || a.amount > cf->nSizeMax)) {
      user::RecordInputFailure(a, "impossible: " + std::to_string(a.amount) + " points lie outside " +
                                      std::to_string(cf->nSizeMin) + ".." + std::to_string(cf->nSizeMax));
    } else if (face.size() >= LF_FACESIZE) {
      user::RecordInputFailure(a, "impossible: the face " + ToUtf8(face) + " is longer than a font's face name");
    } else {
      record.chosen = true;
      record.chosenFace = face;
      record.chosenHeight = -MulDiv(a.amount, gdi::ScreenDpi(), 72);
      record.chosenWeight = a.bold ? FW_BOLD : FW_NORMAL;
      record.chosenItalic = a.italic ? 1 : 0;
      cf->iPointSize = a.amount * 10;
    }
  }
  record.endingsBefore = test::ModalEndings().size();
  record.order = NextDialogOrder();
  {
    ChooserState& s = Choosers();
    std::lock_guard<std::mutex> guard(s.lock);
    s.fonts.push_back(record);
  }
  if (!record.chosen) return FailChooser(0);
  LOGFONTW& font = *cf->lpLogFont;
  // Zeroing the field first supplies the terminator, since memcpy brings none and the face has at
  // most 31 characters.
  std::fill(std::begin(font.lfFaceName), std::end(font.lfFaceName), u'\0');
  std::memcpy(font.lfFaceName, record.chosenFace.data(), record.chosenFace.size() * sizeof(WCHAR));
  font.lfHeight = record.chosenHeight;
  // Width 0 lets the font mapper pick the width that suits the height. Fields not set here, such
  // as the character set, keep the caller's values.
  font.lfWidth = 0;
  font.lfWeight = record.chosenWeight;
  font.lfItalic = record.chosenItalic;
  cf->nFontType = static_cast<WORD>(SCREEN_FONTTYPE | (record.chosenWeight >= FW_BOLD ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                                    (record.chosenItalic != 0 ? ITALIC_FONTTYPE : 0));
  return TRUE;
}

}  // namespace qvplat::comdlg

BOOL ChooseColorW(LPCHOOSECOLORW unnamedParam1) { return qvplat::comdlg::RunChooseColor(unnamedParam1); }

BOOL ChooseFontW(LPCHOOSEFONTW unnamedParam1) { return qvplat::comdlg::RunChooseFont(unnamedParam1); }

namespace qvplat::test {

std::vector<ColorDialogRecord> ColorDialogs() {
  auto& s = comdlg::Choosers();
  // The result is copied before the guard releases the lock, so the caller gets a snapshot that
  // later choosers do not change.
  std::lock_guard<std::mutex> guard(s.lock);
  return s.colours;
}

std::vector<FontDialogRecord> FontDialogs() {
  auto& s = comdlg::Choosers();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.fonts;
}

}  // namespace qvplat::test
