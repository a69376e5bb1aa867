// The fractal tree: its tables, the shape of the branch walk, and the pixels DrawTree leaves.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "bench/tree.h"
#include "tree_support.h"

namespace {

class TreeTest : public PlainDisplayTest {
 protected:
  void SetUp() override {
    PlainDisplayTest::SetUp();
    EXPECT_EQ(BuildSinTable(), SinTable);
    EXPECT_EQ(BuildCosTable(), CosTable);
    frame_.assign(240 * 320, 0);
    surface_ = Surface{0x1234, frame_.data()};
  }

  std::vector<TreeBranch> Walk(int32_t length, int32_t angle, int32_t baseX, int32_t baseY) {
    std::vector<TreeBranch> branches;
    auto collect = [&](const TreeBranch& b) { branches.push_back(b); };
    WalkTree(length, angle, baseX, baseY, collect);
    return branches;
  }

  std::vector<uint16_t> frame_;
  Surface surface_{};
};

TEST_F(TreeTest, TablesHoldTruncatedValuesOfTheShortRadianConstant) {
  struct Entry { int degrees, sine, cosine; };
  const Entry entries[] = {{-360, 0, 10000}, {-90, -10000, 0}, {0, 0, 10000},   {1, 174, 9998},
                           {30, 4999, 8660}, {45, 7071, 7071}, {60, 8660, 5000}, {89, 9998, 174},
                           {90, 10000, 0},   {180, 0, -10000}, {359, -174, 9998}};
  for (const Entry& e : entries) {
    SCOPED_TRACE(e.degrees);
    EXPECT_EQ(SinTable[e.degrees + 360], e.sine);
    EXPECT_EQ(CosTable[e.degrees + 360], e.cosine);
  }
}

// TreeParams is constant-initialised, so this copy sees the program's start values before any test.
const TreeParamsRecord paramsAtStart = TreeParams;

TEST(TreeParamsTest, StartValues) {
  EXPECT_EQ(paramsAtStart.branchAngle, 0);
  EXPECT_EQ(paramsAtStart.minBranchLength, 8);
  EXPECT_EQ(paramsAtStart.explorerTrunkLength, 60);
}

TEST_F(TreeTest, SizeFollowsTheMinimumBranchLength) {
  struct Case { int32_t trunk, minimum; size_t branches; };
  const Case cases[] = {
      {60, 8, 127},   // 60 45 33 24 18 13 9: seven levels
      {60, 1, 4095},  // twelve levels, down to length 1
      {60, 50, 1},    // the trunk alone
      {8, 8, 1},      // exactly the minimum: drawn, its children (6) are not
      {7, 8, 0},      // below the minimum: nothing
      {0, 1, 0},      // the Flicker test's first frame
      {-5, 1, 0},
  };
  TreeParams.branchAngle = 30;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.trunk << " / " << c.minimum);
    TreeParams.minBranchLength = c.minimum;
    EXPECT_EQ(Walk(c.trunk, 90, 120, 220).size(), c.branches);
  }
}

TEST_F(TreeTest, EndPointsUseTruncatingDivision) {
  TreeParams.minBranchLength = 50;
  const std::vector<TreeBranch> up = Walk(60, 90, 120, 220);
  ASSERT_EQ(up.size(), 1u);
  EXPECT_EQ(up[0].endX, 120);
  EXPECT_EQ(up[0].endY, 160);
  // 100 x 8660 / 10000 = 86 and 100 x 4999 / 10000 = 49, both truncated.
  TreeParams.minBranchLength = 76;
  const std::vector<TreeBranch> thirty = Walk(100, 30, 10, 200);
  ASSERT_EQ(thirty.size(), 1u);
  EXPECT_EQ(thirty[0].endX, 96);
  EXPECT_EQ(thirty[0].endY, 151);
  // Toward negative values the division truncates toward zero too: 100 x -1736 / 10000 = -17.
  const std::vector<TreeBranch> left = Walk(100, 100, 120, 220);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].endX, 120 + (100 * CosTable[460]) / 10000);
  EXPECT_EQ(left[0].endX, 103);
}

TEST_F(TreeTest, DrawingOrderIsBranchThenFirstSubtreeThenSecond) {
  TreeParams.branchAngle = 30;
  TreeParams.minBranchLength = 33;  // lengths 60, 45, 33: three levels
  const std::vector<TreeBranch> b = Walk(60, 90, 120, 220);
  const int32_t angles[] = {90, 120, 150, 90, 60, 90, 30};
  const int32_t lengths[] = {60, 45, 33, 33, 45, 33, 33};
  ASSERT_EQ(b.size(), 7u);
  for (size_t i = 0; i < b.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(b[i].angle, angles[i]);
    EXPECT_EQ(b[i].length, lengths[i]);
  }
  // Children start where their parent ends.
  EXPECT_EQ(b[1].baseX, b[0].endX);
  EXPECT_EQ(b[1].baseY, b[0].endY);
  EXPECT_EQ(b[4].baseX, b[0].endX);
  EXPECT_EQ(b[4].baseY, b[0].endY);
  EXPECT_EQ(b[5].baseX, b[4].endX);
}

TEST_F(TreeTest, ChildAnglesTakeTheRemainderOfTruncatingDivision) {
  struct Case { int32_t branchAngle, first, second; };
  const Case cases[] = {
      {121, 211, -31},   // 90 - 121 stays -31, 211 stays
      {310, 40, -220},   // 400 becomes 40
      {490, 220, -40},   // -400 becomes -40
      {270, 0, -180},    // 360 becomes 0
  };
  TreeParams.minBranchLength = 45;  // the trunk and its two children
  for (const Case& c : cases) {
    SCOPED_TRACE(c.branchAngle);
    TreeParams.branchAngle = c.branchAngle;
    const std::vector<TreeBranch> b = Walk(60, 90, 120, 220);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_EQ(b[1].angle, c.first);
    EXPECT_EQ(b[2].angle, c.second);
  }
}

TEST_F(TreeTest, HugeBranchAnglesStayInsideTheTables) {
  // The explorer changes branchAngle without bound; every lookup must still land in -360..359 (ASan
  // would also catch a read past the tables).
  const int32_t angles[] = {INT32_MAX, INT32_MIN, INT32_MIN + 1, 1000000007, -999999999, 719, -721};
  TreeParams.minBranchLength = 4;
  for (int32_t angle : angles) {
    SCOPED_TRACE(angle);
    TreeParams.branchAngle = angle;
    const std::vector<TreeBranch> b = Walk(60, 90, 120, 220);
    EXPECT_EQ(b.size(), 511u);
    for (const TreeBranch& branch : b) {
      ASSERT_GE(branch.angle, -359);
      ASSERT_LE(branch.angle, 359);
    }
  }
  // A caller's angle outside the tables is reduced the same way.
  TreeParams.minBranchLength = 50;
  const std::vector<TreeBranch> b = Walk(60, 450, 120, 220);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(b[0].endY, 160);
}

TEST_F(TreeTest, ZeroBranchAngleCollapsesIntoOneLine) {
  // Both children continue straight on: one vertical line of 60 + 45 + 33 + 24 + 18 + 13 + 9 = 202
  // pixels from (120, 220) up to (120, 18), level k drawn 2^k times.
  TreeParams.branchAngle = 0;
  TreeParams.minBranchLength = 8;
  const std::vector<TreeBranch> b = Walk(60, 90, 120, 220);
  ASSERT_EQ(b.size(), 127u);
  int32_t nine = 0;
  for (const TreeBranch& branch : b) nine += branch.length == 9 ? 1 : 0;
  EXPECT_EQ(nine, 64);

  DrawTree(60, 90, 120, 220, &surface_);
  for (int32_t y = 0; y < 320; ++y) {
    for (int32_t x = 0; x < 240; ++x) {
      const bool onLine = x == 120 && y >= 18 && y <= 220;
      ASSERT_EQ(frame_[y * 240 + x], onLine ? 0x1234 : 0) << x << ", " << y;
    }
  }
}

TEST_F(TreeTest, DrawTreeDrawsEveryBranchAsALine) {
  // The tree's pixels are exactly the union of its branches drawn one by one.
  TreeParams.branchAngle = 45;
  TreeParams.minBranchLength = 8;
  DrawTree(60, 90, 120, 280, &surface_);
  std::vector<uint16_t> expected(240 * 320, 0);
  Surface pen{0x1234, expected.data()};
  for (const TreeBranch& b : Walk(60, 90, 120, 280)) DrawLine(&pen, b.baseX, b.baseY, b.endX, b.endY);
  EXPECT_EQ(frame_, expected);
  // Lines leaving the screen are clipped pixel by pixel, never written outside the buffer.
  DrawTree(200, 90, 120, 10, &surface_);
  DrawTree(200, 0, -50, 300, &surface_);
}

}  // namespace
