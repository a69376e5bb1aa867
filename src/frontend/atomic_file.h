// Output files the user names (--json, --csv, --screenshot, script shots, frame dumps, F12).
//
// What a target is decides how it is written:
// - a regular file, a name not yet taken, or a symlink to either: replaced whole or not at all. The
//   bytes go to a temporary file in the folder of the resolved target ("<name>.tmp-<16 hex digits>",
//   made with O_EXCL and a fresh random suffix, the name cut so that it stays within the folder's
//   NAME_MAX and the whole path within PATH_MAX) and are renamed over the resolved path only once they
//   are all written; a symlink stays a symlink. The file keeps the mode it had.
// - an existing file we may write but not replace (another user's file in a sticky folder such as
//   /tmp, where only its owner may rename over it): emptied and written in place, as the shell's '>'
//   would; it keeps its owner and mode. Whole unless the write itself fails (a full disk).
// - standard output ("-", or the same file as descriptor 1, e.g. /dev/stdout, /dev/fd/1, or the file
//   it is redirected to), a FIFO or a character device (/dev/null, a terminal): written straight
//   through, with no temporary file and no rename. The null device is never standard output.
// - anything else (a folder, a socket, a block device, a link into a missing folder, a link loop, a
//   folder whose path leaves no room for a temporary name) is refused with one line; nothing is
//   written.
// Every temporary file in flight is registered, so an interrupted run can remove them before it exits.
//
// Errors are one line, "cannot write NAME: why", NAME as the user gave it (escaped, see echo.h).
//
// Thread safety: writers may run on any thread (the frame-dump writer's, F12's screenshot threads).
// RemovePendingTempFiles waits for a write in progress to end, removes what is left and refuses
// every later write, so nothing new appears after an interrupt.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace frontend {

// Writes `bytes` to `path` as described above. On failure returns false and puts one line into
// *error ("cannot write out.json: No space left on device"); a replaced target is then untouched.
// `durable` adds an fsync before the rename (results files); frame dumps, hundreds per test, skip it:
// the rename alone already keeps an interrupted run from leaving a partial file.
bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error, bool durable = true);

// Writes `bytes` whole under the first name nameFor(first), nameFor(first + 1), ... nameFor(last) that
// is free in `folder`, never replacing a file (a name taken meanwhile by another writer is skipped). The
// name is claimed only once the bytes are all written, so a failed write leaves nothing behind.
// Returns the path written (and its number in *number), or "" with one line in *error.
std::string WriteFileUnderFreeName(const std::string& folder, const std::function<std::string(int)>& nameFor,
                                   int first, int last, std::string_view bytes, std::string* error,
                                   int* number = nullptr);

// Creates `dir` and its missing parents (like mkdir -p). False with one line in *error on failure.
bool MakeDirectories(const std::string& dir, std::string* error);

// True when `path` could be written as described above: a replaceable target whose folder exists and
// is writable, or a stream target; otherwise one line in *error. Creates nothing. Lets a long run fail
// before it starts rather than at its end.
bool CheckWritableTarget(const std::string& path, std::string* error);

// True when `path` is written to standard output: "-" or another name for descriptor 1 (above).
bool WritesStandardOutput(const std::string& path);

// True when `path` names `folder` itself or a file beneath it (folders resolved, the last names as
// they are), so that one writer would lose the other's file. False for standard output.
bool OutputWithin(const std::string& path, const std::string& folder);

// True when the two output names lead to the same file, so that one write would be lost to the
// other: both "-", the same existing object (device and inode, links followed), or the same resolved
// path for a file yet to be made. Character devices other than standard output (/dev/null) take any
// number of writers and never count as the same.
bool SameOutputFile(const std::string& a, const std::string& b);

// For the option parser: `outputs` are (option, file) pairs such as ("--json", "same.out"); empty
// files are skipped. False with one line in *error ("--json and --csv both write same.out") when two
// of them are the same file.
bool CheckDistinctOutputs(const std::vector<std::pair<std::string, std::string>>& outputs, std::string* error);

// Removes every temporary file of a write in progress and refuses later writes (signal exit path).
void RemovePendingTempFiles();

}  // namespace frontend
