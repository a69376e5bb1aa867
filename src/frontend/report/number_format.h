// Every number a report writes, formatted in one place: the table's and the baseline's scores (five
// significant digits, scientific notation where fixed notation would hide the value), the JSON's and
// the CSV's exact numbers (the shortest text that reads back as the same double), and the table's
// padding. Pure functions; any thread.
#pragma once
#include <string>

namespace batch {

// Digits after the point that give a score five significant digits, and at least one:
// 6930.1, 212.91, 25.040, 416666.7.
int DecimalsFor(double value);

// `value` with `decimals` digits after the point ("47.3").
std::string Fixed(double value, int decimals);

// A score, or a ratio of two: in fixed notation below 1e15, as far as `decimals` places show it;
// otherwise (1e300 in a baseline, or 5e-324) five significant digits in scientific notation
// ("1.0000e+300"), so that any finite value shows as it is.
std::string ScoreText(double value, int decimals);

// `numerator / denominator` as ScoreText writes it, also where the quotient lies beyond double's
// range (149.5 over 5e-324 is "3.0259e+325"); the same text on every machine.
std::string RatioText(double numerator, double denominator, int decimals);

// The shortest text without an exponent that reads back as `value` ("100000", "1444.4444444444443").
std::string Number(double value);

// `text` padded with spaces to `width` bytes, on the right or on the left.
std::string PadRight(std::string text, size_t width);
std::string PadLeft(const std::string& text, size_t width);

}  // namespace batch
