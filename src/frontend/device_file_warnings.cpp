// The device-file warnings; the contract is in device_file_warnings.h.
#include "frontend/device_file_warnings.h"

#include "frontend/echo.h"
#include "handheld/files.h"

namespace frontend {

std::string DeviceFileWarnings() {
  std::string text;
  const std::string root = EchoText(handheld::DeviceRoot(), kEchoPathChars);
  for (const handheld::DeviceFileProblem& problem : handheld::DeviceFileProblems()) {
    // The path is the program's own (a valid device path has no control characters); the root is the user's.
    text += "quorvane: warning: the device file " + problem.path + " " + problem.why +
            ", in device root " + root + "\n";
  }
  return text;
}

}  // namespace frontend
