// The 7 x 7 font: the tables BuildFont makes, and where DrawString's cursor puts each glyph (wrap,
// line ends, backspace, case) and in which order it lights a glyph's pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "gfx/font.h"
#include "platform/gapi.h"

namespace {

using Points = std::vector<std::pair<int32_t, int32_t>>;

// Records each pixel WalkString reports, in the order it reports them. No Surface or frame buffer
// takes part, so the text tests below compare plain coordinate lists.
Points TextPoints(const char* text, int32_t x, int32_t y) {
  Points points;
  WalkString(text, x, y, [&](int32_t px, int32_t py) { points.emplace_back(px, py); });
  return points;
}

// The points of single glyphs placed one by one: what a text should draw.
Points Glyphs(std::initializer_list<std::tuple<char, int32_t, int32_t>> placed) {
  Points points;
  for (const auto& [c, x, y] : placed) {
    // WalkString reads up to a terminator, so each glyph becomes a one-character string. Joining
    // the results in list order means a comparison with Glyphs checks drawing order as well as
    // position.
    const char text[2] = {c, 0};
    const Points one = TextPoints(text, x, y);
    points.insert(points.end(), one.begin(), one.end());
  }
  return points;
}

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildFont(); }
};

TEST_F(FontTest, TablesHoldTheCharsetAndBlankElsewhere) {
  // With 54 characters the glyph indexes run from 0 to 53: 'a' is 0, 's' is 18, and 'S' holds the
  // last entry. Other capitals such as 'A' are blank in CharMap, so the table alone does not make
  // text case-blind.
  EXPECT_EQ(std::strlen(FontCharset), 54u);
  EXPECT_STREQ(GlyphTable[0][0], "oooo:::");
  EXPECT_STREQ(GlyphTable[53][6], "::::::o");
  EXPECT_EQ(CharMap[static_cast<unsigned char>('a')], 0);
  EXPECT_EQ(CharMap[static_cast<unsigned char>('s')], 18);
  EXPECT_EQ(CharMap[static_cast<unsigned char>('S')], 53);
  EXPECT_EQ(CharMap[static_cast<unsigned char>('/')], 52);
  EXPECT_EQ(CharMap[static_cast<unsigned char>('A')], kBlankGlyph);
  EXPECT_EQ(CharMap[static_cast<unsigned char>('\\')], kBlankGlyph);
  EXPECT_EQ(CharMap[200], kBlankGlyph);
  for (int n = 0; n < kGlyphCount; ++n)
    for (int row = 0; row < 7; ++row) {
      // Length 7 together with a span of 7 over "o:" means that a row holds nothing but those two
      // characters, so indexing columns 0 to 6 stays inside the string.
      EXPECT_EQ(std::strlen(GlyphTable[n][row]), 7u);
      EXPECT_EQ(std::strspn(GlyphTable[n][row], "o:"), 7u) << n << " row " << row;
    }
  for (int r = 0; r < 7; ++r) EXPECT_STREQ(GlyphTable[kBlankGlyph][r], ":::::::");
  // Building again gives the same tables in the same storage.
  const char* first = GlyphTable[10][3];
  uint8_t before[256];
  std::memcpy(before, CharMap, sizeof before);
  BuildFont();
  // On const char pointers EXPECT_EQ compares addresses, not text, which is what shows that the
  // storage is the same.
  EXPECT_EQ(first, GlyphTable[10][3]);
  EXPECT_EQ(0, std::memcmp(before, CharMap, sizeof before));
}

TEST_F(FontTest, LightsEachGlyphColumnByColumnFromTheTop) {
  Points expected;
  // The column loop must stay outside: the vectors are compared element by element, so the same
  // pixels listed row by row would fail. Glyph 12 is 'm', counting from 'a' at 0.
  for (int col = 0; col < 7; ++col)
    for (int row = 0; row < 7; ++row)
      if (GlyphTable[12][row][col] == 'o') expected.emplace_back(100 + col, 50 + row);
  EXPECT_EQ(TextPoints("m", 100, 50), expected);
  EXPECT_EQ(expected.front(), std::make_pair(100, 50));  // "m" starts with column 0, rows 0..6
  EXPECT_EQ(expected[1], std::make_pair(100, 51));
}

TEST_F(FontTest, CursorMovesAsTheTextSays) {
  std::string thirty(30, 'x');
  Points wrapped;
  // Glyphs advance by 8, so the 29th stands at 2 + 8 * 28 = 226. The next would stand at 234, so
  // it goes to the left margin, x 2, one line of 9 pixels lower, y 19.
  for (int i = 0; i < 29; ++i) {
    const Points one = TextPoints("x", 2 + 8 * i, 10);
    wrapped.insert(wrapped.end(), one.begin(), one.end());
  }
  const Points last = TextPoints("x", 2, 19);
  wrapped.insert(wrapped.end(), last.begin(), last.end());

  struct Case { const char* name; std::string text; int32_t x, y; Points expected; };
  // The wrap limit lies between 230 and 231: from 222 the next glyph lands on 230 and stays, from
  // 223 it would land on 231 and wraps. CR and LF each add 9, so "\r\n" takes y from 10 to 28.
  // Backspace takes 8 off x but does nothing at 2, while 3 becomes -5.
  const Case cases[] = {
      {"empty", "", 2, 10, {}},
      {"thirty letters wrap after 29", thirty, 2, 10, wrapped},
      {"glyph at 222 does not wrap", "ab", 222, 10, Glyphs({{'a', 222, 10}, {'b', 230, 10}})},
      {"glyph at 223 wraps", "ab", 223, 10, Glyphs({{'a', 223, 10}, {'b', 2, 19}})},
      {"CR and LF each start a line", "ab\r\ncd", 2, 10, Glyphs({{'a', 2, 10}, {'b', 10, 10}, {'c', 2, 28}, {'d', 10, 28}})},
      {"backspace draws over", "ab\bc", 2, 10, Glyphs({{'a', 2, 10}, {'b', 10, 10}, {'c', 10, 10}})},
      {"backspace at the margin", "\bc", 2, 10, Glyphs({{'c', 2, 10}})},
      {"backspace at 3", "\bc", 3, 10, Glyphs({{'c', -5, 10}})},
      {"line feed from 297", "\nc", 2, 297, Glyphs({{'c', 2, 306}})},
      {"line feed from 300 stays", "\nc", 2, 300, Glyphs({{'c', 2, 300}})},
      {"codes without a glyph advance blank", "\xC8\\c", 2, 10, Glyphs({{'c', 18, 10}})},
      {"capital S is an s", "S", 2, 10, Glyphs({{'s', 2, 10}})},
  };
  for (const Case& c : cases) EXPECT_EQ(TextPoints(c.text.c_str(), c.x, c.y), c.expected) << c.name;
}

TEST_F(FontTest, LetterCaseDoesNotMatter) {
  EXPECT_EQ(TextPoints("RESULT Summary: 12.5 FPS", 4, 50), TextPoints("result summary: 12.5 fps", 4, 50));
}

TEST_F(FontTest, DrawStringClipsAtTheLeftEdge) {
  std::vector<uint16_t> words(240 * 320, 0);
  DisplayInfo = {240, 320, 2, 480, 16, kfDirect565};
  Surface surface{0x07E0, words.data()};
  // Columns 0 to 3 fall on x -4 to -1 and are dropped, leaving columns 4 to 6 on x 0 to 2. The
  // loops below also look past the glyph, to x 7 and y 8, to catch stray pixels.
  DrawString(&surface, "#", -4, 0);  // a full block, of which columns 4..6 are on the screen
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 8; ++x) EXPECT_EQ(words[y * 240 + x], (y < 7 && x < 3) ? 0x07E0 : 0) << x << "," << y;
}

}  // namespace
