// The frame schedules of the timed pattern tests: the generator's arguments for every frame, in call
// order. They are constants, built at compile time, so the timed stretch only walks an array.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

struct PatternFrame {
  int32_t originX;
  int32_t originY;
  int32_t shift;
};

constexpr size_t kDisplayFrames = 367;
constexpr size_t kIntegerFrames = 380;
constexpr size_t kFloatFrames = 10;

namespace schedule_detail {

// Appends frames while building a schedule; `next` counts what has been written.
template <size_t N>
struct Builder {
  std::array<PatternFrame, N> frames{};
  size_t next = 0;
  constexpr void Add(int32_t originX, int32_t originY, int32_t shift) { frames[next++] = {originX, originY, shift}; }
};

}  // namespace schedule_detail

// The Display test: XOR frames that sweep the shift, slide each origin out to 606, then bring both
// origins back together.
constexpr schedule_detail::Builder<kDisplayFrames> MakeDisplaySchedule() {
  schedule_detail::Builder<kDisplayFrames> b;
  for (int32_t s = 0; s <= 15; ++s) b.Add(0, 0, s);
  for (int32_t s = 15; s >= 0; --s) b.Add(0, 0, s);
  for (int32_t o = 0; o <= 600; o += 6) b.Add(o, 0, 0);
  for (int32_t o = 0; o <= 600; o += 6) b.Add(606, o, 0);
  for (int32_t s = 0; s <= 10; ++s) b.Add(606, 0, s);
  for (int32_t o = 600; o >= 6; o -= 6) b.Add(o, o, 11);
  for (int32_t s = 11; s <= 15; ++s) b.Add(0, 0, s);
  for (int32_t s = 15; s >= -1; --s) b.Add(0, 0, s);
  return b;
}

// The Integer test: squares frames over shifts -10..11, then origins that travel to 606 and back
// down to -102.
constexpr schedule_detail::Builder<kIntegerFrames> MakeIntegerSchedule() {
  schedule_detail::Builder<kIntegerFrames> b;
  for (int32_t s = -10; s <= 10; ++s) b.Add(0, 0, s);
  for (int32_t s = 11; s >= 0; --s) b.Add(0, 0, s);
  for (int32_t o = 0; o <= 600; o += 6) b.Add(o, o, 0);
  for (int32_t s = 0; s <= 2; ++s) b.Add(606, 606, s);
  for (int32_t o = 606; o >= -96; o -= 6) b.Add(606, o, 3);
  for (int32_t s = 3; s >= -3; --s) b.Add(606, -102, s);
  for (int32_t o = 606; o >= -96; o -= 6) b.Add(o, -102, -4);
  return b;
}

// The Float test: origins 0, 0 and the shifts 0..9.
constexpr schedule_detail::Builder<kFloatFrames> MakeFloatSchedule() {
  schedule_detail::Builder<kFloatFrames> b;
  for (int32_t s = 0; s <= 9; ++s) b.Add(0, 0, s);
  return b;
}

// Writing past the end fails the constant evaluation; writing too few fails these checks.
static_assert(MakeDisplaySchedule().next == kDisplayFrames);
static_assert(MakeIntegerSchedule().next == kIntegerFrames);
static_assert(MakeFloatSchedule().next == kFloatFrames);

inline constexpr std::array<PatternFrame, kDisplayFrames> kDisplaySchedule = MakeDisplaySchedule().frames;
inline constexpr std::array<PatternFrame, kIntegerFrames> kIntegerSchedule = MakeIntegerSchedule().frames;
inline constexpr std::array<PatternFrame, kFloatFrames> kFloatSchedule = MakeFloatSchedule().frames;
