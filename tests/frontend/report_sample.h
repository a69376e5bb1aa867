// A small bench report for the reporters' tests: two runs of display, float and summary on the real
// clock, with a 0-tick stretch and a device file problem.
#pragma once
#include "frontend/report/results_output.h"
#include "platform/gapi.h"

namespace batch {

inline BenchReport SampleReport() {
  BenchReport r;
  r.version = "2.0.0";
  r.device = "portrait565";
  r.xPitch = 2;
  r.yPitch = 480;
  r.formatFlags = kfDirect565;
  r.clock = "real";
  r.runs = 2;
  r.tests = {"display", "float", "summary"};
  r.texts = {"200.00 fps", "N/A yet", "N/A yet", "N/A yet", "N/A yet", "N/A yet", ">10000.0"};
  r.values[SlotDisplay] = {100.0, 200.0};
  r.precise[SlotDisplay] = {99.5, 199.5};
  // Real Float under one tick in both runs: the bound as the value, the monotonic time as the precise.
  r.values[SlotRealFloat] = {10000.0, 10000.0};
  r.precise[SlotRealFloat] = {41666.7, 40000.0};
  r.timings["display"] = {{{1835, 1835.25}}, {{1835, 1834.5}}};
  r.timings["float"] = {{{0, 0.24}}, {{0, 0.25}}};
  r.timings["summary"] = {{}, {}};
  r.missingFiles = {"\\Program Files\\Quorvane\\bull.3ds"};
  r.fileProblems = {{"\\Program Files\\Quorvane\\bull.3ds", "was missing (created empty)"}};
  r.context.frontEnd = "native";
  r.context.build.buildType = "Release";
  r.context.logicalCores = 2;
  return r;
}

}  // namespace batch
