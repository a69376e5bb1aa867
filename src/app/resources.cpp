// The program's resources, as its resource script would give them.
#include "platform/resources.h"

#include <iterator>

#include "app/app.h"
#include "app/art.h"
#include "app/resource_ids.h"

namespace {

// Holds the program's resources as constant tables, which AppInstance ties into one module whose
// address serves as the instance handle. The tables refer to each other by number: menu items and
// accelerators carry the commands the main window handles, and the About dialog names its bitmap.
// Counts come from std::size, so a new row needs no other change here.
const StringResource kStrings[] = {
    {IDS_TITLE, u"Quorvane"},
    {IDS_BANNER, u" Quorvane 2.0 - quorvane@example.org"},
    {IDS_CLASSNAME, u"Quorvane"},
    {IDS_MENU_BUTTON, u"Click here to start"},
    {IDS_WEB_ADDRESS, u"https://quorvane.example.org/"},
};

// Rows with number 0 and no text carry no command and only part the groups. Every other number
// needs its case in the main window's command handler, or the choice falls through to
// DefWindowProc.
const MenuItemResource kStartItems[] = {
    {IDM_DISPLAY_TEST, u"Display Test"},
    {IDM_FLOAT_TEST, u"Float Test (uses casting)"},
    {IDM_INTEGER_TEST, u"Integer Test"},
    {IDM_FLICKER_TEST, u"Flickering Test"},
    {IDM_3D_TEST, u"3D Test"},
    {0, nullptr},
    {IDM_RESULTS_SUMMARY, u"Results Summary"},
    {0, nullptr},
    {IDM_EXTRA_FEATURES, u"Extra features"},
    {IDM_IPAQ_ISSUES, u"Ipaq issues"},
    {IDM_ABOUT, u"About"},
    {IDM_EXIT, u"Exit"},
};
// The menu bar's button picks its pop-up by position, so this one must stay at index 0.
const PopupResource kPopups[] = {{u"Click here to start", kStartItems, std::size(kStartItems)}};
const MenuResource kMenus[] = {{IDR_MENU, kPopups, std::size(kPopups)}};

// Menu 102; one button: no image (-2), command 40001, enabled (4), drop-down sized to its text (24),
// text string 40005, 0, pop-up 0 of the menu.
const uint16_t kMenuBarWords[] = {IDR_MENU, 1, 65534, IDM_MENU_BUTTON, 4, 24, IDS_MENU_BUTTON, 0, 0};
const MenuBarResource kMenuBars[] = {{IDR_MENU, kMenuBarWords, std::size(kMenuBarWords)}};

// Letters are virtual-key codes, hence capitals. Ctrl+Q sends IDM_CLOSE, which deactivates the
// window before closing it, unlike the menu's Exit.
const AcceleratorEntry kAccelEntries[] = {
    {FVIRTKEY | FCONTROL, 'A', IDM_ABOUT},
    {FVIRTKEY | FCONTROL, 'Q', IDM_CLOSE},
};
const AcceleratorResource kAccelerators[] = {{IDR_ACCELERATORS, kAccelEntries, std::size(kAccelEntries)}};

constexpr int32_t kStaticId = 65535;
// Each row gives style, x, y, width, height. The rows stack without overlap: the second text ends
// at 12 + 25 = 37, the picture spans 38 to 58, and the last text ends at 102 + 63 = 165, inside
// the dialog's 186.
const DialogControlResource kAboutControls[] = {
    {ControlKind::Text, SS_LEFT | SS_NOPREFIX | WS_GROUP | WS_VISIBLE | WS_CHILD, 22, 1, 104, 11, kStaticId,
     u"Quorvane Ver 2.0", 0},
    {ControlKind::Text, SS_CENTER | WS_GROUP | WS_VISIBLE | WS_CHILD, 0, 12, 137, 25, kStaticId,
     u"Made by the Quorvane developers, students of computing from several countries.",
     0},
    {ControlKind::Text, SS_LEFT | WS_GROUP | WS_VISIBLE | WS_CHILD, 0, 60, 137, 42, kStaticId,
     u"Thanks to the author of the 3D engine, to the contributor who helped with the fractal test and to "
     u"our beta tester.",
     0},
    {ControlKind::Text, SS_LEFT | WS_GROUP | WS_VISIBLE | WS_CHILD, 0, 102, 137, 63, kStaticId,
     u"This project is on hold for now, the reason for that is that the IPAQ has a non-standard framebuffer "
     u"and that complicates development. Anyway, if you guys like this write to me and I'll keep adding "
     u"things.",
     0},
    {ControlKind::Picture, SS_BITMAP | WS_VISIBLE | WS_CHILD, 51, 38, 32, 20, kStaticId, nullptr, IDB_ABOUT},
};
const DialogResource kDialogs[] = {
    {IDD_ABOUT, WS_POPUP | WS_CAPTION | DS_SETFONT, WS_EX_CAPTIONOKBTN, 0, 0, 143, 186, u"About This and that",
     u"System", 8, kAboutControls, std::size(kAboutControls)},
};

}  // namespace

HINSTANCE AppInstance() {
  // Built on first use, so that the pixel art (defined elsewhere) is ready whatever the order of
  // static initialisation.
  static const BitmapResource bitmaps[] = {kIcon101, kAboutBitmap107};
  // The module keeps pointers to the tables, so bitmaps has to be static as well.
  static const ResourceModule module = {
      kStrings,      std::size(kStrings),      kMenus,   std::size(kMenus),   kMenuBars, std::size(kMenuBars),
      kAccelerators, std::size(kAccelerators), kDialogs, std::size(kDialogs), bitmaps,   std::size(bitmaps),
  };
  return &module;
}
