// Resource and command numbers of the program.
#pragma once

enum : unsigned {
  IDS_TITLE = 1,            // window title
  IDS_BANNER = 2,           // first line of the main window
  IDS_CLASSNAME = 3,        // window class name
  IDS_MENU_BUTTON = 40005,  // the menu bar's button
  IDS_WEB_ADDRESS = 40006,  // second line of the main window

  IDI_APPICON = 101,
  IDR_MENU = 102,           // menu and menu-bar description
  IDD_ABOUT = 103,
  IDB_ABOUT = 107,
  IDR_ACCELERATORS = 3,

  IDM_CLOSE = 1,            // Ctrl+Q
  IDM_MENU_BUTTON = 40001,
  IDM_ABOUT = 40003,
  IDM_DISPLAY_TEST = 40006,
  IDM_EXIT = 40007,
  IDM_FLOAT_TEST = 40008,
  IDM_INTEGER_TEST = 40009,
  IDM_EXTRA_FEATURES = 40010,
  IDM_FLICKER_TEST = 40012,
  IDM_3D_TEST = 40014,
  IDM_IPAQ_ISSUES = 40015,
  IDM_RESULTS_SUMMARY = 40016,
};
