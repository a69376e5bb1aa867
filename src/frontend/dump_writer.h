// Frame dumps (--dump-frames) and frame hashes (--frame-hashes, the page's hashes=1) made by a thread
// of their own, so that the handheld's thread only copies each finished frame raw into a free slot of
// a bounded queue. Converting to screen order, writing DIR/<test>/NNNN.<ext> (raw RGB565 or PNG,
// numbered per test from 0001) and hashing (frontend/frame_hash.h) happen on the writer's thread.
//
// No frame is ever lost: when every slot waits to be written (the disk is slower than the device),
// Add blocks the handheld until one is free, and counts how often and how long it did. After the
// first failure (a folder or file that cannot be written) the writer stops: later frames are dropped
// at once, and Finish reports the failure in one line.
//
// Threads: Add on the handheld's thread; everything else on the driver's.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "frontend/core/bench_request.h"
#include "handheld/device.h"

namespace batch {

using frontend::DumpFormat;

// Writes one converted frame to `path`; false with one line in *error. Tests pass a slow or failing
// one; the default writes whole-or-nothing files (frontend/png_writer.h).
using FrameFileWriter = bool (*)(const std::string& path, const handheld::Screen& screen, DumpFormat format,
                                 std::string* error);
bool WriteFrameFile(const std::string& path, const handheld::Screen& screen, DumpFormat format, std::string* error);

// Readies the subfolders DIR/<folder> a run is about to dump into, so that each holds this run's frames
// only: a folder that holds frame files of an earlier run (NNNN.rgb565, NNNN.png, and the temporary
// files of their writes) is refused, or, with `replace`, emptied of those files. No other file is
// touched, nor a folder this run does not dump into. False with one line in *error.
bool PrepareDumpFolders(const std::string& dir, const std::vector<std::string>& folders, bool replace,
                        std::string* error);

struct DumpFigures {
  uint64_t frames = 0;  // frames written
  uint64_t waits = 0;   // times the handheld found every slot taken
  double waitMs = 0;    // how long it waited for a free one, in total
};

class FrameDumpWriter {
 public:
  static constexpr size_t kDefaultSlots = 16;  // 16 x 150 KB of frames in flight
  // `dir` empty: no files are written. `hash`: every frame's hash is kept, per test, in drawing order.
  FrameDumpWriter(std::string dir, DumpFormat format, size_t slots = kDefaultSlots,
                  FrameFileWriter write = WriteFrameFile, bool hash = false);
  // Writes what is queued, then ends the thread.
  ~FrameDumpWriter();
  FrameDumpWriter(const FrameDumpWriter&) = delete;
  FrameDumpWriter& operator=(const FrameDumpWriter&) = delete;

  // The next frame of `test` (a folder name under the dump folder).
  void Add(const std::string& test, const handheld::FrameView& frame);
  // Waits until every frame added so far is written; the first failure in one line, or "".
  std::string Finish();
  DumpFigures Figures();
  // The hashes of the frames handled so far, per test (call Finish first for all of them).
  std::map<std::string, std::vector<uint64_t>> Hashes();

 private:
  struct Slot {
    handheld::RawFrame frame;
    std::string test;
    int number = 0;
  };
  void Run();

  const std::string dir_;
  const DumpFormat format_;
  const bool hash_;
  const FrameFileWriter write_;
  std::vector<std::unique_ptr<Slot>> slots_;
  std::mutex mutex_;
  std::condition_variable freed_;   // a slot came free, or everything queued is written
  std::condition_variable queued_;  // a frame waits, or the writer must stop
  std::vector<Slot*> free_;
  std::deque<Slot*> queue_;
  bool writing_ = false;            // the writer holds a slot it took from the queue
  bool stopping_ = false;
  std::map<std::string, int> counts_;
  std::string error_;
  DumpFigures figures_;
  std::map<std::string, std::vector<uint64_t>> hashes_;
  std::thread thread_;
};

}  // namespace batch
