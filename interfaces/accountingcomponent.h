// The interface of the printer maker's accounting component, as the
// component's own server implements it (and the host's stand-in does).
// Only platform types: a server includes it without the plug-in's code.
#pragma once

#include "platform/win32.h"

namespace Qvpf {

// The component's interface. Its operations are numbered by their place in
// the table of entry points (the three of IUnknown being 0 to 2); the
// fourth is not called here.
struct IQvAccountingComponent : IUnknown {
  // 3: the language number of the printer plug-in library.
  virtual LONG STDMETHODCALLTYPE SetLanguageNumber(LONG number) = 0;
  // 4.
  virtual LONG STDMETHODCALLTYPE Reserved() = 0;
  // 5: how one field may be filled (a double-NUL list); 0 accepted.
  virtual LONG STDMETHODCALLTYPE SetFieldSpecification(const char* field, const char* specification) = 0;
  // 6: runs the dialog for the fields (a double-NUL list) and writes the
  // "field=value" answer as a double-NUL list into `answer`; 0 done, 1
  // cancelled by the user.
  virtual LONG STDMETHODCALLTYPE ShowDialog(HWND owner, const char* fields, char* answer, LONG answerSize) = 0;
};

}  // namespace Qvpf
