// The single-instance claim, between real processes: a forked child plays the other copy of the
// program. The folders that stand for /run/user and /tmp are private temporary ones, so nothing of the
// user's is touched.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "handheld/instance_lock.h"
#include "scratch.h"

namespace fs = std::filesystem;
using handheld::InstanceRole;

namespace {

// One byte from fd within the time limit; 0 when none came.
char ReadByte(int fd, int waitMs = 5000) {
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, waitMs) <= 0) return 0;
  char ch = 0;
  return read(fd, &ch, 1) == 1 ? ch : 0;
}

void WriteByte(int fd, char ch) { ASSERT_EQ(write(fd, &ch, 1), 1); }

char RoleLetter(InstanceRole role) {
  return role == InstanceRole::First ? 'F' : role == InstanceRole::Second ? 'S' : 'U';
}

// Another copy of the program in a child process. It claims `root`, reports its role ('F', 'S',
// 'U'), then reports 'R' for every raise request it gets. On 'a' it asks the holder to raise and
// reports '1' or '0'; on 'q' it releases and exits with 0.
struct OtherCopy {
  pid_t pid = -1;
  int reports = -1;
  int commands = -1;

  void Start(const std::string& root) {
    int up[2], down[2];
    ASSERT_EQ(pipe(up), 0);
    ASSERT_EQ(pipe(down), 0);
    pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(up[0]);
      close(down[1]);
      int report = up[1];
      InstanceRole role = handheld::ClaimInstance(root, [report] {
        char raised = 'R';
        (void)!write(report, &raised, 1);
      });
      char letter = RoleLetter(role);
      (void)!write(report, &letter, 1);
      for (;;) {
        char command = 0;
        if (read(down[0], &command, 1) != 1 || command == 'q') break;
        if (command == 'a') {
          char answer = handheld::AskFirstInstanceToRaise() ? '1' : '0';
          (void)!write(report, &answer, 1);
        }
      }
      handheld::ReleaseInstance();
      _exit(0);
    }
    close(up[1]);
    close(down[0]);
    reports = up[0];
    commands = down[1];
  }
  // Ends the child politely; its exit status.
  int Quit() {
    WriteByte(commands, 'q');
    return Wait();
  }
  int Wait() {
    int status = 0;
    waitpid(pid, &status, 0);
    close(reports);
    close(commands);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  ~OtherCopy() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      Wait();
    }
  }
};

class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(base.empty());
    fs::create_directories(root);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    fs::create_directory(temp);
    handheld::SetClaimPlacesForTests(runUser.string(), temp.string());
    // A child that died early shows as a failed write to its pipe, not as this process killed.
    signal(SIGPIPE, SIG_IGN);
  }
  void TearDown() override {
    handheld::ReleaseInstance();
    handheld::SetClaimPlacesForTests("", "");
  }
  // The socket files in our claim folder.
  int SocketCount() {
    int count = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(runtime / "quorvane", ec)) {
      if (entry.path().extension() == ".sock") ++count;
    }
    return count;
  }
  fs::path SocketPath() {
    for (const auto& entry : fs::directory_iterator(runtime / "quorvane")) {
      if (entry.path().extension() == ".sock") return entry.path();
    }
    return {};
  }
  // A later copy finds the claim held by this process: it is second, its raise request is answered,
  // and it ends.
  void ExpectALaterCopyToBeAnswered() {
    OtherCopy later;
    later.Start(root.string());
    ASSERT_EQ(ReadByte(later.reports), 'S');
    WriteByte(later.commands, 'a');
    EXPECT_EQ(ReadByte(later.reports), '1');
    EXPECT_EQ(later.Quit(), 0);
  }
  static bool WaitFor(const std::atomic<int>& counter, int value) {
    for (int i = 0; i < 500 && counter.load() < value; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return counter.load() >= value;
  }

  scratch::Folder folder{"instance"};
  const fs::path& base = folder.path();
  fs::path runUser = base / "run-user";                       // stands for /run/user
  fs::path runtime = runUser / std::to_string(geteuid());     // the user's runtime folder in it
  fs::path root = base / "device";
  fs::path temp = base / "tmp";  // stands for /tmp: the fallback folder's parent, never the real one
};

TEST_F(SingleInstance, SecondCopyAsksTheFirstToRaise) {
  OtherCopy first;
  first.Start(root.string());
  ASSERT_EQ(ReadByte(first.reports), 'F');
  EXPECT_EQ(fs::status(runtime / "quorvane").permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(fs::status(SocketPath()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // The same root spelled through a link is the same claim.
  fs::create_directory_symlink(root, base / "device-link");
  ASSERT_EQ(handheld::ClaimInstance((base / "device-link").string(), nullptr), InstanceRole::Second);
  EXPECT_TRUE(handheld::AskFirstInstanceToRaise());
  EXPECT_EQ(ReadByte(first.reports), 'R');
  EXPECT_TRUE(handheld::AskFirstInstanceToRaise());
  EXPECT_EQ(ReadByte(first.reports), 'R');

  // Another root is another claim.
  fs::create_directories(base / "other-device");
  EXPECT_EQ(handheld::ClaimInstance((base / "other-device").string(), nullptr), InstanceRole::First);
  handheld::ReleaseInstance();

  // The first copy ends cleanly: its socket goes, and the next copy is first.
  EXPECT_EQ(first.Quit(), 0);
  EXPECT_EQ(SocketCount(), 0);
  EXPECT_EQ(handheld::ClaimInstance(root.string(), nullptr), InstanceRole::First);
  EXPECT_FALSE(handheld::AskFirstInstanceToRaise());  // only a second copy asks
}

TEST_F(SingleInstance, CrashedHolderIsTakenOver) {
  {
    OtherCopy crashed;
    crashed.Start(root.string());
    ASSERT_EQ(ReadByte(crashed.reports), 'F');
    kill(crashed.pid, SIGKILL);
    crashed.Wait();
  }
  ASSERT_EQ(SocketCount(), 1);  // left behind by the crash

  std::atomic<int> raised{0};
  ASSERT_EQ(handheld::ClaimInstance(root.string(), [&raised] { ++raised; }), InstanceRole::First);
  ExpectALaterCopyToBeAnswered();
  EXPECT_TRUE(WaitFor(raised, 1));

  // The child released nothing of ours: we still hold the claim.
  EXPECT_EQ(SocketCount(), 1);
  OtherCopy third;
  third.Start(root.string());
  EXPECT_EQ(ReadByte(third.reports), 'S');
  EXPECT_EQ(third.Quit(), 0);
}

TEST_F(SingleInstance, OtherUsersAreIgnored) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
  std::atomic<int> raised{0};
  ASSERT_EQ(handheld::ClaimInstance(root.string(), [&raised] { ++raised; }), InstanceRole::First);
  // Open the way on purpose, as a careless chmod would; the uid check must still hold.
  fs::path socketPath = SocketPath();
  fs::permissions(base, fs::perms::all);
  fs::permissions(runtime, fs::perms::all);
  fs::permissions(runtime / "quorvane", fs::perms::all);
  fs::permissions(socketPath, fs::perms::all);

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) _exit(11);
    (void)!send(fd, "raise\n", 6, MSG_NOSIGNAL);  // the holder may already have hung up
    char answer[4] = {};
    pollfd p{fd, POLLIN, 0};
    bool answered = poll(&p, 1, 3000) > 0 && read(fd, answer, sizeof answer) > 0;
    _exit(answered ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: answered, 10: could not switch user, 11: could not connect";
  EXPECT_EQ(raised.load(), 0);
}

// A holder that cannot answer (stopped, or its socket deleted or replaced by a plain file) is stale:
// the next copy takes the claim over with a note, and the stale one, should it wake, leaves the new
// holder's claim alone.
TEST_F(SingleInstance, AHolderThatDoesNotAnswerIsTakenOver) {
  enum How { Stopped, SocketDeleted, SocketReplaced };
  for (How how : {Stopped, SocketDeleted, SocketReplaced}) {
    SCOPED_TRACE(how);
    OtherCopy stale;
    stale.Start(root.string());
    ASSERT_EQ(ReadByte(stale.reports), 'F');
    if (how == Stopped) {
      kill(stale.pid, SIGSTOP);
      int status = 0;
      ASSERT_EQ(waitpid(stale.pid, &status, WUNTRACED), stale.pid);  // stopped for sure
      ASSERT_TRUE(WIFSTOPPED(status));
    }
    if (how != Stopped) fs::remove(SocketPath());
    if (how == SocketReplaced) std::ofstream(runtime / "quorvane" / "replaced.sock") << "not a socket";

    std::atomic<int> raised{0};
    testing::internal::CaptureStderr();
    ASSERT_EQ(handheld::ClaimInstance(root.string(), [&raised] { ++raised; }), InstanceRole::First);
    const std::string note = testing::internal::GetCapturedStderr();
    EXPECT_EQ(note, "quorvane: the copy already running (pid " + std::to_string(stale.pid) +
                        ") does not answer; this copy takes over its single-instance claim\n");

    // Later copies find the new holder.
    ExpectALaterCopyToBeAnswered();
    EXPECT_TRUE(WaitFor(raised, 1));

    // The stale copy wakes and ends: the claim stays ours.
    if (how == Stopped) kill(stale.pid, SIGCONT);
    EXPECT_EQ(stale.Quit(), 0);
    ExpectALaterCopyToBeAnswered();
    EXPECT_TRUE(WaitFor(raised, 2));
    handheld::ReleaseInstance();
    fs::remove_all(runtime / "quorvane");
  }
}

// A claim folder that is not ours is never used or changed: it is named with its fix, and the next
// folder is used, or the program runs without the rule and says so.
TEST_F(SingleInstance, AClaimFolderThatIsNotOursIsRefused) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* why;
  };
  std::vector<Case> cases = {
      {"link", [&](const fs::path& p) { fs::create_directory_symlink(base / "elsewhere", p); },
       "is a symbolic link; remove it (rm -r "},
      {"file", [](const fs::path& p) { std::ofstream(p) << "x"; }, "is not a folder; remove it (rm -r "},
      {"open", [](const fs::path& p) {
         fs::create_directory(p);
         fs::permissions(p, fs::perms::all);
       },
       "is open to other users (mode 777); close it (chmod 700 "},
  };
  if (geteuid() == 0) {
    cases.push_back({"owner", [](const fs::path& p) {
                       fs::create_directory(p);
                       fs::permissions(p, fs::perms::owner_all);
                       ASSERT_EQ(chown(p.c_str(), 65534, 65534), 0);
                     },
                     "belongs to user 65534; its owner or root must remove it (rm -r "});
  }
  fs::create_directories(base / "elsewhere");
  const fs::path fallback = temp / ("quorvane-" + std::to_string(geteuid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The runtime folder's claim folder is bad: the one under TMPDIR is used instead.
    const fs::path bad = runtime / "quorvane";
    c.make(bad);
    testing::internal::CaptureStderr();
    EXPECT_EQ(handheld::ClaimInstance(root.string(), nullptr), InstanceRole::First);
    std::string note = testing::internal::GetCapturedStderr();
    EXPECT_EQ(note, "quorvane: the lock folder " + bad.string() + " " + c.why + bad.string() + "); using " +
                        fallback.string() + " instead\n");
    EXPECT_EQ(SocketCount(), 0);
    EXPECT_TRUE(fs::exists(fallback));
    handheld::ReleaseInstance();

    // With no runtime folder of ours (one open to others is not), the bad folder is the only one: no
    // rule, and that is said.
    fs::remove_all(fallback);
    c.make(fallback);
    fs::permissions(runtime, fs::perms::all);
    testing::internal::CaptureStderr();
    EXPECT_EQ(handheld::ClaimInstance(root.string(), nullptr), InstanceRole::Unavailable);
    note = testing::internal::GetCapturedStderr();
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    EXPECT_EQ(note, "quorvane: the lock folder " + fallback.string() + " " + c.why + fallback.string() +
                        "); running without the single-instance rule\n");
    EXPECT_NE(handheld::InstanceLockError().find(fallback.string()), std::string::npos);
    EXPECT_FALSE(handheld::AskFirstInstanceToRaise());
    // Nothing was put into or changed in what is not ours.
    EXPECT_TRUE(fs::is_empty(base / "elsewhere"));
    if (std::string(c.name) == "open") {
      EXPECT_EQ(fs::status(bad).permissions() & fs::perms::all, fs::perms::all);
    }
    handheld::ReleaseInstance();
    for (const fs::path& p : {bad, fallback}) {
      if (fs::is_directory(fs::symlink_status(p))) fs::permissions(p, fs::perms::owner_all);
      fs::remove_all(p);
    }
  }
  EXPECT_EQ(handheld::ClaimInstance(root.string(), nullptr), InstanceRole::First);
  EXPECT_EQ(handheld::InstanceLockError(), "");
}

// A claim folder may sit under any path (tests, odd mount points), so any byte may be in its name: a
// note naming one is still one line, its control characters escaped.
TEST_F(SingleInstance, NotesShowTheFolderEscaped) {
  const fs::path odd = base / "t\n\x1b]0;x\a";
  fs::remove_all(runtime);
  const fs::path claim = odd / ("quorvane-" + std::to_string(geteuid()));
  fs::create_directories(claim);
  fs::permissions(claim, fs::perms::all);
  handheld::SetClaimPlacesForTests(runUser.string(), odd.string());
  testing::internal::CaptureStderr();
  EXPECT_EQ(handheld::ClaimInstance(root.string(), nullptr), InstanceRole::Unavailable);
  const std::string note = testing::internal::GetCapturedStderr();
  const std::string shown = base.string() + "/t\\n\\x1b]0;x\\x07/quorvane-" + std::to_string(geteuid());
  EXPECT_EQ(note, "quorvane: the lock folder " + shown + " is open to other users (mode 777); close it (chmod 700 " +
                      shown + "); running without the single-instance rule\n");
  handheld::ReleaseInstance();
}

// Every copy of a user finds the claim in one place, whatever its environment says: a first copy
// started in a desktop session, then copies without XDG_RUNTIME_DIR (su, ssh, cron) or with another
// TMPDIR, are all second. Without a runtime folder of the user's, /tmp/quorvane-<uid> is that place.
TEST_F(SingleInstance, EveryCopyLooksInOnePlaceWhateverItsEnvironment) {
  const fs::path elsewhere = base / "elsewhere";
  fs::create_directories(elsewhere / "run");
  fs::create_directories(elsewhere / "tmp");
  fs::permissions(elsewhere / "run", fs::perms::owner_all, fs::perm_options::replace);
  const std::string session = (elsewhere / "run").string(), other = (elsewhere / "tmp").string();
  struct Environment {
    const char* name;
    const char* runtimeDir;  // XDG_RUNTIME_DIR, nullptr: unset
    const char* tempDir;     // TMPDIR, nullptr: unset
  };
  const std::vector<Environment> later = {
      {"neither variable", nullptr, nullptr},
      {"another TMPDIR", nullptr, other.c_str()},
      {"another runtime folder", other.c_str(), other.c_str()},
      {"the session's", session.c_str(), nullptr},
  };
  for (bool haveRuntime : {true, false}) {
    SCOPED_TRACE(haveRuntime ? "with /run/user/<uid>" : "without /run/user/<uid>");
    if (!haveRuntime) fs::remove_all(runtime);
    const fs::path place =
        haveRuntime ? runtime / "quorvane" : temp / ("quorvane-" + std::to_string(geteuid()));
    OtherCopy first;
    {
      scratch::Environment runtimeDir{"XDG_RUNTIME_DIR", session.c_str()};
      scratch::Environment tempDir{"TMPDIR", session.c_str()};
      first.Start(root.string());
    }
    ASSERT_EQ(ReadByte(first.reports), 'F');
    EXPECT_TRUE(fs::is_directory(place));
    EXPECT_TRUE(fs::is_empty(elsewhere / "run"));
    for (const Environment& environment : later) {
      SCOPED_TRACE(environment.name);
      scratch::Environment runtimeDir{"XDG_RUNTIME_DIR", environment.runtimeDir};
      scratch::Environment tempDir{"TMPDIR", environment.tempDir};
      EXPECT_EQ(handheld::ClaimInstance(root.string(), nullptr), InstanceRole::Second);
      EXPECT_TRUE(handheld::AskFirstInstanceToRaise());
      EXPECT_EQ(ReadByte(first.reports), 'R');
      handheld::ReleaseInstance();
    }
    EXPECT_EQ(first.Quit(), 0);
    EXPECT_TRUE(fs::is_empty(elsewhere / "run"));
    EXPECT_TRUE(fs::is_empty(elsewhere / "tmp"));
  }
}

// A holder answers the next copy at once however many connections sit idle on its socket (a stuck or
// hostile process of the same user, some of them half-way through a request), and closes each idle one
// after its second, or sooner when the newest ones need room.
TEST_F(SingleInstance, IdleConnectionsDoNotKeepTheHolderFromAnswering) {
  OtherCopy first;
  first.Start(root.string());
  ASSERT_EQ(ReadByte(first.reports), 'F');
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, SocketPath().c_str(), sizeof address.sun_path - 1);
  for (int idle : {3, 40}) {
    SCOPED_TRACE(idle);
    std::vector<int> connections;
    for (int i = 0; i < idle; ++i) {
      int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      if (i % 2 == 1) {
        ASSERT_EQ(send(fd, "rai", 3, MSG_NOSIGNAL), 3);
      }
      connections.push_back(fd);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(handheld::ClaimInstance(root.string(), nullptr), InstanceRole::Second);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // no takeover
    EXPECT_TRUE(handheld::AskFirstInstanceToRaise());
    EXPECT_EQ(ReadByte(first.reports), 'R');
    handheld::ReleaseInstance();
    for (int fd : connections) {
      pollfd p{fd, POLLIN, 0};
      char ch = 0;
      EXPECT_TRUE(poll(&p, 1, 30000) == 1 && read(fd, &ch, 1) == 0) << "an idle connection was never closed";
      close(fd);
    }
  }
  EXPECT_EQ(first.Quit(), 0);
}

}  // namespace
