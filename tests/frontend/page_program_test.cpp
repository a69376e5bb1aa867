// The web page's program, built natively: the person's program starts, takes keys and taps, closes
// as on the handheld and starts again; a bench run in the page closes it first and gives the same
// results and frame hashes as `quorvane bench`.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/app.h"
#include "frontend/web/dom_keys.h"
#include "frontend/web/page_program.h"

namespace {

using webpage::PageProgram;
using webpage::PageState;

int RunProgram() { return RunApplication(AppInstance(), SW_SHOW); }

double NowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class PageProgramTest : public ::testing::Test {
 protected:
  PageProgramTest() : page_(std::make_unique<PageProgram>(QUORVANE_SOURCE_DIR "/device", RunProgram)) {}

  bool WaitFor(PageState state, int limitMs = 30000) {
    const double end = NowMs() + limitMs;
    while (NowMs() < end) {
      if (page_->State() == state) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // Polls as a display would until a frame that differs from the one before arrives.
  bool NextFrame(handheld::Screen* out, int limitMs = 10000) {
    const double end = NowMs() + limitMs;
    while (NowMs() < end) {
      if (page_->PollFrame(NowMs(), out)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    return false;
  }

  std::unique_ptr<PageProgram> page_;
};

TEST_F(PageProgramTest, TheProgramTakesTapsAndKeysClosesAndStartsAgain) {
  page_->Start("portrait565");
  ASSERT_TRUE(WaitFor(PageState::Running));
  handheld::Screen main;
  ASSERT_TRUE(NextFrame(&main));
  ASSERT_EQ(main.size(), size_t(handheld::kScreenPixels));

  // The menu bar's button opens the menu; Escape closes it again (the same key the window sends).
  page_->Tap(20, 306);
  handheld::Screen menu;
  ASSERT_TRUE(NextFrame(&menu));
  EXPECT_NE(menu, main);
  EXPECT_EQ(page_->Key(webpage::FromDom("Escape", false, false, false)).kind, frontend::KeyAction::Kind::Desktop);
  handheld::Screen closedMenu;
  ASSERT_TRUE(NextFrame(&closedMenu));
  EXPECT_EQ(closedMenu, main);

  // The page's own keys come back to it and reach nothing else.
  EXPECT_EQ(page_->Key(webpage::FromDom("F12", false, false, false)).kind, frontend::KeyAction::Kind::Screenshot);
  // Taps beside the screen are nobody's.
  page_->Tap(-1, 5);
  page_->Tap(240, 5);

  // Ctrl+Q closes the program as on the handheld; it can be started again.
  EXPECT_EQ(page_->Key(webpage::FromDom("q", true, false, false)).kind, frontend::KeyAction::Kind::Ctrl);
  ASSERT_TRUE(WaitFor(PageState::Closed));
  page_->Start("portrait565");
  ASSERT_TRUE(WaitFor(PageState::Running));
  // The hardware Start button closes it too.
  page_->Button(handheld::Key::Start);
  ASSERT_TRUE(WaitFor(PageState::Closed));
  // Input to a closed program goes nowhere.
  page_->Tap(20, 306);
  page_->Button(handheld::Key::A);
}

TEST_F(PageProgramTest, AStartWhileRunningStartsTheProgramAfresh) {
  page_->Start("portrait565");
  ASSERT_TRUE(WaitFor(PageState::Running));
  handheld::Screen first;
  ASSERT_TRUE(NextFrame(&first));
  page_->Start("portrait555");  // another profile: the shell's colours round otherwise
  handheld::Screen second;
  ASSERT_TRUE(NextFrame(&second));
  ASSERT_TRUE(WaitFor(PageState::Running));
  EXPECT_NE(first, second);
}

// The JSON of `quorvane bench OPTIONS --json -`.
nlohmann::json NativeBench(const std::string& options) {
  const std::string command = std::string(QUORVANE_BINARY) + " bench --device-root " QUORVANE_SOURCE_DIR "/device " +
                              options + " --json - 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[4096];
  for (size_t got; pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, got);
  if (pipe) pclose(pipe);
  return nlohmann::json::parse(text, nullptr, false);
}

TEST_F(PageProgramTest, ABenchInThePageGivesTheResultsAndHashesOfTheCommandLine) {
  page_->Start("portrait565");
  ASSERT_TRUE(WaitFor(PageState::Running));

  batch::Options options;
  options.command = batch::Command::Bench;
  options.device = "rotated565";
  options.clock = handheld::ClockKind::Virtual;
  options.frameHashes = true;
  options.tests = {"float", "summary"};
  page_->Bench(options);
  ASSERT_TRUE(WaitFor(PageState::Closed, 120000)) << page_->Error();
  webpage::BenchResult result;
  ASSERT_TRUE(page_->TakeBenchResult(&result));
  EXPECT_FALSE(page_->TakeBenchResult(&result)) << "a result is taken once";
  ASSERT_TRUE(result.ok) << result.error;

  const nlohmann::json ours = nlohmann::json::parse(result.json);
  const nlohmann::json native = NativeBench("--device rotated565 --clock virtual --frame-hashes float summary");
  ASSERT_TRUE(native.is_object());
  EXPECT_EQ(ours["device"], native["device"]);
  EXPECT_EQ(ours["tests"], native["tests"]);
  EXPECT_EQ(ours["results"], native["results"]);
  EXPECT_EQ(ours["frameHashes"], native["frameHashes"]);
  EXPECT_EQ(ours["frameHashes"]["float"].size(), 13u);
  EXPECT_EQ(result.rows[1].text, "Float test: >10000.000 fps");
  EXPECT_EQ(result.rows[1].value + " " + result.rows[1].unit, "10000.0 fps");
  EXPECT_EQ(result.rows[0].text, "Integer test: N/A yet");

  // Afterwards the person's program starts again on its own profile.
  page_->Start("portrait565");
  ASSERT_TRUE(WaitFor(PageState::Running));
}

}  // namespace
