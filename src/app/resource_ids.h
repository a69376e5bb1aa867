// Resource and command numbers of the program. The commands that start the tests live with the
// score table (bench/scores.h), which the summary and the front ends read too.
#pragma once
#include "bench/scores.h"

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
  IDM_EXIT = 40007,
  IDM_EXTRA_FEATURES = 40010,
  IDM_IPAQ_ISSUES = 40015,
};
