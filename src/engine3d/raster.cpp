// DrawTexturedTriangle: scanline rasterizer with sub-pixel pre-step and affine texture mapping.
//
// Rows and columns outside the bound are not walked one by one: the edges and u, v are advanced by
// k steps at once (k x slope in wrapping arithmetic is exactly k wrapping additions), so the pixels
// that are written are those of a walk over every row and column, and far-off triangles stay cheap.
#include "engine3d/canvas.h"

#include <utility>

#include "engine3d/mesh.h"
#include "engine3d/texture_tga.h"

int32_t renderPitch = 0;

namespace {

struct Corner {
  Fixed x, y, u, v;
};

// The two active edges: left x, u, v and right x, with their per-row steps.
struct Edges {
  Fixed xL, uL, vL, xR;
  Fixed dxL, duL, dvL, dxR;
};

struct Span {
  uint16_t* image;
  const uint16_t* texels;
  uint16_t shade;
  int32_t pitch;
  int32_t rows;  // whole rows of the image
  Fixed dudx, dvdx;
};

inline int32_t Int(Fixed a) { return a >> 10; }
inline int32_t Frac(Fixed a) { return a & 1023; }
// (delta << 10) / dy, the per-row slope of an edge.
inline Fixed Slope(Fixed delta, Fixed dy) { return WrapDiv(WrapShl(delta, 10), dy); }
// (pre x slope) >> 10, the part of a step that a pre-step takes.
inline Fixed PreStep(int32_t pre, Fixed slope) { return WrapMul(pre, slope) >> 10; }

void StepEdges(Edges* e, int32_t steps) {
  e->xL = WrapAdd(e->xL, WrapMul(e->dxL, steps));
  e->uL = WrapAdd(e->uL, WrapMul(e->duL, steps));
  e->vL = WrapAdd(e->vL, WrapMul(e->dvL, steps));
  e->xR = WrapAdd(e->xR, WrapMul(e->dxR, steps));
}

void DrawSpan(const Span& span, const Edges& e, int32_t row) {
  int32_t x0 = Int(e.xL);
  const int32_t x1 = Int(e.xR);
  if (x0 >= x1) return;
  const int32_t px = 1023 - Frac(e.xL);
  Fixed u = WrapAdd(e.uL, PreStep(px, span.dudx));
  Fixed v = WrapAdd(e.vL, PreStep(px, span.dvdx));
  if (x0 < 0) {
    u = WrapAdd(u, WrapMul(span.dudx, -x0));
    v = WrapAdd(v, WrapMul(span.dvdx, -x0));
    x0 = 0;
  }
  const int32_t end = x1 < span.pitch ? x1 : span.pitch;
  uint16_t* out = span.image + row * span.pitch;
  for (int32_t x = x0; x < end; ++x) {
    const int32_t index = (Int(v) & 255) * 256 + (Int(u) & 255);
    out[x] = static_cast<uint16_t>(span.texels[index] + span.shade);
    u = WrapAdd(u, span.dudx);
    v = WrapAdd(v, span.dvdx);
  }
}

// Draws `count` rows from `*row` on, stepping the edges after each; false once the rows have passed
// the bottom of the image (nothing further can be written).
bool DrawRows(const Span& span, Edges* e, int32_t* row, int32_t count) {
  if (count <= 0) return true;
  if (*row < 0) {
    const int32_t skip = -*row < count ? -*row : count;
    StepEdges(e, skip);
    *row += skip;
    count -= skip;
  }
  for (; count > 0; --count) {
    if (*row >= span.rows) return false;
    DrawSpan(span, *e, *row);
    StepEdges(e, 1);
    ++*row;
  }
  return true;
}

Corner CornerOf(const VertexRef* ref) {
  return Corner{ref->vertex->screenX, ref->vertex->screenY, ref->u, ref->v};
}

}  // namespace

void DrawTexturedTriangle(Canvas* canvas, const Face* face, uint16_t shade) {
  if (canvas->backBuffer == nullptr || face->texture == nullptr || face->texture->texels == nullptr) return;
  if (renderPitch <= 0) return;

  Corner p = CornerOf(face->corners[0]), q = CornerOf(face->corners[1]), r = CornerOf(face->corners[2]);
  if (p.y > q.y) std::swap(p, q);
  if (q.y > r.y) std::swap(q, r);
  if (p.y > q.y) std::swap(p, q);
  const Corner& T = p;
  const Corner& M = q;
  const Corner& B = r;

  const Fixed dyL = WrapSub(B.y, T.y);
  if (dyL == 0) return;
  const Fixed lx = Slope(WrapSub(B.x, T.x), dyL);
  const Fixed lu = Slope(WrapSub(B.u, T.u), dyL);
  const Fixed lv = Slope(WrapSub(B.v, T.v), dyL);

  const Fixed dyS = WrapSub(M.y, T.y);
  Fixed sx = 0, su = 0, sv = 0;
  if (dyS != 0) {
    sx = Slope(WrapSub(M.x, T.x), dyS);
    su = Slope(WrapSub(M.u, T.u), dyS);
    sv = Slope(WrapSub(M.v, T.v), dyS);
  }

  const Fixed t = WrapDiv(WrapShl(dyS, 10), dyL);
  const Fixed side = WrapAdd(WrapSub(FixedMul(t, WrapSub(B.x, T.x)), M.x), T.x);
  const bool middleRight = side < 0;

  Edges e{};
  if (middleRight) {
    e.dxL = lx; e.duL = lu; e.dvL = lv; e.dxR = sx;
  } else {
    e.dxL = sx; e.duL = su; e.dvL = sv; e.dxR = lx;
  }
  const Fixed duR = middleRight ? su : lu;
  const Fixed dvR = middleRight ? sv : lv;

  const int32_t pre = 1023 - Frac(T.y);
  e.xL = WrapAdd(T.x, PreStep(pre, e.dxL));
  e.uL = WrapAdd(T.u, PreStep(pre, e.duL));
  e.vL = WrapAdd(T.v, PreStep(pre, e.dvL));
  e.xR = WrapAdd(T.x, PreStep(pre, e.dxR));

  const int32_t n = Int(M.y) - Int(T.y);

  const Fixed width = WrapSub(WrapAdd(WrapMul(WrapSub(e.dxR, e.dxL), n), e.xR), e.xL);
  if (width == 0) return;
  const Fixed du = WrapAdd(WrapSub(WrapAdd(WrapMul(WrapSub(duR, e.duL), n), PreStep(pre, duR)), e.uL), T.u);
  const Fixed dv = WrapAdd(WrapSub(WrapAdd(WrapMul(WrapSub(dvR, e.dvL), n), PreStep(pre, dvR)), e.vL), T.v);

  Span span{};
  span.image = canvas->backBuffer;
  span.texels = face->texture->texels;
  span.shade = shade;
  span.pitch = renderPitch;
  span.rows = kCanvasPixels / renderPitch;
  span.dudx = Slope(du, width);
  span.dvdx = Slope(dv, width);

  int32_t row = Int(T.y);
  if (!DrawRows(span, &e, &row, n)) return;

  const Fixed dy2 = WrapSub(B.y, M.y);
  if (dy2 == 0) return;
  const int32_t pre2 = 1023 - Frac(M.y);
  if (middleRight) {
    e.dxR = Slope(WrapSub(B.x, M.x), dy2);
    e.xR = WrapAdd(M.x, PreStep(pre2, e.dxR));
  } else {
    e.dxL = Slope(WrapSub(B.x, M.x), dy2);
    e.duL = Slope(WrapSub(B.u, M.u), dy2);
    e.dvL = Slope(WrapSub(B.v, M.v), dy2);
    e.xL = WrapAdd(M.x, PreStep(pre2, e.dxL));
    e.uL = WrapAdd(M.u, PreStep(pre2, e.duL));
    e.vL = WrapAdd(M.v, PreStep(pre2, e.dvL));
  }
  DrawRows(span, &e, &row, Int(B.y) - Int(M.y));
}
