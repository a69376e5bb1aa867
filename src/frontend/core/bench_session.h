// The driver's side of the front-end seam, shared by `bench`, `script` and the page's bench: it answers
// message boxes (OK; Yes/No as told), hands every frame drawn to the frame-dump writer (dump_writer.h),
// and notes the program's exit code. Also the waits of a driven run, each of which looks at its
// cancellation at least every tenth of a second.
//
// Threads: the seam's callbacks run on the handheld's thread; everything else on the driver's.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "frontend/dump_writer.h"
#include "frontend/core/bench_request.h"
#include "frontend/core/cancel.h"
#include "handheld/device.h"

namespace batch {

using frontend::DumpFormat;
using frontend::FindTest;
using frontend::TestId;
using frontend::TestIds;

struct Session {
  std::atomic<bool> answerYes{false};  // the answer to Yes/No boxes (OK boxes are always OK)
  std::atomic<int> boxesAnswered{0};
  std::atomic<int> exitCode{-1};       // -1 while the program runs
  // Frame dumps: DIR/<test>/NNNN.<ext>, counted per test from 0001; frame hashes beside or instead of
  // them. Both cover the frames drawn while a test is set (SetDumpTest).
  std::string dumpDir;                 // empty: no dumps
  DumpFormat dumpFormat = DumpFormat::Raw;
  std::mutex dumpLock;
  std::string dumpTest;                // where frames go now; empty: not dumping
  bool hashFrames = false;              // keep every dumped frame's hash (--frame-hashes)
  std::unique_ptr<FrameDumpWriter> dumps;  // made by SeamFor when dumpDir or hashFrames is set
};

handheld::FrontEndSeam SeamFor(Session* session);
// Sends the frames drawn from now on to DIR/<test>/ ("" stops dumping).
void SetDumpTest(Session* session, const std::string& test);
// Waits until the frames drawn so far are written; the first frame-dump failure (one line), or "".
std::string DumpError(Session* session);
// How many frames were dumped and how often and how long the handheld waited for the disk.
DumpFigures DumpFiguresOf(Session* session);
// The hashes of the frames drawn so far, per test (after DumpError, which waits for them).
std::map<std::string, std::vector<uint64_t>> FrameHashesOf(Session* session);

// How long the program gets to end after "Exit".
constexpr uint32_t kCloseLimitMs = 10000;

// The device options every driven run starts the handheld with: no single-instance lock, since such
// runs are independent of each other and of a window that may be open.
handheld::DeviceOptions DrivenDeviceOptions(const frontend::BenchRequest& request, const std::string& deviceRoot);

// The session told how to answer and what to do with frames, as the request says.
void Configure(Session* session, const frontend::BenchRequest& request);

enum class Wait { Done, Ended, Cancelled, Stuck };
// Waits until the program is idle: Ended when it ended instead.
Wait WaitUntilIdle(handheld::DeviceHandle& device, const frontend::CancelToken& cancel);
// Lets the device run `ms` milliseconds: a sleep on the real clock, RunFor on the virtual one.
Wait LetRun(handheld::DeviceHandle& device, uint32_t ms, handheld::ClockKind clock, const frontend::CancelToken& cancel);
// Closes the program as "Exit" does and waits up to `limitMs` for it to end: Ended once it has, Stuck
// when it did not (it cannot be joined). The limit starts once the program has taken all the input
// queued before (a long script's commands): while it still works through that queue, taking one at
// least every `limitMs`, it is not stuck.
Wait CloseProgram(handheld::DeviceHandle& device, uint32_t limitMs, const frontend::CancelToken& cancel);

}  // namespace batch
