// make_assets: writes the 3D test's two data files, bull.3ds and cowskin.tga, from nothing but code.
//
//   make_assets [output folder]            (default: "device/Program Files/Quorvane/")
//   make_assets --preview out.ppm [--angle A] [--landscape]
//   make_assets --stats
//
// --preview draws the model as the 3D test places it (angle A in the test's units, 256 to the turn;
// without --angle, a sheet of eight angles) into a PPM image of 240-pixel rows like the portrait
// display's, or 320-pixel rows with --landscape. --stats prints the parts, their volumes and where the
// model lands on the screen over a whole turn. Neither writes the data files.
//
// The bull is built from swept solids (a body-neck-head tube, legs, horns, ears, tail, a nose ring),
// each a closed surface wound so that (B - A) x (C - A) of every face points out of the solid. The
// model is laid out for the 3D test's placement: it turns about its z axis, which the test's
// three-quarter turn about x makes the screen's vertical (model +z is up on the screen, model x runs
// to the right, model y is depth). Lengths in this file are in the engine's units (1.0 = 1024 in
// Fixed); the file stores 8 units per engine unit, because the loader scales file coordinates by 128
// and 128 / 1024 = 1/8. Every coordinate is written as a whole number of file units, so the loader's
// scaling is exact.
//
// The texture is 256 x 256, 16 bits per pixel (attribute, then 5 bits each of red, green and blue),
// stored bottom row first. The engine projects it along the model's y axis onto the x-z plane over the
// model's extent, and keeps only 4 bits per channel with red and blue exchanged; colours here are
// chosen as the texel the engine will hold, then written in the file layout that turns into it.
//
// Output is deterministic: only +, -, *, / and square roots feed the data (sines come from the
// series below, not the C library), so the files are the same byte for byte on every machine.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------------------------
// Arithmetic that gives the same bits everywhere.

constexpr double kPi = 3.14159265358979323846;

// Cosine by argument reduction to [-pi/4, pi/4] and Taylor series; accurate to about 1e-16 and,
// unlike a library call, identical on every platform.
double SeriesCos(double x) {
  double k = std::floor(x / (kPi / 2) + 0.5);
  double r = x - k * (kPi / 2);
  int quadrant = static_cast<int>(k - 4.0 * std::floor(k / 4.0));
  double r2 = r * r;
  double s = r, c = 1.0, sineTerm = r, cosineTerm = 1.0;
  for (int n = 1; n < 12; ++n) {
    sineTerm *= -r2 / ((2 * n) * (2 * n + 1));
    cosineTerm *= -r2 / ((2 * n - 1) * (2 * n));
    s += sineTerm;
    c += cosineTerm;
  }
  switch (quadrant) {
    case 0: return c;
    case 1: return -s;
    case 2: return -c;
    default: return s;
  }
}
double SeriesSin(double x) { return SeriesCos(x - kPi / 2); }

struct Vec3 {
  double x = 0, y = 0, z = 0;
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
Vec3 Normalize(Vec3 a) {
  double length = std::sqrt(Dot(a, a));
  return length > 0 ? a * (1.0 / length) : a;
}
double Lerp(double a, double b, double t) { return a + (b - a) * t; }

// Catmull-Rom interpolation between p1 and p2 (t from 0 to 1).
double CatmullRom(double p0, double p1, double p2, double p3, double t) {
  double t2 = t * t, t3 = t2 * t;
  return 0.5 * (2 * p1 + (p2 - p0) * t + (2 * p0 - 5 * p1 + 4 * p2 - p3) * t2 + (3 * p1 - p0 - 3 * p2 + p3) * t3);
}

// ---------------------------------------------------------------------------------------------
// The mesh under construction.

struct Face {
  int a, b, c;
};

struct Part {
  const char* name;
  int firstFace, faceCount;
  double volume;
};

struct Model {
  std::vector<Vec3> vertices;  // engine units
  std::vector<Face> faces;
  std::vector<Part> parts;
};

// One ring of a swept solid: centre, the two axes of its section (in the plane the frame gives),
// the half-extents along +first, -first and second axis, and how square the section is (0 = ellipse).
struct Ring {
  Vec3 centre;
  double upExtent, downExtent, sideExtent;
  double squareness;
};

// How the sections of a sweep are oriented.
struct Frame {
  Vec3 fixedAxis;   // when non-zero, every section lies in a plane normal to this axis
  Vec3 reference;   // the section's first axis is this direction made perpendicular to the sweep
};

// Moves a unit-circle point towards the unit square, keeping it on the section's outline.
void SquareUp(double* c, double* s, double squareness) {
  double sc = *c < 0 ? -std::sqrt(-*c) : std::sqrt(*c);
  double ss = *s < 0 ? -std::sqrt(-*s) : std::sqrt(*s);
  *c = Lerp(*c, sc, squareness);
  *s = Lerp(*s, ss, squareness);
}

// Adds a closed solid swept through the rings, with a pole vertex beyond each end (at the given
// distances along the sweep; 0 closes the end flat). Faces are wound outward whatever the rings'
// orientation: the solid's signed volume decides.
void AddSweep(Model* model, const char* name, const std::vector<Ring>& rings, int segments, Frame frame,
              double startPole, double endPole) {
  int firstVertex = static_cast<int>(model->vertices.size());
  int firstFace = static_cast<int>(model->faces.size());
  int count = static_cast<int>(rings.size());
  std::vector<Vec3> tangents(count);
  for (int i = 0; i < count; ++i) {
    if (frame.fixedAxis.x != 0 || frame.fixedAxis.y != 0 || frame.fixedAxis.z != 0) {
      tangents[i] = Normalize(frame.fixedAxis);
    } else {
      Vec3 ahead = rings[std::min(i + 1, count - 1)].centre;
      Vec3 behind = rings[std::max(i - 1, 0)].centre;
      tangents[i] = Normalize(ahead - behind);
    }
  }
  for (int i = 0; i < count; ++i) {
    const Ring& ring = rings[i];
    Vec3 t = tangents[i];
    Vec3 first = Normalize(frame.reference - t * Dot(frame.reference, t));
    Vec3 second = Cross(t, first);
    for (int k = 0; k < segments; ++k) {
      double angle = 2.0 * kPi * k / segments;
      double c = SeriesCos(angle), s = SeriesSin(angle);
      SquareUp(&c, &s, ring.squareness);
      double along = c >= 0 ? ring.upExtent : ring.downExtent;
      model->vertices.push_back(ring.centre + first * (c * along) + second * (s * ring.sideExtent));
    }
  }
  int startPoleIndex = static_cast<int>(model->vertices.size());
  model->vertices.push_back(rings.front().centre - tangents.front() * startPole);
  int endPoleIndex = startPoleIndex + 1;
  model->vertices.push_back(rings.back().centre + tangents.back() * endPole);

  auto at = [&](int ring, int k) { return firstVertex + ring * segments + (k % segments); };
  for (int i = 0; i + 1 < count; ++i) {
    for (int k = 0; k < segments; ++k) {
      model->faces.push_back({at(i, k), at(i + 1, k), at(i + 1, k + 1)});
      model->faces.push_back({at(i, k), at(i + 1, k + 1), at(i, k + 1)});
    }
  }
  for (int k = 0; k < segments; ++k) {
    model->faces.push_back({startPoleIndex, at(0, k), at(0, k + 1)});
    model->faces.push_back({endPoleIndex, at(count - 1, k + 1), at(count - 1, k)});
  }

  // Signed volume by the divergence theorem: positive when the faces wind outward.
  int faceCount = static_cast<int>(model->faces.size()) - firstFace;
  double volume = 0;
  for (int f = firstFace; f < firstFace + faceCount; ++f) {
    const Face& face = model->faces[f];
    volume += Dot(model->vertices[face.a], Cross(model->vertices[face.b], model->vertices[face.c])) / 6.0;
  }
  if (volume < 0) {
    for (int f = firstFace; f < firstFace + faceCount; ++f) std::swap(model->faces[f].b, model->faces[f].c);
    volume = -volume;
  }
  model->parts.push_back({name, firstFace, faceCount, volume});
}

// Rings along a Catmull-Rom curve through the control rings, `steps` rings per span.
std::vector<Ring> SmoothRings(const std::vector<Ring>& control, int steps) {
  std::vector<Ring> out;
  int n = static_cast<int>(control.size());
  for (int i = 0; i + 1 < n; ++i) {
    const Ring& p0 = control[std::max(i - 1, 0)];
    const Ring& p1 = control[i];
    const Ring& p2 = control[i + 1];
    const Ring& p3 = control[std::min(i + 2, n - 1)];
    for (int s = 0; s < steps; ++s) {
      double t = static_cast<double>(s) / steps;
      auto cr = [&](auto field) { return CatmullRom(field(p0), field(p1), field(p2), field(p3), t); };
      Ring r;
      r.centre = {cr([](const Ring& q) { return q.centre.x; }), cr([](const Ring& q) { return q.centre.y; }),
                  cr([](const Ring& q) { return q.centre.z; })};
      r.upExtent = cr([](const Ring& q) { return q.upExtent; });
      r.downExtent = cr([](const Ring& q) { return q.downExtent; });
      r.sideExtent = cr([](const Ring& q) { return q.sideExtent; });
      r.squareness = cr([](const Ring& q) { return q.squareness; });
      out.push_back(r);
    }
  }
  out.push_back(control.back());
  return out;
}

// An ellipsoid as a sweep along its first axis: rings at the cosines of evenly spaced latitudes.
void AddEllipsoid(Model* model, const char* name, Vec3 centre, Vec3 axis, double halfLength, double up,
                  double side, Vec3 upDirection, int rings, int segments) {
  std::vector<Ring> list;
  Vec3 a = Normalize(axis);
  for (int i = 1; i < rings; ++i) {
    double angle = kPi * i / rings;
    double along = -SeriesCos(angle) * halfLength;
    double scale = SeriesSin(angle);
    list.push_back({centre + a * along, up * scale, up * scale, side * scale, 0});
  }
  double pole = halfLength * (1.0 - SeriesCos(kPi / rings));
  AddSweep(model, name, list, segments, Frame{a, upDirection}, pole, pole);
}

// ---------------------------------------------------------------------------------------------
// The bull, as designed (before PlaceDesign): model +x is the head's end, +z is up, the hooves stand on
// z = kGround. The texture regions below are in the same design coordinates.

constexpr double kGround = 30.0;
constexpr double kHornRegionX0 = 166.0;  // the horns lie between these x, above kHornRegionZ
constexpr double kHornRegionX1 = 236.0;
constexpr double kHornRegionZ = 284.0;
constexpr double kHoofTop = kGround + 14.0;
constexpr double kMuzzleX = 246.0;       // the bare skin of the muzzle begins here
constexpr double kEyeX = 206.0, kEyeZ = 250.0, kEyeRadius = 6.0;
constexpr double kTailTuftX = -190.0, kTailTuftTopZ = 150.0;
constexpr Vec3 kNoseRingCentre = {259.0, 0.0, 166.0};
constexpr double kNoseRingRadius = 12.0, kNoseRingThickness = 3.2;

// The bull is designed at a comfortable size, then placed: shifted so the turn's axis runs through the
// middle of its length, scaled, and lifted. The 3D test's image has rows of the display's pitch (240
// pixels on the portrait screen) with the centre of projection at column 160, so only 80 columns lie to
// the right of the axis: the bull's reach around the axis must stay under about 165 units at a depth of
// 1100 for it to stay whole through the turn.
constexpr double kPivotX = 33.0;
constexpr double kPlacedScale = 0.675;
constexpr double kPlacedFloor = 40.0;
Vec3 PlaceDesign(Vec3 design) {
  return {(design.x - kPivotX) * kPlacedScale, design.y * kPlacedScale,
          (design.z - kGround) * kPlacedScale + kPlacedFloor};
}
double DesignX(double placedX) { return placedX / kPlacedScale + kPivotX; }
double DesignZ(double placedZ) { return (placedZ - kPlacedFloor) / kPlacedScale + kGround; }

Model BuildBull() {
  Model model;
  const Vec3 up = {0, 0, 1}, ahead = {1, 0, 0}, down = {0, 0, -1};
  const double z0 = kGround;

  // Body, neck and head: one tube from the rump to the tip of the muzzle.
  std::vector<Ring> spine = {
      {{-192, 0, z0 + 218}, 6, 6, 5, 0.0},
      {{-186, 0, z0 + 216}, 36, 48, 32, 0.2},
      {{-170, 0, z0 + 212}, 56, 78, 52, 0.35},
      {{-138, 0, z0 + 206}, 70, 94, 66, 0.45},
      {{-90, 0, z0 + 200}, 76, 94, 70, 0.5},
      {{-30, 0, z0 + 198}, 80, 92, 72, 0.5},
      {{30, 0, z0 + 204}, 96, 94, 74, 0.5},
      {{78, 0, z0 + 208}, 104, 96, 70, 0.45},
      {{118, 0, z0 + 212}, 84, 92, 58, 0.35},
      {{152, 0, z0 + 218}, 70, 74, 54, 0.3},
      {{180, 0, z0 + 214}, 50, 54, 44, 0.3},
      {{204, 0, z0 + 196}, 42, 46, 39, 0.3},
      {{226, 0, z0 + 170}, 35, 37, 34, 0.3},
      {{244, 0, z0 + 146}, 29, 30, 31, 0.35},
      {{256, 0, z0 + 131}, 21, 22, 27, 0.35},
      {{263, 0, z0 + 123}, 11, 12, 15, 0.25},
  };
  // Sections stand across the centre line; their first axis leans to the model's up.
  AddSweep(&model, "body", SmoothRings(spine, 2), 18, Frame{{0, 0, 0}, up}, 2.0, 3.0);

  // Legs: sections in horizontal planes, from inside the body down to the hooves.
  auto leg = [&](const char* name, double x, double y, bool front) {
    std::vector<Ring> control;
    if (front) {
      control = {{{x - 4, y, z0 + 150}, 28, 28, 22, 0.3},   {{x, y, z0 + 110}, 22, 22, 18, 0.3},
                 {{x + 2, y, z0 + 66}, 14, 15, 14, 0.2},    {{x + 2, y, z0 + 36}, 10, 10, 10, 0.1},
                 {{x + 3, y, z0 + 16}, 13, 13, 12, 0.3},    {{x + 4, y, z0 + 1}, 15, 14, 13, 0.4}};
    } else {
      control = {{{x + 8, y, z0 + 160}, 38, 34, 26, 0.3},   {{x - 4, y, z0 + 120}, 30, 26, 20, 0.3},
                 {{x - 18, y, z0 + 76}, 14, 14, 13, 0.2},   {{x - 12, y, z0 + 40}, 10, 10, 10, 0.1},
                 {{x - 10, y, z0 + 16}, 13, 13, 12, 0.3},   {{x - 9, y, z0 + 1}, 15, 14, 13, 0.4}};
    }
    AddSweep(&model, name, SmoothRings(control, 1), 9, Frame{down, ahead}, 8.0, 0.0);
  };
  leg("front leg, left", 82, -36, true);
  leg("front leg, right", 70, 38, true);
  leg("hind leg, left", -122, -38, false);
  leg("hind leg, right", -134, 40, false);

  // Horns: from the poll outward, then up and a little forward, tapering to a point.
  for (int side = -1; side <= 1; side += 2) {
    double s = side;
    std::vector<Ring> horn = {{{188, s * 26, z0 + 250}, 14, 14, 14, 0},
                              {{190, s * 48, z0 + 258}, 12, 12, 12, 0},
                              {{194, s * 66, z0 + 268}, 9, 9, 9, 0},
                              {{200, s * 82, z0 + 286}, 7, 7, 7, 0},
                              {{208, s * 88, z0 + 306}, 4.5, 4.5, 4.5, 0},
                              {{216, s * 86, z0 + 322}, 2, 2, 2, 0}};
    AddSweep(&model, side < 0 ? "horn, left" : "horn, right", SmoothRings(horn, 1), 7, Frame{{0, 0, 0}, ahead},
             2.0, 6.0);
  }

  // Ears: flat ovals below the horns, sticking out sideways and a little down.
  for (int side = -1; side <= 1; side += 2) {
    double s = side;
    AddEllipsoid(&model, side < 0 ? "ear, left" : "ear, right", {182, s * 56, z0 + 226}, {0, s, -0.35}, 22, 11, 5,
                 {1, 0, 0.2}, 6, 8);
  }

  // Tail: from the top of the rump, back and down, ending in a tuft.
  std::vector<Ring> tail = {{{-186, 0, z0 + 250}, 6, 6, 6, 0},   {{-198, 0, z0 + 238}, 5, 5, 5, 0},
                            {{-204, 0, z0 + 200}, 4.5, 4.5, 4.5, 0}, {{-202, 0, z0 + 150}, 4, 4, 4, 0},
                            {{-198, 0, z0 + 110}, 4, 4, 4, 0}};
  AddSweep(&model, "tail", SmoothRings(tail, 2), 6, Frame{{0, 0, 0}, {0, 1, 0}}, 1.0, 1.0);
  AddEllipsoid(&model, "tail tuft", {-197, 0, z0 + 96}, {0.05, 0, -1}, 22, 9, 9, {1, 0, 0}, 6, 8);

  // Nose ring: a thin torus in the x-z plane through the muzzle.
  {
    std::vector<Ring> loop;
    const int steps = 14;
    for (int i = 0; i <= steps; ++i) {
      double angle = 2.0 * kPi * i / steps;
      Vec3 c = kNoseRingCentre + Vec3{SeriesCos(angle) * kNoseRingRadius, 0, SeriesSin(angle) * kNoseRingRadius};
      loop.push_back({c, kNoseRingThickness, kNoseRingThickness, kNoseRingThickness, 0});
    }
    // A sweep is closed by poles; the ring's two ends meet, so the poles sit at the seam.
    AddSweep(&model, "nose ring", loop, 5, Frame{{0, 0, 0}, {0, 1, 0}}, 0.0, 0.0);
  }
  for (Vec3& v : model.vertices) v = PlaceDesign(v);
  for (Part& p : model.parts) p.volume *= kPlacedScale * kPlacedScale * kPlacedScale;
  return model;
}

// ---------------------------------------------------------------------------------------------
// From engine units to the file and back, as the loader does it.

float FileCoordinate(double engineUnits) { return static_cast<float>(std::floor(engineUnits * 8.0 + 0.5)); }
int32_t LocalFixed(float fileValue) { return static_cast<int32_t>(fileValue * 128.0f); }

struct Box {
  int32_t minX, maxX, minZ, maxZ;
};
Box LocalBox(const Model& model) {
  Box box{1024000, -1024000, 1024000, -1024000};
  for (const Vec3& v : model.vertices) {
    int32_t x = LocalFixed(FileCoordinate(v.x)), z = LocalFixed(FileCoordinate(v.z));
    box.minX = std::min(box.minX, x);
    box.maxX = std::max(box.maxX, x);
    box.minZ = std::min(box.minZ, z);
    box.maxZ = std::max(box.maxZ, z);
  }
  return box;
}

// ---------------------------------------------------------------------------------------------
// The 3DS file.

struct ByteWriter {
  std::vector<uint8_t> bytes;
  void U8(uint8_t v) { bytes.push_back(v); }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
  }
  void F32(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(bits);
  }
  void Text(const char* s) {
    for (; *s; ++s) U8(static_cast<uint8_t>(*s));
    U8(0);
  }
  // Opens a chunk: id and a length patched by Close.
  size_t Open(uint16_t id) {
    size_t start = bytes.size();
    U16(id);
    U32(0);
    return start;
  }
  void Close(size_t start) {
    uint32_t length = static_cast<uint32_t>(bytes.size() - start);
    for (int i = 0; i < 4; ++i) bytes[start + 2 + i] = static_cast<uint8_t>(length >> (8 * i));
  }
};

std::vector<uint8_t> Write3ds(const Model& model) {
  const Box box = LocalBox(model);
  ByteWriter w;
  size_t main = w.Open(0x4D4D);
  {
    size_t version = w.Open(0x0002);
    w.U32(3);
    w.Close(version);

    size_t editor = w.Open(0x3D3D);
    size_t meshVersion = w.Open(0x3D3E);
    w.U32(3);
    w.Close(meshVersion);

    // The material: its name and its texture map, for 3DS readers that look at materials.
    size_t material = w.Open(0xAFFF);
    size_t materialName = w.Open(0xA000);
    w.Text("COWSKIN");
    w.Close(materialName);
    size_t map = w.Open(0xA200);
    size_t mapFile = w.Open(0xA300);
    w.Text("COWSKIN.TGA");
    w.Close(mapFile);
    w.Close(map);
    w.Close(material);

    size_t scale = w.Open(0x0100);  // one unit per unit
    w.F32(1.0f);
    w.Close(scale);

    size_t object = w.Open(0x4000);
    w.Text("bull");
    size_t mesh = w.Open(0x4100);

    size_t vertexList = w.Open(0x4110);
    w.U16(static_cast<uint16_t>(model.vertices.size()));
    for (const Vec3& v : model.vertices) {
      w.F32(FileCoordinate(v.x));
      w.F32(FileCoordinate(v.y));
      w.F32(FileCoordinate(v.z));
    }
    w.Close(vertexList);

    // Mapping coordinates matching the engine's own planar mapping, for other readers.
    size_t mapping = w.Open(0x4140);
    w.U16(static_cast<uint16_t>(model.vertices.size()));
    for (const Vec3& v : model.vertices) {
      double u = static_cast<double>(LocalFixed(FileCoordinate(v.x)) - box.minX) / (box.maxX - box.minX);
      double t = static_cast<double>(LocalFixed(FileCoordinate(v.z)) - box.minZ) / (box.maxZ - box.minZ);
      w.F32(static_cast<float>(u));
      w.F32(static_cast<float>(t));
    }
    w.Close(mapping);

    size_t faceList = w.Open(0x4120);
    w.U16(static_cast<uint16_t>(model.faces.size()));
    for (const Face& f : model.faces) {
      w.U16(static_cast<uint16_t>(f.a));
      w.U16(static_cast<uint16_t>(f.b));
      w.U16(static_cast<uint16_t>(f.c));
      w.U16(7);  // all three edges visible
    }
    size_t group = w.Open(0x4130);
    w.Text("COWSKIN");
    w.U16(static_cast<uint16_t>(model.faces.size()));
    for (size_t i = 0; i < model.faces.size(); ++i) w.U16(static_cast<uint16_t>(i));
    w.Close(group);
    w.Close(faceList);

    w.Close(mesh);
    w.Close(object);
    w.Close(editor);
  }
  w.Close(main);
  return w.bytes;
}

// ---------------------------------------------------------------------------------------------
// The texture.

// A texel as the engine will hold it: 4 bits each of red, green and blue (blue's fourth bit is the
// file's attribute bit), written in the file's layout that converts into it.
struct Texel {
  int red, green, blue;  // 0..15
};
uint16_t FilePixel(Texel t) {
  auto clamp = [](int v) { return std::clamp(v, 0, 15); };
  int r4 = clamp(t.red), g4 = clamp(t.green), b4 = clamp(t.blue);
  // Low bits that the engine drops repeat the top ones, so that image viewers see smooth colours.
  uint16_t blue5 = static_cast<uint16_t>((r4 << 1) | (r4 >> 3));
  uint16_t green5 = static_cast<uint16_t>((g4 << 1) | (g4 >> 3));
  uint16_t red5 = static_cast<uint16_t>(((b4 & 7) << 2) | ((b4 & 7) >> 1));
  uint16_t attribute = static_cast<uint16_t>(b4 >> 3);
  return static_cast<uint16_t>((attribute << 15) | (red5 << 10) | (green5 << 5) | blue5);
}
// What the engine's loader makes of a file pixel.
uint16_t EngineTexel(uint16_t s) {
  uint32_t t = ((s >> 5) & 0x1Eu) + ((s & 0x1Eu) << 6);
  t = (t << 4) + (s >> 12);
  return static_cast<uint16_t>(t);
}

uint32_t Hash(int32_t x, int32_t y, uint32_t seed) {
  uint32_t h = static_cast<uint32_t>(x) * 0x8DA6B343u ^ static_cast<uint32_t>(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 13;
  h *= 0x5BD1E995u;
  h ^= h >> 15;
  return h;
}
double Lattice(int32_t x, int32_t y, uint32_t seed) { return (Hash(x, y, seed) & 0xFFFFFF) / 16777215.0; }

// Smooth value noise in [0, 1].
double ValueNoise(double x, double y, uint32_t seed) {
  double fx = std::floor(x), fy = std::floor(y);
  int32_t ix = static_cast<int32_t>(fx), iy = static_cast<int32_t>(fy);
  double tx = x - fx, ty = y - fy;
  tx = tx * tx * (3 - 2 * tx);
  ty = ty * ty * (3 - 2 * ty);
  double a = Lerp(Lattice(ix, iy, seed), Lattice(ix + 1, iy, seed), tx);
  double b = Lerp(Lattice(ix, iy + 1, seed), Lattice(ix + 1, iy + 1, seed), tx);
  return Lerp(a, b, ty);
}
double Fractal(double x, double y, uint32_t seed, int octaves) {
  double sum = 0, amplitude = 1, total = 0;
  for (int o = 0; o < octaves; ++o) {
    sum += ValueNoise(x, y, seed + static_cast<uint32_t>(o)) * amplitude;
    total += amplitude;
    amplitude *= 0.5;
    x *= 2.03;
    y *= 2.03;
  }
  return sum / total;
}

// The hide at model point (x, z): true where a black patch lies.
bool BlackPatch(double x, double z) {
  double wx = x + 40.0 * (Fractal(x / 70.0, z / 70.0, 11, 3) - 0.5);
  double wz = z + 40.0 * (Fractal(x / 70.0 + 9.7, z / 70.0 + 3.1, 23, 3) - 0.5);
  double n = Fractal(wx / 95.0, wz / 95.0, 5, 4);
  return n < 0.43;
}

Texel HideColour(double x, double z, int u, int v) {
  // Fur: a faint speckle in the green, which carries the most brightness.
  int speckle = static_cast<int>(Hash(u, v, 77) % 3u) - 1;
  const double dxEye = x - kEyeX, dzEye = z - kEyeZ;
  const double eye = std::sqrt(dxEye * dxEye + dzEye * dzEye * 1.6);
  if (eye < kEyeRadius) {
    if (eye < 2.0 && dxEye > 0 && dzEye > 0) return {12, 15, 7};  // the glint
    return {1, 1, 0};
  }
  if (eye < kEyeRadius + 2.0) return {5, 6, 3};  // lid
  // Nose ring, below the muzzle's underside: brass.
  const double dxRing = x - kNoseRingCentre.x, dzRing = z - kNoseRingCentre.z;
  const double ringDistance = std::sqrt(dxRing * dxRing + dzRing * dzRing);
  if (std::fabs(ringDistance - kNoseRingRadius) < kNoseRingThickness + 1.5 && z < kNoseRingCentre.z - 2.0)
    return {13, 11, 2};
  if (x >= kMuzzleX) {
    // The muzzle: dusty pink skin, nostrils black along its front.
    if (x >= 258 && z > kGround + 118 && z < kGround + 138) return {1, 1, 1};
    return {9, 9, 5 + (speckle > 0 ? 1 : 0)};
  }
  if (z >= kHornRegionZ && x >= kHornRegionX0 && x <= kHornRegionX1) {
    // Horns: ivory, darkening to the tips.
    double t = std::clamp((z - kHornRegionZ) / (kGround + 320 - kHornRegionZ), 0.0, 1.0);
    if (t > 0.7) return {4, 5, 2};
    return {static_cast<int>(Lerp(9, 7, t)), static_cast<int>(Lerp(15, 11, t)), static_cast<int>(Lerp(5, 4, t))};
  }
  if (z < kHoofTop) return {2, 2, 1};                                  // hooves
  if (x < kTailTuftX + 14 && z < kTailTuftTopZ) return {1, 1, 0};     // tail tuft
  if (z > kGround + 80 && BlackPatch(x, z)) return {1, 1 + (speckle > 0 ? 1 : 0), 0};
  return {8, 14 + std::max(speckle, 0), 6};
}

std::vector<uint16_t> MakeTexture(const Model& model) {
  const Box box = LocalBox(model);
  std::vector<uint16_t> pixels(256 * 256);
  for (int v = 0; v < 256; ++v) {
    for (int u = 0; u < 256; ++u) {
      // The model point whose corners map into the middle of this texel.
      double x = DesignX((box.minX + (u + 0.5) / 256.0 * (box.maxX - box.minX)) / 1024.0);
      double z = DesignZ((box.minZ + (v + 0.5) / 256.0 * (box.maxZ - box.minZ)) / 1024.0);
      pixels[v * 256 + u] = FilePixel(HideColour(x, z, u, v));
    }
  }
  return pixels;
}

std::vector<uint8_t> WriteTga(const std::vector<uint16_t>& pixels) {
  ByteWriter w;
  w.U8(0);   // no image id
  w.U8(0);   // no colour map
  w.U8(2);   // uncompressed true colour
  w.U16(0);  // colour map: first entry, length, entry size
  w.U16(0);
  w.U8(0);
  w.U16(0);  // origin
  w.U16(0);
  w.U16(256);
  w.U16(256);
  w.U8(16);  // bits per pixel
  w.U8(0);   // bottom row first, no alpha bits
  for (uint16_t p : pixels) w.U16(p);
  return w.bytes;
}

// ---------------------------------------------------------------------------------------------
// Preview: the 3D test's placement and drawing rules, close enough to judge the look.

struct Placed {
  int32_t cameraX, cameraY, cameraZ;
  double screenX, screenY;
};

int32_t FixedSine(int32_t angle, bool cosine) {
  float units = static_cast<float>(angle) * 0.0009765625f;
  double radians = static_cast<double>(units) * 0.024543692606171875;
  double value = cosine ? std::cos(radians) : std::sin(radians);
  return static_cast<int32_t>(value * 1024.0 + 0.5);
}

using Matrix = std::array<int32_t, 16>;
Matrix Rotation(int axis, int32_t angle) {
  Matrix m{};
  m[0] = m[5] = m[10] = m[15] = 1024;
  int32_t s = FixedSine(angle, false), c = FixedSine(angle, true);
  if (axis == 0) { m[5] = c; m[6] = s; m[9] = -s; m[10] = c; }
  if (axis == 1) { m[0] = c; m[2] = -s; m[8] = s; m[10] = c; }
  if (axis == 2) { m[0] = c; m[1] = s; m[4] = -s; m[5] = c; }
  return m;
}
Matrix Multiply(const Matrix& l, const Matrix& r) {
  Matrix out{};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 4; ++k)
      for (int j = 0; j < 3; ++j) out[4 * i + k] += (l[4 * i + j] * r[4 * j + k]) >> 10;
  return out;
}
Matrix Placement(int32_t angleY) {
  Matrix m = Multiply(Multiply(Rotation(1, angleY), Rotation(0, 0x30000)), Rotation(2, 2048));
  m[3] += 0;
  m[7] += 227328;
  m[11] += 1126400;
  return m;
}

std::vector<Placed> PlaceModel(const Model& model, int32_t angleY) {
  Matrix m = Placement(angleY);
  std::vector<Placed> out;
  for (const Vec3& v : model.vertices) {
    int32_t l[3] = {LocalFixed(FileCoordinate(v.x)), LocalFixed(FileCoordinate(v.y)), LocalFixed(FileCoordinate(v.z))};
    int32_t c[3];
    for (int r = 0; r < 3; ++r)
      c[r] = ((m[4 * r] * l[0]) >> 10) + ((m[4 * r + 1] * l[1]) >> 10) + ((m[4 * r + 2] * l[2]) >> 10) + m[4 * r + 3];
    int32_t d = std::max(c[2] >> 9, 1);
    out.push_back({c[0], c[1], c[2], ((c[0] << 10) / d + 163840) / 1024.0, ((c[1] << 10) / d + 122880) / 1024.0});
  }
  return out;
}

// The image is 76,800 pixels in rows of `width` pixels, like the 3D test's with that render pitch.
struct Screen {
  int width, height;
};

void RenderPreview(const Model& model, const std::vector<uint16_t>& filePixels, int32_t angleY, Screen screen,
                   std::vector<uint16_t>* image) {
  image->assign(static_cast<size_t>(screen.width) * screen.height, 0x6464);
  std::vector<Placed> placed = PlaceModel(model, angleY);
  const Box box = LocalBox(model);
  struct Keyed {
    int depth;
    size_t face;
  };
  std::vector<Keyed> order;
  for (size_t f = 0; f < model.faces.size(); ++f) {
    const Placed& a = placed[model.faces[f].a];
    const Placed& b = placed[model.faces[f].b];
    const Placed& c = placed[model.faces[f].c];
    auto q = [](double p) { return static_cast<int32_t>(std::floor(p * 64.0)); };
    int64_t value = static_cast<int64_t>(q(c.screenY) - q(b.screenY)) * (q(a.screenX) - q(b.screenX)) -
                    static_cast<int64_t>(q(a.screenY) - q(b.screenY)) * (q(c.screenX) - q(b.screenX));
    if (value > 0) order.push_back({67107840 / std::max(a.cameraZ, 1024), f});
  }
  std::stable_sort(order.begin(), order.end(), [](const Keyed& l, const Keyed& r) { return l.depth < r.depth; });
  for (const Keyed& k : order) {
    const Face& face = model.faces[k.face];
    const int corners[3] = {face.a, face.b, face.c};
    double sx[3], sy[3], tu[3], tv[3];
    for (int i = 0; i < 3; ++i) {
      const Vec3& v = model.vertices[corners[i]];
      sx[i] = placed[corners[i]].screenX;
      sy[i] = placed[corners[i]].screenY;
      tu[i] = (LocalFixed(FileCoordinate(v.x)) - box.minX) * (256.0 / (box.maxX - box.minX));
      tv[i] = (LocalFixed(FileCoordinate(v.z)) - box.minZ) * (256.0 / (box.maxZ - box.minZ));
    }
    Vec3 p0 = model.vertices[face.a], p1 = model.vertices[face.b], p2 = model.vertices[face.c];
    Vec3 n = Normalize(Cross(p1 - p0, p2 - p0));
    uint16_t shade = static_cast<uint16_t>(((static_cast<int32_t>(n.x * 1024.0) + 1024) >> 7) * 2113);
    double area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
    if (area == 0) continue;
    int x0 = std::max(0, static_cast<int>(std::floor(std::min({sx[0], sx[1], sx[2]}))));
    int x1 = std::min(screen.width - 1, static_cast<int>(std::ceil(std::max({sx[0], sx[1], sx[2]}))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::min({sy[0], sy[1], sy[2]}))));
    int y1 = std::min(screen.height - 1, static_cast<int>(std::ceil(std::max({sy[0], sy[1], sy[2]}))));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        double px = x + 0.5, py = y + 0.5;
        double w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
        double w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
        double w2 = 1.0 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        int u = static_cast<int>(w0 * tu[0] + w1 * tu[1] + w2 * tu[2]) & 255;
        int v = static_cast<int>(w0 * tv[0] + w1 * tv[1] + w2 * tv[2]) & 255;
        (*image)[y * screen.width + x] = static_cast<uint16_t>(EngineTexel(filePixels[v * 256 + u]) + shade);
      }
    }
  }
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

bool WritePpm(const std::string& path, const std::vector<std::vector<uint16_t>>& frames, Screen screen, int columns) {
  int rows = static_cast<int>((frames.size() + columns - 1) / columns);
  int width = screen.width * columns, height = screen.height * rows;
  std::vector<uint8_t> bytes;
  std::string header = "P6 " + std::to_string(width) + " " + std::to_string(height) + " 255\n";
  bytes.assign(header.begin(), header.end());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      size_t frame = static_cast<size_t>((y / screen.height) * columns + x / screen.width);
      uint16_t p = frame < frames.size()
                       ? frames[frame][static_cast<size_t>(y % screen.height) * screen.width + x % screen.width]
                       : 0;
      bytes.push_back(static_cast<uint8_t>(((p >> 11) & 31) * 255 / 31));
      bytes.push_back(static_cast<uint8_t>(((p >> 5) & 63) * 255 / 63));
      bytes.push_back(static_cast<uint8_t>((p & 31) * 255 / 31));
    }
  }
  return WriteFile(path, bytes);
}

// Faces whose corners, as the loader will hold them, enclose no area: the engine could give them no
// normal, so the generator must not make any.
int FlatFaces(const Model& model) {
  int flat = 0;
  for (const Face& f : model.faces) {
    Vec3 p[3];
    const int corners[3] = {f.a, f.b, f.c};
    for (int i = 0; i < 3; ++i) {
      const Vec3& v = model.vertices[corners[i]];
      p[i] = {static_cast<double>(LocalFixed(FileCoordinate(v.x))), static_cast<double>(LocalFixed(FileCoordinate(v.y))),
              static_cast<double>(LocalFixed(FileCoordinate(v.z)))};
    }
    Vec3 n = Cross(p[1] - p[0], p[2] - p[0]);
    if (Dot(n, n) == 0) ++flat;
  }
  return flat;
}

void PrintStats(const Model& model) {
  std::printf("vertices %zu faces %zu (flat faces: %d)\n", model.vertices.size(), model.faces.size(), FlatFaces(model));
  for (const Part& p : model.parts) std::printf("  %-18s %4d faces, volume %.0f\n", p.name, p.faceCount, p.volume);
  double minSx = 1e9, maxSx = -1e9, minSy = 1e9, maxSy = -1e9, minCam = 1e9, maxCam = -1e9;
  for (int32_t angle = 0; angle <= 262144; angle += 1024) {
    for (const Placed& p : PlaceModel(model, angle)) {
      minSx = std::min(minSx, p.screenX);
      maxSx = std::max(maxSx, p.screenX);
      minSy = std::min(minSy, p.screenY);
      maxSy = std::max(maxSy, p.screenY);
      for (int32_t c : {p.cameraX, p.cameraY, p.cameraZ}) {
        minCam = std::min(minCam, c / 1024.0);
        maxCam = std::max(maxCam, c / 1024.0);
      }
    }
  }
  std::printf("over a whole turn: image x %.1f..%.1f, y %.1f..%.1f; camera coordinates %.1f..%.1f\n", minSx, maxSx,
              minSy, maxSy, minCam, maxCam);
  std::vector<Placed> start = PlaceModel(model, 0);
  auto show = [&](const char* what, Vec3 at) {
    size_t best = 0;
    for (size_t i = 0; i < model.vertices.size(); ++i) {
      Vec3 d = model.vertices[i] - PlaceDesign(at);
      Vec3 e = model.vertices[best] - PlaceDesign(at);
      if (Dot(d, d) < Dot(e, e)) best = i;
    }
    std::printf("  %-10s model (%.0f, %.0f, %.0f) -> image (%.1f, %.1f)\n", what, model.vertices[best].x,
                model.vertices[best].y, model.vertices[best].z, start[best].screenX, start[best].screenY);
  };
  std::printf("at angle 0:\n");
  show("horn tip", {216, -86, kGround + 322});
  show("hoof", {86, -36, kGround});
  show("muzzle", {264, 0, kGround + 122});
  show("nose ring", kNoseRingCentre - Vec3{0, 0, kNoseRingRadius});
  show("tail tuft", {-197, 0, kGround + 74});
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder = "device/Program Files/Quorvane/";
  std::string preview;
  int angleUnits = -1;
  bool stats = false;
  Screen screen{240, 320};  // the portrait display: rows of 240 pixels
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--preview" && i + 1 < argc) {
      preview = argv[++i];
    } else if (arg == "--angle" && i + 1 < argc) {
      angleUnits = std::atoi(argv[++i]);
    } else if (arg == "--landscape") {
      screen = Screen{320, 240};
    } else if (arg == "--stats") {
      stats = true;
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "usage: make_assets [--preview out.ppm [--angle units] [--landscape]] [--stats] [folder]\n");
      return 2;
    } else {
      folder = arg;
    }
  }
  if (!folder.empty() && folder.back() != '/') folder += '/';

  Model model = BuildBull();
  if (model.vertices.size() > 65535 || model.faces.size() > 13000 || FlatFaces(model) != 0) {
    std::fprintf(stderr, "make_assets: the model is too large for the format or the renderer, or has flat faces\n");
    return 1;
  }
  std::vector<uint16_t> texture = MakeTexture(model);
  if (stats) {
    PrintStats(model);
    return 0;
  }
  if (!preview.empty()) {
    std::vector<std::vector<uint16_t>> frames;
    std::vector<int> angles;
    if (angleUnits >= 0) {
      angles.push_back(angleUnits);
    } else {
      for (int a = 0; a < 256; a += 32) angles.push_back(a);
    }
    for (int a : angles) {
      frames.emplace_back();
      RenderPreview(model, texture, a * 1024, screen, &frames.back());
    }
    if (!WritePpm(preview, frames, screen, angles.size() == 1 ? 1 : 4)) {
      std::fprintf(stderr, "make_assets: cannot write %s\n", preview.c_str());
      return 1;
    }
    return 0;
  }
  std::vector<uint8_t> mesh = Write3ds(model);
  if (mesh.size() > 819200) {
    std::fprintf(stderr, "make_assets: bull.3ds would exceed the loader's 819,200 bytes\n");
    return 1;
  }
  if (!WriteFile(folder + "bull.3ds", mesh) || !WriteFile(folder + "cowskin.tga", WriteTga(texture))) {
    std::fprintf(stderr, "make_assets: cannot write into %s\n", folder.c_str());
    return 1;
  }
  std::printf("bull.3ds: %zu vertices, %zu faces, %zu bytes; cowskin.tga: 256 x 256\n", model.vertices.size(),
              model.faces.size(), mesh.size());
  return 0;
}
