// The batch seam and the interruptible waits.
#include "frontend/batch/session.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "frontend/atomic_file.h"
#include "frontend/batch/interrupt.h"
#include "frontend/png_writer.h"

namespace batch {
namespace {

// Connects the emulated handheld to one Session and provides waits that an interrupt can cut
// short. SeamFor gives the device callbacks with the Session as their context; they answer boxes,
// save frames and keep the exit code. The dump's test, counts and first error are used under
// dumpLock, because the callback and the command both touch them. The real-time waits work in
// short slices and call ExitIfInterrupted between them.
constexpr uint32_t kPollMs = 100;

// Yes/No style boxes (MB_YESNOCANCEL 3, MB_YESNO 4) get the chosen answer; every other kind OK.
handheld::BoxAnswer AnswerBox(void* context, const std::u16string&, const std::u16string&, uint32_t buttons) {
  auto* session = static_cast<Session*>(context);
  session->boxesAnswered.fetch_add(1);
  // The low four bits name the button set; icon and default-button flags sit above them. A
  // question box of 0x24 gives 4, Yes/No.
  uint32_t kind = buttons & 0xF;
  if (kind == 3 || kind == 4) return session->answerYes.load() ? handheld::BoxAnswer::Yes : handheld::BoxAnswer::No;
  return handheld::BoxAnswer::Ok;
}

void FrameDrawn(void* context, const handheld::Screen& screen) {
  auto* session = static_cast<Session*>(context);
  std::lock_guard<std::mutex> hold(session->dumpLock);
  // The first error sticks: once it is set, later frames are skipped and it stays for DumpError to
  // return.
  if (session->dumpDir.empty() || session->dumpTest.empty() || !session->dumpError.empty()) return;
  std::string folder = session->dumpDir + "/" + session->dumpTest;
  // Each test has its own count, starting at 0 and kept when the script moves away, so coming back
  // continues the numbering instead of overwriting frames.
  int& count = session->frameCounts[session->dumpTest];
  std::string error;
  if (count == 0 && !frontend::MakeDirectories(folder, &error)) {
    session->dumpError = error;
    return;
  }
  ++count;
  char name[32];
  // The count was raised first, so names start at 0001. Four digits is a minimum: frame 10000
  // simply gets five.
  std::snprintf(name, sizeof name, "/%04d.%s", count, session->dumpFormat == DumpFormat::Png ? "png" : "rgb565");
  std::string path = folder + name;
  bool ok = session->dumpFormat == DumpFormat::Png ? frontend::WritePng(path, screen, &error, false)
                                                   : frontend::WriteRawFrame(path, screen, &error, false);
  if (!ok) session->dumpError = error;
}

void Exited(void* context, int exitCode) { static_cast<Session*>(context)->exitCode.store(exitCode); }

}  // namespace

handheld::FrontEndSeam SeamFor(Session* session) {
  handheld::FrontEndSeam seam;
  seam.context = session;
  seam.answerBox = AnswerBox;
  // Decided once, here: dumpDir must be set before this call or no frames are saved.
  seam.frameDrawn = session->dumpDir.empty() ? nullptr : FrameDrawn;
  seam.exited = Exited;
  return seam;
}

void SetDumpTest(Session* session, const std::string& test) {
  std::lock_guard<std::mutex> hold(session->dumpLock);
  session->dumpTest = test;
}

std::string DumpError(Session* session) {
  std::lock_guard<std::mutex> hold(session->dumpLock);
  return session->dumpError;
}

// A time-out of WaitIdle only starts another round; false means the program has ended without
// becoming idle.
bool WaitUntilIdle() {
  for (;;) {
    ExitIfInterrupted();
    if (handheld::WaitIdle(kPollMs)) return true;
    if (!handheld::DeviceRunning()) return false;
  }
}

void LetRun(uint32_t ms, handheld::ClockKind clock) {
  // Virtual time is advanced in one RunFor call, so an interrupt is looked at only before and
  // after it.
  if (clock == handheld::ClockKind::Virtual) {
    ExitIfInterrupted();
    handheld::RunFor(ms);
    ExitIfInterrupted();
    return;
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    ExitIfInterrupted();
    auto now = std::chrono::steady_clock::now();
    if (now >= end) return;
    // Sleeps for the shorter of the time left and one slice: 250 ms goes as about 100, 100 and 50.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(kPollMs)));
  }
}

// Also true when the program had already ended. False means it was still running at the limit;
// nothing is forced.
bool CloseProgram(uint32_t limitMs) {
  if (handheld::DeviceRunning()) handheld::PostCommand(kExitCommand);
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (handheld::DeviceRunning()) {
    ExitIfInterrupted();
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace batch
