// Reading a whole input file named on the command line (a script, a baseline, a mesh), with a bound
// on how much is read, so that `script /dev/zero` ends at once instead of filling memory.
//
// FILE "-" is standard input. A regular file, a FIFO, a character device or standard input in any
// form is read; a folder is not. What went wrong maps onto the program's exit status:
//   Unreadable -> 1: the file is missing, not permitted, or reading it failed (an input that cannot
//                    be read is a failed file, like an output that cannot be written);
//   NotAFile   -> 2: the argument names something that is no file at all (a folder, a closed
//                    standard input), which is bad usage;
//   TooLarge   -> 2: more than the limit (only with Overflow::Refuse).
// Errors are one line without the "quorvane: " prefix, naming the file as EchoText shows it.
#pragma once
#include <cstddef>
#include <string>

namespace frontend {

// Scripts and baselines are a few kilobytes; anything beyond this is not one.
constexpr size_t kInputFileLimit = 4u << 20;  // 4 MiB

enum class InputStatus { Ok, Unreadable, NotAFile, TooLarge };
enum class Overflow { Refuse, Cut };  // Cut: keep the first `limit` bytes, as the mesh loader does

// Reads at most `limit` bytes of `path` into *bytes. With Refuse, a longer input is TooLarge (after
// reading limit + 1 bytes, never more).
InputStatus ReadInputFile(const std::string& path, size_t limit, Overflow overflow, std::string* bytes,
                          std::string* error);

// The exit status that belongs to a failed read: 1 or 2 (0 for Ok).
int ExitStatusFor(InputStatus status);

}  // namespace frontend
