// What an output name leads to decides how it is written: files (and links to them) are replaced
// whole, streams are written straight through, everything else is refused; temporary names never
// collide and never grow too long; screenshots never leave an empty file; two outputs naming the same
// file are found before a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include "frontend/atomic_file.h"
#include "frontend/png_writer.h"
#include "handheld/scratch.h"

namespace {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

size_t EntryCount(const fs::path& dir) {
  return static_cast<size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

class OutputTargets : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(dir.empty()); }
  scratch::Folder folder{"outputs"};
  const fs::path& dir = folder.path();
};

TEST_F(OutputTargets, FilesAndLinksToThemAreReplacedThroughTheResolvedPath) {
  fs::create_directories(dir / "data");
  Put(dir / "data" / "plain.json", "old");
  fs::permissions(dir / "data" / "plain.json", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  Put(dir / "data" / "linked.json", "old");
  fs::create_symlink("data/linked.json", dir / "link.json");
  fs::create_symlink("data/made-through-link.json", dir / "dangling.json");
  fs::create_symlink("dangling.json", dir / "chain.json");

  struct Case {
    fs::path given, written;
  };
  const Case cases[] = {
      {dir / "data" / "plain.json", dir / "data" / "plain.json"},
      {dir / "link.json", dir / "data" / "linked.json"},
      {dir / "dangling.json", dir / "data" / "made-through-link.json"},  // the link's target is made
      {dir / "new.json", dir / "new.json"},
  };
  for (const Case& c : cases) {
    std::string error;
    ASSERT_TRUE(frontend::WriteFileAtomic(c.given.string(), "new " + c.given.filename().string(), &error)) << error;
    EXPECT_EQ(Slurp(c.written), "new " + c.given.filename().string()) << c.given;
  }
  std::string error;
  ASSERT_TRUE(frontend::WriteFileAtomic((dir / "chain.json").string(), "through two links", &error)) << error;
  EXPECT_EQ(Slurp(dir / "data" / "made-through-link.json"), "through two links");
  // The links are still links, the replaced file kept its mode, and no temporary file is left.
  EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
  EXPECT_TRUE(fs::is_symlink(dir / "dangling.json"));
  EXPECT_EQ(fs::status(dir / "data" / "plain.json").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(EntryCount(dir / "data"), 3u);
  EXPECT_EQ(EntryCount(dir), 5u);
}

TEST_F(OutputTargets, StreamsAreWrittenStraightThrough) {
  // A FIFO: its reader gets the bytes, and it stays a FIFO.
  fs::path fifo = dir / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = Slurp(fifo); });
  std::string error;
  EXPECT_TRUE(frontend::WriteFileAtomic(fifo.string(), "through the fifo", &error)) << error;
  reader.join();
  EXPECT_EQ(received, "through the fifo");
  EXPECT_TRUE(fs::is_fifo(fifo));

  // A character device: written to, not replaced (a full one reports why, as any stream does).
  EXPECT_TRUE(frontend::WriteFileAtomic("/dev/null", "gone", &error)) << error;
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_FALSE(frontend::WriteFileAtomic("/dev/full", "no room", &error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
  EXPECT_TRUE(frontend::CheckWritableTarget("/dev/null", &error)) << error;

  // Standard output, as "-" or by any other name for it, in order after what was printed before.
  fs::path captured = dir / "stdout.txt";
  std::fflush(stdout);
  int saved = dup(STDOUT_FILENO);
  int into = ::open(captured.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(into, 0);
  dup2(into, STDOUT_FILENO);
  std::printf("printed first\n");
  bool dash = frontend::WriteFileAtomic("-", "dash\n", &error);
  bool devStdout = frontend::WriteFileAtomic("/dev/stdout", "dev-stdout\n", &error);
  bool sameFile = frontend::WriteFileAtomic(captured.string(), "by its own name\n", &error);
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(saved);
  close(into);
  EXPECT_TRUE(dash && devStdout && sameFile) << error;
  EXPECT_EQ(Slurp(captured), "printed first\ndash\ndev-stdout\nby its own name\n");
}

TEST_F(OutputTargets, AnythingElseIsRefusedWithOneLineAndNothingWritten) {
  fs::create_directories(dir / "folder");
  fs::create_symlink("missing/out.json", dir / "into-missing");
  fs::create_symlink("loop-b", dir / "loop-a");
  fs::create_symlink("loop-a", dir / "loop-b");
  Put(dir / "plain", "x");
  Put(dir / "read-only", "kept");
  fs::permissions(dir / "read-only", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::create_symlink("read-only", dir / "to-read-only");
  int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, (dir / "socket").c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  struct Case {
    std::string path;
    const char* why;
  };
  std::vector<Case> cases = {
      {(dir / "folder").string(), "it is a folder"},
      {(dir / "socket").string(), "it is a socket"},
      {(dir / "into-missing").string(), "it is a link into a missing folder"},
      {(dir / "loop-a").string(), "Too many levels of symbolic links"},
      {(dir / "missing" / "out.json").string(), "No such file or directory"},
      {(dir / "plain" / "out.json").string(), "Not a directory"},
      {dir.string() + "/", "not a file name"},
      {(dir / "read-only").string(), "it is read-only"},
      {(dir / "to-read-only").string(), "it is read-only"},
  };
  for (const char* device : {"/dev/loop0", "/dev/sda", "/dev/vda", "/dev/nvme0n1"}) {
    if (fs::is_block_file(device)) {
      cases.push_back({device, "it is a block device"});
      break;
    }
  }
  const size_t entries = EntryCount(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string error;
    EXPECT_FALSE(frontend::WriteFileAtomic(c.path, "data", &error));
    EXPECT_EQ(error.rfind("cannot write " + c.path + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    error.clear();
    EXPECT_FALSE(frontend::CheckWritableTarget(c.path, &error));
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
  }
  EXPECT_EQ(EntryCount(dir), entries);
  EXPECT_TRUE(fs::is_empty(dir / "folder"));
  EXPECT_EQ(Slurp(dir / "read-only"), "kept");
  close(listener);
}

TEST_F(OutputTargets, TemporaryNamesNeverCollideAndFitTheNameLimit) {
  // Leftovers of a killed run under the names a run with our pid once chose do not stop the write.
  const fs::path target = dir / "out.json";
  for (int n = 1; n <= 64; ++n) Put(dir / ("out.json.tmp-" + std::to_string(getpid()) + "-" + std::to_string(n)), "");
  std::string error;
  EXPECT_TRUE(frontend::WriteFileAtomic(target.string(), "written", &error)) << error;
  EXPECT_EQ(Slurp(target), "written");

  // Valid names up to the limit of 255 bytes, multibyte characters included.
  std::string accented;
  while (accented.size() + 2 <= 250) accented += "\xC3\xA9";  // é
  for (const std::string& name : {std::string(240, 'a') + ".json", std::string(250, 'b') + ".json",
                                  accented + ".json"}) {
    SCOPED_TRACE(name.size());
    ASSERT_TRUE(frontend::WriteFileAtomic((dir / name).string(), "long", &error)) << error;
    EXPECT_EQ(Slurp(dir / name), "long");
  }
  EXPECT_EQ(EntryCount(dir), 64u + 4u);
}

// The child writes with its file size limited to a few bytes (as on a full disk), then reports.
int WriteWithTinyFileLimit(const std::function<bool()>& write) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit tiny{64, 64};
    setrlimit(RLIMIT_FSIZE, &tiny);
    _exit(write() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(OutputTargets, ScreenshotsTakeTheNextFreeNumberAndLeaveNothingWhenTheyFail) {
  handheld::Screen screen(handheld::kScreenPixels, 0x07E0);
  Put(dir / "quorvane-0001.png", "keep");
  Put(dir / "quorvane-0003.png", "keep");
  std::string error;
  EXPECT_EQ(frontend::WriteNumberedPng(dir.string() + "/", screen, &error), (dir / "quorvane-0002.png").string());
  EXPECT_EQ(frontend::WriteNumberedPng(dir.string(), screen, &error), (dir / "quorvane-0004.png").string());
  EXPECT_EQ(Slurp(dir / "quorvane-0002.png"), frontend::EncodePng(screen));
  EXPECT_EQ(Slurp(dir / "quorvane-0003.png"), "keep");
  EXPECT_EQ(frontend::WriteNumberedPng((dir / "missing").string(), screen, &error), "");
  EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
  EXPECT_EQ(EntryCount(dir), 4u);

  // A write that fails half-way: no quorvane-0005.png, empty or not, and no temporary file; a file
  // being replaced keeps its old bytes.
  Put(dir / "kept.json", "old");
  std::string big(4096, 'x');
  EXPECT_EQ(WriteWithTinyFileLimit([&] { return !frontend::WriteNumberedPng(dir.string(), screen, nullptr).empty(); }), 0);
  EXPECT_EQ(WriteWithTinyFileLimit([&] { return frontend::WriteFileAtomic((dir / "kept.json").string(), big, nullptr); }), 0);
  EXPECT_FALSE(fs::exists(dir / "quorvane-0005.png"));
  EXPECT_EQ(Slurp(dir / "kept.json"), "old");
  EXPECT_EQ(EntryCount(dir), 5u);
}

// A series of shots (the window's F12) goes on from its last number: a name freed behind it is not
// looked at again, a name taken ahead of it is skipped, nothing is replaced, and the end of the
// numbers is an error.
TEST_F(OutputTargets, ScreenshotSeriesGoOnFromTheirLastNumber) {
  handheld::Screen screen(handheld::kScreenPixels, 0x001F);
  Put(dir / "quorvane-0001.png", "keep");
  Put(dir / "quorvane-0003.png", "keep");
  std::string error;
  int next = 1;
  EXPECT_EQ(frontend::WriteNumberedPng(dir.string(), screen, &error, &next), (dir / "quorvane-0002.png").string());
  EXPECT_EQ(next, 3);
  EXPECT_EQ(frontend::WriteNumberedPng(dir.string(), screen, &error, &next), (dir / "quorvane-0004.png").string());
  EXPECT_EQ(next, 5);
  fs::remove(dir / "quorvane-0002.png");
  Put(dir / "quorvane-0005.png", "keep");
  EXPECT_EQ(frontend::WriteNumberedPng(dir.string(), screen, &error, &next), (dir / "quorvane-0006.png").string());
  EXPECT_EQ(next, 7);
  EXPECT_FALSE(fs::exists(dir / "quorvane-0002.png"));
  for (const char* kept : {"quorvane-0001.png", "quorvane-0003.png", "quorvane-0005.png"}) EXPECT_EQ(Slurp(dir / kept), "keep");
  EXPECT_EQ(Slurp(dir / "quorvane-0006.png"), frontend::EncodePng(screen));

  next = 999999;
  Put(dir / "quorvane-999999.png", "keep");
  EXPECT_EQ(frontend::WriteNumberedPng(dir.string(), screen, &error, &next), "");
  EXPECT_NE(error.find("every name is taken"), std::string::npos) << error;
  EXPECT_EQ(next, 999999);
  EXPECT_EQ(EntryCount(dir), 6u);
}

TEST_F(OutputTargets, TwoOutputsNamingOneFileAreFound) {
  fs::create_directories(dir / "sub");
  Put(dir / "same.out", "x");
  fs::create_symlink("same.out", dir / "link.out");
  fs::create_hard_link(dir / "same.out", dir / "hard.out");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string d = dir.string();
  struct Case {
    std::string a, b;
    bool same;
  };
  const Case cases[] = {
      {d + "/same.out", d + "/same.out", true},
      {d + "/same.out", d + "/sub/../same.out", true},
      {d + "/same.out", d + "/link.out", true},
      {d + "/same.out", d + "/hard.out", true},
      {d + "/new.out", d + "/sub/../new.out", true},  // not made yet: the resolved paths match
      {d + "/fifo", d + "/fifo", true},               // a FIFO's reader ends after the first write
      {"-", "-", true},
      {"-", "/dev/stdout", true},
      {d + "/same.out", d + "/new.out", false},
      {d + "/new.out", d + "/sub/new.out", false},
      {"/dev/null", "/dev/null", false},  // takes any number of writers
      {"-", d + "/same.out", false},
      {"", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(frontend::SameOutputFile(c.a, c.b), c.same) << c.a << " / " << c.b;

  std::string error;
  EXPECT_FALSE(frontend::CheckDistinctOutputs(
      {{"--json", d + "/a.json"}, {"--csv", d + "/same.out"}, {"--screenshot", d + "/link.out"}}, &error));
  EXPECT_EQ(error, "--csv and --screenshot both write " + d + "/link.out");
  EXPECT_FALSE(frontend::CheckDistinctOutputs({{"--json", "-"}, {"--csv", "-"}}, &error));
  EXPECT_EQ(error, "--json and --csv both write standard output");
  EXPECT_TRUE(frontend::CheckDistinctOutputs({{"--json", d + "/a.json"}, {"--csv", ""}, {"--screenshot", d + "/a.png"}},
                                             &error));
}

}  // namespace
