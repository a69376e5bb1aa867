// The handheld's hardware keys as the front ends name them, in handheld::Key's order (Up .. Start):
// the word a script presses it by (`key start`), the label a person reads (the page's button), the
// symbol the page's button shows, and whether it is an arrow (the page's d-pad).
#pragma once
#include <iterator>
#include <string>
#include <string_view>

#include "handheld/device.h"

namespace frontend {

struct HardwareKeyName {
  handheld::Key key;
  const char* word;    // "up", "a", "start"
  const char* label;   // "Up", "A", "Start"
  const char* symbol;  // "▲", "A", "Start"
  bool arrow;          // held, it repeats, as a held arrow key of the keyboard does
};

inline constexpr HardwareKeyName kHardwareKeyNames[] = {
    {handheld::Key::Up, "up", "Up", "\u25B2", true},
    {handheld::Key::Down, "down", "Down", "\u25BC", true},
    {handheld::Key::Left, "left", "Left", "\u25C0", true},
    {handheld::Key::Right, "right", "Right", "\u25B6", true},
    {handheld::Key::A, "a", "A", "A", false},
    {handheld::Key::B, "b", "B", "B", false},
    {handheld::Key::C, "c", "C", "C", false},
    {handheld::Key::Start, "start", "Start", "Start", false},
};
static_assert(std::size(kHardwareKeyNames) == handheld::kHardwareKeys);

// The key a script's word names, or null.
const HardwareKeyName* FindHardwareKey(std::string_view word);
// Their words in order, between `separator`s ("up down left ... start" with a space).
std::string HardwareKeyWords(std::string_view separator);

}  // namespace frontend
