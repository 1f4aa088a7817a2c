// The drawing layer's start/stop token: a drawing context (CGraphics) starts
// it and names its device-context wrapper; drawing objects can be made only
// while it is started. One token per thread, so that the drawings of
// device contexts on different threads never meet; on one thread one
// drawing context exists at a time.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace Qvpf {

class CDC;

// What constructing a drawing object outside a drawing pass throws.
class MiniGdiNotStarted : public std::runtime_error {
 public:
  MiniGdiNotStarted();
};

class CGSToken {
 public:
  virtual ~CGSToken() = default;

  // The calling thread's token.
  static CGSToken& Instance();

  bool IsStarted() const { return m_state == 0; }
  CDC* Current() const { return m_current; }
  void Start(CDC* dc);
  void Stop();
  // Throws MiniGdiNotStarted unless started.
  void Check() const;

 private:
  int32_t m_state = 1;  // 1 not started, 0 started
  CDC* m_current = nullptr;
};

}  // namespace Qvpf
