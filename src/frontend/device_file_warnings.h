// Warnings about the device files a run needed and did not find usable: a missing file (the handheld
// creates it empty, as it should), an empty one, a folder, an unreadable one, a link out of the
// device root, an open that failed for want of descriptors. The handheld records each problem
// (handheld::DeviceFileProblems); the front ends say so after every run, so that a 3D score drawn
// without its model never passes without a word, on the first run or any later one.
#pragma once
#include <string>

namespace frontend {

// One line per problem recorded since the process started (or the last ClearDeviceFileProblems):
// "quorvane: warning: the device file \Program Files\Quorvane\bull.3ds is empty, in device root R\n".
// "" when there is none.
std::string DeviceFileWarnings();

}  // namespace frontend
