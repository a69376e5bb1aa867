// The tests of the menu and the seven score slots they fill, as two tables. Whatever names a test or a
// score reads them: the menu's dispatch (app/resource_ids.h takes the commands from here), the summary
// screen (lines and rows), and the front ends (results table, JSON, CSV, baseline, test ids, dump
// folders). Nothing else spells a score's label, key, row, command or unit.
#pragma once
#include <cstdint>
#include <string_view>

#include "bench/results.h"

// The menu commands that start the tests.
enum : uint32_t {
  IDM_DISPLAY_TEST = 40006,
  IDM_FLOAT_TEST = 40008,
  IDM_INTEGER_TEST = 40009,
  IDM_FLICKER_TEST = 40012,
  IDM_3D_TEST = 40014,
  IDM_RESULTS_SUMMARY = 40016,
};

// A test as the menu offers it, in menu order: its name (the command line's TEST id, the frame-dump
// folder) and its command.
struct BenchTest {
  const char* name;
  uint32_t command;
};
inline constexpr BenchTest kBenchTests[] = {
    {"display", IDM_DISPLAY_TEST}, {"float", IDM_FLOAT_TEST}, {"integer", IDM_INTEGER_TEST},
    {"flicker", IDM_FLICKER_TEST}, {"3d", IDM_3D_TEST},       {"summary", IDM_RESULTS_SUMMARY},
};

struct ScoreSlotInfo {
  ResultSlot slot;
  const char* key;    // JSON and CSV name
  const char* line;   // the summary screen's line; %s stands for the slot's text
  int summaryRow;     // 0 = the summary screen's top line
  uint32_t command;   // the menu command whose test writes the slot
  const char* unit;   // of the score: frames per second, or points (a constant over milliseconds)
};

// In ResultTable's order.
inline constexpr ScoreSlotInfo kScoreSlots[kResultSlots] = {
    {SlotDisplay, "display", "Display test: %s", 2, IDM_DISPLAY_TEST, "fps"},
    {SlotFloat, "float", "Float test: %s", 1, IDM_FLOAT_TEST, "fps"},
    {SlotInteger, "integer", "Integer test: %s", 0, IDM_INTEGER_TEST, "fps"},
    {SlotFlicker, "flicker", "Flicker: %s", 3, IDM_FLICKER_TEST, "fps"},
    {Slot3D, "3d", "3D test: %s", 4, IDM_3D_TEST, "fps"},
    {SlotMemCpu, "mem_cpu", "Mem. and CPU score: %s", 5, IDM_3D_TEST, "pts"},
    {SlotRealFloat, "real_float", "Real Float test: %s", 6, IDM_FLOAT_TEST, "pts"},
};

// The score on summary row `row` (0 to kResultSlots - 1).
constexpr const ScoreSlotInfo& ScoreOnRow(int row) {
  for (const ScoreSlotInfo& score : kScoreSlots)
    if (score.summaryRow == row) return score;
  return kScoreSlots[0];
}

// The line's label, without the ": %s" that takes the text ("Display test").
constexpr std::string_view ScoreLabel(const ScoreSlotInfo& score) {
  const std::string_view line = score.line;
  return line.substr(0, line.find(": %s"));
}

namespace score_table_checks {
constexpr bool SlotsInOrderAndRowsDistinct() {
  for (int i = 0; i < kResultSlots; ++i) {
    if (kScoreSlots[i].slot != i || ScoreOnRow(i).summaryRow != i) return false;
  }
  return true;
}
static_assert(SlotsInOrderAndRowsDistinct(), "every slot once, in order, and every summary row once");
}  // namespace score_table_checks
