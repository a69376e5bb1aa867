// The batch seam and the interruptible waits.
#include "frontend/core/bench_session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>


namespace batch {
namespace {

// Ties a Session to a device and gives its driver the waits for a run. Configure must come before
// SeamFor, which decides from the session's settings whether a dump writer exists and so whether
// frames are delivered at all. The callbacks then get the session as their context, while the
// driver names the current test through SetDumpTest. Waits on real time go in slices of at most
// kPollMs, so that a cancellation is noticed between them.
constexpr uint32_t kPollMs = 100;

// Yes/No style boxes (MB_YESNOCANCEL 3, MB_YESNO 4) get the chosen answer; every other kind OK.
handheld::BoxAnswer AnswerBox(void* context, const std::u16string&, const std::u16string&, uint32_t buttons) {
  auto* session = static_cast<Session*>(context);
  session->boxesAnswered.fetch_add(1);
  // The low four bits hold the box's kind and the icon flags sit above them: 0x24, a question icon
  // with Yes/No, gives 4.
  uint32_t kind = buttons & 0xF;
  if (kind == 3 || kind == 4) return session->answerYes.load() ? handheld::BoxAnswer::Yes : handheld::BoxAnswer::No;
  return handheld::BoxAnswer::Ok;
}

void FrameDrawn(void* context, const handheld::FrameView& frame) {
  auto* session = static_cast<Session*>(context);
  // Held through Add, so that the driver's thread cannot change the test name while this frame is
  // being filed under it.
  std::lock_guard<std::mutex> hold(session->dumpLock);
  if (session->dumpTest.empty() || !session->dumps) return;
  session->dumps->Add(session->dumpTest, frame);
}

void Exited(void* context, int exitCode) { static_cast<Session*>(context)->exitCode.store(exitCode); }

}  // namespace

handheld::FrontEndSeam SeamFor(Session* session) {
  handheld::FrontEndSeam seam;
  seam.context = session;
  seam.answerBox = AnswerBox;
  // Hashing alone needs the writer too, then with an empty directory. A writer that exists is
  // kept, so a second call does not drop what it has collected.
  if ((!session->dumpDir.empty() || session->hashFrames) && !session->dumps)
    session->dumps = std::make_unique<FrameDumpWriter>(session->dumpDir, session->dumpFormat,
                                                       FrameDumpWriter::kDefaultSlots, WriteFrameFile, session->hashFrames);
  seam.frameDrawn = session->dumps ? FrameDrawn : nullptr;
  seam.exited = Exited;
  return seam;
}

void SetDumpTest(Session* session, const std::string& test) {
  std::lock_guard<std::mutex> hold(session->dumpLock);
  session->dumpTest = test;
}

std::string DumpError(Session* session) { return session->dumps ? session->dumps->Finish() : std::string(); }

DumpFigures DumpFiguresOf(Session* session) { return session->dumps ? session->dumps->Figures() : DumpFigures{}; }

std::map<std::string, std::vector<uint64_t>> FrameHashesOf(Session* session) {
  return session->dumps ? session->dumps->Hashes() : std::map<std::string, std::vector<uint64_t>>{};
}

handheld::DeviceOptions DrivenDeviceOptions(const frontend::BenchRequest& request, const std::string& deviceRoot) {
  handheld::DeviceOptions device;
  device.deviceRoot = deviceRoot;
  device.profile = request.device;
  device.clock = request.clock;
  device.singleInstance = false;
  return device;
}

void Configure(Session* session, const frontend::BenchRequest& request) {
  session->answerYes = request.flickerYes;
  session->dumpDir = request.dumpFrames;
  session->dumpFormat = request.dumpFormat;
  session->hashFrames = request.frameHashes;
}

Wait WaitUntilIdle(handheld::DeviceHandle& device, const frontend::CancelToken& cancel) {
  for (;;) {
    if (cancel.Cancelled()) return Wait::Cancelled;
    if (device.WaitIdle(kPollMs)) return Wait::Done;
    // A false WaitIdle does not say why; without this check the loop could go on polling a program
    // that has ended.
    if (!device.Running()) return Wait::Ended;
  }
}

Wait LetRun(handheld::DeviceHandle& device, uint32_t ms, handheld::ClockKind clock, const frontend::CancelToken& cancel) {
  if (clock == handheld::ClockKind::Virtual) {
    if (cancel.Cancelled()) return Wait::Cancelled;
    device.RunFor(ms);
    // RunFor knows nothing of the token, so a cancellation during it is seen only here, and is
    // reported instead of Done.
    return cancel.Cancelled() ? Wait::Cancelled : Wait::Done;
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (cancel.Cancelled()) return Wait::Cancelled;
    auto now = std::chrono::steady_clock::now();
    if (now >= end) return Wait::Done;
    // The shorter of the time left and one slice: 250 ms are slept as about 100, 100 and 50, so
    // the last slice does not overrun the end.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(kPollMs)));
  }
}

Wait CloseProgram(handheld::DeviceHandle& device, uint32_t limitMs, const frontend::CancelToken& cancel) {
  size_t backlog = device.InputBacklog();
  auto stalled = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!device.WaitInputTaken(kPollMs)) {
    if (cancel.Cancelled()) return Wait::Cancelled;
    if (!device.Running()) return Wait::Ended;
    const size_t now = device.InputBacklog();
    // Only a shrinking backlog moves the deadline. With a limit of 10000 ms, a queue that loses an
    // entry every 8 seconds may take minutes, while one that stands still for 10 seconds is Stuck.
    if (now < backlog) {
      backlog = now;
      stalled = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    } else if (std::chrono::steady_clock::now() >= stalled) {
      return Wait::Stuck;
    }
  }
  // Posted after the queue is empty, so that the limit below, counted afresh, measures the
  // program's ending and not the input ahead of it.
  if (device.Running()) device.PostClosingCommand(frontend::kExitCommand);
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (device.Running()) {
    if (cancel.Cancelled()) return Wait::Cancelled;
    if (std::chrono::steady_clock::now() >= end) return Wait::Stuck;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Wait::Ended;
}

}  // namespace batch
