// The Paper/Output tab's fixture: a description with the paper, tray,
// cover, separator and finishing features the summaries and menus read,
// the tray reports of trays 1 and 2, and the tab's layout (the two
// summaries, the paper button, the dialogs' copy of the paper summary and
// the paper menu). Option display names are the description's; the form
// types of the paper sizes are set by the tests.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "tests/ui/display/controls/controls_fixture.h"

namespace potest {

// The paper sizes' "FormType" from a table and their "DisplayNameBase" from
// the option names, in front of the paper feature's.
class PaperDataMgr : public ctrltest::StringDataMgr {
 public:
  std::map<std::string, int32_t> formTypes;
  HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                             const BYTE** data, DWORD* size) override;

 private:
  int32_t m_answer = 0;
  std::u16string m_name;
};

class PaperOutputTest : public ctrltest::ControlsTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Sets a feature's option (or value) in the settings.
  void Set(const std::string& feature, const std::string& option);
  // Bidirectional communication on or off.
  void Bidi(bool on) { Set("GetTrayInfomation", on ? "On" : "Off"); }

  PaperDataMgr data_;
};

}  // namespace potest
