// The page's comparison of two bench runs (qv_compare): a run made in the browser against an earlier
// one of its history, or against a results file the person opened. Pure function, any thread.
//
// ComparePage(base, other, noisePercent) reads both `--json` documents as `quorvane compare` reads its
// files (batch::ReadResultsText: this version's or an older file, every value a positive number) and
// compares `other` with `base` by batch::CompareFiles (the U test at 5 %, then the ratio of medians
// against the noise). It returns one JSON object:
//
//   ok        false when either document cannot be read: `document` then says which ("base" or
//             "other") and `error` why, in one line ("not a Quorvane results file (its schema is ...)")
//   basis     "precise" when both documents have precise values, else "tick" (an older file)
//   rows      [{"key", "label", "unit", "base_runs", "other_runs", "verdict", and where both runs have
//             the score "base_median", "other_median", "ratio", "low", "high", "reached", "text"}] in
//             the summary's order. `verdict` is the command's words ("faster (p = 0.008)", "missing in
//             the earlier run"); `ratio` is other over base; `low`/`high` its 95 % interval (`reached`
//             false where the runs are too few to cover 95 %); `text` the ratio as the baseline's lines
//             write it ("0.93").
//   differences ["Display profile: portrait565 / landscape565", ...]: the deciding facts of the two
//             contexts that differ (batch::ContextDifferences)
#pragma once
#include <string>

namespace webpage {

std::string ComparePage(const std::string& base, const std::string& other, double noisePercent);

}  // namespace webpage
