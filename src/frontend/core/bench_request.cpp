// The bench's test ids, read from the score table's list of tests (bench/scores.h).
#include "frontend/core/bench_request.h"

#include <algorithm>

namespace frontend {

// Copied once and const afterwards, so pointers from FindTest() stay valid.
const std::vector<TestId>& TestIds() {
  static const std::vector<TestId> ids(std::begin(kBenchTests), std::end(kBenchTests));
  return ids;
}

// An explicit 0.5 is kept; 0 gives 1.0.
double TargetPercentOf(const BenchRequest& request) {
  return request.targetPercent > 0 ? request.targetPercent : kDefaultTargetPercent;
}

int MaxTimeOf(const BenchRequest& request) { return request.maxTimeS > 0 ? request.maxTimeS : kDefaultMaxTimeS; }

// The match is exact, case included; null makes ReadOptionValue() refuse the name.
const TestId* FindTest(std::string_view name) {
  for (const TestId& id : TestIds())
    if (name == id.name) return &id;
  return nullptr;
}

std::string TestIdList(std::string_view separator) {
  std::string list;
  for (const TestId& id : TestIds()) {
    if (!list.empty()) list += separator;
    list += id.name;
  }
  return list;
}

// "display float display" leaves display, float. The name itself is not checked here.
void AddTestOnce(std::vector<std::string>* tests, const std::string& name) {
  if (std::find(tests->begin(), tests->end(), name) == tests->end()) tests->push_back(name);
}

}  // namespace frontend
