// The page's comparison of two bench runs (qv_compare): a run made in the browser against an earlier
// one of its history, or against a results file the person opened. Pure function, any thread.
//
// ComparePage(base, other, noisePercent) reads both `--json` documents as `--baseline` reads one
// (batch::ParseBaseline: this version's or an older file) and compares `other` with `base`, score by
// score, with results::Compare (the U test at 5 %, then the ratio of medians against the noise). It
// returns one JSON object:
//
//   ok        false when either document cannot be read: `document` then says which ("base" or
//             "other") and `error` why, in one line ("not a Quorvane results file (its schema is ...)")
//   basis     "precise" when both documents have precise values, else "tick" (an older file)
//   rows      [{"key", "label", "unit", "base_runs", "other_runs", "base_median", "other_median",
//              "ratio", "low", "high", "reached", "p", "verdict", "text"}] in the summary's order;
//             a score either run lacks has "verdict": "missing" and no numbers. `ratio` is other over
//             base; `low`/`high` its 95 % interval (`reached` false where the runs are too few to
//             cover 95 %); `text` the ratio as the baseline's lines write it ("0.93").
//   differences ["display profile: portrait565 / landscape565", ...]: what the two contexts name
//             differently (display profile, front end, browser, CPU, cores, build type, version)
#pragma once
#include <string>

namespace webpage {

std::string ComparePage(const std::string& base, const std::string& other, double noisePercent);

}  // namespace webpage
