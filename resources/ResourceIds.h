// Ids of the program's resources other than strings (shared by the .rc files and the code).
#pragma once

// Icon group of the program and its windows; the About picture and the links' hand cursor.
// These three always come from the program's own module, never from a language module.
#define IDI_QUORVEL 400
#define IDB_ABOUT 401
#define IDC_LINK_HAND 402

// Dialog templates and the main window's menu (a language module may hold its own).
#define IDD_MAIN 100
#define IDD_ABOUT 101
#define IDD_SETTINGS 102
#define IDD_SETTINGS_LANGUAGE 103
#define IDM_MAIN 200

// The main window's commands (menu items and the Exit button).
#define IDC_MAIN_EXIT 1105
#define IDM_EDIT_SETTINGS 1108
#define IDM_HELP_WINDOW 1109
#define IDM_HELP_INTRODUCTION 1110
#define IDM_ABOUT 1112
#define IDM_SUPPORT 1113
#define IDM_CHECK_UPDATES 1114

// Settings dialog and its "Language" page.
#define IDC_SETTINGS_TAB 1202
#define IDC_SETTINGS_APPLY 1203
#define IDC_SETTINGS_OK 1204
#define IDC_SETTINGS_LANGUAGE 1205

// About box.
#define IDC_ABOUT_PICTURE 1400
#define IDC_ABOUT_TITLE 1401
#define IDC_ABOUT_HOMEPAGE 1402
#define IDC_ABOUT_MODULE_LINK 1403
#define IDC_ABOUT_VERSION 1404
#define IDC_ABOUT_DATE 1405
#define IDC_ABOUT_NOTICE 1406

// The window class of the main window; its template names it in upper case.
#define QUORVEL_MAIN_CLASS "QuorvelMain"
#define QUORVEL_MAIN_CLASS_UPPER "QUORVELMAIN"
