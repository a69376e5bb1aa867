// The web page's program, built natively: the person's program takes taps, keys and buttons and closes
// as on the handheld; a bench run in the page gives the results and frame hashes of `quorvane bench`;
// a page runs its program once; and closing the page closes a program that still runs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "frontend/core/program.h"
#include "frontend/web/dom_keys.h"
#include "frontend/web/page_program.h"
#include "support/fresh_device.h"
#include "support/program_command.h"

namespace {

using webpage::PageProgram;
using webpage::PageState;
using Kind = frontend::KeyAction::Kind;


double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A page as the browser loads it: the program's records as a new page has them.
std::unique_ptr<PageProgram> NewPage() {
  ResetProgramRecords();
  return std::make_unique<PageProgram>(QUORVANE_SOURCE_DIR "/device", frontend::RunProgram);
}

bool WaitFor(PageProgram& page, PageState state, int limitMs = 30000) {
  const double end = NowMs() + limitMs;
  while (NowMs() < end) {
    if (page.State() == state) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Polls as a display would until a frame that differs from the one before arrives.
bool NextFrame(PageProgram& page, handheld::Screen* out, int limitMs = 10000) {
  const double end = NowMs() + limitMs;
  while (NowMs() < end) {
    if (page.PollFrame(NowMs(), out)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
  }
  return false;
}

frontend::KeyAction Press(PageProgram& page, const char* key, bool ctrl = false) {
  return page.Key(webpage::FromDom(key, ctrl, false, false));
}

TEST(PageProgram, TheProgramTakesTapsAndKeys) {
  auto page = NewPage();
  EXPECT_EQ(page->State(), PageState::Idle);
  ASSERT_TRUE(page->Start("portrait565"));
  ASSERT_EQ(page->State(), PageState::Running);
  handheld::Screen main;
  ASSERT_TRUE(NextFrame(*page, &main));
  ASSERT_EQ(main.size(), size_t(handheld::kScreenPixels));

  // The menu bar's button opens the menu; Escape closes it again (the key the window sends).
  page->Tap(20, 306);
  handheld::Screen menu;
  ASSERT_TRUE(NextFrame(*page, &menu));
  EXPECT_NE(menu, main);
  EXPECT_EQ(Press(*page, "Escape").kind, Kind::Key);
  handheld::Screen closedMenu;
  ASSERT_TRUE(NextFrame(*page, &closedMenu));
  EXPECT_EQ(closedMenu, main);

  // The on-screen C button is the hardware key: the explorer's first picture.
  page->Button(handheld::Key::C);
  handheld::Screen explorer;
  ASSERT_TRUE(NextFrame(*page, &explorer));
  EXPECT_NE(explorer, main);

  // The page's own keys come back to it; taps beside the screen are nobody's.
  EXPECT_EQ(Press(*page, "F12").kind, Kind::Screenshot);
  EXPECT_EQ(Press(*page, "F11").kind, Kind::FullScreen);
  page->Tap(-1, 5);
  page->Tap(240, 5);
  page->Tap(5, 320);
  handheld::Screen unchanged;
  EXPECT_FALSE(NextFrame(*page, &unchanged, 300));
}

// Each way of closing the program as on the handheld; the page's screen keeps its last picture, and
// input goes nowhere after it.
TEST(PageProgram, ExitStartAndCtrlQCloseTheProgram) {
  const std::vector<std::function<void(PageProgram&)>> closers = {
      [](PageProgram& page) { EXPECT_EQ(Press(page, "q", true).kind, Kind::Ctrl); },
      [](PageProgram& page) { Press(page, "Escape"); },
      [](PageProgram& page) { page.Button(handheld::Key::Start); },
      [](PageProgram& page) {  // Exit, the last item of the menu
        Press(page, "F10");
        Press(page, "ArrowUp");
        Press(page, "Enter");
      },
  };
  for (size_t i = 0; i < closers.size(); ++i) {
    SCOPED_TRACE(i);
    auto page = NewPage();
    ASSERT_TRUE(page->Start("portrait565"));
    handheld::Screen screen;
    ASSERT_TRUE(NextFrame(*page, &screen));
    closers[i](*page);
    ASSERT_TRUE(WaitFor(*page, PageState::Closed));
    page->Tap(20, 306);
    page->Button(handheld::Key::A);
    EXPECT_EQ(page->State(), PageState::Closed);
  }
}

TEST(PageProgram, APageRunsItsProgramOnce) {
  {
    auto page = NewPage();
    ASSERT_TRUE(page->Start("portrait565"));
    EXPECT_FALSE(page->Start("portrait565"));
    EXPECT_FALSE(page->Bench(frontend::BenchRequest{}));
    EXPECT_EQ(page->State(), PageState::Running);
  }
  auto failing = NewPage();
  ASSERT_TRUE(failing->Start("no-such-profile"));
  EXPECT_EQ(failing->State(), PageState::Failed);
  EXPECT_EQ(failing->Error(), "cannot start the device: unknown display profile 'no-such-profile'");
}

// The page closed with the About box open: the program is closed as Exit does, and waited for.
TEST(PageProgram, ClosingThePageClosesTheProgram) {
  auto page = NewPage();
  ASSERT_TRUE(page->Start("portrait565"));
  handheld::Screen screen;
  ASSERT_TRUE(NextFrame(*page, &screen));
  Press(*page, "a", true);
  ASSERT_TRUE(NextFrame(*page, &screen));
  page.reset();
  EXPECT_FALSE(handheld::DeviceRunning());
}

// The JSON of `quorvane bench OPTIONS --json -`.
nlohmann::json NativeBench(const std::string& options) {
  const std::string command = ProgramCommandLine() + " bench --device-root " QUORVANE_SOURCE_DIR "/device " +
                              options + " --json - 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[4096];
  for (size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
  if (pipe) pclose(pipe);
  return nlohmann::json::parse(text, nullptr, false);
}

TEST(PageProgram, ABenchGivesTheResultsAndHashesOfTheCommandLine) {
  auto page = NewPage();
  frontend::BenchRequest options;
  options.device = "rotated565";
  options.clock = handheld::ClockKind::Virtual;
  options.frameHashes = true;
  options.tests = {"float", "summary"};
  ASSERT_TRUE(page->Bench(options));
  EXPECT_EQ(page->State(), PageState::Benchmarking);
  // Input is the bench's own: nothing the person does reaches it.
  page->Tap(20, 306);
  EXPECT_EQ(Press(*page, "Escape").kind, Kind::Key);
  ASSERT_TRUE(WaitFor(*page, PageState::Closed, 120000)) << page->Error();
  webpage::BenchResult result;
  ASSERT_TRUE(page->TakeBenchResult(&result));
  EXPECT_FALSE(page->TakeBenchResult(&result)) << "a result is taken once";
  ASSERT_TRUE(result.ok) << result.error;

  const nlohmann::json ours = nlohmann::json::parse(result.json);
  const nlohmann::json native = NativeBench("--device rotated565 --clock virtual --frame-hashes float summary");
  ASSERT_TRUE(native.is_object());
  EXPECT_EQ(ours["device"], native["device"]);
  EXPECT_EQ(ours["tests"], native["tests"]);
  EXPECT_EQ(ours["results"], native["results"]);
  EXPECT_EQ(ours["frame_hashes"], native["frame_hashes"]);
  EXPECT_EQ(ours["frame_hashes"]["float"].size(), 13u);
  EXPECT_EQ(result.rows[1].text, "Float test: >10000.000 fps");
  EXPECT_EQ(result.rows[1].value + " " + result.rows[1].unit, "10000.0 fps");
  EXPECT_EQ(result.rows[0].text, "Integer test: N/A yet");
  // The screen keeps the summary's last picture.
  handheld::Screen last;
  ASSERT_TRUE(NextFrame(*page, &last));
}

// A link with many runs: the page counts the tests as they begin, and Stop ends the run after the
// test under way, with the program closed as after Exit (the page can then start again).
TEST(PageProgram, StopEndsALongBenchAndClosesTheProgram) {
  auto page = NewPage();
  EXPECT_EQ(page->BenchSteps().total, 0);
  page->Stop();  // nothing runs yet: nothing to stop
  EXPECT_EQ(page->State(), PageState::Idle);
  frontend::BenchRequest options;
  options.clock = handheld::ClockKind::Virtual;
  options.tests = {"float", "integer"};
  options.warmup = 1;
  options.runs = 100000;
  ASSERT_TRUE(page->Bench(options));
  EXPECT_EQ(page->BenchSteps().total, 2 * 100001);
  const double end = NowMs() + 120000;
  while (page->BenchSteps().begun < 3 && NowMs() < end) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_GE(page->BenchSteps().begun, 3) << "the first run's tests begin";
  page->Stop();
  ASSERT_TRUE(WaitFor(*page, PageState::Closed, 120000)) << page->Error();
  webpage::BenchResult result;
  ASSERT_TRUE(page->TakeBenchResult(&result));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.error, PageProgram::kStopped);
  EXPECT_TRUE(result.json.empty());
  EXPECT_EQ(page->BenchSteps().total, 0);
  EXPECT_EQ(page->Progress(), "");
  // The screen keeps the last picture.
  handheld::Screen last;
  EXPECT_TRUE(NextFrame(*page, &last));
}

}  // namespace
