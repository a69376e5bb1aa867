// The page's program (see page_program.h).
#include "frontend/web/page_program.h"

#include "handheld/files.h"
#include "handheld/text.h"

namespace webpage {
namespace {

// The page looks once per display refresh (requestAnimationFrame): each look may ask for a frame,
// ten a second once 30 in a row showed nothing new; its main thread never waits for a lock.
frontend::FramePacing PagePacing() {
  frontend::FramePacing pacing;
  pacing.refreshMs = 0;
  pacing.quietFrames = 30;
  pacing.waitForLock = false;
  return pacing;
}

}  // namespace

PageProgram::PageProgram(std::string deviceRoot, std::function<int()> program)
    : deviceRoot_(std::move(deviceRoot)), program_(std::move(program)), frames_(PagePacing()) {}

PageProgram::~PageProgram() {
  if (driver_.joinable()) driver_.join();
  if (device_.Running() && batch::CloseProgram(device_, batch::kCloseLimitMs, cancel_) == batch::Wait::Stuck) {
    bench_.release();  // its device, stuck in a test, still calls into the session
    return;
  }
  device_.Join();
}

bool PageProgram::Claim(PageState state) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != PageState::Idle) return false;
  state_ = state;
  return true;
}

void PageProgram::Fail(const std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = PageState::Failed;
  error_ = error;
}

bool PageProgram::Start(const std::string& profile) {
  if (!Claim(PageState::Running)) return false;
  handheld::DeviceOptions device;
  device.deviceRoot = deviceRoot_;
  device.profile = profile;
  device.singleInstance = false;  // a page has no other copies to find
  std::string error;
  if (!StartDevice(device, handheld::FrontEndSeam{}, &error)) Fail("cannot start the device: " + error);
  return true;
}

// The device starts here, on the caller's thread; a thread of its own drives it as `quorvane bench`
// does, since that waits.
bool PageProgram::Bench(const frontend::BenchRequest& request) {
  if (!Claim(PageState::Benchmarking)) return false;
  bench_ = std::make_unique<batch::BenchRun>(request);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    steps_.total = static_cast<int>(batch::ChosenTests(request).size()) * (request.warmup + request.runs);
  }
  std::string error;
  if (!StartDevice(batch::DrivenDeviceOptions(request, deviceRoot_), bench_->Seam(), &error)) {
    BenchResult result;
    result.error = "cannot start the device: " + error;
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = PageState::Failed;
    error_ = result.error;
    result_ = std::move(result);
    haveResult_ = true;
    return true;
  }
  driver_ = std::thread([this] { DriveBench(); });
  return true;
}

bool PageProgram::StartDevice(const handheld::DeviceOptions& device, const handheld::FrontEndSeam& outer,
                              std::string* error) {
  // The handheld reads its two fonts when it first draws text, and keeps them per device root. Read
  // here, on the browser's main thread where emscripten's file system lives, they spare the handheld's
  // thread the 40 or so file calls it would otherwise wait for this thread to carry out, one by one,
  // before its first frame. (StartDevice reports a root that cannot be used.)
  if (handheld::SetDeviceRoot(device.deviceRoot, nullptr)) handheld::FontAvailable();
  chain_.outer = outer;
  chain_.ours.context = this;
  chain_.ours.present = OnPresent;
  chain_.ours.exited = OnExited;
  device_ = handheld::StartDevice(device, chain_.Seam(), program_, error);
  return static_cast<bool>(device_);
}

void PageProgram::DriveBench() {
  const batch::BenchOutcome outcome = bench_->Drive(device_, cancel_, [this](const std::string& where) {
    std::lock_guard<std::mutex> lock(mutex_);
    progress_ = where;
    if (!where.empty()) ++steps_.begun;
  });
  BenchResult result;
  if (outcome.status == batch::BenchStatus::Cancelled) {
    // Stopped: the program closes as after Exit, once the test under way has finished.
    const frontend::CancelToken never;
    if (batch::CloseProgram(device_, batch::kCloseLimitMs, never) == batch::Wait::Stuck) {
      result.error = "the program did not close after \"Exit\"";
    } else {
      device_.Join();
      result.error = kStopped;
    }
  } else if (outcome.status == batch::BenchStatus::Ok) {
    result.ok = true;
    result.json = batch::JsonText(outcome.report);
    const batch::BenchReport& report = outcome.report;
    result.caption = report.device + " (" + report.clock + " clock, " + batch::RunsPhrase(report.runs, report.warmup) + ")";
    if (report.autoRuns) result.caption += ". " + batch::AutoRunsText(report);
    // The page has no CPU-time column: a browser cannot read a thread's CPU time.
    const std::array<std::string, 3> headings = batch::TableHeadings(report.runs, report.clock);
    result.headings = {headings[0], headings[1]};
    result.rows = batch::TableRows(report);
  } else {
    result.error = outcome.error;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  progress_.clear();
  steps_ = {};
  state_ = result.ok || result.error == kStopped ? PageState::Closed : PageState::Failed;
  error_ = result.error;
  result_ = std::move(result);
  haveResult_ = true;
}

void PageProgram::OnPresent(void* context, const handheld::FrameView& view) {
  static_cast<PageProgram*>(context)->frames_.Put(view);
}

// The screen stays as the program left it, as a handheld's does: its last picture is the page's next
// frame, though nobody asked for one.
void PageProgram::OnExited(void* context, int) {
  auto* page = static_cast<PageProgram*>(context);
  page->frames_.PutRaw(handheld::GrabFrame());
  std::lock_guard<std::mutex> lock(page->mutex_);
  if (page->state_ == PageState::Running) page->state_ = PageState::Closed;
}

// Input reaches only the person's running program, never a bench (which answers its own boxes).
void PageProgram::Forward(const std::function<void(handheld::DeviceHandle&)>& input) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != PageState::Running) return;
  }
  input(device_);
  frames_.InputSent();  // show what the input did at the next refresh
}

frontend::KeyAction PageProgram::Key(const frontend::PressedKey& press) {
  const frontend::KeyAction action = frontend::MapWindowKey(press);
  if (action.kind == frontend::KeyAction::Kind::Key) Forward([&](handheld::DeviceHandle& d) { d.Press(action.key); });
  if (action.kind == frontend::KeyAction::Kind::Ctrl) Forward([&](handheld::DeviceHandle& d) { d.PressCtrl(action.letter); });
  return action;
}

void PageProgram::Button(handheld::Key key) { Forward([key](handheld::DeviceHandle& d) { d.Press(key); }); }

void PageProgram::Tap(int x, int y) {
  if (x < 0 || y < 0 || x >= handheld::kScreenWidth || y >= handheld::kScreenHeight) return;
  Forward([x, y](handheld::DeviceHandle& d) { d.Tap(x, y); });
}

bool PageProgram::PollFrame(double nowMs, handheld::Screen* out) {
  if (!frames_.Poll(nowMs, &device_)) return false;
  *out = frames_.Shown();
  return true;
}

PageState PageProgram::State() {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

std::string PageProgram::Progress() {
  std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
}

void PageProgram::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ == PageState::Benchmarking) cancel_.Cancel();
}

PageProgram::Steps PageProgram::BenchSteps() {
  std::lock_guard<std::mutex> lock(mutex_);
  return steps_;
}

std::string PageProgram::Error() {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

bool PageProgram::TakeBenchResult(BenchResult* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!haveResult_) return false;
  *out = std::move(result_);
  haveResult_ = false;
  return true;
}

}  // namespace webpage
