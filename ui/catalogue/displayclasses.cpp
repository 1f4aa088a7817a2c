/*
 * Holds a constant table that ties layout names to the functions that create their displays, and
 * hands it row by row to Qvpf::CDspCreator. The table has no effect until RegisterDisplayClasses
 * runs, and the create functions are not called here. Several layout names can share one class, as
 * the four DLG_D061 rows do with CDlgPosterBooklet, while each name stands in the table once. To
 * give another layout a class of its own, include the class's header and add a row; the loop picks
 * it up without further change.
 */
#include "ui/catalogue/displayclasses.h"

#include "ui/dialogs/accounting/dlgaccounting.h"
#include "ui/dialogs/booklet/dlgbookletcreation.h"
#include "ui/dialogs/accounting/dlgenteruserdetails.h"
#include "ui/dialogs/customform/dlgcustomform.h"
#include "ui/dialogs/jobtype/dlgprivatemailbox.h"
#include "ui/dialogs/jobtype/dlgsecureprint.h"
#include "ui/dialogs/mfnavi/dlgmfnavi.h"
#include "ui/dialogs/mixedsize/dlgmixedsizesettings.h"
#include "ui/dialogs/poster/dlgposterbooklet.h"
#include "ui/dialogs/trimmer/dlgtrimmersquarefold.h"
#include "ui/dialogs/folding/dlgfolding.h"
#include "ui/dialogs/separators/dlgseparatorscovers.h"
#include "ui/dialogs/separators/dlgtransparencyseparators.h"
#include "ui/display/dspcreator.h"
#include "ui/favorites/dlgfavoritesavesetting.h"
#include "ui/favorites/ps/dlgsettingname.h"
#include "ui/specialpages/dlgaddcovers.h"
#include "ui/specialpages/dlgaddexceptions.h"
#include "ui/specialpages/dlgaddinserts.h"
#include "ui/specialpages/dlgcustomsize.h"
#include "ui/specialpages/dlgspecialpage.h"
#include "ui/specialpages/tabspecialpage.h"
#include "ui/tabs/maintabs.h"
#include "ui/tabs/tabconfiguration.h"
#include "ui/tabs/tabfax.h"
#include "ui/tabs/tabwatermark.h"
#include "ui/tabs/advanced/dspadvanced.h"
#include "ui/tabs/advanced/dspadvancedconfiguration.h"
#include "ui/tabs/profile/dlgprofilesettings.h"
#include "ui/tabs/about/dlgabout.h"
#include "ui/tabs/basic/dlgadvancedtrayselection.h"
#include "ui/tabs/basic/proppageedgeerase.h"
#include "ui/watermark/editor/dlgeditwatermark.h"
#include "ui/favorites/edit/dlgeditsetting.h"

namespace prnui {
namespace {

// One row of the table, filled by position, so the order of these fields must match the order of
// the values in the rows. The table is constexpr and therefore complete before any code runs,
// which means RegisterDisplayClasses can be called even from another file's static initializer
// without finding it half built. A field type that needs construction at run time would not
// compile here.
struct DisplayClass {
  // Passed to Register together with the name. In the rows it goes with the name's prefix: Tab
  // with TAB_, Dialog with DLG_ and PropPage with CTAB_. The prefix is not read here, so a new row
  // has to state the matching table itself.
  Qvpf::CDspCreator::Table table;
  // Points to a string literal, so it stays valid as long as the module is loaded. Names that
  // differ only in their ending need rows of their own: DLG_D014_Folding and
  // DLG_D014_FoldingWithTrimmer both lead to CDlgFolding::Create, and without the second row this
  // table would give that name no class.
  const char* name;
  // Rows give either a class's own static Create or an instance of CFlaggedDlg::Make with the
  // class as template argument. Both must convert to this one type, so a function with unsuitable
  // parameters is refused when compiling, not when the display is opened.
  Qvpf::CDspCreator::DisplayFactory make;
};

// One row per layout name with a class of its own.
constexpr DisplayClass kDisplayClasses[] = {
    {Qvpf::CDspCreator::Table::Tab, "TAB_T010_SpecialPages", &Qvpf::CTabSepcialPage::Create},
    {Qvpf::CDspCreator::Table::Tab, "TAB_T001_Configuration", &Qvpf::CTabConfiguration::Create},
    {Qvpf::CDspCreator::Table::Tab, "TAB_T003_PaperOutput", &Qvpf::CTabPaperOutput::Create},
    {Qvpf::CDspCreator::Table::Tab, "TAB_T006_LayoutWatermark", &Qvpf::CTabLayoutWatermark::Create},
    {Qvpf::CDspCreator::Table::Tab, "TAB_T012_Fax", &Qvpf::CTabFax::Create},
    {Qvpf::CDspCreator::Table::Tab, "TAB_T013_Basic", &Qvpf::CTabBasic::Create},
    {Qvpf::CDspCreator::Table::Tab, "TAB_T014_WatermarkForm", &Qvpf::CTabWatermarkForm::Create},
    {Qvpf::CDspCreator::Table::Tab, "TAB_T016_TrayOutput", &Qvpf::CTabTrayOutput::Create},
    {Qvpf::CDspCreator::Table::Tab, "TAB_T019_General", &Qvpf::CTabGeneral::Create},
    {Qvpf::CDspCreator::Table::Tab, "TAB_T007_Advanced", &Qvpf::CDspAdvanced::Create},
    {Qvpf::CDspCreator::Table::Tab, "TAB_T008_AdvancedConfiguration", &Qvpf::CDspAdvancedConfiguration::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D035_AddCovers", &Qvpf::CDlgAddCovers::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D036_AddInserts", &Qvpf::CDlgAddInserts::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D037_AddExceptions", &Qvpf::CDlgAddExceptions::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D034_SpecifyPaperSize", &Qvpf::CDlgSpecifyPaperSize::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D040_SPSpecifyPaperSize", &Qvpf::CDlgSPSpecifyPaperSize::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D040_SPSpecifyPaperSize2nd", &Qvpf::CDlgSPSpecifyPaperSize2nd::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D045_SpecialPages", &Qvpf::CDlgSepcialPage::Create},
    {Qvpf::CDspCreator::Table::PropPage, "CTAB_C002_ProFileSettings", &Qvpf::CDlgProFileSettings::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D029_About", &Qvpf::CDlgAbout::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D058_SaveSetting", &Qvpf::CDlgFavoriteSaveSetting::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D048_EditSetting", &Qvpf::CDlgEditSetting::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D018_SaveSetting", &Qvpf::CDlgSaveSetting::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D019_LoadSetting", &Qvpf::CDlgLoadSetting::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D010_MixedSizeSettings", &Qvpf::CDlgMixedSizeSettings::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D010_MixedSizeSettings_Second", &Qvpf::CDlgMixedSizeSettings::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D026_EditWatermark", &Qvpf::CDlgEditWatermark::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D001_Accounting", &Qvpf::CDlgAccounting::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D030_EnterUserDetails", &Qvpf::CDlgEnterUserDetails::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D002_SecurePrint", &Qvpf::CDlgSecurePrint::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D003_SamplePrint", &Qvpf::CDlgSamplePrint::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D092_PrivateMailBox", &Qvpf::CDlgPrivateMailbox::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D093_PublicMailBox", &Qvpf::CDlgPublicMailbox::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D016_BookletCreation", &Qvpf::CFlaggedDlg::Make<Qvpf::CDlgBookletCreation>},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D025_BookletFinishing",
     &Qvpf::CFlaggedDlg::Make<Qvpf::CDlgBookletCreation>},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D059_TrimmerSquareFold",
     &Qvpf::CFlaggedDlg::Make<Qvpf::CDlgTrimmerSquareFold>},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D061_PosterBooklet", &Qvpf::CFlaggedDlg::Make<Qvpf::CDlgPosterBooklet>},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D061_PosterBookletWithTrimmer",
     &Qvpf::CFlaggedDlg::Make<Qvpf::CDlgPosterBooklet>},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D061_PosterBooklet_Creep",
     &Qvpf::CFlaggedDlg::Make<Qvpf::CDlgPosterBooklet>},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D061_PosterBookletWithTrimmer_Creep",
     &Qvpf::CFlaggedDlg::Make<Qvpf::CDlgPosterBooklet>},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D091_MFNavi", &Qvpf::CDlgMFNavi::Create},
    // Separators, folding and the Basic tab's own displays.
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D008_SeparatorsCovers", &Qvpf::CDlgSeparatorsCovers::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D009_TransparencySeparators", &Qvpf::CDlgTransparencySeparators::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D060_TransparencySeparators", &Qvpf::CDlgTransparencySeparators::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D014_Folding", &Qvpf::CDlgFolding::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D014_FoldingWithTrimmer", &Qvpf::CDlgFolding::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D066_AdvancedTraySelection", &Qvpf::CDlgAdvancedTraySelection::Create},
    {Qvpf::CDspCreator::Table::PropPage, "CTAB_C004_EdgeErase", &Qvpf::CPropPageEdgeErase::Create},
    {Qvpf::CDspCreator::Table::Dialog, "DLG_D052_CustomForm", &Qvpf::CDlgCustomForm::Create},
};

}  // namespace

// Registers in table order and keeps no state of its own, so every call passes the same rows
// again. It has to run before the factory is asked for one of these names, because the factory
// learns of the classes in this table through this call.
void RegisterDisplayClasses() {
  // Only the function's address is passed, so no display is created at this point. The last row,
  // for example, becomes a call with Table::Dialog, "DLG_D052_CustomForm" and the address of
  // CDlgCustomForm::Create.
  for (const DisplayClass& row : kDisplayClasses) Qvpf::CDspCreator::Register(row.table, row.name, row.make);
}

}  // namespace prnui
