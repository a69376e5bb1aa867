// The key map's text (see key_map.h).
#include "frontend/sdl/key_map.h"

#include <cstring>

namespace frontend {
namespace {

// One line per key: the keys, a tab, what they do. The F1 overlay draws the two columns apart.
constexpr char kKeyMap[] =
    "Mouse\tstylus: tap menus, buttons, dialogs\n"
    "Arrows\tup, down, left, right keys\n"
    "A, B, C\thardware keys A, B, C\n"
    "Esc\tStart key (closes the program)\n"
    "Ctrl+A\tAbout\n"
    "Ctrl+Q\tclose the program\n"
    "F10\topen the menu\n"
    "Arrows, Enter\tchoose in the menu (Esc closes it)\n"
    "Enter, Esc\tmessage box: OK or Yes, No\n"
    "F1\tshow this key map\n"
    "F11, Alt+Enter\tfull screen on / off\n"
    "F12\tsave a screenshot (quorvane-NNNN.png)\n";

}  // namespace

std::vector<KeyLine> KeyMapLines() {
  std::vector<KeyLine> lines;
  for (const char* p = kKeyMap; *p;) {
    const char* end = std::strchr(p, '\n');
    std::string line(p, end ? end : p + std::strlen(p));
    size_t tab = line.find('\t');
    lines.push_back({line.substr(0, tab), tab == std::string::npos ? "" : line.substr(tab + 1)});
    p = end ? end + 1 : p + line.size();
  }
  return lines;
}

const char* KeyMapText() {
  static const std::string text = [] {
    std::string out;
    for (const KeyLine& line : KeyMapLines())
      out += "  " + line.keys + std::string(line.keys.size() < 16 ? 16 - line.keys.size() : 1, ' ') + line.action + "\n";
    return out;
  }();
  return text.c_str();
}

}  // namespace frontend
