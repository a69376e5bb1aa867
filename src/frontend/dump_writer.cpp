// The frame-dump writer's queue and thread (see dump_writer.h).
#include "frontend/dump_writer.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "frontend/atomic_file.h"
#include "frontend/echo.h"
#include "frontend/frame_hash.h"
#include "frontend/png_writer.h"

namespace batch {
namespace {

// A name the writer gives a frame ("0001.rgb565", "0012.png"), or a temporary name of one's write.
bool IsFrameFileName(std::string_view name) {
  size_t digits = 0;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  // Run numbers files with %04d, which is a minimum width: frame 10000 has five digits and still
  // counts, while "12.png" is left alone.
  if (digits < 4) return false;
  const std::string_view rest = name.substr(digits);
  for (std::string_view extension : {std::string_view(".rgb565"), std::string_view(".png")}) {
    if (rest == extension) return true;
    if (rest.starts_with(extension) && rest.substr(extension.size()).starts_with(".tmp-")) return true;
  }
  return false;
}

std::string Shown(const std::string& path) { return frontend::EchoText(path, frontend::kEchoPathChars); }

}  // namespace

bool PrepareDumpFolders(const std::string& dir, const std::vector<std::string>& folders, bool replace,
                        std::string* error) {
  // Folders are handled one by one and the first failure ends the call, so with replace the
  // folders before it have already been emptied.
  for (const std::string& name : folders) {
    const std::string folder = dir + "/" + name;
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) {
      if (errno == ENOENT) continue;  // made by the first frame
      *error = "cannot dump frames into " + Shown(folder) + ": " + std::strerror(errno);
      return false;
    }
    // The names are gathered before anything is removed, so the folder does not change while it is
    // being listed and a refusal can give the full number.
    std::vector<std::string> frames;
    while (const dirent* entry = ::readdir(listing))
      if (IsFrameFileName(entry->d_name)) frames.push_back(entry->d_name);
    ::closedir(listing);
    if (frames.empty()) continue;
    if (!replace) {
      *error = "cannot dump frames into " + Shown(folder) + ": it holds " + std::to_string(frames.size()) +
               " frame files of an earlier run (remove them, or add --replace-frames)";
      return false;
    }
    for (const std::string& frame : frames) {
      const std::string path = folder + "/" + frame;
      // A file that is already gone is what was wanted, so ENOENT is no failure.
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        *error = "cannot remove " + Shown(path) + ": " + std::strerror(errno);
        return false;
      }
    }
  }
  return true;
}

bool WriteFrameFile(const std::string& path, const handheld::Screen& screen, DumpFormat format, std::string* error) {
  return format == DumpFormat::Png ? frontend::WritePng(path, screen, error, false)
                                   : frontend::WriteRawFrame(path, screen, error, false);
}

FrameDumpWriter::FrameDumpWriter(std::string dir, DumpFormat format, size_t slots, FrameFileWriter write, bool hash)
    : dir_(std::move(dir)), format_(format), hash_(hash), write_(write) {
  // At least one slot is made even for 0: with none, Add would wait for a free slot that could
  // never come.
  for (size_t i = 0; i < std::max<size_t>(1, slots); ++i) {
    slots_.push_back(std::make_unique<Slot>());
    // slots_ owns the slots; free_ and queue_ only pass plain pointers around. Each slot is
    // allocated by itself, so its address holds while slots_ grows.
    free_.push_back(slots_.back().get());
  }
  // The thread starts last because Run uses the mutex, the lists and the settings at once.
  thread_ = std::thread(&FrameDumpWriter::Run, this);
}

FrameDumpWriter::~FrameDumpWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so the writer cannot check its wait condition, miss the change and then
    // sleep through the notification.
    stopping_ = true;
  }
  queued_.notify_all();
  thread_.join();
}

void FrameDumpWriter::Add(const std::string& test, const handheld::FrameView& frame) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!error_.empty()) return;
  if (free_.empty()) {
    const auto start = std::chrono::steady_clock::now();
    ++figures_.waits;
    // A failure ends the wait as well as a free slot does; the check after it then drops the frame
    // instead of queueing it.
    freed_.wait(lock, [&] { return !free_.empty() || !error_.empty(); });
    figures_.waitMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!error_.empty()) return;
  }
  Slot* slot = free_.back();
  free_.pop_back();
  slot->test = test;
  // A new test's count starts at 0, so its first frame is number 1, the number on which Run
  // creates the test's folder.
  slot->number = ++counts_[test];
  // The copy is the only work the handheld's thread does per frame; the lock keeps the slot's owner
  // clear, and the writer never waits for it longer than this copy.
  slot->frame.CopyFrom(frame);
  queue_.push_back(slot);
  queued_.notify_one();
}

std::string FrameDumpWriter::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty queue is not enough: the last frame has left it while it is still being written, and
  // writing_ covers that time.
  freed_.wait(lock, [&] { return queue_.empty() && !writing_; });
  return error_;
}

DumpFigures FrameDumpWriter::Figures() {
  std::lock_guard<std::mutex> lock(mutex_);
  return figures_;
}

std::map<std::string, std::vector<uint64_t>> FrameDumpWriter::Hashes() {
  std::lock_guard<std::mutex> lock(mutex_);
  return hashes_;
}

// Takes one slot at a time from the front of the queue, works on it without the lock, then records
// the outcome and returns the slot under the lock. With a single writer thread, files and hashes
// follow the order of the Add calls.
void FrameDumpWriter::Run() {
  handheld::Screen screen;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    // The thread ends only once the queue is empty, so frames queued before the destructor ran are
    // still handled.
    if (queue_.empty()) return;
    Slot* slot = queue_.front();
    queue_.pop_front();
    writing_ = true;
    // Only this thread sets error_, so the value read here still holds after the unlock. Slots
    // queued after a failure pass through unwritten, which frees them and lets Finish return.
    const bool failed = !error_.empty();
    // The slot is now in neither list, so Add cannot reach it and it can be read without the lock.
    lock.unlock();

    std::string error;
    uint64_t hash = 0;
    if (!failed) {
      handheld::ConvertFrame(slot->frame, &screen);
      if (hash_) hash = frontend::FrameHash(screen);
      if (!dir_.empty()) {
        const std::string folder = dir_ + "/" + slot->test;
        char name[32];
        std::snprintf(name, sizeof name, "/%04d.%s", slot->number, format_ == DumpFormat::Png ? "png" : "rgb565");
        if (slot->number == 1 && !frontend::MakeDirectories(folder, &error)) {
          if (error.empty()) error = "cannot create folder " + Shown(folder);
        } else if (!write_(folder + name, screen, format_, &error) && error.empty()) {
          error = "cannot write " + Shown(folder + name);
        }
      }
    }

    lock.lock();
    writing_ = false;
    // The hash is kept even when writing this very frame failed; only the frames after it are left
    // out.
    if (!failed && hash_) hashes_[slot->test].push_back(hash);
    if (!failed && error.empty() && !dir_.empty()) ++figures_.frames;
    if (error_.empty() && !error.empty()) error_ = error;
    free_.push_back(slot);
    // Add and Finish wait on the same condition variable for different things, so all waiters are
    // woken and each checks its own condition.
    freed_.notify_all();
  }
}

}  // namespace batch
