// The bench's option table read by both front ends: every row the page's address takes reads the same
// values into the same request on the command line and in the address, and refuses the same bad
// values naming the same limit or list.
#include <gtest/gtest.h>

#include "frontend/batch/options.h"
#include "frontend/core/bench_options.h"
#include "frontend/web/page_query.h"

namespace {

using frontend::BenchOption;
using frontend::BenchRequest;
using Kind = frontend::OptionValue::Kind;

// Values the row takes, and values it refuses, as both front ends write them.
struct Samples {
  std::vector<std::string> good, bad;
};

Samples SamplesOf(const BenchOption& row) {
  const frontend::OptionValue& value = row.value;
  switch (value.kind) {
    case Kind::Count: {
      Samples samples{{std::to_string(value.low), std::to_string(value.high), std::to_string((value.low + value.high) / 2)},
                      {std::to_string(value.low - 1), std::to_string(value.high + 1), "x", "", "+1", "1.0", "99999999999"}};
      for (const frontend::OptionWord& word : value.words) {
        samples.good.push_back(word.word);
        samples.bad.push_back(std::string(word.word) + "1");
      }
      return samples;
    }
    case Kind::Decimal: break;  // the page takes none
    case Kind::Words: {
      Samples samples{{}, {"", "bogus"}};
      for (const frontend::OptionWord& word : value.words) {
        samples.good.push_back(word.word);
        samples.bad.push_back(std::string(word.word) + " ");
      }
      return samples;
    }
    case Kind::Profile: {
      Samples samples{{}, {"", "bogus"}};
      for (const handheld::DisplayProfile& profile : handheld::DisplayProfiles()) samples.good.push_back(profile.name);
      return samples;
    }
    case Kind::Test: {
      Samples samples{{}, {"bogus", "Display"}};
      for (const frontend::TestId& id : frontend::TestIds()) samples.good.push_back(id.name);
      return samples;
    }
    case Kind::Flag: return {{"1"}, {}};  // the command line's flag takes no value to refuse
    case Kind::Path: break;
  }
  ADD_FAILURE() << row.names << ": the page takes no paths or decimals";
  return {};
}

// `bench` with the row's value on the command line (a flag's "1" is the flag alone).
std::vector<std::string> CommandLine(const BenchOption& row, const std::string& value) {
  if (row.names[0] != '-') return {"bench", "--", value};  // "--": a value starting with '-' is a test
  const std::string name = std::string(row.names).substr(std::string(row.names).find("--"));
  if (row.value.kind == Kind::Flag) return {"bench", name, "--json", "-"};  // the hashes go into the JSON
  return {"bench", name + "=" + value};
}

std::string Address(const BenchOption& row, const std::string& value) {
  const std::string pair = std::string(row.parameter) + "=" + value;
  return row.value.kind == Kind::Test ? "?" + pair : "?bench=all&" + pair;
}

// The row's field in `request`, written as the value that set it.
std::string ValueIn(const BenchOption& row, const BenchRequest& request) {
  if (row.value.kind == Kind::Test) return request.tests.empty() ? "" : request.tests.front();
  const frontend::OptionInput in = row.field.read(request);
  switch (row.value.kind) {
    case Kind::Count: {
      const std::string word = frontend::WordOf(row.value, in.number);
      return word.empty() ? std::to_string(in.number) : word;
    }
    case Kind::Words: return frontend::WordOf(row.value, in.number);
    case Kind::Flag: return std::to_string(in.number);
    default: return in.text;
  }
}

TEST(BenchOptions, TheCommandLineAndTheAddressReadEveryValueAlike) {
  for (const BenchOption& row : frontend::BenchOptions()) {
    if (!row.parameter) continue;
    for (const std::string& value : SamplesOf(row).good) {
      SCOPED_TRACE(std::string(row.names) + " " + value);
      batch::Options line;
      webpage::PageRequest page;
      std::string error;
      ASSERT_TRUE(batch::ParseCommandLine(CommandLine(row, value), &line, &error)) << error;
      ASSERT_TRUE(webpage::ParsePageQuery(Address(row, value), &page, &error)) << error;
      EXPECT_TRUE(page.bench);
      EXPECT_EQ(static_cast<const BenchRequest&>(line), page.options);
      EXPECT_EQ(ValueIn(row, page.options), value) << "the value reached the request";
    }
  }
}

TEST(BenchOptions, TheCommandLineAndTheAddressRefuseTheSameValuesNamingTheSameLimits) {
  for (const BenchOption& row : frontend::BenchOptions()) {
    if (!row.parameter) continue;
    for (const std::string& value : SamplesOf(row).bad) {
      SCOPED_TRACE(std::string(row.names) + " '" + value + "'");
      frontend::Refusal why;
      ASSERT_FALSE(frontend::ReadOptionValue(row.value, value, nullptr, &why));
      // What the value should have been: the limits, the words, or the list of names.
      const std::string should = why.kind == frontend::Refusal::Kind::NotA ? why.expected : why.known.back();
      batch::Options line;
      webpage::PageRequest page;
      std::string lineError, pageError;
      EXPECT_FALSE(batch::ParseCommandLine(CommandLine(row, value), &line, &lineError));
      EXPECT_FALSE(webpage::ParsePageQuery(Address(row, value), &page, &pageError));
      EXPECT_NE(pageError.find(should), std::string::npos) << pageError;
      // The command line points to --list-devices instead of listing the profiles.
      if (row.value.kind != Kind::Profile) {
        EXPECT_NE(lineError.find(should), std::string::npos) << lineError;
      }
    }
  }
}

// Both start from the request's initial values: the defaults the help states.
TEST(BenchOptions, BothFrontEndsStartFromTheRequestsDefaults) {
  batch::Options line;
  webpage::PageRequest page;
  std::string error;
  ASSERT_TRUE(batch::ParseCommandLine({"bench"}, &line, &error)) << error;
  ASSERT_TRUE(webpage::ParsePageQuery("?bench=all", &page, &error)) << error;
  EXPECT_EQ(static_cast<const BenchRequest&>(line), BenchRequest{});
  EXPECT_EQ(page.options, BenchRequest{});
  const std::string help = batch::HelpText("");
  for (const std::string& shown : {"(default " + std::to_string(BenchRequest{}.runs) + ")",
                                   "(default " + BenchRequest{}.device + ";", "(default " + frontend::ClockWord(BenchRequest{}.clock) + ";"})
    EXPECT_NE(help.find(shown), std::string::npos) << shown;
}

}  // namespace
