// `quorvane script`: one action per line, '#' starts a comment, blank lines are skipped.
//   menu ID | key up|down|left|right|a|b|c|start | ctrl LETTER | tap X Y | answer ok|yes|no
//   wait MS | idle | shot FILE.png | dump FILE.rgb565
// The whole script is checked before anything runs; the first bad line stops it with its number. A
// line holding a NUL is bad, and so is a file name holding any control character.
// A script is at most 4 MiB (frontend::kInputFileLimit) and its lines at most 4096 bytes; words are
// echoed in errors escaped and cut short (frontend::EchoText).
// Runs start once the program is idle after start-up; a script that leaves the program open closes
// it as "Exit" does. `menu ID` is a choice from the menu: one that finds a menu, message box or
// dialog open is not run (Exit and Ctrl+Q's command always are), and a script that ends well says
// in one line on stderr how many were not.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/batch/options.h"

namespace batch {

struct ScriptAction {
  enum Kind { Menu, Key, Ctrl, Tap, Answer, Wait, Idle, Shot, Dump };
  Kind kind = Idle;
  int line = 0;             // 1-based line in the script
  uint32_t number = 0;      // menu ID, wait MS
  handheld::Key key = handheld::Key::Up;
  char letter = 0;          // ctrl: lower-case a to z
  int x = 0, y = 0;         // tap
  handheld::BoxAnswer answer = handheld::BoxAnswer::Ok;
  std::string file;         // shot, dump
};

// False with "line N: why" in *error at the first bad line.
bool ParseScript(const std::string& text, std::vector<ScriptAction>* actions, std::string* error);

// Reads FILE (or standard input for "-"), parses and runs it. Returns the exit status: 1 when the
// script cannot be read, 2 when it is no file (a folder, a closed standard input), too large, or has
// a bad line.
int RunScript(const Options& options, const std::string& deviceRoot, const std::function<int()>& program);

}  // namespace batch
