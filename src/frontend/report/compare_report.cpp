// `quorvane compare`: two results files, score by score.
#include "frontend/report/compare_report.h"

#include <algorithm>

#include "frontend/echo.h"
#include "frontend/report/number_format.h"

namespace batch {
namespace {

// With three decimals a p of 0.0004 would print as 0.000, as if it were impossible, so small
// values are given as a bound.
std::string PValue(double p) { return p < 0.001 ? "p < 0.001" : "p = " + Fixed(p, 3); }

}  // namespace

size_t RunsForAVerdict() {
  // The number is searched for, not written down, so the texts that quote it follow the statistics
  // code if its significance rule changes. Sizes 1, 2 and 3 are turned down and 4 ends the loop.
  size_t n = 1;
  while (!results::CanReachSignificance(n, n)) ++n;
  return n;
}

// The order of the arguments matters: a is the reference, so a ratio above 1 means b's median is
// the larger. Results are stored by slot, and callers that print must go from row to slot through
// ScoreOnRow.
FileComparison CompareFiles(const ResultsFile& a, const ResultsFile& b, double noisePercent) {
  FileComparison out;
  out.noisePercent = noisePercent;
  out.precise = a.precise && b.precise;
  for (const ScoreSlotInfo& score : kScoreSlots) {
    // Both files by the same kind of value: tick-based on both when one is an older file.
    const std::vector<double> first = out.precise == a.precise ? a.runs[score.slot] : RunValuesOf(a.doc, score, false);
    const std::vector<double> second = out.precise == b.precise ? b.runs[score.slot] : RunValuesOf(b.doc, score, false);
    ScoreComparison& s = out.scores[score.slot];
    // The counts are stored before the skip below, because VerdictWords tells from them which side
    // lacks the score. The medians then stay 0 and must not be read.
    s.runsA = first.size();
    s.runsB = second.size();
    if (first.empty() || second.empty()) continue;
    s.medianA = results::Median(first);
    s.medianB = results::Median(second);
    s.comparison = results::Compare(first, second, noisePercent);
    if (s.comparison.verdict == results::Verdict::Slower) out.anySlower = true;
  }
  out.differences = ContextDifferences(a.doc, b.doc);
  return out;
}

// An empty text means there is no ratio to show. The star marks an interval that falls short of
// its coverage, and CompareText searches for that character to decide on its footnote, so the two
// must change together.
std::string RatioWords(const ScoreComparison& score) {
  const results::RatioInterval& r = score.comparison.ratio;
  if (score.runsA == 0 || score.runsB == 0 || !r.usable) return "";
  std::string text = RatioText(score.medianB, score.medianA, 3);
  // One value on each side has no spread, so the ratio stands alone; the interval appears from
  // three values in total.
  if (score.runsA + score.runsB > 2)
    text += " [" + ScoreText(r.low, 3) + ", " + ScoreText(r.high, 3) + "]" + (r.reached ? "" : "*");
  return text;
}

std::string VerdictWords(const ScoreComparison& score, const std::string& nameA, const std::string& nameB) {
  // The test for both sides comes first, or a score that neither file holds would be reported as
  // missing in the first one only.
  if (score.runsA == 0 && score.runsB == 0) return "not in either file";
  if (score.runsA == 0) return "missing in " + nameA;
  if (score.runsB == 0) return "missing in " + nameB;
  const results::Comparison& c = score.comparison;
  const std::string verdict = results::VerdictText(c.verdict);
  // A p-value is printed only for verdicts that rest on the test; the two cases named here return
  // before it is read.
  switch (c.verdict) {
    case results::Verdict::NotEnoughRuns:
      return verdict + " (" + std::to_string(score.runsA) + " and " + std::to_string(score.runsB) +
             "; the U test needs " + std::to_string(RunsForAVerdict()) + " on each side)";
    case results::Verdict::NotComparable: return verdict;
    default: return verdict + " (" + PValue(c.test.p) + ")";
  }
}

std::string CompareText(const ResultsFile& a, const ResultsFile& b, const FileComparison& comparison) {
  std::string out = "Comparing " + b.name + " (B) with " + a.name + " (A): " +
                    (comparison.precise ? "precise" : "tick-based") + " medians, B / A with its 95 % interval;\n" +
                    "verdict by the Mann-Whitney U test at 5 % and a noise threshold of " +
                    Fixed(comparison.noisePercent, comparison.noisePercent == static_cast<int>(comparison.noisePercent) ? 0 : 1) +
                    " %\n";
  if (!comparison.precise)
    out += "An older file has no precise scores: comparing tick-based values.\n";
  // Two passes are needed: the first builds the cells and finds the widest of each column, the
  // second pads them. A score missing on one side keeps an empty median cell, which is still
  // padded so that the verdicts line up.
  std::array<std::string, kResultSlots> labels, medians, ratios, verdicts;
  size_t labelWidth = 0, medianWidth = 0, ratioWidth = 0;
  for (int row = 0; row < kResultSlots; ++row) {
    const ScoreSlotInfo& score = ScoreOnRow(row);
    const ScoreComparison& s = comparison.scores[score.slot];
    labels[row] = std::string(ScoreLabel(score)) + ":";
    if (s.runsA > 0 && s.runsB > 0) {
      // Both medians share the decimals chosen for the larger one, so they can be compared digit
      // by digit.
      const int decimals = DecimalsFor(std::max(s.medianA, s.medianB));
      medians[row] = ScoreText(s.medianA, decimals) + " -> " + ScoreText(s.medianB, decimals) + " " + score.unit;
    }
    ratios[row] = RatioWords(s);
    verdicts[row] = VerdictWords(s, "A", "B");
    labelWidth = std::max(labelWidth, labels[row].size());
    medianWidth = std::max(medianWidth, medians[row].size());
    ratioWidth = std::max(ratioWidth, ratios[row].size());
  }
  bool partial = false;
  for (int row = 0; row < kResultSlots; ++row) {
    std::string line = "  " + PadRight(labels[row], labelWidth + 1) + PadLeft(medians[row], medianWidth) + "  " +
                       PadRight(ratios[row], ratioWidth) + "  " + verdicts[row];
    partial = partial || ratios[row].find('*') != std::string::npos;
    out += line + "\n";
  }
  if (partial) out += "* the interval covers less than 95 %: too few runs for a narrower claim\n";
  // The letter comes from comparing addresses, which works because the list holds pointers to the
  // parameters themselves, not copies.
  for (const ResultsFile* file : {&a, &b})
    if (!file->doc.contains("context"))
      out += (file == &a ? "A" : "B") + std::string(" records no context (an older file): its machine and build are unknown\n");
  for (const FactDifference& d : comparison.differences)
    out += "The contexts differ: " + d.label + " (A: " + frontend::EchoText(d.a) + "; B: " + frontend::EchoText(d.b) + ")\n";
  return out;
}

}  // namespace batch
