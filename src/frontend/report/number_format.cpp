// The reports' number formatting (see number_format.h).
#include "frontend/report/number_format.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace batch {
namespace {

constexpr double kFixedBound = 1e15;

}  // namespace

int DecimalsFor(double value) {
  if (!(value > 0) || !std::isfinite(value)) return 1;
  const int digits = static_cast<int>(std::floor(std::log10(value))) + 1;
  return std::clamp(5 - digits, 1, 6);
}

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string ScoreText(double value, int decimals) {
  const double size = std::fabs(value);
  const bool scientific = size >= kFixedBound || (size > 0 && size < std::pow(10.0, -decimals));
  char buffer[400];
  if (scientific) std::snprintf(buffer, sizeof buffer, "%.4e", value);
  else std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

std::string RatioText(double numerator, double denominator, int decimals) {
  if (!std::isfinite(numerator) || !std::isfinite(denominator) || denominator == 0) return "not comparable";
  const double quotient = numerator / denominator;
  if (std::isfinite(quotient) && (quotient == 0 ? numerator == 0 : std::fabs(quotient) >= DBL_MIN)) {
    return ScoreText(quotient, decimals);
  }
  // Beyond double's range (149.5 over 5e-324): the decimal exponent from the binary ones, so the
  // text is the same whether long double is wider than double (x86-64) or the same (armhf).
  int numeratorExponent = 0;
  int denominatorExponent = 0;
  const double numeratorMantissa = std::frexp(numerator, &numeratorExponent);
  const double denominatorMantissa = std::frexp(denominator, &denominatorExponent);
  const double power = std::log10(std::fabs(numeratorMantissa / denominatorMantissa)) +
                       (numeratorExponent - denominatorExponent) * std::log10(2.0);
  int exponent = static_cast<int>(std::floor(power));
  double mantissa = std::round(std::pow(10.0, power - exponent) * 1e4) / 1e4;
  if (mantissa >= 10) {
    mantissa /= 10;
    ++exponent;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s%.4fe%c%02d", quotient < 0 ? "-" : "", mantissa, exponent < 0 ? '-' : '+',
                std::abs(exponent));
  return buffer;
}

// The web build's C++ library (libc++ 14) has no to_chars for double: there the value is rounded to
// 1, 2, ... 17 significant digits until it reads back, and that is written in fixed notation. The
// number is always the same; the digits are to_chars' own except in rare values next to a power of
// two, where a form one digit shorter that is not the nearest would also read back.
std::string Number(double value) {
#if defined(__cpp_lib_to_chars)
  char buffer[400];  // enough for any finite double in fixed notation
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
#else
  if (!std::isfinite(value)) return {};
  char buffer[400];
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, value);
    if (std::strtod(buffer, nullptr) != value) continue;
    const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    const int decimals = std::max(0, digits - 1 - exponent);
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
  }
  return {};
#endif
}

std::string PadRight(std::string text, size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string PadLeft(const std::string& text, size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

}  // namespace batch
