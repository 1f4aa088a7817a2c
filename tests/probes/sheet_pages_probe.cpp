// Probe of a property sheet's pages added and removed while it is shown
// (PSM_ADDPAGE, PSM_REMOVEPAGE): what each answers, which page becomes
// current when the current one goes, whether an added page is made at once,
// and what removing the last page does to a modal sheet. Built with the
// mingw compiler and run under wine64 as a black box (neither is part of
// the build):
//   x86_64-w64-mingw32-g++ -O1 -municode -o sheet_pages_probe.exe sheet_pages_probe.cpp -mwindows -static -lcomctl32
//   xvfb-run -a /usr/lib/wine/wine64 sheet_pages_probe.exe
// It prints one line per step; docs/platform.md ("Property sheets") lists
// the results.
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string g_log;
HWND g_frame = nullptr;

void Log(const std::string& text) {
  if (!g_log.empty()) g_log += ",";
  g_log += text;
}

// A page template in memory: an empty 100 x 50 dialog.
std::vector<WORD> PageTemplate() {
  std::vector<WORD> t(sizeof(DLGTEMPLATE) / sizeof(WORD) + 3, 0);
  auto* d = reinterpret_cast<DLGTEMPLATE*>(t.data());
  d->style = WS_CHILD | DS_CONTROL;
  d->cx = 100;
  d->cy = 50;
  return t;
}
std::vector<WORD> g_template = PageTemplate();

char PageName(HWND page) { return static_cast<char>(GetWindowLongPtrW(page, DWLP_USER)); }

INT_PTR CALLBACK PageProc(HWND hwnd, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    const auto* p = reinterpret_cast<const PROPSHEETPAGEW*>(lParam);
    SetWindowLongPtrW(hwnd, DWLP_USER, p->lParam);
    Log(std::string("INIT") + static_cast<char>(p->lParam));
    return TRUE;
  }
  if (msg == WM_DESTROY) Log(std::string("DESTROY") + PageName(hwnd));
  if (msg == WM_NOTIFY) {
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    if (hdr->code == PSN_SETACTIVE) Log(std::string("SETACTIVE") + PageName(hwnd));
    if (hdr->code == PSN_KILLACTIVE) Log(std::string("KILLACTIVE") + PageName(hwnd));
  }
  return FALSE;
}

HPROPSHEETPAGE MakePage(char name) {
  PROPSHEETPAGEW p{};
  p.dwSize = sizeof p;
  p.dwFlags = PSP_DLGINDIRECT;
  p.pResource = reinterpret_cast<DLGTEMPLATE*>(g_template.data());
  p.pfnDlgProc = &PageProc;
  p.lParam = name;
  return CreatePropertySheetPageW(&p);
}

std::string Current() {
  HWND page = reinterpret_cast<HWND>(SendMessageW(g_frame, PSM_GETCURRENTPAGEHWND, 0, 0));
  HWND tab = reinterpret_cast<HWND>(SendMessageW(g_frame, PSM_GETTABCONTROL, 0, 0));
  const LRESULT count = SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0);
  const LRESULT sel = SendMessageW(tab, TCM_GETCURSEL, 0, 0);
  return std::string("current=") + (page != nullptr ? std::string(1, PageName(page)) : "none") +
         " tabs=" + std::to_string(count) + " sel=" + std::to_string(sel);
}

void Step(const char* what, LRESULT answer) {
  std::printf("%s: answer %ld [%s] %s\n", what, static_cast<long>(answer), g_log.c_str(), Current().c_str());
  g_log.clear();
}

void CALLBACK Script(HWND frame, UINT, UINT_PTR id, DWORD) {
  KillTimer(frame, id);
  g_frame = frame;
  Step("start", 0);
  Step("setcursel 1", SendMessageW(frame, PSM_SETCURSEL, 1, 0));
  Step("remove current 1 of A B C", SendMessageW(frame, PSM_REMOVEPAGE, 1, 0));
  HPROPSHEETPAGE d = MakePage('D');
  Step("add D", SendMessageW(frame, PSM_ADDPAGE, 0, reinterpret_cast<LPARAM>(d)));
  Step("remove current 0 of A C D", SendMessageW(frame, PSM_REMOVEPAGE, 0, 0));
  Step("remove out of range 7", SendMessageW(frame, PSM_REMOVEPAGE, 7, 0));
  Step("add null", SendMessageW(frame, PSM_ADDPAGE, 0, 0));
  Step("remove D by handle, index 0", SendMessageW(frame, PSM_REMOVEPAGE, 0, reinterpret_cast<LPARAM>(d)));
  Step("remove last", SendMessageW(frame, PSM_REMOVEPAGE, 0, 0));
  // Should the sheet still be open, Cancel ends it.
  PostMessageW(frame, WM_COMMAND, IDCANCEL, 0);
}

int CALLBACK SheetCallback(HWND frame, UINT msg, LPARAM) {
  if (msg == PSCB_INITIALIZED) SetTimer(frame, 1, 50, &Script);
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&icc);
  HPROPSHEETPAGE pages[3] = {MakePage('A'), MakePage('B'), MakePage('C')};
  PROPSHEETHEADERW h{};
  h.dwSize = sizeof h;
  h.dwFlags = PSH_USECALLBACK;
  h.pszCaption = L"probe";
  h.nPages = 3;
  h.phpage = pages;
  h.pfnCallback = &SheetCallback;
  const INT_PTR result = PropertySheetW(&h);
  std::printf("PropertySheetW: %ld [%s]\n", static_cast<long>(result), g_log.c_str());
  return 0;
}
