// Input named on the command line: read whole but bounded, its failures mapped onto exit 1 (cannot be
// read) or 2 (no file at all, too large); what the user typed echoed back escaped and cut short; and a
// command's standard output checked for lost writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <thread>

#include "frontend/batch/script.h"
#include "frontend/echo.h"
#include "frontend/input_file.h"
#include "frontend/meshinfo.h"
#include "frontend/standard_streams.h"
#include "handheld/files.h"
#include "handheld/scratch.h"
#include "platform/wince.h"

namespace {

namespace fs = std::filesystem;
using frontend::InputStatus;

void Put(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Runs `body` in a child whose descriptor `fd` is replaced by `replacement` (-1: closed); the child's
// exit status is body's result.
int InChild(int fd, const char* replacement, const std::function<int()>& body) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (replacement == nullptr) {
      close(fd);
    } else {
      int opened = open(replacement, fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
      if (opened < 0 || dup2(opened, fd) < 0) _exit(99);
    }
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(EchoText, ControlCharactersAreEscapedAndLongTextIsCut) {
  struct Case {
    std::string in, out;
  };
  const Case cases[] = {
      {"menu", "menu"},
      {"a\tb\nc\rd", "a\\tb\\nc\\rd"},
      {std::string("nul\0here", 8), "nul\\x00here"},
      {"\x1b[31mred", "\\x1b[31mred"},                    // no terminal escape gets through
      {"back\\slash", "back\\\\slash"},                   // so an escape is never ambiguous
      {"del\x7f", "del\\x7f"},
      {"\xC2\x9B" "c1", "\\u009bc1"},                     // C1 controls, as UTF-8
      {"caf\xC3\xA9", "caf\xC3\xA9"},                     // other UTF-8 stays as it is
      {"rtl\xE2\x80\xAEtxt", "rtl\\u202etxt"},            // bidirectional overrides
      {"bad\xFF\xC3", "bad\\xff\\xc3"},                   // bytes that are not UTF-8
      {std::string(50, '9'), std::string(40, '9') + "..."},
      {std::string(40, '9'), std::string(40, '9')},
      {std::string(45, '\n'), [] { std::string s; for (int i = 0; i < 40; ++i) s += "\\n"; return s + "..."; }()},
  };
  for (const Case& c : cases) EXPECT_EQ(frontend::EchoText(c.in), c.out);
  EXPECT_EQ(frontend::EchoText(std::string(10 << 20, '7')).size(), 43u);  // a 10 MB number
  EXPECT_EQ(frontend::EchoText("abcdef", 3), "abc...");
}

TEST(ReadInputFile, ReadsBoundedAndSaysWhichExitStatusAFailureGets) {
  scratch::Folder folder{"input"};
  const fs::path& dir = folder.path();
  Put(dir / "script.txt", "menu 40006\n");
  Put(dir / "big.txt", std::string(5000, 'x'));
  Put(dir / "locked.txt", "secret");
  fs::permissions(dir / "locked.txt", fs::perms::none);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);

  struct Case {
    std::string path;
    size_t limit;
    frontend::Overflow overflow;
    InputStatus status;
    const char* text;   // read, when Ok
    const char* error;  // part of the error, otherwise
  };
  std::vector<Case> cases = {
      {(dir / "script.txt").string(), 100, frontend::Overflow::Refuse, InputStatus::Ok, "menu 40006\n", ""},
      {(dir / "big.txt").string(), 5000, frontend::Overflow::Refuse, InputStatus::Ok, nullptr, ""},
      {(dir / "big.txt").string(), 4999, frontend::Overflow::Refuse, InputStatus::TooLarge, "", "is larger than 4999 bytes"},
      {(dir / "big.txt").string(), 10, frontend::Overflow::Cut, InputStatus::Ok, "xxxxxxxxxx", ""},
      {"/dev/zero", 4u << 20, frontend::Overflow::Refuse, InputStatus::TooLarge, "", "/dev/zero is larger than 4 MiB"},
      {"/dev/null", 100, frontend::Overflow::Refuse, InputStatus::Ok, "", ""},
      {(dir / "missing.txt").string(), 100, frontend::Overflow::Refuse, InputStatus::Unreadable, "",
       "No such file or directory"},
      {dir.string(), 100, frontend::Overflow::Refuse, InputStatus::NotAFile, "", "is a folder, not a file"},
  };
  if (geteuid() != 0) {
    cases.push_back({(dir / "locked.txt").string(), 100, frontend::Overflow::Refuse, InputStatus::Unreadable, "",
                     "Permission denied"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes = "stale", error;
    EXPECT_EQ(frontend::ReadInputFile(c.path, c.limit, c.overflow, &bytes, &error), c.status) << error;
    if (c.status == InputStatus::Ok) {
      EXPECT_EQ(bytes, c.text != nullptr ? std::string(c.text) : std::string(c.limit, 'x'));
    } else {
      EXPECT_TRUE(bytes.empty());
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos);
    }
  }
  EXPECT_EQ(frontend::ExitStatusFor(InputStatus::Ok), 0);
  EXPECT_EQ(frontend::ExitStatusFor(InputStatus::Unreadable), 1);
  EXPECT_EQ(frontend::ExitStatusFor(InputStatus::NotAFile), 2);
  EXPECT_EQ(frontend::ExitStatusFor(InputStatus::TooLarge), 2);

  // A FIFO is read to its end; standard input closed, or a folder, is no file.
  std::thread writer([&] { Put(dir / "fifo", "from the fifo"); });
  std::string bytes, error;
  EXPECT_EQ(frontend::ReadInputFile((dir / "fifo").string(), 100, frontend::Overflow::Refuse, &bytes, &error),
            InputStatus::Ok);
  writer.join();
  EXPECT_EQ(bytes, "from the fifo");
  auto readStdin = [] {
    std::string text, why;
    InputStatus status = frontend::ReadInputFile("-", 100, frontend::Overflow::Refuse, &text, &why);
    return status == InputStatus::NotAFile && why.find("standard input") != std::string::npos ? 0 : 1;
  };
  EXPECT_EQ(InChild(STDIN_FILENO, nullptr, readStdin), 0);
  EXPECT_EQ(InChild(STDIN_FILENO, dir.c_str(), readStdin), 0);
}

TEST(FlushStandardOutput, ALostWriteIsReported) {
  auto printAndCheck = [] {
    std::printf("some output\n");
    std::cout << "more output" << std::endl;
    const std::string error = frontend::FlushStandardOutput();
    if (error.empty()) return 0;
    std::fprintf(stderr, "%s\n", error.c_str());
    // The flush of std::endl failed first, so the reason may be gone by now.
    if (error.rfind("cannot write to standard output: ", 0) == 0) return 1;
    return error == "standard output is closed" ? 3 : 2;
  };
  EXPECT_EQ(InChild(STDOUT_FILENO, "/dev/null", printAndCheck), 0);
  EXPECT_EQ(InChild(STDOUT_FILENO, "/dev/full", printAndCheck), 1);
  EXPECT_EQ(InChild(STDOUT_FILENO, nullptr, printAndCheck), 3);
}

// A standard descriptor closed at start stays unusable, as closed, but no file opened later takes its
// number: the table printed to a closed standard output cannot end up in a results file.
TEST(PrepareStandardStreams, AClosedDescriptorKeepsItsNumberAndStaysClosed) {
  const std::string file = (fs::temp_directory_path() / ("streams_test." + std::to_string(getpid()))).string();
  auto outputClosed = [&] {
    frontend::PrepareStandardStreams();
    const int opened = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::printf("the table\n");
    const std::string error = frontend::FlushStandardOutput();
    close(opened);
    if (opened == STDOUT_FILENO) return 1;
    if (fs::file_size(file) != 0) return 2;
    return error == "standard output is closed" ? 0 : 3;
  };
  EXPECT_EQ(InChild(STDOUT_FILENO, nullptr, outputClosed), 0);
  auto inputClosed = [] {
    frontend::PrepareStandardStreams();
    if (open("/dev/null", O_RDONLY) == STDIN_FILENO) return 1;
    std::string text, why;
    const InputStatus status = frontend::ReadInputFile("-", 100, frontend::Overflow::Refuse, &text, &why);
    return status == InputStatus::NotAFile && why == "standard input is closed" ? 0 : 2;
  };
  EXPECT_EQ(InChild(STDIN_FILENO, nullptr, inputClosed), 0);
  fs::remove(file);
}

class MeshInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.empty());
    fs::create_directories(dir / "root" / "Program Files" / "Quorvane");
    ASSERT_TRUE(handheld::SetDeviceRoot((dir / "root").string(), nullptr));
  }
  void TearDown() override { ASSERT_TRUE(handheld::SetDeviceRoot(QUORVANE_SOURCE_DIR "/device", nullptr)); }
  scratch::Folder folder{"meshinfo"};
  const fs::path& dir = folder.path();
  const std::string bull = QUORVANE_SOURCE_DIR "/device/Program Files/Quorvane/bull.3ds";
};

TEST_F(MeshInfo, ReadsOnlyAndCreatesNothingInTheDeviceRoot) {
  std::ostringstream out, err;
  EXPECT_EQ(RunMeshInfo(bull, out, err), 0) << err.str();
  EXPECT_EQ(out.str().rfind("vertices 1131 faces 2214\n", 0), 0u);
  EXPECT_TRUE(fs::is_empty(dir / "root" / "Program Files" / "Quorvane"));
  // The texture it did not find is warned about, as every run warns about the 3D test's files.
  EXPECT_EQ(err.str(), "quorvane: warning: the device file \\Program Files\\quorvane\\cowskin.tga is missing, in device root " +
                           handheld::DeviceRoot() + "\n");
  // The 3D test itself still creates a missing file, as the handheld does.
  HANDLE file = CreateFile(u"\\Program Files\\Quorvane\\cowskin.tga", GENERIC_READ, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

TEST_F(MeshInfo, FailuresGiveOneLineAndTheirExitStatus) {
  struct Case {
    std::string path;
    int status;
    const char* why;
  };
  const Case cases[] = {
      {(dir / "missing.3ds").string(), 1, "No such file or directory"},
      {dir.string(), 2, "is a folder"},
  };
  for (const Case& c : cases) {
    std::ostringstream out, err;
    EXPECT_EQ(RunMeshInfo(c.path, out, err), c.status);
    EXPECT_TRUE(out.str().empty());
    const std::string line = err.str();
    EXPECT_EQ(line.rfind("quorvane: mesh-info: ", 0), 0u) << line;
    EXPECT_NE(line.find(c.why), std::string::npos) << line;
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1);
  }
  // Output that cannot be written (a full disk) fails the command.
  std::ofstream full("/dev/full");
  std::ostringstream err;
  EXPECT_EQ(RunMeshInfo(bull, full, err), 1);
  EXPECT_TRUE(err.str().ends_with("\nquorvane: mesh-info: cannot write the output: No space left on device\n")) << err.str();
}

TEST(ScriptInput, LongLinesAndUnreadableScriptsAreRefusedWithTheirStatus) {
  std::vector<batch::ScriptAction> actions;
  std::string error;
  EXPECT_TRUE(batch::ParseScript("shot " + std::string(4091, 'a') + "\n", &actions, &error)) << error;
  EXPECT_FALSE(batch::ParseScript("idle\nshot " + std::string(4092, 'a') + "\n", &actions, &error));
  EXPECT_EQ(error, "line 2: longer than 4096 bytes");
  // Words are echoed escaped and cut.
  EXPECT_FALSE(batch::ParseScript("key \x1b[2J\n", &actions, &error));
  EXPECT_EQ(error.rfind("line 1: unknown key '\\x1b[2J'", 0), 0u) << error;
  EXPECT_FALSE(batch::ParseScript("menu " + std::string(1000, '9') + "\n", &actions, &error));
  EXPECT_EQ(error, "line 1: '" + std::string(40, '9') + "...' is not a menu ID (1 to 65535)");

  scratch::Folder folder{"script-input"};
  Put(folder.path() / "long.txt", "idle\n" + std::string(5000, '#') + "\n");
  struct Case {
    std::string file;
    int status;
    const char* why;
  };
  const Case cases[] = {
      {folder.path().string(), 2, "is a folder, not a file"},
      {(folder.path() / "missing.txt").string(), 1, "No such file or directory"},
      {"/dev/zero", 2, "is larger than 4 MiB"},
      {(folder.path() / "long.txt").string(), 2, "line 2: longer than 4096 bytes"},
  };
  for (const Case& c : cases) {
    batch::Options options;
    options.command = batch::Command::Script;
    options.file = c.file;
    testing::internal::CaptureStderr();
    const int status = batch::RunScript(options, "", nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, c.status) << c.file;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  }
}

}  // namespace
