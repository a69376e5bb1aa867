// The page's address as instructions: `index.html?bench=all` (or `bench=display,float,...`) runs the
// bench as soon as the page loads, with the bench request's other options that the page takes beside
// it (`clock=virtual|real`, `device=NAME`, `hashes=1`, `runs=N`, `warmup=N`: the rows of
// core/bench_options.h that name a page parameter, read as the command line reads them). Without
// `bench` only the options every command takes (`device`) may be given: it picks the profile the
// program starts on.
//
// Values are percent-decoded (`+` is a space); a parameter given twice counts with its last value, as
// a repeated option does on the command line. A parameter that is none of these is passed over
// without a word: links pick up tags on their way (`fbclid`, `utm_source`, `gclid`) that are not the
// page's to judge. The bench's own are read strictly: one of them in another case (`Bench`), an
// unknown test or profile, or a bad value is refused with one line for the page to show, the user's
// words quoted and escaped as the command line quotes them.
#pragma once
#include <string>
#include <string_view>

#include "frontend/core/bench_request.h"

namespace webpage {

struct PageRequest {
  bool bench = false;               // run the bench at load
  frontend::BenchRequest options;   // the profile, and for a bench its tests, clock, runs and hashes
};

// `query` is location.search, with or without its leading '?'. False with one line in *error.
bool ParsePageQuery(std::string_view query, PageRequest* out, std::string* error);

// The query that asks for the bench (all tests) or for the program, on `device`: "?bench=all&device=NAME".
std::string PageQuery(bool bench, std::string_view device);

}  // namespace webpage
