/*
 * Builds the surroundings of a display test and takes them down again. SetUp makes the host
 * window; Load then turns a description text into a manager and a layout handler and connects both
 * to facade_, the manager first because the layout is read through it. TearDown disconnects
 * facade_ before freeing them, so it is not left with dangling pointers.
 */
#include "tests/ui/display/display_fixture.h"

namespace dsptest {

namespace {

const char16_t kHostClass[] = u"QvDisplayTestHost";

}  // namespace

void DisplayTest::SetUp() {
  ManagerTest::SetUp();
  // A window with a dialog's slots (DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER).
  WNDCLASSW cls{};
  cls.lpfnWndProc = &DefWindowProcW;
  cls.cbWndExtra = DLGWINDOWEXTRA;
  cls.lpszClassName = kHostClass;
  // Registering fails harmlessly once the class exists from an earlier test; the window check
  // below is what counts.
  RegisterClassW(&cls);
  host_ = CreateWindowExW(0, kHostClass, u"Host", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                          nullptr, nullptr);
  ASSERT_NE(host_, nullptr);
}

void DisplayTest::TearDown() {
  if (IsWindow(host_)) DestroyWindow(host_);
  facade_.SetLayoutHandler(nullptr);
  facade_.SetDeviceModelMgr(nullptr);
  facade_.SetCstHandler(nullptr);
  layout_.reset();
  manager_.reset();
  ManagerTest::TearDown();
}

void DisplayTest::Load(const std::string& text) {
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

HWND DisplayTest::Item(int id) {
  return CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 13, host_,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}

RecordingControl* DisplayTest::Recording(const std::string& name) {
  // The caller must pass this on to an owner, such as a display.
  return new RecordingControl(&owner_, &facade_, host_, name, &log_);
}

}  // namespace dsptest
