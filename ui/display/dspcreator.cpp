/*
 * Makes a display object from its name, as a tab, a dialog or a property page. Each creator first
 * looks for a factory registered under the name in the table of its kind, and only without one
 * picks a generic class by the name's layout type. The tables are one process-wide registry behind
 * a mutex: they start with fixed names and no factories, and Register fills them in, so a class
 * has to be registered before its name is first created to be used. Creation runs inside Built,
 * which turns a standard exception into a null answer.
 */
#include "ui/display/dspcreator.h"

#include <exception>
#include <memory>
#include <mutex>

#include "framework/datamgr/idatamgr.h"
#include "framework/util/edgeguard.h"
#include "ui/display/dspdlg.h"
#include "ui/display/dspproppage.h"
#include "ui/display/dsppropsheet.h"
#include "ui/display/dsptab.h"
#include "ui/display/layout/layouttypetable.h"

namespace Qvpf {
namespace {

// The names with a class of their own; the comment of each row names the
// class that registers there (until it does, the name gets the generic
// display of its layout type).
struct DisplayRow {
  const char* name;
};

constexpr DisplayRow kTabRows[] = {
    {"TAB_T001_Configuration"},  // CTabConfiguration
    {"TAB_T003_PaperOutput"},  // CTabPaperOutput
    {"TAB_T006_LayoutWatermark"},  // CTabLayoutWatermark
    {"TAB_T007_Advanced"},  // CDspAdvanced
    {"TAB_T008_AdvancedConfiguration"},  // CDspAdvancedConfiguration
    {"TAB_T010_SpecialPages"},  // CTabSepcialPage
    {"TAB_T012_Fax"},  // CTabFax
    {"TAB_T013_Basic"},  // CTabBasic
    {"TAB_T014_WatermarkForm"},  // CTabWatermarkForm
    {"TAB_T016_TrayOutput"},  // CTabTrayOutput
    {"TAB_T019_General"},  // CTabGeneral
};

constexpr DisplayRow kDialogRows[] = {
    {"DLG_D001_Accounting"},  // CDlgAccounting
    {"DLG_D002_SecurePrint"},  // CDlgSecurePrint
    {"DLG_D003_SamplePrint"},  // CDlgSamplePrint
    {"DLG_D008_SeparatorsCovers"},  // CDlgSeparatorsCovers
    {"DLG_D009_TransparencySeparators"},  // CDlgTransparencySeparators
    {"DLG_D060_TransparencySeparators"},  // CDlgTransparencySeparators
    {"DLG_D010_MixedSizeSettings"},  // CDlgMixedSizeSettings
    {"DLG_D010_MixedSizeSettings_Second"},  // CDlgMixedSizeSettings
    {"DLG_D014_Folding"},  // CDlgFolding
    {"DLG_D014_FoldingWithTrimmer"},  // CDlgFolding
    {"DLG_D016_BookletCreation"},  // CDlgBookletCreation
    {"DLG_D025_BookletFinishing"},  // CDlgBookletCreation
    {"DLG_D018_SaveSetting"},  // CDlgSaveSetting
    {"DLG_D019_LoadSetting"},  // CDlgLoadSetting
    {"DLG_D026_EditWatermark"},  // CDlgEditWatermark
    {"DLG_D029_About"},  // CDlgAbout
    {"DLG_D030_EnterUserDetails"},  // CDlgEnterUserDetails
    {"D032_InstallableOptions"},  // CDlgSpecifyPaperSize
    {"DLG_D034_SpecifyPaperSize"},  // CDlgSpecifyPaperSize
    {"DLG_D035_AddCovers"},  // CDlgAddCovers
    {"DLG_D036_AddInserts"},  // CDlgAddInserts
    {"DLG_D037_AddExceptions"},  // CDlgAddExceptions
    {"DLG_D040_SPSpecifyPaperSize"},  // CDlgSPSpecifyPaperSize
    {"DLG_D040_SPSpecifyPaperSize2nd"},  // CDlgSPSpecifyPaperSize2nd
    {"DLG_D045_SpecialPages"},  // CDlgSepcialPage
    {"DLG_D048_EditSetting"},  // CDlgEditSetting
    {"DLG_D052_CustomForm"},  // CDlgCustomForm
    {"DLG_D058_SaveSetting"},  // CDlgFavoriteSaveSetting
    {"DLG_D059_TrimmerSquareFold"},  // CDlgTrimmerSquareFold
    {"DLG_D061_PosterBooklet"},  // CDlgPosterBooklet
    {"DLG_D061_PosterBookletWithTrimmer"},  // CDlgPosterBooklet
    {"DLG_D061_PosterBooklet_Creep"},  // CDlgPosterBooklet
    {"DLG_D061_PosterBookletWithTrimmer_Creep"},  // CDlgPosterBooklet
    {"DLG_D066_AdvancedTraySelection"},  // CDlgAdvancedTraySelection
    {"DLG_D091_MFNavi"},  // CDlgMFNavi
    {"DLG_D092_PrivateMailBox"},  // CDlgPrivateMailbox
    {"DLG_D093_PublicMailBox"},  // CDlgPublicMailbox
};

constexpr DisplayRow kPropPageRows[] = {
    {"CTAB_C002_ProFileSettings"},  // CDlgProFileSettings
    {"CTAB_C004_EdgeErase"},  // CPropPageEdgeErase
};

// A null factory marks a name that is listed but has no class yet; lookups treat it exactly like a
// name that is not listed.
struct Entry {
  std::string name;
  CDspCreator::DisplayFactory factory = nullptr;
};

// The index into `tables` is the numeric value of CDspCreator::Table, and the constructor fills 0
// with tabs, 1 with dialogs and 2 with property pages. The enumerators have to keep that order,
// and a further kind needs a larger array.
struct Registry {
  std::mutex lock;
  std::vector<Entry> tables[3];

  Registry() {
    for (const DisplayRow& row : kTabRows) tables[0].push_back({row.name});
    for (const DisplayRow& row : kDialogRows) tables[1].push_back({row.name});
    for (const DisplayRow& row : kPropPageRows) tables[2].push_back({row.name});
  }
  // Takes no lock itself: the caller holds `lock` for as long as it uses the returned reference,
  // since Register can grow the vector and move its entries.
  std::vector<Entry>& Of(CDspCreator::Table table) { return tables[static_cast<int>(table)]; }
};

Registry& Displays() {
  // Built at the first call, so a registration made during static initialisation of another source
  // file still finds the seeded tables. The language makes this first construction thread-safe.
  static Registry registry;
  return registry;
}

// Hands out a copy of the pointer and drops the lock on return. The factory therefore runs
// unlocked and may itself create or register displays; the mutex is not recursive, so calling it
// under the lock would deadlock.
CDspCreator::DisplayFactory Registered(CDspCreator::Table table, const std::string& name) {
  Registry& registry = Displays();
  std::lock_guard<std::mutex> guard(registry.lock);
  for (const Entry& entry : registry.Of(table)) {
    if (entry.name == name) return entry.factory;
  }
  return nullptr;
}

// The name's layout type; -1 for a name the layout does not know.
int32_t LayoutTypeOf(IDataMgr* dataMgr, const std::string& name) {
  if (dataMgr == nullptr) return -1;
  try {
    return dataMgr->GetLayoutTypeID(name);
  } catch (const std::exception&) {
    return -1;
  }
}

// A display reads its layout node as it is built, and a name the layout
// lacks makes the layout handler throw: such a display is not made (the
// caller's "no display" answer), whatever its class.
template <class Make>
CDspBase* Built(const std::string& name, Make&& make) {
  // Only exceptions derived from std::exception are caught and reported; anything else passes on
  // to the caller.
  try {
    return make();
  } catch (const std::exception& error) {
    ReportEdgeFault(("the display " + name + " is not made").c_str(), error.what());
    return nullptr;
  }
}

}  // namespace

CDspBase* CDspCreator::CreateTab(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission, const std::string& name) {
  return Built(name, [&]() -> CDspBase* {
    // A registered factory wins whatever layout type the name has; the type matters only for the
    // generic tab.
    if (DisplayFactory factory = Registered(Table::Tab, name); factory != nullptr)
      return factory(owner, dataMgr, permission, name);
    if (LayoutTypeOf(dataMgr, name) == kLayoutTab) return new CDspTab(owner, dataMgr, name, permission);
    return nullptr;
  });
}

CDspBase* CDspCreator::CreateDialog(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                    const std::string& name) {
  return Built(name, [&]() -> CDspBase* {
    if (DisplayFactory factory = Registered(Table::Dialog, name); factory != nullptr)
      return factory(owner, dataMgr, permission, name);
    switch (LayoutTypeOf(dataMgr, name)) {
      case kLayoutPropSheet: {
        // CreatePages runs after construction and may throw. The unique_ptr then deletes the
        // half-filled sheet before Built catches the exception; on success release() passes the
        // sheet to the caller as a raw pointer.
        std::unique_ptr<CDspPropSheet> sheet(new CDspPropSheet(owner, dataMgr, name, permission));
        sheet->CreatePages();
        return sheet.release();
      }
      case kLayoutDialog:
        return new CDspDlg(owner, dataMgr, name, permission);
      default:
        return nullptr;
    }
  });
}

CDspBase* CDspCreator::CreatePropPage(CSystemUIInfo* owner, IDataMgr* dataMgr, bool permission,
                                      const std::string& name) {
  return Built(name, [&]() -> CDspBase* {
    // A failed read gives -1 here instead of throwing, so it does not keep a registered factory
    // from being used.
    const int32_t type = LayoutTypeOf(dataMgr, name);
    if (DisplayFactory factory = Registered(Table::PropPage, name); factory != nullptr)
      return factory(owner, dataMgr, permission, name);
    if (type == kLayoutPropPage) return new CDspPropPage(owner, dataMgr, name, permission);
    return nullptr;
  });
}

// The last registration of a name wins. Registering "TAB_T013_Basic" fills its seeded row and
// leaves the tab table at 11 names, while an unlisted name is appended as a twelfth.
void CDspCreator::Register(Table table, const std::string& name, DisplayFactory factory) {
  Registry& registry = Displays();
  std::lock_guard<std::mutex> guard(registry.lock);
  for (Entry& entry : registry.Of(table)) {
    if (entry.name == name) {
      entry.factory = factory;
      return;
    }
  }
  registry.Of(table).push_back({name, factory});
}

// Returns copies, seeded names first and added ones after them, including names that have no
// factory.
std::vector<std::string> CDspCreator::TableNames(Table table) {
  Registry& registry = Displays();
  std::lock_guard<std::mutex> guard(registry.lock);
  std::vector<std::string> names;
  for (const Entry& entry : registry.Of(table)) names.push_back(entry.name);
  return names;
}

bool CDspCreator::IsRegistered(Table table, const std::string& name) { return Registered(table, name) != nullptr; }

// Forgets the factories but keeps the names, also those Register added, so TableNames answers as
// before while the creators go back to the generic classes.
void CDspCreator::ClearRegistrations() {
  Registry& registry = Displays();
  std::lock_guard<std::mutex> guard(registry.lock);
  for (auto& table : registry.tables) {
    for (Entry& entry : table) entry.factory = nullptr;
  }
}

}  // namespace Qvpf
