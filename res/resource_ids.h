// Every id of the module: its resources, the commands of its menus, its
// timers. Plain defines, since the resource compiler reads this file too.
#pragma once

// The plug-in's icon: the first (and only) icon group, so that the
// installer's DisplayIcon names it by index 0.
#define IDI_FOLVANE 100

// Bitmaps
#define IDB_CAPTION 199        // caption art laid over the built-in frame
#define IDB_CREDITS 111
#define IDB_BUILTIN_FRAME 300  // our own frame and font, for a host without them
#define IDB_BUILTIN_FONT 301

// Menus
#define IDR_POPUP_MENU 119

// Dialog templates
#define IDD_PREFERENCES 104
#define IDD_PAGE_SETUP 105
#define IDD_PAGE_ADVANCED 106
#define IDD_PAGE_SUBSTITUTIONS 110
#define IDD_PAGE_FONTS_COLOURS 101
#define IDD_PAGE_INFORMATION 109
#define IDD_PAGE_CREDITS 108
#define IDD_JUMP_TO_IMAGE 120

// Commands of the viewer's popup menu (and of its keys)
#define CMD_PREFERENCES 40001
#define CMD_DONT_FIT 40005
#define CMD_STRETCH 40006
#define CMD_STRETCH_KEEP_ASPECT 40007
#define CMD_PREVIOUS_IMAGE 40009
#define CMD_NEXT_IMAGE 40010
#define CMD_AUTOMATIC 40011
#define CMD_JUMP_TO_IMAGE 40012
#define CMD_FIRST_IMAGE 40013
#define CMD_LAST_IMAGE 40014
#define CMD_FULL_SCREEN 40015
// Zoom and pan, a group of their own
#define CMD_ZOOM_IN 40021
#define CMD_ZOOM_OUT 40022
#define CMD_FIT_AGAIN 40023
// ... and its commands on the picture shown
#define CMD_OPEN_PICTURE 40024
#define CMD_COPY_PICTURE 40025
#define CMD_SHOW_IN_FOLDER 40026

// The item the plug-in puts into the host's main menu
#define HOST_MENU_ITEM_ID 1977

// Timers of the viewer window
#define SLIDE_TIMER_ID 123

// The "Jump to image" dialog's own message: refill the list. From WM_APP, as
// a dialog's WM_USER numbers are the dialog manager's (DM_GETDEFID...).
#define WM_JUMP_REFILL_LIST (WM_APP + 1)

// The release history shown on the Information page: resource 115 of the
// custom type "INFO" (resource type names match without regard to case).
#define IDR_RELEASE_HISTORY 115
#define RELEASE_HISTORY_TYPE "INFO"

// Controls of the preferences dialog (104). The pages reuse ids of one
// another (1016, 1024, 1047...): an id names a control within its page only.
#define IDC_PREFS_TREE 1000
#define IDC_PREFS_CLOSE 1001

// Setup page (105)
#define IDC_SETUP_GROUP 1004
#define IDC_SETUP_SUBFOLDERS 1014
#define IDC_SETUP_USE_SKIN 1015
#define IDC_SETUP_AUTO_PLAY 1016
#define IDC_SETUP_AUTO_SLIDESHOW 1017
#define IDC_SETUP_HIDE_TITLE 1047
#define IDC_SETUP_SLIDER 1079
#define IDC_SETUP_DONT_FIT 1080
#define IDC_SETUP_FIT 1081
#define IDC_SETUP_KEEP_RATIO 1082
#define IDC_SETUP_SMOOTH_RESIZE 1083
#define IDC_SETUP_EMBEDDED_PICTURES 1087
#define IDC_SETUP_FRONT_COVER_FIRST 1088
#define IDC_SETUP_EXIF_ORIENTATION 1089
#define IDC_SETUP_DISC_FOLDERS 1090
#define IDC_SETUP_SONG_IMAGES_FIRST 1091
#define IDC_SETUP_COLOUR_MANAGEMENT 1092
#define IDC_SETUP_SLIDE_LABEL 1084
#define IDC_SETUP_SLIDE_TIME 1085
#define IDC_SETUP_SEC_LABEL 1086

// Advanced page (106)
#define IDC_ADVANCED_GROUP 1006
#define IDC_ADVANCED_HOR 1024
#define IDC_ADVANCED_HOR_LABEL 1025
#define IDC_ADVANCED_VER_LABEL 1026
#define IDC_ADVANCED_VER 1027
#define IDC_ADVANCED_ALT_TEXT 1028
#define IDC_ADVANCED_AUTO_HIDE 1071
#define IDC_ADVANCED_ENTERS 1072
#define IDC_ADVANCED_TAB_SIZE 1075
#define IDC_ADVANCED_TAB_LABEL 1081

// Substitutions page (110): the field boxes, the fallback boxes, the list
#define IDC_SUBST_ART 1034
#define IDC_SUBST_ALB 1036
#define IDC_SUBST_SNG 1038
#define IDC_SUBST_YEAR 1041
#define IDC_SUBST_CMT 1044
#define IDC_SUBST_TRK 1047
#define IDC_SUBST_UNART 1049
#define IDC_SUBST_UNALB 1050
#define IDC_SUBST_UNSNG 1051
#define IDC_SUBST_UNYEAR 1052
#define IDC_SUBST_UNCMT 1053
#define IDC_SUBST_UNTRK 1054
#define IDC_SUBST_TAG 1076

// Fonts and colours page (101)
#define IDC_FONTS_GROUP 1005
#define IDC_FONTS_USE_SKIN_COLOR 1016
#define IDC_FONTS_COLOR_GROUP 1018
#define IDC_FONTS_TEXT_LABEL 1019
#define IDC_FONTS_BG_LABEL 1020
#define IDC_FONTS_SEL_TEXT_LABEL 1021
#define IDC_FONTS_SEL_BG_LABEL 1022
#define IDC_FONTS_SEL_BG 1023
#define IDC_FONTS_SEL_TEXT 1024
#define IDC_FONTS_BG 1025
#define IDC_FONTS_TEXT 1026
#define IDC_FONTS_FONT 1032

// Information page (109)
#define IDC_INFO_TEXT 1010

// "Jump to image" dialog (120)
#define IDC_JUMP_LIST 1122
