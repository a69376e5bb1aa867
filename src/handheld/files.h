// The handheld's file system: one host folder is the device's root, and the handheld's paths
// ("\Program Files\Quorvane\bull.3ds") name files beneath it.
//
// Contract:
// - A device path is UTF-16 (WCHAR); "\" and "/" both separate components; leading separators
//   mean the device root. Each component is matched against the real directory entries without
//   regard to ASCII letter case (an exact match wins; among several case-only variants the
//   bytewise smallest name is taken, so the choice never depends on directory order).
// - Nothing outside the root can be opened: ".." components, drive letters or any other ':' in a
//   component, and control characters are refused. Symbolic links are followed only while what
//   they lead to stays inside the root (checked on the opened descriptor itself, so a link that
//   changes between lookup and open gains nothing); a link that leads out fails the open.
// - Only regular files open. OPEN_EXISTING never creates; OPEN_ALWAYS creates a missing file,
//   empty, only when its folder exists under the root (and SetCreateMissingFiles has not turned
//   creation off), and records the path (see MissingFilesOpened in device.h). Other dispositions fail.
// - A link is followed to what it leads to before anything is opened, so an object outside the root
//   (a FIFO, a device) is refused without being opened.
// - Every open that fails, creates a missing file or finds an empty one is recorded with the reason
//   (DeviceFileProblems), so that a run can say why its data was not there, every time.
// - CreateFile, ReadFile and CloseHandle (platform/wince.h) are implemented here. A failed open is
//   INVALID_HANDLE_VALUE; unknown, closed or null handles make ReadFile and CloseHandle return
//   FALSE without touching memory they do not own.
// - The handheld's thread is the normal caller; the state is guarded so that tests and the front
//   end may call from other threads too.
#pragma once
#include <string>
#include <vector>

namespace handheld {

// Makes hostDir the device's root. It must exist and be a folder; otherwise false and one line
// in *error (error may be null), the folder's name in it escaped (echo.h). Open files stay valid; later opens use the new root.
bool SetDeviceRoot(const std::string& hostDir, std::string* error);
// The canonical host path of the current root, or "" when none is set.
std::string DeviceRoot();
// Where the device root is, in this order: optionRoot (--device-root), the QUORVANE_DEVICE_ROOT
// environment variable, "<prefix>/share/quorvane/device" for an executable "<prefix>/bin/...",
// then the folder named in "device-root.txt" beside an executable in a build tree. The first two
// are returned as given when not empty (SetDeviceRoot reports what is wrong with them); the last
// two only when the folder exists. "" when nothing is found.
std::string FindDeviceRoot(const std::string& optionRoot, const std::string& argv0);

// What was wrong with a device file the program opened, or tried to open.
struct DeviceFileProblem {
  std::string path;  // the device path as the program gave it ("\Program Files\Quorvane\bull.3ds")
  // In words, to follow the path: "is missing", "was missing (created empty)", "is empty",
  // "is missing (its folder \Program Files\Quorvane does not exist)", "is a folder",
  // "leads outside the device root", "is not a regular file", "cannot be opened: Permission denied",
  // "cannot be opened: Too many open files", "is not a valid device path".
  std::string why;
};
// The problems met since the last ClearDeviceFileProblems, in order, one per path (its first).
std::vector<DeviceFileProblem> DeviceFileProblems();
void ClearDeviceFileProblems();

// While false, OPEN_ALWAYS creates nothing and a missing file fails as with OPEN_EXISTING, so that a
// reader such as `quorvane mesh-info` leaves the device root as it found it. True at start.
void SetCreateMissingFiles(bool create);

// Forgets the files recorded by MissingFilesOpened.
void ClearMissingFilesOpened();
// Closes every open device file (a device reset); their handles become invalid.
void CloseAllDeviceFiles();

}  // namespace handheld
