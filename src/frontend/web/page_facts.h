// What the page's script (page.js) needs to know of the program, given by the program so that the
// page states none of it: one JSON object, read once when the program has loaded (qv_facts).
//
//   screen      {"width", "height"}: the screen in pixels (the canvas's backing store)
//   states      {"idle": 0, ...}: qv_state()'s values by name (PageState)
//   actions     {"nothing": 0, "key", "ctrl", "fullScreen", "keyMap", "screenshot"}: qv_key()'s (KeyAction::Kind)
//   buttons     [{"key", "word", "label", "symbol", "arrow"}]: the hardware buttons in qv_button()'s
//               order ("key" is the number to pass; hardware_keys.h)
//   ctrlLetters ["a", "q"]: the letters the program's accelerator table takes with Ctrl, the only Ctrl
//               keys the page keeps from the browser
//   keyMap      [{"keys", "action"}]: the page's rows of the key map (key_map.h)
//   profiles    [{"name", "description", "label", "plain"}]: the display profiles, with the page's
//               short label for its list and a sentence for a visitor (PlainProfileWords)
#pragma once
#include <string>
#include <string_view>

namespace webpage {

std::string PageFacts();

// What a display profile is, in a visitor's words: a short label for the list, and one sentence.
// A profile the page has no words for keeps its name and its description.
struct ProfileWords {
  std::string label, plain;
};
ProfileWords PlainProfileWords(std::string_view name);

}  // namespace webpage
