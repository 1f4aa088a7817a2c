// Windows: the handle table, the classes, creation and destruction with the
// platform's order of messages, window data and properties, the relations
// between windows, showing, enabling, moving and the window text.
#include <algorithm>
#include <atomic>
#include <iterator>

#include "platform/internal.h"
#include "platform/qvplat.h"
#include "platform/user/user_internal.h"
#include "platform/wingdi.h"
#include "platform/winstring.h"
#include "platform/winsys.h"

namespace qvplat::user {
namespace {

// Handles are even, start at 0x10000 and are never given out twice, so a
// stale one stays invalid. 0x10000 itself is the desktop.
constexpr ULONG_PTR kDesktopHandle = 0x10000;
constexpr ULONG_PTR kFirstWindowHandle = 0x10002;
// Windows nested deeper than this cannot be built (a chain of parents that
// long only comes from a fault).
constexpr size_t kMaxWindowNesting = 64;
constexpr ATOM kFirstClassAtom = 0xC000;

// The live windows by handle. Every call on a window looks its handle up
// here, many times a message, so the look-up is one index into a flat
// array: handles are even and given out in turn, so half a handle, masked,
// spreads the live windows over the slots with few collisions, which are
// probed linearly. The array is kept at most half full.
class HandleTable {
 public:
  WindowPtr* Find(ULONG_PTR handle) {
    if (slots_.empty() || handle == 0) return nullptr;
    for (size_t i = Home(handle);; i = Next(i)) {
      Slot& s = slots_[i];
      if (s.handle == handle) return &s.window;
      if (s.handle == 0) return nullptr;
    }
  }

  WindowPtr& Put(ULONG_PTR handle, WindowPtr window) {
    if (WindowPtr* found = Find(handle)) {
      // The window the handle had leaves the table.
      removals_.fetch_add(1, std::memory_order_release);
      return *found = std::move(window);
    }
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    size_t i = Home(handle);
    while (slots_[i].handle != 0) i = Next(i);
    slots_[i].handle = handle;
    slots_[i].window = std::move(window);
    ++used_;
    return slots_[i].window;
  }

  // Removes a handle's window and gives it back (null for none).
  WindowPtr Take(ULONG_PTR handle) {
    if (slots_.empty() || handle == 0) return nullptr;
    size_t i = Home(handle);
    while (slots_[i].handle != handle) {
      if (slots_[i].handle == 0) return nullptr;
      i = Next(i);
    }
    WindowPtr taken = std::move(slots_[i].window);
    slots_[i].handle = 0;
    --used_;
    removals_.fetch_add(1, std::memory_order_release);
    // The entries after the hole that would no longer be found past it move
    // back into it (linear probing's deletion without markers).
    for (size_t j = Next(i); slots_[j].handle != 0; j = Next(j)) {
      const size_t home = Home(slots_[j].handle);
      const bool reachable = i <= j ? (home > i && home <= j) : (home > i || home <= j);
      if (reachable) continue;
      slots_[i] = std::move(slots_[j]);
      slots_[j].handle = 0;
      i = j;
    }
    return taken;
  }

  size_t Size() const { return used_; }

  // How many windows have left the table: read without the lock, it tells a
  // thread whether a window it found before may be gone since.
  uint64_t Removals() const { return removals_.load(std::memory_order_acquire); }

  std::vector<ULONG_PTR> Handles() const {
    std::vector<ULONG_PTR> out;
    out.reserve(used_);
    for (const Slot& s : slots_)
      if (s.handle != 0) out.push_back(s.handle);
    return out;
  }

 private:
  struct Slot {
    ULONG_PTR handle = 0;  // 0: free
    WindowPtr window;
  };

  size_t Home(ULONG_PTR handle) const { return static_cast<size_t>(handle >> 1) & (slots_.size() - 1); }
  size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }

  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<size_t>(64, old.size() * 2), Slot{});
    used_ = 0;
    for (Slot& s : old)
      if (s.handle != 0) Put(s.handle, std::move(s.window));
  }

  std::vector<Slot> slots_;  // a power of two long
  size_t used_ = 0;
  std::atomic<uint64_t> removals_{0};
};

struct WindowTable {
  TableMutex lock;
  HandleTable windows;
  std::vector<HWND> topLevel;  // z-order: the first is on top
  ULONG_PTR next = kFirstWindowHandle;
  std::vector<std::shared_ptr<WindowClass>> classes;  // application classes
  std::vector<std::shared_ptr<WindowClass>> systemClasses;
  std::map<std::u16string, TreeDescriber> describers;
  ATOM nextAtom = kFirstClassAtom;
};

WindowTable& TheTable() {
  // Never destroyed: windows may outlive the statics of other files.
  static WindowTable* table = new WindowTable;
  return *table;
}

ULONG_PTR ValueOf(HWND hwnd) { return reinterpret_cast<ULONG_PTR>(hwnd); }
HWND HandleOf(ULONG_PTR value) { return reinterpret_cast<HWND>(value); }

LRESULT DesktopProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

// The frame of a top-level window: the platform's fixed frame of 3 pixels and
// a caption of 23 pixels, or a 1-pixel border; the scroll bars inside it.
RECT FrameOfStyle(DWORD style, DWORD exStyle, bool child, bool hscroll, bool vscroll) {
  RECT f{0, 0, 0, 0};
  LONG edge = 0;
  if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME) || (style & WS_THICKFRAME) ||
      (!child && (exStyle & WS_EX_DLGMODALFRAME))) {
    edge = 3;
  } else if (style & WS_BORDER) {
    edge = 1;
  }
  if (exStyle & WS_EX_CLIENTEDGE) edge += 2;
  f = RECT{edge, edge, edge, edge};
  if ((style & WS_CAPTION) == WS_CAPTION) f.top += 23;
  if (vscroll) f.right += GetSystemMetrics(SM_CXVSCROLL);
  if (hscroll) f.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return f;
}

namespace {

size_t DepthOf(WindowTable& t, HWND hwnd) {
  size_t depth = 0;
  for (HWND h = hwnd; h != nullptr; ++depth) {
    const WindowPtr* w = t.windows.Find(ValueOf(h));
    if (w == nullptr) break;
    h = (*w)->parent;
  }
  return depth;
}

std::vector<HWND>& SiblingsOf(WindowTable& t, const Window& w) {
  if (w.parent != nullptr) {
    if (const WindowPtr* parent = t.windows.Find(ValueOf(w.parent))) return (*parent)->children;
  }
  return t.topLevel;
}

void Unlink(WindowTable& t, const Window& w) {
  std::vector<HWND>& siblings = SiblingsOf(t, w);
  siblings.erase(std::remove(siblings.begin(), siblings.end(), w.handle), siblings.end());
}

bool OnThisThread(const Window& w) { return w.thread == std::this_thread::get_id(); }

// The screen position of the client area's origin. Called with the
// table's lock held or not: the walk up the parents takes it once.
POINT ClientOrigin(HWND hwnd) {
  std::lock_guard<TableMutex> guard(TableLock());
  POINT p{0, 0};
  for (const Window* w = FindLocked(hwnd); w;) {
    p.x += w->rect.left + w->frame.left;
    p.y += w->rect.top + w->frame.top;
    if (w->parent == nullptr) break;
    w = FindLocked(w->parent);
  }
  return p;
}

void PostOrderDescendants(HWND hwnd, std::vector<HWND>* out) {
  WindowPtr w = FindQuiet(hwnd);
  if (!w) return;
  std::vector<HWND> children;
  {
    std::lock_guard<TableMutex> guard(TableLock());
    children = w->children;
  }
  for (HWND child : children) PostOrderDescendants(child, out);
  out->push_back(hwnd);
}

// The value of type T at `index` of a window's or class's extra bytes, and
// with `replace` the new value written there; false (ERROR_INVALID_INDEX)
// when it does not fit in them.
template <class T>
bool ExtraBytesAt(std::vector<BYTE>& extra, int index, T* value, const T* replace = nullptr) {
  if (index < 0 || static_cast<size_t>(index) + sizeof(T) > extra.size()) {
    SetLastError(ERROR_INVALID_INDEX);
    return false;
  }
  std::copy_n(extra.data() + index, sizeof(T), reinterpret_cast<BYTE*>(value));
  if (replace != nullptr) std::copy_n(reinterpret_cast<const BYTE*>(replace), sizeof(T), extra.data() + index);
  return true;
}

void ResetWindows() {
  DestroyAllWindows();
  WindowTable& t = TheTable();
  std::lock_guard<TableMutex> guard(t.lock);
  t.classes.clear();
}

[[maybe_unused]] const bool kWindowRegistered = [] {
  RegisterReset(&ResetWindows);
  RegisterSystemClass(u"#32769", &DesktopProc, 0, 0);
  return true;
}();

}  // namespace

TableMutex& TableLock() { return TheTable().lock; }

namespace {

// The table's entry of a handle, or null; the desktop's is made on first
// use. Called with the table's lock held.
const WindowPtr* EntryOf(WindowTable& t, HWND hwnd) {
  if (const WindowPtr* found = t.windows.Find(ValueOf(hwnd))) return found;
  if (ValueOf(hwnd) != kDesktopHandle) return nullptr;
  // The desktop comes into being on first use and stays.
  auto desktop = std::make_shared<Window>();
  desktop->handle = hwnd;
  desktop->cls = FindClass(u"#32769", nullptr);
  desktop->proc = &DesktopProc;
  desktop->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
  desktop->rect = RECT{0, 0, 1920, 1080};
  desktop->thread = std::this_thread::get_id();
  return &t.windows.Put(kDesktopHandle, desktop);
}

}  // namespace

namespace {

// The windows a thread found lately, so that finding one again takes
// neither the table's lock nor its probing: a message's handling looks the
// same few windows up many times. An entry holds the window weakly (a
// destroyed window is not kept alive by it) with the table's count of
// removals when it was found, and is used only while no window has left the
// table since: a window's handle is never given to another, so up to a
// removal the table still maps the handle to the same window.
//
// With the table's lock held no window can leave it, so a window found under
// the lock since the last removal is given as it is (FindLocked), with
// neither a count taken on it nor the table probed: the table holds it until
// the lock is let go. Those entries are apart from the weak ones and plain,
// so that keeping one costs no more than the probing it saves.
class RecentWindows {
 public:
  WindowPtr Find(ULONG_PTR handle, uint64_t removals) {
    Entry& e = entries_[Slot(handle)];
    if (e.handle != handle || e.removals != removals) return nullptr;
    return e.window.lock();
  }
  void Keep(ULONG_PTR handle, uint64_t removals, const WindowPtr& window) {
    Entry& e = entries_[Slot(handle)];
    e.handle = handle;
    e.removals = removals;
    e.window = window;
  }
  // Only with the table's lock held.
  Window* FindHeld(ULONG_PTR handle, uint64_t removals) const {
    const Held& e = held_[Slot(handle)];
    return e.handle == handle && e.removals == removals ? e.window : nullptr;
  }
  void KeepHeld(ULONG_PTR handle, uint64_t removals, Window* window) { held_[Slot(handle)] = Held{handle, removals, window}; }

 private:
  static constexpr size_t kEntries = 256;  // a power of two
  struct Entry {
    ULONG_PTR handle = 0;
    uint64_t removals = 0;
    std::weak_ptr<Window> window;
  };
  struct Held {
    ULONG_PTR handle = 0;
    uint64_t removals = 0;
    Window* window = nullptr;
  };
  static size_t Slot(ULONG_PTR handle) { return static_cast<size_t>(handle >> 1) & (kEntries - 1); }
  Entry entries_[kEntries];
  Held held_[kEntries];
};

// Each thread's own, made on its first look-up. The pointer is reached
// without the dynamic TLS call (the library is loaded with the program,
// so its thread-locals sit in the static block); the holder, touched only
// when the list is made, frees it at the thread's end, after which the
// thread's look-ups go to the table alone.
[[gnu::tls_model("initial-exec")]] thread_local RecentWindows* recentWindows = nullptr;
[[gnu::tls_model("initial-exec")]] thread_local bool recentWindowsGone = false;
struct RecentWindowsHolder {
  std::unique_ptr<RecentWindows> list;
  ~RecentWindowsHolder() {
    recentWindows = nullptr;
    recentWindowsGone = true;
  }
};
thread_local RecentWindowsHolder recentWindowsHolder;

[[gnu::noinline]] RecentWindows* MakeThreadRecentWindows() {
  if (!recentWindowsGone) {
    recentWindowsHolder.list = std::make_unique<RecentWindows>();
    recentWindows = recentWindowsHolder.list.get();
  }
  return recentWindows;
}

RecentWindows* ThreadRecentWindows() { return recentWindows != nullptr ? recentWindows : MakeThreadRecentWindows(); }

}  // namespace

WindowPtr FindQuiet(HWND hwnd) {
  WindowTable& t = TheTable();
  const ULONG_PTR handle = ValueOf(hwnd);
  if (handle == 0) return nullptr;
  // A window found since the last removal is still the handle's; a lock of
  // its weak hold that fails means it went meanwhile, which the table, asked
  // below, then says too.
  RecentWindows* recent = ThreadRecentWindows();
  if (recent != nullptr) {
    if (WindowPtr w = recent->Find(handle, t.windows.Removals())) return w;
  }
  std::lock_guard<TableMutex> guard(t.lock);
  const WindowPtr* entry = EntryOf(t, hwnd);
  if (entry == nullptr) return nullptr;
  if (recent != nullptr) {
    recent->Keep(handle, t.windows.Removals(), *entry);
    recent->KeepHeld(handle, t.windows.Removals(), entry->get());
  }
  return *entry;
}

Window* FindLocked(HWND hwnd) {
  WindowTable& t = TheTable();
  const ULONG_PTR handle = ValueOf(hwnd);
  if (handle == 0) return nullptr;
  RecentWindows* recent = ThreadRecentWindows();
  const uint64_t removals = t.windows.Removals();
  if (recent != nullptr) {
    if (Window* w = recent->FindHeld(handle, removals)) return w;
  }
  const WindowPtr* entry = EntryOf(t, hwnd);
  if (entry == nullptr) return nullptr;
  if (recent != nullptr) recent->KeepHeld(handle, removals, entry->get());
  return entry->get();
}

bool DrawAreaOf(HWND hwnd, bool wholeWindow, DrawArea* out) {
  std::lock_guard<TableMutex> guard(TableLock());
  const Window* w = FindLocked(hwnd);
  if (w == nullptr || out == nullptr) return false;
  // The window and its parents up to the top-level window (the last parent
  // found: GetAncestor's GA_ROOT), each found once, with the screen
  // position of each one's client area (ClientToScreen of 0,0): a parent's
  // plus the window's own place and frame, summed from the top down.
  const Window* chain[kMaxWindowNesting + 1];
  size_t n = 0;
  for (const Window* a = w; a != nullptr && n < std::size(chain);) {
    chain[n++] = a;
    a = a->parent != nullptr ? FindLocked(a->parent) : nullptr;
  }
  POINT clientAt[kMaxWindowNesting + 2];
  clientAt[n] = POINT{0, 0};
  for (size_t i = n; i-- > 0;) {
    clientAt[i] = POINT{clientAt[i + 1].x + chain[i]->rect.left + chain[i]->frame.left,
                        clientAt[i + 1].y + chain[i]->rect.top + chain[i]->frame.top};
  }
  const Window* root = chain[n - 1];
  // A window's rectangle on the screen (GetWindowRect): its place in its
  // parent's client area (the `i`th of the chain).
  auto screenRect = [&](size_t i) {
    const POINT o = i + 1 < n ? clientAt[i + 1] : POINT{0, 0};
    const RECT& r = chain[i]->rect;
    return RECT{r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y};
  };
  // A client area's size (GetClientRect).
  auto clientSize = [](const Window& of) {
    return RECT{0, 0, std::max<LONG>(of.rect.right - of.rect.left - of.frame.left - of.frame.right, 0),
                std::max<LONG>(of.rect.bottom - of.rect.top - of.frame.top - of.frame.bottom, 0)};
  };
  out->root = root->handle;
  out->rootRect = screenRect(n - 1);
  const POINT rootAt{out->rootRect.left, out->rootRect.top};
  if (wholeWindow) {
    const RECT r = screenRect(0);
    out->bounds = RECT{0, 0, r.right - r.left, r.bottom - r.top};
    out->origin = POINT{r.left - rootAt.x, r.top - rootAt.y};
  } else {
    out->bounds = clientSize(*w);
    out->origin = POINT{clientAt[0].x - rootAt.x, clientAt[0].y - rootAt.y};
  }
  // A child is clipped by its ancestors' client areas, up to the first that
  // is not a child itself ("parent" as GetParent gives it: a popup's owner).
  // Its parents are those of the chain; an owner past them is looked up.
  if (w->style & WS_CHILD) {
    size_t next = 1;
    for (HWND h = w->parent != nullptr ? w->parent : w->owner; h != nullptr; ++next) {
      const bool inChain = next < n && chain[next]->handle == h;
      const Window* a = inChain ? chain[next] : FindLocked(h);
      const RECT pc = a != nullptr ? clientSize(*a) : RECT{0, 0, 0, 0};
      const POINT c = inChain ? clientAt[next] : a != nullptr ? ClientOrigin(h) : POINT{0, 0};
      const POINT po{c.x - rootAt.x - out->origin.x, c.y - rootAt.y - out->origin.y};
      RECT& b = out->bounds;
      b = RECT{std::max(b.left, po.x), std::max(b.top, po.y), std::min(b.right, po.x + pc.right),
               std::min(b.bottom, po.y + pc.bottom)};
      if (a == nullptr || !(a->style & WS_CHILD)) break;
      h = a->parent != nullptr ? a->parent : a->owner;
    }
  }
  return true;
}

WindowPtr Find(HWND hwnd) {
  WindowPtr w = FindQuiet(hwnd);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

uint64_t WindowRemovals() { return TheTable().windows.Removals(); }

const std::vector<HWND>& TopLevelLocked() { return TheTable().topLevel; }

std::vector<WindowPtr> TopLevelWindows() {
  WindowTable& t = TheTable();
  std::lock_guard<TableMutex> guard(t.lock);
  std::vector<WindowPtr> out;
  for (HWND h : t.topLevel) {
    if (WindowPtr w = FindQuiet(h)) out.push_back(w);
  }
  return out;
}

namespace {

// Appends the descendants of `hwnd` in tree order into one list, rather
// than a list of each subtree copied into its parent's.
void AppendDescendants(HWND hwnd, std::vector<HWND>* out) {
  WindowPtr w = FindQuiet(hwnd);
  if (!w) return;
  for (HWND child : w->children) {
    out->push_back(child);
    AppendDescendants(child, out);
  }
}

}  // namespace

std::vector<HWND> Descendants(HWND hwnd) {
  std::vector<HWND> out;
  std::lock_guard<TableMutex> guard(TableLock());
  AppendDescendants(hwnd, &out);
  return out;
}

void RegisterSystemClass(const std::u16string& name, WNDPROC proc, UINT style, int windowExtra) {
  WindowTable& t = TheTable();
  std::lock_guard<TableMutex> guard(t.lock);
  auto cls = std::make_shared<WindowClass>();
  cls->name = name;
  cls->atom = t.nextAtom++;
  cls->proc = proc;
  cls->style = style;
  cls->windowExtra = windowExtra;
  cls->system = true;
  t.systemClasses.push_back(std::move(cls));
}

std::u16string ClassNameOf(LPCWSTR param) {
  if (param == nullptr) return {};
  if (!IS_INTRESOURCE(param)) return param;
  const ATOM atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(param));
  WindowTable& t = TheTable();
  std::lock_guard<TableMutex> guard(t.lock);
  for (const auto* list : {&t.classes, &t.systemClasses}) {
    for (const auto& cls : *list) {
      if (cls->atom == atom) return cls->name;
    }
  }
  return {};
}

std::shared_ptr<WindowClass> FindClass(const std::u16string& name, HINSTANCE instance) {
  WindowTable& t = TheTable();
  std::lock_guard<TableMutex> guard(t.lock);
  // A class of the module itself, else a global or any application class of
  // that name (modules share this process), else a system class.
  std::shared_ptr<WindowClass> other;
  for (const auto& cls : t.classes) {
    if (!WideEqualNoCase(cls->name, name)) continue;
    if (cls->instance == instance || (cls->style & CS_GLOBALCLASS)) return cls;
    if (!other) other = cls;
  }
  if (other) return other;
  for (const auto& cls : t.systemClasses) {
    if (WideEqualNoCase(cls->name, name)) return cls;
  }
  return nullptr;
}

void RegisterTreeDescriber(const std::u16string& className, TreeDescriber describe) {
  WindowTable& t = TheTable();
  std::lock_guard<TableMutex> guard(t.lock);
  t.describers[ToLowerString(className)] = describe;
}

TreeDescriber DescriberOf(const std::u16string& className) {
  WindowTable& t = TheTable();
  std::lock_guard<TableMutex> guard(t.lock);
  auto it = t.describers.find(ToLowerString(className));
  return it == t.describers.end() ? nullptr : it->second;
}

std::u16string TextOf(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  const int got = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(std::max(got, 0)));
  return text;
}

void DestroyAllWindows() {
  // Dropped unseen: no procedure is called, as the module that holds one
  // may be gone already.
  WindowTable& t = TheTable();
  std::lock_guard<TableMutex> guard(t.lock);
  for (ULONG_PTR handle : t.windows.Handles()) {
    if (handle == kDesktopHandle) continue;
    ForgetWindowMessages(HandleOf(handle));
    t.windows.Take(handle);
  }
  t.topLevel.clear();
  for (auto& cls : t.classes) cls->windows = 0;
  for (auto& cls : t.systemClasses) cls->windows = 0;
}

}  // namespace qvplat::user

// ---------------------------------------------------------------------------
// Classes

ATOM RegisterClassExW(const WNDCLASSEXW* wc) {
  if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXW) || wc->lpszClassName == nullptr ||
      wc->lpfnWndProc == nullptr || wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40000 ||
      wc->cbWndExtra > 40000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::u16string name = IS_INTRESOURCE(wc->lpszClassName) ? qvplat::user::ClassNameOf(wc->lpszClassName)
                                                                 : std::u16string(wc->lpszClassName);
  if (name.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  auto& t = qvplat::user::TheTable();
  std::lock_guard<qvplat::user::TableMutex> guard(t.lock);
  for (const auto& cls : t.classes) {
    if (qvplat::WideEqualNoCase(cls->name, name) && (cls->instance == wc->hInstance)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto cls = std::make_shared<qvplat::user::WindowClass>();
  cls->name = name;
  cls->atom = t.nextAtom++;
  cls->style = wc->style;
  cls->proc = wc->lpfnWndProc;
  cls->classExtra = wc->cbClsExtra;
  cls->windowExtra = wc->cbWndExtra;
  cls->instance = wc->hInstance;
  cls->cursor = wc->hCursor;
  cls->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);
  t.classes.push_back(cls);
  return cls->atom;
}

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  WNDCLASSEXW ex{sizeof(WNDCLASSEXW), wc->style, wc->lpfnWndProc, wc->cbClsExtra, wc->cbWndExtra, wc->hInstance,
                 wc->hIcon, wc->hCursor, wc->hbrBackground, wc->lpszMenuName, wc->lpszClassName, nullptr};
  return RegisterClassExW(&ex);
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE hInstance) {
  const std::u16string name = qvplat::user::ClassNameOf(lpClassName);
  auto& t = qvplat::user::TheTable();
  std::lock_guard<qvplat::user::TableMutex> guard(t.lock);
  for (auto it = t.classes.begin(); it != t.classes.end(); ++it) {
    if (!qvplat::WideEqualNoCase((*it)->name, name) || (*it)->instance != hInstance) continue;
    if ((*it)->windows != 0) {
      SetLastError(ERROR_CLASS_HAS_WINDOWS);
      return FALSE;
    }
    t.classes.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

BOOL GetClassInfoExW(HINSTANCE hInstance, LPCWSTR lpszClass, WNDCLASSEXW* lpwcx) {
  auto cls = qvplat::user::FindClass(qvplat::user::ClassNameOf(lpszClass), hInstance);
  if (!cls || lpwcx == nullptr) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *lpwcx = WNDCLASSEXW{sizeof(WNDCLASSEXW), cls->style, cls->proc, cls->classExtra, cls->windowExtra, cls->instance,
                       nullptr, nullptr, nullptr, nullptr, lpszClass, nullptr};
  return cls->atom;
}

int GetClassNameW(HWND hWnd, LPWSTR lpClassName, int nMaxCount) {
  auto w = qvplat::user::Find(hWnd);
  if (!w) return 0;
  if (lpClassName == nullptr || nMaxCount <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const size_t n = std::min(w->cls->name.size(), static_cast<size_t>(nMaxCount - 1));
  std::copy_n(w->cls->name.data(), n, lpClassName);
  lpClassName[n] = u'\0';
  return static_cast<int>(n);
}

ULONG_PTR GetClassLongPtrW(HWND hWnd, int nIndex) {
  auto w = qvplat::user::Find(hWnd);
  if (!w) return 0;
  std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
  switch (nIndex) {
    case GCL_STYLE: return w->cls->style;
    case GCLP_WNDPROC: return reinterpret_cast<ULONG_PTR>(w->cls->proc);
    case GCLP_HCURSOR: return reinterpret_cast<ULONG_PTR>(w->cls->cursor);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(w->cls->windowExtra);
    default: break;
  }
  ULONG_PTR v = 0;
  return qvplat::user::ExtraBytesAt(w->cls->extra, nIndex, &v) ? v : 0;
}

ULONG_PTR SetClassLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  auto w = qvplat::user::Find(hWnd);
  if (!w) return 0;
  std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
  ULONG_PTR old = 0;
  switch (nIndex) {
    case GCL_STYLE:
      old = w->cls->style;
      w->cls->style = static_cast<UINT>(dwNewLong);
      return old;
    case GCLP_WNDPROC:
      old = reinterpret_cast<ULONG_PTR>(w->cls->proc);
      w->cls->proc = reinterpret_cast<WNDPROC>(dwNewLong);
      return old;
    case GCLP_HCURSOR:
      old = reinterpret_cast<ULONG_PTR>(w->cls->cursor);
      w->cls->cursor = reinterpret_cast<HCURSOR>(dwNewLong);
      return old;
    default: break;
  }
  const auto value = static_cast<ULONG_PTR>(dwNewLong);
  return qvplat::user::ExtraBytesAt(w->cls->extra, nIndex, &old, &value) ? old : 0;
}

// ---------------------------------------------------------------------------
// Creation and destruction

HWND CreateWindowExW(DWORD dwExStyle, LPCWSTR lpClassName, LPCWSTR lpWindowName, DWORD dwStyle, int X, int Y,
                     int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam) {
  using namespace qvplat::user;
  const std::u16string className = ClassNameOf(lpClassName);
  std::shared_ptr<WindowClass> cls = FindClass(className, hInstance);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  const bool child = (dwStyle & WS_CHILD) != 0;
  HWND parent = nullptr;
  HWND owner = nullptr;
  if (hWndParent == HWND_MESSAGE) hWndParent = nullptr;
  if (hWndParent != nullptr) {
    WindowPtr p = Find(hWndParent);
    if (!p) return nullptr;
    if (child) {
      parent = hWndParent;
    } else {
      owner = GetAncestor(hWndParent, GA_ROOT);
    }
  } else if (child) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }
  if (X == CW_USEDEFAULT) X = Y = 0;
  if (nWidth == CW_USEDEFAULT) nWidth = nHeight = 0;

  auto w = std::make_shared<Window>();
  w->cls = cls;
  w->proc = cls->proc;
  w->style = dwStyle & ~static_cast<DWORD>(WS_VISIBLE);
  w->exStyle = dwExStyle;
  w->parent = parent;
  w->owner = owner;
  w->rect = RECT{X, Y, X + std::max(nWidth, 0), Y + std::max(nHeight, 0)};
  w->scroll[SB_HORZ].shown = (dwStyle & WS_HSCROLL) != 0;
  w->scroll[SB_VERT].shown = (dwStyle & WS_VSCROLL) != 0;
  w->frame = FrameOfStyle(dwStyle, dwExStyle, child, w->scroll[SB_HORZ].shown, w->scroll[SB_VERT].shown);
  w->id = child ? reinterpret_cast<LONG_PTR>(hMenu) : 0;
  w->instance = hInstance;
  w->extra.assign(static_cast<size_t>(cls->windowExtra), 0);
  w->thread = std::this_thread::get_id();
  w->isDialog = qvplat::WideEqualNoCase(cls->name, u"#32770");
  {
    auto& t = qvplat::user::TheTable();
    std::lock_guard<qvplat::user::TableMutex> guard(t.lock);
    if (parent != nullptr && DepthOf(t, parent) >= kMaxWindowNesting) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    w->handle = HandleOf(t.next);
    t.next += 2;
    t.windows.Put(ValueOf(w->handle), w);
    SiblingsOf(t, *w).push_back(w->handle);
    ++cls->windows;
  }
  HWND hwnd = w->handle;
  CREATESTRUCTW cs{lpParam, hInstance, hMenu, hWndParent, nHeight, nWidth, Y, X, static_cast<LONG>(dwStyle),
                   lpWindowName, lpClassName, dwExStyle};
  if (!SendMessageW(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  RECT calc = w->rect;
  SendMessageW(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
  if (SendMessageW(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !IsWindow(hwnd)) {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  RECT client{};
  GetClientRect(hwnd, &client);
  SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  SendMessageW(hwnd, WM_MOVE, 0, MAKELPARAM(w->rect.left + w->frame.left, w->rect.top + w->frame.top));
  if ((dwStyle & WS_VISIBLE) && IsWindow(hwnd)) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hWnd) {
  using namespace qvplat::user;
  WindowPtr w = Find(hWnd);
  if (!w || ValueOf(hWnd) == kDesktopHandle) {
    if (w) SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (!OnThisThread(*w)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (w->destroying) return TRUE;
  std::vector<HWND> subtree = Descendants(hWnd);
  subtree.insert(subtree.begin(), hWnd);
  {
    std::lock_guard<qvplat::user::TableMutex> guard(TableLock());
    for (HWND h : subtree) {
      if (WindowPtr d = FindQuiet(h)) d->destroying = true;
    }
  }
  // Owned windows go first (found under one hold of the lock).
  std::vector<HWND> owned;
  {
    std::lock_guard<qvplat::user::TableMutex> guard(TableLock());
    for (HWND top : TopLevelLocked()) {
      const Window* o = FindLocked(top);
      if (o != nullptr && o->owner == hWnd) owned.push_back(top);
    }
  }
  for (HWND top : owned) DestroyWindow(top);
  // The focus and the capture leave the windows that go.
  HWND focus = GetFocus();
  if (focus != nullptr && std::find(subtree.begin(), subtree.end(), focus) != subtree.end()) {
    HWND heir = w->parent != nullptr ? w->parent : w->owner;
    if (heir != nullptr && IsWindow(heir) && !FindQuiet(heir)->destroying) {
      SetFocus(heir);
    } else {
      SetFocus(nullptr);
    }
  }
  if (HWND capture = GetCapture(); capture != nullptr && std::find(subtree.begin(), subtree.end(), capture) != subtree.end()) {
    ReleaseCapture();
  }
  if (w->style & WS_VISIBLE) {
    std::lock_guard<qvplat::user::TableMutex> guard(TableLock());
    w->style &= ~static_cast<DWORD>(WS_VISIBLE);
  }
  // WM_DESTROY reaches the window before its children, WM_NCDESTROY after.
  for (HWND h : subtree) {
    if (FindQuiet(h)) SendMessageW(h, WM_DESTROY, 0, 0);
  }
  std::vector<HWND> postOrder;
  PostOrderDescendants(hWnd, &postOrder);
  for (HWND h : postOrder) {
    if (FindQuiet(h)) SendMessageW(h, WM_NCDESTROY, 0, 0);
  }
  {
    auto& t = qvplat::user::TheTable();
    std::lock_guard<qvplat::user::TableMutex> guard(t.lock);
    for (HWND h : subtree) {
      WindowPtr d = t.windows.Take(ValueOf(h));
      if (!d) continue;
      if (d->cls->windows > 0) --d->cls->windows;
      ForgetWindowMessages(h);
    }
    Unlink(t, *w);
  }
  return TRUE;
}

BOOL IsWindow(HWND hWnd) { return qvplat::user::FindQuiet(hWnd) != nullptr; }

BOOL IsWindowVisible(HWND hWnd) {
  for (auto w = qvplat::user::FindQuiet(hWnd); w; w = qvplat::user::FindQuiet(w->parent)) {
    if (!(w->style & WS_VISIBLE)) return FALSE;
    if (w->parent == nullptr) return TRUE;
  }
  return FALSE;
}

BOOL IsWindowEnabled(HWND hWnd) {
  auto w = qvplat::user::Find(hWnd);
  return w && !(w->style & WS_DISABLED);
}

BOOL ShowWindow(HWND hWnd, int nCmdShow) {
  auto w = qvplat::user::Find(hWnd);
  if (!w) return FALSE;
  const bool was = (w->style & WS_VISIBLE) != 0;
  const bool show = nCmdShow != SW_HIDE;
  if (was != show) {
    // The window may change its place or size as it shows or hides.
    WINDOWPOS pos{hWnd, nullptr, static_cast<int>(w->rect.left), static_cast<int>(w->rect.top),
                  static_cast<int>(w->rect.right - w->rect.left), static_cast<int>(w->rect.bottom - w->rect.top),
                  static_cast<UINT>(SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE |
                                    (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW))};
    SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if ((pos.flags & (SWP_NOSIZE | SWP_NOMOVE)) != (SWP_NOSIZE | SWP_NOMOVE) && qvplat::user::Find(hWnd)) {
      SetWindowPos(hWnd, nullptr, pos.x, pos.y, pos.cx, pos.cy,
                   (pos.flags & (SWP_NOSIZE | SWP_NOMOVE)) | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSENDCHANGING);
    }
    if (!qvplat::user::Find(hWnd)) return was ? TRUE : FALSE;
    {
      std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
      if (show) {
        w->style |= WS_VISIBLE;
        w->needsPaint = true;
      } else {
        w->style &= ~static_cast<DWORD>(WS_VISIBLE);
      }
    }
    SendMessageW(hWnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  }
  return was ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hWnd, BOOL bEnable) {
  auto w = qvplat::user::Find(hWnd);
  if (!w) return FALSE;
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (wasDisabled == !bEnable) return wasDisabled;
  // A window being disabled (the owner of a modal window that opens) hears
  // WM_CANCELMODE first: a press that one of its windows is tracking ends
  // there, so the release after the modal window clicks nothing.
  if (!bEnable) {
    SendMessageW(hWnd, WM_CANCELMODE, 0, 0);
    if (!qvplat::user::FindQuiet(hWnd)) return FALSE;
  }
  {
    std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
    if (bEnable) {
      w->style &= ~static_cast<DWORD>(WS_DISABLED);
    } else {
      w->style |= WS_DISABLED;
    }
    w->needsPaint = true;
  }
  SendMessageW(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
  return wasDisabled;
}

BOOL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
  using namespace qvplat::user;
  WindowPtr w = Find(hWnd);
  if (!w) return FALSE;
  if (!(uFlags & SWP_NOSENDCHANGING)) {
    // The window may change the move before it is made.
    WINDOWPOS pos{hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags};
    SendMessageW(hWnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
    if (!Find(hWnd)) return FALSE;
    hWndInsertAfter = pos.hwndInsertAfter;
    X = pos.x;
    Y = pos.y;
    cx = pos.cx;
    cy = pos.cy;
    uFlags = pos.flags;
  }
  RECT before{};
  RECT after{};
  {
    auto& t = qvplat::user::TheTable();
    std::lock_guard<qvplat::user::TableMutex> guard(t.lock);
    before = w->rect;
    if (!(uFlags & SWP_NOMOVE)) {
      const LONG width = w->rect.right - w->rect.left;
      const LONG height = w->rect.bottom - w->rect.top;
      w->rect = RECT{X, Y, X + width, Y + height};
    }
    if (!(uFlags & SWP_NOSIZE)) {
      w->rect.right = w->rect.left + std::max(cx, 0);
      w->rect.bottom = w->rect.top + std::max(cy, 0);
    }
    if (!(uFlags & SWP_NOZORDER)) {
      std::vector<HWND>& siblings = SiblingsOf(t, *w);
      auto self = std::find(siblings.begin(), siblings.end(), hWnd);
      if (self != siblings.end() && hWndInsertAfter != hWnd) {
        siblings.erase(self);
        const ULONG_PTR after = ValueOf(hWndInsertAfter);
        if (after == 0) {
          siblings.insert(siblings.begin(), hWnd);
        } else if (after == 1) {
          siblings.push_back(hWnd);
        } else {
          auto pos = std::find(siblings.begin(), siblings.end(), hWndInsertAfter);
          siblings.insert(pos == siblings.end() ? siblings.end() : pos + 1, hWnd);
        }
      }
    }
    after = w->rect;
    w->needsPaint = true;
  }
  if (uFlags & SWP_SHOWWINDOW) ShowWindow(hWnd, SW_SHOWNA);
  if (uFlags & SWP_HIDEWINDOW) ShowWindow(hWnd, SW_HIDE);
  if (after.left != before.left || after.top != before.top) {
    SendMessageW(hWnd, WM_MOVE, 0, MAKELPARAM(after.left + w->frame.left, after.top + w->frame.top));
  }
  if (after.right - after.left != before.right - before.left || after.bottom - after.top != before.bottom - before.top) {
    RECT client{};
    GetClientRect(hWnd, &client);
    SendMessageW(hWnd, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  }
  return TRUE;
}

BOOL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL) {
  return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL GetWindowRect(HWND hWnd, LPRECT lpRect) {
  using namespace qvplat::user;
  WindowPtr w = Find(hWnd);
  if (!w || lpRect == nullptr) return FALSE;
  POINT origin{0, 0};
  if (w->parent != nullptr) origin = ClientOrigin(w->parent);
  *lpRect = RECT{w->rect.left + origin.x, w->rect.top + origin.y, w->rect.right + origin.x, w->rect.bottom + origin.y};
  return TRUE;
}

BOOL GetClientRect(HWND hWnd, LPRECT lpRect) {
  auto w = qvplat::user::Find(hWnd);
  if (!w || lpRect == nullptr) return FALSE;
  const LONG width = w->rect.right - w->rect.left - w->frame.left - w->frame.right;
  const LONG height = w->rect.bottom - w->rect.top - w->frame.top - w->frame.bottom;
  *lpRect = RECT{0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
  return TRUE;
}

BOOL ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
  if (!qvplat::user::Find(hWnd) || lpPoint == nullptr) return FALSE;
  const POINT o = qvplat::user::ClientOrigin(hWnd);
  lpPoint->x += o.x;
  lpPoint->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
  if (!qvplat::user::Find(hWnd) || lpPoint == nullptr) return FALSE;
  const POINT o = qvplat::user::ClientOrigin(hWnd);
  lpPoint->x -= o.x;
  lpPoint->y -= o.y;
  return TRUE;
}

int MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
  POINT from{0, 0};
  POINT to{0, 0};
  if (hWndFrom != nullptr) from = qvplat::user::ClientOrigin(hWndFrom);
  if (hWndTo != nullptr) to = qvplat::user::ClientOrigin(hWndTo);
  const LONG dx = from.x - to.x;
  const LONG dy = from.y - to.y;
  for (UINT i = 0; lpPoints != nullptr && i < cPoints; ++i) {
    lpPoints[i].x += dx;
    lpPoints[i].y += dy;
  }
  return MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy));
}

// ---------------------------------------------------------------------------
// Text

BOOL SetWindowTextW(HWND hWnd, LPCWSTR lpString) {
  if (!qvplat::user::Find(hWnd)) return FALSE;
  return SendMessageW(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int GetWindowTextW(HWND hWnd, LPWSTR lpString, int nMaxCount) {
  if (lpString != nullptr && nMaxCount > 0) lpString[0] = u'\0';
  if (!qvplat::user::Find(hWnd) || lpString == nullptr || nMaxCount <= 0) return 0;
  return static_cast<int>(SendMessageW(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int GetWindowTextLengthW(HWND hWnd) {
  if (!qvplat::user::Find(hWnd)) return 0;
  return static_cast<int>(SendMessageW(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

// ---------------------------------------------------------------------------
// Window data and properties

LONG_PTR GetWindowLongPtrW(HWND hWnd, int nIndex) {
  std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
  qvplat::user::Window* w = qvplat::user::FindLocked(hWnd);
  if (w == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (nIndex) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->parent != nullptr ? w->parent : w->owner);
    case GWLP_ID: return w->id;
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA: return w->userData;
    default: break;
  }
  LONG_PTR v = 0;
  return qvplat::user::ExtraBytesAt(w->extra, nIndex, &v) ? v : 0;
}

LONG_PTR SetWindowLongPtrW(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
  auto w = qvplat::user::Find(hWnd);
  if (!w) return 0;
  std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
  LONG_PTR old = 0;
  switch (nIndex) {
    case GWLP_WNDPROC:
      if (dwNewLong == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
      }
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
      return old;
    case GWLP_HWNDPARENT:
      // Changes the owner of a top-level window.
      old = reinterpret_cast<LONG_PTR>(w->owner);
      if (w->parent == nullptr) w->owner = reinterpret_cast<HWND>(dwNewLong);
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = dwNewLong;
      return old;
    case GWL_STYLE:
      old = static_cast<LONG>(w->style);
      w->style = static_cast<DWORD>(dwNewLong);
      return old;
    case GWL_EXSTYLE:
      old = static_cast<LONG>(w->exStyle);
      w->exStyle = static_cast<DWORD>(dwNewLong);
      return old;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = dwNewLong;
      return old;
    default: break;
  }
  return qvplat::user::ExtraBytesAt(w->extra, nIndex, &old, &dwNewLong) ? old : 0;
}

LONG GetWindowLongW(HWND hWnd, int nIndex) {
  if (nIndex < 0) return static_cast<LONG>(GetWindowLongPtrW(hWnd, nIndex));
  auto w = qvplat::user::Find(hWnd);
  if (!w) return 0;
  std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
  LONG v = 0;
  return qvplat::user::ExtraBytesAt(w->extra, nIndex, &v) ? v : 0;
}

LONG SetWindowLongW(HWND hWnd, int nIndex, LONG dwNewLong) {
  if (nIndex < 0) return static_cast<LONG>(SetWindowLongPtrW(hWnd, nIndex, dwNewLong));
  auto w = qvplat::user::Find(hWnd);
  if (!w) return 0;
  std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
  LONG old = 0;
  return qvplat::user::ExtraBytesAt(w->extra, nIndex, &old, &dwNewLong) ? old : 0;
}

namespace {

// A property name: text compares without regard to case; an atom stands for
// itself.
std::u16string PropertyKey(LPCWSTR name) {
  if (IS_INTRESOURCE(name)) return u"#" + qvplat::AnsiToWide(std::to_string(reinterpret_cast<ULONG_PTR>(name)), CP_ACP);
  return qvplat::ToUpperString(name);
}

}  // namespace

BOOL SetPropW(HWND hWnd, LPCWSTR lpString, HANDLE hData) {
  auto w = qvplat::user::Find(hWnd);
  if (!w) return FALSE;
  if (lpString == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
  w->props[PropertyKey(lpString)] = hData;
  return TRUE;
}

HANDLE GetPropW(HWND hWnd, LPCWSTR lpString) {
  auto w = qvplat::user::FindQuiet(hWnd);
  if (!w || lpString == nullptr) return nullptr;
  std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
  auto it = w->props.find(PropertyKey(lpString));
  return it == w->props.end() ? nullptr : it->second;
}

HANDLE RemovePropW(HWND hWnd, LPCWSTR lpString) {
  auto w = qvplat::user::FindQuiet(hWnd);
  if (!w || lpString == nullptr) return nullptr;
  std::lock_guard<qvplat::user::TableMutex> guard(qvplat::user::TableLock());
  auto it = w->props.find(PropertyKey(lpString));
  if (it == w->props.end()) return nullptr;
  HANDLE data = it->second;
  w->props.erase(it);
  return data;
}

// ---------------------------------------------------------------------------
// Relations

HWND GetParent(HWND hWnd) {
  auto w = qvplat::user::Find(hWnd);
  if (!w) return nullptr;
  // A popup's "parent" is its owner.
  return w->parent != nullptr ? w->parent : w->owner;
}

HWND SetParent(HWND hWndChild, HWND hWndNewParent) {
  using namespace qvplat::user;
  WindowPtr w = Find(hWndChild);
  if (!w) return nullptr;
  if (hWndNewParent == GetDesktopWindow()) hWndNewParent = nullptr;
  if (hWndNewParent != nullptr && !Find(hWndNewParent)) return nullptr;
  auto& t = qvplat::user::TheTable();
  std::lock_guard<qvplat::user::TableMutex> guard(t.lock);
  // No window may become its own ancestor, and no chain may grow past the
  // nesting limit.
  for (HWND h = hWndNewParent; h != nullptr;) {
    if (h == hWndChild) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    WindowPtr p = FindQuiet(h);
    h = p ? p->parent : nullptr;
  }
  size_t subtreeDepth = 1;
  for (HWND d : Descendants(hWndChild)) {
    subtreeDepth = std::max(subtreeDepth, DepthOf(t, d) - DepthOf(t, hWndChild) + 1);
  }
  if (hWndNewParent != nullptr && DepthOf(t, hWndNewParent) + subtreeDepth > kMaxWindowNesting) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HWND old = w->parent != nullptr ? w->parent : GetDesktopWindow();
  Unlink(t, *w);
  w->parent = hWndNewParent;
  SiblingsOf(t, *w).insert(SiblingsOf(t, *w).begin(), hWndChild);
  return old;
}

HWND GetWindow(HWND hWnd, UINT uCmd) {
  using namespace qvplat::user;
  WindowPtr w = Find(hWnd);
  if (!w) return nullptr;
  auto& t = qvplat::user::TheTable();
  std::lock_guard<qvplat::user::TableMutex> guard(t.lock);
  if (uCmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (uCmd == GW_OWNER) return w->owner;
  const std::vector<HWND>& siblings = SiblingsOf(t, *w);
  auto self = std::find(siblings.begin(), siblings.end(), hWnd);
  switch (uCmd) {
    case GW_HWNDFIRST: return siblings.empty() ? nullptr : siblings.front();
    case GW_HWNDLAST: return siblings.empty() ? nullptr : siblings.back();
    case GW_HWNDNEXT: return self == siblings.end() || self + 1 == siblings.end() ? nullptr : *(self + 1);
    case GW_HWNDPREV: return self == siblings.end() || self == siblings.begin() ? nullptr : *(self - 1);
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HWND GetAncestor(HWND hwnd, UINT gaFlags) {
  using namespace qvplat::user;
  WindowPtr w = Find(hwnd);
  if (!w || ValueOf(hwnd) == kDesktopHandle) return nullptr;
  switch (gaFlags) {
    case GA_PARENT: return w->parent != nullptr ? w->parent : GetDesktopWindow();
    case GA_ROOT:
    case GA_ROOTOWNER: {
      while (w->parent != nullptr) {
        WindowPtr p = FindQuiet(w->parent);
        if (!p) break;
        w = p;
      }
      if (gaFlags == GA_ROOTOWNER) {
        for (size_t guard = 0; w->owner != nullptr && guard < 1000; ++guard) {
          WindowPtr o = FindQuiet(w->owner);
          if (!o) break;
          w = o;
        }
      }
      return w->handle;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

BOOL IsChild(HWND hWndParent, HWND hWnd) {
  auto w = qvplat::user::FindQuiet(hWnd);
  while (w && w->parent != nullptr) {
    if (w->parent == hWndParent) return TRUE;
    w = qvplat::user::FindQuiet(w->parent);
  }
  return FALSE;
}

BOOL EnumChildWindows(HWND hWndParent, WNDENUMPROC lpEnumFunc, LPARAM lParam) {
  if (lpEnumFunc == nullptr) return FALSE;
  std::vector<HWND> all;
  if (hWndParent == nullptr || hWndParent == GetDesktopWindow()) {
    for (const auto& top : qvplat::user::TopLevelWindows()) all.push_back(top->handle);
  } else {
    if (!qvplat::user::Find(hWndParent)) return FALSE;
    all = qvplat::user::Descendants(hWndParent);
  }
  for (HWND h : all) {
    // A window destroyed by an earlier call is left out.
    if (IsWindow(h) && !lpEnumFunc(h, lParam)) break;
  }
  return TRUE;
}

HWND GetDesktopWindow() { return reinterpret_cast<HWND>(qvplat::user::kDesktopHandle); }

LRESULT CallWindowProcW(WNDPROC lpPrevWndFunc, HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (lpPrevWndFunc == nullptr) return 0;
  return lpPrevWndFunc(hWnd, Msg, wParam, lParam);
}

namespace qvplat::user {

size_t LiveWindowCountOfTable() {
  auto& t = qvplat::user::TheTable();
  std::lock_guard<TableMutex> guard(t.lock);
  return t.windows.Size() - (t.windows.Find(kDesktopHandle) != nullptr ? 1 : 0);
}

}  // namespace qvplat::user
