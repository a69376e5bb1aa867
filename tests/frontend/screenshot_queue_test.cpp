// The window's screenshots: a bounded queue before one writer. Shots beyond the bound are refused at
// once, those taken are written in order under consecutive free names, and closing the queue writes
// what waits and leaves no thread behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "frontend/png_writer.h"
#include "frontend/screenshot_queue.h"
#include "handheld/scratch.h"

namespace {

namespace fs = std::filesystem;
using frontend::ScreenshotQueue;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

handheld::Screen Filled(int shade) { return handheld::Screen(handheld::kScreenPixels, static_cast<uint16_t>(shade)); }

TEST(ScreenshotQueue, RefusesBeyondItsBoundAndWritesTheRestInOrderUnderFreeNames) {
  scratch::Folder folder{"shots"};
  const fs::path& dir = folder.path();
  std::ofstream(dir / "quorvane-0002.png") << "keep";

  // The first shot's report waits until the test lets it go, so the queue is seen full for certain.
  std::promise<void> letGo;
  std::shared_future<void> released = letGo.get_future().share();
  std::mutex mutex;
  std::vector<std::string> written, errors;
  int taken = 0, refused = 0;
  {
    ScreenshotQueue queue(dir.string(), [&](const std::string& path, const std::string& error) {
      released.wait();
      std::lock_guard<std::mutex> lock(mutex);
      (path.empty() ? errors : written).push_back(path.empty() ? error : path);
    });
    std::string why;
    for (int shot = 0; shot < 3 * ScreenshotQueue::kMaxPending; ++shot) {
      if (queue.Add(Filled(shot + 1), &why)) {
        ++taken;
      } else {
        ++refused;
        EXPECT_EQ(why, "the 8 before it are still being written");
      }
    }
    EXPECT_EQ(taken, ScreenshotQueue::kMaxPending);
    letGo.set_value();
  }  // closing writes every shot taken, then joins the writer

  EXPECT_EQ(refused, 2 * ScreenshotQueue::kMaxPending);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(static_cast<int>(written.size()), taken);
  // 0002 was there before: the shots take 0001, 0003, 0004 ... in the order they were given.
  std::vector<int> numbers = {1};
  for (int n = 3; static_cast<int>(numbers.size()) < taken; ++n) numbers.push_back(n);
  for (int i = 0; i < taken; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "quorvane-%04d.png", numbers[i]);
    EXPECT_EQ(written[i], (dir / name).string());
    EXPECT_EQ(Slurp(dir / name), frontend::EncodePng(Filled(i + 1))) << name;
  }
  EXPECT_EQ(Slurp(dir / "quorvane-0002.png"), "keep");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), taken + 1);
}

// A shot that cannot be written is reported with its reason, as a failure.
TEST(ScreenshotQueue, AFailedShotIsReportedWithItsReason) {
  scratch::Folder folder{"shots"};
  const fs::path missing = folder.path() / "missing";
  std::vector<std::string> reports;
  {
    ScreenshotQueue queue(missing.string(), [&](const std::string& path, const std::string& error) {
      reports.push_back(path.empty() ? "error: " + error : path);
    });
    ASSERT_TRUE(queue.Add(Filled(1), nullptr));
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("error: cannot write"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("No such file or directory"), std::string::npos) << reports[0];
}

}  // namespace
