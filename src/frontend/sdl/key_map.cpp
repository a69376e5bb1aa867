// The key map's rows (see key_map.h).
#include "frontend/sdl/key_map.h"

namespace frontend {
namespace {

// One row per key: the keys, what they do. The F1 overlay draws the two columns apart.
const KeyLine kKeyMap[] = {
    {"Mouse", "stylus: tap menus, buttons, dialogs"},
    {"Arrows", "up, down, left, right keys"},
    {"A, B, C", "hardware keys A, B, C"},
    {"Esc", "Start key (closes the program)"},
    {"Ctrl+A", "About"},
    {"Ctrl+Q", "close the program"},
    {"F10", "open the menu"},
    {"Arrows, Enter", "choose in the menu (Esc closes it)"},
    {"Enter, Esc", "message box: OK or Yes, No"},
    {"F1", "show this key map"},
    {"F11, Alt+Enter", "full screen on / off"},
    {"F12", "save a screenshot (quorvane-NNNN.png)"},
};

}  // namespace

std::vector<KeyLine> KeyMapLines() { return std::vector<KeyLine>(std::begin(kKeyMap), std::end(kKeyMap)); }

const char* KeyMapText() {
  static const std::string text = [] {
    std::string out;
    for (const KeyLine& line : kKeyMap)
      out += "  " + line.keys + std::string(line.keys.size() < 16 ? 16 - line.keys.size() : 1, ' ') + line.action + "\n";
    return out;
  }();
  return text.c_str();
}

}  // namespace frontend
