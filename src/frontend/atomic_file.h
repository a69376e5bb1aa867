// Output files that are either whole or absent: the bytes go to a temporary file beside the target
// ("<name>.tmp-<pid>-<n>") and are renamed over it only once they are all on disk. Every temporary
// file in flight is registered, so an interrupted run can remove them before it exits.
//
// Thread safety: writers may run on any thread (frame dumps come from the handheld's thread).
// RemovePendingTempFiles waits for a write in progress to end, removes what is left and refuses
// every later write, so nothing new appears after an interrupt.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace frontend {

// Writes `bytes` to `path` through a temporary name and a rename. On failure returns false and puts
// one line into *error ("cannot write out.json: No space left on device"); the target is untouched.
// `durable` adds an fsync before the rename (results files); frame dumps, hundreds per test, skip it:
// the rename alone already keeps an interrupted run from leaving a partial file.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error, bool durable = true);

// Creates `dir` and its missing parents (like mkdir -p). False with one line in *error on failure.
bool MakeDirectories(const std::string& dir, std::string* error);

// True when a file could be created in the folder of `path` (the folder exists and is writable);
// otherwise one line in *error. Lets a long run fail before it starts rather than at its end.
bool CheckWritableTarget(const std::string& path, std::string* error);

// Removes every temporary file of a write in progress and refuses later writes (signal exit path).
void RemovePendingTempFiles();

}  // namespace frontend
