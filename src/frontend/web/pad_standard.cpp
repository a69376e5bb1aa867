// The standard mapping's buttons to the pad vocabulary (see pad_standard.h).
#include "frontend/web/pad_standard.h"

namespace webpage {
namespace {

using frontend::PadControl;

struct StandardButton {
  int index;
  PadControl control;
};
constexpr StandardButton kStandard[] = {
    {0, PadControl::A},     {1, PadControl::B},     {2, PadControl::X},    {3, PadControl::Y},
    {4, PadControl::LeftShoulder}, {5, PadControl::RightShoulder}, {8, PadControl::Back}, {9, PadControl::Start},
    {12, PadControl::Up},   {13, PadControl::Down}, {14, PadControl::Left}, {15, PadControl::Right},
};

}  // namespace

frontend::PadHeld StandardPadHeld(uint32_t pressed, double x, double y) {
  frontend::PadHeld held = 0;
  for (const StandardButton& b : kStandard)
    if (pressed & (uint32_t{1} << b.index)) held |= frontend::HeldBit(b.control);
  // An axis the page could not read arrives as NaN, which leans nowhere.
  return held | frontend::StickHeld(x == x ? x : 0, y == y ? y : 0);
}

}  // namespace webpage
