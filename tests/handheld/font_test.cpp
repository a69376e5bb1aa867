// The handheld's bitmap fonts: the parser against the malformed table, layout and rasterizing over a
// small font, and the committed fonts themselves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>

#include "font_cases.h"
#include "handheld/font.h"

namespace fs = std::filesystem;
using fonttest::Bytes;

namespace {

const fs::path kCommittedFonts = fs::path(QUORVANE_SOURCE_DIR) / "device" / "Windows" / "Fonts";

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
    EXPECT_EQ(font.pixelSize, 11);
    EXPECT_EQ(font.lineHeight, 13);
    EXPECT_EQ(font.name.find("Quorvane Sans"), 0u);
    for (char16_t c = 0x20; c < 0x7F; ++c) EXPECT_NE(handheld::GlyphIndex(font, c), font.missing) << int(c);
    EXPECT_GT(handheld::LineWidth(font, u"Click here to start"), handheld::LineWidth(font, u"Click here"));
  }
  EXPECT_TRUE(fs::exists(kCommittedFonts / "LICENSE.txt"));
}

}  // namespace
