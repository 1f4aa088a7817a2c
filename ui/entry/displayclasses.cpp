#include "ui/entry/displayclasses.h"

#include "ui/display/dspcreator.h"
#include "ui/specialpages/tabspecialpage.h"
#include "ui/tabs/about/dlgabout.h"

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
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D029_About", &Qvpf::CDlgAbout::Create},
};

}  // namespace

void RegisterDisplayClasses() {
  for (const DisplayClass& row : kDisplayClasses) Qvpf::CDspCreator::Register(row.table, row.name, row.make);
}

}  // namespace prnui
