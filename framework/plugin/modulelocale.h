// The character-type locale of a plug-in module. The C runtime's locale
// belongs to the whole process on this platform, and each plug-in sets the
// user's at its attach for its multibyte conversions: the first attach keeps
// the locale in place and the detach that matches it puts that back, so that
// the host is not left with the module's choice (nor an image that links the
// code of more than one module, whose attaches nest).
#pragma once

namespace Qvps {

// At the module's attach: the user's character-type locale from here on.
void UseUserCtypeLocale();
// At the module's detach: once every attach has had its detach, the locale
// in place before the first. A detach without an attach changes nothing.
void RestoreCtypeLocale();

}  // namespace Qvps
