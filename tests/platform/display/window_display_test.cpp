// The display back end's keyboard, over SDL's screenless driver with the
// display's events queued by the test: a key press carries its virtual key
// and types what the display's layout gives (its text event), whatever the
// US English layout would have typed on the key; Alt with a letter stays a
// mnemonic, AltGr types, Ctrl and the control keys keep their characters.
// A click on the display's window of a menu opens its sub-menu in a window
// of its own, where the next click chooses.
#if PRN_HAVE_SDL2

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/window_display.h"
#include "platform/internal.h"
#include "platform/user/user_internal.h"
#include "platform/win32.h"
#include "tests/support/platform_fixture.h"

namespace {

std::vector<std::string> g_heard;

// The keyboard messages a window hears, as "down:VK", "char:C", ... (a
// control character as ^X, a virtual key in hexadecimal).
LRESULT CALLBACK KeyProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const char* name = msg == WM_KEYDOWN      ? "down"
                     : msg == WM_KEYUP      ? "up"
                     : msg == WM_SYSKEYDOWN ? "sysdown"
                     : msg == WM_SYSKEYUP   ? "sysup"
                     : msg == WM_CHAR       ? "char"
                     : msg == WM_SYSCHAR    ? "syschar"
                                            : nullptr;
  if (name == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  std::string text = std::string(name) + ":";
  if (msg == WM_CHAR || msg == WM_SYSCHAR) {
    const char16_t c = static_cast<char16_t>(wParam);
    text += c < 0x20 ? std::string("^") + static_cast<char>(c + 0x40) : qvplat::ToUtf8(std::u16string(1, c));
  } else {
    char vk[8];
    std::snprintf(vk, sizeof vk, "%X", static_cast<unsigned>(wParam));
    text += vk;
  }
  g_heard.push_back(text);
  return 0;
}

// One event of the display: a key pressed and released (with the text the
// layout typed, if any), or text alone.
struct Typed {
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode sym = 0;
  Uint16 mod = 0;
  const char* text = nullptr;
  bool key = true;
  bool withCtrl = false;  // the left Ctrl key pressed before, released after
};
Typed Key(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod, const char* text) {
  return Typed{scancode, sym, mod, text, true, false};
}
Typed CtrlKey(SDL_Scancode scancode, SDL_Keycode sym) {
  return Typed{scancode, sym, KMOD_LCTRL, nullptr, true, true};
}
Typed Text(const char* text) { return Typed{SDL_SCANCODE_UNKNOWN, 0, 0, text, false, false}; }

class WindowDisplayTest : public prntest::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    std::string error;
    display_ = qvplat::display::WindowDisplay::OpenWithoutScreen(&error);
    if (display_ == nullptr) GTEST_SKIP() << "no screenless display: " << error;
    WNDCLASSW wc{};
    wc.lpfnWndProc = &KeyProc;
    wc.lpszClassName = u"KeyWindow";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, u"KeyWindow", u"Keys", WS_POPUP | WS_CAPTION | WS_VISIBLE, 100, 100, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
    SetFocus(window_);
    display_->Refresh();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  void TearDown() override {
    display_.reset();
    if (window_ != nullptr) DestroyWindow(window_);
    PlatformTest::TearDown();
  }

  // Queues the events and lets the display feed them, one a turn of the
  // loop, as a modal loop does.
  std::string Type(const std::vector<Typed>& events) {
    g_heard.clear();
    for (const Typed& t : events) {
      SDL_Event ctrl{};
      ctrl.key.keysym.scancode = SDL_SCANCODE_LCTRL;
      ctrl.key.keysym.sym = SDLK_LCTRL;
      if (t.withCtrl) {
        ctrl.type = SDL_KEYDOWN;
        ctrl.key.keysym.mod = KMOD_LCTRL;
        SDL_PushEvent(&ctrl);
      }
      SDL_Event e{};
      if (t.key) {
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = t.scancode;
        e.key.keysym.sym = t.sym;
        e.key.keysym.mod = t.mod;
        SDL_PushEvent(&e);
      }
      if (t.text != nullptr) {
        SDL_Event text{};
        text.type = SDL_TEXTINPUT;
        std::strncpy(text.text.text, t.text, sizeof text.text.text - 1);
        SDL_PushEvent(&text);
      }
      if (t.key) {
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
      }
      if (t.withCtrl) {
        ctrl.type = SDL_KEYUP;
        ctrl.key.keysym.mod = 0;
        SDL_PushEvent(&ctrl);
      }
    }
    for (int turn = 0; turn < 32 && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0;
         ++turn) {
      display_->Next(window_);
      qvplat::user::PumpUntilIdle(nullptr);
    }
    std::string heard;
    for (const std::string& h : g_heard) heard += (heard.empty() ? "" : " ") + h;
    return heard;
  }

  std::unique_ptr<qvplat::display::WindowDisplay> display_;
  HWND window_ = nullptr;
};

TEST_F(WindowDisplayTest, KeysTypeWhatTheDisplaysLayoutGives) {
  struct Case {
    const char* what;
    std::vector<Typed> events;
    const char* heard;
  };
  const Case cases[] = {
      {"the layout's letter on a key (Z where US has Y)", {Key(SDL_SCANCODE_Y, SDLK_z, 0, "z")}, "down:5A char:z up:5A"},
      {"a shifted digit of the layout", {Key(SDL_SCANCODE_2, SDLK_2, KMOD_LSHIFT, "\"")}, "down:32 char:\" up:32"},
      {"AltGr types its character", {Key(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@")}, "down:51 char:@ up:51"},
      {"Alt with a letter is a mnemonic", {Key(SDL_SCANCODE_F, SDLK_f, KMOD_LALT, "f")}, "sysdown:46 syschar:f sysup:46"},
      {"the right Alt with the key's own letter too", {Key(SDL_SCANCODE_F, SDLK_f, KMOD_RALT, "f")},
       "sysdown:46 syschar:f sysup:46"},
      {"the left Alt with a shifted digit stays Alt", {Key(SDL_SCANCODE_1, SDLK_1, KMOD_LALT | KMOD_LSHIFT, "!")},
       "sysdown:31 syschar:! sysup:31"},
      {"Ctrl with a letter", {CtrlKey(SDL_SCANCODE_A, SDLK_a)}, "down:11 down:41 char:^A up:41 up:11"},
      {"Enter", {Key(SDL_SCANCODE_RETURN, SDLK_RETURN, 0, nullptr)}, "down:D char:^M up:D"},
      {"a dead key types nothing, the next key the composed letter",
       {Key(SDL_SCANCODE_EQUALS, 0, 0, nullptr), Key(SDL_SCANCODE_E, SDLK_e, 0, "\xC3\xA9")},
       "down:BB up:BB down:45 char:\xC3\xA9 up:45"},
      {"a letter on a punctuation key of US English", {Key(SDL_SCANCODE_APOSTROPHE, 0xE4, 0, "\xC3\xA4")},
       "down:DE char:\xC3\xA4 up:DE"},
      {"a keypad digit", {Key(SDL_SCANCODE_KP_7, SDLK_KP_7, 0, "7")}, "down:67 char:7 up:67"},
      {"text without a key (an input method's)", {Text("\xE6\x97\xA5\xE6\x9C\xAC")},
       "char:\xE6\x97\xA5 char:\xE6\x9C\xAC"},
  };
  for (const Case& c : cases) EXPECT_EQ(Type(c.events), c.heard) << c.what;
}

TEST_F(WindowDisplayTest, ADisplayThatGivesNoTextKeepsTheUsEnglishRules) {
  // Until a text event comes, a key without one types the US English
  // layout's character; afterwards such a key is a dead key.
  EXPECT_EQ(Type({Key(SDL_SCANCODE_A, SDLK_a, 0, nullptr)}), "down:41 char:a up:41");
  EXPECT_EQ(Type({Key(SDL_SCANCODE_B, SDLK_b, 0, "b"), Key(SDL_SCANCODE_A, SDLK_a, 0, nullptr)}),
            "down:42 char:b up:42 down:41 up:41");
}

TEST_F(WindowDisplayTest, AnEditTakesTheLayoutsCharacters) {
  HWND edit = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE, 10, 10, 100, 20, window_, nullptr, nullptr,
                              nullptr);
  SetFocus(edit);
  Type({Key(SDL_SCANCODE_Y, SDLK_z, KMOD_LSHIFT, "Z"), Key(SDL_SCANCODE_2, SDLK_2, KMOD_LSHIFT, "\""),
        Key(SDL_SCANCODE_Q, SDLK_q, KMOD_RALT, "@")});
  WCHAR text[16] = {};
  GetWindowTextW(edit, text, 16);
  EXPECT_EQ(std::u16string(text), u"Z\"@");
}

// The display's window that shows a top-level window of the given size.
Uint32 ShownWindowOfSize(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  for (Uint32 id = 1; id < 64; ++id) {
    SDL_Window* sdl = SDL_GetWindowFromID(id);
    int w = 0, h = 0;
    if (sdl != nullptr) SDL_GetWindowSize(sdl, &w, &h);
    if (sdl != nullptr && w == r.right - r.left && h == r.bottom - r.top) return id;
  }
  return 0;
}

void PushClick(Uint32 window, int x, int y, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = window;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = 1;
  e.button.x = x;
  e.button.y = y;
  SDL_PushEvent(&e);
}

TEST_F(WindowDisplayTest, ClicksOnTheDisplayOpenASubMenuAndChooseInIt) {
  HMENU menu = CreatePopupMenu();
  HMENU sub = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 4001, u"Open");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), u"&More");
  AppendMenuW(sub, MF_STRING, 4002, u"Inner");
  // Each time the menu asks, the person's next press or release goes to
  // the display's window under the mouse and the display feeds it: a press
  // on the menu's second row opens the sub-menu, whose window then holds
  // the mouse; the release over the row chooses nothing; a click on the
  // sub-menu's row chooses it.
  HWND root = nullptr;
  size_t asked = 0, shown = 0;
  qvplat::test::SetInputCallback([&](HWND modal) -> std::optional<std::string> {
    display_->Refresh();
    if (asked == 0) root = modal;
    const Uint32 rootShown = ShownWindowOfSize(root), modalShown = ShownWindowOfSize(modal);
    if (modalShown != 0) ++shown;
    switch (asked++) {
      case 0: PushClick(rootShown, 40, 2 + 20 + 10, true); break;
      case 1: PushClick(rootShown, 40, 2 + 20 + 10, false); break;
      case 2: PushClick(modalShown, 40, 2 + 10, true); break;
      case 3: PushClick(modalShown, 40, 2 + 10, false); break;
      default: return std::nullopt;
    }
    if (asked >= 2) {
      EXPECT_NE(modal, root) << "the sub-menu is open";
    }
    return display_->Next(modal);
  });
  EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 150, 140, 0, window_, nullptr), 4002);
  qvplat::test::SetInputCallback(nullptr);
  EXPECT_EQ(shown, 4u) << "the menu and its sub-menu were on the display";
  DestroyMenu(menu);
}

}  // namespace

#endif  // PRN_HAVE_SDL2
