// The charting library compiled into the program is, byte for byte, the file vendored under
// third_party/ (a raw string literal could lose or change bytes if the embedding went wrong).
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include "frontend/results/chart_library.h"

namespace {

std::string ReadSource(const std::string& path) {
  std::ifstream in(std::string(QUORVANE_SOURCE_DIR) + "/" + path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ChartLibrary, TheEmbeddedScriptsAreTheVendoredFiles) {
  const std::string chart = ReadSource("third_party/chartjs/chart.umd.min.js");
  const std::string errorBars = ReadSource("third_party/chartjs-chart-error-bars/index.umd.min.js");
  ASSERT_FALSE(chart.empty());
  ASSERT_FALSE(errorBars.empty());
  EXPECT_TRUE(results::ChartJsScript() == chart);
  EXPECT_TRUE(results::ChartErrorBarsScript() == errorBars);
}

// A report puts each text inside <script>…</script> as it is: neither may end the element early.
TEST(ChartLibrary, EachScriptCanBeInlinedInAnHtmlPageAsItIs) {
  for (std::string_view script : {results::ChartJsScript(), results::ChartErrorBarsScript()}) {
    std::string lower(script);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(lower.find("</script"), std::string::npos);
    EXPECT_EQ(lower.find("<!--"), std::string::npos);
  }
}

}  // namespace
