// A front end's own seam callbacks beside those of whoever else drives the device (the bench's
// session under a window or a page): one seam that calls both. Written once for every front end.
//
// Threads: the callbacks run on the handheld's thread, as every seam callback does. The chain must
// outlive the device started with its Seam().
#pragma once
#include "handheld/device.h"

namespace frontend {

struct SeamChain {
  handheld::FrontEndSeam ours;   // the front end's own (present, raise, exited, ...)
  handheld::FrontEndSeam outer;  // the driver's (answerBox, frameDrawn, exited, ...); may be empty

  // The seam to start the device with. Each callback calls the outer seam's first, then ours; a box
  // is answered by the outer seam when it has an answerBox, else by ours. A callback that neither
  // sets stays null (frameDrawn then costs the handheld nothing).
  handheld::FrontEndSeam Seam();
};

}  // namespace frontend
