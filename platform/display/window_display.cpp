// The display back end over SDL2 (X11): beside the PNG pictures, a second
// way to look at the window system's top-level windows, and the person's
// input fed into the thread's message queue through the queue's own input
// entry, so double clicks, the cursor, capture and the dialog keys follow
// the same rules as scripted actions do.
//
// Each visible top-level window gets a window of the display of its own size
// whose pixels are those of the window's surface (frame and caption
// included), read as the PNG writer reads them. Windows without a caption
// (drop-down lists, tips) are shown without decoration above the others.
// Pop-up menus are shown as windows of their own while they are up (the
// window system's hook for a display), and take the keyboard meanwhile.
// One input event is handled per call, and the modal loop dispatches it
// before the next is read: the keyboard state that GetKeyState answers is
// then the one of the moment the key was pressed. A key press carries its
// virtual key; the characters it types are those of the display's keyboard
// layout (its text event), which TranslateMessage is given in place of the
// US English layout's.
#include "platform/display/window_display.h"

#if PRN_HAVE_SDL2

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"
#include "platform/user/user_internal.h"
#include "platform/winstring.h"
#include "platform/winwindow.h"

namespace qvplat::display {
namespace {

// Virtual keys the platform layer's header does not name (their values are
// the host platform's).
constexpr UINT kVkInsert = 0x2D;
constexpr UINT kMkMButton = 0x0010;
// The longest wait for the person before the loop is let to run its timers
// and repaint.
constexpr Uint32 kLongestWaitMs = 200;

// The virtual keys of the keys that type punctuation and of the keypad, by
// the key's place on a US English keyboard, as the platform names them.
UINT OemVirtualKeyOf(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_SEMICOLON: return 0xBA;     // VK_OEM_1
    case SDL_SCANCODE_EQUALS: return 0xBB;        // VK_OEM_PLUS
    case SDL_SCANCODE_COMMA: return 0xBC;         // VK_OEM_COMMA
    case SDL_SCANCODE_MINUS: return 0xBD;         // VK_OEM_MINUS
    case SDL_SCANCODE_PERIOD: return 0xBE;        // VK_OEM_PERIOD
    case SDL_SCANCODE_SLASH: return 0xBF;         // VK_OEM_2
    case SDL_SCANCODE_GRAVE: return 0xC0;         // VK_OEM_3
    case SDL_SCANCODE_LEFTBRACKET: return 0xDB;   // VK_OEM_4
    case SDL_SCANCODE_BACKSLASH: return 0xDC;     // VK_OEM_5
    case SDL_SCANCODE_RIGHTBRACKET: return 0xDD;  // VK_OEM_6
    case SDL_SCANCODE_APOSTROPHE: return 0xDE;    // VK_OEM_7
    case SDL_SCANCODE_NONUSBACKSLASH: return 0xE2;  // VK_OEM_102
    case SDL_SCANCODE_KP_MULTIPLY: return 0x6A;   // VK_MULTIPLY
    case SDL_SCANCODE_KP_PLUS: return 0x6B;       // VK_ADD
    case SDL_SCANCODE_KP_MINUS: return 0x6D;      // VK_SUBTRACT
    case SDL_SCANCODE_KP_PERIOD: return 0x6E;     // VK_DECIMAL
    case SDL_SCANCODE_KP_DIVIDE: return 0x6F;     // VK_DIVIDE
    default:
      if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return static_cast<UINT>(0x61 + (scancode - SDL_SCANCODE_KP_1));  // VK_NUMPAD1..9
      if (scancode == SDL_SCANCODE_KP_0) return 0x60;                     // VK_NUMPAD0
      return 0;
  }
}

// A key's virtual key: letters and digits by what the display's layout
// has on the key (as the platform's layouts name them), the others by the
// key itself.
UINT VirtualKeyOf(SDL_Keycode key, SDL_Scancode scancode) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<UINT>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<UINT>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return static_cast<UINT>(VK_F1 + (key - SDLK_F1));
  switch (key) {
    case SDLK_TAB: return VK_TAB;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_INSERT: return kVkInsert;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    default: return OemVirtualKeyOf(scancode);
  }
}

// The keys that type a character of the layout (letters, digits, space,
// punctuation, the keypad); the others make control characters or none.
bool IsCharacterKey(UINT vk) {
  return (vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9') || vk == VK_SPACE || (vk >= 0x60 && vk <= 0x6F) ||
         (vk >= 0xBA && vk <= 0xC0) || (vk >= 0xDB && vk <= 0xDF) || vk == 0xE2;
}

// Whether a key typed with the right Alt held typed a character of the
// layout's third level (AltGr, which the platform reports as Ctrl+Alt and
// types with) rather than the key's own character under a plain Alt (a
// mnemonic). The left Alt is always Alt.
bool IsAltGrText(SDL_Keycode key, Uint16 mod, const std::u16string& text) {
  if (!(mod & (KMOD_RALT | KMOD_MODE)) || (mod & KMOD_LALT) || text.empty()) return false;
  if (text.size() != 1 || key < 0x20 || key > 0xFFFF) return true;
  return ToLowerChar(text.front()) != ToLowerChar(static_cast<char16_t>(key));
}

bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// The window the mouse reaches at a screen point below `parent`, as the
// platform's hit test finds it: the topmost visible child there; a disabled
// one passes the mouse to its parent, one answering HTTRANSPARENT to the
// windows beneath it.
HWND HitTestBelow(HWND parent, POINT screen) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT r{};
    GetWindowRect(child, &r);
    if (!Contains(r, screen)) continue;
    if (!IsWindowEnabled(child)) return parent;
    if (SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) continue;
    HWND deeper = HitTestBelow(child, screen);
    return deeper != nullptr ? deeper : child;
  }
  return nullptr;
}

LPARAM ClientPoint(HWND hwnd, POINT screen) {
  ScreenToClient(hwnd, &screen);
  return MAKELPARAM(screen.x, screen.y);
}

struct Shown {
  SDL_Window* sdl = nullptr;
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, row by row
  bool stale = true;                  // to be put on the display again
  std::string title;
  bool shownBefore = false;           // shown at an earlier refresh (the display maps it)
};

class SdlDisplay final : public WindowDisplay {
 public:
  ~SdlDisplay() override {
    for (auto& [hwnd, shown] : shown_) SDL_DestroyWindow(shown.sdl);
    user::ShowMenusAsWindows(false);
    user::SetKeyboardLayout(nullptr);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  void Refresh() override {
    std::vector<HWND> tops;
    for (const user::WindowPtr& w : user::TopLevelWindows()) {
      if (w->destroying || !IsWindowVisible(w->handle)) continue;
      tops.push_back(w->handle);
    }
    std::vector<SDL_Window*> gone;
    for (auto it = shown_.begin(); it != shown_.end();) {
      if (std::find(tops.begin(), tops.end(), it->first) != tops.end()) {
        ++it;
        continue;
      }
      gone.push_back(it->second.sdl);
      if (it->first == primary_) primary_ = nullptr;
      it = shown_.erase(it);
      focusDue_ = true;
    }
    // The keyboard moves before the windows go: the display sends a key
    // typed once they are gone to the window that has it then, and a window
    // that held it leaves it nowhere.
    GiveKeyboardToFocus();
    for (SDL_Window* sdl : gone) SDL_DestroyWindow(sdl);
    for (HWND hwnd : tops) Show(hwnd);
    GiveKeyboardToFocus();
    // A control that captured the mouse (a button held, a thumb dragged)
    // hears it beyond its window, as on the window system.
    if (const bool captured = GetCapture() != nullptr; captured != holdingMouse_)
      holdingMouse_ = SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE) == 0 ? captured : false;
  }

  std::optional<std::string> Next(HWND modal) override {
    modal_ = modal;
    for (;;) {
      Refresh();
      if (closed_) return std::nullopt;
      std::optional<ULONGLONG> timer = user::NextTimerDelay();
      const Uint32 wait = timer ? static_cast<Uint32>(std::min<ULONGLONG>(*timer, kLongestWaitMs)) : kLongestWaitMs;
      SDL_Event e;
      if (!SDL_WaitEventTimeout(&e, static_cast<int>(wait))) return std::string("wait:0");  // timers, repaint
      if (Handle(e)) return closed_ ? std::nullopt : std::optional<std::string>("wait:0");
    }
  }

  bool Start(const char* driver, std::string* error) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that activates a window is a click too, as on the host
    // platform.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The display holds the mouse for a window while the window system's
    // capture does (below), not from each press SDL reads until it reads
    // the release: a press read late (the program busy with the click
    // before) kept the mouse after the release, and the person's next click
    // on the list the first one dropped reached the window beneath it.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The pixels go to the window as they are (the X server's shared-memory
    // images): a renderer behind the window surface would cost a GL context
    // per window and could filter them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      *error = std::string("the display cannot be opened: ") + SDL_GetError();
      return false;
    }
    SDL_StartTextInput();
    // Pop-up menus become windows the display shows and the person clicks.
    user::ShowMenusAsWindows(true);
    // The keys type what the person's layout has on them.
    user::SetKeyboardLayout([this](UINT vk, LPARAM) { return LayoutCharacters(vk); });
    return true;
  }

 private:
  // Paints a top-level window and puts its pixels on the display.
  void Show(HWND hwnd) {
    gdi::PaintWindowTree(hwnd);
    std::shared_ptr<gdi::BitmapObject> surface = gdi::SurfaceOf(hwnd);
    if (!surface) return;
    RECT r{};
    GetWindowRect(hwnd, &r);
    std::vector<std::uint32_t> pixels;
    int width = 0, height = 0;
    {
      std::lock_guard<qvplat::HolderMutex> guard(gdi::Lock());
      width = std::min<int>(r.right - r.left, surface->width);
      height = std::min<int>(r.bottom - r.top, surface->height);
      if (width <= 0 || height <= 0) return;
      pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          const COLORREF c = gdi::ColorOf(*surface, gdi::GetValue(*surface, x, y));
          pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
              (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
              GetBValue(c);
        }
      }
    }
    Shown& shown = shown_[hwnd];
    if (shown.sdl == nullptr) {
      const bool captioned = (GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
      // The first window keeps the place the display gives it; the others
      // keep their place relative to it, as the window system has them.
      Uint32 flags = SDL_WINDOW_SHOWN;
      if (!captioned && primary_ != nullptr) flags |= SDL_WINDOW_POPUP_MENU | SDL_WINDOW_BORDERLESS;
      const std::string title = ToUtf8(user::TextOf(hwnd));
      POINT at{r.left + offset_.x, r.top + offset_.y};
      if (primary_ != nullptr) at = OnTheDisplay(at, width, height);
      shown.sdl = SDL_CreateWindow(title.c_str(), at.x, at.y, width, height, flags);
      if (shown.sdl == nullptr) {
        shown_.erase(hwnd);
        return;
      }
      // A dialog or box belongs to its owner's window (transient for it),
      // so that a window manager keeps it above its owner and gives the
      // owner the keyboard again when it closes.
      if (captioned && primary_ != nullptr) {
        HWND owner = GetWindow(hwnd, GW_OWNER);
        if (owner != nullptr) owner = GetAncestor(owner, GA_ROOT);
        if (const auto it = shown_.find(owner); it != shown_.end() && it->second.sdl != nullptr)
          SDL_SetWindowModalFor(shown.sdl, it->second.sdl);
      }
      focusDue_ = true;
      if (primary_ == nullptr) {
        primary_ = hwnd;
        int x = 0, y = 0;
        SDL_GetWindowPosition(shown.sdl, &x, &y);
        offset_ = POINT{x - r.left, y - r.top};
      }
    } else if (shown.width != width || shown.height != height) {
      SDL_SetWindowSize(shown.sdl, width, height);
      shown.stale = true;
    }
    if (std::string title = ToUtf8(user::TextOf(hwnd)); title != shown.title) {
      SDL_SetWindowTitle(shown.sdl, title.c_str());
      shown.title = std::move(title);
    }
    if (pixels != shown.pixels) shown.stale = true;
    shown.width = width;
    shown.height = height;
    shown.pixels = std::move(pixels);
    if (shown.stale) Put(shown);
  }

  // The window system's screen is larger than most displays: a window that
  // would lie beyond the display's edge there (a message box, centred on
  // the window system's screen) is centred over the outermost window
  // instead; one that would lie partly beyond it is moved onto it. Input is
  // mapped per window, so its place on the display is free.
  POINT OnTheDisplay(POINT at, int width, int height) const {
    SDL_Rect bounds{};
    const auto it = shown_.find(primary_);
    if (it == shown_.end() || SDL_GetDisplayUsableBounds(0, &bounds) != 0) return at;
    const bool beyond = at.x >= bounds.x + bounds.w || at.y >= bounds.y + bounds.h || at.x + width <= bounds.x ||
                        at.y + height <= bounds.y;
    if (beyond) {
      int x = 0, y = 0;
      SDL_GetWindowPosition(it->second.sdl, &x, &y);
      at = POINT{x + (it->second.width - width) / 2, y + (it->second.height - height) / 2};
    }
    at.x = std::clamp<LONG>(at.x, bounds.x, std::max(bounds.x, bounds.x + bounds.w - width));
    at.y = std::clamp<LONG>(at.y, bounds.y, std::max(bounds.y, bounds.y + bounds.h - height));
    return at;
  }

  // Once a window came or went, the display's keyboard goes to the window
  // that holds the window system's focus: without a window manager the
  // display would leave it where the closed window was (nowhere), and a
  // person's keys would reach nothing until a click. A window just made
  // gets it at the next refresh, once the display shows it.
  void GiveKeyboardToFocus() {
    if (!focusDue_) return;
    HWND focus = GetFocus();
    HWND root = focus != nullptr && IsWindow(focus) ? GetAncestor(focus, GA_ROOT) : modal_;
    const auto it = shown_.find(root);
    if (it == shown_.end() || it->second.sdl == nullptr) return;
    if (!it->second.shownBefore) {
      it->second.shownBefore = true;
      return;
    }
    // The display is asked even where SDL believes the window has the
    // keyboard: SDL learns of a change of focus from the display's events,
    // later than it happens.
    focusDue_ = false;
    if (SDL_GetKeyboardFocus() != it->second.sdl) {
      SDL_RaiseWindow(it->second.sdl);
      // Dropped lists, menus and tips stay above it, as the window system
      // keeps them: without a window manager SDL gives a window it shows
      // the keyboard, and the raise that takes it back would lay the window
      // over the list just dropped, where the next click would miss it.
      for (const auto& [hwnd, shown] : shown_)
        if (shown.sdl != it->second.sdl && (SDL_GetWindowFlags(shown.sdl) & SDL_WINDOW_POPUP_MENU) != 0)
          SDL_RaiseWindow(shown.sdl);
    }
    SDL_SetWindowInputFocus(it->second.sdl);
  }

  static void Put(Shown& shown) {
    SDL_Surface* target = SDL_GetWindowSurface(shown.sdl);
    if (target == nullptr) return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(shown.pixels.data(), shown.width, shown.height, 32,
                                                             shown.width * 4, SDL_PIXELFORMAT_RGB888);
    if (source == nullptr) return;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(source, nullptr, target, nullptr);
    SDL_FreeSurface(source);
    if (SDL_UpdateWindowSurface(shown.sdl) == 0) shown.stale = false;
  }

  HWND WindowOf(Uint32 id) const {
    SDL_Window* sdl = SDL_GetWindowFromID(id);
    for (const auto& [hwnd, shown] : shown_)
      if (shown.sdl == sdl) return hwnd;
    return nullptr;
  }

  WPARAM MouseKeys() const {
    const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
    const SDL_Keymod mods = SDL_GetModState();
    WPARAM keys = 0;
    if (buttons & SDL_BUTTON_LMASK) keys |= MK_LBUTTON;
    if (buttons & SDL_BUTTON_RMASK) keys |= MK_RBUTTON;
    if (buttons & SDL_BUTTON_MMASK) keys |= kMkMButton;
    if (mods & KMOD_SHIFT) keys |= MK_SHIFT;
    if (mods & KMOD_CTRL) keys |= MK_CONTROL;
    return keys;
  }

  // The window that gets a mouse message at a screen point over the
  // top-level window `root`: the capture's, else the one under the mouse;
  // nullptr when a modal window keeps the input from `root`.
  static HWND MouseTarget(HWND root, POINT screen) {
    if (HWND captured = GetCapture(); captured != nullptr) return captured;
    if (root == nullptr || !IsWindowEnabled(root)) return nullptr;
    HWND hit = HitTestBelow(root, screen);
    return hit != nullptr ? hit : root;
  }

  POINT ScreenPoint(HWND root, int x, int y) const {
    RECT r{};
    GetWindowRect(root, &r);
    return POINT{r.left + x, r.top + y};
  }

  // Feeds one event into the queue; false when it was none the window
  // system hears of.
  bool Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        return true;
      case SDL_WINDOWEVENT:
        return HandleWindowEvent(e.window);
      case SDL_MOUSEMOTION: {
        // Only the last of a run of moves matters.
        SDL_Event next;
        if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) == 1 &&
            next.motion.windowID == e.motion.windowID)
          return false;
        HWND root = WindowOf(e.motion.windowID);
        if (root == nullptr) return false;
        mouseRoot_ = root;
        mouseAt_ = ScreenPoint(root, e.motion.x, e.motion.y);
        HWND target = MouseTarget(root, mouseAt_);
        if (target == nullptr) return false;
        user::PostInput(target, WM_MOUSEMOVE, MouseKeys(), ClientPoint(target, mouseAt_));
        return true;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        HWND root = WindowOf(e.button.windowID);
        if (root == nullptr) return false;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        UINT message = 0;
        int vk = 0;
        if (e.button.button == SDL_BUTTON_LEFT) {
          message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
          vk = VK_LBUTTON;
        } else if (e.button.button == SDL_BUTTON_RIGHT) {
          message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
          vk = VK_RBUTTON;
        } else if (e.button.button == SDL_BUTTON_MIDDLE) {
          message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        } else {
          return false;
        }
        mouseRoot_ = root;
        mouseAt_ = ScreenPoint(root, e.button.x, e.button.y);
        HWND target = MouseTarget(root, mouseAt_);
        if (target == nullptr) return false;
        // Each press is posted as a press: the queue makes a double click
        // of it by the platform's rules (class style, time and distance).
        if (vk != 0) user::SetKeyDown(vk, down);
        user::PostInput(target, message, MouseKeys(), ClientPoint(target, mouseAt_));
        return true;
      }
      case SDL_MOUSEWHEEL: {
        if (e.wheel.y == 0 || mouseRoot_ == nullptr || !IsWindow(mouseRoot_)) return false;
        HWND target = MouseTarget(mouseRoot_, mouseAt_);
        if (target == nullptr) return false;
        int notches = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        const int delta = std::clamp(notches, -100, 100) * WHEEL_DELTA;
        user::PostInput(target, WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(), static_cast<WORD>(static_cast<short>(delta))),
                        MAKELPARAM(mouseAt_.x, mouseAt_.y));
        return true;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        return HandleKey(e.key);
      case SDL_TEXTINPUT:
        return HandleText(e.text.text);
      default:
        return false;
    }
  }

  HWND KeyTarget() const {
    // A menu that is up takes the keys; the focus stays where it was.
    if (HWND menu = user::TrackedMenuWindow()) return menu;
    HWND focus = GetFocus();
    if (focus != nullptr && IsWindow(focus)) return focus;
    return IsWindow(modal_) ? modal_ : nullptr;
  }

  // The text the display's layout typed with a key press: the text event
  // that the display queues right after the press, taken with it.
  static std::optional<std::u16string> TextOfKeyPress() {
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 || next.type != SDL_TEXTINPUT)
      return std::nullopt;
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    return FromUtf8(next.text.text);
  }

  // TranslateMessage's question for the key press being dispatched: the
  // characters of the display's layout. A character key that typed nothing
  // (a dead key) gives none; the others, and keys with Ctrl, follow the
  // rules of the window system (Enter, Tab, Ctrl+letter).
  std::optional<std::u16string> LayoutCharacters(UINT vk) {
    if (!pressed_ || pressed_->vk != vk) return std::nullopt;
    const Pressed key = *std::exchange(pressed_, std::nullopt);
    if (key.text) return key.text;
    // A display that has given no text yet may have no text input at all:
    // its keys keep the US English rules rather than type nothing.
    if (IsCharacterKey(vk) && !key.control && textSeen_) return std::u16string();
    return std::nullopt;
  }

  bool HandleKey(const SDL_KeyboardEvent& k) {
    const UINT vk = VirtualKeyOf(k.keysym.sym, k.keysym.scancode);
    const bool down = k.type == SDL_KEYDOWN;
    std::optional<std::u16string> text = down ? TextOfKeyPress() : std::nullopt;
    if (text) textSeen_ = true;
    HWND target = KeyTarget();
    if (target == nullptr) return false;
    if (vk == 0) {
      // A key the platform has no virtual key for: its characters alone.
      if (!text || text->empty()) return false;
      for (char16_t c : *text) user::PostInput(target, WM_CHAR, c, 1);
      return true;
    }
    // Alt with a key whose text is not the key's own character is AltGr:
    // an ordinary key press that types (the platform's Ctrl+Alt).
    bool altGr = text && IsAltGrText(k.keysym.sym, k.keysym.mod, *text);
    if (down && altGr) altGrKey_ = vk;
    if (!down && altGrKey_ == vk) altGr = std::exchange(altGrKey_, 0) != 0;  // released as it was pressed
    if (down) {
      pressed_ = Pressed{vk, text, (k.keysym.mod & KMOD_CTRL) != 0};
    } else if (pressed_ && pressed_->vk == vk) {
      pressed_.reset();
    }
    // With Alt held (and for Alt itself) a key is a system key, as mnemonics
    // need; bit 29 is the Alt flag, bit 30 the key's previous state, bit 31
    // the release.
    const bool alt = ((k.keysym.mod & KMOD_ALT) != 0 && !altGr) || vk == VK_MENU;
    LPARAM flags = 1;
    if (alt) flags |= LPARAM{1} << 29;
    if (!down || k.repeat) flags |= LPARAM{1} << 30;
    if (!down) flags |= LPARAM{1} << 31;
    if (vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_CAPITAL)
      user::SetKeyDown(static_cast<int>(vk), down);
    // Caps Lock's state is the display's (GetKeyState's low bit), as the
    // characters the layout types show it.
    user::SetKeyToggled(VK_CAPITAL, (k.keysym.mod & KMOD_CAPS) != 0);
    const UINT message = alt && !(k.keysym.mod & KMOD_CTRL) ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP)
                                                             : (down ? WM_KEYDOWN : WM_KEYUP);
    user::PostInput(target, message, vk, flags);
    return true;
  }

  // Text that came without a key press (an input method's): one WM_CHAR
  // a character.
  bool HandleText(const char* text) {
    textSeen_ = true;
    HWND target = KeyTarget();
    if (target == nullptr) return false;
    bool any = false;
    for (char16_t c : FromUtf8(text)) {
      user::PostInput(target, WM_CHAR, c, 1);
      any = true;
    }
    return any;
  }

  bool HandleWindowEvent(const SDL_WindowEvent& w) {
    HWND hwnd = WindowOf(w.windowID);
    switch (w.event) {
      case SDL_WINDOWEVENT_EXPOSED:
        for (auto& [h, shown] : shown_)
          if (h == hwnd) Put(shown);
        return false;
      case SDL_WINDOWEVENT_CLOSE:
        // Closing the outermost window is Cancel; another window hears
        // WM_CLOSE, which a dialog makes its Cancel of.
        if (hwnd == nullptr) return false;
        if (hwnd == primary_) {
          closed_ = true;
        } else {
          PostMessageW(hwnd, WM_CLOSE, 0, 0);
        }
        return true;
      case SDL_WINDOWEVENT_FOCUS_LOST:
        // The keyboard left the program's windows: the focus goes away (the
        // control hears WM_KILLFOCUS) and no key stays held.
        if (SDL_GetKeyboardFocus() != nullptr || GetFocus() == nullptr) return false;
        lostFocus_ = GetFocus();
        for (int vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) user::SetKeyDown(vk, false);
        SetFocus(nullptr);
        return true;
      case SDL_WINDOWEVENT_FOCUS_GAINED: {
        // It came back: the window that had the focus gets it again.
        HWND back = std::exchange(lostFocus_, nullptr);
        if (back == nullptr || !IsWindow(back) || !IsWindowVisible(back) || !IsWindowEnabled(back)) return false;
        SetFocus(back);
        return true;
      }
      default:
        return false;
    }
  }

  std::map<HWND, Shown> shown_;
  HWND primary_ = nullptr;  // the outermost window: closing it cancels
  POINT offset_{0, 0};      // the display's place of a window minus the window system's
  HWND modal_ = nullptr;
  HWND mouseRoot_ = nullptr;
  POINT mouseAt_{0, 0};
  HWND lostFocus_ = nullptr;
  bool focusDue_ = false;  // a window came or went: the keyboard goes to the focus's window
  bool holdingMouse_ = false;  // the display's mouse is held for the capture's window
  // The key press last fed into the queue, until TranslateMessage asks for
  // its characters.
  struct Pressed {
    UINT vk = 0;
    std::optional<std::u16string> text;
    bool control = false;
  };
  std::optional<Pressed> pressed_;
  UINT altGrKey_ = 0;     // the key pressed with AltGr, until its release
  bool textSeen_ = false;  // the display has given text events
  bool closed_ = false;
};

}  // namespace

}  // namespace qvplat::display

#if defined(__SANITIZE_ADDRESS__)
// The X client libraries and SDL keep caches (input methods, keyboard maps,
// atoms) that they never free before the program ends; the leak check of a
// sanitized prnhost that opened a display would report them as its own.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
  return "leak:libSDL2\nleak:libX11\nleak:libxcb\nleak:libXi\nleak:libXext\nleak:libXcursor\nleak:libdbus\n";
}
#endif

namespace qvplat::display {

std::unique_ptr<WindowDisplay> WindowDisplay::Open(std::string* error) {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') {
    *error = "no display: DISPLAY is not set";
    return nullptr;
  }
  auto display = std::make_unique<SdlDisplay>();
  if (!display->Start("x11", error)) return nullptr;
  return display;
}

std::unique_ptr<WindowDisplay> WindowDisplay::OpenWithoutScreen(std::string* error) {
  auto display = std::make_unique<SdlDisplay>();
  if (!display->Start("dummy", error)) return nullptr;
  return display;
}

}  // namespace qvplat::display

#else

namespace qvplat::display {

std::unique_ptr<WindowDisplay> WindowDisplay::Open(std::string* error) {
  *error = "this build has no display support (SDL2 was not found)";
  return nullptr;
}

std::unique_ptr<WindowDisplay> WindowDisplay::OpenWithoutScreen(std::string* error) { return Open(error); }

}  // namespace qvplat::display

#endif
