// Two seams as one (see seam_chain.h).
#include "frontend/core/seam_chain.h"

#include <type_traits>

namespace frontend {
namespace {

// Merges two sets of device callbacks into one, using free functions that receive the SeamChain as
// their context. Seam installs them, and each looks up the two seams again when called, handing
// each seam its own context. Notifications go through Both, whose argument types come from the
// member pointer alone, so a frame is passed on by reference. The seam holds the chain's address,
// so the chain must not move while the device can call it.
template <typename... Args>
void Both(void (*handheld::FrontEndSeam::*member)(void*, Args...), void* context, std::type_identity_t<Args>... args) {
  auto* chain = static_cast<SeamChain*>(context);
  for (const handheld::FrontEndSeam* seam : {&chain->outer, &chain->ours})
    if (seam->*member) (seam->*member)(seam->context, args...);
}

void Present(void* context, const handheld::FrameView& frame) { Both(&handheld::FrontEndSeam::present, context, frame); }
void FrameDrawn(void* context, const handheld::FrameView& frame) {
  Both(&handheld::FrontEndSeam::frameDrawn, context, frame);
}
void Raise(void* context) { Both(&handheld::FrontEndSeam::raise, context); }
void Exited(void* context, int exitCode) { Both(&handheld::FrontEndSeam::exited, context, exitCode); }

handheld::BoxAnswer AnswerBox(void* context, const std::u16string& text, const std::u16string& caption,
                              uint32_t buttons) {
  auto* chain = static_cast<SeamChain*>(context);
  // Needs no null check: Seam installs this function only when one of the two has an answerBox.
  const handheld::FrontEndSeam& seam = chain->outer.answerBox ? chain->outer : chain->ours;
  return seam.answerBox(seam.context, text, caption, buttons);
}

}  // namespace

handheld::FrontEndSeam SeamChain::Seam() {
  // Generic because the callback members have different pointer types.
  auto either = [this](auto member) { return ours.*member != nullptr || outer.*member != nullptr; };
  handheld::FrontEndSeam seam;
  seam.context = this;
  seam.present = either(&handheld::FrontEndSeam::present) ? Present : nullptr;
  seam.frameDrawn = either(&handheld::FrontEndSeam::frameDrawn) ? FrameDrawn : nullptr;
  seam.raise = either(&handheld::FrontEndSeam::raise) ? Raise : nullptr;
  seam.answerBox = either(&handheld::FrontEndSeam::answerBox) ? AnswerBox : nullptr;
  seam.exited = either(&handheld::FrontEndSeam::exited) ? Exited : nullptr;
  return seam;
}

}  // namespace frontend
