// The device file system: how handheld paths map into the root folder, what can never be reached
// through them, open-always creation, reads and handles, and where the root is looked for.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handheld/device.h"
#include "handheld/files.h"
#include "platform/wince.h"
#include "scratch.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

std::string ReadAll(HANDLE file) {
  std::string text;
  char chunk[3];  // small on purpose: reads continue where the last one stopped
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) text.append(chunk, got);
  return text;
}

HANDLE Open(const std::u16string& path, DWORD disposition) {
  return CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                    nullptr);
}

std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// A root with the install folder, plus a folder beside it that must stay out of reach:
//   base/root/Program Files/Quorvane/bull.3ds   "BULL-DATA"
//   base/outside/secret.txt                     "SECRET"
class DeviceFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(base.empty());
    root = base / "root";
    fs::create_directories(root / "Program Files" / "Quorvane");
    fs::create_directories(base / "outside");
    WriteText(root / "Program Files" / "Quorvane" / "bull.3ds", "BULL-DATA");
    WriteText(base / "outside" / "secret.txt", "SECRET");
    std::string error;
    ASSERT_TRUE(handheld::SetDeviceRoot(root.string(), &error)) << error;
    handheld::ClearMissingFilesOpened();
    handheld::ClearDeviceFileProblems();
  }
  void TearDown() override {
    handheld::CloseAllDeviceFiles();
    handheld::ClearMissingFilesOpened();
    handheld::ClearDeviceFileProblems();
  }
  scratch::Folder folder{"files"};
  const fs::path& base = folder.path();
  fs::path root;
};

TEST_F(DeviceFiles, PathsMapUnderTheRootAndNeverLeaveIt) {
  fs::create_symlink("../../outside/secret.txt", root / "Program Files" / "escape");
  fs::create_directory_symlink("../outside", root / "dirlink-out");
  fs::create_symlink("Program Files/Quorvane/bull.3ds", root / "link-in");
  fs::create_directory_symlink("Program Files", root / "dirlink-in");
  fs::create_symlink(fs::canonical(root).string() + "/Program Files/Quorvane/bull.3ds", root / "abs-in");
  fs::create_symlink(fs::canonical(base).string() + "/outside/secret.txt", root / "abs-out");
  ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
  WriteText(root / "Dup", "upper");
  WriteText(root / "dup", "lower");
  WriteText(root / "Gr\xC3\xBC\xC3\x9F" "e.txt", "UNICODE");

  struct Case {
    std::u16string path;
    const char* expected;  // nullptr: the open must fail
  };
  const std::vector<Case> cases = {
      {u"\\Program Files\\Quorvane\\bull.3ds", "BULL-DATA"},
      {u"\\program files\\quorvane\\BULL.3DS", "BULL-DATA"},  // letter case ignored
      {u"/Program Files/Quorvane/bull.3ds", "BULL-DATA"},     // forward slashes separate too
      {u"Program Files\\\\.\\Quorvane\\bull.3ds", "BULL-DATA"},  // doubled separators and "." vanish
      {u"\\Gr\u00fc\u00dfe.txt", "UNICODE"},                  // UTF-16 names reach UTF-8 files
      {u"\\dup", "lower"},                                    // an exact match wins...
      {u"\\DUP", "upper"},                                    // ...else the bytewise smallest variant
      {u"\\link-in", "BULL-DATA"},                            // links that stay inside are followed
      {u"\\dirlink-in\\quorvane\\bull.3ds", "BULL-DATA"},
      {u"\\abs-in", "BULL-DATA"},
      {u"\\Program Files\\..\\Program Files\\Quorvane\\bull.3ds", nullptr},  // ".." never, even inside
      {u"\\..\\outside\\secret.txt", nullptr},
      {u"..", nullptr},
      {u"C:\\outside\\secret.txt", nullptr},                  // drive letters
      {u"\\Program Files\\escape", nullptr},                  // links that lead out
      {u"\\dirlink-out\\secret.txt", nullptr},
      {u"\\abs-out", nullptr},
      {u"\\fifo", nullptr},                                   // only regular files (and no hang)
      {u"\\Program Files", nullptr},                          // folders are not files
      {u"\\", nullptr},
      {u"", nullptr},
      {u"\\Program Files\\Quorvane\\missing.bin", nullptr},   // open-existing never creates
      {u"\\bad\xD800name", nullptr},                          // unpaired surrogate
      {u"\\" + std::u16string(300, u'a'), nullptr},           // longer than the handheld allows
      // A host path is still a device path: it names a file under the root, not the host's file.
      {Widen((base / "outside" / "secret.txt").string()), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path.begin(), c.path.end()));
    HANDLE file = Open(c.path, OPEN_EXISTING);
    if (c.expected == nullptr) {
      EXPECT_EQ(file, INVALID_HANDLE_VALUE);
      continue;
    }
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadAll(file), c.expected);
    EXPECT_TRUE(CloseHandle(file));
  }
  EXPECT_FALSE(fs::exists(root / "Program Files" / "Quorvane" / "missing.bin"));
  EXPECT_TRUE(handheld::MissingFilesOpened().empty());
}

TEST_F(DeviceFiles, CreationCanBeTurnedOffForReaders) {
  handheld::SetCreateMissingFiles(false);
  EXPECT_EQ(Open(u"\\Program Files\\Quorvane\\cowskin.tga", OPEN_ALWAYS), INVALID_HANDLE_VALUE);
  handheld::SetCreateMissingFiles(true);
  EXPECT_FALSE(fs::exists(root / "Program Files" / "Quorvane" / "cowskin.tga"));
  EXPECT_TRUE(handheld::MissingFilesOpened().empty());
  ASSERT_EQ(handheld::DeviceFileProblems().size(), 1u);
  EXPECT_EQ(handheld::DeviceFileProblems()[0].why, "is missing");
}

TEST_F(DeviceFiles, OpenAlwaysCreatesOnlyInsideAnExistingFolder) {
  fs::create_symlink("../outside/made-through-link.txt", root / "dangling");
  fs::create_directory_symlink("../outside", root / "dirlink-out");

  // The texture's path spells the folder in lower case; the file lands in the real folder.
  HANDLE made = Open(u"\\Program Files\\quorvane\\cowskin.tga", OPEN_ALWAYS);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  char buffer[8];
  DWORD got = 99;
  EXPECT_TRUE(ReadFile(made, buffer, sizeof buffer, &got, nullptr));
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(CloseHandle(made));
  ASSERT_TRUE(fs::is_regular_file(root / "Program Files" / "Quorvane" / "cowskin.tga"));
  EXPECT_EQ(fs::file_size(root / "Program Files" / "Quorvane" / "cowskin.tga"), 0u);

  // An existing file is opened, not truncated, and not reported as missing.
  HANDLE existing = Open(u"\\Program Files\\Quorvane\\bull.3ds", OPEN_ALWAYS);
  ASSERT_NE(existing, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadAll(existing), "BULL-DATA");
  CloseHandle(existing);
  HANDLE again = Open(u"\\Program Files\\quorvane\\cowskin.tga", OPEN_ALWAYS);
  ASSERT_NE(again, INVALID_HANDLE_VALUE);
  CloseHandle(again);

  // No folder, no file; never outside; never through a link.
  EXPECT_EQ(Open(u"\\No Such Folder\\bull.3ds", OPEN_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(u"\\..\\outside\\new.txt", OPEN_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(u"\\dangling", OPEN_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(u"\\dirlink-out\\new.txt", OPEN_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_FALSE(fs::exists(root / "No Such Folder"));
  EXPECT_FALSE(fs::exists(base / "outside" / "new.txt"));
  EXPECT_FALSE(fs::exists(base / "outside" / "made-through-link.txt"));

  EXPECT_EQ(handheld::MissingFilesOpened(), std::vector<std::string>{"\\Program Files\\quorvane\\cowskin.tga"});
  handheld::ClearMissingFilesOpened();
  EXPECT_TRUE(handheld::MissingFilesOpened().empty());
}

// Every open that goes wrong is recorded with its reason, so that a run can warn about its data each
// time, not only the first time (when open-always created the file empty).
TEST_F(DeviceFiles, EveryProblemIsRecordedWithItsReason) {
  const fs::path install = root / "Program Files" / "Quorvane";
  fs::create_directories(install / "folder.3ds");
  WriteText(install / "empty.3ds", "");
  WriteText(install / "locked.3ds", "x");
  fs::permissions(install / "locked.3ds", fs::perms::none);
  fs::create_symlink("../../../outside/secret.txt", install / "out.3ds");
  ASSERT_EQ(mkfifo((install / "pipe.3ds").c_str(), 0600), 0);
  WriteText(root / "Program Files" / "file", "x");

  struct Case {
    std::u16string path;
    DWORD disposition;
    const char* why;  // nullptr: opens without a problem
  };
  std::vector<Case> cases = {
      {u"\\Program Files\\Quorvane\\bull.3ds", OPEN_ALWAYS, nullptr},
      {u"\\Program Files\\Quorvane\\new.tga", OPEN_ALWAYS, "was missing (created empty)"},
      {u"\\Program Files\\Quorvane\\empty.3ds", OPEN_ALWAYS, "is empty"},
      {u"\\Program Files\\Quorvane\\gone.3ds", OPEN_EXISTING, "is missing"},
      {u"\\No Folder\\Quorvane\\bull.3ds", OPEN_ALWAYS, "is missing (its folder \\No Folder does not exist)"},
      {u"\\Program Files\\file\\bull.3ds", OPEN_ALWAYS, "is missing (\\Program Files\\file is not a folder)"},
      {u"\\Program Files\\Quorvane\\folder.3ds", OPEN_ALWAYS, "is a folder"},
      {u"\\Program Files\\Quorvane\\out.3ds", OPEN_ALWAYS, "leads outside the device root"},
      {u"\\Program Files\\Quorvane\\pipe.3ds", OPEN_ALWAYS, "is not a regular file"},
      {u"\\..\\outside\\secret.txt", OPEN_ALWAYS, "is not a valid device path"},
  };
  if (geteuid() != 0) {
    cases.push_back({u"\\Program Files\\Quorvane\\locked.3ds", OPEN_ALWAYS, "cannot be opened: Permission denied"});
  }
  std::vector<handheld::DeviceFileProblem> expected;
  for (const Case& c : cases) {
    const std::string path(c.path.begin(), c.path.end());
    HANDLE file = Open(c.path, c.disposition);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    if (c.why != nullptr) expected.push_back({path, c.why});
    // A second open of the same file adds nothing: one entry per file, its first reason.
    file = Open(c.path, c.disposition);
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  }
  const std::vector<handheld::DeviceFileProblem> problems = handheld::DeviceFileProblems();
  ASSERT_EQ(problems.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(problems[i].path, expected[i].path);
    EXPECT_EQ(problems[i].why, expected[i].why) << expected[i].path;
  }
  handheld::ClearDeviceFileProblems();
  EXPECT_TRUE(handheld::DeviceFileProblems().empty());

  // The file created empty is recorded again on the next run, as empty.
  HANDLE again = Open(u"\\Program Files\\Quorvane\\new.tga", OPEN_ALWAYS);
  CloseHandle(again);
  ASSERT_EQ(handheld::DeviceFileProblems().size(), 1u);
  EXPECT_EQ(handheld::DeviceFileProblems()[0].why, "is empty");
}

TEST_F(DeviceFiles, RunningOutOfDescriptorsIsRecorded) {
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    rlimit limit{0, 0};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = 64;
    setrlimit(RLIMIT_NOFILE, &limit);
    while (open("/dev/null", O_RDONLY) >= 0) {}  // every descriptor taken, as by a leaking program
    HANDLE file = Open(u"\\Program Files\\Quorvane\\bull.3ds", OPEN_ALWAYS);
    std::vector<handheld::DeviceFileProblem> problems = handheld::DeviceFileProblems();
    _exit(file == INVALID_HANDLE_VALUE && problems.size() == 1 &&
                  problems[0].why == "cannot be opened: Too many open files"
              ? 0
              : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A link inside the root to a FIFO outside it is refused before the FIFO is opened: nothing outside
// the root sees an open, so no writer waiting on the FIFO is let through.
TEST_F(DeviceFiles, ALinkOutOfTheRootIsRefusedBeforeItsTargetIsOpened) {
  ASSERT_EQ(mkfifo((base / "outside" / "fifo").c_str(), 0600), 0);
  fs::create_symlink("../outside/fifo", root / "to-fifo");
  fs::create_symlink("../outside/secret.txt", root / "to-file");
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, (base / "outside").c_str(), IN_OPEN), 0);
  EXPECT_EQ(Open(u"\\to-fifo", OPEN_ALWAYS), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(u"\\to-file", OPEN_EXISTING), INVALID_HANDLE_VALUE);
  char events[4096];
  EXPECT_EQ(read(watch, events, sizeof events), -1) << "something outside the root was opened";
  // The watch does see an open, as a check of the check.
  HANDLE file = CreateFile(Widen("\\Program Files\\Quorvane\\bull.3ds").c_str(), GENERIC_READ, 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  CloseHandle(file);
  int secret = open((base / "outside" / "secret.txt").c_str(), O_RDONLY);
  close(secret);
  EXPECT_GT(read(watch, events, sizeof events), 0);
  close(watch);
  const std::vector<handheld::DeviceFileProblem> problems = handheld::DeviceFileProblems();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[0].why, "leads outside the device root");
}

TEST_F(DeviceFiles, ReadsAndHandlesBehave) {
  HANDLE file = Open(u"\\Program Files\\Quorvane\\bull.3ds", OPEN_EXISTING);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  char buffer[64] = {};
  DWORD got = 0;
  ASSERT_TRUE(ReadFile(file, buffer, 4, &got, nullptr));
  EXPECT_EQ(std::string(buffer, got), "BULL");
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));  // more than is left
  EXPECT_EQ(std::string(buffer, got), "-DATA");
  ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &got, nullptr));  // at the end
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(ReadFile(file, nullptr, 4, &got, nullptr));
  EXPECT_TRUE(CloseHandle(file));

  // Closed, invalid and null handles are refused without being touched.
  got = 7;
  EXPECT_FALSE(ReadFile(file, buffer, 4, &got, nullptr));
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(CloseHandle(file));
  EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buffer, 4, &got, nullptr));
  EXPECT_FALSE(CloseHandle(INVALID_HANDLE_VALUE));
  EXPECT_FALSE(CloseHandle(nullptr));
  EXPECT_EQ(CreateFile(nullptr, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(Open(u"\\Program Files\\Quorvane\\bull.3ds", 2 /* create-always: the device never asks */),
            INVALID_HANDLE_VALUE);

  // A handle outlives a change of root; later opens use the new one.
  HANDLE held = Open(u"\\Program Files\\Quorvane\\bull.3ds", OPEN_EXISTING);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(handheld::SetDeviceRoot((base / "outside").string(), nullptr));
  EXPECT_EQ(Open(u"\\Program Files\\Quorvane\\bull.3ds", OPEN_EXISTING), INVALID_HANDLE_VALUE);
  HANDLE secret = Open(u"\\SECRET.TXT", OPEN_EXISTING);
  ASSERT_NE(secret, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadAll(secret), "SECRET");
  EXPECT_EQ(ReadAll(held), "BULL-DATA");
  CloseHandle(secret);
  CloseHandle(held);
}

TEST_F(DeviceFiles, RootMustBeAnExistingFolder) {
  std::string error;
  EXPECT_FALSE(handheld::SetDeviceRoot((base / "nowhere").string(), &error));
  EXPECT_NE(error.find("nowhere"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_FALSE(handheld::SetDeviceRoot((base / "outside" / "secret.txt").string(), &error));
  EXPECT_NE(error.find("not a folder"), std::string::npos) << error;
  // The name as typed comes back on one line, harmless to a terminal (a title-setting escape, a bell).
  EXPECT_FALSE(handheld::SetDeviceRoot((base / "x\n\x1b]0;pwned\a").string(), &error));
  EXPECT_EQ(error, "device root \"" + base.string() + "/x\\n\\x1b]0;pwned\\x07\" does not exist");
  // A failed change keeps the old root.
  EXPECT_EQ(handheld::DeviceRoot(), fs::canonical(root).string());
  HANDLE file = Open(u"\\Program Files\\Quorvane\\bull.3ds", OPEN_EXISTING);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

class DeviceRootSearch : public DeviceFiles {
 protected:
  fs::path MakeExecutable(const fs::path& path) {
    fs::create_directories(path.parent_path());
    WriteText(path, "#!/bin/sh\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }
  // The test runner sets it for everyone; here it starts unset.
  scratch::Environment noRootVariable{"QUORVANE_DEVICE_ROOT", nullptr};
};

TEST_F(DeviceRootSearch, OptionThenEnvironmentThenInstallThenBuildTree) {
  fs::path installedExe = MakeExecutable(base / "prefix" / "bin" / "quorvane");
  fs::create_directories(base / "prefix" / "share" / "quorvane" / "device");
  fs::path buildExe = MakeExecutable(base / "build" / "quorvane");
  WriteText(base / "build" / "device-root.txt", (base / "src" / "device").string() + "\n");
  fs::create_directories(base / "src" / "device");
  fs::path bareExe = MakeExecutable(base / "bare" / "quorvane");
  fs::create_directories(base / "usr" / "bin");
  fs::create_symlink(installedExe, base / "usr" / "bin" / "quorvane");

  auto same = [](const std::string& found, const fs::path& want) {
    return !found.empty() && fs::equivalent(found, want);
  };
  EXPECT_TRUE(same(handheld::FindDeviceRoot("", installedExe.string()), base / "prefix/share/quorvane/device"));
  EXPECT_TRUE(same(handheld::FindDeviceRoot("", buildExe.string()), base / "src/device"));
  // Linked into another bin folder: the data is found beside the real executable.
  EXPECT_TRUE(same(handheld::FindDeviceRoot("", (base / "usr/bin/quorvane").string()),
                   base / "prefix/share/quorvane/device"));
  EXPECT_EQ(handheld::FindDeviceRoot("", bareExe.string()), "");

  // Found through PATH when started by its bare name.
  {
    scratch::Environment path("PATH", ("/nonexistent:" + (base / "build").string()).c_str());
    std::string viaPath = handheld::FindDeviceRoot("", "quorvane");
    EXPECT_TRUE(same(viaPath, base / "src/device")) << viaPath;
  }

  // The environment beats the executable's folder; the option beats both. Both are taken as given.
  setenv("QUORVANE_DEVICE_ROOT", "/from/environment", 1);
  EXPECT_EQ(handheld::FindDeviceRoot("", installedExe.string()), "/from/environment");
  EXPECT_EQ(handheld::FindDeviceRoot("/from/option", installedExe.string()), "/from/option");
  setenv("QUORVANE_DEVICE_ROOT", "", 1);  // empty counts as unset
  EXPECT_TRUE(same(handheld::FindDeviceRoot("", buildExe.string()), base / "src/device"));
}

}  // namespace
