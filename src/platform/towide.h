// ToWide: the 16-bit copy of an 8-bit ASCII text that the window system's message boxes take.
// The result holds the text's length plus one characters (the terminator) and belongs to the caller.
#pragma once
#include <memory>
#include "platform/wince.h"

// Null in, null out; every byte is widened as it is (the system's texts are ASCII).
std::unique_ptr<WCHAR[]> ToWide(const char* text);
