// The batch side of the seam, called as the handheld would call it: box answers and frame dumps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "frontend/batch/session.h"

namespace {

namespace fs = std::filesystem;

TEST(Session, BoxesAreAnsweredOkOrAsToldForYesNo) {
  batch::Session session;
  handheld::FrontEndSeam seam = batch::SeamFor(&session);
  ASSERT_TRUE(seam.answerBox);
  auto answer = [&](uint32_t buttons) { return seam.answerBox(seam.context, u"text", u"Info", buttons); };
  EXPECT_EQ(answer(0), handheld::BoxAnswer::Ok);       // MB_OK
  EXPECT_EQ(answer(1), handheld::BoxAnswer::Ok);       // MB_OKCANCEL
  EXPECT_EQ(answer(4), handheld::BoxAnswer::No);       // MB_YESNO, default No
  EXPECT_EQ(answer(4 | 0x20), handheld::BoxAnswer::No);  // an icon flag does not change the kind
  session.answerYes = true;
  EXPECT_EQ(answer(4), handheld::BoxAnswer::Yes);
  EXPECT_EQ(answer(3), handheld::BoxAnswer::Yes);      // MB_YESNOCANCEL
  EXPECT_EQ(answer(0), handheld::BoxAnswer::Ok);
  EXPECT_EQ(session.boxesAnswered.load(), 7);
}

TEST(Session, FramesAreNumberedPerTestFromOne) {
  fs::path dir = fs::temp_directory_path() / ("quorvane-session-test-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  batch::Session session;
  session.dumpDir = dir.string();
  handheld::FrontEndSeam seam = batch::SeamFor(&session);
  ASSERT_TRUE(seam.frameDrawn);
  handheld::Screen screen(handheld::kScreenPixels, 0x1234);

  seam.frameDrawn(seam.context, screen);  // no test chosen: not dumped
  batch::SetDumpTest(&session, "display");
  for (int i = 0; i < 3; ++i) seam.frameDrawn(seam.context, screen);
  batch::SetDumpTest(&session, "");
  seam.frameDrawn(seam.context, screen);
  batch::SetDumpTest(&session, "3d");
  seam.frameDrawn(seam.context, screen);
  batch::SetDumpTest(&session, "display");
  seam.frameDrawn(seam.context, screen);  // the count goes on where the test left it

  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), dir).string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"3d/0001.rgb565", "display/0001.rgb565", "display/0002.rgb565",
                                             "display/0003.rgb565", "display/0004.rgb565"}));
  EXPECT_EQ(fs::file_size(dir / "display" / "0001.rgb565"), 153600u);
  EXPECT_EQ(batch::DumpError(&session), "");

  // A folder that cannot be made stops the dumps with one line.
  fs::remove_all(dir);
  fs::create_directories(dir.parent_path());
  std::FILE* blocker = std::fopen(dir.string().c_str(), "w");
  ASSERT_TRUE(blocker);
  std::fclose(blocker);
  batch::Session blocked;
  blocked.dumpDir = dir.string();
  blocked.dumpFormat = batch::DumpFormat::Png;
  handheld::FrontEndSeam seam2 = batch::SeamFor(&blocked);
  batch::SetDumpTest(&blocked, "summary");
  seam2.frameDrawn(seam2.context, screen);
  std::string error = batch::DumpError(&blocked);
  EXPECT_EQ(error.rfind("cannot create folder ", 0), 0u) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
