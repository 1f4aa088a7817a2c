// Resource identifiers of the QV Color MFP C4510 resource DLL (QVC4510R.DLL).
// The string ids are the ones the driver reads; the others are this model's
// own choice.
#pragma once

// Numbered messages: captions, texts and setting lines (4011-4167).
#define IDS_MSG_FIRST 4011
#define IDS_MSG_SETTING_LINE 4106
#define IDS_MSG_LAST 4167

#define IDS_WATERMARK_CHARSET 21090
#define IDS_PAPER_SAME_AS_PAPER_SIZE 23052
#define IDS_DATA_FOLDER 20836
// The names of the model's twenty printer forms (20110-20129).
#define IDS_PRINTER_FORM_FIRST 20110
#define IDS_FOLDER_FORMS 26105
#define IDS_FOLDER_FAVORITES 26106
#define IDS_FOLDER_FAX 26107
#define IDS_MARGINS_NOT_DEFINED 35409
#define IDS_WATERMARK_FACE 50109
#define IDS_FORM_SIZE_METRIC 50126
#define IDS_FORM_SIZE_INCH 50127
#define IDS_DECIMAL_NUMBER 50128

#define IDS_UNIT_MILLIMETRES 13093
#define IDS_UNIT_INCHES 20506
#define IDS_UNIT_POINTS 35235
#define IDS_UNIT_INCHES_LABEL 13094
// The names of the "Units" options (the units groups' buttons).
#define IDS_UNITS_OPTION_MILLIMETRES 13095
#define IDS_UNITS_OPTION_INCHES 20507

// Pictures.
#define IDB_MODEL 20501
#define IDI_MODEL 20503
// The built-in favorite "TwoUp".
#define IDB_FAVORITE_TWOUP 20511

// The pages and dialogs of the layout; each name string has the id of its
// template.
#define IDD_TAB_BASIC 1100
#define IDD_TAB_LAYOUT 1200
#define IDD_TAB_FINISHING 1300
#define IDD_TAB_CONFIGURATION 1400
#define IDD_DLG_SECUREPRINT 1500
// The job types' dialogs (items of each dialog from its id plus 1 on).
#define IDD_DLG_SAMPLEPRINT 8200
#define IDD_DLG_SAVETOMAILBOX 8210
#define IDD_DLG_DELAYEDPRINT 8360
#define IDD_DLG_BACKGROUNDFORM 8220
#define IDD_DLG_PRIVATEMAILBOX 8230
#define IDD_DLG_PUBLICMAILBOX 8240
// The user-details pop-up and the accounting dialog (whose items 30075 and
// 30076 are the standard accounting's note).
#define IDD_DLG_ENTERUSERDETAILS 8250
#define IDD_DLG_ACCOUNTING 8270
#define IDD_DLG_PRINTPOSITION 2400
// The Paper/Output tab; its items are 3001 and on.
#define IDD_TAB_PAPEROUTPUT 3000
// The maker's web site (a web address).
#define IDS_MAKER_WEBSITE 8311
// The paper summary's line labels and the transparency separators'
// automatic tray.
#define IDS_SUMMARY_MIXED_SIZES 3038
#define IDS_SUMMARY_TRAY 3039
#define IDS_SUMMARY_FRONT_COVER 3040
#define IDS_SUMMARY_BACK_COVER 3041
#define IDS_SUMMARY_SEPARATORS 3042
#define IDS_SUMMARY_TRANSPARENCY 3043
#define IDS_SUMMARY_AUTO 3044
// The save and load setting dialogs (items 18001 and 19001 on); their
// name strings have the templates' ids.
#define IDD_DLG_SAVESETTING 8518
#define IDD_DLG_LOADSETTING 8519
// The Tray/Output tab; its items are 3401 and on.
#define IDD_TAB_TRAYOUTPUT 3400

// The tray combo box: the feed-direction texts and pictures, the brackets
// that tray paper names lose with their content.
#define IDS_FEED_LONG_EDGE 35089
#define IDS_FEED_SHORT_EDGE 35090
#define IDS_PAPER_SIZE_BRACKETS 35091
#define IDS_PAPER_TYPE_BRACKETS 35092
#define IDI_FEED_SHORT_EDGE 22720
#define IDI_FEED_LONG_EDGE 22721
// The page orders of four pages on a sheet ("*Icon:" of "ImageOrder"'s
// options).
#define IDI_ORDER_RIGHT_THEN_DOWN 22730
#define IDI_ORDER_DOWN_THEN_RIGHT 22731
#define IDI_ORDER_LEFT_THEN_DOWN 22732
#define IDI_ORDER_DOWN_THEN_LEFT 22733

// The colour tab (its profile button is item 3202), the colour management
// sheet's name, its profile page (items 4001 and on) and the web-page
// dialog (its address box is item 7501).
#define IDD_TAB_COLOR 6000
#define IDS_SHEET_COLORPROFILES 6100
#define IDD_PAGE_PROFILES 6200
#define IDD_DLG_ENTERURL 6300

// The About box and its items: the logo (picture IDB_LOGO), the line below
// it, the texts and the web-site button.
#define IDD_ABOUT 1000
#define IDC_ABOUT_LOGO 3801
#define IDC_ABOUT_NAME 3802
#define IDC_ABOUT_WEBSITE 3803
#define IDC_ABOUT_VERSION 3804
#define IDC_ABOUT_COPYRIGHT 3805
#define IDC_ABOUT_COMMENT 3807
#define IDC_ABOUT_LINE 30081
#define IDB_LOGO 3810
// The installable options (items 3201 and on) and the printer
// communication (3211 to 3215, its "On" button 30096).
#define IDD_DLG_INSTALLABLEOPTIONS 3200
#define IDD_DLG_BIDISETUP 3210
// Placeholder dialog template.
#define IDD_STATUS 1001
#define IDC_STATUS_TEXT 1020
#define IDC_STATUS_REFRESH 1021

// The special-pages tab; its items 5001 to 5014 are the summary's.
#define IDD_TAB_SPECIALPAGES 5000

// The Advanced tab (a tree of the platform's page, no template): its name,
// the tree's heading, the node headings; the offset-stacking dialogs.
#define IDS_TAB_ADVANCED 7000
#define IDS_TREE_ADVANCED 7001
#define IDS_NODE_DOCUMENTOPTION 7002
#define IDS_NODE_DETAIL 7003
#define IDD_DLG_SPECIFYPAGE 7043
#define IDD_DLG_SPECIFYCOLLATE 7044
#define IDC_SPECIFYPAGE_TEXT 7045
#define IDC_SPECIFYCOLLATE_TEXT 7046
// The copies' unit on the Advanced tab.
#define IDS_UNIT_COPIES 8235
// The advanced-configuration tab: its name, the heading (with the
// printer's name), the node headings; the printer memory's unit.
#define IDS_TAB_ADVANCEDCONFIGURATION 8000
#define IDS_TREE_ADVANCEDCONFIGURATION 8001
#define IDS_NODE_PRINTERSETTINGS 8002
#define IDS_NODE_FONTTABLE 8003
#define IDS_UNIT_MEGABYTES 35230
// The add-covers dialog (items 3511 and on) and the special pages' advanced
// paper selection (items 3911 and on); the title of the add dialogs when
// they edit, the no-change choice's text and picture.
#define IDD_DLG_ADDCOVERS 3500
// The mixed-size dialog (items 8331 and on) and the transparency
// separators dialog (item 8341).
#define IDD_DLG_MIXEDSIZE 8330
#define IDD_DLG_TRANSPARENCYSEPARATORS 8340
// The separators and covers dialog (items 8601 and on), the transparency
// separators dialog without the preview (8611), the folding dialog (8621
// and on) and the advanced tray selection dialog (8641).
#define IDD_DLG_SEPARATORSCOVERS 8600
#define IDD_DLG_TRANSPARENCYSEPARATORS2 8610
#define IDD_DLG_FOLDING 8620
#define IDD_DLG_ADVANCEDTRAYSELECTION 8640
// The folding dialog with the trim width (the folding items as 8620's,
// the trim width's items 8652 and on).
#define IDD_DLG_FOLDINGWITHTRIMMER 8650
// The edge-erase sheet's title and its page (items 8671 and on).
#define IDS_SHEET_EDGEERASE 8660
#define IDD_PAGE_EDGEERASE 8670
#define IDD_DLG_SPADVANCEDPAPER 3900
#define IDS_SP_EDIT_TITLE 54103
#define IDS_SP_NO_CHANGE 54210
#define IDB_SP_NO_CHANGE 54227

// The Graphics tab: the print-position summary (item 3301) and its Defaults
// (3302). The zoom texts: the input and output papers' join, the text in
// place of a percentage while pages are combined, the other variant's
// percentage.
#define IDD_TAB_GRAPHICS 3300
#define IDS_ZOOM_PAPER_JOIN 13500
#define IDS_ZOOM_COMBINED_PAGES 13501
#define IDS_ZOOM_PERCENT 13502

// The add-inserts (items 8101 and on) and add-exceptions (8121 and on)
// dialogs, the custom-size dialogs of the job (8141 and on) and of the
// special pages (8151 and on, the back cover's 8161 and on), the special
// pages dialog; the titles of the add dialogs when they edit.
#define IDD_DLG_ADDINSERTS 8100
#define IDD_DLG_ADDEXCEPTIONS 8120
#define IDD_DLG_SPECIFYPAPERSIZE 8140
#define IDD_DLG_SPSPECIFYPAPERSIZE 8150
#define IDD_DLG_SPSPECIFYPAPERSIZE2ND 8160
#define IDD_DLG_SPECIALPAGES 8180
#define IDS_SP_EDIT_INSERTS_TITLE 54122
#define IDS_SP_EDIT_EXCEPTIONS_TITLE 54144

// The watermark editor (its name box 41002, its bitmap button 41011); a new
// watermark's name and text; the bitmap file chooser's filter and the
// folder it opens in when the current directory cannot be had.
#define IDD_DLG_EDITWATERMARK 8400
#define IDS_WATERMARK_NEW_NAME 21089
#define IDS_WATERMARK_SAMPLE_TEXT 21091
#define IDS_WATERMARK_BITMAP_FILTER 41137
#define IDS_WATERMARK_BITMAP_PATTERN 41138
#define IDS_WATERMARK_BITMAP_FOLDER 41140

#define IDD_TAB_WATERMARKFORM 9140
#define IDD_DLG_MFNAVI 9100
