// A program's resources as plain data: what a resource script compiles to on the handheld.
// The program defines one ResourceModule (its HINSTANCE); the window system loads strings, menus,
// the menu-bar description, accelerators, dialogs, icons and bitmaps from it by id.
#pragma once
#include <cstddef>
#include <cstdint>
#include "platform/wince.h"

struct StringResource { uint32_t id; const WCHAR* text; };

// A menu item; id 0 with no text is a separator.
struct MenuItemResource { uint32_t id; const WCHAR* text; };
struct PopupResource { const WCHAR* text; const MenuItemResource* items; size_t itemCount; };
struct MenuResource { uint32_t id; const PopupResource* popups; size_t popupCount; };

// The shell's menu-bar description: its 16-bit words as stored (menu id, button count, then per
// button: image, command, state, style, text string id, 0, pop-up index).
struct MenuBarResource { uint32_t id; const uint16_t* words; size_t wordCount; };

constexpr uint8_t FVIRTKEY = 0x01, FCONTROL = 0x08;
struct AcceleratorEntry { uint8_t flags; uint16_t key; uint16_t command; };
struct AcceleratorResource { uint32_t id; const AcceleratorEntry* entries; size_t entryCount; };

// Dialog templates, in dialog units.
enum class ControlKind : uint8_t { Text, Picture, Button };
constexpr uint32_t SS_LEFT = 0x0, SS_CENTER = 0x1, SS_BITMAP = 0xE, SS_NOPREFIX = 0x80, WS_GROUP = 0x00020000,
                   WS_CHILD = 0x40000000;
struct DialogControlResource {
  ControlKind kind;
  uint32_t style;
  int16_t x, y, width, height;
  int32_t id;              // 65535 (-1) for static controls
  const WCHAR* text;       // Text and Button
  uint32_t bitmapId;       // Picture
};
constexpr uint32_t WS_POPUP = 0x80000000u, WS_CAPTION = 0x00C00000u, DS_SETFONT = 0x40u, WS_EX_CAPTIONOKBTN = 0x80000000u;
struct DialogResource {
  uint32_t id;
  uint32_t style;
  uint32_t exStyle;
  int16_t x, y, width, height;
  const WCHAR* caption;
  const WCHAR* fontName;
  int16_t pointSize;
  const DialogControlResource* controls;
  size_t controlCount;
};

// Pixel art: a palette of RGB888 colours and one palette index per pixel, rows top to bottom.
struct BitmapResource {
  uint32_t id;
  int16_t width, height;
  const uint32_t* palette;
  size_t paletteSize;
  const uint8_t* indexes;
};

struct ResourceModule {
  const StringResource* strings; size_t stringCount;
  const MenuResource* menus; size_t menuCount;
  const MenuBarResource* menuBars; size_t menuBarCount;
  const AcceleratorResource* accelerators; size_t acceleratorCount;
  const DialogResource* dialogs; size_t dialogCount;
  const BitmapResource* bitmaps; size_t bitmapCount;   // bitmaps and icons share one id space
};

// Look-ups by id; null when the module has no such resource.
const StringResource* FindStringResource(HINSTANCE instance, uint32_t id);
const MenuResource* FindMenuResource(HINSTANCE instance, uint32_t id);
const MenuBarResource* FindMenuBarResource(HINSTANCE instance, uint32_t id);
const AcceleratorResource* FindAcceleratorResource(HINSTANCE instance, uint32_t id);
const DialogResource* FindDialogResource(HINSTANCE instance, uint32_t id);
const BitmapResource* FindBitmapResource(HINSTANCE instance, uint32_t id);
