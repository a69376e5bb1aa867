// The single-instance claim: an flock decides, a Unix socket carries "raise" requests.
// Contract in instance_lock.h.
//
// The wire protocol is one line each way: the asker sends "raise\n" (or "ping\n", which only asks
// whether the holder is alive), the holder answers "ok\n", after handing a raise to onRaise. The
// socket sits in a folder only we can enter, and the holder still checks the peer's uid, because
// root can open the folder.
//
// Taking over a stale claim is serialised by a second flock ("<hash>.takeover"), held only for the
// moment of the takeover, so that two new copies never both take over.
#include "handheld/instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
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
#include <vector>

#include "handheld/echo.h"

namespace handheld {
namespace {

constexpr char kRequest[] = "raise\n";
constexpr char kPing[] = "ping\n";
constexpr char kAnswer[] = "ok\n";
constexpr int kRequestWaitMs = 1000;  // how long a connection may stay silent before it is closed
// Connections served at once. A new one beyond them closes the oldest, so idle connections (a stuck
// or hostile process of the same user) never keep a live holder from answering the next copy.
constexpr size_t kMaxClients = 16;
// A live holder answers at once: its listener is a thread of its own and onRaise only queues. This
// also covers a holder between its flock and its listen(), a matter of microseconds.
constexpr int kAnswerWaitMs = 1000;
constexpr int kClaimAttempts = 3;     // a claim that changed hands meanwhile is looked at again
constexpr size_t kMaxLine = 16;       // longer than any request or answer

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
  struct stat socketFile {};  // the socket we made, so that we never remove someone else's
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

void Note(const std::string& line) { std::fprintf(stderr, "quorvane: %s\n", line.c_str()); }

// A path in a note: the folders come from the environment (TMPDIR, XDG_RUNTIME_DIR), so any byte may
// be in them.
std::string Shown(const std::string& path) { return EchoText(path, kEchoPathChars); }

// Makes (if needed) and checks a folder for the claim: a real folder, ours, closed to others. A
// folder that is not is left as it is; *why says what is wrong and how to put it right.
bool PrivateFolder(const std::string& path, std::string* why) {
  const std::string shown = Shown(path);
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    *why = "cannot create " + shown + ": " + std::strerror(errno);
    return false;
  }
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) {
    *why = "cannot use " + shown + ": " + std::strerror(errno);
    return false;
  }
  const std::string remove = "remove it (rm -r " + shown + ")";
  if (S_ISLNK(info.st_mode)) {
    *why = "the lock folder " + shown + " is a symbolic link; " + remove;
  } else if (!S_ISDIR(info.st_mode)) {
    *why = "the lock folder " + shown + " is not a folder; " + remove;
  } else if (info.st_uid != geteuid()) {
    *why = "the lock folder " + shown + " belongs to user " + std::to_string(info.st_uid) + "; its owner or root must " +
           remove;
  } else if ((info.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(info.st_mode & 0777));
    *why = "the lock folder " + shown + " is open to other users (mode " + mode + "); close it (chmod 700 " + shown + ")";
  } else {
    return true;
  }
  return false;
}

// Where the candidates are made; only tests move them (SetClaimPlacesForTests).
struct ClaimPlaces {
  std::string runUser = "/run/user";
  std::string temp = "/tmp";
};

ClaimPlaces& Places() {
  static ClaimPlaces* places = new ClaimPlaces;
  return *places;
}

// The folders the claim may live in, in order of preference. They follow from the uid alone, never
// from the environment (XDG_RUNTIME_DIR, TMPDIR), which differs between a desktop session, su, sudo,
// ssh and cron: every copy of one user must look in the same place.
std::vector<std::string> CandidateFolders() {
  std::vector<std::string> folders;
  const std::string uid = std::to_string(geteuid());
  const std::string runtime = Places().runUser + "/" + uid;
  struct stat info;
  if (lstat(runtime.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
      (info.st_mode & 077) == 0) {
    folders.push_back(runtime + "/quorvane");
  }
  folders.push_back(Places().temp + "/quorvane-" + uid);
  return folders;
}

// The first usable folder; every refused one is named on stderr, with what the program does instead.
bool RuntimeFolder(std::string* folder, std::string* why) {
  std::vector<std::string> refused;
  for (const std::string& candidate : CandidateFolders()) {
    std::string problem;
    if (PrivateFolder(candidate, &problem)) {
      for (const std::string& line : refused) Note(line + "; using " + Shown(candidate) + " instead");
      *folder = candidate;
      return true;
    }
    refused.push_back(problem);
  }
  for (const std::string& line : refused) Note(line + "; running without the single-instance rule");
  *why = refused.empty() ? "no folder for the claim" : refused.back();
  return false;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when fd is still the file at path (a takeover replaces the lock file under the same name).
bool StillAtName(int fd, const std::string& path) {
  struct stat held, named;
  return fstat(fd, &held) == 0 && stat(path.c_str(), &named) == 0 && SameFile(held, named);
}

bool PeerIsUs(int fd) {
  ucred peer{};
  socklen_t size = sizeof peer;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == geteuid();
}

// Reads one short line from fd within waitMs; "" on timeout, error or an overlong line.
std::string ReadLine(int fd, int waitMs) {
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (line.size() < kMaxLine) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return "";
    pollfd fds[1] = {{fd, POLLIN, 0}};
    int ready = poll(fds, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return "";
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

// A connection to the listener: what it has sent so far, and until when it may send the rest.
struct Client {
  int fd = -1;
  std::chrono::steady_clock::time_point deadline;
  std::string line;
};

// Reads what the client sent; true once it is done with (answered, gone, or off the protocol).
bool Serve(Client& client, const std::function<void()>& onRaise) {
  char buffer[kMaxLine];
  ssize_t n = read(client.fd, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return false;
  if (n <= 0) return true;
  client.line.append(buffer, static_cast<size_t>(n));
  const size_t end = client.line.find('\n');
  if (end == std::string::npos) return client.line.size() >= kMaxLine;
  const std::string request = client.line.substr(0, end + 1);
  if (request == kRequest && onRaise) onRaise();
  if (request == kRequest || request == kPing) SendAll(client.fd, kAnswer);
  return true;
}

// Serves every connection at once, each with its own deadline, so a silent one never delays another.
void Listen(int listenFd, int wakeFd, std::function<void()> onRaise) {
  using Clock = std::chrono::steady_clock;
  std::vector<Client> clients;
  auto drop = [&clients](size_t index) {
    close(clients[index].fd);
    clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(index));
  };
  for (;;) {
    const Clock::time_point now = Clock::now();
    for (size_t i = clients.size(); i-- > 0;)
      if (clients[i].deadline <= now) drop(i);
    int waitMs = -1;
    if (!clients.empty()) {
      // Clients are kept in the order they came, so the first one's deadline is the nearest.
      auto left = std::chrono::ceil<std::chrono::milliseconds>(clients.front().deadline - now);
      waitMs = static_cast<int>(std::max<int64_t>(left.count(), 0));
    }
    std::vector<pollfd> fds = {{listenFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    for (const Client& client : clients) fds.push_back({client.fd, POLLIN, 0});
    if (poll(fds.data(), fds.size(), waitMs) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;
    for (size_t i = clients.size(); i-- > 0;)
      if (fds[2 + i].revents != 0 && Serve(clients[i], onRaise)) drop(i);
    if ((fds[0].revents & POLLIN) == 0) continue;
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      // Out of descriptors, say: wait a little rather than spin on a socket that stays readable.
      if (errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) {
        pollfd wake{wakeFd, POLLIN, 0};
        if (poll(&wake, 1, 50) > 0) break;
      }
      continue;
    }
    if (!PeerIsUs(fd)) {
      close(fd);
      continue;
    }
    if (clients.size() >= kMaxClients) drop(0);
    clients.push_back({fd, Clock::now() + std::chrono::milliseconds(kRequestWaitMs), ""});
  }
  for (const Client& client : clients) close(client.fd);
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
    // A copy that took over a claim from us while we were stopped has its own socket under the same
    // name: only the one we made goes.
    struct stat named;
    if (state.role == InstanceRole::First && state.claimed && lstat(state.socketPath.c_str(), &named) == 0 &&
        SameFile(named, state.socketFile)) {
      unlink(state.socketPath.c_str());
    }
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

namespace {

// Connects to the holder's socket within the deadline; -1 when nothing listens there by then.
int ConnectToHolder(const std::string& path, std::chrono::steady_clock::time_point deadline) {
  sockaddr_un address = SocketAddress(path);
  for (;;) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    int code = errno;
    close(fd);
    bool notYet = code == ENOENT || code == ECONNREFUSED || code == EAGAIN || code == EINTR;
    if (!notYet || std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// Sends one request and waits for the holder's answer; true when it answered in time.
bool Exchange(const std::string& path, const char* request) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  int fd = ConnectToHolder(path, deadline);
  if (fd < 0) return false;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  bool answered = PeerIsUs(fd) && SendAll(fd, request) &&
                  ReadLine(fd, static_cast<int>(std::max<int64_t>(left.count(), 1))) == kAnswer;
  close(fd);
  return answered;
}

// The pid a holder wrote into its lock file, or "" when it cannot be read.
std::string HolderPid(int lockFd) {
  char text[24] = {};
  ssize_t n = pread(lockFd, text, sizeof text - 1, 0);
  if (n <= 0) return "";
  std::string pid(text, static_cast<size_t>(n));
  while (!pid.empty() && (pid.back() == '\n' || pid.back() == ' ')) pid.pop_back();
  return pid.find_first_not_of("0123456789") == std::string::npos ? pid : "";
}

void WritePid(int lockFd) {
  std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(lockFd, 0) == 0) (void)!pwrite(lockFd, pid.data(), pid.size(), 0);
}

int OpenLockFile(const std::string& path, int extraFlags, std::string* why) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | extraFlags, 0600);
  if (fd < 0) {
    *why = "cannot open " + Shown(path) + ": " + std::strerror(errno);
    return -1;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
    *why = Shown(path) + " is not a lock file of ours";
    close(fd);
    return -1;
  }
  return fd;
}

// Replaces the stale holder's lock file (still open as state.lockFd) with a new one that we hold.
// "" on success; "retry" when the claim changed hands meanwhile; otherwise why it failed.
std::string TakeOver(InstanceState& state, const std::string& base) {
  const std::string lockPath = base + ".lock";
  std::string why;
  int guard = OpenLockFile(base + ".takeover", 0, &why);
  if (guard < 0) return why;
  // Held only for the moment of a takeover; a copy stopped inside one is waited for no longer than this.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  while (flock(guard, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      close(guard);
      return "another copy is stuck taking over the claim";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!StillAtName(state.lockFd, lockPath)) {
    close(guard);
    return "retry";  // someone took over before us: look at the new holder
  }
  const std::string fresh = base + ".lock-new";
  unlink(fresh.c_str());  // a leftover of a takeover that died half-way; we hold the guard
  int fd = OpenLockFile(fresh, O_EXCL, &why);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 || rename(fresh.c_str(), lockPath.c_str()) != 0) {
    if (why.empty()) why = "cannot replace " + Shown(lockPath) + ": " + std::strerror(errno);
    if (fd >= 0) close(fd);
    unlink(fresh.c_str());
    close(guard);
    return why;
  }
  CloseIfOpen(&state.lockFd);
  state.lockFd = fd;
  close(guard);
  return "";
}

}  // namespace

InstanceRole ClaimInstance(const std::string& deviceRoot, std::function<void()> onRaise) {
  ReleaseInstance();
  InstanceState& state = Instance();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.owner = getpid();
  state.error.clear();
  // Running without the rule is said on stderr; RuntimeFolder has already said it for the folders.
  bool noted = false;
  auto unavailable = [&](const std::string& why) {
    if (!noted) Note(why + "; running without the single-instance rule");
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
  if (!RuntimeFolder(&folder, &why)) {
    noted = true;
    return unavailable("single-instance check unavailable: " + why);
  }
  char name[32];
  std::snprintf(name, sizeof name, "/%016llx", static_cast<unsigned long long>(HashPath(root)));
  std::string base = folder + name;
  state.socketPath = base + ".sock";
  if (state.socketPath.size() >= sizeof(sockaddr_un::sun_path)) {
    return unavailable("single-instance check unavailable: runtime folder path too long");
  }

  bool tookOver = false;
  std::string stalePid;
  for (int attempt = 0;; ++attempt) {
    if (attempt == kClaimAttempts) return unavailable("single-instance check unavailable: the claim keeps changing hands");
    state.lockFd = OpenLockFile(base + ".lock", 0, &why);
    if (state.lockFd < 0) return unavailable("single-instance check unavailable: " + why);
    if (flock(state.lockFd, LOCK_EX | LOCK_NB) == 0) {
      if (StillAtName(state.lockFd, base + ".lock")) break;
      CloseIfOpen(&state.lockFd);  // a takeover replaced the file we locked: try the new one
      continue;
    }
    if (errno != EWOULDBLOCK) return unavailable("single-instance check unavailable: flock: " + std::string(std::strerror(errno)));
    if (Exchange(state.socketPath, kPing)) {
      CloseIfOpen(&state.lockFd);
      state.role = InstanceRole::Second;
      return InstanceRole::Second;
    }
    stalePid = HolderPid(state.lockFd);
    std::string failed = TakeOver(state, base);
    if (failed.empty()) {
      tookOver = true;
      break;
    }
    CloseIfOpen(&state.lockFd);
    if (failed != "retry") return unavailable("single-instance check unavailable: " + failed);
  }
  WritePid(state.lockFd);

  // We hold the lock, so a socket file here is a crashed or stale holder's leftover.
  unlink(state.socketPath.c_str());
  state.listenFd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (state.listenFd < 0) return unavailable("single-instance check unavailable: socket: " + std::string(std::strerror(errno)));
  sockaddr_un address = SocketAddress(state.socketPath);
  if (bind(state.listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      chmod(state.socketPath.c_str(), 0600) != 0 || lstat(state.socketPath.c_str(), &state.socketFile) != 0 ||
      listen(state.listenFd, 8) != 0) {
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
  if (tookOver) {
    Note("the copy already running" + (stalePid.empty() ? std::string() : " (pid " + stalePid + ")") +
         " does not answer; this copy takes over its single-instance claim");
  }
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
  return Exchange(path, kRequest);
}

void SetClaimPlacesForTests(const std::string& runUser, const std::string& temp) {
  InstanceState& state = Instance();
  std::lock_guard<std::mutex> lock(state.mutex);
  Places() = ClaimPlaces{};
  if (!runUser.empty()) Places().runUser = runUser;
  if (!temp.empty()) Places().temp = temp;
}

std::string InstanceLockError() {
  InstanceState& state = Instance();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.error;
}

}  // namespace handheld
