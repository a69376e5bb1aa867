// The program as the web page runs it: once per page, either for the person (until Exit or Start
// closes it) or as a bench (`quorvane bench`'s run, batch/bench_run.h), on the one emulated handheld.
// The benchmark's records live as long as the WebAssembly instance, as they live as long as a process
// natively, so a program started again is a page loaded again (page.js), never a second run here.
//
// Threads: the browser's main thread calls every member and never waits for the handheld. A bench is
// driven by a thread of its own; input goes into the handheld's queue (only while the person's program
// runs, never while a device is being made, and never into a bench, which answers its own message
// boxes); frames come out as raw copies taken on the handheld's thread and put into screen order by
// PollFrame on the caller's.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "frontend/core/bench_run.h"
#include "frontend/core/frame_mailbox.h"
#include "frontend/core/seam_chain.h"
#include "frontend/report/results_output.h"
#include "frontend/window_keys.h"
#include "handheld/device.h"

namespace webpage {

enum class PageState {
  Idle,          // nothing asked for yet
  Running,       // the person's program runs and takes input
  Benchmarking,  // a bench runs; Progress() says where
  Closed,        // the program ended (Exit, Start, a finished or stopped bench)
  Failed,        // the program could not start, or the bench stopped; Error() says why
};

struct BenchResult {
  bool ok = false;
  std::string error;  // one line when !ok
  std::string json;   // the `--json` document (with frame_hashes when asked)
  std::string caption;  // "portrait565 (virtual clock, 3 runs)"
  std::array<std::string, 2> headings;             // the table's, for this run's number of runs
  std::array<batch::TableRow, kResultSlots> rows;  // the seven results as the table shows them
};

class PageProgram {
 public:
  // `program` runs on the handheld's thread (RunApplication); `deviceRoot` holds the device's files.
  PageProgram(std::string deviceRoot, std::function<int()> program);
  // Closes a program still running as "Exit" does and waits for it (and for a bench's thread).
  ~PageProgram();
  PageProgram(const PageProgram&) = delete;
  PageProgram& operator=(const PageProgram&) = delete;

  // The one run of the page: false (and nothing done) when one was asked for already.
  bool Start(const std::string& profile);
  bool Bench(const frontend::BenchRequest& request);
  // Ends a running bench: the test under way finishes (a timed stretch is never cut short), the
  // program closes as "Exit" closes it, and the state becomes Closed with a result whose error is
  // kStopped. Nothing when no bench runs.
  void Stop();
  static constexpr const char* kStopped = "stopped";

  // What the person did. A key returns what it means (window_keys.h): Desktop and Ctrl keys are
  // passed on to the handheld here; full screen, key map and screenshot are the page's to do.
  frontend::KeyAction Key(const frontend::PressedKey& press);
  void Button(handheld::Key key);
  void Tap(int x, int y);

  // Called once per display refresh with the time in ms: true with the screen in *out when a frame
  // that differs from the last one arrived. Asks the handheld for frames at most once per call, and
  // only ten times a second once nothing has changed for half a second. When the program has ended,
  // its last screen is the last frame.
  bool PollFrame(double nowMs, handheld::Screen* out);

  PageState State();
  std::string Progress();  // "run 1/1: display (1/6)" while a bench runs, else ""
  // How far a bench is: the tests begun (the one under way included) of all it will run, warm-ups
  // and every run counted; {0, 0} when no bench runs.
  struct Steps {
    int begun = 0, total = 0;
  };
  Steps BenchSteps();
  std::string Error();     // why the state is Failed
  // The bench's result, once, when it has ended: false before that and after it was taken.
  bool TakeBenchResult(BenchResult* out);

 private:
  static void OnPresent(void* context, const handheld::FrameView& view);
  static void OnExited(void* context, int exitCode);

  bool Claim(PageState state);
  // Starts the device (on the browser's main thread, before any other thread may use it).
  bool StartDevice(const handheld::DeviceOptions& device, const handheld::FrontEndSeam& outer, std::string* error);
  void DriveBench();
  void Fail(const std::string& error);
  void Forward(const std::function<void(handheld::DeviceHandle&)>& input);

  const std::string deviceRoot_;
  const std::function<int()> program_;

  std::mutex mutex_;  // guards the state, its lines and the result
  PageState state_ = PageState::Idle;
  std::string error_, progress_;
  Steps steps_;
  bool haveResult_ = false;
  BenchResult result_;

  // Set on the browser's main thread before the device starts, and never again.
  frontend::SeamChain chain_;
  std::unique_ptr<batch::BenchRun> bench_;
  handheld::DeviceHandle device_;
  frontend::CancelToken cancel_;  // set by Stop
  std::thread driver_;

  frontend::FrameMailbox frames_;
};

}  // namespace webpage
