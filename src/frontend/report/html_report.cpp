// The HTML report: tables written here, charts drawn in the page by Chart.js from the embedded data.
#include "frontend/report/html_report.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "frontend/report/compare_report.h"
#include "frontend/report/number_format.h"
#include "frontend/results/chart_library.h"
#include "frontend/results/statistics.h"

namespace batch {
namespace {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

// ChartData divides the range of a test's frame times into this many equal bins, and each file's
// counts array has this length.
constexpr int kHistogramBins = 30;

// The files are called A, B, C, ... in the tables and charts.
std::string Letter(size_t index) {
  return index < 26 ? std::string(1, static_cast<char>('A' + index)) : "F" + std::to_string(index + 1);
}

// A library's text for an inline <script>: without its source-map comment (a file only the browser's
// tools would fetch), and with no "</script" that could end the element.
std::string InlineScript(std::string_view library) {
  std::string text(library);
  // Everything from the last marker to the end is dropped, which relies on the marker being the
  // final line of the library.
  if (const size_t map = text.rfind("//# sourceMappingURL="); map != std::string::npos) text.erase(map);
  // End tags match in any letter case, so the search runs on a lower-case copy. Lowering keeps
  // each byte in its place, and each insertion is made in both strings, so an offset found in one
  // stays valid in the other.
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (size_t at = 0; (at = lower.find("</script", at)) != std::string::npos; at += 2) {
    text.insert(at + 1, "\\");  // "<\/script": the same text to the script, no end tag to the page
    lower.insert(at + 1, "\\");
  }
  return text;
}

// The result is ready-made markup that callers must not escape again. A single run shows its
// median without an interval, and the star marks an interval below its intended coverage. The
// bounds use the median's decimals so that all three numbers line up.
std::string MedianCell(const std::vector<double>& runs, const ScoreSlotInfo& score) {
  if (runs.empty()) return "&mdash;";
  const results::MedianInterval ci = results::MedianConfidence(runs);
  const int decimals = DecimalsFor(ci.median);
  std::string cell = ScoreText(ci.median, decimals) + " " + score.unit;
  if (runs.size() > 1)
    cell += " <span class=ci>[" + ScoreText(ci.low, decimals) + ", " + ScoreText(ci.high, decimals) + "]" +
            (ci.reached ? "" : "*") + "</span>";
  return cell + " <span class=n>" + std::to_string(runs.size()) + (runs.size() == 1 ? " run" : " runs") + "</span>";
}

// Per-run frame times (differences of successive present times) of `test` in a document; runs whose
// times are not increasing numbers (written by hand) are left out.
std::vector<std::vector<double>> FrameTimes(const Json& doc, const std::string& test) {
  std::vector<std::vector<double>> out;
  const auto frames = doc.find("frames");
  if (frames == doc.end() || !frames->is_object()) return out;
  const auto runs = frames->find(test);
  if (runs == frames->end() || !runs->is_array()) return out;
  for (const Json& run : *runs) {
    const auto at = run.is_object() ? run.find("at_ms") : run.end();
    if (!run.is_object() || at == run.end() || !at->is_array()) continue;
    std::vector<double> times;
    bool good = true;
    // Each time is the gap between two neighbours, so n stamps give n - 1 times: 0, 16, 33 gives
    // 16 and 17. Equal stamps pass as a gap of 0; a step back or a value that is no number ends
    // the loop and rejects the whole run, not just that frame.
    for (size_t i = 1; i < at->size() && good; ++i) {
      const Json &before = (*at)[i - 1], &now = (*at)[i];
      good = before.is_number() && now.is_number() && now.get<double>() >= before.get<double>();
      if (good) times.push_back(now.get<double>() - before.get<double>());
    }
    // A run with a single stamp has no gap and is dropped too, so no list returned here holds an
    // empty run.
    if (good && !times.empty()) out.push_back(std::move(times));
  }
  return out;
}

// The tests any file has frame timelines of, in the order the first such file lists them.
std::vector<std::string> TimelineTests(const std::vector<ResultsFile>& files) {
  std::vector<std::string> tests;
  for (const ResultsFile& file : files) {
    const auto frames = file.doc.find("frames");
    if (frames == file.doc.end() || !frames->is_object()) continue;
    // A test is listed only if this file has at least one usable run of it. ChartData needs that
    // to get a finite range, and the page script needs it to find a file whose counts it can read
    // for the bin labels.
    for (const auto& entry : frames->items())
      if (std::find(tests.begin(), tests.end(), entry.key()) == tests.end() && !FrameTimes(file.doc, entry.key()).empty())
        tests.push_back(entry.key());
  }
  return tests;
}

// The charts' data: per score, each file's median and interval; per test, each file's first run's
// frame times and a histogram of all its runs' over bins shared by the files.
OrderedJson ChartData(const std::vector<ResultsFile>& files, const std::vector<std::string>& tests) {
  OrderedJson data;
  // An ordered_json object keeps its members in a vector, so adding a key can move the earlier
  // ones. Each of these references is therefore finished with before the next key is added to
  // data.
  OrderedJson& names = data["files"] = OrderedJson::array();
  for (size_t i = 0; i < files.size(); ++i) names.push_back({{"label", Letter(i)}, {"name", files[i].name}});
  OrderedJson& scores = data["scores"] = OrderedJson::array();
  for (int row = 0; row < kResultSlots; ++row) {
    const ScoreSlotInfo& score = ScoreOnRow(row);
    OrderedJson bars = OrderedJson::array();
    for (const ResultsFile& file : files) {
      const results::MedianInterval ci = results::MedianConfidence(file.runs[score.slot]);
      // A file without the score gets null instead of being left out, so that position i in bars
      // still means file i, with its letter and colour. The script draws null as a bar of height
      // 0.
      bars.push_back(file.runs[score.slot].empty() || ci.count == 0
                         ? OrderedJson(nullptr)
                         : OrderedJson{{"y", ci.median}, {"yMin", ci.low}, {"yMax", ci.high}});
    }
    scores.push_back({{"key", score.key}, {"label", std::string(ScoreLabel(score))}, {"unit", score.unit}, {"bars", bars}});
  }
  OrderedJson& timelines = data["frames"] = OrderedJson::array();
  for (const std::string& test : tests) {
    std::vector<std::vector<std::vector<double>>> perFile;
    // The range spans all files and all runs of the test, so that bin b means the same times in
    // each histogram. Any first value replaces both infinities.
    double low = INFINITY, high = -INFINITY;
    for (const ResultsFile& file : files) {
      perFile.push_back(FrameTimes(file.doc, test));
      for (const auto& run : perFile.back())
        for (double t : run) low = std::min(low, t), high = std::max(high, t);
    }
    // With times from 10 to 40 ms a bin is 1 ms wide. When all times are equal the width is 1,
    // which avoids a division by zero and puts them all in bin 0.
    const double width = high > low ? (high - low) / kHistogramBins : 1;
    OrderedJson entry{{"test", test}, {"binStart", low}, {"binWidth", width}};
    OrderedJson& lines = entry["files"] = OrderedJson::array();
    for (const auto& runs : perFile) {
      // The null keeps the file's position, as in the score bars; the script filters it out but
      // keeps the original index for label and colour.
      if (runs.empty()) {
        lines.push_back(nullptr);
        continue;
      }
      // In the 10 to 40 ms example 16.7 falls in bin 6. The largest time, 40, would give 30, one
      // past the end, so the index is held at the last bin.
      std::vector<int> counts(kHistogramBins, 0);
      for (const auto& run : runs)
        for (double t : run) ++counts[std::min(kHistogramBins - 1, static_cast<int>((t - low) / width))];
      OrderedJson first = OrderedJson::array();
      // Times are rounded to three decimals, 16.66667 to 16.667, which keeps the embedded data
      // short. Only the first run is sent frame by frame; the counts cover all runs.
      for (double t : runs.front()) first.push_back(std::round(t * 1000) / 1000);
      lines.push_back({{"runs", runs.size()}, {"first", first}, {"counts", counts}});
    }
    timelines.push_back(std::move(entry));
  }
  return data;
}

// The class names here are repeated in the markup that MedianCell, VerdictClass and HtmlReport
// write, so a rename must be made in both places. A chart's box has a fixed height and relative
// position because its canvas is sized to the box, not by its own aspect ratio.
const char* kStyle =
    "body{font:14px/1.4 system-ui,sans-serif;margin:1.5em;color:#222;max-width:1200px}"
    "table{border-collapse:collapse;margin:.5em 0 1.5em}td,th{border:1px solid #ccc;padding:.25em .6em;"
    "text-align:left;vertical-align:top}th{background:#f2f2f2}.ci,.n{color:#666}.n{font-size:85%}"
    ".differs td{background:#fff3cd}.slower{color:#b00020;font-weight:600}.faster{color:#0a7a2f;font-weight:600}"
    ".charts{display:grid;grid-template-columns:repeat(auto-fill,minmax(340px,1fr));gap:1em}"
    ".chart{border:1px solid #ddd;padding:.5em;height:260px;position:relative}"
    ".frames{display:grid;grid-template-columns:2fr 1fr;gap:1em;margin-bottom:1em}"
    ".none{color:#666;font-style:italic}";

// The page's own code: the charts, from the data, each by Chart.js.
const char* kScript = R"JS(
'use strict';
const data = JSON.parse(document.getElementById('report-data').textContent);
Chart.register(ChartErrorBars.BarWithErrorBarsController, ChartErrorBars.BarWithErrorBar);
Chart.defaults.animation = false;
const colours = ['#3366cc', '#dc3912', '#ff9900', '#109618', '#990099', '#0099c6', '#dd4477', '#66aa00'];
const colour = (i) => colours[i % colours.length];
const fileNames = data.files.map((f) => f.label);
for (const score of data.scores) {
  const canvas = document.getElementById('score-' + score.key);
  if (!canvas) continue;
  new Chart(canvas, {
    type: 'barWithErrorBars',
    data: { labels: fileNames, datasets: [{ label: score.label + ' (' + score.unit + ')',
      data: score.bars.map((b) => b ?? { y: 0, yMin: 0, yMax: 0 }),
      backgroundColor: data.files.map((f, i) => colour(i)) }] },
    options: { maintainAspectRatio: false, plugins: { legend: { display: false },
      title: { display: true, text: score.label + ' (' + score.unit + '): median, 95 % interval' } },
      scales: { y: { beginAtZero: true } } },
  });
}
data.frames.forEach((timeline, t) => {
  const line = document.getElementById('line-' + t);
  const histogram = document.getElementById('histogram-' + t);
  const present = timeline.files.map((f, i) => [f, i]).filter(([f]) => f !== null);
  new Chart(line, {
    type: 'line',
    data: { datasets: present.map(([f, i]) => ({ label: fileNames[i], borderColor: colour(i), borderWidth: 1,
      pointRadius: 0, data: f.first.map((y, x) => ({ x: x + 1, y })) })) },
    options: { maintainAspectRatio: false, parsing: false, normalized: true,
      plugins: { title: { display: true, text: timeline.test + ': frame time of each frame, first run (ms)' },
        decimation: { enabled: true, algorithm: 'min-max' } },
      scales: { x: { type: 'linear', title: { display: true, text: 'frame' } },
        y: { beginAtZero: true, title: { display: true, text: 'ms' } } } },
  });
  const labels = timeline.files.find((f) => f !== null).counts.map((c, b) =>
    (timeline.binStart + b * timeline.binWidth).toPrecision(3));
  new Chart(histogram, {
    type: 'bar',
    data: { labels, datasets: present.map(([f, i]) => ({ label: fileNames[i], backgroundColor: colour(i), data: f.counts })) },
    options: { maintainAspectRatio: false, plugins: { title: { display: true,
      text: timeline.test + ': frames per frame time (ms), every run' } },
      scales: { x: { title: { display: true, text: 'ms (bin start)' } }, y: { beginAtZero: true } } },
  });
});
document.body.dataset.charts = String(Chart.instances ? Object.keys(Chart.instances).length : 0);
)JS";

// The text starts with a space because it is placed straight after the cell's tag name. Verdicts
// other than slower and faster, and scores missing on a side, get no class and keep the plain
// look.
std::string VerdictClass(const ScoreComparison& s) {
  if (s.runsA == 0 || s.runsB == 0) return "";
  if (s.comparison.verdict == results::Verdict::Slower) return " class=slower";
  if (s.comparison.verdict == results::Verdict::Faster) return " class=faster";
  return "";
}

}  // namespace

// The text is copied in one pass, so the ampersands it adds are not escaped a second time. Both
// kinds of quote are covered, so the result also fits inside an attribute value. Other bytes,
// UTF-8 sequences included, pass unchanged.
std::string HtmlEscape(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string ScriptSafeJson(const std::string& json) {
  std::string out;
  for (size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (c == '<') out += "\\u003c";
    else if (c == '>') out += "\\u003e";
    else if (c == '&') out += "\\u0026";
    else if (c == '\xe2' && i + 2 < json.size() && json[i + 1] == '\x80' && (json[i + 2] == '\xa8' || json[i + 2] == '\xa9')) {
      out += json[i + 2] == '\xa8' ? "\\u2028" : "\\u2029";
      // The separators U+2028 and U+2029 take three bytes in UTF-8; this skips two and the loop's
      // own step skips the third.
      i += 2;
    } else out += c;
  }
  return out;
}

// The list must hold at least one file, because the contexts table takes its rows from the first.
// The list of tests is made once and used for both the canvases and the chart data, since the
// script pairs them by index.
std::string HtmlReport(const std::vector<ResultsFile>& files, double noisePercent) {
  const std::vector<std::string> tests = TimelineTests(files);
  // The policy turns off loading by default and allows only inline scripts, inline styles and
  // data: images, so the page has to carry its libraries and data within itself.
  std::string h =
      "<!DOCTYPE html>\n<html lang=en><head><meta charset=utf-8>\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; script-src 'unsafe-inline'; "
      "style-src 'unsafe-inline'; img-src data:\">\n"
      "<meta name=viewport content=\"width=device-width, initial-scale=1\">\n<title>Quorvane results</title>\n<style>";
  h += kStyle;
  h += "</style></head><body>\n<h1>Quorvane results</h1>\n<table><tr><th>File</th><th>Name</th></tr>\n";
  for (size_t i = 0; i < files.size(); ++i)
    h += "<tr><td>" + Letter(i) + "</td><td>" + HtmlEscape(files[i].name) + "</td></tr>\n";
  h += "</table>\n<h2>Scores</h2>\n<p>The median of the runs' precise scores (tick-based in an older file), with its "
       "95 % interval in brackets (* where too few runs reach 95 %).</p>\n<table><tr><th>Score</th>";
  for (size_t i = 0; i < files.size(); ++i) h += "<th>" + Letter(i) + "</th>";
  h += "</tr>\n";
  for (int row = 0; row < kResultSlots; ++row) {
    const ScoreSlotInfo& score = ScoreOnRow(row);
    h += "<tr><td>" + HtmlEscape(std::string(ScoreLabel(score))) + "</td>";
    for (const ResultsFile& file : files) h += "<td>" + MedianCell(file.runs[score.slot], score) + "</td>";
    h += "</tr>\n";
  }
  h += "</table>\n";

  if (files.size() > 1) {
    h += "<h2>Verdicts</h2>\n<p>Each file against A: the ratio of medians with its 95 % interval; the verdict by the "
         "Mann-Whitney U test at 5 % and a noise threshold of " + Fixed(noisePercent, 0) + " %.</p>\n";
    // The first file is the reference for all the others: three files give the tables B / A and C
    // / A, but none for C / B.
    for (size_t i = 1; i < files.size(); ++i) {
      const FileComparison c = CompareFiles(files[0], files[i], noisePercent);
      h += "<h3>" + Letter(i) + " / A</h3>\n<table class=verdicts><tr><th>Score</th><th>" + Letter(i) +
           " / A [95 % interval]</th><th>Verdict</th></tr>\n";
      for (int row = 0; row < kResultSlots; ++row) {
        const ScoreSlotInfo& score = ScoreOnRow(row);
        const ScoreComparison& s = c.scores[score.slot];
        h += "<tr><td>" + HtmlEscape(std::string(ScoreLabel(score))) + "</td><td>" + HtmlEscape(RatioWords(s)) +
             "</td><td" + VerdictClass(s) + ">" + HtmlEscape(VerdictWords(s, "A", Letter(i))) + "</td></tr>\n";
      }
      h += "</table>\n";
      for (const FactDifference& d : c.differences)
        h += "<p>The contexts differ: " + HtmlEscape(d.label) + " (A: " + HtmlEscape(d.a) + "; " + Letter(i) + ": " +
             HtmlEscape(d.b) + ")</p>\n";
    }
  }

  h += "<h2>Charts</h2>\n<div class=charts>\n";
  // The script looks up each canvas by this id, built from the same score key that ChartData
  // stores.
  for (int row = 0; row < kResultSlots; ++row)
    h += "<div class=chart><canvas id=\"score-" + std::string(ScoreOnRow(row).key) + "\"></canvas></div>\n";
  h += "</div>\n<h2>Frame times</h2>\n";
  for (size_t i = 0; i < files.size(); ++i) {
    const auto frames = files[i].doc.find("frames");
    if (frames == files[i].doc.end() || !frames->is_object() || frames->empty())
      h += "<p class=none>" + Letter(i) + ": no frame timeline in this file</p>\n";
  }
  // The ids use the test's position and not its name, so a name with spaces or quotes cannot break
  // the lookup.
  for (size_t t = 0; t < tests.size(); ++t)
    h += "<h3>" + HtmlEscape(tests[t]) + "</h3>\n<div class=frames><div class=chart><canvas id=\"line-" +
         std::to_string(t) + "\"></canvas></div><div class=chart><canvas id=\"histogram-" + std::to_string(t) +
         "\"></canvas></div></div>\n";

  h += "<h2>Contexts</h2>\n<table><tr><th></th>";
  for (size_t i = 0; i < files.size(); ++i) h += "<th>" + Letter(i) + "</th>";
  h += "</tr>\n";
  std::vector<std::vector<ContextFact>> facts;
  for (const ResultsFile& file : files) facts.push_back(ContextFacts(file.doc));
  // facts is indexed by file and then by row, and the labels come from the first file alone. This
  // needs ContextFacts to give the same facts in the same order for each document.
  for (size_t row = 0; row < facts.front().size(); ++row) {
    bool differs = false;
    // Marked as ContextDifferences would name it: recorded on both sides and not the same.
    for (const auto& f : facts)
      differs = differs || (f[row].decides && f[row].value != facts.front()[row].value &&
                            f[row].value != "not recorded" && facts.front()[row].value != "not recorded");
    h += std::string(differs ? "<tr class=differs>" : "<tr>") + "<th>" + HtmlEscape(facts.front()[row].label) + "</th>";
    for (const auto& f : facts) h += "<td>" + HtmlEscape(f[row].value) + "</td>";
    h += "</tr>\n";
  }
  h += "</table>\n<script type=\"application/json\" id=\"report-data\">";
  h += ScriptSafeJson(ChartData(files, tests).dump(-1, ' ', true, OrderedJson::error_handler_t::replace));
  h += "</script>\n<script>";
  // The order of the script elements matters, as each runs when the parser reaches it: the data
  // element first, then Chart.js, then the error bar plugin that builds on it, and last the page's
  // own code, which uses all three.
  h += InlineScript(results::ChartJsScript());
  h += "</script>\n<script>";
  h += InlineScript(results::ChartErrorBarsScript());
  h += "</script>\n<script>";
  h += kScript;
  h += "</script>\n</body></html>\n";
  return h;
}

}  // namespace batch
