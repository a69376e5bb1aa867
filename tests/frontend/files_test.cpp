// Output files are whole or absent; screens encode to PNG and raw exactly.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "frontend/atomic_file.h"
#include "frontend/png_writer.h"

namespace {

namespace fs = std::filesystem;

// A scratch folder named by process id, so test processes running at once stay apart. Two alive in
// one process would share the path, and the second would wipe the first's files.
struct TempDir {
  fs::path path;
  TempDir() {
    path = fs::temp_directory_path() / ("quorvane-files-test-" + std::to_string(::getpid()));
    // An earlier process with the same id may have left its folder behind.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~TempDir() { fs::remove_all(path); }
};

std::string Slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(AtomicFile, WritesWholeAndLeavesNoTemporaryFile) {
  TempDir dir;
  std::string error;
  fs::path target = dir.path / "out.json";
  ASSERT_TRUE(frontend::WriteFileAtomic(target.string(), "first", &error)) << error;
  ASSERT_TRUE(frontend::WriteFileAtomic(target.string(), "second", &error)) << error;
  EXPECT_EQ(Slurp(target), "second");
  // One entry, the target itself: a temporary file left beside it would make two.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(AtomicFile, UnwritableTargetsFailWithOneLineAndNoFile) {
  TempDir dir;
  std::ofstream(dir.path / "plain") << "x";
  // In turn: the parent folder is missing, the parent is a plain file, and the target names a
  // folder.
  std::vector<std::string> targets = {(dir.path / "missing" / "out.json").string(),
                                      (dir.path / "plain" / "out.json").string(), dir.path.string() + "/"};
  // Root ignores permission bits, so the locked folder would refuse nothing there.
  if (::geteuid() != 0) {
    fs::create_directories(dir.path / "locked");
    // Read and execute without write: the folder can be entered, but no file created in it.
    fs::permissions(dir.path / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    targets.push_back((dir.path / "locked" / "out.json").string());
  }
  for (const std::string& target : targets) {
    std::string error;
    EXPECT_FALSE(frontend::WriteFileAtomic(target, "data", &error)) << target;
    // rfind from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(error.rfind("cannot write ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    EXPECT_FALSE(frontend::CheckWritableTarget(target, &error)) << target;
  }
  // Write permission comes back before TempDir deletes the tree, since entries cannot be removed
  // from a folder without it.
  if (::geteuid() != 0) fs::permissions(dir.path / "locked", fs::perms::owner_all);
  std::string error;
  EXPECT_TRUE(frontend::CheckWritableTarget((dir.path / "new.csv").string(), &error)) << error;
  // The check must not leave behind the file it asked about.
  EXPECT_FALSE(fs::exists(dir.path / "new.csv"));
}

TEST(AtomicFile, MakeDirectoriesNestsAndRefusesAFile) {
  TempDir dir;
  std::string error;
  EXPECT_TRUE(frontend::MakeDirectories((dir.path / "a" / "b" / "c").string(), &error)) << error;
  EXPECT_TRUE(fs::is_directory(dir.path / "a" / "b" / "c"));
  std::ofstream(dir.path / "file") << "x";
  EXPECT_FALSE(frontend::MakeDirectories((dir.path / "file" / "d").string(), &error));
  EXPECT_NE(error.find("Not a directory"), std::string::npos) << error;
  // The file itself as the folder: said as it is, not as the "File exists" left over from mkdir.
  EXPECT_FALSE(frontend::MakeDirectories((dir.path / "file").string(), &error));
  EXPECT_NE(error.find("a file of that name is in the way"), std::string::npos) << error;
}

handheld::Screen Gradient() {
  handheld::Screen screen(handheld::kScreenPixels);
  // The unsigned product wraps at 32 bits and its top 16 are kept: for i = 3 it is 0xDAA66D13,
  // giving 0xDAA6. Neighbouring pixels thus differ in both bytes.
  for (int i = 0; i < handheld::kScreenPixels; ++i) screen[i] = static_cast<uint16_t>(i * 2654435761u >> 16);
  screen[0] = 0xFFFF;
  screen[1] = 0x0000;
  screen[2] = 0xF800;
  return screen;
}

TEST(ScreenFiles, RawIsLittleEndianInScreenOrder) {
  handheld::Screen screen = Gradient();
  std::string raw = frontend::EncodeRawFrame(screen);
  ASSERT_EQ(raw.size(), 153600u);
  // With rows of 240, index 241 is the second pixel of the second row, and 76799 is the last
  // pixel. The casts keep a negative char from spreading its sign over the high byte.
  for (int i : {0, 1, 2, 241, 76799})
    EXPECT_EQ(static_cast<uint8_t>(raw[i * 2]) | static_cast<uint8_t>(raw[i * 2 + 1]) << 8, screen[i]) << i;
}

TEST(ScreenFiles, PngDecodesToTheWidenedPixels) {
  handheld::Screen screen = Gradient();
  std::string bytes = frontend::EncodePng(screen);
  ASSERT_FALSE(bytes.empty());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
  EXPECT_EQ(image.width, 240u);
  EXPECT_EQ(image.height, 320u);
  // Set between the two read calls: it selects three bytes per pixel, and PNG_IMAGE_SIZE depends
  // on it.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  for (int i = 0; i < handheld::kScreenPixels; ++i) {
    frontend::Rgb8 c = frontend::WidenRgb565(screen[i]);
    ASSERT_EQ(pixels[i * 3], c.r) << i;
    ASSERT_EQ(pixels[i * 3 + 1], c.g) << i;
    ASSERT_EQ(pixels[i * 3 + 2], c.b) << i;
  }
  // The loop takes its expected values from WidenRgb565, so these literals check that function
  // too. Offsets 0, 3 and 6 are the red bytes of pixels 0, 1 and 2.
  EXPECT_EQ(pixels[0], 255);  // white stays white
  EXPECT_EQ(pixels[3], 0);
  EXPECT_EQ(pixels[6], 255);  // full red
  // Ten pixels are not a full screen, and the result is empty.
  EXPECT_TRUE(frontend::EncodePng(handheld::Screen(10)).empty());
}

}  // namespace
