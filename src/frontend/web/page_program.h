// The program as the web page runs it: the handheld for the person (started, closed, started again),
// and the bench run in the page, both on the one emulated handheld.
//
// Threads: the browser's main thread calls every member and never waits for the handheld. Starting,
// closing and joining the device and driving a bench happen on the page's control thread; input goes
// into the handheld's queue (dropped while the control thread replaces the device, or while a bench
// runs, which answers its own message boxes); frames come out as raw copies taken on the handheld's
// thread and put into screen order by PollFrame on the caller's.
//
// The control thread does one request at a time, in the order given: Start closes a running program as
// "Exit" does, then starts it again; Bench does the same, then runs the bench as `quorvane bench` does
// (batch/bench_run.h), showing its frames, and leaves the program closed.
#pragma once
#include <array>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "frontend/batch/options.h"
#include "frontend/batch/results_output.h"
#include "frontend/batch/session.h"
#include "frontend/window_keys.h"
#include "handheld/device.h"

namespace webpage {

enum class PageState {
  Starting,      // a request is being carried out
  Running,       // the person's program runs and takes input
  Benchmarking,  // a bench runs; Progress() says where
  Closed,        // the program ended (Exit, Start, a finished bench): it can be started again
  Failed,        // the program could not start or close; Error() says why
};

struct BenchResult {
  bool ok = false;
  std::string error;  // one line when !ok
  std::string json;   // the `--json` document (with frameHashes when asked)
  std::array<batch::TableRow, kResultSlots> rows;  // the seven results as the table shows them
};

class PageProgram {
 public:
  // `program` runs on the handheld's thread (RunApplication); `deviceRoot` holds the device's files.
  PageProgram(std::string deviceRoot, std::function<int()> program);
  // Closes the program as "Exit" does and ends the control thread.
  ~PageProgram();
  PageProgram(const PageProgram&) = delete;
  PageProgram& operator=(const PageProgram&) = delete;

  // Requests, carried out in order on the control thread.
  void Start(const std::string& profile);
  void Bench(const batch::Options& options);

  // What the person did. A key returns what it means (window_keys.h): Desktop and Ctrl keys are
  // passed on to the handheld here; full screen, key map and screenshot are the page's to do.
  frontend::KeyAction Key(const frontend::PressedKey& press);
  void Button(handheld::Key key);
  void Tap(int x, int y);

  // Called once per display refresh with the time in ms: true with the screen in *out when a frame
  // that differs from the last one arrived. Asks the handheld for frames at most once per call, and
  // only ten times a second once nothing has changed for half a second.
  bool PollFrame(double nowMs, handheld::Screen* out);

  PageState State();
  std::string Progress();  // "run 1/1: display (1/6)" while a bench runs, else ""
  std::string Error();     // why the state is Failed
  // The result of the bench that ended last, once: false when there is none new.
  bool TakeBenchResult(BenchResult* out);

 private:
  struct Request {
    bool bench = false;
    std::string profile;
    batch::Options options;
  };
  static void OnPresent(void* context, const handheld::FrameView& view);
  static void OnFrameDrawn(void* context, const handheld::FrameView& view);
  static handheld::BoxAnswer OnAnswerBox(void* context, const std::u16string& text, const std::u16string& caption,
                                         uint32_t buttons);
  static void OnExited(void* context, int exitCode);

  void Control();
  bool CloseRunning(std::string* error);
  bool StartDevice(const handheld::DeviceOptions& device, const handheld::FrontEndSeam& outer, std::string* error);
  void RunBench(const batch::Options& options);
  void SetState(PageState state, const std::string& error = "");
  void Forward(const std::function<void()>& input);

  const std::string deviceRoot_;
  const std::function<int()> program_;

  std::mutex mutex_;              // guards everything below but the device
  std::condition_variable wake_;
  std::deque<Request> requests_;
  bool stopping_ = false;
  PageState state_ = PageState::Starting;
  std::string error_, progress_;
  bool haveResult_ = false;
  BenchResult result_;
  handheld::FrontEndSeam outer_;  // the bench session's callbacks, beside the page's own
  // The last bench's session: it lives until its device has been joined (a device stuck in a test
  // keeps calling into it).
  std::unique_ptr<batch::Session> session_;

  // Held by the control thread while it replaces the device; input only tries it, never waits.
  std::mutex device_;

  std::mutex frameMutex_;
  handheld::RawFrame frame_;
  bool fresh_ = false;
  bool requested_ = false;
  double requestedAt_ = 0, nextRequest_ = 0;
  int unchanged_ = 0;
  handheld::RawFrame taken_;
  handheld::Screen shown_;

  std::thread control_;
};

}  // namespace webpage
