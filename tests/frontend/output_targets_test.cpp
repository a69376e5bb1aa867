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

#include <climits>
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

// Standard output by any of its names counts as "-" (the table then moves to stderr, and two outputs
// there are one too many), but the null device, which takes any number of writers, never does.
TEST_F(OutputTargets, EveryNameOfStandardOutputIsKnown) {
  const fs::path captured = dir / "stdout.txt";
  Put(dir / "other.txt", "");
  fs::create_directories(dir / "sub");
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  struct Case {
    std::string name;
    bool standardOutput;
  };
  auto check = [&](const fs::path& into, const std::vector<Case>& cases) {
    const int fd = ::open(into.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(fd, 0);
    dup2(fd, STDOUT_FILENO);
    close(fd);
    // Compared once standard output is back, where the test's report goes.
    std::vector<bool> found;
    for (const Case& c : cases) found.push_back(frontend::WritesStandardOutput(c.name));
    const bool nullTwice = frontend::SameOutputFile("/dev/null", "/dev/null");
    dup2(saved, STDOUT_FILENO);
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(found[i], cases[i].standardOutput) << cases[i].name << " / " << into;
    EXPECT_FALSE(nullTwice);
  };
  check(captured, {{"-", true},
                   {"/dev/stdout", true},
                   {"/dev/fd/1", true},
                   {captured.string(), true},
                   {(dir / "sub" / ".." / "stdout.txt").string(), true},
                   {(dir / "other.txt").string(), false},
                   {"/dev/null", false},
                   {(dir / "new.txt").string(), false},
                   {"", false}});
  check("/dev/null", {{"-", true}, {"/dev/stdout", false}, {"/dev/null", false}});
  close(saved);
}

// In a sticky folder (/tmp) only a file's owner may rename over it. Another user's file that we may
// write is written in place, as the shell's '>' would, instead of failing after the run; one we may
// not write is refused before it. The child plays that other user.
TEST_F(OutputTargets, AFileWeMayWriteButNotReplaceIsWrittenInPlace) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to run a child as another user (nobody, 65534)";
  ASSERT_EQ(chmod(dir.c_str(), 01777), 0);
  const fs::path shared = dir / "shared.json", closed = dir / "closed.json";
  Put(shared, "old bytes of another user's, longer than the new ones");
  Put(closed, "kept");
  ASSERT_EQ(chmod(shared.c_str(), 0666), 0);
  ASSERT_EQ(chmod(closed.c_str(), 0644), 0);
  struct stat before{};
  ASSERT_EQ(stat(shared.c_str(), &before), 0);

  // Exit 0 when every expectation held in the child, else the number of the first that failed.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    std::string error;
    if (!frontend::CheckWritableTarget(shared.string(), &error)) _exit(1);
    if (!frontend::WriteFileAtomic(shared.string(), "new", &error)) _exit(2);
    if (frontend::CheckWritableTarget(closed.string(), &error)) _exit(3);
    if (error != "cannot write " + closed.string() + ": Permission denied") _exit(4);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's check number " << WEXITSTATUS(status) << " failed";
  // The same file, its owner and mode kept, holding the new bytes alone; nothing left beside it.
  struct stat after{};
  ASSERT_EQ(stat(shared.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_mode & 07777, 0666u);
  EXPECT_EQ(Slurp(shared), "new");
  EXPECT_EQ(Slurp(closed), "kept");
  EXPECT_EQ(EntryCount(dir), 2u);
}

// A path near PATH_MAX: its temporary name is cut to fit the path's limit as well as the name's, and a
// folder whose own path leaves no room for one is refused before the run, not after it.
TEST_F(OutputTargets, PathsNearTheLimitAreWrittenOrRefusedBeforehand) {
  const size_t total = PATH_MAX - 2;  // 4094 bytes: a path the kernel takes
  for (size_t nameLength : {200u, 21u, 20u, 1u}) {
    SCOPED_TRACE(nameLength);
    // Folders of 200 bytes, and one shorter, so that the file's path is exactly `total` long.
    fs::path deep = dir / std::to_string(nameLength);
    while (deep.string().size() + 1 + 201 + nameLength < total) deep /= std::string(200, 'd');
    deep /= std::string(total - nameLength - 1 - deep.string().size() - 1, 'e');
    fs::create_directories(deep);
    const std::string path = (deep / std::string(nameLength, 'x')).string();
    ASSERT_EQ(path.size(), total);
    std::string error;
    // The temporary name adds 21 bytes (".tmp-" and 16 digits) to what it keeps of the name, at least 1.
    const bool room = nameLength > 20;
    EXPECT_EQ(frontend::CheckWritableTarget(path, &error), room) << error;
    EXPECT_EQ(frontend::WriteFileAtomic(path, "near the limit", &error), room);
    if (room) {
      EXPECT_EQ(Slurp(path), "near the limit");
    } else {
      EXPECT_TRUE(error.ends_with(": File name too long")) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    EXPECT_EQ(EntryCount(deep), room ? 1u : 0u);
  }
}

// An output inside a folder another writer fills (the frame dumps' DIR/<test>) is found before the run.
TEST_F(OutputTargets, AnOutputInsideAFolderIsFound) {
  fs::create_directories(dir / "out" / "display");
  fs::create_symlink("out", dir / "link");
  const std::string d = dir.string();
  struct Case {
    std::string path, folder;
    bool within;
  };
  const Case cases[] = {
      {d + "/out/display", d + "/out/display", true},
      {d + "/out/integer", d + "/out/integer", true},  // neither made yet
      {d + "/out/display/0001.rgb565", d + "/out/display", true},
      {d + "/link/display/r.json", d + "/out/display", true},
      {"out/display", "./out//display", true},
      {d + "/out/displays", d + "/out/display", false},
      {d + "/out/r.json", d + "/out/display", false},
      {"-", d + "/out/display", false},
      {"", d + "/out/display", false},
  };
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  for (const Case& c : cases) EXPECT_EQ(frontend::OutputWithin(c.path, c.folder), c.within) << c.path << " in " << c.folder;
  fs::current_path(before);
}

}  // namespace
