// A control that keeps an object it neither owns nor releases: the creator
// context of a favorites dialog (or a part of it), the form registry, the
// process-wide watermark list. The object is null when the control was
// built without one; the control then leaves alone what needs it. The
// inspection tools ask it through this interface.
#pragma once

namespace Qvpf {

class CKeptObject {
 public:
  virtual const void* GetKeptObject() const = 0;

 protected:
  ~CKeptObject() = default;
};

}  // namespace Qvpf
