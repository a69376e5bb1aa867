// Fixed-point matrices, the vertex transform and projection, and face normals.
#include <gtest/gtest.h>

#include "engine3d/fixed.h"
#include "engine3d/mesh.h"
#include "fixtures.h"

namespace {

// Pins the exact integer results of the fixed-point code, where 1024 stands for 1.0 and an angle
// of 0x40000 is a full turn. The tests go from sine and cosine to rotation matrices and their
// products, then to vertices moved into camera space and projected, and to face normals. Rounding
// is part of the result, so a cosine of -1 is expected as -1023, not -1024.
TEST(FixedMath, SineAndCosineFollowTheRoundingSteps) {
  struct Case { Fixed angle; int32_t s, c; };
  // The values fit adding a half and then cutting toward zero: at 2048 the sine 50.2 becomes 50.7
  // and gives 50, while at -2048 the sine -50.2 becomes -49.7 and gives -49.
  const Case cases[] = {
      {0, 0, 1024},         {0x40000, 0, 1024},  {2048, 50, 1023},   {-2048, -49, 1023},
      {0x8000, 724, 724},   {0x10000, 1024, 0},  {0x20000, 0, -1023}, {0x30000, -1023, 0},
  };
  for (const Case& k : cases) {
    int32_t s = 99, c = 99;
    SineCosine(k.angle, &s, &c);
    EXPECT_EQ(s, k.s) << "angle " << k.angle;
    EXPECT_EQ(c, k.c) << "angle " << k.angle;
  }
}

// One matrix, mostly uninitialised at first, serves all three axes, so each setter has to write
// all sixteen elements; a sine left from the axis before would fail the next comparison.
TEST(FixedMath, RotationsWriteTheirFourElements) {
  Matrix m;
  m.element[3] = 777;  // whatever the matrix held is lost
  SetRotationX(&m, 0x30000);
  const Fixed expectedX[16] = {1024, 0, 0, 0, 0, 0, -1023, 0, 0, 1023, 0, 0, 0, 0, 0, 1024};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.element[i], expectedX[i]) << i;

  SetRotationY(&m, 2048);  // S 50, C 1023
  const Fixed expectedY[16] = {1023, 0, -50, 0, 0, 1024, 0, 0, 50, 0, 1023, 0, 0, 0, 0, 1024};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.element[i], expectedY[i]) << i;

  SetRotationZ(&m, 2048);
  const Fixed expectedZ[16] = {1023, 50, 0, 0, -50, 1023, 0, 0, 0, 0, 1024, 0, 0, 0, 0, 1024};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(m.element[i], expectedZ[i]) << i;
}

// Element 15 is row 3 times column 3. Its one non-zero term, 1024 x 1024, is the fourth, which the
// product leaves out, so even identity times identity ends with 0 there.
TEST(FixedMath, ProductSumsThreeTermsSoCornerBecomesZero) {
  Matrix a, b;
  SetIdentity(&a);
  SetIdentity(&b);
  MultiplyMatrix(&a, &b);
  Matrix euler;
  SetEulerRotation(&euler, 0, 0, 0);
  for (int i = 0; i < 16; ++i) {
    const Fixed expected = (i == 0 || i == 5 || i == 10) ? 1024 : 0;
    EXPECT_EQ(a.element[i], expected) << i;
    EXPECT_EQ(euler.element[i], expected) << i;
  }
}

TEST(FixedMath, EachProductIsShiftedOnItsOwnTowardMinusInfinity) {
  Matrix left{}, right{};
  // Row 0 of left times column 0 of right: three products of -1 x 1, each >> 10 gives -1.
  left.element[0] = left.element[1] = left.element[2] = -1;
  right.element[0] = right.element[4] = right.element[8] = 1;
  MultiplyMatrix(&left, &right);
  EXPECT_EQ(left.element[0], -3);  // one shift of the sum would give -1
  EXPECT_EQ(FixedMul(-1, 1), -1);
  EXPECT_EQ(FixedMul(1, 1), 0);
}

TEST(FixedMath, MultiplyUsesTheOldLeftThroughout) {
  Matrix m;
  // S is 1024 and C is 0, so element 1 of the square is C x S + S x C = 0. Written in place,
  // element 0 would already be -1024 by then and element 1 would come out as -1024.
  SetRotationZ(&m, 0x10000);  // a quarter turn
  MultiplyMatrix(&m, &m);     // aliasing: two quarter turns
  EXPECT_EQ(m.element[0], -1024);
  EXPECT_EQ(m.element[1], 0);
  EXPECT_EQ(m.element[5], -1024);
}

TEST(FixedMath, EulerOrderIsYThenXThenZOnTheLeft) {
  Matrix euler, expected, rx, rz;
  SetEulerRotation(&euler, 0x30000, 0x5400, 2048);
  SetRotationY(&expected, 0x5400);
  SetRotationX(&rx, 0x30000);
  SetRotationZ(&rz, 2048);
  // Each product is rounded on its own, so another order or grouping can change the last bits; an
  // exact match needs this sequence.
  MultiplyMatrix(&expected, &rx);
  MultiplyMatrix(&expected, &rz);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(euler.element[i], expected.element[i]) << i;
  AddTranslation(&euler, 0, 227328, 1126400);
  EXPECT_EQ(euler.element[3], expected.element[3]);
  EXPECT_EQ(euler.element[7], expected.element[7] + 227328);
  EXPECT_EQ(euler.element[11], expected.element[11] + 1126400);
}

TEST(MeshMath, TransformWithIdentityAndTranslation) {
  Matrix m;
  SetIdentity(&m);
  AddTranslation(&m, 0, 0x37800, 1126400);
  Vertex v;
  InitVertex(&v, 1024, 2048, 3072);
  TransformVertex(&v, &m);
  EXPECT_EQ(v.cameraX, 1024);
  EXPECT_EQ(v.cameraY, 229376);
  EXPECT_EQ(v.cameraZ, 1129472);
}

// The table fits the centre (160, 120) plus x * 1024 / (z >> 9). For x 10240 and z 1126400 that is
// 10485760 / 2200 = 4766.25, cut to 4766; for -10240 it is -4766, where rounding down would give
// -4767.
TEST(MeshMath, ProjectionTruncatesTowardZero) {
  struct Case { Fixed cx, cy, cz, sx, sy; };
  const Case cases[] = {
      {0, 0, 512, 163840, 122880},
      {1024, 0, 524288, 164864, 122880},
      {10240, 0, 1126400, 168606, 122880},
      {-10240, 0, 1126400, 159074, 122880},
      {0, 227328, 1126400, 163840, 228690},
      {0, -227328, 1126400, 163840, 17070},
      // Nearer than 0.5 (and behind the eye): divisor 1, no trap, a defined far-off position.
      {1024, 1024, 511, 163840 + (1024 << 10), 122880 + (1024 << 10)},
      {1024, -1024, 0, 163840 + (1024 << 10), 122880 - (1024 << 10)},
      {1024, 0, -5000, 163840 + (1024 << 10), 122880},
      // A shift out of 32 bits wraps (undefined input, defined output).
      {INT32_MIN, INT32_MAX, 512, 163840, WrapAdd(WrapShl(INT32_MAX, 10), 122880)},
  };
  for (const Case& k : cases) {
    Vertex v;
    InitVertex(&v, 0, 0, 0);
    v.cameraX = k.cx;
    v.cameraY = k.cy;
    v.cameraZ = k.cz;
    ProjectVertex(&v);
    EXPECT_EQ(v.screenX, k.sx) << k.cx << "," << k.cy << "," << k.cz;
    EXPECT_EQ(v.screenY, k.sy) << k.cx << "," << k.cy << "," << k.cz;
  }
}

TEST(MeshMath, TransformMeshProjectsEveryVertexInOrder) {
  // Declared first and so destroyed last, when a, b and list are already gone; that is why the
  // mesh must let go of them at the end.
  e3dtest::OwnedMesh owned;
  Mesh& mesh = owned.mesh;
  Vertex a, b;
  InitVertex(&a, 1024, 0, 0);
  InitVertex(&b, 0, -2048, 0);
  Vertex* list[2] = {&a, &b};
  mesh.vertices = list;
  mesh.vertexCount = 2;
  Matrix m;
  SetIdentity(&m);
  AddTranslation(&m, 0, 0, 524288);
  TransformMesh(&mesh, m);
  EXPECT_EQ(a.screenX, 164864);
  EXPECT_EQ(b.screenY, 122880 - 2048);
  mesh.vertices = nullptr;  // not the mesh's to free
  mesh.vertexCount = 0;
}

// The normal is (p1 - p0) x (p2 - p0) scaled to length 1024, so swapping two corners flips it. In
// the last row INT32_MAX - INT32_MIN wraps to -1, which turns the first edge round and makes z
// negative.
TEST(MeshMath, FaceNormals) {
  struct Case { Fixed p[3][3]; Fixed n[3]; };
  const Case cases[] = {
      {{{0, 0, 0}, {1024, 0, 0}, {0, 1024, 0}}, {0, 0, 1024}},
      {{{0, 0, 0}, {0, 1024, 0}, {0, 0, 1024}}, {1024, 0, 0}},
      {{{0, 0, 0}, {0, 2048, 0}, {0, 0, 4096}}, {1024, 0, 0}},
      {{{0, 0, 0}, {1024, 1024, 0}, {0, 0, 1024}}, {724, -724, 0}},
      {{{0, 0, 0}, {0, 0, 1024}, {0, 1024, 0}}, {-1024, 0, 0}},   // opposite order
      {{{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, {0, 0, 0}},             // coinciding corners
      {{{0, 0, 0}, {1024, 1024, 1024}, {2048, 2048, 2048}}, {0, 0, 0}},  // collinear
      // Far-apart corners whose 32-bit differences wrap still give a finite, defined normal.
      {{{INT32_MIN, 0, 0}, {INT32_MAX, 0, 0}, {0, INT32_MAX, 0}}, {0, 0, -1024}},
  };
  for (const Case& k : cases) {
    Vertex v[3];
    VertexRef r[3];
    Face f{};
    for (int i = 0; i < 3; ++i) {
      InitVertex(&v[i], k.p[i][0], k.p[i][1], k.p[i][2]);
      r[i] = VertexRef{&v[i], 0, 0};
      f.corners[i] = &r[i];
    }
    ComputeFaceNormal(&f);
    EXPECT_EQ(f.normalX, k.n[0]);
    EXPECT_EQ(f.normalY, k.n[1]);
    EXPECT_EQ(f.normalZ, k.n[2]);
  }
}

}  // namespace
