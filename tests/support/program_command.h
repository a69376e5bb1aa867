// How a test starts the built program: QUORVANE_BINARY itself natively; in an ARM build (presets
// cross-*) through the emulator that runs the tests (QUORVANE_EMULATOR, its words separated by
// spaces, empty natively), because a program that a test under qemu-user starts is started by the
// host's kernel, which does not run ARM code. ProgramCommand gives argv's words (argv[0] is looked up
// on PATH: use posix_spawnp), ProgramCommandLine the same for a shell (no word holds a space).
#pragma once
#include <sstream>
#include <string>
#include <vector>

inline std::vector<std::string> ProgramCommand() {
  std::vector<std::string> words;
  std::istringstream emulator(QUORVANE_EMULATOR);
  for (std::string word; emulator >> word;) words.push_back(word);
  words.push_back(QUORVANE_BINARY);
  return words;
}

inline std::string ProgramCommandLine() {
  std::string line;
  for (const std::string& word : ProgramCommand()) line += (line.empty() ? "" : " ") + word;
  return line;
}
