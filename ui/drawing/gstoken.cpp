/*
 * Records per thread whether drawing is under way and for which device context; nothing is
 * counted, so a single Stop ends it after several Starts.
 */
#include "ui/drawing/gstoken.h"

namespace Qvpf {

MiniGdiNotStarted::MiniGdiNotStarted() : std::runtime_error("Mini-GDI module is not started!") {}

CGSToken& CGSToken::Instance() {
  thread_local CGSToken token;
  return token;
}

void CGSToken::Start(CDC* dc) {
  m_state = 0;
  m_current = dc;
}

void CGSToken::Stop() {
  m_state = 1;
  m_current = nullptr;
}

void CGSToken::Check() const {
  if (!IsStarted()) throw MiniGdiNotStarted();
}

}  // namespace Qvpf
