// Matrix operations of the fixed-point engine. Floating point appears only in SineCosine, three
// times a frame; the rest is wrapping 32-bit integer arithmetic.
#include "engine3d/fixed.h"

#include <cmath>

void SineCosine(Fixed angle, int32_t* sine, int32_t* cosine) {
  // The angle passes through single precision first, as the handheld's code did; keeping that
  // rounding step keeps every S and C value identical.
  const float units = static_cast<float>(angle) * 0.0009765625f;
  const double radians = static_cast<double>(units) * 0.024543692606171875;
  // |sin|, |cos| <= 1, so the scaled values stay within +-1024.5: the truncation is always defined.
  *sine = static_cast<int32_t>(std::sin(radians) * 1024.0 + 0.5);
  *cosine = static_cast<int32_t>(std::cos(radians) * 1024.0 + 0.5);
}

void SetIdentity(Matrix* matrix) {
  for (Fixed& e : matrix->element) e = 0;
  matrix->element[0] = matrix->element[5] = matrix->element[10] = matrix->element[15] = 1024;
}

namespace {

// The identity with a rotation's four elements written at the given indexes.
void SetRotation(Matrix* matrix, Fixed angle, int cosine1, int cosine2, int plusSine, int minusSine) {
  int32_t s, c;
  SineCosine(angle, &s, &c);
  SetIdentity(matrix);
  matrix->element[cosine1] = c;
  matrix->element[cosine2] = c;
  matrix->element[plusSine] = s;
  matrix->element[minusSine] = WrapNeg(s);
}

}  // namespace

void SetRotationX(Matrix* matrix, Fixed angle) { SetRotation(matrix, angle, 5, 10, 6, 9); }
void SetRotationY(Matrix* matrix, Fixed angle) { SetRotation(matrix, angle, 0, 10, 8, 2); }
void SetRotationZ(Matrix* matrix, Fixed angle) { SetRotation(matrix, angle, 0, 5, 1, 4); }

void MultiplyMatrix(Matrix* left, const Matrix* right) {
  // Built in a temporary so that no element is read after it has been replaced (left may be right).
  Matrix product;
  for (int i = 0; i < 4; ++i) {
    for (int k = 0; k < 4; ++k) {
      Fixed sum = 0;
      for (int j = 0; j < 3; ++j) sum = WrapAdd(sum, FixedMul(left->element[4 * i + j], right->element[4 * j + k]));
      product.element[4 * i + k] = sum;
    }
  }
  *left = product;
}

void SetEulerRotation(Matrix* matrix, Fixed angleX, Fixed angleY, Fixed angleZ) {
  Matrix temporary;
  SetRotationX(&temporary, angleX);
  SetRotationY(matrix, angleY);
  MultiplyMatrix(matrix, &temporary);
  SetRotationZ(&temporary, angleZ);
  MultiplyMatrix(matrix, &temporary);
}

void AddTranslation(Matrix* matrix, Fixed x, Fixed y, Fixed z) {
  matrix->element[3] = WrapAdd(matrix->element[3], x);
  matrix->element[7] = WrapAdd(matrix->element[7], y);
  matrix->element[11] = WrapAdd(matrix->element[11], z);
}
