// The handheld's bitmap fonts: the parser against the malformed table, layout and rasterizing over a
// small font, the committed fonts themselves, and what the window system does with a device root whose
// fonts are there, broken or missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "font_cases.h"
#include "handheld/device.h"
#include "handheld/files.h"
#include "handheld/font.h"
#include "handheld/text.h"
#include "scratch.h"
#include "support/fresh_device.h"

namespace fs = std::filesystem;
using fonttest::Bytes;

namespace {

const fs::path kCommittedFonts = fs::path(QUORVANE_SOURCE_DIR) / "device" / "Windows" / "Fonts";

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

fonttest::FontCase Case(const std::string& name) {
  for (fonttest::FontCase& k : fonttest::MalformedFontCases())
    if (k.name == name) return k;
  ADD_FAILURE() << "no case " << name;
  return {};
}

// Every pixel the rasterizer hands out, by position (a pixel handed out twice keeps the last).
std::map<std::pair<int, int>, unsigned> Pixels(const handheld::Font& font, int x, int y, std::u16string_view text) {
  std::map<std::pair<int, int>, unsigned> out;
  handheld::RasterizeLine(font, x, y, text, [&](int px, int py, unsigned c) { out[{px, py}] = c; });
  return out;
}

TEST(FontFile, SmallFontRoundTrips) {
  const Bytes bytes = handheld::SerializeFont(fonttest::SmallFont());
  handheld::Font font;
  std::string error;
  ASSERT_TRUE(handheld::ParseFont(bytes.data(), bytes.size(), &font, &error)) << error;
  EXPECT_EQ(font.name, "Test Sans");
  EXPECT_EQ(handheld::SerializeFont(font), bytes);
}

TEST(FontFile, MalformedFilesAreRefusedWithAReasonAndLeaveTheFontAlone) {
  for (const fonttest::FontCase& k : fonttest::MalformedFontCases()) {
    SCOPED_TRACE(k.name);
    handheld::Font font = fonttest::SmallFont();
    font.name = "untouched";
    std::string error;
    EXPECT_FALSE(handheld::ParseFont(k.file.data(), k.file.size(), &font, &error));
    EXPECT_NE(error.find(k.error), std::string::npos) << error;
    EXPECT_EQ(font.name, "untouched");
  }
}

TEST(FontLayout, AdvancesKerningAndTheMissingGlyph) {
  const handheld::Font font = fonttest::SmallFont();
  EXPECT_EQ(handheld::LineWidth(font, u""), 0);
  EXPECT_EQ(handheld::LineWidth(font, u"A"), 3);
  EXPECT_EQ(handheld::LineWidth(font, u"AB"), 3 - 1 + 2);
  EXPECT_EQ(handheld::LineWidth(font, u"BA"), 2 + 3);  // kerning is for the pair in its order only
  EXPECT_EQ(handheld::LineWidth(font, u"xA"), 4 + 3);  // the missing glyph's advance
  EXPECT_EQ(handheld::GlyphIndex(font, 'A'), 1);
  EXPECT_EQ(handheld::GlyphIndex(font, 'Z'), 0);
}

TEST(FontLayout, SurrogatePairsAreOneCharacterAndLoneOnesAreReplaced) {
  EXPECT_EQ(handheld::CodePoints(u"A\U0001F600B"), (std::vector<uint32_t>{'A', 0x1F600, 'B'}));
  const std::u16string lone{u'A', char16_t(0xD800), u'B', char16_t(0xDC00)};
  EXPECT_EQ(handheld::CodePoints(lone), (std::vector<uint32_t>{'A', 0xFFFD, 'B', 0xFFFD}));
  EXPECT_EQ(handheld::LineWidth(fonttest::SmallFont(), u"\U0001F600"), 4);  // one missing glyph, not two
}

TEST(FontLayout, GlyphsStandOnTheBaselineAtTheirPen) {
  const handheld::Font font = fonttest::SmallFont();
  // "AB" at (10, 20): the baseline is row 28; A's 2 x 2 ink starts one column after the pen; B's pen
  // is 3 - 1 further on and its pixel sits in the line box's top row.
  const std::map<std::pair<int, int>, unsigned> expected = {
      {{11, 26}, 10}, {{12, 26}, 20}, {{11, 27}, 30}, {{12, 27}, 40}, {{12, 20}, 99}};
  EXPECT_EQ(Pixels(font, 10, 20, u"AB"), expected);
  // Blank coverage is not handed out: the box's hollow middle stays untouched.
  EXPECT_EQ(Pixels(font, 0, 0, u"?").size(), 10u);
}

TEST(FontLayout, NoTextMovesThePenBeyondItsLimit) {
  handheld::Font font = fonttest::SmallFont();
  font.glyphs[1].advance = handheld::kFontMaxAdvance;
  const std::u16string longText(20000, u'A');  // 2.5 million pixels of advances
  EXPECT_EQ(handheld::LineWidth(font, longText), handheld::kMaxLineWidth);
  int rightmost = 0;
  handheld::RasterizeLine(font, 0, 0, longText, [&](int x, int, unsigned) { rightmost = std::max(rightmost, x); });
  EXPECT_LE(rightmost, handheld::kMaxLineWidth + handheld::kFontMaxGlyphSide + 128);
  // Kerning can only pull the pen back as far as the other limit.
  font.glyphs[1].advance = 0;
  font.glyphs[2].advance = 0;
  font.kerning[0].adjust = -8;
  std::u16string pulls;
  for (int i = 0; i < 200000; ++i) pulls += u"AB";
  EXPECT_EQ(handheld::LineWidth(font, pulls), 0);
}

TEST(CommittedFonts, BothWeightsParseAtTheHandheldsSize) {
  for (const char* file : {"QuorvaneSans.qbf", "QuorvaneSans-Bold.qbf"}) {
    SCOPED_TRACE(file);
    const Bytes bytes = ReadBytes(kCommittedFonts / file);
    handheld::Font font;
    std::string error;
    ASSERT_TRUE(handheld::ParseFont(bytes.data(), bytes.size(), &font, &error)) << error;
    EXPECT_EQ(font.pixelSize, handheld::kFontPixels);
    EXPECT_EQ(font.lineHeight, 13);
    EXPECT_EQ(font.name.find("Quorvane Sans"), 0u);
    for (char16_t c = 0x20; c < 0x7F; ++c) EXPECT_NE(handheld::GlyphIndex(font, c), font.missing) << int(c);
    EXPECT_GT(handheld::LineWidth(font, u"Click here to start"), handheld::LineWidth(font, u"Click here"));
  }
  EXPECT_TRUE(fs::exists(kCommittedFonts / "LICENSE.txt"));
}

// The window system's text over a device root of its own (a thread-less device draws on this thread).
class DeviceFonts : public FreshDevice {
 protected:
  void SetUp() override {
    FreshDevice::SetUp();
    ASSERT_FALSE(folder.path().empty());
    fonts = folder.path() / "Windows" / "Fonts";
    fs::create_directories(fonts);
  }
  void TearDown() override { handheld::SetDeviceRoot(QUORVANE_SOURCE_DIR "/device", nullptr); }

  // Makes the folder the device root and returns what the font loading said on stderr.
  std::string UseRoot() {
    EXPECT_TRUE(handheld::SetDeviceRoot(folder.path().string(), nullptr));
    testing::internal::CaptureStderr();
    handheld::LineHeight();
    return testing::internal::GetCapturedStderr();
  }
  void Install(const char* file, const Bytes& bytes) { WriteBytes(fonts / file, bytes); }
  void InstallCommitted(const char* file) { Install(file, ReadBytes(kCommittedFonts / file)); }

  scratch::Folder folder{"fonts"};
  fs::path fonts;
};

TEST_F(DeviceFonts, TheDevicesOwnFontsMeasureAndDraw) {
  InstallCommitted("QuorvaneSans.qbf");
  InstallCommitted("QuorvaneSans-Bold.qbf");
  EXPECT_EQ(UseRoot(), "");
  EXPECT_TRUE(handheld::FontAvailable());
  const Bytes bytes = ReadBytes(kCommittedFonts / "QuorvaneSans-Bold.qbf");
  handheld::Font bold;
  ASSERT_TRUE(handheld::ParseFont(bytes.data(), bytes.size(), &bold, nullptr));
  EXPECT_EQ(handheld::TextWidth(u"About", handheld::FontWeight::Bold), handheld::LineWidth(bold, u"About"));
  EXPECT_NE(handheld::TextWidth(u"About", handheld::FontWeight::Bold), handheld::TextWidth(u"About"));

  handheld::DrawTextLine(handheld::ScreenClip(), 10, 40, u"Hello", handheld::kBlack);
  const handheld::Screen screen = handheld::ScreenForTests();
  int inked = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) inked += screen[static_cast<size_t>(y) * 240 + x] != screen[0] ? 1 : 0;
  EXPECT_GT(inked, 20);
}

TEST_F(DeviceFonts, OneWeightBrokenTheOtherStandsIn) {
  InstallCommitted("QuorvaneSans-Bold.qbf");
  Install("QuorvaneSans.qbf", Case("header-cut").file);
  const std::string said = UseRoot();
  EXPECT_NE(said.find("\\Windows\\Fonts\\QuorvaneSans.qbf cannot be used (shorter than a font's header)"),
            std::string::npos) << said;
  EXPECT_NE(said.find("the other weight stands in"), std::string::npos) << said;
  EXPECT_TRUE(handheld::FontAvailable());
  EXPECT_EQ(handheld::TextWidth(u"About"), handheld::TextWidth(u"About", handheld::FontWeight::Bold));
}

// A font the file layer could not open is named with the reason it recorded, not as missing.
TEST_F(DeviceFonts, AFontThatCannotBeOpenedSaysWhy) {
  InstallCommitted("QuorvaneSans-Bold.qbf");
  fs::create_directories(fonts / "QuorvaneSans.qbf");
  const std::string said = UseRoot();
  EXPECT_NE(said.find("QuorvaneSans.qbf cannot be used (it is a folder); the other weight stands in"),
            std::string::npos) << said;
}

TEST_F(DeviceFonts, NoUsableFontDrawsBoxesAndKeepsTheLayout) {
  Install("QuorvaneSans.qbf", Bytes(2 << 20, 0));  // over the loader's 1 MB limit
  const std::string said = UseRoot();
  EXPECT_NE(said.find("QuorvaneSans.qbf cannot be used (it is larger than 1 MB)"), std::string::npos) << said;
  EXPECT_NE(said.find("QuorvaneSans-Bold.qbf cannot be used (it is missing); texts show as boxes"), std::string::npos)
      << said;
  EXPECT_FALSE(handheld::FontAvailable());
  EXPECT_EQ(handheld::TextWidth(u"OK Yes"), 36);
  EXPECT_EQ(handheld::LineHeight(handheld::FontWeight::Bold), 13);

  // "A B" at (0, 0): two hollow 5 x 8 boxes on the baseline (row 10), the space between them blank.
  handheld::FillRect(handheld::ScreenClip(), RECT{0, 0, 20, 13}, handheld::kWhite);
  handheld::DrawTextLine(handheld::ScreenClip(), 0, 0, u"A B", handheld::kBlack);
  const handheld::Screen screen = handheld::ScreenForTests();
  auto ink = [&](int x, int y) { return screen[static_cast<size_t>(y) * 240 + x] == handheld::kBlack; };
  EXPECT_TRUE(ink(0, 2) && ink(4, 2) && ink(0, 9) && ink(4, 9));  // first box's corners
  EXPECT_FALSE(ink(2, 5));                                         // its hollow middle
  EXPECT_TRUE(ink(12, 2) && ink(16, 9));                           // the second box, 12 pixels on
  for (int x = 6; x < 12; ++x) EXPECT_FALSE(ink(x, 5)) << x;       // the space
  EXPECT_FALSE(ink(0, 1) || ink(0, 10));
}

}  // namespace
