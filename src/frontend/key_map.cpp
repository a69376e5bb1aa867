// The key map's rows (see key_map.h).
#include "frontend/key_map.h"

namespace frontend {
namespace {

// One row per key: the keys, what they do; where the page words it otherwise, the page's words.
struct KeyRow {
  const char* keys;
  const char* action;
  const char* pageKeys = nullptr;
  const char* pageAction = nullptr;
};

const KeyRow kKeyMap[] = {
    {"Mouse", "stylus: tap menus, buttons, dialogs", "Mouse, touch"},
    {"Arrows", "up, down, left, right keys"},
    {"A, B, C", "hardware keys A, B, C"},
    {"Esc", "Start key (closes the program)"},
    {"Ctrl+A", "About"},
    {"Ctrl+Q", "close the program"},
    {"F10", "open the menu"},
    {"Arrows, Enter", "choose in the menu (Esc closes it)"},
    {"Enter, Esc", "message box: OK or Yes, No"},
    {"F1", "show this key map", nullptr, "show these keys"},
    {"F11, Alt+Enter", "full screen on / off"},
    {"F12", "save a screenshot (quorvane-NNNN.png)", nullptr, "save a screenshot"},
};

}  // namespace

std::vector<KeyMapEntry> KeyMapLines(KeyMapOf who) {
  std::vector<KeyMapEntry> lines;
  for (const KeyRow& row : kKeyMap) {
    const bool page = who == KeyMapOf::Page;
    lines.push_back({page && row.pageKeys ? row.pageKeys : row.keys, page && row.pageAction ? row.pageAction : row.action});
  }
  return lines;
}

const char* KeyMapText() {
  static const std::string text = [] {
    std::string out;
    for (const KeyMapEntry& line : KeyMapLines())
      out += "  " + line.keys + std::string(line.keys.size() < 16 ? 16 - line.keys.size() : 1, ' ') + line.action + "\n";
    return out;
  }();
  return text.c_str();
}

}  // namespace frontend
