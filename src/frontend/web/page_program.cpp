// The page's program and its control thread (see page_program.h).
#include "frontend/web/page_program.h"

#include "frontend/batch/bench_run.h"
#include "frontend/batch/headless.h"

namespace webpage {
namespace {

// Frames the handheld is asked for once nothing has changed for this many in a row: ten a second.
constexpr int kQuietFrames = 30;
constexpr double kQuietIntervalMs = 100;
// A request the handheld never answered (its device was replaced meanwhile) is asked again.
constexpr double kRequestLostMs = 250;

}  // namespace

PageProgram::PageProgram(std::string deviceRoot, std::function<int()> program)
    : deviceRoot_(std::move(deviceRoot)), program_(std::move(program)), control_([this] { Control(); }) {}

PageProgram::~PageProgram() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  control_.join();
}

void PageProgram::Start(const std::string& profile) {
  Request request;
  request.profile = profile;
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(std::move(request));
  if (state_ != PageState::Benchmarking) state_ = PageState::Starting;
  wake_.notify_all();
}

void PageProgram::Bench(const batch::Options& options) {
  Request request;
  request.bench = true;
  request.options = options;
  std::lock_guard<std::mutex> lock(mutex_);
  requests_.push_back(std::move(request));
  if (state_ != PageState::Benchmarking) state_ = PageState::Starting;
  wake_.notify_all();
}

void PageProgram::Control() {
  for (;;) {
    Request request;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !requests_.empty(); });
      if (stopping_) break;
      request = std::move(requests_.front());
      requests_.pop_front();
    }
    std::string error;
    if (!CloseRunning(&error)) {
      std::lock_guard<std::mutex> lock(mutex_);
      state_ = PageState::Failed;
      error_ = error;
      if (request.bench) {
        result_ = BenchResult{};
        result_.error = error;
        haveResult_ = true;
      }
      continue;
    }
    if (request.bench) {
      RunBench(request.options);
      continue;
    }
    handheld::DeviceOptions device;
    device.deviceRoot = deviceRoot_;
    device.profile = request.profile;
    device.singleInstance = false;  // a page has no other copies to find
    if (!StartDevice(device, handheld::FrontEndSeam{}, &error)) SetState(PageState::Failed, error);
  }
  std::string error;
  if (!CloseRunning(&error)) session_.release();  // its device still calls into it
}

// The program before is closed as "Exit" does (given the time a test needs to finish) and joined.
bool PageProgram::CloseRunning(std::string* error) {
  if (handheld::DeviceRunning() && !batch::CloseProgram(batch::kCloseLimitMs)) {
    *error = "the program did not close after \"Exit\"";
    return false;
  }
  handheld::JoinDevice();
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
  {
    std::lock_guard<std::mutex> lock(mutex_);
    outer_ = outer;
    // A bench shows its progress from the start; the person's program takes input once it runs.
    if (state_ != PageState::Benchmarking) state_ = PageState::Running;
  }
  std::lock_guard<std::mutex> hold(device_);
  return handheld::StartDevice(device, seam, program_, error);
}

void PageProgram::RunBench(const batch::Options& options) {
  SetState(PageState::Benchmarking);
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
      if (!handheld::DeviceRunning()) handheld::JoinDevice();
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  progress_.clear();
  result_ = std::move(result);
  haveResult_ = true;
  state_ = result_.ok ? PageState::Closed : PageState::Failed;
  error_ = result_.error;
}

void PageProgram::SetState(PageState state, const std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  state_ = state;
  error_ = error;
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

// Input reaches only the person's running program, and never a device being replaced.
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
  if (action.kind == frontend::KeyAction::Kind::Desktop) Forward([&] { handheld::PressDesktopKey(action.key); });
  if (action.kind == frontend::KeyAction::Kind::Ctrl) Forward([&] { handheld::PressCtrl(action.letter); });
  return action;
}

void PageProgram::Button(handheld::Key key) { Forward([key] { handheld::PressButton(key); }); }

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
    handheld::Screen screen;
    handheld::ConvertFrame(taken_, &screen);
    if (screen != shown_) {
      shown_ = std::move(screen);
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
