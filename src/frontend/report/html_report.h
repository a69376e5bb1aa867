// `quorvane report`: one self-contained HTML page of one or more results files. It opens offline and
// makes no outside request (a Content-Security-Policy forbids any): the charting library is inlined
// (results/chart_library.h), and the files' data sits in the page as JSON in which no '<', '>' or '&'
// survives unescaped, so no text of a file (a device name) can end the script or start markup. Every
// other text of a file's is HTML-escaped.
//
// The page: the seven scores of each file with their 95 % intervals; a bar chart per score comparing
// the files, with the intervals as whiskers; per test, the frame times of the first run as a line and
// of every run as a histogram, for each file that has frame timelines ("no frame timeline in this
// file" otherwise); the contexts side by side, what differs marked; and `compare`'s verdicts of each
// file against the first.
#pragma once
#include <string>
#include <vector>

#include "frontend/report/results_file.h"

namespace batch {

std::string HtmlReport(const std::vector<ResultsFile>& files, double noisePercent);

// `text` with &, <, >, " and ' as character references.
std::string HtmlEscape(const std::string& text);
// A JSON text made safe inside <script>: '<', '>' and '&' (and U+2028, U+2029) as \u escapes.
std::string ScriptSafeJson(const std::string& json);

}  // namespace batch
