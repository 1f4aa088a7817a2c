// The plug-in modules' character-type locale: the user's while a module is
// attached, the one before put back at the detach that matches the first
// attach, also when the attaches of two modules' code nest in one image.
#include "framework/plugin/modulelocale.h"

#include <gtest/gtest.h>

#include "tests/support/user_locale.h"

namespace {

using prntest::UserLocaleScope;

TEST(ModuleLocale, TheLastDetachPutsBackTheLocaleOfTheFirstAttach) {
  const UserLocaleScope scope;
  Qvps::RestoreCtypeLocale();  // no attach yet: nothing to put back
  EXPECT_EQ(UserLocaleScope::Ctype(), "C");
  Qvps::UseUserCtypeLocale();
  EXPECT_EQ(UserLocaleScope::Ctype(), "C.UTF-8");
  Qvps::UseUserCtypeLocale();  // a second module's attach keeps the first's locale
  Qvps::RestoreCtypeLocale();
  EXPECT_EQ(UserLocaleScope::Ctype(), "C.UTF-8");  // the first module is still attached
  Qvps::RestoreCtypeLocale();
  EXPECT_EQ(UserLocaleScope::Ctype(), "C");
  Qvps::RestoreCtypeLocale();  // one detach too many
  EXPECT_EQ(UserLocaleScope::Ctype(), "C");
}

}  // namespace
