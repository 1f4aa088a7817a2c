// The plug-in's display classes, registered with the display factory by
// their layout names when the module is loaded; a name without a class
// gets the generic display of its layout type.
#pragma once

namespace prnui {

// Registers every class of the table (again, after a test has cleared the
// factory's registrations).
void RegisterDisplayClasses();

}  // namespace prnui
