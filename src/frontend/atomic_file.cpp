// Whole-or-nothing output files: temporary name in the target's folder, fsync, rename.
#include "frontend/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace frontend {
namespace {

// One lock for the whole write: an interrupt that takes it knows no write is half done.
std::mutex writeLock;
std::set<std::string> pendingTemps;
bool refused = false;
unsigned long tempCounter = 0;

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string FailLine(const std::string& path, int error) {
  return "cannot write " + path + ": " + std::strerror(error);
}

bool WriteAll(int fd, std::string_view bytes) {
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t done = ::write(fd, data, left);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += done;
    left -= static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

bool WriteFileAtomic(const std::string& path, std::string_view bytes, std::string* error, bool durable) {
  std::lock_guard<std::mutex> hold(writeLock);
  if (refused) {
    if (error) *error = "cannot write " + path + ": the run was interrupted";
    return false;
  }
  if (path.empty() || path.back() == '/') {
    if (error) *error = "cannot write '" + path + "': not a file name";
    return false;
  }
  std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++tempCounter);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = FailLine(path, errno);
    return false;
  }
  pendingTemps.insert(temp);
  bool ok = WriteAll(fd, bytes) && (!durable || ::fsync(fd) == 0);
  int failure = errno;
  if (::close(fd) != 0 && ok) {
    ok = false;
    failure = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    failure = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    if (error) *error = FailLine(path, failure);
  }
  pendingTemps.erase(temp);
  return ok;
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
      if (error) *error = "cannot create folder " + partial + ": " + std::strerror(errno);
      return false;
    }
  }
  struct stat info{};
  if (::stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    if (error) *error = "cannot create folder " + dir + ": " + std::strerror(errno ? errno : ENOTDIR);
    return false;
  }
  return true;
}

bool CheckWritableTarget(const std::string& path, std::string* error) {
  std::string folder = FolderOf(path);
  struct stat info{};
  if (::stat(folder.c_str(), &info) != 0) {
    if (error) *error = FailLine(path, errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode)) {
    if (error) *error = FailLine(path, ENOTDIR);
    return false;
  }
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    if (error) *error = FailLine(path, errno);
    return false;
  }
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    if (error) *error = FailLine(path, EISDIR);
    return false;
  }
  return true;
}

void RemovePendingTempFiles() {
  std::lock_guard<std::mutex> hold(writeLock);
  refused = true;
  for (const std::string& temp : pendingTemps) ::unlink(temp.c_str());
  pendingTemps.clear();
}

}  // namespace frontend
