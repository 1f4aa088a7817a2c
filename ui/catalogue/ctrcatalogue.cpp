// The control catalogue: the table of the layout names that have a class
// of their own (the name chain) and of the menu entries with a class of
// their own, with the makers only they use. It names the concrete
// controls of every folder above the display framework, so it stands
// above them all: the factory in ui/display declares
// CCtrCreator::Catalogue() and CreateMenuSpecific() and this file defines
// them, and nothing includes this folder.
#include "ui/display/ctrcreator.h"

#include <iterator>
#include <stdexcept>
#include <vector>

#include "framework/datamgr/idatamgr.h"
#include "framework/manager/devicemodelmgr.h"
#include "ui/dialogs/accounting/button_defaultaccounting.h"
#include "ui/dialogs/accounting/button_enteruserdetailsok.h"
#include "ui/dialogs/accounting/combobox_accountingsystem.h"
#include "ui/dialogs/accounting/combobox_specifyjobownername.h"
#include "ui/dialogs/accounting/editbox_accountid_popup.h"
#include "ui/dialogs/accounting/editbox_billingid.h"
#include "ui/dialogs/accounting/editbox_billingid_popup.h"
#include "ui/dialogs/accounting/editbox_billingidpassword.h"
#include "ui/dialogs/accounting/editbox_jobownername_init.h"
#include "ui/dialogs/accounting/editbox_jobownername_popup.h"
#include "ui/dialogs/accounting/editbox_jobownernamepassword.h"
#include "ui/dialogs/booklet/bookletrulecontrols.h"
#include "ui/dialogs/booklet/editbox_sheetspersubsets.h"
#include "ui/dialogs/booklet/spineditbox_centermarginwidth.h"
#include "ui/dialogs/customform/bitmapctrl_customformpreview.h"
#include "ui/dialogs/customform/buttons_customform.h"
#include "ui/dialogs/customform/buttons_customformclose.h"
#include "ui/dialogs/customform/checkboxes_customform.h"
#include "ui/dialogs/customform/editbox_customformname.h"
#include "ui/dialogs/customform/listview_formlist.h"
#include "ui/dialogs/customform/spineditbox_decimal_customform.h"
#include "ui/dialogs/customform/statictexts_customform.h"
#include "ui/dialogs/folding/radiobuttons_foldingtype.h"
#include "ui/dialogs/jobtype/button_jobtype.h"
#include "ui/dialogs/jobtype/combobox_jobtype.h"
#include "ui/dialogs/jobtype/editbox_privatemailboxuserid.h"
#include "ui/dialogs/jobtype/editbox_secureprintpasscode.h"
#include "ui/dialogs/jobtype/editbox_secureprintuserid.h"
#include "ui/dialogs/jobtype/editboxmbcs_docname.h"
#include "ui/dialogs/margins/combobox_marginspapersize.h"
#include "ui/dialogs/margins/listbox_marginsentry.h"
#include "ui/dialogs/margins/spineditbox_printmargins.h"
#include "ui/dialogs/mfnavi/bitmapctrl_guidancebitmap.h"
#include "ui/dialogs/mfnavi/bitmapctrl_objecttype.h"
#include "ui/dialogs/mfnavi/bitmapctrl_statusstep.h"
#include "ui/dialogs/mfnavi/button_mfnaviback.h"
#include "ui/dialogs/mfnavi/button_mfnavinext.h"
#include "ui/dialogs/mfnavi/button_mfnaviok.h"
#include "ui/dialogs/mfnavi/radiobuttons_objecttype.h"
#include "ui/dialogs/mfnavi/statictext_guidancetext.h"
#include "ui/dialogs/mfnavi/statictext_statusstep.h"
#include "ui/dialogs/mfnavi/statictext_statustext.h"
#include "ui/dialogs/mixedsize/bitmapctrl_mixbitmap.h"
#include "ui/dialogs/mixedsize/bitmapctrl_mixbitmap_qdn.h"
#include "ui/dialogs/mixedsize/bitmapctrl_mixbitmap_second.h"
#include "ui/dialogs/mixedsize/statictext_mixpageinfo.h"
#include "ui/dialogs/mixedsize/statictext_mixpagesize.h"
#include "ui/dialogs/poster/posterrulecontrol.h"
#include "ui/dialogs/poster/spineditbox_sheetspersubsets.h"
#include "ui/dialogs/poster/statictext_centermargininfo.h"
#include "ui/dialogs/separators/editbox_separatorlocations.h"
#include "ui/dialogs/trimmer/checkbox_trimwidth.h"
#include "ui/dialogs/trimmer/spineditbox_trimwidth.h"
#include "ui/dialogs/trimmer/statictext_displaytrimwidth.h"
#include "ui/dialogs/trimmer/statictext_trimmingsize.h"
#include "ui/display/controls/buttons/button.h"
#include "ui/display/controls/buttons/button_dot.h"
#include "ui/display/controls/buttons/buttonsummary.h"
#include "ui/display/controls/buttons/checkbox.h"
#include "ui/display/controls/buttons/radiobuttons.h"
#include "ui/display/controls/buttons/radiobuttons_units.h"
#include "ui/display/controls/buttons/radiobuttons_withgroupbox.h"
#include "ui/display/controls/combos/combobox.h"
#include "ui/display/controls/combos/combobox_inputbinandpaperinfo.h"
#include "ui/display/controls/combos/editcombobox.h"
#include "ui/display/controls/combos/iconiccombobox.h"
#include "ui/display/controls/edits/editbox.h"
#include "ui/display/controls/edits/editbox_value.h"
#include "ui/display/controls/edits/editboxsbcs.h"
#include "ui/display/controls/edits/sliderctrl.h"
#include "ui/display/controls/edits/spineditbox.h"
#include "ui/display/controls/edits/spineditbox_decimal.h"
#include "ui/display/controls/edits/timectrl.h"
#include "ui/display/controls/lists/listbox.h"
#include "ui/display/controls/lists/treeview.h"
#include "ui/display/controls/menus/menu.h"
#include "ui/display/controls/menus/menuaction.h"
#include "ui/display/controls/menus/menuitems.h"
#include "ui/display/controls/menus/menuitems_paperindevice.h"
#include "ui/display/controls/menus/menuseparator.h"
#include "ui/display/controls/pictures/actionbitmap.h"
#include "ui/display/controls/pictures/bitmapctrl.h"
#include "ui/display/controls/pictures/selectoptionbitmap.h"
#include "ui/display/controls/texts/staticcontrol.h"
#include "ui/display/controls/texts/statictext.h"
#include "ui/display/controls/texts/statictext_info.h"
#include "ui/display/controls/texts/statictext_units.h"
#include "ui/display/controls/texts/statictextdescription.h"
#include "ui/display/controls/texts/statictexttitle.h"
#include "ui/display/controls/texts/statictextwithgroup.h"
#include "ui/display/finishing/finishingbitmap.h"
#include "ui/display/finishing/statictext_outputbin.h"
#include "ui/favorites/controls/bitmapctrl_favorites.h"
#include "ui/favorites/controls/button_openeditsetting.h"
#include "ui/favorites/controls/button_opensavesetting.h"
#include "ui/favorites/controls/combobox_selectfavoritename.h"
#include "ui/favorites/controls/editbox_commentsave.h"
#include "ui/favorites/controls/editcombobox_favoriate_pclqdn.h"
#include "ui/favorites/controls/statictext_favorites.h"
#include "ui/favorites/edit/editsettingcontrols.h"
#include "ui/favorites/ps/button_deletesetting.h"
#include "ui/favorites/ps/button_favoriteok_ps.h"
#include "ui/favorites/ps/button_openloadsetting.h"
#include "ui/favorites/ps/combobox_favorite_ps.h"
#include "ui/favorites/ps/dspfavoriteinfo.h"
#include "ui/favorites/ps/editcombobox_favorite_ps.h"
#include "ui/favorites/tree/treeview_favorite.h"
#include "ui/specialpages/button_addsppages.h"
#include "ui/specialpages/combobox_coveroptions.h"
#include "ui/specialpages/combobox_insertoptions.h"
#include "ui/specialpages/editbox_pages.h"
#include "ui/specialpages/paper/button_defaultsppaper.h"
#include "ui/specialpages/paper/button_spselectpaper.h"
#include "ui/specialpages/paper/combobox_nochange.h"
#include "ui/specialpages/paper/editbox_sppapersummary.h"
#include "ui/specialpages/paper/menu_spselectpaper.h"
#include "ui/specialpages/paper/menuaction_spnochange.h"
#include "ui/specialpages/paper/menuaction_sptray8inserter.h"
#include "ui/specialpages/paper/menuitems_sppaper.h"
#include "ui/specialpages/paper/menuitems_sppaperindevice.h"
#include "ui/specialpages/paper/selectoptionbitmap_nochange.h"
#include "ui/specialpages/summary/actionbitmap_sp.h"
#include "ui/specialpages/summary/button_sp_add.h"
#include "ui/specialpages/summary/button_sp_delete.h"
#include "ui/specialpages/summary/button_sp_edit.h"
#include "ui/specialpages/summary/button_sp_move.h"
#include "ui/specialpages/summary/button_sp_undo.h"
#include "ui/specialpages/summary/listview_sp_summary.h"
#include "ui/system/vsbhandler.h"
#include "ui/tabs/about/bitmapctrl_corporationlogo.h"
#include "ui/tabs/about/statictext_versioninfo.h"
#include "ui/tabs/basic/checkbox_applicationzoom.h"
#include "ui/tabs/basic/combobox_papersizeqdn.h"
#include "ui/tabs/basic/editbox_applicationzoom.h"
#include "ui/tabs/basic/radiobuttons_outputcolor.h"
#include "ui/tabs/basic/spineditbox_copies.h"
#include "ui/tabs/color/bitmapctrl_imagesettingspreview.h"
#include "ui/tabs/color/bitmapctrl_indicator.h"
#include "ui/tabs/color/bitmapctrl_lightness.h"
#include "ui/tabs/color/combobox_rgbcolorcorrection.h"
#include "ui/tabs/color/listbox_imagetype.h"
#include "ui/tabs/color/spineditbox_density.h"
#include "ui/tabs/entry/button_browseform.h"
#include "ui/tabs/entry/button_emailaddressok.h"
#include "ui/tabs/entry/button_urlok.h"
#include "ui/tabs/entry/editbox_emailaddress.h"
#include "ui/tabs/entry/editbox_formfolder.h"
#include "ui/tabs/entry/editbox_formname.h"
#include "ui/tabs/entry/editbox_formoverlayname.h"
#include "ui/tabs/entry/editbox_mailboxnumber.h"
#include "ui/tabs/entry/editbox_url.h"
#include "ui/tabs/formregister/button_openregisterform.h"
#include "ui/tabs/formregister/button_openveilstampsettings.h"
#include "ui/tabs/graphics/bitmapctrl_imagetypepreview.h"
#include "ui/tabs/graphics/checkbox_tonersave.h"
#include "ui/tabs/graphics/combobox_tonersave.h"
#include "ui/tabs/graphics/editbox_imageshiftsummary.h"
#include "ui/tabs/graphics/listbox_graphicsmode.h"
#include "ui/tabs/graphics/sliderctrl_appzoomvalue.h"
#include "ui/tabs/headerfooter/checkbox_hffontbolditalic.h"
#include "ui/tabs/headerfooter/combobox_hffont.h"
#include "ui/tabs/headerfooter/combobox_hffontcolor.h"
#include "ui/tabs/headerfooter/editcombobox_fontsize.h"
#include "ui/tabs/headerfooter/editcombobox_hffontsize.h"
#include "ui/tabs/headerfooter/listbox_hfprinteditems.h"
#include "ui/tabs/layout/bitmapctrl_nupbooklet.h"
#include "ui/tabs/layout/button_defaultlayoutwatermark.h"
#include "ui/tabs/layout/combobox_imageorder.h"
#include "ui/tabs/layout/iconiccombobox_imageorder.h"
#include "ui/tabs/layout/radiobuttons_pagelayout.h"
#include "ui/tabs/options/button_defaultoptions.h"
#include "ui/tabs/options/button_faxexetool.h"
#include "ui/tabs/options/button_getprinterinfomation.h"
#include "ui/tabs/options/combobox_settingstochange.h"
#include "ui/tabs/options/edit_adcresult.h"
#include "ui/tabs/options/listbox_optionlist.h"
#include "ui/tabs/options/radiobuttons_bidirectionalcommunication.h"
#include "ui/tabs/options/statictext_productname.h"
#include "ui/tabs/paperoutput/bitmapctrl_finishersummarya.h"
#include "ui/tabs/paperoutput/bitmapctrl_finishersummaryb.h"
#include "ui/tabs/paperoutput/bitmapctrl_outputcolor.h"
#include "ui/tabs/paperoutput/button_defaultpaperoutput.h"
#include "ui/tabs/paperoutput/button_selectpaper.h"
#include "ui/tabs/paperoutput/combobox_outputcolor.h"
#include "ui/tabs/paperoutput/combobox_outputmethod.h"
#include "ui/tabs/paperoutput/editbox_finishingsummary.h"
#include "ui/tabs/paperoutput/editbox_papersummary.h"
#include "ui/tabs/paperoutput/menuaction_paperdialogs.h"
#include "ui/tabs/paperoutput/menuitems_inputbin.h"
#include "ui/tabs/paperoutput/menuitems_papersize.h"
#include "ui/tabs/profile/button_browseprofile.h"
#include "ui/tabs/profile/button_defaultcolor.h"
#include "ui/tabs/profile/button_defaultprofile.h"
#include "ui/tabs/profile/combobox_profile.h"
#include "ui/tabs/profile/radiobuttons_profilesettings.h"
#include "ui/tabs/status/actionbitmap_bidilink.h"
#include "ui/tabs/status/actionbitmap_corporation.h"
#include "ui/tabs/status/button_executewebsite.h"
#include "ui/tabs/status/button_printerstatus.h"
#include "ui/tabs/units/button_printposition_default.h"
#include "ui/tabs/units/combobox_creeppapertype.h"
#include "ui/tabs/units/combobox_tabmarginshift.h"
#include "ui/tabs/units/radiobuttons_tabmarginshiftunits.h"
#include "ui/tabs/units/spineditbox_creepmarginsize.h"
#include "ui/tabs/units/unitsrules.h"
#include "ui/tabs/watermarkform/button_defaultt014.h"
#include "ui/tabs/watermarkform/button_delwm.h"
#include "ui/tabs/watermarkform/button_editwm.h"
#include "ui/tabs/watermarkform/button_newwm.h"
#include "ui/tabs/watermarkform/listbox_watermark.h"
#include "ui/tabs/zoom/checkbox_appzoom.h"
#include "ui/tabs/zoom/combobox_papersize.h"
#include "ui/tabs/zoom/editbox_appzoom.h"
#include "ui/tabs/zoom/statictext_zoominfo_advancepaperselection.h"
#include "ui/watermark/choice/editbox_watermarksummary.h"
#include "ui/watermark/choice/menuaction_delwm.h"
#include "ui/watermark/choice/menuaction_editwm.h"
#include "ui/watermark/choice/menuaction_newwm.h"
#include "ui/watermark/choice/menuitems_watermark.h"
#include "ui/watermark/editor/button_defaultwatermark.h"
#include "ui/watermark/editor/button_openselectbitmap.h"
#include "ui/watermark/editor/button_openstampcolor.h"
#include "ui/watermark/editor/button_openstampfont.h"
#include "ui/watermark/editor/editbox_wmname.h"
#include "ui/watermark/editor/radiobuttons_wmposition.h"
#include "ui/watermark/preview/bitmapctrl_watermarkpreview.h"

namespace Qvpf {
namespace {

// The menu entries with a class of their own, by layout type and name.
struct MenuRow {
  // Both the type and the name have to match. A name that is listed as a menu item is not found
  // when the layout asks for it as a menu, and the other way round.
  int32_t typeId;
  // Compared by content with the name from the layout, including letter case, so it has to be
  // spelled exactly as the layout spells it.
  const char* name;
  // Builds the entry from the arguments that CreateMenuSpecific gathers. Each row holds a plain
  // function pointer, so a class that needs further constructor arguments must have them fixed
  // inside its maker.
  CMenuEntry* (*make)(const MenuArgs& args);
};

// A static text of the given class with the display name and a title
// string id.
template <class Text, int32_t kTitleString>
CCtrlBase* MakeText(const CtrlArgs& a) {
  // The title id is a template argument, so each pair of class and id becomes a separate function
  // with the one signature that a chain row can hold. CStaticText_MixPageSize is built with 3,
  // CStaticText_Favorites and the folding titles with kTitleSuffixString, and the other rows that
  // use this maker with 0. An id that depended on run-time data could not be passed this way.
  return new Text(a.owner, a.dataMgr, a.dialog, a.name, a.displayName, kTitleString);
}

// A control of the given class with the four common arguments (combo
// boxes, lists, pictures).
template <class Control>
CCtrlBase* MakeControl(const CtrlArgs& a) {
  // The choice of this maker follows the constructor and not the kind of control:
  // CButton_SelectPaper is a button, yet it is built here because it is constructed without a
  // display name. The display name in the arguments is dropped, so a class that has to show it
  // needs MakeButtonOf, MakeText or a maker of its own.
  return new Control(a.owner, a.dataMgr, a.dialog, a.name);
}

// The tray combo box; `kAutoDetails`: its "Auto" row shows the current
// paper type and colour.
template <bool kAutoDetails>
CCtrlBase* MakeTrayCombo(const CtrlArgs& a) {
  // The rows for the cover and separator trays of D008 and for the trays of T016 and D066 pass
  // true; the two transparency trays, of D060 and D009, pass false. The flag is the only
  // difference between the two forms, so changing it in a row changes what the "Auto" row shows
  // and not how the tray is stored or chosen by this maker.
  return new CComboBox_InputBinAndPaperInfo(a.owner, a.dataMgr, a.dialog, a.name, kAutoDetails);
}

// A control of the given class with a title string id (radio groups,
// check boxes, trees).
template <class Control, int32_t kTitleString>
CCtrlBase* MakeTitled(const CtrlArgs& a) {
  // In the rows below the radio groups and the custom form list pass kTitleSuffixString, while the
  // check boxes pass 0. A new row should follow the kind of control it adds. The display name is
  // not handed on, so the control has only its layout name and this id to work from.
  return new Control(a.owner, a.dataMgr, a.dialog, a.name, kTitleString);
}

// A decimal spin box: the decimals shown, the factor between the stored
// integer and the shown value, and whether it follows "Units".
template <uint16_t kDecimals, int32_t kFactor, bool kUnitAware>
CCtrlBase* MakeDecimalSpin(const CtrlArgs& a) {
  // The decimals and the factor belong together: with 2 decimals and factor 100, a stored 12550
  // stands for 125.50, and with 1 decimal and factor 10, a stored 125 stands for 12.5. The rows
  // with 0 decimals still use factor 10, so their stored value is finer than what is shown: 250
  // stands for 25. Changing the factor alone would give values that are already stored another
  // meaning.
  return new CSpinEditBox_Decimal(a.owner, a.dataMgr, a.dialog, a.name, kDecimals, kFactor, kUnitAware);
}

// A push button of the given class, which keeps the display name.
template <class Button>
CCtrlBase* MakeButtonOf(const CtrlArgs& a) {
  // The fifth constructor argument is the display name. BTN_D036_InsertSelectPaper relies on this:
  // CButton_SPSelectPaper takes a dialog name in that place, so through this maker it receives the
  // display that is being built, whereas MakeSPSelectPaper gives the same class a fixed dialog.
  return new Button(a.owner, a.dataMgr, a.dialog, a.name, a.displayName);
}

// An integer edit box of the given class; the factory's factor is 1.
template <class Box>
CCtrlBase* MakeIntegerBox(const CtrlArgs& a) {
  // With factor 1 the stored integer and the typed number are the same, so 25 is kept as 25.
  // Mailbox numbers, sheets per subset and the zoom values of T013 and T020 are built this way. A
  // box whose stored value is scaled needs another maker, because the factor cannot be set from a
  // row.
  return new Box(a.owner, a.dataMgr, a.dialog, a.name, 1);
}

// The buttons beside the summary boxes open their menus below the box of
// their own tab, whichever display made them.
CCtrlBase* MakeFinishingSummaryButton(const CtrlArgs& a) {
  // The two names are the link to the summary box: the second one has to match the row that builds
  // EDT_T003_FinishingSummary in group 13. Renaming the box in the layout or in that row without
  // changing it here would break the link, and the compiler would not notice, since both are plain
  // strings.
  return new CButtonSummary(a.owner, a.dataMgr, a.dialog, a.name, "TAB_T003_PaperOutput", "EDT_T003_FinishingSummary");
}

// The counterpart of MakeFinishingSummaryButton for the layout and watermark tab. Only the row
// BTN_T006_Watermark uses it.
CCtrlBase* MakeWatermarkSummaryButton(const CtrlArgs& a) {
  // The box named here is built by the row EDT_T006_Watermark in group 15, so the two spellings
  // have to be changed together.
  return new CButtonSummary(a.owner, a.dataMgr, a.dialog, a.name, "TAB_T006_LayoutWatermark", "EDT_T006_Watermark");
}

// Serves two rows on different tabs, the job type set-up of T003 and the staple or punch button of
// T016. One maker is enough because the button is told apart by its own name and by the display
// name, both of which are passed on.
CCtrlBase* MakeDotButton(const CtrlArgs& a) {
  return new CButton_DOT(a.owner, a.dataMgr, a.dialog, a.name, a.displayName);
}

// The mixed-size preview of the device's pattern: the second pattern's
// pictures, else the layered preview of QDN printers, else the generic
// pictures (built with their key table). An unreadable option is neither.
CCtrlBase* MakeMixBitmap(const CtrlArgs& a) {
  // This test comes first, so a printer that has the "Second" pattern and is also of the QDN kind
  // gets the second pattern's pictures. Swapping the two tests would change the preview for
  // exactly those printers.
  if (HasCurrentOption(a.dataMgr, "pfsst_MixSizeSettingPattern", "Second"))
    return new CBitmapCtrl_MixBitmap_Second(a.owner, a.dataMgr, a.dialog, a.name);
  // Reached only when the pattern is not "Second". If this option cannot be read either, the
  // generic pictures below are used, so this maker has a result for each combination of the two
  // options.
  if (HasCurrentOption(a.dataMgr, "PDLKind", "QDN"))
    return new CBitmapCtrl_MixBitmap_QDN(a.owner, a.dataMgr, a.dialog, a.name);
  // Held as its concrete type and not as CCtrlBase, because InitBitmapTable is called on it before
  // it is returned.
  auto* picture = new CBitmapCtrl_MixBitmap(a.owner, a.dataMgr, a.dialog, a.name);
  // The key table is filled in this separate step after construction. The other two classes are
  // returned straight from new, so the call belongs to this branch alone. Code that creates
  // CBitmapCtrl_MixBitmap elsewhere has to remember the same step.
  picture->InitBitmapTable();
  return picture;
}

// Used by the rows named InvokeEWS on the tabs T003, T013 and T016, so a change here reaches all
// three of them.
CCtrlBase* MakePrinterStatusButton(const CtrlArgs& a) {
  // The object comes from the class's own Create function and not from new, which leaves it to
  // that class to decide what is built. Replacing the call with a direct construction would pass
  // by whatever Create does beyond constructing.
  return CButton_PrinterStatus::Create(a.owner, a.dataMgr, a.dialog, a.name, a.displayName);
}

// A decimal spin box of the given class, as MakeDecimalSpin.
template <class Spin, uint16_t kDecimals, int32_t kFactor, bool kUnitAware>
CCtrlBase* MakeDecimalSpinOf(const CtrlArgs& a) {
  // Meant for spin boxes that add behaviour of their own but share the seven constructor arguments
  // of CSpinEditBox_Decimal. The tab margin shift uses 1 decimal, the centre margin and creep
  // margin use 0, and all of them use factor 10 and follow the unit. Two fields that hold the same
  // kind of length should keep the same numbers, as the two centre margin rows for D016 and D025
  // do.
  return new Spin(a.owner, a.dataMgr, a.dialog, a.name, kDecimals, kFactor, kUnitAware);
}

// The application-zoom slider: the title suffix, and frequency 1 until its
// "*Frequency:" is read, like the generic slider.
CCtrlBase* MakeAppZoomSlider(const CtrlArgs& a) {
  // The title id and the starting frequency are fixed here because only one row,
  // SLD_T005_AppZoomValue, needs them. The 1 is a starting value and not the final step, so a
  // different step belongs in the layout's "*Frequency:" and not in this call.
  return new CSliderCtrl_AppZoomValue(a.owner, a.dataMgr, a.dialog, a.name, kTitleSuffixString, 1);
}

// The zoom texts keep the display name of the page or dialog that made them.
CCtrlBase* MakeZoomText(const CtrlArgs& a) {
  // Five rows share this maker: D007, T013, D060, D061 and T016. The layout names differ, but the
  // class is the same, so it is the display name passed last that tells an instance which page or
  // dialog it belongs to. MakeText would not do, since it also passes a title string id.
  return new CStaticText_ZoomInfo_AdvancePaperSelection(a.owner, a.dataMgr, a.dialog, a.name, a.displayName);
}

// The controls of the save and load setting dialogs work on the dialog's
// creator context; without one (another display naming them) they decline.
template <class Box>
CCtrlBase* MakeSettingNameBox(const CtrlArgs& a) {
  // The cast is not checked at run time. It is right only if the display that sets the context
  // sets it to a CDspFavoriteInfo. The edit dialog's makers read the same field as a
  // CFavoriteDataCache, so a row must not be moved between the two groups without changing its
  // maker.
  auto* info = static_cast<CDspFavoriteInfo*>(a.context);
  // Tested before Reg() and UI() are called, as both would otherwise be called through a null
  // pointer. Null from a maker means that no control is built, so the display has to cope with the
  // missing one.
  if (info == nullptr) return nullptr;
  // The box gets what Reg() and UI() return and not the context itself. The same maker serves the
  // editable box of the save dialog, CMB_D018_SaveSettingName, and the list of the load dialog,
  // CMB_D019_LoadSettingName; only the class differs.
  return new Box(a.owner, a.dataMgr, a.dialog, a.name, info->Reg(), info->UI());
}

// Serves both delete buttons, the one in the save dialog D018 and the one in the load dialog D019.
// It cannot share MakeSettingNameBox, because a button also takes the display name, placed before
// the two values from the context.
CCtrlBase* MakeDeleteSettingButton(const CtrlArgs& a) {
  // The same unchecked reading of the context as in MakeSettingNameBox, so the same rule about its
  // real type holds.
  auto* info = static_cast<CDspFavoriteInfo*>(a.context);
  // Without the dialog's context there is no source for the two values that the button is
  // constructed with, so nothing is built.
  if (info == nullptr) return nullptr;
  // Reg() and UI() are asked once, while the control is being built. The name box of the same
  // dialog is given the results of the same two functions, so both controls start from the same
  // context.
  return new CButton_DeleteSetting(a.owner, a.dataMgr, a.dialog, a.name, a.displayName, info->Reg(), info->UI());
}

// The security-marking button asks a handler over the data manager's
// device model manager.
CCtrlBase* MakeVeilstampButton(const CtrlArgs& a) {
  // The dynamic_cast gives null when the manager is of another class, and that null is passed on
  // to the handler instead of stopping the build. The data manager is used directly here, so
  // unlike the makers that only pass the pointer on, this one requires it to be non-null.
  auto* manager = dynamic_cast<CDeviceModelMgr*>(a.dataMgr->GetDeviceModelMgr());
  // The handler is created for this one button and moved into it as a unique_ptr, so nothing here
  // has to delete it. The printer handle is read at this moment; a handle that the data manager
  // took later would not reach this handler.
  return new CButton_OpenVeilstampSettings(a.owner, a.dataMgr, a.dialog, a.name, a.displayName,
                                           std::make_unique<CVsbHandler>(a.dataMgr->GetPrinterHandle(), manager));
}

// The special-pages summary's move buttons: 0 moves towards the top, 1
// towards the bottom.
template <int32_t kDirection>
CCtrlBase* MakeSPMoveButton(const CtrlArgs& a) {
  // The direction is fixed per row: the two IncreasePageOrder buttons, on T010 and D045, pass 0
  // and the two DecreasePageOrder buttons pass 1. "Increase" in the layout name therefore goes
  // with the move towards the top. Exchanging the numbers would turn both buttons of a page round
  // without any error.
  return new CButton_SP_Move(a.owner, a.dataMgr, a.dialog, a.name, a.displayName, kDirection);
}

// The special-page paper buttons name the dialog their menu belongs to: the
// add-inserts button the display that made it, the others their own dialog.
constexpr char kAddCoversDialog[] = "DLG_D035_AddCovers";
// Named arrays are used because a string literal cannot be a template argument. The array has
// static storage, so the pointer given to the button stays valid for the life of the process.
constexpr char kAddExceptionsDialog[] = "DLG_D037_AddExceptions";

// Takes the dialog as a compile-time pointer, so that each dialog gives a separate function with
// the signature that the chain rows need. A further dialog needs another named array like the two
// above.
template <const char* kDialog>
CCtrlBase* MakeSPSelectPaper(const CtrlArgs& a) {
  // The dialog's name takes the place where MakeButtonOf puts the display name. Front and back
  // cover buttons both pass kAddCoversDialog and differ only in their layout names. Because the
  // name is fixed, these buttons refer to the same dialog even when another display builds them.
  return new CButton_SPSelectPaper(a.owner, a.dataMgr, a.dialog, a.name, kDialog);
}

// Builds the button named BTN_D018_SaveSetting. It declines under the same condition as the name
// box and the delete button, so without a context these controls of the save dialog are missing
// together and not one by one.
CCtrlBase* MakeSettingOkButton(const CtrlArgs& a) {
  // The context is only tested for presence. It is neither cast nor handed to the button, so its
  // type does not matter to this maker.
  if (a.context == nullptr) return nullptr;
  // Unlike the delete button, this one receives nothing from the context; its arguments are the
  // same five that MakeButtonOf passes. The null test above is the only reason for a separate
  // maker, so using MakeButtonOf in the row would build the button in displays that have no
  // context.
  return new CButton_FavoriteOk_PS(a.owner, a.dataMgr, a.dialog, a.name, a.displayName);
}

// The favorites edit dialog's controls work on its working copy, the
// dialog's creator context. Without one they are still built, over a null
// copy: they then show nothing and do nothing.
template <class Control>
CCtrlBase* MakeEditSettingControl(const CtrlArgs& a) {
  // A null context stays null through the cast, so a control built here has to accept a null copy.
  // The cast is not checked, so a non-null context must really be a CFavoriteDataCache. The copy
  // is passed as a plain pointer to each control of the dialog: the list, the two edit boxes and
  // the tree all work on one object, and a change made through one of them is there for the
  // others.
  return new Control(a.owner, a.dataMgr, a.dialog, a.name, static_cast<CFavoriteDataCache*>(a.context));
}

// The button form of MakeEditSettingControl. The up, down, delete, file read and file save buttons
// use it, and they receive the same working copy as the list and the edit boxes.
template <class Button>
CCtrlBase* MakeEditSettingButton(const CtrlArgs& a) {
  // The display name stands before the working copy, which is the constructor order these buttons
  // need and the reason why the two makers are separate. The same rules hold for the context: null
  // is passed on, and any other value must be a CFavoriteDataCache.
  return new Button(a.owner, a.dataMgr, a.dialog, a.name, a.displayName, static_cast<CFavoriteDataCache*>(a.context));
}

// The name chain. Rows stay in the order of the groups, each group named
// by the displays whose controls it builds:
//   1 accounting and user details (D001, D030); 2 secure print, document
//   names and mailboxes (D002-D005, D092, D093); 3 paper summary edits
//   (D007, D009, T003); 4 separators and covers (D008); 5 mixed sizes
//   (D010); 6 booklet creation and finishing (D016, D025); 7 density
//   (D023); 8 print position (D024, C006, "BTN_T005_Defaults"); 9 e-mail
//   address (D027); 10 margin shift (D028); 11 About box (D029);
//   12 installable options (D032); 13 Paper/Output tab (T003); 14 graphics
//   tabs (T005, T020); 15 layout and watermark tab (T006); 16 save and load
//   setting dialogs (D018, D019: their rows decline without a creator
//   context); 17 "CMB_D022_RGBColorCorrection",
//   "CMB_D022_CMYKColorCorrection"; 18 watermark editor (D026);
//   19 bidirectional communication (D038); 20 special pages tab (T010);
//   21-23 add covers, inserts, exceptions (D035-D037); 24 colour tabs
//   (T009, T011); 25 paper size (D007); 26 custom page size (D034);
//   27 special-page paper (D039); 28 custom page size, two sizes (D040);
//   29 tab margin shift (D046); 30 font set-up (D054); 31-32 booklet
//   picture and centre margin (D016, D025); 33 special pages dialog (D045);
//   34 forms (D047, D053); 35 custom forms (D052); 36 header and footer
//   (D056); 37 colour profiles (C002); 38 image settings (D049, scale
//   pictures of T009, T017); 39 favorites edit (D048); 40 favorites save
//   (D058); 41 booklet trim (D059); 42 Basic tab (T013, zoom texts of D060,
//   D061); 43 watermark and form tab (T014); 44 tray and output tab (T016);
//   45 "CMB_D066_InputBin"; 46 folding (D014); 47 "BTN_T012_FaxExeTool";
//   48 image tab (T017); 49 poster and booklet (D061); 50 transparencies
//   and finishing (D060, D009); 51 print margins (D071); 52 information
//   texts (T001); 53 "SPN_D074_ScaleVertical", "SPN_D074_ScaleHorizontal";
//   54 URL (D075); 55 multifunction navigation (D091); 56 creep (D078,
//   D061); 57 General tab (T019, "BTN_GeneralDefaults").
// Each class adds its rows here, in its group's place.
constexpr CtrlChainRow kCatalogue[] = {
    {1, "CMB_D001_AccountingSystem", &MakeControl<CComboBox_AccountingSystem>},
    {1, "CMB_D001_SpecifyJobOwnerName", &MakeControl<CComboBox_SpecifyJobOwnerName>},
    {1, "EDT_D001_JobOwnerName", &MakeControl<CEditBox_JobOwnerName_Init>},
    {1, "EDT_D001_JobOwnerNamePassword", &MakeControl<CEditBox_JobOwnerNamePassword>},
    {1, "EDT_D001_AccountID", &MakeControl<CEditBoxSBCS>},
    {1, "EDT_D001_BillingID", &MakeControl<CEditBox_BillingID>},
    {1, "EDT_D001_BillingIDPassword", &MakeControl<CEditBox_BillingIDPassword>},
    {1, "BTN_D001_Defaults", &MakeButtonOf<CButton_DefaultAccounting>},
    {1, "EDT_D030_JobOwnerName_Popup", &MakeControl<CEditBox_JobOwnerName_Popup>},
    {1, "EDT_D030_AccountID_Popup", &MakeControl<CEditBox_AccountID_Popup>},
    {1, "EDT_D030_BillingID_Popup", &MakeControl<CEditBox_BillingID_Popup>},
    {1, "EDT_D030_JobOwnerNamePassword_Popup", &MakeControl<CEditBox_JobOwnerNamePassword>},
    {1, "EDT_D030_BillingIDPassword_Popup", &MakeControl<CEditBox_BillingIDPassword>},
    {1, "BTN_D030_OK", &MakeButtonOf<CButton_EnterUserDetailsOk>},
    {2, "EDT_D005_MailboxNumber", &MakeIntegerBox<CEditBox_MailBoxNumber>},
    {2, "EDT_D002_SecurePrintUserID", &MakeControl<CEditBox_SecurePrintUserID>},
    {2, "EDT_D002_SecurePrintPasscode", &MakeControl<CEditBox_SecurePrintPasscode>},
    {2, "EDT_D002_RetrieveDocName", &MakeControl<CEditBoxMBCS_DocName>},
    {2, "EDT_D003_SecurePrintUserID", &MakeControl<CEditBox_SecurePrintUserID>},
    {2, "EDT_D003_RetrieveDocName", &MakeControl<CEditBoxMBCS_DocName>},
    {2, "EDT_D004_RetrieveDocName", &MakeControl<CEditBoxMBCS_DocName>},
    {2, "EDT_D005_RetrieveDocName", &MakeControl<CEditBoxMBCS_DocName>},
    {2, "EDT_D005_MailboxPassword", &MakeControl<CEditBoxSBCS>},
    {2, "EDT_D092_SecurePrintUserID", &MakeControl<CEditBox_PrivateMailboxUserID>},
    {2, "EDT_D092_SecurePrintPasscode", &MakeControl<CEditBox_SecurePrintPasscode>},
    {2, "EDT_D092_RetrieveDocName", &MakeControl<CEditBoxMBCS_DocName>},
    {2, "EDT_D093_SecurePrintUserID", &MakeControl<CEditBox_SecurePrintUserID>},
    {2, "EDT_D093_RetrieveDocName", &MakeControl<CEditBoxMBCS_DocName>},
    {3, "EDT_D007_PaperSummary", &MakeControl<CEditBox_PaperSummary>},
    {3, "EDT_D009_PaperSummary", &MakeControl<CEditBox_PaperSummary>},
    {3, "EDT_T003_PaperSummary", &MakeControl<CEditBox_PaperSummary>},
    {4, "CMB_D008_FrontCoverTray", &MakeTrayCombo<true>},
    {4, "CMB_D008_BackCoverTray", &MakeTrayCombo<true>},
    {4, "CMB_D008_SeparatorTray", &MakeTrayCombo<true>},
    {4, "EDT_D008_SeparatorLocations", &MakeControl<CEditBox_SeparatorLocations>},
    {5, "TXT_D010_MixPageSize", &MakeText<CStaticText_MixPageSize, 3>},
    {5, "TXT_D010_MixSizeInfo", &MakeText<CStaticText_MixPageInfo, 0>},
    {5, "BMP_D010_MixBitmap", &MakeMixBitmap},
    {6, "RBN_D016_Divide", &MakeTitled<CRadioButtons_Divide, kTitleSuffixString>},
    {6, "RBN_D025_Divide", &MakeTitled<CRadioButtons_Divide, kTitleSuffixString>},
    {6, "RBN_D016_BookletFinishing", &MakeTitled<CRadioButtons_BookletFinishing, kTitleSuffixString>},
    {6, "RBN_D025_BookletFinishing", &MakeTitled<CRadioButtons_BookletFinishing, kTitleSuffixString>},
    {6, "RBN_D016_Units", &MakeTitled<CRadioButtons_BookletCreationUnits, kTitleSuffixString>},
    {6, "RBN_D025_Units", &MakeTitled<CRadioButtons_BookletFinishingUnits, kTitleSuffixString>},
    {6, "TXT_D016_CenterMarginsUnit", &MakeText<CStaticText_BookletCreationUnits, 0>},
    {6, "TXT_D025_CenterMarginsUnit", &MakeText<CStaticText_BookletFinishingUnits, 0>},
    {6, "EDT_D016_SheetsPerSubsets", &MakeIntegerBox<CEditBox_SheetsPerSubsets>},
    {6, "EDT_D025_SheetsPerSubsets", &MakeIntegerBox<CEditBox_SheetsPerSubsets>},
    {7, "BMP_D023_INDICATOR", &MakeControl<CBitmapCtrl_Indicator>},
    {7, "SPN_D023_LowDensity", &MakeControl<CSpinEditBox_Density>},
    {7, "SPN_D023_MiddleDensity", &MakeControl<CSpinEditBox_Density>},
    {7, "SPN_D023_HighDensity", &MakeControl<CSpinEditBox_Density>},
    {8, "SPN_D024_LeftRightShift", &MakeDecimalSpin<1, 10, true>},
    {8, "SPN_D024_UpDownShift", &MakeDecimalSpin<1, 10, true>},
    {8, "TXT_D024_LeftRightShift", &MakeText<CStaticText_PrintPositionUnits, 0>},
    {8, "TXT_D024_UpDownShift", &MakeText<CStaticText_PrintPositionUnits, 0>},
    {8, "RBN_D024_Units", &MakeTitled<CRadioButtons_PrintPositionUnits, kTitleSuffixString>},
    {8, "BTN_D024_Defaults", &MakeButtonOf<CButton_PrintPosition_Default>},
    {8, "BTN_C006_Defaults", &MakeButtonOf<CButton_PrintPosition_Default>},
    {8, "BTN_T005_Defaults", &MakeButtonOf<CButton_PrintPosition_Default>},
    {9, "EDT_D027_EMailAddress", &MakeControl<CEditBox_EmailAddress>},
    {9, "BTN_D027_OK", &MakeButtonOf<CButton_EmailAddressOk>},
    {10, "TXT_D028_MarginShiftSide1_Units", &MakeText<CStaticText_Units, 0>},
    {10, "TXT_D028_MarginShiftSide2_Units", &MakeText<CStaticText_Units, 0>},
    {10, "RBN_D028_Units", &MakeTitled<CRadioButtons_Units, kTitleSuffixString>},
    {10, "SPN_D028_MarginShiftSide1", &MakeDecimalSpin<0, 10, true>},
    {10, "SPN_D028_MarginShiftSide2", &MakeDecimalSpin<0, 10, true>},
    {11, "BTN_D029_ExecuteWebSite", &MakeButtonOf<CButton_ExecuteWebSite>},
    {11, "TXT_D029_AboutModelName", &MakeText<CStaticText_VersionInfo, 0>},
    {11, "TXT_D029_VersionInfo", &MakeText<CStaticText_VersionInfo, 0>},
    {11, "TXT_D029_CommentInfo", &MakeText<CStaticText_VersionInfo, 0>},
    {11, "TXT_D029_CopyRightInfo", &MakeText<CStaticText_VersionInfo, 0>},
    {11, "BMP_D029_CORPORATELOGO", &MakeControl<CBitmapCtrl_CorporationLogo>},
    {12, "LST_D032_InstallableOptionList", &MakeControl<CListBox_OptionList>},
    {12, "ST_D032_ProductName", &MakeText<CStaticText_ProductName, 0>},
    {12, "CMB_D032_SettingsToChange", &MakeControl<CComboBox_SettingsToChange>},
    {12, "BTN_D032_OptionsDefault", &MakeButtonOf<CButton_DefaultOptions>},
    {13, "BTN_T003_SelectFinishing", &MakeFinishingSummaryButton},
    {13, "BTN_T003_JobTypeSetup", &MakeDotButton},
    {13, "BTN_T003_InvokeEWS", &MakePrinterStatusButton},
    {13, "BMP_T003_Corporation", &MakeControl<CActionBitmap_Corporation>},
    {13, "BMP_T003_BidiLink", &MakeControl<CActionBitmap_BidiLink>},
    {13, "CMB_T003_OutputMethod", &MakeControl<CComboBox_OutputMethod>},
    {13, "CMB_T003_OutputColor", &MakeControl<CComboBox_OutputColor>},
    {13, "BMP_T003_OutputColor", &MakeControl<CBitmapCtrl_OutputColor>},
    {13, "BMP_T003_SelectFinishingA", &MakeControl<CBitmapCtrl_FinisherSummaryA>},
    {13, "BMP_T003_SelectFinishingB", &MakeControl<CBitmapCtrl_FinisherSummaryB>},
    {13, "BTN_PaperOutputDefaults", &MakeButtonOf<CButton_DefaultPaperOutput>},
    {13, "EDT_T003_FinishingSummary", &MakeControl<CEditBox_FinishingSummary>},
    {13, "BTN_T003_SelectPaper", &MakeControl<CButton_SelectPaper>},
    {13, "CMB_T003_SelectFavoriteName", &MakeControl<CComboBox_SelectFavoriteName>},
    {13, "BMP_T003_Favorites", &MakeControl<CBitmapCtrl_Favorites>},
    {13, "TXT_T003_Favorites", &MakeText<CStaticText_Favorites, kTitleSuffixString>},
    {13, "BTN_T003_SaveSetting", &MakeButtonOf<CButton_OpenSaveSetting>},
    {13, "BTN_T003_EditSetting", &MakeButtonOf<CButton_OpenEditSetting>},
    {13, "BTN_T003_LoadSetting", &MakeButtonOf<CButton_OpenLoadSetting>},
    {14, "EDT_T005_ImageShiftSummary", &MakeControl<CEditBox_ImageShiftSummary>},
    {14, "SPN_T005_Brightness", &MakeControl<CSpinEditBox_Density>},
    {14, "SLD_T005_AppZoomValue", &MakeAppZoomSlider},
    {14, "CHK_T005_TonerSave", &MakeTitled<CCheckBox_TonerSave, 0>},
    {14, "CMB_T005_TonerSave", &MakeControl<CComboBox_TonerSave>},
    {14, "CHK_T020_ApplicationZoom", &MakeTitled<CCheckBox_AppZoom, 0>},
    {14, "EDT_T020_SpecifyZoomValue", &MakeIntegerBox<CEditBox_AppZoom>},
    {15, "BTN_T006_Watermark", &MakeWatermarkSummaryButton},
    {15, "CMB_T006_ImageOrder", &MakeControl<CComboBox_ImageOrder>},
    {15, "BMP_T006_BookletFinishingBitmap", &MakeControl<CBitmapCtrl_NupBooklet>},
    {15, "RBN_T006_PageLayout", &MakeTitled<CRadioButtons_PageLayout, kTitleSuffixString>},
    {15, "BTN_T006_Defaults", &MakeButtonOf<CButton_DefaultLayoutWatermark>},
    {15, "EDT_T006_Watermark", &MakeControl<CEditBox_WatermarkSummary>},
    {16, "CMB_D018_SaveSettingName", &MakeSettingNameBox<CEditComboBox_Favorite_PS>},
    {16, "CMB_D019_LoadSettingName", &MakeSettingNameBox<CComboBox_Favorite_PS>},
    {16, "BTN_D018_SaveSetting", &MakeSettingOkButton},
    {16, "BTN_D018_DeleteSetting", &MakeDeleteSettingButton},
    {16, "BTN_D019_DeleteSetting", &MakeDeleteSettingButton},
    {17, "CMB_D022_RGBColorCorrection", &MakeControl<CComboBox_RGBColorCorrection>},
    {17, "CMB_D022_CMYKColorCorrection", &MakeControl<CComboBox_RGBColorCorrection>},
    {18, "RBN_D026_wmUnits", &MakeTitled<CRadioButtons_Units, kTitleSuffixString>},
    {18, "SPN_D026_wmHorizontal", &MakeDecimalSpin<0, 10, true>},
    {18, "SPN_D026_wmVertical", &MakeDecimalSpin<0, 10, true>},
    {18, "EDT_D026_wmName", &MakeControl<CEditBox_WmName>},
    {18, "EDT_D026_wmText", &MakeControl<CEditBox_WmName>},
    {18, "RBN_D026_wmPosition", &MakeTitled<CRadioButtons_WmPosition, kTitleSuffixString>},
    {18, "BTN_D026_wmOpenStampFont", &MakeButtonOf<CButton_OpenStampFont>},
    {18, "BTN_D026_wmOpenStampColor", &MakeButtonOf<CButton_OpenStampColor>},
    {18, "BTN_D026_wmOpenSelectBitmap", &MakeButtonOf<CButton_OpenSelectBitmap>},
    {18, "BTN_D026_Defaults", &MakeButtonOf<CButton_DefaultWatermark>},
    {18, "BMP_D026_wmPreviewBitmap", &MakeControl<CBitmapCtrl_WatermarkPreview>},
    {19, "BTN_D038_GetPrinterInfomation", &MakeButtonOf<CButton_GetprinterInfomation>},
    {19, "RBN_D038_BiDirectionalCommunication",
     &MakeTitled<CRadioButtons_BiDirectionalCommunication, kTitleSuffixString>},
    {19, "EDT_D038_ADCResult", &MakeControl<CEdit_ADCResult>},
    {20, "LST_T010_SpecialPagesSummary", &MakeControl<CListView_SP_Summary>},
    {20, "BTN_T010_SpecialPagesEdit", &MakeButtonOf<CButton_SP_Edit>},
    {20, "BTN_T010_SpecialPagesDelete", &MakeButtonOf<CButton_SP_Delete>},
    {20, "BTN_T010_SpecialPagesDeleteAll", &MakeButtonOf<CButton_SP_DeleteAll>},
    {20, "BTN_T010_IncreasePageOrder", &MakeSPMoveButton<0>},
    {20, "BTN_T010_DecreasePageOrder", &MakeSPMoveButton<1>},
    {20, "BTN_T010_SpecialPagesUndo", &MakeButtonOf<CButton_SP_Undo>},
    {20, "BTN_T010_AddCovers", &MakeButtonOf<CButton_SP_AddCovers>},
    {20, "BTN_T010_AddInserts", &MakeButtonOf<CButton_SP_AddInserts>},
    {20, "BTN_T010_AddExceptions", &MakeButtonOf<CButton_SP_AddExceptions>},
    {20, "BMP_T010_AddCovers", &MakeControl<CActionBitmap_Covers>},
    {20, "BMP_T010_AddInserts", &MakeControl<CActionBitmap_Inserts>},
    {20, "BMP_T010_AddExceptions", &MakeControl<CActionBitmap_Exceptions>},
    {20, "BTN_T010_SpecialPagesHelp", &MakeButtonOf<CButton_SP_Help>},
    {21, "CMB_D035_CoverOptions", &MakeControl<CComboBox_CoverOptions>},
    {21, "EDT_D035_CoverPaperSummary", &MakeControl<CEditBox_SPPaperSummary>},
    {21, "EDT_D035_BackCoverPaperSummary", &MakeControl<CEditBox_SPPaperSummary>},
    {21, "EDT_D035_JobSettingReferenceSummary", &MakeControl<CEditBox_SPPaperSummary>},
    {21, "BTN_D035_CoverSelectPaper", &MakeSPSelectPaper<kAddCoversDialog>},
    {21, "BTN_D035_BackCoverSelectPaper", &MakeSPSelectPaper<kAddCoversDialog>},
    {21, "BTN_D035_Defaults", &MakeButtonOf<CButton_DefaultSPPaper>},
    {22, "CMB_D036_InsertOptions", &MakeControl<CComboBox_InsertOptions>},
    {22, "EDT_D036_InsertPages", &MakeControl<CEditBox_Pages>},
    {22, "BTN_D036_OK", &MakeButtonOf<CButton_AddSPPages>},
    {22, "EDT_D036_InsertPaperSummary", &MakeControl<CEditBox_SPPaperSummary>},
    {22, "EDT_D036_JobSettingReferenceSummary", &MakeControl<CEditBox_SPPaperSummary>},
    {22, "BTN_D036_InsertSelectPaper", &MakeButtonOf<CButton_SPSelectPaper>},
    {22, "BTN_D036_Defaults", &MakeButtonOf<CButton_DefaultSPPaper>},
    {23, "EDT_D037_ExceptionPages", &MakeControl<CEditBox_Pages>},
    {23, "BTN_D037_OK", &MakeButtonOf<CButton_AddSPPages>},
    {23, "EDT_D037_ExceptionPaperSummary", &MakeControl<CEditBox_SPPaperSummary>},
    {23, "EDT_D037_JobSettingReferenceSummary", &MakeControl<CEditBox_SPPaperSummary>},
    {23, "BTN_D037_ExceptionSelectPaper", &MakeSPSelectPaper<kAddExceptionsDialog>},
    {23, "BTN_D037_Defaults", &MakeButtonOf<CButton_DefaultSPPaper>},
    {23, "CMB_D037_ExceptionDuplex", &MakeControl<CComboBox_NoChange>},
    {23, "BMP_D037_ExceptionDuplex", &MakeControl<CSelectOptionBitmap_NoChange>},
    {24, "BMP_T009_ImageTypePreview", &MakeControl<CBitmapCtrl_ImageTypePreview>},
    {24, "LST_T009_RGBColorCorrection", &MakeControl<CListBox_GraphicsMode>},
    {24, "LST_T009_CMYKColorCorrection", &MakeControl<CListBox_GraphicsMode>},
    {24, "BMP_T011_ImageTypePreview", &MakeControl<CBitmapCtrl_ImageTypePreview>},
    {24, "BTN_T011_Defaults", &MakeButtonOf<CButton_DefaultColor>},
    {25, "CMB_D007_PaperSize", &MakeControl<CComboBox_PaperSize>},
    {25, "TXT_D007_ZoomInfo", &MakeZoomText},
    {26, "SPN_D034_CustomPageWidth", &MakeDecimalSpin<1, 10, true>},
    {26, "SPN_D034_CustomPageLength", &MakeDecimalSpin<1, 10, true>},
    {26, "TXT_D034_UNITCUSTOMPAGEWIDTH", &MakeText<CStaticText_Units, 0>},
    {26, "TXT_D034_UNITCUSTOMPAGELENGTH", &MakeText<CStaticText_Units, 0>},
    {26, "RBN_D034_CustomPageUnits", &MakeTitled<CRadioButtons_Units, kTitleSuffixString>},
    {27, "EDT_D039_SPPaperSummary", &MakeControl<CEditBox_SPPaperSummary>},
    {27, "EDT_D039_SPPaperSummary2nd", &MakeControl<CEditBox_SPPaperSummary>},
    {27, "CMB_D039_SPPaperSize", &MakeControl<CComboBox_NoChange>},
    {27, "CMB_D039_SPPaperSize2nd", &MakeControl<CComboBox_NoChange>},
    {27, "CMB_D039_SPPaperColor", &MakeControl<CComboBox_NoChange>},
    {27, "CMB_D039_SPPaperColor2nd", &MakeControl<CComboBox_NoChange>},
    {27, "CMB_D039_SPPaperType", &MakeControl<CComboBox_NoChange>},
    {27, "CMB_D039_SPPaperType2nd", &MakeControl<CComboBox_NoChange>},
    {27, "BTN_D039_Defaults", &MakeButtonOf<CButton_DefaultSPPaper>},
    {27, "BTN_D039_Defaults2nd", &MakeButtonOf<CButton_DefaultSPPaper>},
    {28, "SPN_D040_CustomPageWidth", &MakeDecimalSpin<1, 10, true>},
    {28, "SPN_D040_CustomPageWidth2nd", &MakeDecimalSpin<1, 10, true>},
    {28, "SPN_D040_CustomPageLength", &MakeDecimalSpin<1, 10, true>},
    {28, "SPN_D040_CustomPageLength2nd", &MakeDecimalSpin<1, 10, true>},
    {28, "TXT_D040_CustomPageWidth_Unit", &MakeText<CStaticText_Units, 0>},
    {28, "TXT_D040_CustomPageWidth_Unit2nd", &MakeText<CStaticText_Units, 0>},
    {28, "TXT_D040_CustomPageLength_Unit", &MakeText<CStaticText_Units, 0>},
    {28, "TXT_D040_CustomPageLength_Unit2nd", &MakeText<CStaticText_Units, 0>},
    {28, "RBN_D040_CustomPageUnits", &MakeTitled<CRadioButtons_Units, kTitleSuffixString>},
    {28, "RBN_D040_CustomPageUnits2nd", &MakeTitled<CRadioButtons_Units, kTitleSuffixString>},
    {29, "SPN_D046_TabMarginShiftValue", &MakeDecimalSpinOf<CSpinEditBox_TabMarginShiftValue, 1, 10, true>},
    {29, "RBN_D046_Units", &MakeTitled<CRadioButtons_TabMarginShiftUnits, kTitleSuffixString>},
    {29, "CMB_D046_TabMarginShift", &MakeControl<CComboBox_TabMarginShift>},
    {29, "TXT_D046_TabMarginShiftUnit", &MakeText<CStaticText_TabMarginShiftUnitsText, 0>},
    {30, "CMB_D054_FontSetupNotAppFontSize", &MakeControl<CEditComboBox_FontSize>},
    {31, "BMP_D016_BookletFinishingBitmap", &MakeControl<CBitmapCtrl_NupBooklet>},
    {31, "SPN_D016_CenterMarginWidth", &MakeDecimalSpinOf<CSpinEditBox_CenterMarginWidth, 0, 10, true>},
    {32, "BMP_D025_BookletFinishingBitmap", &MakeControl<CBitmapCtrl_NupBooklet>},
    {32, "SPN_D025_CenterMarginWidth", &MakeDecimalSpinOf<CSpinEditBox_CenterMarginWidth, 0, 10, true>},
    {33, "LST_D045_SpecialPagesSummary", &MakeControl<CListView_SP_Summary>},
    {33, "BTN_D045_SpecialPagesEdit", &MakeButtonOf<CButton_SP_Edit>},
    {33, "BTN_D045_SpecialPagesDelete", &MakeButtonOf<CButton_SP_Delete>},
    {33, "BTN_D045_SpecialPagesDeleteAll", &MakeButtonOf<CButton_SP_DeleteAll>},
    {33, "BTN_D045_IncreasePageOrder", &MakeSPMoveButton<0>},
    {33, "BTN_D045_DecreasePageOrder", &MakeSPMoveButton<1>},
    {33, "BTN_D045_SpecialPagesUndo", &MakeButtonOf<CButton_SP_Undo>},
    {33, "BTN_D045_AddCovers", &MakeButtonOf<CButton_SP_AddCovers>},
    {33, "BTN_D045_AddInserts", &MakeButtonOf<CButton_SP_AddInserts>},
    {33, "BTN_D045_AddExceptions", &MakeButtonOf<CButton_SP_AddExceptions>},
    {33, "BMP_D045_AddCovers", &MakeControl<CActionBitmap_Covers>},
    {33, "BMP_D045_AddInserts", &MakeControl<CActionBitmap_Inserts>},
    {33, "BMP_D045_AddExceptions", &MakeControl<CActionBitmap_Exceptions>},
    {33, "BTN_D045_SpecialPagesHelp", &MakeButtonOf<CButton_SP_Help>},
    {34, "BTN_D047_Browse", &MakeButtonOf<CButton_BrowseForm>},
    {34, "EDT_D047_FormName", &MakeControl<CEditBox_FormName>},
    {34, "BTN_D053_Browse", &MakeButtonOf<CButton_BrowseForm>},
    {34, "EDT_D053_FormOverlayName", &MakeControl<CEditBox_FormOverlayName>},
    {34, "EDT_D047_Folder", &MakeControl<CEditBox_FormFolder>},
    {34, "EDT_D053_Folder", &MakeControl<CEditBox_FormFolder>},
    {35, "LST_D052_CustomFormListView", &MakeTitled<CListView_FormList, kTitleSuffixString>},
    {35, "TXT_D052_CustomFormSizeInfo", &MakeText<CStaticText_FormSizeInfo, 0>},
    {35, "TXT_D052_CustomFormInfo", &MakeText<CStaticText_FormInfo, 0>},
    {35, "BMP_D052_CustomFormPreview", &MakeControl<CBitmapCtrl_CustomFormPreview>},
    {35, "EDT_D052_CustomFormName", &MakeControl<CEditBox_CustomFormName>},
    {35, "SPN_D052_CustomFormWidth", &MakeControl<CSpinEditBox_Decimal_CustomForm>},
    {35, "SPN_D052_CustomFormLength", &MakeControl<CSpinEditBox_Decimal_CustomForm>},
    {35, "CHK_D052_AddCustomForm", &MakeTitled<CCheckBox_AddCustomForm, 0>},
    {35, "CHK_D052_ShareCustomForm", &MakeTitled<CCheckBox_ShareCustomForm, 0>},
    {35, "BTN_D052_SaveCustomForm", &MakeButtonOf<CButton_SaveCustomForm>},
    {35, "BTN_D052_DeleteCustomForm", &MakeButtonOf<CButton_DeleteCustomForm>},
    {35, "TXT_D052_UNITCUSTOMFORMWIDTH", &MakeText<CStaticText_Units, 0>},
    {35, "TXT_D052_UNITCUSTOMFORMLENGTH", &MakeText<CStaticText_Units, 0>},
    {35, "RBN_D052_CustomFormUnits", &MakeTitled<CRadioButtons_Units, kTitleSuffixString>},
    {35, "BTN_D052_OK", &MakeButtonOf<CButton_CustomFormOK>},
    {35, "BTN_D052_Cancel", &MakeButtonOf<CButton_CustomFormCancel>},
    {36, "LST_D056_HFPrintedItems", &MakeControl<CListBox_HFPrintedItems>},
    {36, "CMB_D056_HFFont", &MakeControl<CComboBox_HFFont>},
    {36, "CMB_D056_HFFontSize", &MakeControl<CEditComboBox_HFFontSize>},
    {36, "CHK_D056_HFFontBold", &MakeTitled<CCheckBox_HFFontBoldItalic, 0>},
    {36, "CHK_D056_HFFontItalic", &MakeTitled<CCheckBox_HFFontBoldItalic, 0>},
    {36, "CMB_D056_HFFontColor", &MakeControl<CComboBox_HFFontColor>},
    {37, "BTN_C002_Pro_BrowseMonitor", &MakeButtonOf<CButton_BrowseProFile>},
    {37, "BTN_C002_InputImage", &MakeButtonOf<CButton_BrowseProFile>},
    {37, "CMB_C002_PRO_MONITOR", &MakeControl<CComboBox_ProFile>},
    {37, "CMB_C002_PRO_INPUTIMAGE", &MakeControl<CComboBox_ProFile>},
    {37, "RBN_C002_ProFileSettings", &MakeTitled<CRadioButtons_ProFileSettings, kTitleSuffixString>},
    {37, "BTN_C002_Defaults", &MakeButtonOf<CButton_DefaultProFile>},
    {38, "BMP_D049_ImageSettingsPreview", &MakeControl<CBitmapCtrl_ImageSettingsPreview>},
    {38, "SPN_D049_Lightness", &MakeControl<CSpinEditBox_Density>},
    {38, "SPN_D049_Contrast", &MakeControl<CSpinEditBox_Density>},
    {38, "SPN_D049_Saturation", &MakeControl<CSpinEditBox_Density>},
    {38, "BMP_D049_Lightness", &MakeControl<CBitmapCtrl_Lightness>},
    {38, "BMP_D049_Contrast", &MakeControl<CBitmapCtrl_Lightness>},
    {38, "BMP_D049_Saturation", &MakeControl<CBitmapCtrl_Lightness>},
    {38, "BMP_T009_Brightness", &MakeControl<CBitmapCtrl_Lightness>},
    {38, "BMP_T017_Lightness", &MakeControl<CBitmapCtrl_Lightness>},
    {38, "BMP_T017_Contrast", &MakeControl<CBitmapCtrl_Lightness>},
    {39, "LST_D048_FavoriteList", &MakeEditSettingControl<CListBox_FavoriteList>},
    {39, "BTN_D048_FavoriteUp", &MakeEditSettingButton<CButton_FavoriteUp>},
    {39, "BTN_D048_FavoriteDown", &MakeEditSettingButton<CButton_FavoriteDown>},
    {39, "BTN_D048_FavoriteDelete", &MakeEditSettingButton<CButton_FavoriteDelete>},
    {39, "BTN_D048_FavoriteFileRead", &MakeEditSettingButton<CButton_FavoriteFileRead>},
    {39, "BTN_D048_FavoriteFileSave", &MakeEditSettingButton<CButton_OpenFavoriteFileSave>},
    {39, "EDT_D048_FavoriteNameEdit", &MakeEditSettingControl<CEditBox_SettingName>},
    {39, "EDT_D048_FavoriteCommentEdit", &MakeEditSettingControl<CEditBox_CommentEdit>},
    {39, "TV_D048_FavoriteTreeView", &MakeEditSettingControl<CTreeView_Favorite>},
    {40, "CMB_D058_SaveSettingName", &MakeControl<CEditComboBox_Favoriate_PCLQDN>},
    {40, "EDT_D058_FavoriteCommentSave", &MakeControl<CEditBox_CommentSave>},
    {41, "CHK_D059_BookletTrim", &MakeTitled<CCheckBox_TrimWidth, 0>},
    {41, "SPN_D059_TrimWidth", &MakeControl<CSpinEditBox_TrimWidth>},
    {41, "TXT_D059_DisplayTrimWidth", &MakeText<CStaticText_DisplayTrimWidth, 0>},
    {41, "TXT_D059_UnitTrimWidth", &MakeText<CStaticText_Units, 0>},
    {41, "RBN_D059_Units", &MakeTitled<CRadioButtons_Units, kTitleSuffixString>},
    {42, "CMB_T013_ImageOrder", &MakeControl<CIconicComboBox_ImageOrder>},
    {42, "CMB_T013_SelectFavoriteName", &MakeControl<CComboBox_SelectFavoriteName>},
    {42, "CMB_T013_JobType", &MakeControl<CComboBox_JobType>},
    {42, "BTN_T013_JobTypeSetup", &MakeButtonOf<CButton_JobType>},
    {42, "BTN_T013_InvokeEWS", &MakePrinterStatusButton},
    {42, "BTN_T013_Defaults", &MakeButtonOf<CButton_DefaultPaperOutput>},
    {42, "TXT_T013_PaperSizeZoomInfo", &MakeZoomText},
    {42, "TXT_D060_PaperSizeZoomInfo", &MakeZoomText},
    {42, "TXT_D061_PaperSizeZoomInfo", &MakeZoomText},
    {42, "BMP_T013_FinishingBitmap", &MakeControl<CFinishingBitmap>},
    {42, "CHK_T013_ApplicationZoom", &MakeTitled<CCheckBox_ApplicationZoom, 0>},
    {42, "EDT_T013_SpecifyZoomValue", &MakeIntegerBox<CEditBox_ApplicationZoom>},
    {42, "CMB_T013_PaperSize", &MakeControl<CComboBox_PaperSizeQDN>},
    {42, "CMB_T013_OutputPaperSize", &MakeControl<CComboBox_PaperSizeQDN>},
    {42, "SPN_T013_Copies", &MakeControl<CSpinEditBox_Copies>},
    {43, "BMP_T014_wmPreviewBitmap", &MakeControl<CBitmapCtrl_WatermarkPreview>},
    {43, "EDT_T014_FormOverlayName", &MakeControl<CEditBox_FormOverlayName>},
    {43, "BTN_T014_RegisterForm", &MakeButtonOf<CButton_OpenRegisterForm>},
    {43, "BTN_T014_OpenVeilstampSettings", &MakeVeilstampButton},
    {43, "LST_T014_Watermark", &MakeControl<CListBox_WaterMark>},
    {43, "BTN_T014_NewWatermark", &MakeButtonOf<CButton_NewWM>},
    {43, "BTN_T014_EditWatermark", &MakeButtonOf<CButton_EditWM>},
    {43, "BTN_T014_DeleteWatermark", &MakeButtonOf<CButton_DelWM>},
    {43, "BTN_T014_Defaults", &MakeButtonOf<CButton_DefaultT014>},
    {44, "CMB_T016_InputBin", &MakeTrayCombo<true>},
    {44, "BTN_T016_OpenStapleOrPunch", &MakeDotButton},
    {44, "BTN_T016_InvokeEWS", &MakePrinterStatusButton},
    {44, "TXT_T016_PaperSizeZoomInfo", &MakeZoomText},
    {44, "BMP_T016_FinishingBitmap", &MakeControl<CFinishingBitmap>},
    {44, "TXT_T016_OutputBin", &MakeText<CStaticText_OutputBin, 0>},
    {45, "CMB_D066_InputBin", &MakeTrayCombo<true>},
    {46, "TXT_D014_UnitTrimWidth", &MakeText<CStaticText_Units, 0>},
    {46, "RBN_D014_Units", &MakeTitled<CRadioButtons_Units, kTitleSuffixString>},
    {46, "SPN_D014_TrimWidth", &MakeControl<CSpinEditBox_TrimWidth>},
    {46, "TXT_D014_TrimmingSize", &MakeText<CStaticText_TrimmingSize, 0>},
    {46, "RBN_D014_FoldingType", &MakeTitled<CRadioButtons_FoldingType, kTitleSuffixString>},
    {46, "TXT_D014_BIFOLDSINGLETITLE", &MakeText<CStaticTextTitle_FoldingType, kTitleSuffixString>},
    {46, "TXT_D014_BIFOLDMULTIPLETITLE", &MakeText<CStaticTextTitle_FoldingType, kTitleSuffixString>},
    {46, "TXT_D014_CTRIFOLDSINGLETITLE", &MakeText<CStaticTextTitle_FoldingType, kTitleSuffixString>},
    {46, "TXT_D014_ZTRIFOLDSINGLETITLE", &MakeText<CStaticTextTitle_FoldingType, kTitleSuffixString>},
    {47, "BTN_T012_FaxExeTool", &MakeButtonOf<CButton_FaxExeTool>},
    {48, "BMP_T017_ImageSettingsPreview", &MakeControl<CBitmapCtrl_ImageSettingsPreview>},
    {48, "SPN_T017_Lightness", &MakeControl<CSpinEditBox_Density>},
    {48, "SPN_T017_Contrast", &MakeControl<CSpinEditBox_Density>},
    {48, "SPN_T017_Saturation", &MakeControl<CSpinEditBox_Density>},
    {48, "LST_T017_ImageType", &MakeControl<CListBox_ImageType>},
    {49, "BMP_D061_FinishingBitmap", &MakeControl<CFinishingBitmap>},
    {49, "TXT_D061_CenterMarginInfo", &MakeText<CStaticText_CenterMarginInfo, 0>},
    {49, "RBN_D061_PageLayout", &MakeTitled<CRadioButtons_PageLayoutQDN, kTitleSuffixString>},
    {49, "CMB_D061_PosterMode", &MakeControl<CIconicComboBox_PosterMode>},
    {49, "SPN_D061_SheetsPerSubsets", &MakeControl<CSpinEditBox_SheetsPerSubsets>},
    {49, "RBN_D061_Divide", &MakeTitled<CRadioButtons_Divide, kTitleSuffixString>},
    {49, "SPN_D061_TrimWidth", &MakeControl<CSpinEditBox_TrimWidth>},
    {49, "TXT_D061_TrimmingSize", &MakeText<CStaticText_TrimmingSize, 0>},
    {49, "SPN_D061_CenterMarginWidth", &MakeDecimalSpin<0, 10, true>},
    {49, "RBN_D061_Units", &MakeTitled<CRadioButtons_Units, kTitleSuffixString>},
    {49, "TXT_D061_UnitTrimWidth", &MakeText<CStaticText_Units, 0>},
    {49, "TXT_D061_CenterMarginsUnit", &MakeText<CStaticText_Units, 0>},
    {50, "CMB_D060_OHPPaperTray", &MakeTrayCombo<false>},
    {50, "CMB_D009_OHPPaperTray", &MakeTrayCombo<false>},
    {50, "BMP_D060_FinishingBitmap", &MakeControl<CFinishingBitmap>},
    {51, "SPN_D071_MarginsEntry_Left", &MakeControl<CSpinEditBox_MarginLeft>},
    {51, "SPN_D071_MarginsEntry_Right", &MakeControl<CSpinEditBox_MarginRight>},
    {51, "SPN_D071_MarginsEntry_Top", &MakeControl<CSpinEditBox_MarginTop>},
    {51, "SPN_D071_MarginsEntry_Bottom", &MakeControl<CSpinEditBox_MarginBottom>},
    {51, "LST_D071_MarginsEntryList", &MakeControl<CListBox_MarginsEntry>},
    {51, "CMB_D071_MarginsPaperSize", &MakeControl<CComboBox_MarginsPaperSize>},
    {51, "TXT_D071_UnitMargins_Left", &MakeText<CStaticText_Units, 0>},
    {51, "TXT_D071_UnitMargins_Right", &MakeText<CStaticText_Units, 0>},
    {51, "TXT_D071_UnitMargins_Top", &MakeText<CStaticText_Units, 0>},
    {51, "TXT_D071_UnitMargins_Bottom", &MakeText<CStaticText_Units, 0>},
    {51, "RBN_D071_Units", &MakeTitled<CRadioButtons_Units, kTitleSuffixString>},
    {52, "TXT_T001_BiDiSetupInfo", &MakeText<CStaticText_Info, 0>},
    {52, "TXT_T001_InstallableOptionsInfo", &MakeText<CStaticText_Info, 0>},
    {52, "TXT_T001_AccountingInfo", &MakeText<CStaticText_Info, 0>},
    // The only decimal boxes that keep their value whatever the unit.
    {53, "SPN_D074_ScaleVertical", &MakeDecimalSpin<2, 100, false>},
    {53, "SPN_D074_ScaleHorizontal", &MakeDecimalSpin<2, 100, false>},
    {54, "EDT_D075_SpecifyURL", &MakeControl<CEditBox_URL>},
    {54, "BTN_D075_OK", &MakeButtonOf<CButton_URLOk>},
    {55, "BTN_D091_BACK", &MakeButtonOf<CButton_MFNaviBack>},
    {55, "BTN_D091_NEXT", &MakeButtonOf<CButton_MFNaviNext>},
    {55, "BTN_D091_FINISH", &MakeButtonOf<CButton_MFNaviOk>},
    {55, "RBN_D091_MFNaviObjectType", &MakeTitled<CRadioButtons_ObjectType, kTitleSuffixString>},
    {55, "BMP_D091_MFNaviObjectTypeBitmap", &MakeControl<CBitmapCtrl_ObjectType>},
    {55, "BMP_D091_MFNaviGuidanceBitmap", &MakeControl<CBitmapCtrl_GuidanceBitmap>},
    {55, "BMP_D091_MFNaviStatus_Step1", &MakeControl<CBitmapCtrl_StatusStep>},
    {55, "BMP_D091_MFNaviStatus_Step2", &MakeControl<CBitmapCtrl_StatusStep>},
    {55, "BMP_D091_MFNaviStatus_Step3", &MakeControl<CBitmapCtrl_StatusStep>},
    {55, "TXT_D091_MFNaviStatus_Step1", &MakeText<CStaticText_StatusStep, 0>},
    {55, "TXT_D091_MFNaviStatus_Step2", &MakeText<CStaticText_StatusStep, 0>},
    {55, "TXT_D091_MFNaviStatus_Step3", &MakeText<CStaticText_StatusStep, 0>},
    {55, "TXT_D091_MFNaviStatus_InfoFrame", &MakeText<CStaticText_StatusText, 0>},
    {55, "TXT_D091_MFNaviStatus_Info", &MakeText<CStaticText_StatusText, 0>},
    {55, "TXT_D091_MFNaviGuidance_InfoFrame", &MakeText<CStaticText_GuidanceText, 0>},
    {55, "TXT_D091_MFNaviGuidance_Info", &MakeText<CStaticText_GuidanceText, 0>},
    {56, "RBN_D078_Units", &MakeTitled<CRadioButtons_CreepSettingUnits, kTitleSuffixString>},
    {56, "CMB_D078_CreepPaperType", &MakeControl<CComboBox_CreepPaperType>},
    {56, "SPN_D078_CreepSize", &MakeDecimalSpin<2, 100, true>},
    {56, "SPN_D078_CreepMarginSize", &MakeDecimalSpinOf<CSpinEditBox_CreepMarginSize, 0, 10, true>},
    {56, "CMB_D061_CreepPaperType", &MakeControl<CComboBox_CreepPaperType>},
    {56, "SPN_D061_CreepSize", &MakeDecimalSpin<2, 100, true>},
    {56, "SPN_D061_CreepMarginSize", &MakeDecimalSpinOf<CSpinEditBox_CreepMarginSize, 0, 10, true>},
    {57, "BTN_GeneralDefaults", &MakeButtonOf<CButton_DefaultPaperOutput>},
    {57, "RBN_T019_OutputColor", &MakeTitled<CRadioButtons_OutputColor, kTitleSuffixString>},
};

// Compares each row with the one before it, which is enough to prove the order of the whole table.
// Equal numbers are allowed, since a group has many rows: the groups 1, 1, 2 pass, while 1, 2, 1
// fail at the third row. Being constexpr, it can run while the program is compiled.
constexpr bool InGroupOrder(std::span<const CtrlChainRow> rows) {
  // Starting at 1 keeps rows[i - 1] in range and lets a table with no row or one row pass without
  // a comparison.
  for (size_t i = 1; i < rows.size(); ++i)
    if (rows[i].group < rows[i - 1].group) return false;
  return true;
}
// A row put into the wrong place stops the build instead of changing the order unnoticed: a row of
// group 13 placed after the first row of group 14 is enough. Only the group numbers are tested. A
// name listed twice, a misspelled name or a maker of the wrong class passes, so those need care
// when a row is added.
static_assert(InGroupOrder(kCatalogue), "the chain's rows follow the group order");

// Searched from the top by CreateMenuSpecific. Each pair of type and name occurs once, so the
// order of the rows does not affect the result; a second row with the same pair would never be
// reached. Several names share one class, such as the twelve paper size, colour and type items of
// covers, back covers, inserts and exceptions, which all build CMenuItems_SPPaper, so such a class
// can tell its instances apart only by what it is given in the arguments.
const MenuRow kSpecificMenus[] = {
    {kLayoutMenuItem, "MI_PaperSize", &MakeMenu<CMenuItems_PaperSize>},
    {kLayoutMenuItem, "MI_InputBin", &MakeMenu<CMenuItems_InputBin>},
    {kLayoutMenuItem, "MI_TransparencySeparators", &MakeMenu<CMenuAction_TransparencySeparators>},
    {kLayoutMenuItem, "MI_MixedSizeSettings", &MakeMenu<CMenuAction_MixedSizeSettings>},
    {kLayoutMenuItem, "MI_SeparatorsCovers", &MakeMenu<CMenuAction_SeparatorsCovers>},
    {kLayoutMenuItem, "MI_PaperInDevice", &MakeMenu<CMenuItems_PaperInDevice>},
    {kLayoutMenu, "MN_CoverSelectPaper", &MakeMenu<CMenu_SPSelectPaper>},
    {kLayoutMenu, "MN_BackCoverSelectPaper", &MakeMenu<CMenu_SPSelectPaper>},
    {kLayoutMenu, "MN_InsertSelectPaper", &MakeMenu<CMenu_SPSelectPaper>},
    {kLayoutMenu, "MN_ExceptionSelectPaper", &MakeMenu<CMenu_SPSelectPaper>},
    {kLayoutMenuItem, "MI_CoverPaperSize", &MakeMenu<CMenuItems_SPPaper>},
    {kLayoutMenuItem, "MI_CoverPaperColor", &MakeMenu<CMenuItems_SPPaper>},
    {kLayoutMenuItem, "MI_CoverPaperType", &MakeMenu<CMenuItems_SPPaper>},
    {kLayoutMenuItem, "MI_BackCoverPaperSize", &MakeMenu<CMenuItems_SPPaper>},
    {kLayoutMenuItem, "MI_BackCoverPaperColor", &MakeMenu<CMenuItems_SPPaper>},
    {kLayoutMenuItem, "MI_BackCoverPaperType", &MakeMenu<CMenuItems_SPPaper>},
    {kLayoutMenuItem, "MI_InsertPaperSize", &MakeMenu<CMenuItems_SPPaper>},
    {kLayoutMenuItem, "MI_InsertPaperColor", &MakeMenu<CMenuItems_SPPaper>},
    {kLayoutMenuItem, "MI_InsertPaperType", &MakeMenu<CMenuItems_SPPaper>},
    {kLayoutMenuItem, "MI_ExceptionPaperSize", &MakeMenu<CMenuItems_SPPaper>},
    {kLayoutMenuItem, "MI_ExceptionPaperColor", &MakeMenu<CMenuItems_SPPaper>},
    {kLayoutMenuItem, "MI_ExceptionPaperType", &MakeMenu<CMenuItems_SPPaper>},
    {kLayoutMenuItem, "MI_SPPaperInDevice", &MakeMenu<CMenuItems_SPPaperInDevice>},
    {kLayoutMenuItem, "MI_SPPaperInDevice2nd", &MakeMenu<CMenuItems_SPPaperInDevice>},
    {kLayoutMenuItem, "MI_SPNoChange", &MakeMenu<CMenuAction_SPNoChange>},
    {kLayoutMenuItem, "MI_SPTray8Inserter", &MakeMenu<CMenuAction_SPTray8Inserter>},
    {kLayoutMenuItem, "MI_SPTray8Inserter2nd", &MakeMenu<CMenuAction_SPTray8Inserter>},
    {kLayoutMenuItem, "MI_Watermark", &MakeMenu<CMenuItems_Watermark>},
    {kLayoutMenuItem, "MI_NewWatermark", &MakeMenu<CMenuAction_NewWM>},
    {kLayoutMenuItem, "MI_EditWatermark", &MakeMenu<CMenuAction_EditWM>},
    {kLayoutMenuItem, "MI_DeleteWatermark", &MakeMenu<CMenuAction_DelWM>},
};

}  // namespace

// Gives access to the control rows as one chain that all creators share. The menu rows are not
// part of it; they are reached through CreateMenuSpecific.
const CCtrlChain& CCtrCreator::Catalogue() {
  // Built on the first call and then kept until the process ends; the language makes this first
  // construction happen once even if several threads arrive together. The span only refers to
  // kCatalogue, which has static storage, so the rows behind it outlive any use of the chain.
  static const CCtrlChain chain{std::span<const CtrlChainRow>(kCatalogue)};
  // Returning a reference is valid because the chain is static. Callers get the same object each
  // time and cannot change it.
  return chain;
}

// Null has two meanings that the caller cannot tell apart: the item is hidden, or no row names it.
// The hidden test has to come before the search, since otherwise a hidden item that has a row,
// such as a watermark entry, would still be built.
CMenuEntry* CCtrCreator::CreateMenuSpecific(HWND dialog, int32_t typeId, const std::string& name,
                                            WORD firstCommandId) {
  // A menu item whose feature is hidden has no entry, whatever its name.
  if (IsHiddenMenuItem(typeId, name)) return nullptr;
  // Joins the creator's owner and data manager with what the caller supplies for this entry. It is
  // filled once before the loop because whichever row matches takes the same arguments. The
  // command id is passed through unchanged, so choosing ids that do not collide is up to the
  // caller.
  const MenuArgs args{m_owner, m_dataMgr, dialog, name, firstCommandId};
  // The integer type is compared first, which spares the text comparison for rows of the other
  // type. The first match ends the search and its maker's result is returned as it is. For
  // example, kLayoutMenu with "MN_InsertSelectPaper" passes over the menu items by type and the
  // two cover menus by name, and then builds a CMenu_SPSelectPaper.
  for (const MenuRow& row : kSpecificMenus)
    if (row.typeId == typeId && name == row.name) return row.make(args);
  // Reached when no row has this type and name, which says only that the entry has no class of its
  // own in this table.
  return nullptr;
}

}  // namespace Qvpf
