// Frames from the handheld's thread to a front end's: what the SDL window and the web page share.
//
// - Put (the handheld's thread, in FrontEndSeam::present): a raw copy under a lock, nothing else.
// - Poll (the front end's thread, once per look): takes a frame that arrived, puts it in screen order
//   and tells whether it differs from the one shown; then asks the device for the next frame when one
//   is due: at most one request per display refresh, only ten a second once `quietFrames` frames in a
//   row showed nothing new, at once after input (InputSent), and again when a request was not
//   answered within `lostAfterMs` (a device that was busy starting, say).
//
// Times are the caller's clock in ms (any origin, never going back).
#pragma once
#include <mutex>

#include "handheld/device.h"

namespace frontend {

struct FramePacing {
  double refreshMs = 0;         // the display's refresh period; 0: every look may ask
  int quietFrames = 30;         // unchanged frames in a row before asking only ...
  double quietIntervalMs = 100; // ... this often
  double lostAfterMs = 250;     // a request not answered in this time is asked again
  bool waitForLock = true;      // Poll may wait for Put's memcpy (false: a browser's main thread never waits)
};

class FrameMailbox {
 public:
  explicit FrameMailbox(const FramePacing& pacing) : pacing_(pacing) {}
  // The front end's thread: pacing learnt later (the display's refresh, once the window is open).
  void Pace(const FramePacing& pacing) { pacing_ = pacing; }

  // The handheld's thread: a copy of the frame asked for.
  void Put(const handheld::FrameView& view);
  // Any thread: a frame nobody asked for (the program's last screen when it ended).
  void PutRaw(handheld::RawFrame frame);

  // The front end's thread. True when a new frame arrived that differs from the one shown: Shown()
  // holds it. Asks `device` for the next frame when one is due (not when it is empty or has ended).
  bool Poll(double nowMs, handheld::DeviceHandle* device);
  // Input went in: ask at the next look, and count the quiet frames anew.
  void InputSent();
  // When the next request is due (a loop that sleeps wakes by then); 0 when it is due now.
  double NextRequestMs() const;

  bool HaveFrame() const { return haveFrame_; }  // a frame was taken since the start
  const handheld::Screen& Shown() const { return shown_; }
  double convertMs() const { return convertMs_; }  // time spent converting, for the window's figures

 private:
  bool Take();

  FramePacing pacing_;
  std::mutex mutex_;
  handheld::RawFrame frame_;  // the newest frame not yet taken
  bool fresh_ = false;

  // The front end's side.
  handheld::RawFrame taken_;
  handheld::Screen converted_, shown_;
  bool haveFrame_ = false;
  bool requested_ = false;
  bool soon_ = true;
  double requestedAt_ = 0, nextRequest_ = 0;
  int unchanged_ = 0;
  double convertMs_ = 0;
};

}  // namespace frontend
