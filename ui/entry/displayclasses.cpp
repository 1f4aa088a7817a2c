#include "ui/entry/displayclasses.h"

#include "ui/display/dspcreator.h"
#include "ui/specialpages/tabspecialpage.h"
#include "ui/tabs/profile/dlgprofilesettings.h"

namespace prnui {
namespace {

struct DisplayClass {
  Qvpf::CDspCreator::Table table;
  const char* name;
  Qvpf::CDspCreator::DisplayFactory make;
};

// One row per layout name with a class of its own.
constexpr DisplayClass kDisplayClasses[] = {
    {Qvpf::CDspCreator::Table::Tab, "TAB_T010_SpecialPages", &Qvpf::CTabSepcialPage::Create},
    {Qvpf::CDspCreator::Table::PropPage, "CTAB_C002_ProFileSettings", &Qvpf::CDlgProFileSettings::Create},
};

}  // namespace

void RegisterDisplayClasses() {
  for (const DisplayClass& row : kDisplayClasses) Qvpf::CDspCreator::Register(row.table, row.name, row.make);
}

}  // namespace prnui
