// The fractal tree: integer-only drawing over two tables of sines and cosines in whole degrees.
//
// Tables: entry i holds sin / cos of (i - 360) degrees times 10000, truncated toward zero, so an angle
// a in -360..359 is looked up at a + 360. The degree-to-radian factor is the ten-digit 0.0174532925 on
// purpose: together with the truncation it makes some entries one below the nearest integer (30
// degrees gives 4999), and every end point of the tree, hence every frame of the Flicker test and the
// explorer, depends on exactly those entries.
//
// DrawTree draws through the caller's locked Surface (its colour is the tree's colour), one DrawLine
// per branch of WalkTree (bench/tree.h), which holds the shape.
#include "bench/tree.h"

#include <cmath>

TreeParamsRecord TreeParams = {0, 8, 60};
int32_t SinTable[720];
int32_t CosTable[720];

namespace {

constexpr double kRadiansPerDegree = 0.0174532925;
constexpr int32_t kTableOffset = 360;

int32_t* FillTable(int32_t* table, double (*function)(double)) {
  for (int32_t i = 0; i < 720; ++i) {
    const double radians = static_cast<double>(i - kTableOffset) * kRadiansPerDegree;
    table[i] = static_cast<int32_t>(function(radians) * 10000.0);
  }
  return table;
}

double Sine(double radians) { return std::sin(radians); }
double Cosine(double radians) { return std::cos(radians); }

}  // namespace

int32_t* BuildSinTable() { return FillTable(SinTable, Sine); }

int32_t* BuildCosTable() { return FillTable(CosTable, Cosine); }

void DrawTree(int32_t length, int32_t angle, int32_t baseX, int32_t baseY, Surface* surface) {
  auto draw = [surface](const TreeBranch& b) { DrawLine(surface, b.baseX, b.baseY, b.endX, b.endY); };
  WalkTree(length, angle, baseX, baseY, draw);
}
