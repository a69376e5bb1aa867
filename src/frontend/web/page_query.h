// The page's address as instructions: `index.html?bench=all` (or `bench=display,float,...`) runs the
// bench as soon as the page loads, with `clock=virtual|real`, `device=NAME` (a display profile),
// `hashes=1` (every frame's hash in the JSON), `runs=N` and `warmup=N` beside it, as the command
// line's options of those names. Without `bench` only `device` may be given: it picks the profile the
// program starts on.
//
// Values are percent-decoded (`+` is a space); a parameter given twice counts with its last value, as
// a repeated option does on the command line. Anything else (an unknown parameter, an unknown test or
// profile, a bad value) is refused with one line for the page to show, the user's words quoted and
// escaped as the command line quotes them.
#pragma once
#include <string>
#include <string_view>

#include "frontend/batch/options.h"

namespace webpage {

struct PageRequest {
  bool bench = false;       // run the bench at load
  batch::Options options;   // the profile, and for a bench its tests, clock and hashes
};

// `query` is location.search, with or without its leading '?'. False with one line in *error.
bool ParsePageQuery(std::string_view query, PageRequest* out, std::string* error);

}  // namespace webpage
