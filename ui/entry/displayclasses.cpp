#include "ui/entry/displayclasses.h"

#include "ui/display/dspcreator.h"
#include "ui/specialpages/dlgaddcovers.h"
#include "ui/specialpages/tabspecialpage.h"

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
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D035_AddCovers", &Qvpf::CDlgAddCovers::Create},
};

}  // namespace

void RegisterDisplayClasses() {
  for (const DisplayClass& row : kDisplayClasses) Qvpf::CDspCreator::Register(row.table, row.name, row.make);
}

}  // namespace prnui
