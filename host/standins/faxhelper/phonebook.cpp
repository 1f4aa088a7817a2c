/*
 * Loads a tab-separated text file into a list in memory, lets a modal dialog edit that list and
 * writes the whole file anew on OK. One Book on the stack of ShowPhoneBook carries the state: its
 * address goes to the dialog procedure as the creation parameter and is kept in the dialog's user
 * slot. Reading and adding apply the same checks to names and numbers, so an added entry is
 * accepted again at the next load. The list box mirrors the entries row by row and is refilled
 * after each change.
 */
#include "host/standins/faxhelper/phonebook.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/user/templatewriter.h"
#include "platform/win32.h"

namespace faxhelper {
namespace {

constexpr int kList = 101, kName = 102, kNumber = 103, kAdd = 104, kDelete = 105;
constexpr size_t kMostEntries = 999;
// Counted in UTF-16 units, both for the edit fields' limits and for the checks on loaded lines.
constexpr size_t kLongestName = 40, kLongestNumber = 32;
constexpr char16_t kFileName[] = u"\\phonebook.txt";

struct Entry {
  std::u16string name, number;
};

struct Book {
  std::u16string file;  // the platform path of the book, empty without a data folder
  std::vector<Entry> entries;
};

// A fax number: digits, with blanks, '-', '+', '(' and ')' between them.
bool IsFaxNumber(const std::u16string& text) {
  if (text.empty() || text.size() > kLongestNumber) return false;
  bool digit = false;
  for (char16_t c : text) {
    if (c >= u'0' && c <= u'9') digit = true;
    else if (c != u' ' && c != u'-' && c != u'+' && c != u'(' && c != u')') return false;
  }
  // At least one digit is needed: "+49 (30) 12" passes, "( )" does not.
  return digit;
}

// Refusing control characters keeps tabs and line breaks out of names, where they would split the
// entry's line in the file.
bool IsName(const std::u16string& text) {
  return !text.empty() && text.size() <= kLongestName &&
         std::none_of(text.begin(), text.end(), [](char16_t c) { return c < 0x20; });
}

// The folder the driver named as the default value of the user's key.
std::u16string DataFolder(const char16_t* keyPath) {
  if (keyPath == nullptr || *keyPath == 0) return {};
  WCHAR folder[MAX_PATH] = {};
  // RegGetValueW takes the size in bytes, not in characters.
  DWORD size = sizeof folder;
  if (RegGetValueW(HKEY_CURRENT_USER, keyPath, nullptr, RRF_RT_REG_SZ, nullptr, folder, &size) != ERROR_SUCCESS)
    return {};
  return folder;
}

// The book's lines, "NAME<tab>NUMBER" in UTF-8; a line that is neither is
// passed over, and reading stops at the book's size.
std::vector<Entry> Read(const std::u16string& file) {
  std::vector<Entry> entries;
  std::ifstream in(qvplat::HostPath(file), std::ios::binary);
  std::string line;
  while (entries.size() < kMostEntries && std::getline(in, line)) {
    // The bound is 4 * (40 + 32 + 2) = 296 bytes. A UTF-16 unit needs at most three bytes in
    // UTF-8, so a valid line with its tab and carriage return stays below it.
    if (line.size() > 4 * (kLongestName + kLongestNumber + 2)) continue;
    // Write ends lines with CR LF and getline removes just the LF; a CR left on the number would
    // make IsFaxNumber refuse it.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t tab = line.find('\t');
    if (tab == std::string::npos) continue;
    Entry e{qvplat::FromUtf8(line.substr(0, tab)), qvplat::FromUtf8(line.substr(tab + 1))};
    if (IsName(e.name) && IsFaxNumber(e.number)) entries.push_back(std::move(e));
  }
  return entries;
}

bool Write(const Book& book) {
  std::ofstream out(qvplat::HostPath(book.file), std::ios::binary | std::ios::trunc);
  for (const Entry& e : book.entries) out << qvplat::ToUtf8(e.name) << '\t' << qvplat::ToUtf8(e.number) << "\r\n";
  return static_cast<bool>(out);
}

std::u16string TextOf(HWND dialog, int id) {
  // 64 units hold the longest name or number with its terminator.
  WCHAR text[64] = {};
  GetDlgItemTextW(dialog, id, text, 64);
  return text;
}

// Rows are added in the order of the entries, so a row's index is also the entry's index.
void Fill(HWND dialog, const Book& book) {
  HWND list = GetDlgItem(dialog, kList);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  for (const Entry& e : book.entries) {
    const std::u16string row = e.name + u": " + e.number;
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  }
  // The reset cleared the selection, so Delete stays disabled until a row is chosen again.
  EnableWindow(GetDlgItem(dialog, kDelete), SendMessageW(list, LB_GETCURSEL, 0, 0) >= 0);
}

void Refuse(HWND dialog, const char16_t* text, int focus) {
  MessageBoxW(dialog, text, u"Phone Book", MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog, focus));
}

// Changes the list in memory alone; the file is touched at OK. A refused entry leaves the typed
// text in place and puts the focus on the field to correct.
void Add(HWND dialog, Book* book) {
  const std::u16string name = TextOf(dialog, kName), number = TextOf(dialog, kNumber);
  if (!IsName(name)) return Refuse(dialog, u"Enter the recipient's name.", kName);
  if (!IsFaxNumber(number)) return Refuse(dialog, u"A fax number holds digits, blanks, '-', '+' and brackets.", kNumber);
  if (book->entries.size() >= kMostEntries) return Refuse(dialog, u"The phone book is full.", kName);
  book->entries.push_back(Entry{name, number});
  Fill(dialog, *book);
  SetDlgItemTextW(dialog, kName, u"");
  SetDlgItemTextW(dialog, kNumber, u"");
  SetFocus(GetDlgItem(dialog, kName));
}

INT_PTR CALLBACK PhoneBookProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* book = reinterpret_cast<Book*>(GetWindowLongPtrW(dialog, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lParam);
      SendDlgItemMessageW(dialog, kName, EM_LIMITTEXT, kLongestName, 0);
      SendDlgItemMessageW(dialog, kNumber, EM_LIMITTEXT, kLongestNumber, 0);
      // Uses lParam because `book` was fetched before the user slot was set and is still null
      // here.
      Fill(dialog, *reinterpret_cast<Book*>(lParam));
      return TRUE;
    case WM_COMMAND:
      // Controls can send notifications before WM_INITDIALOG has stored the book.
      if (book == nullptr) return FALSE;
      switch (LOWORD(wParam)) {
        case kAdd:
          Add(dialog, book);
          return TRUE;
        case kDelete: {
          const LRESULT at = SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0);
          // LB_GETCURSEL gives a negative value without a selection. The index fits the entries
          // because the list box has no LBS_SORT style; sorted rows would delete the wrong
          // recipient.
          if (at >= 0 && static_cast<size_t>(at) < book->entries.size()) {
            book->entries.erase(book->entries.begin() + at);
            Fill(dialog, *book);
          }
          return TRUE;
        }
        case kList:
          if (HIWORD(wParam) == LBN_SELCHANGE)
            EnableWindow(GetDlgItem(dialog, kDelete), SendDlgItemMessageW(dialog, kList, LB_GETCURSEL, 0, 0) >= 0);
          return TRUE;
        case IDOK:
          // A failed save keeps the dialog open with the entries intact, so the user can try again
          // or cancel.
          if (Write(*book)) EndDialog(dialog, IDOK);
          else Refuse(dialog, u"The phone book cannot be saved.", kList);
          return TRUE;
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

int ShowPhoneBook(HWND owner, const char16_t* keyPath) {
  const std::u16string folder = DataFolder(keyPath);
  if (folder.empty()) return 0;
  Book book;
  book.file = folder + kFileName;
  book.entries = Read(book.file);
  qvplat::user::TemplateWriter t(u"Phone Book", 260, 150);
  // The order of the items matters: a label's access key moves the focus to the next control that
  // can take it, so each label comes just before its field. The labels share the id 0xFFFF, as
  // nothing looks them up.
  t.Item(u"Static", u"&Recipients:", WS_VISIBLE, 7, 7, 120, 8, 0xFFFF);
  t.Item(u"ListBox", u"", WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY, 7, 18, 246, 60, kList);
  t.Item(u"Static", u"&Name:", WS_VISIBLE, 7, 86, 50, 8, 0xFFFF);
  t.Item(u"Edit", u"", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 60, 84, 110, 12, kName);
  t.Item(u"Static", u"&Fax number:", WS_VISIBLE, 7, 104, 50, 8, 0xFFFF);
  t.Item(u"Edit", u"", WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 60, 102, 110, 12, kNumber);
  t.Item(u"Button", u"&Add", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 178, 84, 75, 14, kAdd);
  t.Item(u"Button", u"&Delete", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 178, 102, 75, 14, kDelete);
  t.Item(u"Button", u"OK", WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 124, 129, 62, 14, IDOK);
  t.Item(u"Button", u"Cancel", WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 191, 129, 62, 14, IDCANCEL);
  // The call returns when the dialog has ended, so the pointer to the local book stays valid
  // throughout.
  const INT_PTR result = DialogBoxIndirectParamW(nullptr, t.Get(), owner, &PhoneBookProc, reinterpret_cast<LPARAM>(&book));
  // Cancel and a dialog that could not be created (-1) both give 0.
  return result == IDOK ? 1 : 0;
}

}  // namespace faxhelper
