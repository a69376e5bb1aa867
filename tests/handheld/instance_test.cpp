// The single-instance claim, between real processes: a forked child plays the other copy of the
// program. The runtime folder is a private temporary one, so nothing of the user's is touched.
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
#include <string>
#include <thread>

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
    fs::create_directory(runtime);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
  }
  void TearDown() override { handheld::ReleaseInstance(); }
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
  static bool WaitFor(const std::atomic<int>& counter, int value) {
    for (int i = 0; i < 500 && counter.load() < value; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return counter.load() >= value;
  }

  scratch::Folder folder{"instance"};
  const fs::path& base = folder.path();
  fs::path runtime = base / "runtime";
  fs::path root = base / "device";
  scratch::Environment runtimeVariable{"XDG_RUNTIME_DIR", runtime.c_str()};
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
  OtherCopy later;
  later.Start(root.string());
  ASSERT_EQ(ReadByte(later.reports), 'S');
  WriteByte(later.commands, 'a');
  EXPECT_EQ(ReadByte(later.reports), '1');
  EXPECT_TRUE(WaitFor(raised, 1));
  EXPECT_EQ(later.Quit(), 0);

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

TEST_F(SingleInstance, UnusableClaimFolderIsReported) {
  // Something that is not our private folder sits where the claim folder goes.
  fs::create_directories(base / "elsewhere");
  fs::create_directory_symlink(base / "elsewhere", runtime / "quorvane");
  EXPECT_EQ(handheld::ClaimInstance(root.string(), nullptr), InstanceRole::Unavailable);
  EXPECT_NE(handheld::InstanceLockError().find("not a folder"), std::string::npos) << handheld::InstanceLockError();
  EXPECT_TRUE(fs::is_empty(base / "elsewhere"));
  EXPECT_FALSE(handheld::AskFirstInstanceToRaise());

  // A folder open to others is closed before use.
  fs::remove(runtime / "quorvane");
  fs::create_directory(runtime / "quorvane");
  fs::permissions(runtime / "quorvane", fs::perms::all);
  EXPECT_EQ(handheld::ClaimInstance(root.string(), nullptr), InstanceRole::First);
  EXPECT_EQ(handheld::InstanceLockError(), "");
  EXPECT_EQ(fs::status(runtime / "quorvane").permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
