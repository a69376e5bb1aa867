// The page's program (see page_program.h).
#include "frontend/web/page_program.h"

#include "frontend/core/bench_run.h"
#include "frontend/batch/headless.h"

namespace webpage {
namespace {

// Frames the handheld is asked for once nothing has changed for this many in a row: ten a second.
constexpr int kQuietFrames = 30;
constexpr double kQuietIntervalMs = 100;
// A request that was not answered (the program was busy starting, say) is asked again.
constexpr double kRequestLostMs = 250;

}  // namespace

PageProgram::PageProgram(std::string deviceRoot, std::function<int()> program)
    : deviceRoot_(std::move(deviceRoot)), program_(std::move(program)) {}

PageProgram::~PageProgram() {
  if (bench_.joinable()) bench_.join();
  if (handheld::DeviceRunning() && !batch::CloseProgram(batch::kCloseLimitMs)) {
    session_.release();  // its device, stuck in a test, still calls into it
    return;
  }
  handheld::JoinDevice();
}

bool PageProgram::Claim(PageState state) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (state_ != PageState::Idle) return false;
  state_ = state;
  return true;
}

bool PageProgram::Start(const std::string& profile) {
  if (!Claim(PageState::Running)) return false;
  handheld::DeviceOptions device;
  device.deviceRoot = deviceRoot_;
  device.profile = profile;
  device.singleInstance = false;  // a page has no other copies to find
  std::string error;
  if (!StartDevice(device, handheld::FrontEndSeam{}, &error)) {
    std::lock_guard<std::mutex> lock(mutex_);
    state_ = PageState::Failed;
    error_ = "cannot start the device: " + error;
  }
  return true;
}

bool PageProgram::Bench(const batch::Options& options) {
  if (!Claim(PageState::Benchmarking)) return false;
  bench_ = std::thread([this, options] { RunBench(options); });
  return true;
}

bool PageProgram::StartDevice(const handheld::DeviceOptions& device, const handheld::FrontEndSeam& outer,
                              std::string* error) {
  handheld::FrontEndSeam seam;
  seam.context = this;
  seam.present = OnPresent;
  seam.frameDrawn = outer.frameDrawn ? OnFrameDrawn : nullptr;
  seam.answerBox = outer.answerBox ? OnAnswerBox : nullptr;
  seam.exited = OnExited;
  outer_ = outer;
  std::lock_guard<std::mutex> hold(device_);
  return handheld::StartDevice(device, seam, program_, error);
}

// As `quorvane bench` runs it, on this thread, which may wait.
void PageProgram::RunBench(const batch::Options& options) {
  BenchResult result;
  session_ = std::make_unique<batch::Session>();
  session_->answerYes = options.flickerYes;
  session_->hashFrames = options.frameHashes;
  const std::vector<const batch::TestId*> tests = batch::ChosenTests(options);
  batch::BenchOutcome outcome;
  outcome.report = batch::NewReport(options, tests);
  std::string error;
  if (!StartDevice(batch::BatchDeviceOptions(options, deviceRoot_), batch::SeamFor(session_.get()), &error)) {
    result.error = "cannot start the device: " + error;
  } else {
    batch::DriveBench(options, tests, session_.get(), [this](const std::string& where) {
      std::lock_guard<std::mutex> lock(mutex_);
      progress_ = where;
    }, &outcome);
    if (outcome.ok) {
      handheld::JoinDevice();
      result.ok = true;
      result.json = batch::JsonText(outcome.report);
      result.rows = batch::TableRows(outcome.report);
    } else {
      result.error = outcome.error;
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  progress_.clear();
  state_ = result.ok ? PageState::Closed : PageState::Failed;
  error_ = result.error;
  result_ = std::move(result);
  haveResult_ = true;
}

void PageProgram::OnPresent(void* context, const handheld::FrameView& view) {
  auto* page = static_cast<PageProgram*>(context);
  std::lock_guard<std::mutex> lock(page->frameMutex_);
  page->frame_.CopyFrom(view);
  page->fresh_ = true;
}

void PageProgram::OnFrameDrawn(void* context, const handheld::FrameView& view) {
  auto* page = static_cast<PageProgram*>(context);
  page->outer_.frameDrawn(page->outer_.context, view);
}

handheld::BoxAnswer PageProgram::OnAnswerBox(void* context, const std::u16string& text, const std::u16string& caption,
                                             uint32_t buttons) {
  auto* page = static_cast<PageProgram*>(context);
  return page->outer_.answerBox(page->outer_.context, text, caption, buttons);
}

// The screen stays as the program left it, as a handheld's does: its last picture is the page's next
// frame, though nobody asked for one.
void PageProgram::OnExited(void* context, int exitCode) {
  auto* page = static_cast<PageProgram*>(context);
  if (page->outer_.exited) page->outer_.exited(page->outer_.context, exitCode);
  {
    handheld::RawFrame last = handheld::GrabFrame();
    std::lock_guard<std::mutex> lock(page->frameMutex_);
    std::swap(page->frame_, last);
    page->fresh_ = true;
  }
  std::lock_guard<std::mutex> lock(page->mutex_);
  if (page->state_ == PageState::Running) page->state_ = PageState::Closed;
}

// Input reaches only the person's running program, and never a device being made.
void PageProgram::Forward(const std::function<void()>& input) {
  std::unique_lock<std::mutex> hold(device_, std::try_to_lock);
  if (!hold.owns_lock()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != PageState::Running) return;
  }
  input();
  nextRequest_ = 0;  // show what the input did at the next refresh
  unchanged_ = 0;
}

frontend::KeyAction PageProgram::Key(const frontend::PressedKey& press) {
  const frontend::KeyAction action = frontend::MapWindowKey(press);
  if (action.kind == frontend::KeyAction::Kind::Desktop) Forward([&] { handheld::PressKey(action.key); });
  if (action.kind == frontend::KeyAction::Kind::Ctrl) Forward([&] { handheld::PressCtrl(action.letter); });
  return action;
}

void PageProgram::Button(handheld::Key key) { Forward([key] { handheld::PressKey(key); }); }

void PageProgram::Tap(int x, int y) {
  if (x < 0 || y < 0 || x >= handheld::kScreenWidth || y >= handheld::kScreenHeight) return;
  Forward([x, y] { handheld::Tap(x, y); });
}

bool PageProgram::PollFrame(double nowMs, handheld::Screen* out) {
  bool got = false;
  {
    std::unique_lock<std::mutex> lock(frameMutex_, std::try_to_lock);
    if (lock.owns_lock() && fresh_) {
      std::swap(taken_.words, frame_.words);
      taken_.profile = frame_.profile;
      fresh_ = false;
      got = true;
    }
  }
  bool changed = false;
  if (got) {
    requested_ = false;
    handheld::ConvertFrame(taken_, &converted_);
    if (converted_ != shown_) {
      std::swap(shown_, converted_);
      changed = true;
      unchanged_ = 0;
    } else {
      ++unchanged_;
    }
  }
  if ((!requested_ || nowMs - requestedAt_ >= kRequestLostMs) && nowMs >= nextRequest_) {
    std::unique_lock<std::mutex> hold(device_, std::try_to_lock);
    if (hold.owns_lock() && handheld::DeviceRunning()) {
      handheld::RequestFrame();
      requested_ = true;
      requestedAt_ = nowMs;
      nextRequest_ = unchanged_ >= kQuietFrames ? nowMs + kQuietIntervalMs : 0;
    }
  }
  if (changed) *out = shown_;
  return changed;
}

PageState PageProgram::State() {
  std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

std::string PageProgram::Progress() {
  std::lock_guard<std::mutex> lock(mutex_);
  return progress_;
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
