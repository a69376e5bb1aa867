// The front ends' name for the one escaping function, handheld/echo.h: what a user typed comes back in
// a message on one line, its control characters escaped, cut to a readable length.
#pragma once
#include "handheld/echo.h"

namespace frontend {

using handheld::EchoText;
using handheld::kEchoPathChars;
using handheld::kEchoWordChars;

}  // namespace frontend
