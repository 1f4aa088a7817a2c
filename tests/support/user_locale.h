// For the tests of what a plug-in module's attach and detach do to the C
// runtime's character-type locale (process-wide on this platform): while
// the scope lasts the locale is "C" and the user's (LC_ALL) is "C.UTF-8";
// both are put back at its end.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace prntest {

class UserLocaleScope {
 public:
  UserLocaleScope() : ctype_(std::setlocale(LC_CTYPE, nullptr)) {
    const char* environment = std::getenv("LC_ALL");
    hadEnvironment_ = environment != nullptr;
    if (hadEnvironment_) environment_ = environment;
    EXPECT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    setenv("LC_ALL", "C.UTF-8", 1);
  }
  ~UserLocaleScope() {
    if (hadEnvironment_)
      setenv("LC_ALL", environment_.c_str(), 1);
    else
      unsetenv("LC_ALL");
    std::setlocale(LC_CTYPE, ctype_.c_str());
  }
  UserLocaleScope(const UserLocaleScope&) = delete;
  UserLocaleScope& operator=(const UserLocaleScope&) = delete;

  static std::string Ctype() { return std::setlocale(LC_CTYPE, nullptr); }

 private:
  std::string ctype_;
  std::string environment_;
  bool hadEnvironment_ = false;
};

}  // namespace prntest
