// The single-instance claim: an flock decides, a Unix socket carries "raise" requests.
// Contract in instance_lock.h.
//
// The wire protocol is one line each way: the asker sends "raise\n", the holder answers "ok\n"
// after handing the request to onRaise. The socket sits in a folder only we can enter, and the
// holder still checks the peer's uid, because root or a mistaken chmod can open the folder.
#include "handheld/instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

namespace handheld {
namespace {

constexpr char kRequest[] = "raise\n";
constexpr char kAnswer[] = "ok\n";
constexpr int kRequestWaitMs = 1000;      // a silent asker cannot hold the listener longer
constexpr int kAnswerWaitMs = 5000;       // the holder may be busy, but onRaise only queues
constexpr int kStartUpGraceMs = 2000;     // a holder between its flock and its listen()

struct InstanceState {
  std::mutex mutex;
  pid_t owner = 0;  // the process that made the claim; a forked child must not undo it
  InstanceRole role = InstanceRole::Unavailable;
  bool claimed = false;
  int lockFd = -1;
  int listenFd = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::string socketPath;
  std::thread listener;
  std::string error;
};

// Never destroyed: ReleaseInstance may run from exit handlers after static destructors.
InstanceState& Instance() {
  static InstanceState* state = new InstanceState;
  return *state;
}

void CloseIfOpen(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

uint64_t HashPath(const std::string& text) {
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char ch : text) {
    hash ^= ch;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Makes (if needed) and checks a folder for the claim: a real folder, ours, closed to others.
bool PrivateFolder(const std::string& path, std::string* why) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    *why = path + " is not a folder";
    return false;
  }
  if (info.st_uid != geteuid()) {
    *why = path + " belongs to another user";
    return false;
  }
  if ((info.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) {
    *why = path + " is open to other users";
    return false;
  }
  return true;
}

bool RuntimeFolder(std::string* folder, std::string* why) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat info;
  if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &info) == 0 && S_ISDIR(info.st_mode) &&
      info.st_uid == geteuid() && (info.st_mode & 077) == 0) {
    *folder = std::string(runtime) + "/quorvane";
  } else {
    *folder = "/tmp/quorvane-" + std::to_string(geteuid());
  }
  return PrivateFolder(*folder, why);
}

bool PeerIsUs(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// Reads one short line from fd within waitMs; "" on timeout, error or an overlong line.
std::string ReadLine(int fd, int waitMs, int wakeFd) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (line.size() < 16) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int ready = poll(fds, wakeFd >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (wakeFd >= 0 && fds[1].revents != 0)) return "";
    char ch;
    ssize_t n = read(fd, &ch, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return "";
    line.push_back(ch);
    if (ch == '\n') return line;
  }
  return "";
}

bool SendAll(int fd, const char* text) {
  size_t size = std::strlen(text);
  size_t done = 0;
  while (done < size) {
    ssize_t n = send(fd, text + done, size - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void Listen(int listenFd, int wakeFd, std::function<void()> onRaise) {
  for (;;) {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    int client = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    if (PeerIsUs(client) && ReadLine(client, kRequestWaitMs, wakeFd) == kRequest) {
      if (onRaise) onRaise();
      SendAll(client, kAnswer);
    }
    close(client);
  }
}

sockaddr_un SocketAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// What a released claim leaves to be stopped and closed once the mutex is no longer held.
struct Leftovers {
  std::thread listener;
  int listenFd = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
};

// Undoes whatever a claim holds. Caller holds the mutex.
Leftovers TakeClaim(InstanceState& state) {
  Leftovers left;
  left.listener = std::move(state.listener);
  std::swap(left.listenFd, state.listenFd);
  std::swap(left.wakeRead, state.wakeRead);
  std::swap(left.wakeWrite, state.wakeWrite);
  if (state.owner != getpid()) {
    // Inherited through fork(): the thread is not ours and the socket is the parent's. Only our
    // copies of the descriptors go (the parent's lock stays held through its own).
    if (left.listener.joinable()) new std::thread(std::move(left.listener));  // can be neither joined nor detached
  } else {
    if (left.wakeWrite >= 0) {
      char wake = 1;
      ssize_t ignored = write(left.wakeWrite, &wake, 1);
      (void)ignored;
    }
    // The socket goes before the lock, so that no newer holder's socket can be removed by us.
    if (state.role == InstanceRole::First && state.claimed) unlink(state.socketPath.c_str());
  }
  CloseIfOpen(&state.lockFd);
  state.claimed = false;
  state.role = InstanceRole::Unavailable;
  return left;
}

void FinishRelease(Leftovers left) {
  if (left.listener.joinable() && left.listener.get_id() == std::this_thread::get_id()) {
    // Released from within onRaise: the loop ends on the wake byte, so its descriptors must stay.
    left.listener.detach();
    return;
  }
  if (left.listener.joinable()) left.listener.join();
  CloseIfOpen(&left.listenFd);
  CloseIfOpen(&left.wakeRead);
  CloseIfOpen(&left.wakeWrite);
}

}  // namespace

void ReleaseInstance() {
  InstanceState& state = Instance();
  Leftovers left;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    left = TakeClaim(state);
  }
  FinishRelease(std::move(left));
}

InstanceRole ClaimInstance(const std::string& deviceRoot, std::function<void()> onRaise) {
  ReleaseInstance();
  InstanceState& state = Instance();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.owner = getpid();
  state.error.clear();
  auto unavailable = [&](const std::string& why) {
    state.error = why;
    CloseIfOpen(&state.listenFd);
    CloseIfOpen(&state.wakeRead);
    CloseIfOpen(&state.wakeWrite);
    CloseIfOpen(&state.lockFd);
    state.role = InstanceRole::Unavailable;
    return InstanceRole::Unavailable;
  };

  char resolved[PATH_MAX];
  std::string root = realpath(deviceRoot.c_str(), resolved) != nullptr ? std::string(resolved) : deviceRoot;
  std::string folder;
  std::string why;
  if (!RuntimeFolder(&folder, &why)) return unavailable("single-instance check unavailable: " + why);
  char name[32];
  std::snprintf(name, sizeof name, "/%016llx", static_cast<unsigned long long>(HashPath(root)));
  std::string base = folder + name;
  state.socketPath = base + ".sock";
  if (state.socketPath.size() >= sizeof(sockaddr_un::sun_path)) {
    return unavailable("single-instance check unavailable: runtime folder path too long");
  }

  state.lockFd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (state.lockFd < 0) return unavailable("single-instance check unavailable: cannot open lock file: " + std::string(std::strerror(errno)));
  if (flock(state.lockFd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK) return unavailable("single-instance check unavailable: flock: " + std::string(std::strerror(errno)));
    CloseIfOpen(&state.lockFd);
    state.role = InstanceRole::Second;
    return InstanceRole::Second;
  }

  // We hold the lock, so a socket file here is a crashed holder's leftover.
  unlink(state.socketPath.c_str());
  state.listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (state.listenFd < 0) return unavailable("single-instance check unavailable: socket: " + std::string(std::strerror(errno)));
  sockaddr_un address = SocketAddress(state.socketPath);
  if (bind(state.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      chmod(state.socketPath.c_str(), 0600) != 0 || listen(state.listenFd, 8) != 0) {
    std::string reason = std::strerror(errno);
    unlink(state.socketPath.c_str());
    return unavailable("single-instance check unavailable: cannot listen on " + state.socketPath + ": " + reason);
  }
  int wake[2];
  if (pipe2(wake, O_CLOEXEC) != 0) {
    unlink(state.socketPath.c_str());
    return unavailable("single-instance check unavailable: pipe: " + std::string(std::strerror(errno)));
  }
  state.wakeRead = wake[0];
  state.wakeWrite = wake[1];
  state.listener = std::thread(Listen, state.listenFd, state.wakeRead, std::move(onRaise));
  state.claimed = true;
  state.role = InstanceRole::First;
  return InstanceRole::First;
}

bool AskFirstInstanceToRaise() {
  std::string path;
  {
    InstanceState& state = Instance();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.role != InstanceRole::Second || state.owner != getpid()) return false;
    path = state.socketPath;
  }
  sockaddr_un address = SocketAddress(path);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartUpGraceMs);
  int fd = -1;
  for (;;) {
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) break;
    int code = errno;
    close(fd);
    bool notYet = code == ENOENT || code == ECONNREFUSED || code == EAGAIN || code == EINTR;
    if (!notYet || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  bool answered = PeerIsUs(fd) && SendAll(fd, kRequest) && ReadLine(fd, kAnswerWaitMs, -1) == kAnswer;
  close(fd);
  return answered;
}

std::string InstanceLockError() {
  InstanceState& state = Instance();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.error;
}

}  // namespace handheld
