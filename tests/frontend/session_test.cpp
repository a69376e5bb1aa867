// The batch side of the seam, called as the handheld would call it: box answers and frame dumps,
// and the frame-dump writer under a slow and a failing disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "frontend/dump_writer.h"
#include "frontend/core/bench_run.h"
#include "frontend/core/bench_session.h"
#include "handheld/scratch.h"
#include "platform/wince.h"
#include "support/test_program.h"

namespace {

namespace fs = std::filesystem;

const handheld::DisplayProfile& Profile(const char* name) { return *handheld::FindDisplayProfile(name); }

TEST(Session, BoxesAreAnsweredOkOrAsToldForYesNo) {
  batch::Session session;
  handheld::FrontEndSeam seam = batch::SeamFor(&session);
  ASSERT_TRUE(seam.answerBox);
  auto answer = [&](uint32_t buttons) { return seam.answerBox(seam.context, u"text", u"Info", buttons); };
  EXPECT_EQ(answer(0), handheld::BoxAnswer::Ok);       // MB_OK
  EXPECT_EQ(answer(1), handheld::BoxAnswer::Ok);       // MB_OKCANCEL
  EXPECT_EQ(answer(4), handheld::BoxAnswer::No);       // MB_YESNO, default No
  EXPECT_EQ(answer(4 | 0x20), handheld::BoxAnswer::No);  // an icon flag does not change the kind
  session.answerYes = true;
  EXPECT_EQ(answer(4), handheld::BoxAnswer::Yes);
  EXPECT_EQ(answer(3), handheld::BoxAnswer::Yes);      // MB_YESNOCANCEL
  EXPECT_EQ(answer(0), handheld::BoxAnswer::Ok);
  EXPECT_EQ(session.boxesAnswered.load(), 7);
}

TEST(Session, FramesAreNumberedPerTestFromOne) {
  fs::path dir = fs::temp_directory_path() / ("quorvane-session-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  batch::Session session;
  session.dumpDir = dir.string();
  handheld::FrontEndSeam seam = batch::SeamFor(&session);
  ASSERT_TRUE(seam.frameDrawn);
  std::vector<uint16_t> words(handheld::kScreenPixels, 0x1234);
  const handheld::FrameView frame{words.data(), &Profile("portrait565")};

  seam.frameDrawn(seam.context, frame);  // no test chosen: not dumped
  batch::SetDumpTest(&session, "display");
  for (int i = 0; i < 3; ++i) seam.frameDrawn(seam.context, frame);
  batch::SetDumpTest(&session, "");
  seam.frameDrawn(seam.context, frame);
  batch::SetDumpTest(&session, "3d");
  seam.frameDrawn(seam.context, frame);
  batch::SetDumpTest(&session, "display");
  seam.frameDrawn(seam.context, frame);  // the count goes on where the test left it
  EXPECT_EQ(batch::DumpError(&session), "");  // waits for the writer

  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), dir).string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"3d/0001.rgb565", "display/0001.rgb565", "display/0002.rgb565",
                                             "display/0003.rgb565", "display/0004.rgb565"}));
  EXPECT_EQ(fs::file_size(dir / "display" / "0001.rgb565"), 153600u);
  EXPECT_EQ(batch::DumpFiguresOf(&session).frames, 5u);

  // A folder that cannot be made stops the dumps with one line.
  fs::remove_all(dir);
  fs::create_directories(dir.parent_path());
  std::FILE* blocker = std::fopen(dir.string().c_str(), "w");
  ASSERT_TRUE(blocker);
  std::fclose(blocker);
  batch::Session blocked;
  blocked.dumpDir = dir.string();
  blocked.dumpFormat = batch::DumpFormat::Png;
  handheld::FrontEndSeam seam2 = batch::SeamFor(&blocked);
  batch::SetDumpTest(&blocked, "summary");
  seam2.frameDrawn(seam2.context, frame);
  std::string error = batch::DumpError(&blocked);
  EXPECT_EQ(error.rfind("cannot create folder ", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  fs::remove_all(dir);
}

// A pretend disk: keeps what is written, optionally slowly, optionally failing from some file on.
struct Disk {
  std::mutex mutex;
  std::vector<std::pair<std::string, handheld::Screen>> files;
  int delayMs = 0;
  size_t failFrom = SIZE_MAX;
};
Disk* disk = nullptr;

bool WriteToDisk(const std::string& path, const handheld::Screen& screen, batch::DumpFormat, std::string* error) {
  std::this_thread::sleep_for(std::chrono::milliseconds(disk->delayMs));
  std::lock_guard<std::mutex> lock(disk->mutex);
  if (disk->files.size() >= disk->failFrom) {
    *error = "cannot write " + path + ": No space left on device";
    return false;
  }
  disk->files.emplace_back(path, screen);
  return true;
}

// Frame n of a rotated565 buffer: word k holds k + n. Screen pixel (x, y) of that profile is word
// 239 * 320 + y - 320 * x.
std::vector<uint16_t> RotatedWords(int n) {
  std::vector<uint16_t> words(handheld::kScreenPixels);
  for (size_t k = 0; k < words.size(); ++k) words[k] = static_cast<uint16_t>(k + n);
  return words;
}
uint16_t RotatedPixel(int n, int x, int y) { return static_cast<uint16_t>(239 * 320 + y - 320 * x + n); }

// The disk is slower than the device: with two slots the device waits, and every frame arrives, in
// order, in screen order.
TEST(FrameDumpWriter, ASlowDiskLosesNothing) {
  Disk slow;
  slow.delayMs = 3;
  disk = &slow;
  const fs::path scratch = fs::temp_directory_path() / ("quorvane-dump-slow-" + std::to_string(::getpid()));
  const std::string dir = scratch.string();  // the writer makes the folders; the files go to `slow`
  {
    batch::FrameDumpWriter writer(dir, batch::DumpFormat::Raw, 2, WriteToDisk);
    for (int n = 0; n < 20; ++n) {
      const std::vector<uint16_t> words = RotatedWords(n);
      writer.Add(n < 12 ? "display" : "3d", handheld::FrameView{words.data(), &Profile("rotated565")});
    }
    EXPECT_EQ(writer.Finish(), "");
    const batch::DumpFigures figures = writer.Figures();
    EXPECT_EQ(figures.frames, 20u);
    EXPECT_GT(figures.waits, 0u);
    EXPECT_GT(figures.waitMs, 0.0);
  }
  ASSERT_EQ(slow.files.size(), 20u);
  for (int n = 0; n < 20; ++n) {
    char name[64];
    std::snprintf(name, sizeof name, "%s/%s/%04d.rgb565", dir.c_str(), n < 12 ? "display" : "3d", n < 12 ? n + 1 : n - 11);
    EXPECT_EQ(slow.files[n].first, name);
    const handheld::Screen& screen = slow.files[n].second;
    for (auto [x, y] : {std::pair{0, 0}, {239, 0}, {0, 319}, {239, 319}, {120, 160}})
      EXPECT_EQ(screen[static_cast<size_t>(y) * 240 + x], RotatedPixel(n, x, y)) << n << ": " << x << "," << y;
  }
  fs::remove_all(scratch);
}

// The disk fills up: the first failure is reported once, in one line; the frames after it are dropped
// without holding the device (one slot, and still no wait for the failed ones).
TEST(FrameDumpWriter, AFullDiskStopsTheDumpsCleanly) {
  Disk full;
  full.failFrom = 3;
  disk = &full;
  const fs::path scratch = fs::temp_directory_path() / ("quorvane-dump-full-" + std::to_string(::getpid()));
  batch::FrameDumpWriter writer(scratch.string(), batch::DumpFormat::Raw, 1, WriteToDisk);
  std::vector<uint16_t> words(handheld::kScreenPixels, 0x0F0F);
  const handheld::FrameView frame{words.data(), &Profile("portrait555")};
  for (int n = 0; n < 3; ++n) writer.Add("integer", frame);
  writer.Finish();
  for (int n = 0; n < 50; ++n) writer.Add("integer", frame);
  const std::string error = writer.Finish();
  EXPECT_EQ(error, "cannot write " + scratch.string() + "/integer/0004.rgb565: No space left on device");
  EXPECT_EQ(writer.Figures().frames, 3u);
  ASSERT_EQ(full.files.size(), 3u);
  // 5-5-5 0x0F0F: red 3, green 24, blue 15, widened to RGB565.
  EXPECT_EQ(full.files[0].second[0], (3 << 11) | (((24 << 1) | (24 >> 4)) << 5) | 15);
  fs::remove_all(scratch);
}

// The dump folders of a run hold its own frames only: an earlier run's frames (and temporary files of
// their writes) in a folder this run dumps into are refused, or removed when asked to; no other file,
// and no folder this run does not write, is touched.
TEST(FrameDumpWriter, AnEarlierRunsFramesAreRefusedOrReplacedAndNothingElseIsTouched) {
  scratch::Folder folder{"dump-folders"};
  const fs::path& dir = folder.path();
  const std::vector<std::string> frames = {"0001.rgb565", "0340.png", "12345.rgb565",
                                           "0002.rgb565.tmp-0123456789abcdef"};
  const std::vector<std::string> others = {"notes.txt", "001.rgb565", "0001.rgb565.bak", "0001.bmp", "a0001.png",
                                           "0001.png.tmp"};
  fs::create_directories(dir / "display");
  fs::create_directories(dir / "summary");
  fs::create_directories(dir / "only-others");
  for (const std::string& name : frames) {
    std::ofstream(dir / "display" / name) << "old";
    std::ofstream(dir / "summary" / name) << "old";  // a test this run does not dump
  }
  for (const std::string& name : others) {
    std::ofstream(dir / "display" / name) << "mine";
    std::ofstream(dir / "only-others" / name) << "mine";
  }
  std::ofstream(dir / "float") << "a file where a folder should be";
  auto names = [](const fs::path& at) {
    std::vector<std::string> list;
    for (const auto& entry : fs::directory_iterator(at)) list.push_back(entry.path().filename().string());
    std::sort(list.begin(), list.end());
    return list;
  };
  const std::vector<std::string> displayBefore = names(dir / "display");

  std::string error;
  // Folders not made yet, and folders without frames, are fine as they are.
  EXPECT_TRUE(batch::PrepareDumpFolders(dir.string(), {"integer", "only-others"}, false, &error)) << error;
  EXPECT_FALSE(batch::PrepareDumpFolders(dir.string(), {"integer", "display"}, false, &error));
  EXPECT_EQ(error, "cannot dump frames into " + dir.string() +
                       "/display: it holds 4 frame files of an earlier run (remove them, or add --replace-frames)");
  EXPECT_EQ(names(dir / "display"), displayBefore);
  EXPECT_FALSE(batch::PrepareDumpFolders(dir.string(), {"float"}, true, &error));
  EXPECT_EQ(error, "cannot dump frames into " + dir.string() + "/float: Not a directory");

  EXPECT_TRUE(batch::PrepareDumpFolders(dir.string(), {"display", "only-others"}, true, &error)) << error;
  std::vector<std::string> kept = others;
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(names(dir / "display"), kept);
  EXPECT_EQ(names(dir / "only-others"), kept);
  EXPECT_EQ(names(dir / "summary").size(), frames.size());
}

// A program for CloseProgram: command 5 works for 20 ms, command 6 holds it until released, Exit
// ends it.
std::atomic<bool> released{false};

LRESULT CloseProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND && LOWORD(wParam) == 5) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  if (message == WM_COMMAND && LOWORD(wParam) == 6) {
    while (!released) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (message == WM_COMMAND && LOWORD(wParam) == frontend::kExitCommand) DestroyWindow(window);
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProc(window, message, wParam, lParam);
}

int CloseProgramUnderTest() { return RunTestProgram(CloseProc, u"CloseTest"); }

handheld::DeviceHandle StartCloseProgram() {
  handheld::DeviceOptions options;
  options.singleInstance = false;
  std::string error;
  handheld::DeviceHandle device = handheld::StartDevice(options, {}, CloseProgramUnderTest, &error);
  EXPECT_TRUE(device) << error;
  return device;
}

const frontend::CancelToken kNever;

// A long queue of valid work is no reason to give up: the close limit starts once the program has
// taken what was queued before "Exit" (here 150 commands of 20 ms against a limit of 1 s, which
// leaves a busy machine a second between two commands).
TEST(CloseProgram, TheLimitStartsOnceTheQueueIsTaken) {
  handheld::DeviceHandle device = StartCloseProgram();
  ASSERT_EQ(batch::WaitUntilIdle(device, kNever), batch::Wait::Done);
  for (int i = 0; i < 150; ++i) device.PostCommand(5);
  EXPECT_EQ(batch::CloseProgram(device, 1000, kNever), batch::Wait::Ended);
  EXPECT_FALSE(device.Running());
  EXPECT_EQ(device.Join(), 0);
}

// A program that takes nothing for the whole limit is stuck, however long the queue.
TEST(CloseProgram, AStuckProgramIsGivenUpOn) {
  released = false;
  handheld::DeviceHandle device = StartCloseProgram();
  ASSERT_EQ(batch::WaitUntilIdle(device, kNever), batch::Wait::Done);
  device.PostCommand(6);
  device.PostCommand(5);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(batch::CloseProgram(device, 200, kNever), batch::Wait::Stuck);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  released = true;
  device.RequestClose();
  device.Join();
}

// A bench whose cancellation is set while a test holds the handheld returns Cancelled at its next
// look (it never ends the process); the device is left to its owner, who closes it here.
TEST(BenchRun, ACancelledRunReturnsItsStatus) {
  released = false;
  frontend::BenchRequest request;
  request.tests = {"display"};
  batch::BenchRun run(request);
  handheld::DeviceOptions options;
  options.singleInstance = false;
  std::string error;
  handheld::DeviceHandle device = handheld::StartDevice(options, run.Seam(), CloseProgramUnderTest, &error);
  ASSERT_TRUE(device) << error;
  ASSERT_EQ(batch::WaitUntilIdle(device, kNever), batch::Wait::Done);
  device.PostCommand(6);  // busy until released: the bench's first wait cannot end by itself
  frontend::CancelToken cancel;
  std::thread canceller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cancel.Cancel(15);
  });
  const batch::BenchOutcome outcome = run.Drive(device, cancel, nullptr);
  canceller.join();
  EXPECT_EQ(outcome.status, batch::BenchStatus::Cancelled);
  EXPECT_EQ(cancel.Reason(), 15);
  EXPECT_TRUE(device.Running());
  released = true;
  device.RequestClose();
  device.Join();
}

}  // namespace
