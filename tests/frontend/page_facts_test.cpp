// The page's facts: every display profile has words of its own for a visitor (a new profile that has
// none shows up here), and the facts carry them beside the profile's name.
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>

#include "frontend/web/page_facts.h"
#include "handheld/device.h"

namespace {

TEST(PageFacts, EveryProfileHasAVisitorsWords) {
  std::set<std::string> labels;
  for (const handheld::DisplayProfile& profile : handheld::DisplayProfiles()) {
    SCOPED_TRACE(profile.name);
    const webpage::ProfileWords words = webpage::PlainProfileWords(profile.name);
    EXPECT_NE(words.label, profile.name) << "the list shows a label, not the profile's name";
    EXPECT_NE(words.plain, profile.description);
    EXPECT_TRUE(labels.insert(words.label).second) << "two profiles read alike: " << words.label;
  }
  const webpage::ProfileWords unknown = webpage::PlainProfileWords("sideways999");
  EXPECT_EQ(unknown.label, "sideways999");
  EXPECT_EQ(unknown.plain, "");

  const nlohmann::json facts = nlohmann::json::parse(webpage::PageFacts());
  ASSERT_EQ(facts["profiles"].size(), handheld::DisplayProfiles().size());
  for (const nlohmann::json& profile : facts["profiles"]) {
    const webpage::ProfileWords words = webpage::PlainProfileWords(profile["name"].get<std::string>());
    EXPECT_EQ(profile["label"], words.label);
    EXPECT_EQ(profile["plain"], words.plain);
  }
}

}  // namespace
