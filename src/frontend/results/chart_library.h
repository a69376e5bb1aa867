// The charting library that an HTML report inlines, so that the file opens offline with no outside
// request: Chart.js (bars, lines, histograms on a canvas) and its error-bar plugin (bars with interval
// whiskers), each exactly the file vendored under third_party/ (where their licences and origin are
// written). Load Chart.js first: the plugin registers itself on the global `Chart`.
// The texts are compiled in from the files by cmake/embed_text.cmake (native build only).
#pragma once
#include <string_view>

namespace results {

std::string_view ChartJsScript();  // third_party/chartjs/chart.umd.min.js
std::string_view ChartErrorBarsScript();  // third_party/chartjs-chart-error-bars/index.umd.min.js

}  // namespace results
