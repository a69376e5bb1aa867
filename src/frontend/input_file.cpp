// The bounded whole-file reader; the contract is in input_file.h.
#include "frontend/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "frontend/echo.h"

namespace frontend {

InputStatus ReadInputFile(const std::string& path, size_t limit, Overflow overflow, std::string* bytes,
                          std::string* error) {
  // Cleared here and again on each failure, so a caller finds neither old contents nor half a file
  // after an error.
  bytes->clear();
  const bool standardInput = path == "-";
  const std::string name = standardInput ? "standard input" : EchoText(path, kEchoPathChars);
  auto fail = [&](InputStatus status, const std::string& why) {
    if (error != nullptr) *error = why;
    bytes->clear();
    return status;
  };

  // O_NOCTTY keeps a terminal named as the file from becoming the process's controlling terminal.
  int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return fail(InputStatus::Unreadable, "cannot read " + name + ": " + std::strerror(errno));
  // Closes only a descriptor opened here; standard input stays open. The reason is built before
  // the call, so close cannot change the errno it reports.
  auto finish = [&](InputStatus status, const std::string& why) {
    if (!standardInput) ::close(fd);
    return status == InputStatus::Ok ? status : fail(status, why);
  };
  struct stat info{};
  if (::fstat(fd, &info) != 0) {
    if (standardInput && errno == EBADF) return fail(InputStatus::NotAFile, "standard input is closed");
    return finish(InputStatus::Unreadable, "cannot read " + name + ": " + std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) return finish(InputStatus::NotAFile, name + " is a folder, not a file");

  // Refuse needs one byte past the limit to know the input goes on.
  const size_t wanted = overflow == Overflow::Refuse ? limit + 1 : limit;
  // Only a regular file's size is used, and only to reserve memory. The loop reads to the end or
  // the bound whatever the size said.
  if (S_ISREG(info.st_mode) && info.st_size > 0)
    bytes->reserve(std::min(wanted, static_cast<size_t>(info.st_size)));
  char chunk[64 * 1024];
  // One read may return less than was asked, so reading goes on until 0 bytes come back or the
  // bound is reached. For Refuse with 4 MiB the bound is 4194305 bytes.
  while (bytes->size() < wanted) {
    const ssize_t got = ::read(fd, chunk, std::min(sizeof chunk, wanted - bytes->size()));
    // A signal interrupted the read before it gave anything, so it is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    // Standard input that main() found closed holds /dev/null opened for writing (standard_streams.h).
    if (got < 0 && standardInput && errno == EBADF) return fail(InputStatus::NotAFile, "standard input is closed");
    if (got < 0) return finish(InputStatus::Unreadable, "cannot read " + name + ": " + std::strerror(errno));
    if (got == 0) break;
    bytes->append(chunk, static_cast<size_t>(got));
  }
  // This can only be true with Refuse: with Cut, wanted equals limit and the loop stops there.
  if (bytes->size() > limit) {
    // Whole mebibytes are shown as such: 4194304 gives "4 MiB", 1000 gives "1000 bytes".
    const std::string size = limit % (1u << 20) == 0 ? std::to_string(limit >> 20) + " MiB" : std::to_string(limit) + " bytes";
    return finish(InputStatus::TooLarge, name + " is larger than " + size);
  }
  return finish(InputStatus::Ok, "");
}

int ExitStatusFor(InputStatus status) {
  switch (status) {
    case InputStatus::Ok: return 0;
    case InputStatus::Unreadable: return 1;
    case InputStatus::NotAFile:
    case InputStatus::TooLarge: return 2;
  }
  return 1;
}

}  // namespace frontend
