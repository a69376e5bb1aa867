// The handheld's file system over a host folder; the contract is in files.h.
//
// Paths are walked one component at a time from a descriptor of the root, so every step is taken
// relative to a folder already known to be inside. Links are followed by the kernel into an O_PATH
// descriptor, which locates an object without opening it, and where that object is gets checked
// through /proc/self/fd: the check is on the object we hold, not on a name that could change
// afterwards, and it comes before anything outside the root is opened. The file is then opened
// through that same descriptor. Without /proc, links are not followed at all.
#include "handheld/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "handheld/device.h"
#include "handheld/echo.h"
#include "platform/wince.h"

// The case-blind lookup lists folders with readdir; on a 32-bit target without 64-bit offsets and
// inode numbers it stops at the first entry that needs more (CMakeLists.txt sets them for every build).
static_assert(sizeof(off_t) == 8 && sizeof(ino_t) == 8, "build with -D_FILE_OFFSET_BITS=64");

struct FileRecord {
  int fd;
  bool readable;
};

namespace handheld {
namespace {

// The handheld's own limit on a path's length, in 16-bit characters. It also bounds how far an
// unterminated text is read.
constexpr size_t kMaxPathChars = 260;

struct FileSystem {
  std::mutex mutex;
  int rootFd = -1;
  std::string rootPath;         // canonical host path of the root
  bool followLinks = false;     // true when opened objects can be located through /proc
  bool createMissing = true;    // OPEN_ALWAYS may create a missing file
  std::unordered_set<FileRecord*> open;
  std::vector<std::string> missingOpened;
  std::vector<DeviceFileProblem> problems;
};

// Keeps the first problem met for each path, so a warning names each file once, by its first cause.
void RecordProblem(FileSystem& files, const std::string& devicePath, const std::string& why) {
  for (const DeviceFileProblem& known : files.problems)
    if (known.path == devicePath) return;
  files.problems.push_back({devicePath, why});
}

// Whether /proc/self/fd reopens what a descriptor holds. The web build's file system (the page's packed
// device files, which hold no links) names a descriptor's file there but refuses to open it: there a
// file is opened again by its name and checked to be the same, as on hosts without /proc.
#ifdef __EMSCRIPTEN__
constexpr bool kProcReopens = false;
#else
constexpr bool kProcReopens = true;
#endif

// Never destroyed, so that files may still be closed from exit handlers.
FileSystem& Files() {
  static FileSystem* files = new FileSystem;
  return *files;
}

// The host path of what `fd` refers to, through /proc; "" when that cannot be told.
std::string PathOfDescriptor(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0 || target[0] != '/') return "";
  return std::string(target, static_cast<size_t>(n));
}

bool InsideRoot(int fd, const std::string& root) {
  std::string path = PathOfDescriptor(fd);
  if (path.empty()) return false;
  if (root == "/") return true;
  return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                          path[root.size()] == '/');
}

// UTF-16 to UTF-8; false for an unpaired surrogate or a path longer than the handheld allows.
bool PathToUtf8(const WCHAR* text, std::string* out) {
  out->clear();
  for (size_t i = 0; text[i] != 0; ++i) {
    if (i >= kMaxPathChars) return false;
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      uint32_t low = text[i + 1];
      if (low < 0xDC00 || low > 0xDFFF) return false;
      c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
    if (c < 0x80) {
      out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (c >> 6)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (c >> 12)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (c >> 18)));
      out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return true;
}

// Splits a device path into its components; false when one of them could lead out of the root or
// is not a name the handheld allows. "." and empty components (doubled separators) vanish.
bool SplitDevicePath(const std::string& path, std::vector<std::string>* parts) {
  std::string current;
  auto finish = [&]() {
    if (current == "..") return false;
    if (!current.empty() && current != ".") parts->push_back(current);
    current.clear();
    return true;
  };
  for (char ch : path) {
    if (ch == '\\' || ch == '/') {
      if (!finish()) return false;
      continue;
    }
    if (static_cast<unsigned char>(ch) < 0x20 || ch == ':') return false;
    current.push_back(ch);
  }
  return finish() && !parts->empty();
}

char AsciiLower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The real name of the entry of folder dirFd that `name` means, or "" when there is none.
std::string FindEntry(int dirFd, const std::string& name) {
  struct stat info;
  if (fstatat(dirFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return name;
  int listFd = openat(dirFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listFd < 0) return "";
  DIR* dir = fdopendir(listFd);
  if (dir == nullptr) {
    close(listFd);
    return "";
  }
  std::string best;
  while (dirent* entry = readdir(dir)) {
    std::string_view candidate = entry->d_name;
    if (candidate == "." || candidate == "..") continue;
    if (SameIgnoringAsciiCase(candidate, name) && (best.empty() || candidate < best)) best = candidate;
  }
  closedir(dir);
  return best;
}

// How an open ended: the descriptor, or -1 and what was wrong, in words for the runner's warning.
struct Opened {
  int fd = -1;
  bool created = false;
  bool empty = false;
  std::string why;
};

Opened Refused(std::string why) {
  Opened result;
  result.why = std::move(why);
  return result;
}

std::string Because(const char* what, int code) { return std::string(what) + ": " + std::strerror(code); }

// Reopens what an O_PATH descriptor holds for reading, the same object and nothing else.
int ReopenForReading(FileSystem& files, int pathFd, int dirFd, const std::string& name, const struct stat& held) {
  if (files.followLinks) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", pathFd);
    return open(link, O_RDONLY | O_CLOEXEC | O_NOCTTY);
  }
  // Without /proc the name is opened again, links not followed, and must still be what was checked.
  int fd = openat(dirFd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
  struct stat now;
  if (fd >= 0 && (fstat(fd, &now) != 0 || now.st_dev != held.st_dev || now.st_ino != held.st_ino)) {
    close(fd);
    errno = ESTALE;
    return -1;
  }
  if (fd >= 0) {
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  return fd;
}

// Opens the device path's file under the root (caller holds the lock).
//
// Every step is first taken with O_PATH, which finds the object without opening it: a link to a FIFO
// or a device outside the root is refused before anything of it is opened (no reader appears on the
// FIFO, no driver's open runs). Only a regular file inside the root is then opened for reading.
Opened OpenUnderRoot(FileSystem& files, const std::string& devicePath, DWORD disposition) {
  std::vector<std::string> parts;
  if (files.rootFd < 0) return Refused("no device root is set");
  if (!SplitDevicePath(devicePath, &parts)) return Refused("is not a valid device path");
  const int follow = files.followLinks ? 0 : O_NOFOLLOW;

  int dirFd = fcntl(files.rootFd, F_DUPFD_CLOEXEC, 0);
  if (dirFd < 0) return Refused(Because("cannot be opened", errno));
  std::string walked;  // the folders passed so far, in the device's spelling
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    walked += "\\" + parts[i];
    std::string real = FindEntry(dirFd, parts[i]);
    int next = real.empty() ? -1 : openat(dirFd, real.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC | follow);
    const int code = real.empty() ? ENOENT : errno;
    close(dirFd);
    if (next < 0) {
      if (code == ENOENT) return Refused("is missing (its folder " + walked + " does not exist)");
      if (code == ENOTDIR || code == ELOOP) return Refused("is missing (" + walked + " is not a folder)");
      return Refused(Because("cannot be opened", code));
    }
    if (files.followLinks && !InsideRoot(next, files.rootPath)) {
      close(next);
      return Refused("leads outside the device root");
    }
    dirFd = next;
  }

  const std::string& last = parts.back();
  std::string real = FindEntry(dirFd, last);
  Opened result;
  if (real.empty()) {
    if (disposition != OPEN_ALWAYS || !files.createMissing) {
      close(dirFd);
      return Refused("is missing");
    }
    // O_EXCL with O_NOFOLLOW: never create through a link, never take over a file made meanwhile.
    result.fd = openat(dirFd, last.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0644);
    const int code = errno;
    close(dirFd);
    if (result.fd < 0) return Refused(Because("is missing and cannot be created", code));
    result.created = true;
    return result;
  }

  int pathFd = openat(dirFd, real.c_str(), O_PATH | O_CLOEXEC | follow);
  if (pathFd < 0) {
    const int code = errno;
    close(dirFd);
    return Refused(Because("cannot be opened", code));
  }
  struct stat info;
  std::string why;
  if (fstat(pathFd, &info) != 0) {
    why = Because("cannot be opened", errno);
  } else if (files.followLinks && !InsideRoot(pathFd, files.rootPath)) {
    why = "leads outside the device root";
  } else if (S_ISDIR(info.st_mode)) {
    why = "is a folder";
  } else if (S_ISLNK(info.st_mode)) {
    why = "is a symbolic link, which this host cannot check";
  } else if (!S_ISREG(info.st_mode)) {
    why = "is not a regular file";
  } else {
    result.fd = ReopenForReading(files, pathFd, dirFd, real, info);
    if (result.fd < 0) why = Because("cannot be opened", errno);
    result.empty = info.st_size == 0;
  }
  close(pathFd);
  close(dirFd);
  if (result.fd < 0) return Refused(why);
  return result;
}

bool IsDirectory(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The folders the executable named by argv0 may be said to live in: the one it really lives in
// (links resolved) first, then the one it was started from.
std::vector<std::filesystem::path> ExecutableDirs(const std::string& argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path exe;
  if (argv0.find('/') != std::string::npos) {
    exe = argv0;
  } else if (!argv0.empty()) {
    const char* searchPath = std::getenv("PATH");
    std::string_view rest = searchPath ? searchPath : "";
    while (exe.empty()) {
      size_t colon = rest.find(':');
      std::string dir(rest.substr(0, colon));
      fs::path candidate = fs::path(dir.empty() ? "." : dir) / argv0;
      if (access(candidate.c_str(), X_OK) == 0) exe = candidate;
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  if (exe.empty()) exe = "/proc/self/exe";

  std::vector<fs::path> dirs;
  fs::path resolved = fs::canonical(exe, ec);
  if (!ec) dirs.push_back(resolved.parent_path());
  fs::path started = fs::absolute(exe, ec).lexically_normal();
  if (!ec && (dirs.empty() || started.parent_path() != dirs.front())) dirs.push_back(started.parent_path());
  return dirs;
}

}  // namespace

bool SetDeviceRoot(const std::string& hostDir, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  if (hostDir.empty()) return fail("no device root folder given");
  const std::string named = "device root \"" + EchoText(hostDir, kEchoPathChars) + "\"";
  int fd = open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    int code = errno;
    if (code == ENOENT) return fail(named + " does not exist");
    if (code == ENOTDIR) return fail(named + " is not a folder");
    return fail(named + " cannot be opened: " + std::strerror(code));
  }
  std::string canonical = PathOfDescriptor(fd);
  bool followLinks = !canonical.empty() && kProcReopens;
  if (!followLinks) {
    char resolved[PATH_MAX];
    if (realpath(hostDir.c_str(), resolved) == nullptr) {
      close(fd);
      return fail(named + " cannot be resolved: " + std::strerror(errno));
    }
    canonical = resolved;
  }
  FileSystem& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  if (files.rootFd >= 0) close(files.rootFd);
  files.rootFd = fd;
  files.rootPath = canonical;
  files.followLinks = followLinks;
  return true;
}

std::string DeviceRoot() {
  FileSystem& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  return files.rootPath;
}

std::string FindDeviceRoot(const std::string& optionRoot, const std::string& argv0) {
  if (!optionRoot.empty()) return optionRoot;
  if (const char* fromEnvironment = std::getenv("QUORVANE_DEVICE_ROOT"); fromEnvironment && *fromEnvironment) {
    return fromEnvironment;
  }
  for (const std::filesystem::path& dir : ExecutableDirs(argv0)) {
    std::string installed = (dir.parent_path() / "share" / "quorvane" / "device").string();
    if (IsDirectory(installed)) return installed;
    std::ifstream marker(dir / "device-root.txt");
    std::string line;
    if (marker && std::getline(marker, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
      if (IsDirectory(line)) return line;
    }
  }
  return "";
}

std::vector<std::string> MissingFilesOpened() {
  FileSystem& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  return files.missingOpened;
}

std::vector<DeviceFileProblem> DeviceFileProblems() {
  FileSystem& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  return files.problems;
}

void ClearDeviceFileProblems() {
  FileSystem& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  files.problems.clear();
}

void SetCreateMissingFiles(bool create) {
  FileSystem& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  files.createMissing = create;
}

void ClearMissingFilesOpened() {
  FileSystem& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  files.missingOpened.clear();
}

void CloseAllDeviceFiles() {
  FileSystem& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  for (FileRecord* record : files.open) {
    close(record->fd);
    delete record;
  }
  files.open.clear();
}

}  // namespace handheld

HANDLE CreateFile(const WCHAR* path, DWORD access, DWORD /*share*/, void* /*security*/, DWORD disposition,
                  DWORD /*flags*/, HANDLE /*templateFile*/) {
  using namespace handheld;
  std::string devicePath;
  if (path == nullptr) return INVALID_HANDLE_VALUE;
  const bool readable = PathToUtf8(path, &devicePath);
  if (!readable || (disposition != OPEN_EXISTING && disposition != OPEN_ALWAYS)) {
    FileSystem& files = Files();
    std::lock_guard<std::mutex> lock(files.mutex);
    RecordProblem(files, devicePath, readable ? "cannot be opened: not a supported way of opening" : "is not a valid device path");
    return INVALID_HANDLE_VALUE;
  }

  FileSystem& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  Opened opened = OpenUnderRoot(files, devicePath, disposition);
  if (opened.fd < 0) {
    RecordProblem(files, devicePath, opened.why);
    return INVALID_HANDLE_VALUE;
  }
  if (opened.created) {
    files.missingOpened.push_back(devicePath);
    RecordProblem(files, devicePath, "was missing (created empty)");
  } else if (opened.empty) {
    RecordProblem(files, devicePath, "is empty");
  }
  auto* record = new FileRecord{opened.fd, (access & GENERIC_READ) != 0};
  files.open.insert(record);
  return record;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD bytesToRead, DWORD* bytesRead, void* /*overlapped*/) {
  using namespace handheld;
  if (bytesRead != nullptr) *bytesRead = 0;
  FileSystem& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  if (files.open.count(file) == 0 || !file->readable) return FALSE;
  if (bytesToRead > 0 && buffer == nullptr) return FALSE;
  size_t done = 0;
  BOOL ok = TRUE;
  while (done < bytesToRead) {
    ssize_t n = read(file->fd, static_cast<char*>(buffer) + done, bytesToRead - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = FALSE;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  if (bytesRead != nullptr) *bytesRead = static_cast<DWORD>(done);
  return ok;
}

BOOL CloseHandle(HANDLE file) {
  using namespace handheld;
  FileSystem& files = Files();
  std::lock_guard<std::mutex> lock(files.mutex);
  if (files.open.erase(file) == 0) return FALSE;
  BOOL ok = close(file->fd) == 0 ? TRUE : FALSE;
  delete file;
  return ok;
}
