// The bench's test ids, read from the score table's list of tests (bench/scores.h).
#include "frontend/batch/options.h"

namespace batch {

const std::vector<TestId>& TestIds() {
  static const std::vector<TestId> ids(std::begin(kBenchTests), std::end(kBenchTests));
  return ids;
}

const TestId* FindTest(std::string_view name) {
  for (const TestId& id : TestIds())
    if (name == id.name) return &id;
  return nullptr;
}

}  // namespace batch
