// The web page's address: tables of accepted addresses (with the request they make) and of refused
// ones (with the one line the page shows).
#include <gtest/gtest.h>

#include <functional>

#include "frontend/web/page_query.h"

namespace {

using handheld::ClockKind;
using webpage::PageRequest;
using webpage::ParsePageQuery;

const std::string kAllTests = "display, float, integer, flicker, 3d, summary";

// "portrait565, rotated565, ...": every display profile.
std::string ProfileList() {
  std::string list;
  for (const handheld::DisplayProfile& profile : handheld::DisplayProfiles())
    list += std::string(list.empty() ? "" : ", ") + profile.name;
  return list;
}

TEST(PageQuery, AcceptedAddresses) {
  struct Case {
    const char* query;
    std::function<void(const PageRequest&)> check;
  };
  const Case cases[] = {
      {"", [](const PageRequest& r) {
         EXPECT_FALSE(r.bench);
         EXPECT_EQ(r.options.device, "portrait565");
       }},
      {"?", [](const PageRequest& r) { EXPECT_FALSE(r.bench); }},
      {"?device=rotated565", [](const PageRequest& r) {
         EXPECT_FALSE(r.bench);
         EXPECT_EQ(r.options.device, "rotated565");
       }},
      {"?bench=all", [](const PageRequest& r) {
         EXPECT_TRUE(r.bench);
         EXPECT_TRUE(r.options.tests.empty());  // all six, in menu order
         EXPECT_EQ(r.options.clock, ClockKind::Real);
         EXPECT_FALSE(r.options.frameHashes);
         EXPECT_EQ(r.options.runs, 1);
       }},
      {"bench=all&clock=virtual&hashes=1&device=inverted565", [](const PageRequest& r) {
         EXPECT_TRUE(r.bench);
         EXPECT_EQ(r.options.clock, ClockKind::Virtual);
         EXPECT_TRUE(r.options.frameHashes);
         EXPECT_EQ(r.options.device, "inverted565");
       }},
      // A list keeps its order; a test named twice runs once, at its first place.
      {"?bench=3d,display,3d", [](const PageRequest& r) {
         EXPECT_EQ(r.options.tests, (std::vector<std::string>{"3d", "display"}));
       }},
      // Percent-encoded commas, and a repeated parameter's last value.
      {"?bench=float%2Csummary&clock=virtual&clock=real&hashes=1&hashes=0", [](const PageRequest& r) {
         EXPECT_EQ(r.options.tests, (std::vector<std::string>{"float", "summary"}));
         EXPECT_EQ(r.options.clock, ClockKind::Real);
         EXPECT_FALSE(r.options.frameHashes);
       }},
      {"?bench=all&runs=5&warmup=0&runs=100000", [](const PageRequest& r) {
         EXPECT_EQ(r.options.runs, 100000);
         EXPECT_EQ(r.options.warmup, 0);
       }},
      {"?bench=display&warmup=2", [](const PageRequest& r) {
         EXPECT_EQ(r.options.runs, 1);
         EXPECT_EQ(r.options.warmup, 2);
       }},
      // Empty pieces between '&' are nothing.
      {"?&bench=integer&&", [](const PageRequest& r) {
         EXPECT_EQ(r.options.tests, (std::vector<std::string>{"integer"}));
       }},
      {"?%62ench=flicker", [](const PageRequest& r) { EXPECT_EQ(r.options.tests, (std::vector<std::string>{"flicker"})); }},
      // Tags a shared link picks up, and other sites' parameters, are passed over whatever they hold.
      {"?fbclid=IwAR0abc&utm_source=x&utm_medium=social&gclid=1%2", [](const PageRequest& r) {
         EXPECT_FALSE(r.bench);
         EXPECT_EQ(r.options.device, "portrait565");
       }},
      {"?utm_campaign=spring&bench=display&x=1&run=3&device=rotated565", [](const PageRequest& r) {
         EXPECT_TRUE(r.bench);
         EXPECT_EQ(r.options.tests, (std::vector<std::string>{"display"}));
         EXPECT_EQ(r.options.runs, 1);
         EXPECT_EQ(r.options.device, "rotated565");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    PageRequest request;
    std::string error;
    ASSERT_TRUE(ParsePageQuery(c.query, &request, &error)) << error;
    c.check(request);
  }
}

TEST(PageQuery, RefusedAddressesGiveOneClearLine) {
  struct Case {
    const char* query;
    std::string message;
  };
  const Case cases[] = {
      {"?bench=sprites", "unknown test 'sprites' in bench= (tests: " + kAllTests + ", or all)"},
      {"?bench=display,,float", "bench= needs all, or tests between commas (" + kAllTests + ")"},
      {"?bench=", "bench= needs all, or tests between commas (" + kAllTests + ")"},
      {"?bench", "bench= needs all, or tests between commas (" + kAllTests + ")"},
      {"?bench=ALL", "unknown test 'ALL' in bench= (tests: " + kAllTests + ", or all)"},
      {"?bench=all&clock=fast", "clock= is real or virtual, not 'fast'"},
      {"?bench=all&hashes=yes", "hashes= is 1 or 0, not 'yes'"},
      {"?bench=all&device=landscape",
       "unknown device 'landscape' in device= (profiles: " + ProfileList() + ")"},
      {"?device=", "unknown device '' in device= (profiles: " + ProfileList() + ")"},
      {"?clock=virtual", "clock= goes with bench= (for example ?bench=all&clock=...)"},
      {"?hashes=1", "hashes= goes with bench= (for example ?bench=all&hashes=...)"},
      // The bench's own in another case was meant as it: refused, not passed over.
      {"?bench=all&RUNS=3", "unknown parameter 'RUNS' in the address (known: bench, clock, device, hashes, runs, warmup)"},
      {"?fbclid=x&Device=rotated565", "unknown parameter 'Device' in the address (known: bench, clock, device, hashes, runs, warmup)"},
      {"?bench=all&runs=0", "runs= is a whole number from 1 to 100000, or auto, not '0'"},
      {"?bench=all&runs=100001", "runs= is a whole number from 1 to 100000, or auto, not '100001'"},
      {"?bench=all&runs=99999999999", "runs= is a whole number from 1 to 100000, or auto, not '99999999999'"},
      {"?bench=all&runs=-1", "runs= is a whole number from 1 to 100000, or auto, not '-1'"},
      {"?bench=all&runs=+3", "runs= is a whole number from 1 to 100000, or auto, not ' 3'"},
      {"?bench=all&runs=", "runs= is a whole number from 1 to 100000, or auto, not ''"},
      {"?bench=all&warmup=x", "warmup= is a whole number from 0 to 100000, not 'x'"},
      {"?runs=3", "runs= goes with bench= (for example ?bench=all&runs=...)"},
      {"?Bench=all", "unknown parameter 'Bench' in the address (known: bench, clock, device, hashes, runs, warmup)"},
      {"?bench=all%", "the address holds a '%' that is not followed by two hex digits"},
      {"?bench=all%2", "the address holds a '%' that is not followed by two hex digits"},
      {"?bench=%zzall", "the address holds a '%' that is not followed by two hex digits"},
      // The user's words come back escaped and cut short.
      {"?bench=%1b%5b2J", "unknown test '\\x1b[2J' in bench= (tests: " + kAllTests + ", or all)"},
      {"?bench=a+b", "unknown test 'a b' in bench= (tests: " + kAllTests + ", or all)"},
      // A tag beside them does not make a bad bench value pass.
      {"?utm_source=x&bench=sprites", "unknown test 'sprites' in bench= (tests: " + kAllTests + ", or all)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.query);
    PageRequest request;
    std::string error;
    EXPECT_FALSE(ParsePageQuery(c.query, &request, &error));
    EXPECT_EQ(error, c.message);
  }
  PageRequest request;
  std::string error;
  EXPECT_FALSE(ParsePageQuery("?bench=" + std::string(100000, 'x'), &request, &error));
  EXPECT_LT(error.size(), 200u) << "a huge word is cut short";
}

// The addresses the page loads to start again: read back, they ask for what they were made for.
TEST(PageQuery, TheProgramsAddressesReadBackAsTheirRequest) {
  EXPECT_EQ(webpage::PageQuery(true, "portrait565"), "?bench=all&device=portrait565");
  EXPECT_EQ(webpage::PageQuery(false, "rotated565"), "?device=rotated565");
  for (const bool bench : {false, true}) {
    for (const handheld::DisplayProfile& profile : handheld::DisplayProfiles()) {
      PageRequest request;
      std::string error;
      ASSERT_TRUE(ParsePageQuery(webpage::PageQuery(bench, profile.name), &request, &error)) << error;
      EXPECT_EQ(request.bench, bench);
      EXPECT_EQ(request.options.device, profile.name);
      EXPECT_TRUE(request.options.tests.empty()) << "all six";
    }
  }
  // A name the address must escape comes back whole (and is then refused as no profile's).
  PageRequest request;
  std::string error;
  EXPECT_FALSE(ParsePageQuery(webpage::PageQuery(false, "a&b=c d%"), &request, &error));
  EXPECT_EQ(error, "unknown device 'a&b=c d%' in device= (profiles: " + ProfileList() + ")");
}

}  // namespace
