// Echoing what a user gave (a script word, a file name, a device root, a folder named by the
// environment, a baseline's test name) back in a message. The one escaping function of the program:
// the handheld's messages and the front ends' use it alike (the front ends through frontend/echo.h).
//
// The text comes out on one line and harmless to a terminal: control characters (C0, DEL, C1), the
// bidirectional overrides and bytes that are not UTF-8 are written as escapes (\n, \t, \x1b, \u202e),
// and a backslash as "\\", so that what is shown can always be told apart from an escape. Text
// longer than `maxChars` characters is cut and ends in "...", so a 10 MB word gives a short line.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace handheld {

// Enough to recognise a word or a number; file names get kEchoPathChars.
constexpr size_t kEchoWordChars = 40;
constexpr size_t kEchoPathChars = 200;

std::string EchoText(std::string_view text, size_t maxChars = kEchoWordChars);

}  // namespace handheld
