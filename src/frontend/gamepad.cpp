// A gamepad's held controls to key presses (see gamepad.h).
#include "frontend/gamepad.h"

#include <algorithm>
#include <limits>

#include "frontend/key_map.h"

namespace frontend {

PadHeld StickHeld(double x, double y) {
  PadHeld held = 0;
  // The axes are tested separately, so a diagonal holds two directions: (0.7, -0.6) gives
  // StickRight and StickUp. A lean of exactly 0.5 counts.
  if (y <= -kStickDeadZone) held |= HeldBit(PadControl::StickUp);
  if (y >= kStickDeadZone) held |= HeldBit(PadControl::StickDown);
  if (x <= -kStickDeadZone) held |= HeldBit(PadControl::StickLeft);
  if (x >= kStickDeadZone) held |= HeldBit(PadControl::StickRight);
  return held;
}

std::vector<PressedKey> PadRepeat::Update(PadHeld held, double nowMs) {
  std::vector<PressedKey> presses;
  for (int i = 0; i < kPadControls; ++i) {
    const PadHeld bit = PadHeld{1} << i;
    if ((held & bit) && !(held_ & bit)) {
      presses.push_back(PadKey(static_cast<PadControl>(i)));
      due_[i] = nowMs + kPadRepeatDelayMs;
    }
  }
  // held_ still has the previous poll's controls, so one pressed just now cannot also repeat here.
  for (int i = 0; i < kPadControls; ++i) {
    const PadHeld bit = PadHeld{1} << i;
    if ((held & bit) && (held_ & bit) && nowMs >= due_[i]) {
      PressedKey press = PadKey(static_cast<PadControl>(i));
      press.repeat = true;
      presses.push_back(press);
      // The next time counts from the due time, so small delays do not add up: due 400, polled at
      // 410, gives 480. Polled at 1000, 480 is past, so it becomes 1080.
      due_[i] = due_[i] + kPadRepeatMs > nowMs ? due_[i] + kPadRepeatMs : nowMs + kPadRepeatMs;
    }
  }
  // A released control loses its bit here, so its next press starts over with the full delay.
  held_ = held;
  return presses;
}

double PadRepeat::NextDueMs() const {
  double next = std::numeric_limits<double>::infinity();
  for (int i = 0; i < kPadControls; ++i)
    if (held_ & (PadHeld{1} << i)) next = std::min(next, due_[i]);
  return next;
}

}  // namespace frontend
