// The tree dump: a window and its descendants as text, one line a window,
// so that a check can read a dialog's state without a picture.
#include <cstdio>

#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"
#include "platform/user/user_internal.h"

namespace qvplat::user {
namespace {

std::string QuotedTreeText(const std::u16string& text) {
  std::string out = "\"";
  std::u16string plain;  // converted in runs, so that surrogate pairs stay whole
  for (char16_t c : text) {
    const char* escape = nullptr;
    char buffer[8] = {};
    switch (c) {
      case u'"': escape = "\\\""; break;
      case u'\\': escape = "\\\\"; break;
      case u'\n': escape = "\\n"; break;
      case u'\r': escape = "\\r"; break;
      case u'\t': escape = "\\t"; break;
      default:
        if (c < 0x20) {
          std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned>(c));
          escape = buffer;
        }
    }
    if (escape == nullptr) {
      plain += c;
      continue;
    }
    out += ToUtf8(plain);
    plain.clear();
    out += escape;
  }
  return out + ToUtf8(plain) + "\"";
}

std::string TreeLine(HWND hwnd) {
  WindowPtr w = FindQuiet(hwnd);
  if (!w) return "missing";
  std::string line = ToUtf8(w->cls->name);
  const bool child = (w->style & WS_CHILD) && w->parent != nullptr;
  if (child) line += " #" + std::to_string(w->id);
  // Read through WM_GETTEXT: controls that keep their own text answer it.
  line += " " + QuotedTreeText(TextOf(hwnd));
  RECT r = w->rect;
  line += " (" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right - r.left) +
          " x " + std::to_string(r.bottom - r.top) + ")";
  if (!(w->style & WS_VISIBLE)) line += " hidden";
  if (w->style & WS_DISABLED) line += " disabled";
  if (GetFocus() == hwnd) line += " focus";
  // A label or button whose text does not fit its box in its font.
  if (gdi::LookTextClipped(hwnd)) line += " clipped";
  if (TreeDescriber describe = DescriberOf(w->cls->name)) {
    const std::string more = describe(hwnd);
    if (!more.empty()) line += " " + more;
  }
  return line;
}

void AppendTree(HWND hwnd, int depth, std::string* out) {
  out->append(static_cast<size_t>(depth) * 2, ' ');
  *out += TreeLine(hwnd);
  *out += '\n';
  for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    AppendTree(child, depth + 1, out);
  }
}

}  // namespace

std::string QuotedDumpText(const std::u16string& text) { return QuotedTreeText(text); }

}  // namespace qvplat::user

std::string qvplat::test::WindowTree(HWND root) {
  if (!IsWindow(root)) return "missing\n";
  std::string out;
  user::AppendTree(root, 0, &out);
  return out;
}

std::string qvplat::test::Inspect(HWND window) { return user::TreeLine(window); }

std::string qvplat::test::QuotedText(const std::u16string& text) { return user::QuotedDumpText(text); }
