// Output files by what their target is: replaced whole through a temporary name, written straight
// through to a stream, or refused. The contract is in atomic_file.h.
#include "frontend/atomic_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include "frontend/echo.h"

namespace frontend {
namespace {

// One lock for every temporary file's life: an interrupt that takes it knows no rename is half done.
// Stream writes do not hold it, since a FIFO may wait for its reader for ever. Recursive, so that a
// thread that runs out of memory in the middle of a write can still remove the files on its way out.
std::recursive_mutex writeLock;
std::set<std::string> pendingTemps;
bool refused = false;

constexpr int kMaxLinkHops = 40;  // as the kernel allows
constexpr char kTempMark[] = ".tmp-";
constexpr size_t kTempSuffixBytes = sizeof kTempMark - 1 + 16;  // ".tmp-" and 16 hex digits

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Join(const std::string& folder, const std::string& name) {
  return folder == "/" ? "/" + name : folder + "/" + name;
}

std::string FailLine(const std::string& path, const std::string& why) {
  return "cannot write " + EchoText(path, kEchoPathChars) + ": " + why;
}
std::string FailLine(const std::string& path, int error) { return FailLine(path, std::strerror(error)); }

// What a target is and how it is written.
struct Target {
  enum Kind { Replace, InPlace, Stream, StandardOutput, Refused };
  Kind kind = Refused;
  std::string resolved;   // Replace, InPlace: the path the rename goes to (or the file written), links followed
  bool exists = false;
  struct stat info{};     // when it exists
  std::string why;        // Refused
};

Target Refuse(std::string why) {
  Target target;
  target.why = std::move(why);
  return target;
}

bool SameObject(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The null device takes any number of writers: standard output sent there is no reason to move the
// table, nor to refuse a second output sent there too.
bool IsNullDevice(const struct stat& info) {
  struct stat null{};
  return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && info.st_rdev == null.st_rdev;
}

bool IsStandardOutput(const struct stat& info) {
  struct stat out{};
  return ::fstat(STDOUT_FILENO, &out) == 0 && SameObject(out, info) && !IsNullDevice(info);
}

// False when the folder's sticky bit keeps us from renaming over `file` (a file of another user's in
// /tmp): only the file's owner, the folder's owner or root may replace it there.
bool MayReplace(const std::string& path, const struct stat& file) {
  struct stat folder{};
  if (::stat(FolderOf(path).c_str(), &folder) != 0 || (folder.st_mode & S_ISVTX) == 0) return true;
  const uid_t us = ::geteuid();
  return us == 0 || file.st_uid == us || folder.st_uid == us;
}

// The room a temporary name beside a file in `folder` has for the file's own name: the name with its
// suffix must fit the folder's limit on a name, and the whole path the limit on a path. 0 when not
// even one byte fits (a folder whose own path nearly fills the limit).
size_t TempNameRoom(const std::string& folder) {
  long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  if (nameMax <= 0) nameMax = NAME_MAX;
  const size_t folderPart = folder == "/" ? 1 : folder.size() + 1;  // with its slash
  const size_t pathRoom = PATH_MAX - 1;                              // the limit counts the final NUL
  if (static_cast<size_t>(nameMax) <= kTempSuffixBytes || folderPart + kTempSuffixBytes >= pathRoom) return 0;
  return std::min(static_cast<size_t>(nameMax) - kTempSuffixBytes, pathRoom - folderPart - kTempSuffixBytes);
}

// Follows a dangling symlink chain to the name it would make; "" with *why when it cannot be followed.
std::string FollowDanglingLink(const std::string& path, std::string* why) {
  std::string at = path;
  for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
    struct stat info{};
    if (::lstat(at.c_str(), &info) != 0) {
      if (errno == ENOENT) return at;
      *why = std::strerror(errno);
      return "";
    }
    if (!S_ISLNK(info.st_mode)) {
      *why = "it changed while it was being checked";
      return "";
    }
    char text[PATH_MAX];
    ssize_t length = ::readlink(at.c_str(), text, sizeof text - 1);
    if (length <= 0) {
      *why = std::strerror(length < 0 ? errno : ENOENT);
      return "";
    }
    std::string next(text, static_cast<size_t>(length));
    at = next[0] == '/' ? next : Join(FolderOf(at), next);
  }
  *why = std::strerror(ELOOP);
  return "";
}

Target Classify(const std::string& path) {
  if (path.empty() || path.back() == '/') return Refuse("not a file name");
  Target target;
  if (path == "-") {
    target.kind = Target::StandardOutput;
    return target;
  }
  if (::stat(path.c_str(), &target.info) == 0) {
    target.exists = true;
    const mode_t mode = target.info.st_mode;
    if (IsStandardOutput(target.info)) {
      target.kind = Target::StandardOutput;
    } else if (S_ISREG(mode)) {
      // A file that may not be written keeps its bytes, as the shell's '>' would leave it. One with no
      // write permission for anyone is left alone even by root, whom access() lets through.
      if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return Refuse("it is read-only");
      if (::access(path.c_str(), W_OK) != 0) return Refuse(std::strerror(errno));
      target.kind = Target::Replace;
      target.resolved = path;
      struct stat link{};
      if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char real[PATH_MAX];
        if (::realpath(path.c_str(), real) == nullptr) return Refuse(std::strerror(errno));
        target.resolved = real;
      }
      // A file we may write but not replace is written in place, as the shell's '>' would.
      if (!MayReplace(target.resolved, target.info)) target.kind = Target::InPlace;
    } else if (S_ISFIFO(mode) || S_ISCHR(mode)) {
      if (::access(path.c_str(), W_OK) != 0) return Refuse(std::strerror(errno));
      target.kind = Target::Stream;
    } else if (S_ISDIR(mode)) {
      return Refuse("it is a folder");
    } else if (S_ISSOCK(mode)) {
      return Refuse("it is a socket");
    } else if (S_ISBLK(mode)) {
      return Refuse("it is a block device");
    } else {
      return Refuse("it is not a file");
    }
    return target;
  }
  if (errno != ENOENT) return Refuse(std::strerror(errno));

  // Nothing there yet: a new name, or a dangling link whose target the write will make.
  std::string why;
  std::string made = FollowDanglingLink(path, &why);
  if (made.empty()) return Refuse(why);
  const std::string name = BaseNameOf(made);
  if (name.empty() || name == "." || name == "..") return Refuse("not a file name");
  struct stat folder{};
  if (::stat(FolderOf(made).c_str(), &folder) != 0) {
    if (made != path) return Refuse("it is a link into a missing folder (" + EchoText(made, kEchoPathChars) + ")");
    return Refuse(std::strerror(errno));
  }
  if (!S_ISDIR(folder.st_mode)) return Refuse(std::strerror(ENOTDIR));
  target.kind = Target::Replace;
  target.resolved = made;
  return target;
}

// A target as Classify sees it, refused also when no temporary name fits beside a file to replace.
Target ClassifyForWriting(const std::string& path) {
  Target target = Classify(path);
  if (target.kind == Target::Replace && TempNameRoom(FolderOf(target.resolved)) == 0)
    return Refuse(std::strerror(ENAMETOOLONG));
  return target;
}

// A path for comparing names of files yet to be made: the folder resolved, the name as it is.
std::string CanonicalNewPath(const std::string& resolved) {
  char real[PATH_MAX];
  if (::realpath(FolderOf(resolved).c_str(), real) == nullptr) return resolved;
  return Join(real, BaseNameOf(resolved));
}

uint64_t RandomSuffix() {
  uint64_t value = 0;
#ifndef __EMSCRIPTEN__  // the web build's C library declares getrandom but has none
  if (::getrandom(&value, sizeof value, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof value)) return value;
#endif
  // No entropy to be had yet: time, process and a counter still differ from any earlier run's name.
  static uint64_t counter = 0;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  value = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 30) ^
          (static_cast<uint64_t>(::getpid()) << 48) ^ ++counter;
  value ^= value >> 31;
  value *= 0x9E3779B97F4A7C15ull;
  return value ^ (value >> 29);
}

// A temporary name beside `finalName` in `folder`: the name cut (on a character boundary, see
// TempNameRoom) so that the name and the path with its suffix stay within their limits.
std::string TempNameFor(const std::string& folder, const std::string& finalName) {
  size_t keep = std::min(std::max<size_t>(1, TempNameRoom(folder)), finalName.size());
  while (keep > 0 && (static_cast<unsigned char>(finalName[keep]) & 0xC0u) == 0x80u) --keep;
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "%s%016llx", kTempMark, static_cast<unsigned long long>(RandomSuffix()));
  return Join(folder, finalName.substr(0, keep) + suffix);
}

// Writes everything, with SIGPIPE held back on this thread so that a FIFO or pipe whose reader has
// gone gives EPIPE instead of ending the program.
bool WriteAll(int fd, std::string_view bytes, int* failure) {
  sigset_t pipeOnly, previous;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeOnly, &previous);
  const char* data = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    ssize_t done = ::write(fd, data, left);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      *failure = done < 0 ? errno : EIO;
      ok = false;
      break;
    }
    data += done;
    left -= static_cast<size_t>(done);
  }
  if (!ok && *failure == EPIPE && !sigismember(&previous, SIGPIPE)) {
    // The signal this write raised is pending on this thread: take it before unblocking.
    const timespec none{0, 0};
    while (sigtimedwait(&pipeOnly, nullptr, &none) == SIGPIPE) {}
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return ok;
}

// Writes into `fd`, just opened on `path` (-1 when the open failed), once it is known to be the object
// that was checked, and closes it: emptied first with `truncate`, synced with `durable`. False with one
// line in *error.
bool WriteIntoOpened(int fd, const std::string& path, const Target& target, std::string_view bytes, bool truncate,
                     bool durable, std::string* error) {
  if (fd < 0) {
    if (error) *error = FailLine(path, errno);
    return false;
  }
  struct stat info{};
  int failure = 0;
  bool ok = ::fstat(fd, &info) == 0 && SameObject(info, target.info);
  if (!ok) failure = -1;
  ok = ok && (!truncate || ::ftruncate(fd, 0) == 0) && WriteAll(fd, bytes, &failure) && (!durable || ::fsync(fd) == 0);
  if (!ok && failure == 0) failure = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (!ok && error) *error = failure < 0 ? FailLine(path, "it changed while it was being opened") : FailLine(path, failure);
  return ok;
}

bool WriteStream(const std::string& path, const Target& target, std::string_view bytes, std::string* error) {
  {
    std::lock_guard<std::recursive_mutex> hold(writeLock);
    if (refused) {
      if (error) *error = FailLine(path, "the run was interrupted");
      return false;
    }
  }
  int failure = 0;
  if (target.kind == Target::StandardOutput) {
    std::fflush(stdout);  // what the program printed before comes first
    if (WriteAll(STDOUT_FILENO, bytes, &failure)) return true;
    if (error) *error = FailLine(path, failure);
    return false;
  }
  // No O_CREAT and no O_TRUNC: a stream is written as it is. A FIFO waits here for its reader.
  return WriteIntoOpened(::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC), path, target, bytes, false, false, error);
}

// Makes a registered temporary file beside finalPath holding `bytes`. Caller holds writeLock.
// Returns its name, or "" with *failure set.
std::string WriteTemp(const std::string& finalPath, std::string_view bytes, bool durable, const struct stat* keepMode,
                      int* failure) {
  const std::string folder = FolderOf(finalPath);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = TempNameFor(folder, BaseNameOf(finalPath));
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *failure = errno;
    return "";
  }
  pendingTemps.insert(temp);
  bool ok = (keepMode == nullptr || ::fchmod(fd, keepMode->st_mode & 07777) == 0) && WriteAll(fd, bytes, failure) &&
            (!durable || ::fsync(fd) == 0);
  if (!ok && *failure == 0) *failure = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    *failure = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    pendingTemps.erase(temp);
    return "";
  }
  return temp;
}

void DropTemp(const std::string& temp) {
  ::unlink(temp.c_str());
  pendingTemps.erase(temp);
}

// Writes a file we may not replace into the file itself, emptied first, as the shell's '>' does. It
// keeps its owner and mode. Under writeLock, so that an interrupt waits for the end of the write.
bool WriteInPlace(const std::string& path, const Target& target, std::string_view bytes, bool durable,
                  std::string* error) {
  std::lock_guard<std::recursive_mutex> hold(writeLock);
  if (refused) {
    if (error) *error = FailLine(path, "the run was interrupted");
    return false;
  }
  // No O_TRUNC: the file is emptied only once it is known to be the one that was checked.
  const int fd = ::open(target.resolved.c_str(), O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC);
  return WriteIntoOpened(fd, path, target, bytes, true, durable, error);
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error, bool durable) {
  const Target target = ClassifyForWriting(path);
  if (target.kind == Target::Refused) {
    if (error) *error = FailLine(path, target.why);
    return false;
  }
  if (target.kind == Target::InPlace) return WriteInPlace(path, target, bytes, durable, error);
  if (target.kind != Target::Replace) return WriteStream(path, target, bytes, error);

  std::lock_guard<std::recursive_mutex> hold(writeLock);
  if (refused) {
    if (error) *error = FailLine(path, "the run was interrupted");
    return false;
  }
  int failure = 0;
  const std::string temp = WriteTemp(target.resolved, bytes, durable, target.exists ? &target.info : nullptr, &failure);
  if (temp.empty()) {
    if (error) *error = FailLine(path, failure);
    return false;
  }
  if (::rename(temp.c_str(), target.resolved.c_str()) != 0) {
    failure = errno;
    DropTemp(temp);
    if (error) *error = FailLine(path, failure);
    return false;
  }
  pendingTemps.erase(temp);
  return true;
}

std::string WriteFileUnderFreeName(const std::string& folder, const std::function<std::string(int)>& nameFor,
                                   int first, int last, std::string_view bytes, std::string* error, int* number) {
  std::string where = folder.empty() ? std::string(".") : folder;
  while (where.size() > 1 && where.back() == '/') where.pop_back();
  std::lock_guard<std::recursive_mutex> hold(writeLock);
  if (refused || first < 1 || first > last) {
    if (error) *error = FailLine(where, refused ? "the run was interrupted" : "every name is taken");
    return "";
  }
  int failure = 0;
  const std::string temp = WriteTemp(Join(where, nameFor(first)), bytes, true, nullptr, &failure);
  if (temp.empty()) {
    if (error) *error = FailLine(Join(where, nameFor(first)), failure);
    return "";
  }
  for (int tried = first; tried <= last; ++tried) {
    const std::string path = Join(where, nameFor(tried));
    // link() never replaces; where links are not allowed, a rename that must not replace does the same
    // (the web build's C library has no such rename, and its in-memory files allow links).
    int done = ::link(temp.c_str(), path.c_str());
#ifdef RENAME_NOREPLACE
    if (done != 0 && errno != EEXIST) done = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
#endif
    if (done == 0) {
      DropTemp(temp);  // after a rename there is nothing left to remove, and that is fine
      if (number) *number = tried;
      return path;
    }
    if (errno != EEXIST) {
      failure = errno;
      DropTemp(temp);
      if (error) *error = FailLine(path, failure);
      return "";
    }
  }
  DropTemp(temp);
  if (error) *error = FailLine(where, "every name is taken");
  return "";
}

bool MakeDirectories(const std::string& dir, std::string* error) {
  if (dir.empty()) return true;
  std::string partial;
  size_t at = 0;
  while (at <= dir.size()) {
    size_t next = dir.find('/', at);
    if (next == std::string::npos) next = dir.size();
    partial = dir.substr(0, next);
    at = next + 1;
    if (partial.empty()) continue;
    if (::mkdir(partial.c_str(), 0755) != 0 && errno != EEXIST) {
      if (error) *error = "cannot create folder " + EchoText(partial, kEchoPathChars) + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat info{};
  const bool found = ::stat(dir.c_str(), &info) == 0;
  if (found && S_ISDIR(info.st_mode)) return true;
  if (error)
    *error = "cannot create folder " + EchoText(dir, kEchoPathChars) + ": " +
             (found ? std::string("a file of that name is in the way") : std::string(std::strerror(errno)));
  return false;
}

bool CheckWritableTarget(const std::string& path, std::string* error) {
  const Target target = ClassifyForWriting(path);
  if (target.kind == Target::Refused) {
    if (error) *error = FailLine(path, target.why);
    return false;
  }
  if (target.kind == Target::Replace && ::access(FolderOf(target.resolved).c_str(), W_OK | X_OK) != 0) {
    if (error) *error = FailLine(path, errno);
    return false;
  }
  return true;
}

bool WritesStandardOutput(const std::string& path) {
  return !path.empty() && Classify(path).kind == Target::StandardOutput;
}

bool OutputWithin(const std::string& path, const std::string& folder) {
  if (path.empty() || folder.empty() || WritesStandardOutput(path)) return false;
  const std::string inner = CanonicalNewPath(path), outer = CanonicalNewPath(folder);
  return inner == outer || inner.starts_with(outer == "/" ? outer : outer + "/");
}

bool SameOutputFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  const Target first = Classify(a), second = Classify(b);
  if (first.kind == Target::StandardOutput || second.kind == Target::StandardOutput)
    return first.kind == second.kind;
  if (first.kind == Target::Refused || second.kind == Target::Refused) return false;
  if (first.exists && second.exists) return SameObject(first.info, second.info) && !S_ISCHR(first.info.st_mode);
  if (first.exists || second.exists) return false;
  return CanonicalNewPath(first.resolved) == CanonicalNewPath(second.resolved);
}

bool CheckDistinctOutputs(const std::vector<std::pair<std::string, std::string>>& outputs, std::string* error) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    for (size_t j = i + 1; j < outputs.size(); ++j) {
      if (!SameOutputFile(outputs[i].second, outputs[j].second)) continue;
      if (error) {
        const std::string& file = outputs[j].second;
        *error = outputs[i].first + " and " + outputs[j].first + " both write " +
                 (WritesStandardOutput(file) ? std::string("standard output") : EchoText(file, kEchoPathChars));
      }
      return false;
    }
  }
  return true;
}

void RemovePendingTempFiles() {
  std::lock_guard<std::recursive_mutex> hold(writeLock);
  refused = true;
  for (const std::string& temp : pendingTemps) ::unlink(temp.c_str());
  pendingTemps.clear();
}

}  // namespace frontend
