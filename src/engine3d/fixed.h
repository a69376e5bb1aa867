// Fixed-point numbers and the 4 x 4 matrices that place the model every frame.
//
// Fixed: signed 32-bit, 10 fraction bits (1024 = 1.0). A product of two Fixed values is their 32-bit
// wrapping product shifted right arithmetically by 10, each product on its own; no wider intermediate.
// Angles are Fixed counts of units, 256.0 units (262,144) to the full turn.
// Matrix: 16 Fixed elements, row-major, element (r, c) at index 4r + c; points are column vectors on the
// right. Rows 0-2, columns 0-2 hold the rotation, column 3 of rows 0-2 the translation; nothing reads
// row 3. Every operation fills or updates a matrix at an address the caller owns.
#pragma once
#include <cstdint>
#include "platform/wrap.h"

using Fixed = int32_t;

struct Matrix {
  Fixed element[16];
};

// (a * b) >> 10 in wrapping 32-bit arithmetic.
inline Fixed FixedMul(Fixed a, Fixed b) { return WrapMul(a, b) >> 10; }

// The integer sine and cosine of an angle, scaled by 1024: single-precision units, double-precision
// radians with pi taken to eleven decimals, then +0.5 and truncation toward zero.
void SineCosine(Fixed angle, int32_t* sine, int32_t* cosine);

void SetIdentity(Matrix* matrix);
void SetRotationX(Matrix* matrix, Fixed angle);
void SetRotationY(Matrix* matrix, Fixed angle);
void SetRotationZ(Matrix* matrix, Fixed angle);
// left = left x right, summing only the three terms j = 0..2 (so (3,3) of a product is 0).
void MultiplyMatrix(Matrix* left, const Matrix* right);
// matrix = Ry(angleY) x Rx(angleX) x Rz(angleZ): on a point, z acts first, then x, then y.
void SetEulerRotation(Matrix* matrix, Fixed angleX, Fixed angleY, Fixed angleZ);
void AddTranslation(Matrix* matrix, Fixed x, Fixed y, Fixed z);
