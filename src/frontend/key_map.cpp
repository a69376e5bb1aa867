// The key map's rows (see key_map.h).
#include "frontend/key_map.h"

#include <span>

namespace frontend {
namespace {

// A pad's control and the keyboard key it stands for.
struct PadBinding {
  PadControl control;
  WindowKey key;
  // Set only where key is WindowKey::Letter; 0 otherwise.
  char letter = 0;
  bool ctrl = false;
};

// The d-pad and the stick are separate controls that give the same four keys. PadRepeat tracks
// each by itself, so holding both up directions gives two presses.
constexpr PadBinding kPadArrows[] = {
    {PadControl::Up, WindowKey::Up},           {PadControl::Down, WindowKey::Down},
    {PadControl::Left, WindowKey::Left},       {PadControl::Right, WindowKey::Right},
    {PadControl::StickUp, WindowKey::Up},      {PadControl::StickDown, WindowKey::Down},
    {PadControl::StickLeft, WindowKey::Left},  {PadControl::StickRight, WindowKey::Right},
};
// X stands for the letter c and Y for Enter, so the letter on the pad is not always the letter
// pressed.
constexpr PadBinding kPadFace[] = {
    {PadControl::A, WindowKey::Letter, 'a'},
    {PadControl::B, WindowKey::Letter, 'b'},
    {PadControl::X, WindowKey::Letter, 'c'},
    {PadControl::Y, WindowKey::Enter},
};
// RightShoulder is in none of the three tables, so PadKey finds no key for it.
constexpr PadBinding kPadOthers[] = {
    {PadControl::Start, WindowKey::Escape},
    {PadControl::Back, WindowKey::F10},
    {PadControl::LeftShoulder, WindowKey::Letter, 'a', true},
};

// One row per key: the keys, what they do; where the page words it otherwise, the page's words; for a
// pad's row, which of its controls stand for which key.
struct KeyRow {
  const char* keys;
  const char* action;
  // Null here or in pageAction means the page uses the window's words for that column.
  const char* pageKeys = nullptr;
  const char* pageAction = nullptr;
  // The span only refers to its table, which must outlive the row; the tables above last as long
  // as the program.
  std::span<const PadBinding> pad = {};
};

// The order of the rows is the order they are shown in. A pad row's words are written by hand
// beside its bindings, so a change to one needs the same change to the other.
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
    {"D-pad, stick", "the arrows", nullptr, nullptr, kPadArrows},
    {"Pad A, B, X, Y", "A, B, C, Enter", nullptr, nullptr, kPadFace},
    {"Start, Back, LB", "Esc, F10, Ctrl+A", nullptr, nullptr, kPadOthers},
};

}  // namespace

std::vector<KeyMapEntry> KeyMapLines(KeyMapOf who) {
  std::vector<KeyMapEntry> lines;
  for (const KeyRow& row : kKeyMap) {
    const bool page = who == KeyMapOf::Page;
    // Each column falls back by itself: on the page the F1 row keeps its keys and changes its
    // action, while the Mouse row does the opposite.
    lines.push_back({page && row.pageKeys ? row.pageKeys : row.keys, page && row.pageAction ? row.pageAction : row.action});
  }
  return lines;
}

const char* KeyMapText() {
  // Built on the first call and kept, so the pointer returned stays valid for later callers.
  static const std::string text = [] {
    std::string out;
    // Keys are padded to 18 characters: "Ctrl+A" gets 12 spaces. Keys of 18 or more would still
    // get one space, and the subtraction cannot wrap below zero.
    for (const KeyMapEntry& line : KeyMapLines())
      out += "  " + line.keys + std::string(line.keys.size() < 18 ? 18 - line.keys.size() : 1, ' ') + line.action + "\n";
    return out;
  }();
  return text.c_str();
}

PressedKey PadKey(PadControl control) {
  // Rows without bindings have an empty span and are passed over. The first binding for the
  // control wins, and repeat keeps its default, since PadRepeat marks repeats itself.
  for (const KeyRow& row : kKeyMap) {
    for (const PadBinding& binding : row.pad) {
      if (binding.control != control) continue;
      PressedKey press;
      press.key = binding.key;
      press.letter = binding.letter;
      press.ctrl = binding.ctrl;
      return press;
    }
  }
  return PressedKey{};
}

}  // namespace frontend
