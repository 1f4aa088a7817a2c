/*
 * Builds the surroundings in which a single control can be tested: a real host window, and a data
 * manager and layout read from a text description. SetUp makes the window, and a test then calls
 * Load before it binds controls, because they reach the data through the facade. The facade is
 * handed plain pointers to the manager and the layout, so Load and TearDown both detach them
 * before freeing them. Messages sent to the host reach a control only through the two static
 * pointers, and DrawnItem bypasses the window by calling the control directly.
 */
#include "tests/ui/display/controls/controls_fixture.h"

#include "platform/commctrl.h"

namespace ctrltest {

// Static because a window procedure is a plain function without a fixture object. Null means that
// the host treats the message in the default way.
Qvpf::CCtrlBase* ControlsTest::s_tipControl = nullptr;
Qvpf::CCtrlBase* ControlsTest::s_commandControl = nullptr;

namespace {

// A command goes to the chosen control whatever its item id, and the control's result becomes the
// answer. Of the notifications only the request for tip text is passed on; the others fall through
// to the default procedure.
LRESULT HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && ControlsTest::s_commandControl != nullptr) {
    Qvpf::CMsgInfo info(message, wParam, lParam, window);
    return ControlsTest::s_commandControl->OnCommand(info);
  }
  if (message == WM_NOTIFY && ControlsTest::s_tipControl != nullptr) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->code == TTN_GETDISPINFOW) {
      Qvpf::CMsgInfo info(message, wParam, lParam, window);
      return ControlsTest::s_tipControl->OnToolTipText(info);
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

const char16_t kHostClass[] = u"QvControlsTestHost";

}  // namespace

void ControlsTest::SetUp() {
  ManagerTest::SetUp();
  WNDCLASSW cls{};
  cls.lpfnWndProc = &HostProc;
  cls.lpszClassName = kHostClass;
  // The class outlives a test, so registering it again in the next one fails harmlessly and the
  // result is ignored. A real failure shows up when the window can't be created.
  RegisterClassW(&cls);
  host_ = CreateWindowExW(0, kHostClass, u"Host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_NE(host_, nullptr);
}

void ControlsTest::TearDown() {
  // Cleared before the window is destroyed, so that messages sent meanwhile can't reach a control
  // that the test has already freed.
  s_tipControl = nullptr;
  s_commandControl = nullptr;
  if (IsWindow(host_)) DestroyWindow(host_);
  facade_.SetLayoutHandler(nullptr);
  facade_.SetDeviceModelMgr(nullptr);
  // The layout was initialised with the manager's pointer, so it goes first.
  layout_.reset();
  manager_.reset();
  ManagerTest::TearDown();
}

// May be called again within a test: the old layout and manager are gone before the description
// they were built from is replaced. A failed assertion here only leaves this function, and the
// calling test runs on.
void ControlsTest::Load(const std::string& text) {
  facade_.SetLayoutHandler(nullptr);
  facade_.SetDeviceModelMgr(nullptr);
  layout_.reset();
  manager_ = std::make_unique<Qvpf::CDeviceModelMgr>();
  description_ = Describe(text);
  HandOver(*manager_, description_.get());
  ASSERT_EQ(manager_->Initialize(true), S_OK);
  layout_ = std::make_unique<Qvpf::CLayoutHandler>();
  ASSERT_TRUE(layout_->Initialize(description_.get(), manager_.get()));
  facade_.SetDeviceModelMgr(manager_.get());
  facade_.SetLayoutHandler(layout_.get());
  facade_.SetCstHandler(&handler_);
}

HWND ControlsTest::Item(int id, const char16_t* text) {
  // Spreads the items over 16 rows of 15 pixels: id 3001 gives row 9 and a top edge of 145. Ids
  // that differ by 16 lie on top of each other.
  const int row = id % 16;
  // SS_NOTIFY: a static item takes the mouse, so that its tip can show.
  HWND item = CreateWindowExW(0, u"Static", text, WS_CHILD | WS_VISIBLE | SS_NOTIFY, 10, 10 + 15 * row, 150, 13,
                              host_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  // As a dialog gives its items the template's font.
  SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return item;
}

std::u16string ControlsTest::TextOf(int id) {
  WCHAR text[256] = {};
  GetDlgItemTextW(host_, id, text, 256);
  return text;
}

std::vector<COLORREF> ControlsTest::DrawnItem(Qvpf::CCtrlBase& control, UINT ctlType, UINT ctlId, HWND window,
                                              UINT item, UINT state) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context because a new memory context holds a monochrome bitmap, and a
  // bitmap compatible with that would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 200, 20);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all{0, 0, 200, 20};
  HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
  FillRect(dc, &all, white);
  DeleteObject(white);
  SetBkColor(dc, RGB(255, 255, 255));
  DRAWITEMSTRUCT draw{};
  draw.CtlType = ctlType;
  draw.CtlID = ctlId;
  draw.itemID = item;
  draw.itemAction = ODA_DRAWENTIRE;
  draw.itemState = state;
  draw.hwndItem = window;
  draw.hDC = dc;
  draw.rcItem = all;
  Qvpf::CMsgInfo message = Message(WM_DRAWITEM, ctlId, reinterpret_cast<LPARAM>(&draw));
  EXPECT_EQ(control.OnDrawItem(message), 1);
  std::vector<COLORREF> pixels;
  // Rows come first, as At expects: the pixel at x 190, y 1 is element 390.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 200; ++x) pixels.push_back(GetPixel(dc, x, y));
  // A bitmap can't be deleted while it is selected into a context, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return pixels;
}

bool ControlsTest::IconDrawn(const std::vector<COLORREF>& pixels, int width) {
  // With small icons of 16 pixels this looks at the first 18 columns. Text drawn there would count
  // as an icon too.
  if (width == 0) width = GetSystemMetrics(SM_CXSMICON) + 2;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < width; ++x)
      if (At(pixels, x, y) != RGB(255, 255, 255)) return true;
  return false;
}

}  // namespace ctrltest
